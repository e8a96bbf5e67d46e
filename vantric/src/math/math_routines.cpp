// Remapping, easing, oscillators, distances, colour steps and segment tests.
#include "math/math_routines.h"

#include <math.h>

#include "platform/platform.h"

static const f32 MATH_DEG_TO_RAD = 0.017453292f;
static const f32 MATH_HALF_PI = 1.5707964f;
static const f32 MATH_PI = 3.1415927f;
static const f32 MATH_TWO_PI = 6.2831855f;
static const f32 MATH_FLT_MAX = 3.4028235e38f;

// ---- remapping and easing -----------------------------------------------------

// Clamps into the range between a and b, whichever order they come in; a value
// not above the lower bound (a NaN too) becomes the lower bound.
static f32 math_clamp_range(f32 value, f32 a, f32 b) {
  f32 lo = a < b ? a : b;
  f32 hi = a < b ? b : a;
  if (!(value > lo)) return lo;
  return value > hi ? hi : value;
}

f32 math_remap(f32 value, f32 in_min, f32 in_max, f32 out_min, f32 out_max) {
  // For example, 5 in 0..10 mapped to 100..200 gives 5 * 100 / 10 + 100 = 150. in_min and in_max
  // must differ here.
  return (value - in_min) * (out_max - out_min) / (in_max - in_min) + out_min;
}

f32 math_remap_clamped(f32 value, f32 in_min, f32 in_max, f32 out_min, f32 out_max) {
  f32 v = math_clamp_range(value, in_min, in_max);
  // The second clamp removes rounding past the output bounds. It also settles an empty input
  // range: v equals in_min, the map computes 0 / 0, and the NaN becomes the lower output bound.
  return math_clamp_range(math_remap(v, in_min, in_max, out_min, out_max), out_min, out_max);
}

f32 math_ease_expo_in_out(f32 t, f32 start, f32 change, f32 duration) {
  // The curve itself misses its ends by change / 2048, as 2^-10 is not 0, so both ends are
  // returned exactly. Testing t == 0 first also answers a zero duration at time 0 without dividing
  // by it.
  if (t == 0) return start;
  if (t == duration) return start + change;
  f32 x = t / (duration / 2);
  // x runs from 0 to 2, and the two halves meet at x = 1, where both give start + change / 2.
  if (x < 1) return change / 2 * powf(2.0f, 10 * (x - 1)) + start;
  return change / 2 * (2 - powf(2.0f, -10 * (x - 1))) + start;
}

// The eased fraction for t (0 at the start of the range, 1 at its end).
static f32 math_ease_curve(i32 easing, f32 t) {
  const f32 c1 = MATH_HALF_PI;
  const f32 c2 = 2.3954644f;
  const f32 c3 = 2.5707965f;
  f32 u = 2 * t;
  switch (easing) {
    case MATH_EASE_SINE_IN: return 1 - cosf(t * MATH_HALF_PI);
    case MATH_EASE_SINE_OUT: return sinf(t * MATH_HALF_PI);
    case MATH_EASE_SINE_IN_OUT: return -(cosf(t * MATH_PI) - 1) / 2;
    case MATH_EASE_QUAD_IN: return t * t;
    case MATH_EASE_QUAD_OUT: return -(t - 2) * t;
    case MATH_EASE_QUAD_IN_OUT: return u < 1 ? u * u / 2 : -((u - 1) * (u - 3) - 1) / 2;
    // The circular curves take their square roots, and finish, in double precision.
    case MATH_EASE_CIRC_IN: return (f32)(-(sqrt((f64)(1 - t * t)) - 1));
    // The circular curves are meant for t in 0..1, which math_ease_clamped ensures. At t = -1 the
    // operand here is 1 - 4 = -3 and the root is NaN.
    case MATH_EASE_CIRC_OUT: return (f32)sqrt((f64)(1 - (t - 1) * (t - 1)));
    case MATH_EASE_CIRC_IN_OUT:
      return u < 1 ? (f32)(-(sqrt((f64)(1 - u * u)) - 1) / 2) : (f32)((sqrt((f64)(1 - (u - 2) * (u - 2))) + 1) / 2);
    // The formula gives 2^-10 at t = 0, hence the exact case; the next curve does the same at t =
    // 1.
    case MATH_EASE_EXPO_IN: return t == 0 ? 0 : powf(2.0f, 10 * (t - 1));
    case MATH_EASE_EXPO_OUT: return t == 1 ? 1 : 1 - powf(2.0f, -10 * t);
    case MATH_EASE_EXPO_IN_OUT: return math_ease_expo_in_out(t, 0, 1, 1);
    // c3 is c1 + 1, so the curve reaches 1 at t = 1; it dips below 0 while t < c1 / c3, about
    // 0.61.
    case MATH_EASE_BACK_IN: return (c3 * t - c1) * t * t;
    case MATH_EASE_BACK_OUT: return (c3 * (t - 1) + c1) * (t - 1) * (t - 1) + 1;
    case MATH_EASE_BACK_IN_OUT:
      // 3.3954644 is c2 + 1, which makes both halves give 1/2 at u = 1.
      return u < 1 ? u * u * (3.3954644f * u - c2) / 2 : ((u - 2) * (u - 2) * (3.3954644f * (u - 2) + c2) + 2) / 2;
    default: return t;
  }
}

