// The world-effect pools and the per-frame dispatcher.
//
//     fx_pools_init();   // once at start-up: every pool's storage
//     fx_update_all();   // every game frame, in every mode: update and draw each pool once
//     fx_pools_reset();  // level start and mode entry: empty the pools marked for it
//
// Each kind of effect lives in a fixed-capacity sparse_array, created once and
// never resized; the pool table in fx_pools.cpp lists them in creation order
// with their capacity, update and whether a reset empties them, and the
// dispatcher runs the updates in that order. A record spawned into a pool
// later in the order is updated and drawn in the same frame. Spawners test
// the live count first and do nothing, silently, when a pool is full.
#pragma once

#include "core/types.h"
#include "fx/fx_bursts.h"
#include "fx/fx_random.h"
#include "fx/fx_sprites.h"
#include "fx/fx_warp_in.h"
#include "game_common/sparse_array.h"
#include "math/vec3.h"

void fx_pools_init();
void fx_pools_reset();
void fx_update_all();

// Empties a pool as a reset does (high-water mark and live count 0, generation
// 1, no free slot): for the callers that empty one pool themselves.
template <typename T>
void fx_pool_empty(sparse_array<T>* pool) {
  pool->clear();
}

// Whether effect clocks move on this frame: the previous frame's world step
// count is non-zero (slow motion yields none in most frames) or the time
// device is rewinding.
bool fx_anim_advances();

struct sprite_t;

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

// One debris piece of animation `name` with a velocity, living up to `life` ticks.
void fx_debris_spawn(const char* name, vec3 pos, vec3 vel, i32 life);

// A burst of up to `count` impact particles at `pos` with a base velocity.
void fx_particles_emit(u32 queue, vec3 pos, vec3 vel, u32 count, f32 speed, u32 life);

// The sprite-effect name of an attack's `hit_fx` (0-30); null for 0 and past the table.
const char* fx_effect_name(u32 hit_fx);

// The running hero's dust at (x, height, depth), mirrored with `flip`; the ice
// of a frozen hero breaking at (x, height, depth).
void fx_motion_running_spawn(vec3 pos, u8 flip);
void fx_ice_debris_spawn(vec3 pos);

// An emitter spreading `count` debris sprites evenly over `duration` ticks,
// each at a random point within `half_width` of the centre's x, up to `spread`
// above its height and within half of `half_width` of its depth.
void fx_area_emitter_spawn(u32 queue, vec3 centre, u32 count, u32 duration, f32 spread, f32 half_width, u8 flag_a,
                           u8 flag_b);

// A polygon ring interpolated from its start to its end values by `easing`
// over `frames` ticks (a pool of 50).
struct fx_tween_t {
  vec3 start_pos, end_pos;
  u32 start_colour, end_colour;
  f32 radius_from, radius_to;
  f32 width_from, width_to;
  i32 queue;
  i32 depth;  // -1: taken from the position
  i32 sides;
  i32 easing;
  i32 start_frame;
  i32 frames;
  i32 ring_value;  // handed to the ring drawing
};
void fx_tween_spawn(const fx_tween_t* t);

// A depth-sorted sprite playing `anim` at `pos` for `life` ticks, fading out
// over the last `fade` ticks (a pool of 100).
void fx_depth_sprite_spawn(u32 queue, u64 owner, vec3 pos, const char* anim, u32 life, u32 fade, u8 flip);

// The burst of a goal checkbox ticking at screen point (x, y) of the menus picture.
void fx_checkbox_burst_spawn(f32 x, f32 y);
