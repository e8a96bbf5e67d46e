// Fills the effect pools that the game state streams with valid records, for
// the stream's tests, its fuzz target and its benchmark: every pool to its
// capacity (or `per_pool` records), then every `free_every`th record freed so
// that each pool carries a free chain. Records hold varied values, a crackle
// set on every warp-in, a leader for every bone and sprite effects that play
// no animation.
#pragma once

#include <string.h>

#include "fx/fx.h"

// Takes one record and zeroes it, so that fields a filler leaves alone hold the same bytes on each
// run and nothing from an earlier use of the slot. The handle word is saved around the memset
// because the pool knows the record by it; wiping it would break later lookups and frees. Returns
// null when the pool gives no handle.
template <typename T>
inline T* fx_fill_take(sparse_array<T>* pool) {
  const u32 handle = pool->try_alloc();
  T* r = handle ? pool->lookup(handle) : nullptr;
  if (r) {
    const u32 word = r->handle_word;
    memset((void*)r, 0, sizeof *r);
    r->handle_word = word;
  }
  return r;
}

// Empties the pool first, so repeated calls do not add up, then fills the smaller of per_pool and
// the capacity, passing each filler its running number. Freeing starts at slot 1: with ten records
// and free_every 7, slots 1 and 8 go and slot 0 stays.
template <typename T, typename F>
inline void fx_fill_pool(sparse_array<T>* pool, u32 per_pool, u32 free_every, F&& fill) {
  fx_pool_empty(pool);
  const u32 n = per_pool < pool->capacity ? per_pool : pool->capacity;
  for (u32 i = 0; i < n; ++i) {
    if (T* r = fx_fill_take(pool)) fill(r, i);
  }
  // Zero means free nothing; without this return the loop below would never advance.
  if (!free_every) return;
  for (u32 i = 1; i < pool->used; i += free_every) {
    if (pool->live(&pool->items[i])) pool->free(&pool->items[i]);
  }
}

// Values depend on i alone, so records differ from each other yet repeat between runs. The number
// goes into the low colour bits under a full alpha, and the angle wraps at 360.
inline void fx_fill_sprite_desc(sprite_desc_t* d, u32 i) {
  d->colour = 0xFF000000u | i;
  d->offset = vec3{(f32)i, 1.0f, 2.0f};
  d->scale = 1.0f;
  d->angle = (f32)(i % 360);
  d->queue = 2;
  d->material = 1;
  d->depth = (i32)(30000 - i);
  d->flip_x = (u8)(i & 1);
}

