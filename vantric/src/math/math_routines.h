// Scalar and point routines the game calls everywhere: mapping a value from one
// range to another with or without easing, sine oscillators, polar conversion,
// distances, a per-channel colour step and the intersection tests of 2D lines
// and segments.
//
//     f32 alpha = math_ease_clamped(tick, 0, 30, 0, 1, MATH_EASE_SINE_OUT);
//     f32 bob = math_oscillate(-2, 2, 1.5f, 0, seconds);
//     colour = math_color_lerp(colour, target, 0.1f);
//
// None keeps state. Angles are degrees unless stated (degrees x 0.017453292).
// Everything is single precision except where noted. math_oscillate_now reads
// the platform clock, so it is for presentation only, never the simulation.
#pragma once

#include "core/types.h"
#include "math/vec2.h"
#include "math/vec3.h"

// Easing curves of math_ease; any other value eases linearly. The back curves
// overshoot with 1.5707964.
enum math_easing_t : i32 {
  MATH_EASE_LINEAR = 0,
  MATH_EASE_SINE_IN = 1,
  MATH_EASE_SINE_OUT = 2,
  MATH_EASE_SINE_IN_OUT = 3,
  MATH_EASE_QUAD_IN = 4,
  MATH_EASE_QUAD_OUT = 5,
  MATH_EASE_QUAD_IN_OUT = 6,
  MATH_EASE_CIRC_IN = 7,
  MATH_EASE_CIRC_OUT = 8,
  MATH_EASE_CIRC_IN_OUT = 9,
  MATH_EASE_EXPO_IN = 10,
  MATH_EASE_EXPO_OUT = 11,
  MATH_EASE_EXPO_IN_OUT = 12,
  MATH_EASE_BACK_IN = 13,
  MATH_EASE_BACK_OUT = 14,
  MATH_EASE_BACK_IN_OUT = 15,
};

// ---- remapping and easing -----------------------------------------------------
// Ranges may be reversed. The clamped forms clamp the value into the input
// range and the result into the output range (a NaN becomes the lower bound).

// Linear map from [in_min, in_max] to [out_min, out_max], extrapolating outside.
f32 math_remap(f32 value, f32 in_min, f32 in_max, f32 out_min, f32 out_max);
f32 math_remap_clamped(f32 value, f32 in_min, f32 in_max, f32 out_min, f32 out_max);

// The same through an easing curve (math_easing_t); outside the input range the
// curve's formula is followed beyond [0, 1].
f32 math_ease(f32 value, f32 in_min, f32 in_max, f32 out_min, f32 out_max, i32 easing);
f32 math_ease_clamped(f32 value, f32 in_min, f32 in_max, f32 out_min, f32 out_max, i32 easing);

// Exponential in-out from `start` by `change` over `duration`, at time t.
f32 math_ease_expo_in_out(f32 t, f32 start, f32 change, f32 duration);

// ---- oscillators ----------------------------------------------------------------

// A sine between min and max with the period in seconds; phase is a fraction
// of a period (0.25 starts at the maximum).
f32 math_oscillate(f32 min, f32 max, f32 period, f32 phase, f32 time);

// math_oscillate at the platform clock, cut to whole milliseconds, so that
// oscillators sharing a period stay in phase across the program.
f32 math_oscillate_now(f32 min, f32 max, f32 period, f32 phase);

// ---- polar and distances ------------------------------------------------------------

f32 math_polar_x(f32 radius, f32 angle);
f32 math_polar_y(f32 radius, f32 angle);
f32 math_distance_2d(f32 x0, f32 y0, f32 x1, f32 y1);
f32 math_distance_2d_vec(vec2 a, vec2 b);
f32 math_distance_3d(const vec3* a, const vec3* b);

// The point at `angle` on a circle of `radius` round `centre`, in the x-y plane
// turned first by `tilt_a` about the x axis, then by `tilt_b` about the y axis.
// Returns out.
vec3* math_circle_point_3d(vec3* out, const vec3* centre, f32 radius, f32 tilt_a, f32 tilt_b, f32 angle);

// ---- colour step ------------------------------------------------------------------

// Moves each of the four bytes of `from` by the fraction t toward `to`, but at
// least one step, so repeated calls always arrive (even with t = 0).
u32 math_color_lerp(u32 from, u32 to, f32 t);

// ---- segments and lines -------------------------------------------------------------
// Parallel segments never intersect.

// True when segments a0-a1 and b0-b1 cross or touch; then writes the point to
// `out` unless it is null.
bool math_segment_intersect(vec2 a0, vec2 a1, vec2 b0, vec2 b1, vec2* out);
bool math_segment_intersect_test(vec2 a0, vec2 a1, vec2 b0, vec2 b1);

// The crossing of the infinite lines through a0-a1 and b0-b1; both coordinates
// 3.4028235e38 when they are parallel.
vec2 math_line_intersection(vec2 a0, vec2 a1, vec2 b0, vec2 b1);

// The point of segment a-b nearest to p.
vec2 math_closest_point_on_segment(vec2 a, vec2 b, vec2 p);
