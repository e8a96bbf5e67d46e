// One world step of hit boxes on a full world list with full tables: 64
// enemies in the finisher's striking frame (four hit regions each, 256 hit
// boxes, 64 body boxes), 64 props with a body (128 body boxes in all) and 128
// props without regions. About one hit box in eight meets each body box in
// depth and rectangle, and each step starts with empty hit lists that fill
// as the step strikes (about 16 targets per enemy).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "actors/actors.h"
#include "actors/combat.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "harness.h"

namespace {

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
}

actor_t* place(u32 kind, i32 anim, f32 x) {
  entity_handle_t handle = entity_alloc(kind);
  actor_t* a = entity_from_handle(handle);
  a->kind = kind;
  a->handle = (u32)(handle >> 32);
  a->alive = 1;
  a->depth_radius = 8.0f;
  a->anim = (u32)anim;
  a->tick = 5;
  a->pos = vec3{x, 0.0f, 200.0f};
  world_entities_append(handle);
  return a;
}

// Strikers and bodies spread over 208 pixels: a hit box (14 wide) meets a body (12 wide) within 26 of it.
void build_world(actor_t** strikers) {
  actor_pools_clear();
  i32 finisher = anim_find("red_combo_5"), body = anim_find("green_idle");
  for (u32 i = 0; i < 64; ++i) {
    strikers[i] = place(ENTITY_ENEMY, finisher, 100.0f + (f32)i * 3.25f);
    strikers[i]->attack.active = 1;
    strikers[i]->attack.target_kinds = ENTITY_ENEMY | ENTITY_PROP;
  }
  for (u32 i = 0; i < 64; ++i) place(ENTITY_PROP, body, 100.0f + (f32)i * 3.25f + 1.5f);
  for (u32 i = 0; i < 128; ++i) place(ENTITY_PROP, -1, 0.0f);
}

void BM_CollectAndResolve(benchmark::State& state) {
  start();
  actor_t* strikers[64];
  build_world(strikers);
  u64 hits = 0;
  for (auto _ : state) {
    for (actor_t* s : strikers) s->attack.hit_count = 0;
    combat_collect_boxes();
    combat_resolve_hits();
    for (actor_t* s : strikers) hits += s->attack.hit_count;
  }
  state.counters["hit_boxes"] = s_hit_boxes.count;
  state.counters["body_boxes"] = s_body_boxes.count;
  state.counters["world"] = s_world_entities.count;
  state.counters["hits_per_step"] = benchmark::Counter((f64)hits / (f64)state.iterations());
  actor_pools_clear();
}
BENCHMARK(BM_CollectAndResolve)->Unit(benchmark::kMicrosecond);

}  // namespace
