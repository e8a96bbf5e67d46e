// The props of a full pool in the running game, through the tests' harness:
// recording the sprites and shadows of 210 props (20 of them cut into 40
// depth strips) in a darkened world, and 210 spawns followed by the clear-out.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "actors/actors.h"
#include "actors/entity.h"
#include "data/json.h"
#include "draw/draw.h"
#include "harness.h"
#include "level/level.h"
#include "props/props.h"
#include "render2d/render_list.h"

namespace {

// A type cut into 40 strips, each keeping pixels of a standing hero's image.
const char k_slab[] = R"({"animation": "green_idle", "has_collider": true, "slice_using_surface_collider": true,
  "height": 59, "shadow_sprite": "props/prop_shadow", "surface": {"p1": {"x": -10, "y": 0}, "p2": {"x": 30, "y": 0},
  "p3": {"x": 30, "y": 39}, "p4": {"x": -10, "y": 39}}})";

void start() {
  static bool started = [] {
    if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) return false;
    json_ref_t holder = json_ref_create(PROP_TYPE_DOC_SIZE);
    if (json_doc_parse(holder.doc, k_slab, 0) != 0) return false;
    prop_type_t* row = &s_prop_types.rows[s_prop_types.count++];
    prop_type_read(row, holder, "bench_slab");
    snprintf(row->name, sizeof row->name, "bench_slab");
    json_ref_destroy(&holder);
    return true;
  }();
  if (!started) abort();
}

const char* type_of(u32 i) {
  if (i < 20) return "bench_slab";
  return i % 3 == 0 ? "pickup_health_1" : i % 3 == 1 ? "tires" : "crate_00";
}

void BM_DrawFullPoolDarkened(benchmark::State& state) {
  start();
  actor_pools_clear();
  for (u32 i = 0; i < PROP_POOL_CAPACITY; ++i) {
    vec3 at = {20.0f + (f32)(i % 40) * 11, 0, 120.0f + (f32)(i / 40) * 25};
    u8 facing = i >= 20 && (i & 1);
    prop_t* p = (prop_t*)entity_from_handle(prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, type_of(i), at, facing));
    if (!p) abort();
    if (i >= 20 && p->sliced) p->sliced = 0;  // only the slabs are cut
    if (i % 7 == 0) p->actor.flash_colour = 0x80FFFFFF;
  }
  screen_tint_set(0xFF404040);
  render_list_t* world = render_queue_get(PROP_RENDER_QUEUE_WORLD);
  u64 commands = 0;
  for (auto _ : state) {
    render_list_clear(world);
    s_prop_pool.walk([](prop_t* p) {
      prop_draw(p);
      prop_draw_shadow(p);
    });
    commands += world->count;
  }
  state.counters["commands"] = benchmark::Counter((f64)commands / (f64)state.iterations());
  render_list_clear(world);
  screen_tint_set(0xFFFFFFFF);
  actor_pools_clear();
}
BENCHMARK(BM_DrawFullPoolDarkened)->Unit(benchmark::kMicrosecond);

void BM_Spawn210ThenClear(benchmark::State& state) {
  start();
  actor_pools_clear();
  for (auto _ : state) {
    for (u32 i = 0; i < PROP_POOL_CAPACITY; ++i) {
      prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, type_of(i), vec3{(f32)i, 0, 200}, 0);
    }
    props_clear_all();
    world_entities_clear();
  }
}
BENCHMARK(BM_Spawn210ThenClear)->Unit(benchmark::kMicrosecond);

}  // namespace
