// OpenSimplex noise in three dimensions, as the published algorithm gives it.
#include "particles/noise.h"

#include "math/math_routines.h"

#include <stdlib.h>
#include <string.h>

// Computes gradient noise at a 3D point by adding up the influence of nearby lattice vertices.
// simplex_noise_build fills a field's constants, gradient tables and permutation from a seed, and
// simplex_noise_init does this for the static field that s_simplex_noise shows to readers as
// const. simplex_noise3 only reads the field it is given: it skews the point onto a cube grid,
// finds which part of the cube holds it, adds the vertices of that part and two more outside it,
// and scales the sum. The field must be built first, since an all-zero one turns the final
// division into 0 / 0.
static simplex_noise_t s_noise_storage;
const simplex_noise_t* s_simplex_noise = &s_noise_storage;

static const i8 k_gradients_2d[8 * 2] = {5, 2, 2, 5, -5, 2, -2, 5, 5, -2, 2, -5, -5, -2, -2, -5};

static const i8 k_gradients_3d[24 * 3] = {
    -11, 4,   4,  -4, 11,  4,  -4, 4,   11,  11, 4,   4,  4,  11,  4,  4,  4,   11,  -11, -4, 4,  -4, -11, 4,
    -4,  -4,  11, 11, -4,  4,  4,  -11, 4,   4,  -4,  11, -11, 4,  -4, -4, 11,  -4, -4,  4,  -11, 11, 4,  -4,
    4,   11,  -4, 4,  4,   -11, -11, -4, -4, -4, -11, -4, -4, -4,  -11, 11, -4,  -4, 4,   -11, -4, 4,  -4, -11,
};

void simplex_noise_build(simplex_noise_t* noise, u64 seed) {
  memset(noise, 0, sizeof *noise);
  noise->stretch_2d = -0.211324865405187;
  noise->squish_2d = 0.366025403784439;
  // Stretch and squish undo each other. The point (1,1,1) has the sum 3, so stretching adds -0.5
  // and gives (0.5,0.5,0.5); that has the sum 1.5, so squishing adds 0.5 and returns (1,1,1).
  // Changing one without the other would put the vertices in the wrong places.
  noise->stretch_3d = -1.0 / 6.0;
  noise->squish_3d = 1.0 / 3.0;
  noise->stretch_4d = -0.138196601125011;
  noise->squish_4d = 0.309016994374947;
  noise->norm_2d = 47;
  noise->norm_3d = 103;
  noise->norm_4d = 30;
  memcpy(noise->gradients_2d, k_gradients_2d, sizeof k_gradients_2d);
  memcpy(noise->gradients_3d, k_gradients_3d, sizeof k_gradients_3d);
  // The 4D gradients: for each sign pattern (x fastest, then y, z, w) the four
  // places of the 3 among ones.
  for (i32 s = 0; s < 16; ++s) {
    for (i32 k = 0; k < 4; ++k) {
      for (i32 c = 0; c < 4; ++c) {
        i8 magnitude = c == k ? 3 : 1;
        // Bit c of s is the sign of component c. With s = 5 and k = 1 the entry at offset 84 is
        // (-1, 3, -1, 1).
        noise->gradients_4d[(s * 4 + k) * 4 + c] = (s >> c) & 1 ? (i8)-magnitude : magnitude;
      }
    }
  }

  // Unsigned 64-bit constants keep the generator's overflow defined: it wraps modulo 2^64.
  const u64 multiplier = 6364136223846793005ull, increment = 1442695040888963407ull;
  i16 source[256];
  for (i32 i = 0; i < 256; ++i) source[i] = (i16)i;
  for (i32 i = 0; i < 3; ++i) seed = seed * multiplier + increment;
  // Draws without replacement. Entries 0 to i of source are the values still unused; one goes to
  // perm[i] and the last unused entry fills its place, so perm ends up holding each of 0 to 255
  // once.
  for (i32 i = 255; i >= 0; --i) {
    seed = seed * multiplier + increment;
    i64 r = (i64)(seed + 31) % (i64)(i + 1);  // the remainder takes the dividend's sign
    // Brings the index into 0 to i: for i = 9 a remainder of -3 becomes 7.
    if (r < 0) r += i + 1;
    noise->perm[i] = source[r];
    // Offsets are multiples of 3 from 0 to 69, so index + 2 in noise_extrapolate stays within the
    // 72 gradient bytes.
    noise->perm_grad_index_3d[i] = (i16)((noise->perm[i] % 24) * 3);
    source[r] = source[i];
  }
}

