// Every pool of the stages' effects at capacity, each record drawing every
// frame, for the benchmarks of a full frame: the small particles with
// afterimages, debris, flames, embers, bones, decals, water, ripples,
// splashes, circle particles, rings, shock rings, tornadoes, missiles,
// markers, emitters and shields.
#pragma once

#include "actors/actor.h"
#include "anim/anim.h"
#include "fx/fx.h"

// Loads the global effect pools with records meant to outlast the measurement, so a late frame
// costs about as much as an early one. The main function empties the pools, has the small
// particles spawned by the helper, then fills the other kinds one after another. Kinds with a
// spawn call go through it with one shared descriptor, while a few are allocated from their pool
// and written field by field. The result stays in the pools; nothing is returned. Missiles have to
// exist before the markers that refer to them.
inline void bench_fill_small_particles() {
  for (u32 i = 0; i < FX_PARTICLE_POOL_CAPACITY; ++i) {
    fx_particle_desc_t d = {};
    d.pos = {(f32)(i % 480), 100.0f + (f32)(i % 50), 150.0f + (f32)(i % 100)};
    // The sideways speed runs from -3 to 3, so the particles spread both ways: i = 0 gives -3, i =
    // 3 gives 0 and i = 6 gives 3.
    d.vel = {(f32)(i % 7) - 3.0f, 2.0f, 0.5f};
    d.damping = 0.9f;
    d.palette = i % 3;
    d.life = 1 << 30;  // alive for as long as the benchmark runs
    // The comparison adds 1 for every eleventh particle: i = 0, 11 and 22 get thickness 2, the
    // rest 1.
    d.thickness = 1 + (i % 11 == 0);
    fx_particle_spawn(2u, FX_PARTICLE_AUTO_DEPTH, &d);
  }
}

