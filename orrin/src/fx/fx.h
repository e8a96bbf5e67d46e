// The world-effect pools as the shell calls them.
#pragma once

// Creates the 24 world-effect pools; empties them; updates every pool once per frame.
void fx_pools_init();
void fx_pools_reset();
void fx_update_all();

#include "core/types.h"
#include "math/vec3.h"

struct sprite_t;

// One sprite effect of the motion-effect table at (x, height, depth).
void fx_motion_spawn(i32 index, vec3 pos);

// One timed copy of a sprite fading from `start` to `end` (a pool of 2000).
struct fx_afterimage_t {
  u32 start_colour, end_colour;
  const sprite_t* sprite;
  i32 origin_x, origin_y;
  vec3 pos;
  u8 facing;
  f32 scale;
  u32 life;
  i32 hero_colour;  // -1: no hero-colour tint
};
void fx_afterimage_spawn(u32 queue, u32 material, u32 depth, const fx_afterimage_t* desc);

// The live sprite effects (compared with the pool's 2000).
u32 fx_sprite_count();

// One sprite effect playing animation `name` once at (x, height, depth).
void fx_sprite_spawn_once(const char* name, vec3 pos, u32 queue, u32 material, u32 depth, f32 scale);

// Starts the power-up sparkles on `target` for `duration` ticks.
void fx_sparkle_start(u64 target, u32 duration, u32 interval);

// A hero's warp-in: after `delay` ticks it lands the hero (alive, entrance
// state) at half of `duration`, and at `duration` turns its slot's input on
// and its tint white.
struct fx_warp_in_t {
  u64 hero;  // entity handle
  u32 colour;
  u32 delay;
  u32 duration;
  u32 depth;
};
void fx_warp_in_spawn(const fx_warp_in_t* request);

// The running hero's dust at (x, height, depth), mirrored with `flip`.
void fx_motion_running_spawn(vec3 pos, u8 flip);

// The ice of a frozen hero breaking at (x, height, depth).
void fx_ice_debris_spawn(vec3 pos);

// `count` particles in render queue `queue` from `pos`, moving along `velocity`.
void fx_particles_emit(u32 queue, vec3 pos, vec3 velocity, u32 count, f32 speed, u32 lifetime);

// Steps the warp-ins once per world step; forgets them all.
void fx_warp_ins_update();
void fx_warp_ins_clear();
