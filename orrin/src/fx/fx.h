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
#include "fx/fx_bones.h"
#include "fx/fx_bursts.h"
#include "fx/fx_debris.h"
#include "fx/fx_ground.h"
#include "fx/fx_missiles.h"
#include "fx/fx_particles.h"
#include "fx/fx_random.h"
#include "fx/fx_shapes.h"
#include "fx/fx_shields.h"
#include "fx/fx_sprites.h"
#include "fx/fx_tornado.h"
#include "fx/fx_warp_in.h"
#include "fx/fx_warp_portal.h"
#include "game_common/fx_trunc.h"
#include "game_common/sparse_array.h"
#include "math/math_routines.h"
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

// math_ease and math_ease_clamped over an input range that may be empty:
// a range of no length (a duration of 0 or less) gives the end value, e = 1.
static inline f32 fx_ease(f32 value, f32 in_min, f32 in_max, f32 out_min, f32 out_max, i32 easing) {
  return in_max > in_min ? math_ease(value, in_min, in_max, out_min, out_max, easing) : out_max;
}
static inline f32 fx_ease_clamped(f32 value, f32 in_min, f32 in_max, f32 out_min, f32 out_max, i32 easing) {
  return in_max > in_min ? math_ease_clamped(value, in_min, in_max, out_min, out_max, easing) : out_max;
}

// Room for the handles of the records that end during one walk of the largest pool.
u32* fx_free_scratch();

// Walks the live records of a pool in slot order; `step` draws and advances
// one record and answers whether it has ended. The ended records are freed
// after the walk, so a record freed now keeps its slot until the walk is done.
template <typename T, typename F>
void fx_pool_update(sparse_array<T>* pool, F&& step) {
  u32* ended = fx_free_scratch();
  u32 n = 0;
  for (u32 i = 0; i < pool->used; ++i) {
    T* r = &pool->items[i];
    if (pool->live(r) && step(r)) ended[n++] = r->handle_word;
  }
  for (u32 k = 0; k < n; ++k) pool->free(pool->lookup(ended[k]));
}

// The sprite-effect name of an attack's `hit_fx` (0-30); null for 0 and past the table.
const char* fx_effect_name(u32 hit_fx);
