// Small particles, afterimages, area emitters and spark emitters.
//
//     vec3 at = {x, 40, z}, push = {3, 3, 0};
//     fx_particles_emit(2, &at, &push, 12, 8.0f, 30, 0);   // sparks of a hit
//     fx_afterimage_desc_t d = {};                          // a trail copy of a sprite
//     d.start_colour = 0xFFFFFFFF, d.sprite = sprite, d.pos = pos, d.scale = 1, d.life = 16, d.hero_colour = -1;
//     fx_afterimage_spawn(2, 10, depth + 1, &d);
//     fx_area_emitter_spawn(2, &centre, 20, 60, 80.0f, 100.0f, 0, 0);  // 20 explosions over a second
//
// Small particles are streaks with a bright dot that fall, bounce and fade
// towards orange; they are not in the saved state, and their colours and dots
// come from the effects' own random numbers. Their launch values are game
// random numbers, drawn whether or not the pool has room, so a frame draws
// the same numbers on every machine. Afterimages fade a sprite copy out over
// its lifetime and outlive fx_pools_reset. Area emitters and spark emitters
// are streamed; the records below keep the field order the state stream uses.
#pragma once

#include "actors/actor.h"
#include "core/types.h"
#include "fx/fx_sprites.h"
#include "game_common/sparse_array.h"
#include "math/vec3.h"

struct sprite_t;

enum : u32 {
  FX_PARTICLE_POOL_CAPACITY = 10000,
  FX_AFTERIMAGE_POOL_CAPACITY = 2000,
  FX_AREA_EMITTER_POOL_CAPACITY = 50,
  FX_SPARK_EMITTER_POOL_CAPACITY = 25,
  FX_PARTICLE_AUTO_DEPTH = 0xFFFFFFFF,  // trunc(30000 - z) each frame
  FX_PARTICLE_DOT_MATERIAL = 3,         // sprite_add
};

struct fx_particle_desc_t {
  vec3 pos;  // x, height, z
  vec3 vel;
  f32 damping;  // velocity factor per frame
  u32 palette;  // 0, 1 or 2; any other value is white
  i32 life;     // frames
  i32 thickness;
};

struct fx_particle_t {
  vec3 pos;
  vec3 vel;
  vec3 drift;  // starts at 0 and gains gravity
  u32 colour;
  u32 queue;
  u32 material;
  u32 depth;  // FX_PARTICLE_AUTO_DEPTH: from z
  vec3 prev;
  f32 damping;
  i32 life;
  i32 thickness;
  u32 handle_word;
};

// What a caller fills for an afterimage. The end colour is not read: every
// afterimage fades to transparent black; it stays for the templates that
// carry one (a prop's trail).
struct fx_afterimage_desc_t {
  u32 start_colour;
  u32 end_colour;
  vec3 pos;
  i32 origin_x, origin_y;  // the pivot
  const sprite_t* sprite;
  f32 scale;
  f32 angle;  // degrees
  i32 life;   // frames; 0 or less: drawn once at its end colour
  i32 hero_colour;  // -1: none; else shaded in the hero's colour at half opacity
  u8 facing;        // flip x
  u8 fade;          // opacity falls linearly over the life
};

// Only what an afterimage draws with, as the pool is not streamed: the walk
// over 2000 of them each frame reads 72 bytes a record.
struct fx_afterimage_t {
  const sprite_t* sprite;
  vec3 pos;
  u32 colour;  // the start colour; it fades to 0x00000000
  f32 angle;   // degrees
  f32 scale;
  u32 queue;
  u32 material;
  i32 depth;
  i32 pivot_x, pivot_y;
  i32 lifetime;
  i32 age;
  i32 hero_colour;
  u8 flip_x;
  u8 fade;
  u8 reserved[2];
  u32 handle_word;
};

struct fx_area_emitter_t {
  vec3 pos;
  f32 half_width;
  f32 height_range;
  f32 duration;  // frames
  f32 accumulator;
  u32 queue;
  u32 total_count;
  u32 age;
  u8 alternative_kinds;  // explosions 2 and 3 only
  u8 direct;             // filled by hand: additive, tinted
  u8 reserved[2];
  u32 handle_word;
};

// Filled by the prop behaviour that owns it; emits bursts at random intervals until its pool is emptied.
struct fx_spark_emitter_t {
  vec3 pos;
  vec3 vel;  // z is a range
  f32 speed;
  u32 queue;
  i32 min_interval, max_interval;  // frames
  i32 count;                       // per emission
  i32 max_life;                    // frames
  u32 palette;
  i32 countdown;
  u32 handle_word;
};

extern sparse_array<fx_particle_t> s_small_particle_pool;
extern sparse_array<fx_afterimage_t> s_afterimage_pool;
extern sparse_array<fx_area_emitter_t> s_area_emitter_pool;
extern sparse_array<fx_spark_emitter_t> s_spark_emitter_pool;

// `count` particles flying out at random angles with speeds from half the
// given one to all of it, added to `vel` (whose z is a range). Nothing for a
// count below 1 or one that would bring the pool to 10000; a batch that
// cannot fit now still draws its game random numbers.
void fx_particles_emit(u32 queue, const vec3* pos, const vec3* vel, u32 count, f32 speed, i32 max_life,
                       u32 palette);
// One particle; nothing when 10000 are live. depth FX_PARTICLE_AUTO_DEPTH follows z.
void fx_particle_spawn(u32 queue, u32 depth, const fx_particle_desc_t* desc);
void fx_particles_update();

// One afterimage; nothing when 2000 are live.
void fx_afterimage_spawn(u32 queue, u32 material, u32 depth, const fx_afterimage_desc_t* desc);
void fx_afterimages_update();

// One emitter of `total` explosions at random points of the box over
// `duration` frames; nothing when 50 are live.
void fx_area_emitter_spawn(u32 queue, const vec3* pos, u32 total, u32 duration, f32 height_range, f32 half_width,
                           u8 alternative_kinds, u8 direct);
void fx_area_emitters_update();

void fx_spark_emitters_update();
