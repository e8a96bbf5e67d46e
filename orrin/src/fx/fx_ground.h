// Ground decals and water: depth-sorted animated marks on the floor, the sea
// witch's water drops, and the ripples and splashes of wet floors.
//
//     vec3 at = {x, 0, z};
//     fx_depth_sprite_spawn(2, &at, "impact_ground", 600, 60, 0);  // a crater, fading in its last second
//     fx_ripple_spawn(&at);                                       // as opaque as the floor is wet
//     fx_splash_spawn(&at, 1.0f, 1.0f, 255);                      // tall and narrow, flattening as it fades
//
// None of these is in the saved state. Their sprites and lifetimes come from
// the effects' own random numbers; the mirror flips are game random numbers,
// drawn whether or not the pool has room so that every machine draws alike.
// Ripples outlive fx_pools_reset.
#pragma once

#include "core/types.h"
#include "game_common/sparse_array.h"
#include "math/vec3.h"

struct sprite_t;

enum : u32 {
  FX_DEPTH_SPRITE_POOL_CAPACITY = 100,
  FX_WATER_POOL_CAPACITY = 1000,
  FX_RIPPLE_POOL_CAPACITY = 500,
  FX_SPLASH_POOL_CAPACITY = 500,
  FX_DEPTH_DECAL = 59700,  // plus the animation's "render_depth" offset
};

struct fx_depth_sprite_t {
  i32 anim;
  i32 anim_length;  // ticks
  i32 frame;
  i32 loop_mode;  // the animation's end action: 0 loop, 1 hold the last frame, other values run on
  sprite_t* sprite;
  u32 queue;
  u32 material;  // 1
  i32 depth;     // recomputed every tick
  u8 hflip, vflip;
  u8 reserved[2];
  f32 x, y, z;
  i32 life;       // ticks given at spawn
  i32 fade;       // ticks of fading at the end of life
  i32 life_left;  // ticks
  i32 depth_offset;
  u32 handle_word;
};

struct fx_water_drop_t {
  f32 x, y, z;
  f32 vx, vy, vz;
  i32 image;  // 0 to 3
  i32 ticks_left;
  u32 handle_word;
};

struct fx_ripple_t {
  f32 x, y, z;
  sprite_t* sprite;
  i32 age, duration;  // ticks
  u8 start_alpha;
  u8 hflip, vflip;
  u8 reserved[9];
  u32 handle_word;
};

struct fx_splash_t {
  f32 x, y, z;
  sprite_t* sprite;
  f32 scale;
  i32 age, duration;  // ticks
  u8 start_alpha, hflip, vflip;
  u8 reserved[5];
  u32 handle_word;
};

extern sparse_array<fx_depth_sprite_t> s_depth_sprite_pool;
extern sparse_array<fx_water_drop_t> s_water_particle_pool;
extern sparse_array<fx_ripple_t> s_ripple_pool;
extern sparse_array<fx_splash_t> s_splash_pool;

// A decal of animation `anim_name` living `life` ticks, fading over its last
// `fade`; nothing when 100 are live.
void fx_depth_sprite_spawn(u32 render_queue, const vec3* position, const char* anim_name, i32 life, i32 fade,
                           u8 hflip);
void fx_depth_sprites_update();
void fx_murla_water_update();
// A ripple of the sea witch's wet floor, 30 to 89 ticks; nothing when 500 are live.
void fx_ripple_spawn(const vec3* position);
void fx_ripples_update();
// A splash of 30 to 59 ticks times `duration_factor`; nothing when 500 are live.
void fx_splash_spawn(const vec3* position, f32 scale, f32 duration_factor, u16 start_alpha);
void fx_splashes_update();
