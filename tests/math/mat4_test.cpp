/*
 * Checks the 4x4 matrix functions against arithmetic done here independently. A matrix is 16
 * floats stored column by column: row r of column c is element c * 4 + r, which puts the
 * translation in elements 12 to 14. Results of calculations are compared within a tolerance, but
 * calls that write over their own input must match the separate-output result bit for bit.
 */
#include "math/mat4.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

const f32 k_pi = 3.14159265358979f;

struct vec4_t {
  f32 x, y, z, w;
};

// Multiplies the matrix by a column vector on its right. The result is not divided by w, so
// callers see w as it comes out.
vec4_t transform(const f32* m, vec4_t v) {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
          m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

// With a normal of unit length this is the signed distance to the plane, positive on the inner
// side.
f32 side(const plane_t& p, f32 x, f32 y, f32 z) { return p.a * x + p.b * y + p.c * z + p.d; }

void expect_near_matrix(const f32* actual, const f32* expected, f32 tolerance) {
  for (i32 i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

// A matrix with no zero or symmetric structure, so that index mistakes show.
void sample_matrix(f32* m, f32 seed) {
  // For seed 1, element 1 is 1 + 7 - 0.5 = 7.5.
  for (i32 i = 0; i < 16; ++i) m[i] = seed + (f32)((i * 7) % 11) - 0.5f * (f32)i;
}

}  // namespace

TEST(Mat4Mul, AppliesTheRightOperandFirst) {
  f32 rotate[16], translate[16], product[16];
  mat4_identity(rotate);
  // Rotating and translating multiply onto what the matrix already holds, so each one starts from
  // the identity.
  mat4_rotate_z(rotate, k_pi / 2);
  mat4_identity(translate);
  mat4_translate_2d(translate, {3, 4});
  mat4_mul(product, translate, rotate);
  vec4_t p = transform(product, {1, 0, 0, 1});  // rotated to (0, 1), then moved
  EXPECT_NEAR(p.x, 3, 1e-6);
  EXPECT_NEAR(p.y, 5, 1e-6);
  EXPECT_NEAR(p.w, 1, 1e-6);
}

TEST(Mat4Mul, MatchesTheTextbookProductAndAllowsAliasing) {
  f32 a[16], b[16], expected[16], out[16];
  sample_matrix(a, 1.0f);
  sample_matrix(b, -2.0f);
  for (i32 r = 0; r < 4; ++r) {
    for (i32 c = 0; c < 4; ++c) {
      f32 sum = 0;
      // Row r of a times column c of b, written in the storage order described above.
      for (i32 k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
      expected[c * 4 + r] = sum;
    }
  }
  mat4_mul(out, a, b);
  expect_near_matrix(out, expected, 1e-4f);

  f32 alias_a[16], alias_b[16];
  memcpy(alias_a, a, sizeof a);
  memcpy(alias_b, b, sizeof b);
  // The output overlaps the left operand here, the right one next, and both further down. A
  // product that wrote elements before it had finished reading its inputs would differ in at least
  // one of these.
  mat4_mul(alias_a, alias_a, b);
  mat4_mul(alias_b, a, alias_b);
  EXPECT_EQ(memcmp(alias_a, out, sizeof out), 0);
  EXPECT_EQ(memcmp(alias_b, out, sizeof out), 0);

  f32 square[16], self[16];
  mat4_mul(square, a, a);
  memcpy(self, a, sizeof a);
  mat4_mul(self, self, self);
  EXPECT_EQ(memcmp(self, square, sizeof square), 0);
}

TEST(Mat4Transform, TranslateAndRotateComposeOnTheRight) {
  f32 m[16];
  mat4_identity(m);
  mat4_translate_2d(m, {3, 4});
  EXPECT_EQ(m[12], 3.0f);
  EXPECT_EQ(m[13], 4.0f);
  EXPECT_EQ(m[14], 0.0f);
  EXPECT_EQ(m[15], 1.0f);

  mat4_identity(m);
  mat4_rotate_z(m, k_pi / 2);
  EXPECT_NEAR(m[0], 0, 1e-6);
  EXPECT_NEAR(m[1], 1, 1e-6);
  EXPECT_NEAR(m[4], -1, 1e-6);
  EXPECT_NEAR(m[5], 0, 1e-6);
  EXPECT_EQ(m[10], 1.0f);

  // Translating after the rotation moves along the rotated axes.
  mat4_translate_2d(m, {2, 0});
  // The quarter turn takes the x axis to the y axis, so moving by (2, 0) after it lands the origin
  // at (0, 2).
  vec4_t origin = transform(m, {0, 0, 0, 1});
  EXPECT_NEAR(origin.x, 0, 1e-6);
  EXPECT_NEAR(origin.y, 2, 1e-6);
}

TEST(Mat4Ortho, MapsTheVolumeToClipSpaceWithDepthZeroToOne) {
  f32 m[16];
  // The bounds come in pairs: left and right, bottom and top, near and far. The near bound 0.5
  // must map to depth 0 and the far bound 10.5 to depth 1.
  mat4_ortho(m, -2, 6, -1, 3, 0.5f, 10.5f);
  vec4_t low = transform(m, {-2, -1, 0.5f, 1});
  vec4_t high = transform(m, {6, 3, 10.5f, 1});
  EXPECT_NEAR(low.x, -1, 1e-6);
  EXPECT_NEAR(low.y, -1, 1e-6);
  EXPECT_NEAR(low.z, 0, 1e-6);
  EXPECT_NEAR(high.x, 1, 1e-6);
  EXPECT_NEAR(high.y, 1, 1e-6);
  EXPECT_NEAR(high.z, 1, 1e-6);
  EXPECT_EQ(high.w, 1.0f);
}

TEST(Mat4FrustumPlanes, OrthoPlanesAreUnitAndFaceTheCentre) {
  f32 m[16];
  mat4_ortho(m, -2, 6, -1, 3, 0.5f, 10.5f);
  plane_t planes[6];
  mat4_frustum_planes(planes, m);
  for (const plane_t& p : planes) {
    EXPECT_NEAR(sqrtf(p.a * p.a + p.b * p.b + p.c * p.c), 1.0f, 1e-6);
    EXPECT_GT(side(p, 2, 1, 5.5f), 0);
  }

  // One point just outside each bound, in the planes' order; the distance is in world units.
  const struct {
    // Each point lies half a unit beyond one bound and within the others, which fixes the order as
    // left, right, top, bottom, near, far. The third point, for example, has y = 3.5 against a top
    // of 3.
    f32 x, y, z;
  } outside[6] = {{-2.5f, 1, 5.5f}, {6.5f, 1, 5.5f}, {2, 3.5f, 5.5f}, {2, -1.5f, 5.5f}, {2, 1, 0}, {2, 1, 11}};
  for (i32 i = 0; i < 6; ++i) {
    EXPECT_NEAR(side(planes[i], outside[i].x, outside[i].y, outside[i].z), -0.5f, 1e-5) << "plane " << i;
    for (i32 j = 0; j < 6; ++j) {
      if (j == i) continue;
      EXPECT_GT(side(planes[j], outside[i].x, outside[i].y, outside[i].z), 0) << i << " " << j;
    }
  }
}

TEST(Mat4FrustumPlanes, ZeroNormalIsLeftUndivided) {
  f32 m[16] = {};
  m[15] = 2;
  plane_t planes[6];
  mat4_frustum_planes(planes, m);
  for (const plane_t& p : planes) {
    EXPECT_EQ(p.a, 0.0f);
    EXPECT_FALSE(isnan(p.d));
  }
  EXPECT_EQ(planes[0].d, 2.0f);
  // With depth starting at zero, the near plane is the z row alone, all zeros here, while the left
  // plane also takes in the w row and gets its 2. Dividing by the zero normal length would turn
  // this 0 into NaN.
  EXPECT_EQ(planes[4].d, 0.0f);
}

TEST(Mat4Inverse, TimesTheMatrixGivesIdentity) {
  f32 m[16], inverse[16], product[16], identity[16];
  mat4_identity(identity);
  mat4_ortho(m, -2, 6, -1, 3, 0.5f, 10.5f);
  mat4_rotate_z(m, 0.7f);
  mat4_translate_2d(m, {5, -3});
  m[3] = 0.25f;  // a projective row too, so every cofactor matters

  ASSERT_TRUE(mat4_inverse(inverse, m));
  mat4_mul(product, inverse, m);
  expect_near_matrix(product, identity, 1e-5f);
  mat4_mul(product, m, inverse);
  expect_near_matrix(product, identity, 1e-5f);

  f32 in_place[16];
  memcpy(in_place, m, sizeof m);
  // The output may be the input itself, so the inverse has to be complete before anything is
  // written back.
  ASSERT_TRUE(mat4_inverse(in_place, in_place));
  EXPECT_EQ(memcmp(in_place, inverse, sizeof inverse), 0);
}

TEST(Mat4Inverse, SingularMatrixIsRefused) {
  f32 flat[16];
  mat4_identity(flat);
  flat[5] = 0;  // y scaled to nothing
  f32 repeated[16];
  sample_matrix(repeated, 1.0f);
  memcpy(repeated + 8, repeated + 4, 4 * sizeof(f32));  // two equal columns

  for (const f32* m : {(const f32*)flat, (const f32*)repeated}) {
    f32 out[16];
    // A recognisable fill, so that the comparison below can show that a refused inverse leaves the
    // caller's output as it was.
    memset(out, 0x7f, sizeof out);
    f32 untouched[16];
    memcpy(untouched, out, sizeof out);
    EXPECT_FALSE(mat4_inverse(out, m));
    EXPECT_EQ(memcmp(out, untouched, sizeof out), 0);
  }
}
