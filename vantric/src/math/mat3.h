// 3x3 matrices of 2D affine transforms: 9 f32 stored by columns, column 2
// the translation. Products read right to left, as with the 4x4 helpers:
// in mat3_mul(out, a, b) the matrix b is applied first.
//
//     f32 m[9]; mat3_identity(m);
//     mat3_rotate(angle, m);        // m = R(angle) x m
//     mat3_mul(world, parent, m);   // world = parent x m
#pragma once

#include "core/types.h"

void mat3_identity(f32* out);

// out = a x b. `out` may be `a` or `b`.
void mat3_mul(f32* out, const f32* a, const f32* b);

// In place: m = R(angle) x m, the angle in radians (each column's first two
// components turn by the angle).
void mat3_rotate(f32 angle, f32* m);

// The inverse of an affine matrix (last row 0 0 1) into `out` (which may be
// `m`); false and `out` untouched when it is singular.
bool mat3_inverse_affine(f32* out, const f32* m);
