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

// One debris piece of animation `name` with a velocity, living up to `life` ticks.
void fx_debris_spawn(const char* name, vec3 pos, vec3 vel, i32 life);

// A burst of up to `count` impact particles at `pos` with a base velocity.
void fx_particles_emit(u32 queue, vec3 pos, vec3 vel, u32 count, f32 speed, u32 life);

// The sprite-effect name of an attack's `hit_fx` (0-30); null for 0 and past the table.
const char* fx_effect_name(u32 hit_fx);
