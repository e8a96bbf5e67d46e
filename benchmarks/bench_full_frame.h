// The busiest brawler scene of the full-frame benchmarks: the canyon stage
// with six heroes, 64 enemies and 210 props, and every effect pool and the
// particle system at capacity.
#pragma once

#include <stdlib.h>
#include <time.h>

#include "actors/entity.h"
#include "bench_crowd.h"
#include "bench_fx_pools.h"
#include "fx/fx.h"
#include "harness.h"
#include "level/level_ids.h"
#include "particles/particles.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

// The calling thread's processor time, which descheduling on a shared machine does not inflate.
inline f64 bench_thread_cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (f64)t.tv_sec * 1e3 + (f64)t.tv_nsec / 1e6;
}

// The game started once, in the canyon.
inline void bench_full_frame_start() {
  static bool started = [] {
    if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) return false;
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
    harness_ticks(2, true);
    return s_game.mode == GAME_MODE_BRAWLER;
  }();
  if (!started) abort();
}

inline const char* bench_prop_type(u32 i) { return i % 3 == 0 ? "pickup_health_1" : i % 3 == 1 ? "tires" : "crate_00"; }

// A prop as prop_spawn makes it, but kept off the world list: it ticks and
// draws like the others, and only combat, which walks the list, passes it by.
inline void bench_prop_off_the_list(const char* type, vec3 at, u8 facing) {
  const u32 pool_handle = s_prop_pool.try_alloc();
  if (!pool_handle) abort();
  prop_t* p = s_prop_pool.lookup(pool_handle);
  p->actor.handle = pool_handle;
  prop_init_from_type(p, PROP_RENDER_QUEUE_WORLD, 1, prop_type_find(type), at, facing);
  prop_collider_slot_mark(p);
}

// Six heroes, 64 enemies of the foot soldiers' types and 210 props on the
// screen. The world list holds 256 handles and the stage keeps some of its
// own, so the props it has no room for are kept off it.
inline void bench_place_crowd() {
  actor_pools_clear();
  s_game.rng_state = GAME_RNG_SEED;
  bench_place_heroes();
  bench_place_enemies();
  for (u32 i = 0; i < PROP_POOL_CAPACITY; ++i) {
    vec3 at = {20.0f + (f32)(i % 40) * 11, 0, 120.0f + (f32)(i / 40) * 25};
    if (world_entities_has_room()) {
      if (!prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, bench_prop_type(i), at, (u8)(i & 1))) abort();
    } else {
      bench_prop_off_the_list(bench_prop_type(i), at, (u8)(i & 1));
    }
  }
}

// The stage effects as bench_fill_every_fx_pool leaves them, and the sprite
// effects and the particle system at capacity too. The lightning bolts stay
// out: their pool full of bolts of 75 segments alone would be 122,500 quads.
inline void bench_fill_every_effect() {
  bench_fill_every_fx_pool();
  const vec3 at = {240, 40, 160};
  while (sprite_fx_t* s = fx_sprite_try_alloc()) {
    fx_sprite_fill(s, 2, "fx_pickup", &at, 27500);
    s->anim.play_mode = FX_PLAY_LOOP;
  }
  particles_reset();
  for (u32 i = 0; i < PARTICLE_CAPACITY; ++i) {
    particle_t* p = particle_try_alloc();
    if (!p) break;
    particle_set_defaults(p);
    p->x = (f32)(i % 480);
    p->y = (f32)(i % 190);
    p->speed = 2;
    p->direction = (f32)(i % 360);
    p->life = 1e9f;
    p->color_1 = 0xFFFFFFFF;
    p->color_2 = 0x00FF8040;
    p->bounces = 1;
    p->x_max = 480;
    p->y_max = 192;
    p->render_queue = 2;
  }
}
