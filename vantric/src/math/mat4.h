// 4x4 matrix helpers for the 2D renderer, the camera and the UI.
//
// A matrix is 16 f32 stored column by column: element (row r, column c) is at
// index c * 4 + r, and the translation sits in elements 12, 13 and 14. Products
// read right to left: in mat4_mul(out, a, b) the matrix b is applied to a
// column vector first. Clip space has depth 0..1.
//
//     f32 view[16], proj[16], view_proj[16];
//     mat4_identity(view);
//     mat4_rotate_z(view, angle);
//     mat4_translate_2d(view, {-x, -y});
//     mat4_ortho(proj, 0, width, height, 0, 0, 1);
//     mat4_mul(view_proj, proj, view);
//
// Only what those users need: no general scale, look-at or perspective.
#pragma once

#include "core/types.h"
#include "math/vec2.h"

// The plane a x + b y + c z + d = 0; points with a positive value lie inside.
struct plane_t {
  f32 a;
  f32 b;
  f32 c;
  f32 d;
};

void mat4_identity(f32* out);

// out = a x b. `out` may be `a` or `b`.
void mat4_mul(f32* out, const f32* a, const f32* b);

// m = m x T(offset.x, offset.y, 0).
void mat4_translate_2d(f32* m, vec2 offset);

// m = m x Rz(angle), the angle in radians.
void mat4_rotate_z(f32* m, f32 angle);

// An orthographic projection mapping x in [left, right] and y in [bottom, top]
// to -1..1 and z in [z_near, z_far] to 0..1.
void mat4_ortho(f32* out, f32 left, f32 right, f32 bottom, f32 top, f32 z_near, f32 z_far);

// Writes the inverse of `m` to `out` (which may be `m`) and returns true;
// returns false and leaves `out` untouched when `m` is singular (or its
// determinant is not finite).
bool mat4_inverse(f32* out, const f32* m);

// The six clipping planes of the view-projection matrix `m`, each normalised
// to a unit normal, in the order of the clip-space bounds x >= -w, x <= w,
// y <= w, y >= -w, z >= 0, z <= w. A
// plane whose normal has length 0 is left as it is (then it accepts every
// point or none, by the sign of d).
void mat4_frustum_planes(plane_t out[6], const f32* m);