void simplex_noise_init() {
  simplex_noise_build(&s_noise_storage, (u64)math_first_unseeded_rand());
}

// ---- evaluation ------------------------------------------------------------------

// floor() as a 32-bit lattice coordinate; values beyond the i32 range saturate
// and NaN gives 0, so no point can leave the integer range.
static i64 noise_floor(f64 v) {
  // The NaN and range tests must come before the cast, because converting a double that does not
  // fit the integer type is undefined.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  i64 i = (i64)v;
  // The cast cuts towards zero, so negative fractions need one step down: -2.5 casts to -2 and
  // becomes -3, while -2.0 stays -2.
  return v < (f64)i ? i - 1 : i;
}

// Chains the three coordinates through perm to pick the vertex's gradient, then takes its dot
// product with the displacement. The masks map negative coordinates into the table too (-1 becomes
// 255), and make the gradients repeat every 256 lattice steps along an axis.
static f64 noise_extrapolate(const simplex_noise_t* n, i64 xsb, i64 ysb, i64 zsb, f64 dx, f64 dy, f64 dz) {
  i32 index = n->perm_grad_index_3d[(n->perm[(n->perm[xsb & 0xFF] + ysb) & 0xFF] + zsb) & 0xFF];
  const i8* g = n->gradients_3d;
  return g[index] * dx + g[index + 1] * dy + g[index + 2] * dz;
}

// (2 - d^2)^4 x (gradient . d) of one lattice vertex, 0 outside its reach.
static f64 noise_contribution(const simplex_noise_t* n, i64 xsv, i64 ysv, i64 zsv, f64 dx, f64 dy, f64 dz) {
  f64 attn = 2 - dx * dx - dy * dy - dz * dz;
  // Written as a negated test so that a NaN distance also returns 0.
  if (!(attn > 0)) return 0;
  // Squared here and again in the return, giving the fourth power, so a vertex fades out smoothly
  // at its rim. A displacement of (0.5,0.5,0.5) leaves 1.25, which weighs about 2.44.
  attn *= attn;
  return attn * attn * noise_extrapolate(n, xsv, ysv, zsv, dx, dy, dz);
}