// The default per_pool is larger than a pool can be and is cut to each capacity. Records start
// zeroed, so the fillers write -1 into animation fields, where zero would read as an id.
inline void fx_fill_streamed_pools(u32 per_pool = 0xFFFFFFFF, u32 free_every = 7) {
  fx_fill_pool(&s_tornado_pool, per_pool, free_every, [](fx_tornado_t* t, u32 i) {
    t->angle = (f32)i, t->angle_speed = 2.0f, t->anim = -1, t->slash_anim = -1, t->duration = -1;
  });
  fx_fill_pool(&s_circle_particle_pool, per_pool, free_every, [](fx_circle_particle_t* p, u32 i) {
    p->start_x = (f32)i, p->end_x = (f32)i + 50, p->start_color = 0xFFFFFFFF, p->anim = -1;
    // Durations run from 30 to 49 and ages from 0 to 9, so no particle starts past its end.
    p->render_queue = 2, p->duration = 30 + (i32)(i % 20), p->age = (i32)(i % 10), p->start_scale = 1;
  });
  fx_fill_pool(&s_warp_in_pool, per_pool, free_every, [](fx_warp_in_t* w, u32 i) {
    w->anim.anim = -1, w->anim.play_mode = FX_PLAY_ONCE, w->queue = 2, w->material = 1, w->depth = 29000;
    w->pos = vec3{100.0f + (f32)i, 0, 150}, w->duration = 60, w->beam_only = 1;
    w->crackle_count = FX_WARP_CRACKLES;
    for (u32 c = 0; c < FX_WARP_CRACKLES; ++c) {
      fx_warp_crackle_t& k = w->crackles[c];
      // Segment counts cycle from 0 up to and including FX_WARP_CRACKLE_SEGMENTS, covering both
      // the empty and the full crackle. Points past the count stay zero.
      k.colour = 0xFF00FFFF, k.width = 2, k.segment_count = (i32)(c % (FX_WARP_CRACKLE_SEGMENTS + 1));
      for (i32 n = 0; n < k.segment_count; ++n) k.start_x[n] = (f32)n, k.end_y[n] = (f32)(n + c);
    }
  });
  fx_fill_pool(&s_debris_pool, per_pool, free_every, [](fx_debris_t* d, u32 i) {
    // These fields are unsigned, so the -1 used elsewhere for no animation is written as
    // 0xFFFFFFFF.
    d->actor.anim = 0xFFFFFFFF;
    for (u32& anim : d->actor.state_anims) anim = 0xFFFFFFFF;
    d->actor.overlay_anim = -1;
    d->actor.pos = vec3{(f32)i, 10, 150}, d->actor.queue = 2;
    d->spin = 3, d->lifetime = 60, d->shadow = 1;
  });
  // Sides cycle from 3 to 7, so each shape has at least a triangle's corners.
  fx_fill_pool(&s_tween_pool, per_pool, free_every, [](fx_tween_t* t, u32 i) {
    t->start_x = (f32)i, t->end_x = (f32)i + 10, t->start_color = 0xFFFFFFFF, t->start_radius = 4;
    t->end_radius = 20, t->render_queue = 2, t->duration = 40, t->sides = 3 + (i32)(i % 5);
  });
  fx_fill_pool(&s_sprite_fx_pool, per_pool, free_every, [](sprite_fx_t* f, u32 i) {
    f->anim.anim = -1, f->anim.play_mode = FX_PLAY_LOOP, f->anim.time = i;
    fx_fill_sprite_desc(&f->desc, i);
    f->pos = vec3{(f32)(i % 480), 20, 150}, f->active = 1;
  });
  fx_fill_pool(&s_area_emitter_pool, per_pool, free_every, [](fx_area_emitter_t* e, u32 i) {
    e->pos = vec3{(f32)i, 0, 150}, e->half_width = 20, e->height_range = 10, e->duration = 1000;
    e->accumulator = 0.25f, e->queue = 2, e->total_count = 10, e->age = i % 100;
  });
  fx_fill_pool(&s_ember_pool, per_pool, free_every, [](fx_ember_t* e, u32 i) {
    e->pos = vec3{(f32)i, 0, 150}, e->vel = vec3{1, 0, 0}, e->queue = 2, e->interval = 5;
    e->lifetime = 100000, e->age = i;
  });
  // Repeats the clamp of fx_fill_pool, because the freeing loop after the fill needs the number of
  // bones made.
  const u32 bones = per_pool < s_bone_pool.capacity ? per_pool : s_bone_pool.capacity;
  // Passes 0 for free_every so that all the bones exist and are linked before any is freed.
  fx_fill_pool(&s_bone_pool, per_pool, 0, [](fx_bone_t* b, u32 i) {
    fx_fill_sprite_desc(&b->sprite, i);
    // A record is allocated before its filler runs, so slot 0 already has its handle when the
    // first bone reads it: that bone leads itself and the others name it.
    b->position = vec3{(f32)i, 50, 150}, b->leader = s_bone_pool.items[0].handle_word, b->index = (i32)i;
  });
  // Free followers only: the leader (slot 0) stays.
  for (u32 i = 1; free_every && i < bones; i += free_every) s_bone_pool.free(&s_bone_pool.items[i]);
  fx_fill_pool(&s_missile_pool, per_pool, free_every, [](fx_missile_t* m, u32 i) {
    fx_fill_sprite_desc(&m->sprite, i);
    m->x = (f32)i, m->y = 200, m->z = 150, m->target_y = -10000, m->trail_anim = -1, m->depth_override = -1;
    m->speed = 0, m->scale = 1;
  });
  fx_fill_pool(&s_target_marker_pool, per_pool, free_every, [](fx_missile_target_t* t, u32 i) {
    // The remainder includes FX_MARKER_MISSILES itself, so markers range from none launched to all
    // launched.
    t->x = (f32)i, t->z = 150, t->floor = 0, t->launched = (i32)(i % (FX_MARKER_MISSILES + 1));
  });
  fx_fill_pool(&s_shield_pool, per_pool, free_every, [](fx_shield_t* sh, u32 i) {
    sh->x = (f32)(i * 40), sh->z = 200, sh->panel_color = 0x80FF0000, sh->line_color = 0xFFFFFFFF;
    // Rings grow with the slot, two in the first shield and one more in each next, so no two
    // shields have the same mesh size.
    sh->height = 80, sh->bottom_radius = 60, sh->top_radius = 10, sh->segments = 6, sh->rings = 2 + (i32)i;
    sh->visible = 1;
  });
  fx_fill_pool(&s_spark_emitter_pool, per_pool, free_every, [](fx_spark_emitter_t* e, u32 i) {
    e->pos = vec3{(f32)i, 80, 150}, e->vel = vec3{0, 2, 1}, e->speed = 4, e->queue = 2, e->min_interval = 2;
    e->max_interval = 20, e->count = 2, e->max_life = 30, e->palette = 1, e->countdown = (i32)(i % 5);
  });
  // The sparkle and the warp block are single global records, so per_pool and free_every do not
  // touch them. Each is reset whole before its fields are set, which leaves the others at their
  // defaults whatever ran before.
  s_power_sparkle = fx_power_sparkle_t{};
  s_power_sparkle.limit = 600, s_power_sparkle.counter = 5, s_power_sparkle.countdown = 30;
  s_warp_block = fx_warp_block_t{};
  s_warp_block.pos = vec3{240, 80, 123}, s_warp_block.next_level = 3, s_warp_block.kind = 2;
  s_warp_block.phase = FX_WARP_PHASE_RUNNING, s_warp_block.timer = 100, s_warp_block.queue = 2;
  s_warp_block.material = 21, s_warp_block.depth = 29900, s_warp_block.mode = 0;
}
