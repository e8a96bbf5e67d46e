// Tweened shapes: circle-mask particles, polygon rings and shock rings.
//
//     fx_tween_t t = {};                      // a ring growing from 10 to 60 pixels and fading
//     t.start_x = t.end_x = x, t.start_z = t.end_z = z;
//     t.start_color = 0xFFFFFFFF, t.end_color = 0x00FFFFFF;
//     t.start_radius = 10, t.end_radius = 60, t.start_width = t.end_width = 3;
//     t.render_queue = 2, t.depth = -1, t.material = 1, t.ease = MATH_EASE_QUAD_OUT, t.duration = 30, t.sides = 6;
//     fx_tween_spawn(&t);
//
// Callers describe a shape's start and end states whole and hand the record
// over; each tick it is drawn at e = math_ease(age, 0, duration, 0, 1, ease)
// of the way (a duration of 0 or less is drawn once at its end state). Circle
// particles are sprites, seen through a circular mask with material 21; shock
// rings are tapered streaks through the same mask. Circle particles and tweens
// are streamed, in the field order of their records; circle particles and
// shock rings age every tick, tweens only when the world moves on.
#pragma once

#include "actors/actor.h"
#include "core/types.h"
#include "game_common/sparse_array.h"

enum : u32 {
  FX_CIRCLE_PARTICLE_POOL_CAPACITY = 1000,
  FX_TWEEN_POOL_CAPACITY = 50,
  FX_SHOCK_RING_POOL_CAPACITY = 50,
  FX_MATERIAL_CIRCLE_MASK = 21,
  FX_MATERIAL_FLASH = 12,
  FX_MATERIAL_TRAIL = 10,
};

struct fx_circle_particle_t;
// Called when a circle particle's duration is reached; one of the callback registry's entries.
typedef void (*fx_circle_done_fn)(fx_circle_particle_t* p);

struct fx_circle_particle_t {
  f32 start_x, start_y, start_z;
  f32 end_x, end_y, end_z;
  f32 mask_center[2];  // "u_center" of the circle mask
  u32 start_color, end_color;
  fx_circle_done_fn on_done;  // or null
  f32 mask_radius;            // "u_radius"
  f32 start_scale, end_scale;
  f32 start_angle, end_angle;  // degrees
  f32 blink_rate;              // 0: no blinking
  u32 render_queue;
  i32 depth;  // negative: from z each tick
  i32 anim;
  i32 frame;
  u32 material;  // FX_MATERIAL_CIRCLE_MASK for the mask
  i32 ease;
  i32 age;
  i32 duration;  // ticks
  u32 trail;     // non-zero: leaves afterimages
  u32 handle_word;
};

struct fx_tween_t {
  f32 start_x, start_y, start_z;
  f32 end_x, end_y, end_z;
  u32 start_color, end_color;
  f32 start_radius, end_radius;
  f32 start_width, end_width;
  u32 render_queue;
  i32 depth;  // negative: from z each tick
  u32 material;
  i32 ease;
  i32 age;
  i32 duration;
  i32 sides;  // 3 or more
  u32 handle_word;
};

struct fx_shock_ring_t {
  u32 start_color, end_color;
  f32 start_x, start_y, start_z;  // base point
  f32 end_x, end_y, end_z;
  f32 mask_center[2];
  entity_handle_t follow;  // 0, or an entity whose position is added to both points
  f32 mask_radius;
  f32 mask_invert;  // "u_invert"
  f32 start_base_width, end_base_width;
  f32 start_tip_width, end_tip_width;
  f32 start_length, end_length;  // base to tip
  f32 start_angle, end_angle;    // degrees, clockwise on screen
  u32 render_queue;
  i32 depth;
  u32 material;
  i32 ease;
  i32 age;
  i32 duration;
  u32 reserved;  // the handle word ends the record on its 8-byte alignment
  u32 handle_word;
};

extern sparse_array<fx_circle_particle_t> s_circle_particle_pool;
extern sparse_array<fx_tween_t> s_tween_pool;
extern sparse_array<fx_shock_ring_t> s_shock_ring_pool;

// Copies of the caller's record with age 0; nothing when the pool is full.
void fx_circle_particle_spawn(const fx_circle_particle_t* p);
void fx_tween_spawn(const fx_tween_t* t);
void fx_shock_ring_spawn(const fx_shock_ring_t* r);

void fx_circle_particles_update();
void fx_tweens_update();
void fx_shock_rings_update();
