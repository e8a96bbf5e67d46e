// Small value functions of the drawing code: colours, packed pairs, 2D and 3D
// vectors, interpolation and the 2D transform of a sprite corner.
//
//     u32 c = color_rgba(255, 128, 0, 255);            // red in the lowest byte
//     f32 m[9]; transform2d_compute(m, pos, pivot, scale, deg_to_rad(30));
#pragma once

#include <math.h>

#include "core/types.h"
#include "math/vec2.h"
#include "math/vec3.h"

static inline u64 pack_u32x2(u32 a, u32 b) { return (u64)b << 32 | a; }

static inline u32 color_rgba(u32 r, u32 g, u32 b, u32 a) {
  return (r & 255) | (g & 255) << 8 | (b & 255) << 16 | (a & 255) << 24;
}
static inline u32 color_white() { return 0xFFFFFFFF; }
static inline u32 color_black() { return 0xFF000000; }  // opaque

static inline vec2 vec2_make(f32 x, f32 y) { return {x, y}; }
static inline vec2 vec2_scale(vec2 v, f32 s) { return {v.x * s, v.y * s}; }
static inline vec3* vec3_set(vec3* out, f32 x, f32 y, f32 z) {
  *out = {x, y, z};
  return out;
}
static inline vec3* vec3_zero(vec3* out) { return vec3_set(out, 0, 0, 0); }

// |a - b| <= e, compared in double precision.
static inline bool float_near_equal(f32 a, f32 b, f32 e) { return fabs((f64)a - (f64)b) <= (f64)e; }
// (1 - t) a + b t. Not named lerp: <math.h> puts C++20's std::lerp in the
// global namespace with the same signature and a different rounding.
static inline f32 lerp_f32(f32 a, f32 b, f32 t) { return (1 - t) * a + b * t; }
static inline f32 deg_to_rad(f32 d) { return d * 0.017453292f; }
static inline i32 return_zero() { return 0; }

// The 3 x 3 column-major transform of a sprite corner: scale about the pivot,
// turn by `angle` (radians), then move to `position`.
static inline void transform2d_compute(f32 out[9], vec2 position, vec2 pivot, vec2 scale, f32 angle) {
  f32 c = cosf(angle), s = sinf(angle);
  out[0] = scale.x * c, out[1] = -scale.x * s, out[2] = 0;
  out[3] = scale.y * s, out[4] = scale.y * c, out[5] = 0;
  out[6] = -pivot.x * scale.x * c - pivot.y * scale.y * s + position.x;
  out[7] = pivot.x * scale.x * s - pivot.y * scale.y * c + position.y;
  out[8] = 1;
}