inline void bench_fill_every_fx_pool() {
  fx_pools_reset();
  // The marker loop below runs only until the count reaches capacity, so a marker left from before
  // would stay in with its old fields.
  fx_pool_empty(&s_afterimage_pool);
  fx_pool_empty(&s_ripple_pool);
  fx_pool_empty(&s_target_marker_pool);
  bench_fill_small_particles();
  const sprite_t* sprite = anim_get_sprite(anim_find("fx_pickup"), 0);
  vec3 at = {240, 40, 160}, still = {0, 0, 0};
  for (u32 i = 0; i < FX_AFTERIMAGE_POOL_CAPACITY; ++i) {
    fx_afterimage_desc_t d = {};
    // 1 << 30 is the largest power of two a signed 32-bit life can hold; one more shift would not
    // fit.
    d.start_colour = 0xFFFFFFFF, d.pos = at, d.sprite = sprite, d.scale = 1, d.life = 1 << 30, d.hero_colour = -1;
    fx_afterimage_spawn(2u, 10, 29000, &d);
  }
  for (u32 i = 0; i < FX_DEBRIS_POOL_CAPACITY; ++i) fx_debris_spawn(&at, &still, "particle_glass_01", 0, 0, 0, 1);
  for (u32 i = 0; i < FX_FLAME_POOL_CAPACITY; ++i) {
    fx_flame_t f;
    fx_flame_desc_defaults(&f);
    f.lifetime = 1e9f;
    fx_flame_spawn(&f);
  }
  fx_embers_spawn(&at, 1.0f, FX_EMBER_POOL_CAPACITY - 1, 1u << 30);
  for (u32 i = 0; i < FX_AREA_EMITTER_POOL_CAPACITY; ++i) fx_area_emitter_spawn(2, &at, 0, 1u << 30, 0, 0, 0, 0);
  // The count test ensures a free slot before each allocation, whose handle is looked up
  // unchecked.
  while (s_spark_emitter_pool.count < FX_SPARK_EMITTER_POOL_CAPACITY) {
    fx_spark_emitter_t* e = s_spark_emitter_pool.lookup(s_spark_emitter_pool.try_alloc());
    e->pos = at, e->count = 5, e->speed = 3, e->max_life = 60, e->min_interval = 2, e->max_interval = 20;
  }
  // Static storage zeroes the fields not set here and keeps the actor alive after the return.
  static actor_t boss;  // a body without frames: the bones start at its feet
  boss.anim = (u32)-1;
  boss.pos = {240, 0, 160};
  boss.queue = 2;
  fx_bone_burst_spawn(&boss, 1.0f, 0);
  for (u32 i = 0; i < FX_DEPTH_SPRITE_POOL_CAPACITY; ++i) fx_depth_sprite_spawn(2, &at, "impact_ground", 1 << 30, 60, 0);
  while (s_water_particle_pool.count < FX_WATER_POOL_CAPACITY) {
    fx_water_drop_t* w = s_water_particle_pool.lookup(s_water_particle_pool.try_alloc());
    w->x = 240, w->y = 1e6f, w->z = 160, w->ticks_left = 1 << 30;
  }
  for (u32 i = 0; i < FX_RIPPLE_POOL_CAPACITY; ++i) fx_ripple_spawn(&at);
  for (u32 i = 0; i < FX_SPLASH_POOL_CAPACITY; ++i) fx_splash_spawn(&at, 1.0f, 1e6f, 255);
  fx_circle_particle_t c = {};
  c.start_color = c.end_color = 0xFFFFFFFF, c.end_scale = 1, c.render_queue = 2, c.depth = -1;
  c.anim = anim_find("fx_pickup"), c.material = FX_MATERIAL_CIRCLE_MASK, c.duration = 1 << 30;
  for (u32 i = 0; i < FX_CIRCLE_PARTICLE_POOL_CAPACITY; ++i) fx_circle_particle_spawn(&c);
  fx_tween_t t = {};
  t.end_radius = 40, t.start_width = t.end_width = 2, t.render_queue = 2, t.material = 1, t.duration = 1 << 30;
  t.sides = 12;
  for (u32 i = 0; i < FX_TWEEN_POOL_CAPACITY; ++i) fx_tween_spawn(&t);
  fx_shock_ring_t r = {};
  r.end_length = 40, r.end_base_width = 8, r.render_queue = 2, r.material = FX_MATERIAL_CIRCLE_MASK;
  r.duration = 1 << 30;
  for (u32 i = 0; i < FX_SHOCK_RING_POOL_CAPACITY; ++i) fx_shock_ring_spawn(&r);
  fx_tornado_t tornado = {};
  tornado.angle_speed = 2, tornado.duration = -1;
  for (u32 i = 0; i < FX_TORNADO_POOL_CAPACITY; ++i) fx_tornado_spawn(&tornado);
  fx_missile_t m;
  fx_missile_desc_defaults(&m);
  m.x = 240, m.y = 10, m.z = 160, m.target_y = 1e9f, m.rising = 1;  // climbing for as long as the benchmark runs
  for (u32 i = 0; i < FX_MISSILE_POOL_CAPACITY; ++i) fx_missile_spawn(&m);
  while (s_target_marker_pool.count < FX_TARGET_MARKER_POOL_CAPACITY) {
    fx_missile_target_t* k = s_target_marker_pool.lookup(s_target_marker_pool.try_alloc());
    k->x = 240, k->z = 160, k->floor = -1000000000, k->launched = FX_MARKER_MISSILES;
    // All markers name the same first missiles of the pool, read straight from its items, so this
    // must follow the missile loop. The number of handles written matches launched.
    for (u32 j = 0; j < FX_MARKER_MISSILES; ++j) k->missiles[j] = s_missile_pool.items[j].handle_word;
  }
  fx_shield_t s = {};
  s.x = 240, s.z = 160, s.height = 100, s.bottom_radius = 80, s.top_radius = 10, s.segments = 6, s.rings = 15;
  s.visible = 1;
  for (u32 i = 0; i < FX_SHIELD_POOL_CAPACITY; ++i) fx_shield_spawn(&s);
}
