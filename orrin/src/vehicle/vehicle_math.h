// The vehicle mode's small pure helpers, shared by its objects, projectiles
// and frame: colour packing and blending, easing curves and integer waves,
// vectors and screen-space polygon tests, random shapes drawn from the game's
// random numbers, a caller-seeded generator for effects, and a rope of
// points that swings under gravity.
//
//     f32 v = ss_ease_out(from, to, t);
//     u32 c = ss_lerp_rgba(t, 255, 0, 0, 255, 0, 0, 255, 255);
//     if (ss_quads_overlap(shot_quad, target_quad)) ...
//     ss_rope_integrate(ropes, 16, 0);            // then a few passes of
//     ss_rope_constrain(ropes, 16, 0.5f, 0);      // the relaxation
//
// The helpers keep no state. Numbers are single precision except where a
// helper's comment says a step is done in double; the argument orders and
// edge behaviours are relied on exactly by their callers. Colours are RGBA
// with red in the low byte.
#pragma once

#include "core/types.h"
#include "vehicle/vehicle_state.h"

// ---- arithmetic, easing and waves ----------------------------------------------------------

f32 ss_lerp(f32 a, f32 b, f32 t);               // (b - a) * t + a
f32 ss_ease_in(f32 a, f32 b, f32 t);            // (b - a) * t * t + a
f32 ss_ease_out(f32 a, f32 b, f32 t);           // (1 - (1 - t)^2) * (b - a) + a
f32 ss_smoothstep(f32 a, f32 b, f32 t);         // (3 - 2t) * t^2 * (b - a) + a
f32 ss_lerp_unit_or_zero(f32 a, f32 b, f32 t);  // 0 outside t in 0..1, else (1 - t) * a + b * t
// 0 -> |b - a| -> 0 as x runs over each whole unit, keeping the sign of x (a is not added).
f32 ss_ping_pong(f32 x, f32 a, f32 b);
// lo -> hi -> lo over each 2 (hi - lo) steps of x, starting at lo for x = lo; lo when hi = lo.
i32 ss_ping_pong_int(i32 x, i32 lo, i32 hi);
// lo -> hi -> lo over each 2 (hi - lo) steps of x, lo for x = 0 and hi for x = hi - lo; lo when hi = lo.
i32 ss_triangle_int(i32 x, i32 lo, i32 hi);
f32 ss_x_cos_x(f32 x);  // in double, rounded once

u32 ss_rgb(u8 r, u8 g, u8 b);  // opaque
// Each channel (c2 - c1) * t + c1 truncated, its low byte packed; t is not
// held to 0..1, so values beyond wrap within their byte.
u32 ss_lerp_rgba(f32 t, i32 r1, i32 g1, i32 b1, i32 a1, i32 r2, i32 g2, i32 b2, i32 a2);
// The brightest pure colour of hue 0..1023 (wrapping), as red, green and blue 0..255, not rounded.
void ss_hue_to_rgb(f64 out[3], i32 hue);

// ---- vectors and geometry --------------------------------------------------------------------

void ss_vec3_sub(ss_point3_t* out, const ss_point3_t* a, const ss_point3_t* b);
// Every component within 1e-7 of the other's.
bool ss_vec3_equal(const ss_point3_t* a, const ss_point3_t* b);
// The differences rounded to single precision, the root taken in double.
f32 ss_distance3(f64 x1, f64 y1, f64 z1, f64 x2, f64 y2, f64 z2);
// The point t of the way from a to b, turned by `angle` about the track (y) axis.
void ss_lerp_rotate_y(const ss_point3_t* a, const ss_point3_t* b, f32 t, f32 angle, ss_point3_t* out);
// The quadratic curve from p0 bent toward c to p2, at t; returns out.
ss_point3_t* ss_bezier2(ss_point3_t* out, const ss_point3_t* p0, const ss_point3_t* c, const ss_point3_t* p2, f32 t);
// A 2D transform of nine floats, column by column (translation in m[6], m[7]).
void ss_mat3_transform_point(ss_point2_t* out, const f32 m[9], ss_point2_t p);

// A screen quad is four corners in order.
// Whether p lies inside the quad by the crossing-number rule (a corner counts as above p when its y is larger).
bool ss_point_in_quad(ss_point2_t p, const ss_point2_t q[4]);
// Whether no edge normal of either quad separates them; touching counts as overlapping.
bool ss_quads_overlap(const ss_point2_t a[4], const ss_point2_t b[4]);
// ss_quads_overlap, and the depths closer than `tolerance`.
bool ss_quads_overlap_depth(const ss_point2_t a[4], const ss_point2_t b[4], f32 depth_a, f32 depth_b, f32 tolerance);

// Whether world point (x, y, z), seen through the active camera, falls on one
// of the eight upright panels on the near side of the ring that object
// `slot` carries (1800 above it); false for a slot outside the pool.
bool ss_point_in_ring_panels(i32 slot, f32 x, f32 y, f32 z);

// ---- random numbers and time -----------------------------------------------------------------

// One step of the caller's generator (state * 1664525 + 1013904223); the new
// state over 2^32, 0 to 1 (the largest states round to exactly 1).
f32 ss_lcg_random01(u32* state);
// Two game random steps: fraction * range + base, negated when the second draw is even.
f32 ss_random_signed(f32 range, f32 base);
// One game random step: 0, 1.57, 3.14 or 4.71 (not exact quarter turns).
f32 ss_random_quarter_turn();
// Whole minutes and seconds of `ss_scaler_time`; `time` is not read (callers pass that same value).
void ss_scaler_time_min_sec(i32 time, i32* minutes, i32* seconds);
// Whether any of the six player slots newly pressed attack or jump this frame.
bool ss_any_player_pressed();

// ---- ropes -------------------------------------------------------------------------------------

enum : i32 {
  SS_ROPE_POINTS = 16,  // points of one rope; rope r holds points 16r to 16r + 15 of its buffer
};

// A rope point, with where it was a step before; point 0 of a rope is its anchor.
struct ss_rope_point_t {
  f64 x, y, z;
  f64 prev_x, prev_y, prev_z;
};

// One Verlet step of points 1 to count - 1 of rope `rope` (count at most 16),
// gravity pulling toward larger z.
void ss_rope_integrate(ss_rope_point_t* ropes, i32 count, i32 rope);
// One relaxation pass toward segments of 10 units; the anchor stays, and a
// segment of no length is left as it is.
void ss_rope_constrain(ss_rope_point_t* ropes, i32 count, f32 stiffness, i32 rope);
