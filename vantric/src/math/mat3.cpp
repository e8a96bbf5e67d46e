/*
 * Builds, multiplies, turns and inverts 2D affine transforms held as nine floats by columns,
 * keeping no state between calls.
 */
#include "math/mat3.h"

#include <math.h>
#include <string.h>

void mat3_identity(f32* out) {
  static const f32 IDENTITY[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  memcpy(out, IDENTITY, sizeof IDENTITY);
}

void mat3_mul(f32* out, const f32* a, const f32* b) {
  f32 r[9];
  for (int c = 0; c < 3; ++c) {
    for (int row = 0; row < 3; ++row) {
      r[c * 3 + row] = a[row] * b[c * 3] + a[3 + row] * b[c * 3 + 1] + a[6 + row] * b[c * 3 + 2];
    }
  }
  memcpy(out, r, sizeof r);
}

// Column 2 turns too, so a translation already in m swings about the origin: at a quarter turn (5,
// 0) becomes (0, 5).
void mat3_rotate(f32 angle, f32* m) {
  const f32 c = cosf(angle), s = sinf(angle);
  for (int col = 0; col < 3; ++col) {
    const f32 first = m[col * 3], second = m[col * 3 + 1];
    m[col * 3] = first * c - second * s;
    m[col * 3 + 1] = first * s + second * c;
  }
}

bool mat3_inverse_affine(f32* out, const f32* m) {
  const f32 det = m[0] * m[4] - m[3] * m[1];
  if (det == 0 || !isfinite(det)) return false;
  const f32 inv = 1 / det;
  const f32 a = m[4] * inv, b = -m[1] * inv, c = -m[3] * inv, d = m[0] * inv;
  const f32 tx = m[6], ty = m[7];
  out[0] = a, out[1] = b, out[2] = 0;
  out[3] = c, out[4] = d, out[5] = 0;
  // The translation goes through the inverted 2x2 part and is negated; tx and ty were read earlier
  // because `out` may be `m`.
  out[6] = -(a * tx + c * ty), out[7] = -(b * tx + d * ty), out[8] = 1;
  return true;
}
