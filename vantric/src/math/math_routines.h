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

#include <math.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

// The cosine and sine of `radians`. A zero angle, which most turns and
// directions are, takes 1 and the zero itself (its sign kept), exactly what
// cosf and sinf return for it, without the calls.
static inline void math_cos_sin(f32 radians, f32* c, f32* s) {
  if (radians == 0.0f) {
    *c = 1.0f;
    *s = radians;
    return;
  }
  *c = cosf(radians);
  *s = sinf(radians);
}

// The point at `angle` on a circle of `radius` round `centre`, in the x-y plane
// turned first by `tilt_a` about the x axis, then by `tilt_b` about the y axis.
// Returns out.
vec3* math_circle_point_3d(vec3* out, const vec3* centre, f32 radius, f32 tilt_a, f32 tilt_b, f32 angle);

// ---- colour step ------------------------------------------------------------------

// 1 / d for every channel difference d; the entry for 0 is any finite step,
// as a channel that does not change keeps its byte whatever the step.
struct math_channel_steps_t {
  f32 step[256];
  constexpr math_channel_steps_t() : step() {
    step[0] = 1.0f;
    for (i32 d = 1; d < 256; ++d) step[d] = 1.0f / (f32)d;
  }
};
inline constexpr math_channel_steps_t k_math_channel_steps;

// Moves each of the four bytes of `from` by the fraction t toward `to`, but at
// least one step, so repeated calls always arrive (even with t = 0). Inline:
// the particles and effects step a colour for each of thousands of records
// every frame.
#if defined(__SSE2__) || defined(_M_X64)
// The four channels side by side: the same conversions, one multiply and one
// add each (never fused), the same maximum (a t that is no number takes the
// step, as t > step is false) and the same truncation as one channel at a
// time, so every byte comes out as the scalar form below gives it.
static inline u32 math_color_lerp(u32 from, u32 to, f32 t) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128((i32)from), zero), zero);
  const __m128i b = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128((i32)to), zero), zero);
  const auto step_of = [&](i32 shift) {
    const i32 d = (i32)(to >> shift & 0xFF) - (i32)(from >> shift & 0xFF);
    return k_math_channel_steps.step[d < 0 ? -d : d];
  };
  const __m128 step = _mm_setr_ps(step_of(0), step_of(8), step_of(16), step_of(24));
  const __m128 tt = _mm_max_ps(_mm_set1_ps(t), step);
  const __m128 value = _mm_add_ps(_mm_cvtepi32_ps(a), _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(b, a)), tt));
  const __m128 magnitude = _mm_and_ps(value, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
  const __m128i in_range = _mm_castps_si128(_mm_cmplt_ps(magnitude, _mm_set1_ps(2147483520.0f)));
  const __m128i whole = _mm_and_si128(_mm_cvttps_epi32(value), _mm_set1_epi32(0xFF));
  const __m128i bytes = _mm_or_si128(_mm_and_si128(in_range, whole), _mm_andnot_si128(in_range, b));
  return (u32)_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(bytes, zero), zero));
}
#else
static inline u32 math_color_lerp(u32 from, u32 to, f32 t) {
  u32 out = 0;
  for (i32 shift = 0; shift < 32; shift += 8) {
    const i32 a = (i32)(from >> shift & 0xFF);
    const i32 d = (i32)(to >> shift & 0xFF) - a;
    const f32 step = k_math_channel_steps.step[d < 0 ? -d : d];
    const f32 tt = t > step ? t : step;
    // A t so far past 1 that the channel has no i32 keeps the end it lies beyond;
    // within the i32 range the conversion truncates.
    const f32 value = (f32)a + (f32)d * tt;
    const i32 byte = fabsf(value) < 2147483520.0f ? (i32)value & 0xFF : a + d;
    out |= (u32)byte << shift;
  }
  return out;
}
#endif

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

// The first number an unseeded rand() gives in the GNU C library (its
// additive generator seeded with 1), whatever C runtime the build has: the
// value the game's start-up draws, the same on every build.
u32 math_first_unseeded_rand();
