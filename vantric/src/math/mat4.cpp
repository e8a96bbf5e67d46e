// 4x4 matrix helpers: products, 2D transforms in place, projection, inverse
// and frustum planes, on column-major f32[16].
#include "math/mat4.h"

#include <math.h>
#include <string.h>

void mat4_identity(f32* out) {
  memset(out, 0, 16 * sizeof(f32));
  out[0] = out[5] = out[10] = out[15] = 1.0f;
}

void mat4_mul(f32* out, const f32* a, const f32* b) {
  // Built in a local so that `out` may alias either operand.
  f32 product[16];
  for (i32 c = 0; c < 4; ++c) {
    for (i32 r = 0; r < 4; ++r) {
      // Column c of the product is `a` applied to column c of `b`: the four columns of `a`
      // weighted by that column's entries.
      product[c * 4 + r] = a[r] * b[c * 4] + a[4 + r] * b[c * 4 + 1] + a[8 + r] * b[c * 4 + 2] +
                           a[12 + r] * b[c * 4 + 3];
    }
  }
  memcpy(out, product, sizeof product);
}

void mat4_translate_2d(f32* m, vec2 offset) {
  // Only column 3 changes, so the in-place update never reads a value it has written. The offset
  // is measured along the matrix's current axes: after a quarter turn, column 0 is (0, 1), and an
  // offset of (1, 0) moves the origin by (0, 1).
  for (i32 r = 0; r < 4; ++r) m[12 + r] += offset.x * m[r] + offset.y * m[4 + r];
}

void mat4_rotate_z(f32* m, f32 angle) {
  f32 c = cosf(angle);
  f32 s = sinf(angle);
  for (i32 r = 0; r < 4; ++r) {
    // Both old values are needed for both results, so they are saved before either column is
    // written. Column 3 stays as it is, so the translation does not turn, unlike in mat3_rotate,
    // which multiplies from the other side.
    f32 col0 = m[r];
    f32 col1 = m[4 + r];
    m[r] = c * col0 + s * col1;
    m[4 + r] = c * col1 - s * col0;
  }
}

void mat4_ortho(f32* out, f32 left, f32 right, f32 bottom, f32 top, f32 z_near, f32 z_far) {
  mat4_identity(out);
  out[0] = 2.0f / (right - left);
  // Passing bottom greater than top flips y. With bottom = 600 and top = 0 the scale is -2 / 600
  // and out[13] is 1, so y = 0 lands at 1 and y = 600 at -1. Each pair of bounds must differ,
  // since their difference is a divisor.
  out[5] = 2.0f / (top - bottom);
  out[10] = 1.0f / (z_far - z_near);
  out[12] = -(right + left) / (right - left);
  out[13] = -(top + bottom) / (top - bottom);
  out[14] = -z_near / (z_far - z_near);
}

// Cofactor expansion: inv holds the adjugate, scaled by 1 / det at the end.
bool mat4_inverse(f32* out, const f32* m) {
  f32 inv[16];
  // Each entry is the signed 3x3 determinant left after removing one row and one column of m,
  // stored transposed. inv[4], at row 0 and column 1, therefore leaves out row 1 and column 0 of
  // m. The whole adjugate is built in a local before `out` is touched, which lets `out` be `m`.
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

  // Row 0 of the adjugate times column 0 of m gives the determinant, reusing cofactors already
  // computed.
  f32 det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (det == 0.0f || !isfinite(det)) return false;
  f32 scale = 1.0f / det;
  for (i32 i = 0; i < 16; ++i) out[i] = inv[i] * scale;
  return true;
}

// Row i of m as plane coefficients.
static plane_t mat4_row(const f32* m, i32 i) { return {m[i], m[4 + i], m[8 + i], m[12 + i]}; }

// p + sign * q.
static plane_t mat4_plane_add(plane_t p, f32 sign, plane_t q) {
  return {p.a + sign * q.a, p.b + sign * q.b, p.c + sign * q.c, p.d + sign * q.d};
}

// A point is inside when its clip coordinates meet the bounds. Each bound is a sum or difference
// of rows of m: x >= -w is the same as (row 3 + row 0) . p >= 0, so the planes come out in the
// space m maps from.
void mat4_frustum_planes(plane_t out[6], const f32* m) {
  const plane_t x = mat4_row(m, 0), y = mat4_row(m, 1), z = mat4_row(m, 2), w = mat4_row(m, 3);
  out[0] = mat4_plane_add(w, 1.0f, x);
  out[1] = mat4_plane_add(w, -1.0f, x);
  out[2] = mat4_plane_add(w, -1.0f, y);
  out[3] = mat4_plane_add(w, 1.0f, y);
  // Depth starts at 0 and not at -w, so the near plane is row 2 alone.
  out[4] = z;
  out[5] = mat4_plane_add(w, -1.0f, z);
  for (i32 i = 0; i < 6; ++i) {
    plane_t* p = &out[i];
    // Dividing d along with the normal keeps the plane in place and makes its value a true
    // distance. For an orthographic x range of 0 to 800, the x <= w plane starts as a = -0.0025, d
    // = 2 and becomes a = -1, d = 800.
    f32 length = sqrtf(p->a * p->a + p->b * p->b + p->c * p->c);
    if (length == 0.0f) continue;
    p->a /= length;
    p->b /= length;
    p->c /= length;
    p->d /= length;
  }
}
