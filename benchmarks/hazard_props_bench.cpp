// The hazard props' costliest ticks in the running game, through the tests'
// harness: one and ten swingsets over a world list full of bodies (each
// swingset rebuilds the body table, capped at 128 entries, and runs its 440
// constraint steps), and the ferris wheel's tick with 20 bombs in flight and
// their markers.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "actors/actors.h"
#include "actors/combat.h"
#include "actors/entity.h"
#include "draw/draw.h"
#include "harness.h"
#include "level/camera.h"
#include "props/prop_hazards.h"
#include "render2d/render_list.h"
#include "state/game_state.h"

namespace {

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
  actor_pools_clear();
  swingset_pool_clear();
  camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
}

void clear_queue() { render_list_clear(render_queue_get(PROP_RENDER_QUEUE_WORLD)); }

prop_t* spawn(const char* type, f32 x, f32 height, f32 z) {
  prop_t* p = (prop_t*)entity_from_handle(prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, type, vec3{x, height, z}, 0));
  if (!p) abort();
  return p;
}

void BM_SwingsetsOverAFullWorld(benchmark::State& state) {
  start();
  const i64 swingsets = state.range(0);
  std::vector<prop_t*> sets;
  for (i64 i = 0; i < swingsets; ++i) sets.push_back(spawn("swingset", 40.0f * (f32)i, 0.0f, 100.0f));
  // Crates carry a "body" region: the rest of the pool fills the world list with bodies.
  for (u32 i = 0; s_prop_pool.count < PROP_POOL_CAPACITY; ++i) spawn("crate_00", (f32)(i % 40) * 12.0f, 0.0f, 200.0f);
  for (prop_t* s : sets) swingset_update(s);
  u32 ticks = 0;
  for (auto _ : state) {
    for (prop_t* s : sets) swingset_update(s);
    ++s_game.frame;
    if (++ticks % 64 == 0) {
      state.PauseTiming();
      clear_queue();
      state.ResumeTiming();
    }
  }
  state.counters["world_entities"] = (f64)s_world_entities.count;
  state.counters["body_boxes"] = (f64)s_body_boxes.count;
  actor_pools_clear();
  clear_queue();
}
BENCHMARK(BM_SwingsetsOverAFullWorld)->Arg(1)->Arg(10)->ArgName("swingsets")->Unit(benchmark::kMicrosecond);

void BM_FerrisWheelWithTwentyBombs(benchmark::State& state) {
  start();
  s_ferris_wheel = ferris_wheel_t{};
  spawn("ferris_wheel", 240.0f, 0.0f, 60.0f);
  props_update();
  ferris_wheel_throwing_set(1);
  s_ferris_wheel.throw_timer[0] = s_ferris_wheel.throw_timer[1] = 1000000;  // the bombs below are the load
  std::vector<entity_handle_t> bombs;
  for (int i = 0; i < 20; ++i) bombs.push_back(prop_bomb_lob(60.0f + 18.0f * (f32)i, 100.0f, 220.0f));
  u32 ticks = 0;
  for (auto _ : state) {
    props_update();
    if (++ticks % 50 == 0) {
      state.PauseTiming();
      clear_queue();
      for (entity_handle_t h : bombs) {
        if (prop_t* b = (prop_t*)entity_from_handle(h)) b->frames_alive = 10;  // kept in flight
      }
      state.ResumeTiming();
    }
  }
  actor_pools_clear();
  clear_queue();
}
BENCHMARK(BM_FerrisWheelWithTwentyBombs)->Unit(benchmark::kMicrosecond);

}  // namespace