f32 math_ease(f32 value, f32 in_min, f32 in_max, f32 out_min, f32 out_max, i32 easing) {
  f32 e = math_ease_curve(easing, (value - in_min) / (in_max - in_min));
  // This form of the blend returns out_min exactly at e = 0 and out_max exactly at e = 1.
  return (1 - e) * out_min + e * out_max;
}

f32 math_ease_clamped(f32 value, f32 in_min, f32 in_max, f32 out_min, f32 out_max, i32 easing) {
  f32 v = math_clamp_range(value, in_min, in_max);
  // The output clamp also cuts off the overshoot of the back curves, which then rest at the bound.
  return math_clamp_range(math_ease(v, in_min, in_max, out_min, out_max, easing), out_min, out_max);
}

// ---- oscillators ----------------------------------------------------------------

f32 math_oscillate(f32 min, f32 max, f32 period, f32 phase, f32 time) {
  f32 h = (max - min) / 2;
  // The fraction is phase + time / period, in whole turns. With min -2, max 2, phase 0.25 and time
  // 0, the angle is a quarter turn and the result is 1 * 2 + 0 = 2.
  return sinf(((period * phase + time) / period) * MATH_TWO_PI) * h + (min + h);
}

f32 math_oscillate_now(f32 min, f32 max, f32 period, f32 phase) {
  i64 milliseconds = (i64)(platform_clock() * 1000.0);
  f32 time = (f32)((f64)milliseconds / 1000.0);
  f32 h = (max - min) / 2;
  f32 angle = ((period * phase + time) / period) * MATH_TWO_PI;
  // The sine is taken in double precision here, so the last bits can differ from math_oscillate
  // for the same time.
  return (f32)(sin((f64)angle) * (f64)h + (f64)(min + h));
}

// ---- polar and distances ------------------------------------------------------------

f32 math_polar_x(f32 radius, f32 angle) { return radius * cosf(angle * MATH_DEG_TO_RAD); }
f32 math_polar_y(f32 radius, f32 angle) { return radius * sinf(angle * MATH_DEG_TO_RAD); }

f32 math_distance_2d(f32 x0, f32 y0, f32 x1, f32 y1) {
  f32 dx = x1 - x0;
  f32 dy = y1 - y0;
  return sqrtf(dx * dx + dy * dy);
}

f32 math_distance_2d_vec(vec2 a, vec2 b) { return math_distance_2d(a.x, a.y, b.x, b.y); }

f32 math_distance_3d(const vec3* a, const vec3* b) {
  f32 dx = b->x - a->x;
  f32 dy = b->y - a->y;
  f32 dz = b->z - a->z;
  return sqrtf(dx * dx + dy * dy + dz * dz);
}

vec3* math_circle_point_3d(vec3* out, const vec3* centre, f32 radius, f32 tilt_a, f32 tilt_b, f32 angle) {
  f32 px = radius * cosf(angle * MATH_DEG_TO_RAD);
  f32 py = radius * sinf(angle * MATH_DEG_TO_RAD);
  f32 ca = cosf(tilt_a * MATH_DEG_TO_RAD), sa = sinf(tilt_a * MATH_DEG_TO_RAD);
  f32 cb = cosf(tilt_b * MATH_DEG_TO_RAD), sb = sinf(tilt_b * MATH_DEG_TO_RAD);
  vec3 c = *centre;  // out may be centre
  // The tilt about y carries +x toward +z: with radius 1, angle 0, tilt_a 0 and tilt_b 90 the
  // point is centre + (0, 0, 1).
  out->x = c.x + (cb * px - sa * sb * py);
  out->y = c.y + ca * py;
  out->z = c.z + (sb * px + sa * cb * py);
  return out;
}

// ---- segments and lines -------------------------------------------------------------

