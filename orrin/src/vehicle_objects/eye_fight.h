// What the eye boss (eye_boss.cpp), its formation and small eyes
// (eye_formations.cpp) and its drop bomb (eye_drop.cpp) share: the checked
// way to the eye and to the wave it commands, the order to the wave, the
// launched marks, the point trails, the shared sparks and the strike of a
// small eye or bomb on a vehicle.
//
//     mobj_t* wave = eye_wave();            // null while boss_wave_slot names no live wave
//     if (wave) eye_wave_order(*wave, 1);   // to the launch line
#pragma once

#include "core/types.h"
#include "vehicle/vehicle_state.h"

enum : i32 {
  EYE_POINTS = 15,
  EYE_LAUNCH_MARKS = 31,
  EYE_TRAIL_DRAWN_ROWS = 24,
};

// v + d held to the range of i32: a counter a damaged saved state set to
// its end stays there instead of overflowing.
static inline i32 eye_add(i32 v, i32 d) {
  i32 out;
  return __builtin_add_overflow(v, d, &out) ? (d > 0 ? 2147483647 : -2147483647 - 1) : out;
}

// The eye in `slot` when that slot holds a live boss_eye; null otherwise.
mobj_t* eye_boss_at(i32 slot);
// The wave that ss_boss_wave_slot names when it is a live boss_eye_wave; null otherwise.
mobj_t* eye_wave();
// Orders formation k: frames since the order 0, the ordered formation k, progress 0.
void eye_wave_order(mobj_t& wave, i32 k);
// Whether formation point j (0..31) has been launched; the marks are cleared together.
bool eye_point_launched(i32 j);
void eye_launch_marks_clear();
// Shifts point j's trail one row back and stores (x, y, z) less the eye's
// position as the newest row; draws rows 0..23 through the active camera.
void eye_trail_push(i32 j, const mobj_t& eye, f32 x, f32 y, f32 z);
void eye_trail_draw(i32 j, const mobj_t& eye);
// A spark of projectile type `type` (a visual effect) with scale `scale`.
void eye_spark(i32 type, f32 x, f32 y, f32 z, f32 vz, f32 scale);
// The eight-spark burst and destruction of a vehicle whose player has no
// health left, otherwise its grace raised to at least 50.
void eye_after_strike(i32 k);
// A small eye or bomb struck vehicle k from (x, y): thrown back by (vx,
// |vy_scale sin a| + vy_add), a spark at it, hurt by `damage` unless its
// grace holds, then eye_after_strike.
void eye_strike_vehicle(i32 k, f32 x, f32 y, f32 vx_scale, f32 vy_scale, f32 vy_add, f32 damage);
// Points to the player of the last reported hit (ss_hit_owner) when it is one.
void eye_score_hit(i32 points);
// The fire sound of a small eye, panned by its place across the track.
void eye_fire_sound(f32 x);
// The small eye's shadow: "circle" at (x, y - 1, -16), 45 g by 6 g, pivot (22 g, 4 g).
void eye_small_shadow(f32 x, f32 y, f32 g);
// A small eye's picture: 133 f by 132 f about (66 f, 66 f) with f = k (1.25 + 0.1 cos phase).
void eye_small_sprite(i32 sprite, f32 x, f32 y, f32 z, f32 k, f32 phase, i32 effect);