f64 simplex_noise3(const simplex_noise_t* n, f64 x, f64 y, f64 z) {
  const f64 SQ = n->squish_3d;
  // Skews the point so that lattice cells become unit cubes and a plain floor finds the cell. For
  // (0.7,0.5,0.6) the sum is 1.8 and the offset -0.3, giving (0.4,0.2,0.3) in cell (0,0,0).
  f64 stretch_offset = (x + y + z) * n->stretch_3d;
  f64 xs = x + stretch_offset, ys = y + stretch_offset, zs = z + stretch_offset;
  i64 xsb = noise_floor(xs), ysb = noise_floor(ys), zsb = noise_floor(zs);
  f64 squish_offset = (f64)(xsb + ysb + zsb) * SQ;
  f64 xb = (f64)xsb + squish_offset, yb = (f64)ysb + squish_offset, zb = (f64)zsb + squish_offset;
  f64 xins = xs - (f64)xsb, yins = ys - (f64)ysb, zins = zs - (f64)zsb;
  f64 in_sum = xins + yins + zins;
  // Displacement from the cell's base vertex in unskewed space. For the vertex (i,j,k) steps away,
  // subtract its own step and (i+j+k) * SQ on each axis; the offsets below all follow this rule.
  // Vertex (1,0,1) gives dx0 - 1 - 2 * SQ, dy0 - 2 * SQ and dz0 - 1 - 2 * SQ.
  f64 dx0 = x - xb, dy0 = y - yb, dz0 = z - zb;

  // Two extra vertices, left unset here. Each path below must fill both coordinates and
  // displacements, since they are used unconditionally at the end.
  f64 dx_ext0, dy_ext0, dz_ext0, dx_ext1, dy_ext1, dz_ext1;
  i64 xsv_ext0, ysv_ext0, zsv_ext0, xsv_ext1, ysv_ext1, zsv_ext1;
  f64 value = 0;

  // The planes where the inner coordinates sum to 1 and 2 cut the cube into two corner tetrahedra
  // and an octahedron. Points on a plane go to the tetrahedron.
  if (in_sum <= 1) {
    // The tetrahedron at (0,0,0): which two of (0,0,1), (0,1,0), (1,0,0) are closest.
    u8 a_point = 0x01, b_point = 0x02;
    // Points are bit masks, 1 for x, 2 for y and 4 for z. Near the base corner a larger coordinate
    // means a closer unit vertex, and z replaces the weaker of x and y if it beats it.
    f64 a_score = xins, b_score = yins;
    if (a_score >= b_score && zins > b_score) {
      b_score = zins;
      b_point = 0x04;
    } else if (a_score < b_score && zins > a_score) {
      a_score = zins;
      a_point = 0x04;
    }
    // The score of (0,0,0) itself. If it beats either kept score, the base is one of the two
    // closest vertices.
    f64 wins = 1 - in_sum;
    if (wins > a_score || wins > b_score) {
      // The extra vertices step along c's axis and back along one of the others. For c = 1 they
      // are (1,-1,0) and (1,0,-1); their steps sum to 0, so no SQ term appears.
      u8 c = b_score > a_score ? b_point : a_point;
      if ((c & 0x01) == 0) {
        xsv_ext0 = xsb - 1;
        xsv_ext1 = xsb;
        dx_ext0 = dx0 + 1;
        dx_ext1 = dx0;
      } else {
        xsv_ext0 = xsv_ext1 = xsb + 1;
        dx_ext0 = dx_ext1 = dx0 - 1;
      }
      if ((c & 0x02) == 0) {
        ysv_ext0 = ysv_ext1 = ysb;
        dy_ext0 = dy_ext1 = dy0;
        // y steps back in whichever slot x or z leaves free, so the two extra vertices stay
        // different.
        if ((c & 0x01) == 0) {
          ysv_ext1 -= 1;
          dy_ext1 += 1;
        } else {
          ysv_ext0 -= 1;
          dy_ext0 += 1;
        }
      } else {
        ysv_ext0 = ysv_ext1 = ysb + 1;
        dy_ext0 = dy_ext1 = dy0 - 1;
      }
      if ((c & 0x04) == 0) {
        zsv_ext0 = zsb;
        zsv_ext1 = zsb - 1;
        dz_ext0 = dz0;
        dz_ext1 = dz0 + 1;
      } else {
        zsv_ext0 = zsv_ext1 = zsb + 1;
        dz_ext0 = dz_ext1 = dz0 - 1;
      }
    } else {
      // Joins the two closest unit vertices. The inner point (0.4,0.2,0.3) keeps x and z, so c = 5
      // and the extra vertices are (1,0,1) and (1,-1,1), whose step sums of 2 and 1 give the 2 *
      // SQ and SQ terms.
      u8 c = (u8)(a_point | b_point);
      if ((c & 0x01) == 0) {
        xsv_ext0 = xsb;
        xsv_ext1 = xsb - 1;
        dx_ext0 = dx0 - 2 * SQ;
        dx_ext1 = dx0 + 1 - SQ;
      } else {
        xsv_ext0 = xsv_ext1 = xsb + 1;
        dx_ext0 = dx0 - 1 - 2 * SQ;
        dx_ext1 = dx0 - 1 - SQ;
      }
      if ((c & 0x02) == 0) {
        ysv_ext0 = ysb;
        ysv_ext1 = ysb - 1;
        dy_ext0 = dy0 - 2 * SQ;
        dy_ext1 = dy0 + 1 - SQ;
      } else {
        ysv_ext0 = ysv_ext1 = ysb + 1;
        dy_ext0 = dy0 - 1 - 2 * SQ;
        dy_ext1 = dy0 - 1 - SQ;
      }
      if ((c & 0x04) == 0) {
        zsv_ext0 = zsb;
        zsv_ext1 = zsb - 1;
        dz_ext0 = dz0 - 2 * SQ;
        dz_ext1 = dz0 + 1 - SQ;
      } else {
        zsv_ext0 = zsv_ext1 = zsb + 1;
        dz_ext0 = dz0 - 1 - 2 * SQ;
        dz_ext1 = dz0 - 1 - SQ;
      }
    }
    value += noise_contribution(n, xsb, ysb, zsb, dx0, dy0, dz0);
    f64 dx1 = dx0 - 1 - SQ, dy1 = dy0 - SQ, dz1 = dz0 - SQ;
    value += noise_contribution(n, xsb + 1, ysb, zsb, dx1, dy1, dz1);
    // dz1 can be reused because both vertices have no z step and the same step sum.
    f64 dx2 = dx0 - SQ, dy2 = dy0 - 1 - SQ, dz2 = dz1;
    value += noise_contribution(n, xsb, ysb + 1, zsb, dx2, dy2, dz2);
    f64 dx3 = dx2, dy3 = dy1, dz3 = dz0 - 1 - SQ;
    value += noise_contribution(n, xsb, ysb, zsb + 1, dx3, dy3, dz3);
  } else if (in_sum >= 2) {
    // The tetrahedron at (1,1,1): which two of (1,1,0), (1,0,1), (0,1,1) are closest.
    u8 a_point = 0x06, b_point = 0x05;
    // The scores turn round here: a small coordinate means the vertex lacking that axis is close,
    // so the two smallest are kept.
    f64 a_score = xins, b_score = yins;
    if (a_score <= b_score && zins < b_score) {
      b_score = zins;
      b_point = 0x03;
    } else if (a_score > b_score && zins < a_score) {
      a_score = zins;
      a_point = 0x03;
    }
    f64 wins = 3 - in_sum;
    if (wins < a_score || wins < b_score) {
      // Both extra vertices have the step sum 3. For c = 3 they are (2,1,0) and (1,2,0).
      u8 c = b_score < a_score ? b_point : a_point;
      if ((c & 0x01) != 0) {
        xsv_ext0 = xsb + 2;
        xsv_ext1 = xsb + 1;
        dx_ext0 = dx0 - 2 - 3 * SQ;
        dx_ext1 = dx0 - 1 - 3 * SQ;
      } else {
        xsv_ext0 = xsv_ext1 = xsb;
        dx_ext0 = dx_ext1 = dx0 - 3 * SQ;
      }
      if ((c & 0x02) != 0) {
        ysv_ext0 = ysv_ext1 = ysb + 1;
        dy_ext0 = dy_ext1 = dy0 - 1 - 3 * SQ;
        if ((c & 0x01) != 0) {
          ysv_ext1 += 1;
          dy_ext1 -= 1;
        } else {
          ysv_ext0 += 1;
          dy_ext0 -= 1;
        }
      } else {
        ysv_ext0 = ysv_ext1 = ysb;
        dy_ext0 = dy_ext1 = dy0 - 3 * SQ;
      }
      if ((c & 0x04) != 0) {
        zsv_ext0 = zsb + 1;
        zsv_ext1 = zsb + 2;
        dz_ext0 = dz0 - 1 - 3 * SQ;
        dz_ext1 = dz0 - 2 - 3 * SQ;
      } else {
        zsv_ext0 = zsv_ext1 = zsb;
        dz_ext0 = dz_ext1 = dz0 - 3 * SQ;
      }
    } else {
      // Two of these vertices share exactly one axis. Masks 6 and 5 share z, giving the extra
      // vertices (0,0,1) and (0,0,2).
      u8 c = (u8)(a_point & b_point);
      if ((c & 0x01) != 0) {
        xsv_ext0 = xsb + 1;
        xsv_ext1 = xsb + 2;
        dx_ext0 = dx0 - 1 - SQ;
        dx_ext1 = dx0 - 2 - 2 * SQ;
      } else {
        xsv_ext0 = xsv_ext1 = xsb;
        dx_ext0 = dx0 - SQ;
        dx_ext1 = dx0 - 2 * SQ;
      }
      if ((c & 0x02) != 0) {
        ysv_ext0 = ysb + 1;
        ysv_ext1 = ysb + 2;
        dy_ext0 = dy0 - 1 - SQ;
        dy_ext1 = dy0 - 2 - 2 * SQ;
      } else {
        ysv_ext0 = ysv_ext1 = ysb;
        dy_ext0 = dy0 - SQ;
        dy_ext1 = dy0 - 2 * SQ;
      }
      if ((c & 0x04) != 0) {
        zsv_ext0 = zsb + 1;
        zsv_ext1 = zsb + 2;
        dz_ext0 = dz0 - 1 - SQ;
        dz_ext1 = dz0 - 2 - 2 * SQ;
      } else {
        zsv_ext0 = zsv_ext1 = zsb;
        dz_ext0 = dz0 - SQ;
        dz_ext1 = dz0 - 2 * SQ;
      }
    }
    f64 dx3 = dx0 - 1 - 2 * SQ, dy3 = dy0 - 1 - 2 * SQ, dz3 = dz0 - 2 * SQ;
    value += noise_contribution(n, xsb + 1, ysb + 1, zsb, dx3, dy3, dz3);
    f64 dx2 = dx3, dy2 = dy0 - 2 * SQ, dz2 = dz0 - 1 - 2 * SQ;
    value += noise_contribution(n, xsb + 1, ysb, zsb + 1, dx2, dy2, dz2);
    f64 dx1 = dx0 - 2 * SQ, dy1 = dy3, dz1 = dz2;
    value += noise_contribution(n, xsb, ysb + 1, zsb + 1, dx1, dy1, dz1);
    value += noise_contribution(n, xsb + 1, ysb + 1, zsb + 1, dx0 - 1 - 3 * SQ, dy0 - 1 - 3 * SQ, dz0 - 1 - 3 * SQ);
  } else {
    // The octahedron between the two tetrahedra.
    f64 a_score, b_score;
    u8 a_point, b_point;
    bool a_further, b_further;
    // The six vertices form three opposite pairs, and each pair sum tells which end is closer:
    // above 1 it is the two-axis vertex, otherwise the single-axis one. The score is the distance
    // of the sum from 1.
    f64 p1 = xins + yins;
    if (p1 > 1) {
      a_score = p1 - 1;
      a_point = 0x03;
      a_further = true;
    } else {
      a_score = 1 - p1;
      a_point = 0x04;
      a_further = false;
    }
    f64 p2 = xins + zins;
    if (p2 > 1) {
      b_score = p2 - 1;
      b_point = 0x05;
      b_further = true;
    } else {
      b_score = 1 - p2;
      b_point = 0x02;
      b_further = false;
    }
    // The third pair replaces the weaker of the two kept scores if it beats it. For the inner
    // point (0.7,0.5,0.2) the scores are 0.2 for mask 3, 0.1 for mask 2 and 0.3 for mask 1, so
    // masks 3 and 1 remain.
    f64 p3 = yins + zins;
    if (p3 > 1) {
      f64 score = p3 - 1;
      if (a_score <= b_score && a_score < score) {
        a_score = score;
        a_point = 0x06;
        a_further = true;
      } else if (a_score > b_score && b_score < score) {
        b_score = score;
        b_point = 0x06;
        b_further = true;
      }
    } else {
      f64 score = 1 - p3;
      if (a_score <= b_score && a_score < score) {
        a_score = score;
        a_point = 0x01;
        a_further = false;
      } else if (a_score > b_score && b_score < score) {
        b_score = score;
        b_point = 0x01;
        b_further = false;
      }
    }
    if (a_further == b_further) {
      if (a_further) {
        // Both closest points on the (1,1,1) side: one extra vertex is (1,1,1).
        dx_ext0 = dx0 - 1 - 3 * SQ;
        dy_ext0 = dy0 - 1 - 3 * SQ;
        dz_ext0 = dz0 - 1 - 3 * SQ;
        xsv_ext0 = xsb + 1;
        ysv_ext0 = ysb + 1;
        zsv_ext0 = zsb + 1;
        // The other extra vertex lies two steps along the axis both points share: masks 3 and 5
        // give (2,0,0).
        u8 c = (u8)(a_point & b_point);
        if ((c & 0x01) != 0) {
          dx_ext1 = dx0 - 2 - 2 * SQ;
          dy_ext1 = dy0 - 2 * SQ;
          dz_ext1 = dz0 - 2 * SQ;
          xsv_ext1 = xsb + 2;
          ysv_ext1 = ysb;
          zsv_ext1 = zsb;
        } else if ((c & 0x02) != 0) {
          dx_ext1 = dx0 - 2 * SQ;
          dy_ext1 = dy0 - 2 - 2 * SQ;
          dz_ext1 = dz0 - 2 * SQ;
          xsv_ext1 = xsb;
          ysv_ext1 = ysb + 2;
          zsv_ext1 = zsb;
        } else {
          dx_ext1 = dx0 - 2 * SQ;
          dy_ext1 = dy0 - 2 * SQ;
          dz_ext1 = dz0 - 2 - 2 * SQ;
          xsv_ext1 = xsb;
          ysv_ext1 = ysb;
          zsv_ext1 = zsb + 2;
        }
      } else {
        // Both on the (0,0,0) side: one extra vertex is (0,0,0).
        dx_ext0 = dx0;
        dy_ext0 = dy0;
        dz_ext0 = dz0;
        xsv_ext0 = xsb;
        ysv_ext0 = ysb;
        zsv_ext0 = zsb;
        // Two single-axis points leave one axis out, and the extra vertex steps back along it:
        // masks 2 and 4 give (-1,1,1).
        u8 c = (u8)(a_point | b_point);
        if ((c & 0x01) == 0) {
          dx_ext1 = dx0 + 1 - SQ;
          dy_ext1 = dy0 - 1 - SQ;
          dz_ext1 = dz0 - 1 - SQ;
          xsv_ext1 = xsb - 1;
          ysv_ext1 = ysb + 1;
          zsv_ext1 = zsb + 1;
        } else if ((c & 0x02) == 0) {
          dx_ext1 = dx0 - 1 - SQ;
          dy_ext1 = dy0 + 1 - SQ;
          dz_ext1 = dz0 - 1 - SQ;
          xsv_ext1 = xsb + 1;
          ysv_ext1 = ysb - 1;
          zsv_ext1 = zsb + 1;
        } else {
          dx_ext1 = dx0 - 1 - SQ;
          dy_ext1 = dy0 - 1 - SQ;
          dz_ext1 = dz0 + 1 - SQ;
          xsv_ext1 = xsb + 1;
          ysv_ext1 = ysb + 1;
          zsv_ext1 = zsb - 1;
        }
      }
    } else {
      // One closest point on each side.
      u8 c1 = a_further ? a_point : b_point;
      u8 c2 = a_further ? b_point : a_point;
      if ((c1 & 0x01) == 0) {
        dx_ext0 = dx0 + 1 - SQ;
        dy_ext0 = dy0 - 1 - SQ;
        dz_ext0 = dz0 - 1 - SQ;
        xsv_ext0 = xsb - 1;
        ysv_ext0 = ysb + 1;
        zsv_ext0 = zsb + 1;
      } else if ((c1 & 0x02) == 0) {
        dx_ext0 = dx0 - 1 - SQ;
        dy_ext0 = dy0 + 1 - SQ;
        dz_ext0 = dz0 - 1 - SQ;
        xsv_ext0 = xsb + 1;
        ysv_ext0 = ysb - 1;
        zsv_ext0 = zsb + 1;
      } else {
        dx_ext0 = dx0 - 1 - SQ;
        dy_ext0 = dy0 - 1 - SQ;
        dz_ext0 = dz0 + 1 - SQ;
        xsv_ext0 = xsb + 1;
        ysv_ext0 = ysb + 1;
        zsv_ext0 = zsb - 1;
      }
      dx_ext1 = dx0 - 2 * SQ;
      dy_ext1 = dy0 - 2 * SQ;
      dz_ext1 = dz0 - 2 * SQ;
      xsv_ext1 = xsb;
      ysv_ext1 = ysb;
      zsv_ext1 = zsb;
      if ((c2 & 0x01) != 0) {
        dx_ext1 -= 2;
        xsv_ext1 += 2;
      } else if ((c2 & 0x02) != 0) {
        dy_ext1 -= 2;
        ysv_ext1 += 2;
      } else {
        dz_ext1 -= 2;
        zsv_ext1 += 2;
      }
    }
    f64 dx1 = dx0 - 1 - SQ, dy1 = dy0 - SQ, dz1 = dz0 - SQ;
    value += noise_contribution(n, xsb + 1, ysb, zsb, dx1, dy1, dz1);
    f64 dx2 = dx0 - SQ, dy2 = dy0 - 1 - SQ, dz2 = dz1;
    value += noise_contribution(n, xsb, ysb + 1, zsb, dx2, dy2, dz2);
    f64 dx3 = dx2, dy3 = dy1, dz3 = dz0 - 1 - SQ;
    value += noise_contribution(n, xsb, ysb, zsb + 1, dx3, dy3, dz3);
    f64 dx4 = dx0 - 1 - 2 * SQ, dy4 = dy0 - 1 - 2 * SQ, dz4 = dz0 - 2 * SQ;
    value += noise_contribution(n, xsb + 1, ysb + 1, zsb, dx4, dy4, dz4);
    f64 dx5 = dx4, dy5 = dy0 - 2 * SQ, dz5 = dz0 - 1 - 2 * SQ;
    value += noise_contribution(n, xsb + 1, ysb, zsb + 1, dx5, dy5, dz5);
    f64 dx6 = dx0 - 2 * SQ, dy6 = dy4, dz6 = dz5;
    value += noise_contribution(n, xsb, ysb + 1, zsb + 1, dx6, dy6, dz6);
  }
  // An extra vertex out of reach adds 0, so no distance test is needed here.
  value += noise_contribution(n, xsv_ext0, ysv_ext0, zsv_ext0, dx_ext0, dy_ext0, dz_ext0);
  value += noise_contribution(n, xsv_ext1, ysv_ext1, zsv_ext1, dx_ext1, dy_ext1, dz_ext1);
  return value / n->norm_3d;
}