static inline bool math_in_unit(f32 v) { return v >= 0 && v <= 1; }

bool math_segment_intersect(vec2 a0, vec2 a1, vec2 b0, vec2 b1, vec2* out) {
  vec2 da = {a1.x - a0.x, a1.y - a0.y};
  vec2 db = {b1.x - b0.x, b1.y - b0.y};
  f32 den = db.y * da.x - db.x * da.y;
  // s is the position along b and t the position along a. Parallel segments need no test of their
  // own: den is 0, so s is infinite or NaN and fails math_in_unit, even when the segments overlap.
  // For a = (0, 0)-(4, 0) and b = (2, -1)-(2, 3), den is 16, s is 4 / 16, t is 8 / 16 and the
  // point is (2, 0).
  f32 s = ((a0.y - b0.y) * da.x - (a0.x - b0.x) * da.y) / den;
  if (!math_in_unit(s)) return false;
  f32 t = ((a0.y - b0.y) * db.x - (a0.x - b0.x) * db.y) / den;
  if (!math_in_unit(t)) return false;
  if (out) *out = {a0.x + t * da.x, a0.y + t * da.y};
  return true;
}

bool math_segment_intersect_test(vec2 a0, vec2 a1, vec2 b0, vec2 b1) {
  vec2 da = {a1.x - a0.x, a1.y - a0.y};
  vec2 db = {b1.x - b0.x, b1.y - b0.y};
  f32 den = da.x * db.y - db.x * da.y;
  if (den == 0) return false;
  // Measured from b1, so here s is the position along a and u runs backward along b. The segments
  // of the example above give s = 0.5 and u = 0.75, which is 1 - 0.25.
  vec2 e = {b1.x - a0.x, b1.y - a0.y};
  f32 s = ((b0.x - b1.x) * e.y + e.x * db.y) / den;
  f32 u = ((a0.y - a1.y) * e.x + e.y * da.x) / den;
  return math_in_unit(s) && math_in_unit(u);
}

vec2 math_line_intersection(vec2 a0, vec2 a1, vec2 b0, vec2 b1) {
  // Each line is written as a x + b y = c and the pair is solved by Cramer's rule. A line whose
  // two points coincide has a = b = 0, so it ends in the det == 0 case too.
  f32 a_1 = a1.y - a0.y, b_1 = a0.x - a1.x, c_1 = b_1 * a0.y + a0.x * a_1;
  f32 a_2 = b1.y - b0.y, b_2 = b0.x - b1.x, c_2 = b_2 * b0.y + b0.x * a_2;
  f32 det = b_2 * a_1 - a_2 * b_1;
  if (det == 0) return {MATH_FLT_MAX, MATH_FLT_MAX};
  return {(b_2 * c_1 - c_2 * b_1) / det, (c_2 * a_1 - a_2 * c_1) / det};
}

vec2 math_closest_point_on_segment(vec2 a, vec2 b, vec2 p) {
  vec2 ab = {b.x - a.x, b.y - a.y};
  // The projection of p on the line as a fraction of a-b, found without a square root. For a = (0,
  // 0), b = (4, 0) and p = (3, 5), t is 12 / 16 and the result is (3, 0).
  f32 t = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (ab.x * ab.x + ab.y * ab.y);
  if (t <= 0) return a;
  if (t >= 1) return b;
  return {a.x + t * ab.x, a.y + t * ab.y};
}

// The generator's state of 31 words is made from the seed by the minimal
// standard generator (16807 times the last, modulo 2^31 - 1) and stirred by
// 310 steps of r[i] = r[i-31] + r[i-3]; each number after is such a step's
// word shifted right once.
u32 math_first_unseeded_rand() {
  i32 r[344 + 1];
  r[0] = 1;
  for (i32 i = 1; i < 31; ++i) {
    // The product can reach about 16807 * 2^31, so it is formed in 64 bits.
    r[i] = (i32)((16807 * (i64)r[i - 1]) % 2147483647);
    if (r[i] < 0) r[i] += 2147483647;
  }
  for (i32 i = 31; i < 34; ++i) r[i] = r[i - 31];
  // The sums must wrap modulo 2^32, which unsigned addition guarantees and signed addition does
  // not. Entries 34 to 343 are the 310 stirring steps, and entry 344 is the first number drawn.
  for (i32 i = 34; i <= 344; ++i) r[i] = (i32)((u32)r[i - 31] + (u32)r[i - 3]);
  // Shifting the unsigned word brings in a zero top bit, so the result lies in 0..2^31 - 1.
  return (u32)r[344] >> 1;
}
