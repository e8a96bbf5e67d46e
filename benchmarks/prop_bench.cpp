// The props of a full pool in the running game, through the tests' harness:
// recording the sprites and shadows of 210 props (20 of them cut into 40
// depth strips) in a darkened world, 210 spawns followed by the clear-out,
// and the props' tick (spawners, update and sounds) of a full pool beside six
// heroes and 64 enemies, near the camera and 1,000 pixels away from it; and
// the dragon battle machine's laser tick (100 slices, their floor glows and
// rings, the knock-down ray over a full world list of grounded enemies that
// it passes by).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include "actors/actors.h"
#include "anim/anim.h"
#include "actors/entity.h"
#include "bench_crowd.h"
#include "data/json.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "state/game_state.h"
#include "draw/draw.h"
#include "harness.h"
#include "level/level.h"
#include "props/props.h"
#include "render2d/render_list.h"
#include "sound/sound.h"

namespace {

// A type cut into 40 strips, each keeping pixels of a standing hero's image.
const char k_slab[] = R"({"animation": "green_idle", "has_collider": true, "slice_using_surface_collider": true,
  "height": 59, "shadow_sprite": "props/prop_shadow", "surface": {"p1": {"x": -10, "y": 0}, "p2": {"x": 30, "y": 0},
  "p3": {"x": 30, "y": 39}, "p4": {"x": -10, "y": 39}}})";

// A spinning, hovering prop in constant motion that stays where it is.
const char k_spinner[] = R"({"animation": "prop_tires", "has_constant_motion": true, "constant_motion": {
  "physics_object": false, "rotation": 5, "hover": {"min": 2, "max": 6, "speed": 2}, "tremble": 1}})";

void add_type(const char* name, const char* json) {
  json_ref_t holder = json_ref_create(PROP_TYPE_DOC_SIZE);
  if (json_doc_parse(holder.doc, json, 0) != 0) abort();
  prop_type_t* row = &s_prop_types.rows[s_prop_types.count++];
  prop_type_read(row, holder, name);
  snprintf(row->name, sizeof row->name, "%s", name);
  json_ref_destroy(&holder);
}

void start() {
  static bool started = [] {
    if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) return false;
    add_type("bench_slab", k_slab);
    add_type("bench_spinner", k_spinner);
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

// Six heroes and 64 enemies in the world list, and 210 props around x = 240:
// 60 crates settling on each other in stacks of three, 40 pickups, 40
// spinning props in constant motion, 20 sliced crates and 50 invisible
// waterfalls (24 of them off the world list, which holds 256); 100 of them
// carry a ranged loop.
void stage_world() {
  actor_pools_clear();
  s_game.rng_state = GAME_RNG_SEED;
  s_game.super_active = s_game.super_freeze = 0;
  camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
  for (i32 i = 0; i < 6; i++) {
    entity_handle_t handle = entity_alloc(ENTITY_HERO);
    hero_t* h = (hero_t*)entity_from_handle(handle);
    hero_reset_record(h);
    h->slot = i;
    h->actor.alive = 1;
    h->actor.pos = vec3{80.0f + 64.0f * (f32)i, 0.0f, 160.0f + 16.0f * (f32)(i % 4)};
    world_entities_append(handle);
  }
  const u32 loop = sound_id("sfx_prop_waterfall_loop");
  u32 emitters = 0;
  auto add = [&](const char* type, vec3 at, bool sliced) {
    prop_t* p = (prop_t*)entity_from_handle(prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, type, at, 0));
    if (!p) abort();
    if (p->has_collider) p->sliced = sliced;
    if (p->emitter_count == 0 && emitters < 50 && !sliced) prop_emitter_append(p, loop, 150.0f, 0, 1);
    emitters += p->emitter_count;
    return p;
  };
  for (u32 i = 0; i < 60; ++i) {
    const vec3 at = {(f32)(i / 3 % 10) * 45.0f, (f32)(i % 3) * 28.0f, 150.0f + (f32)(i / 30) * 60.0f};
    prop_t* p = add("crate_00", at, false);
    p->weight = 0.5f;
  }
  for (u32 i = 0; i < 40; ++i) add("pickup_health_1", vec3{10.0f + (f32)i * 11.0f, 0.0f, 260.0f}, false);
  for (u32 i = 0; i < 40; ++i) add("bench_spinner", vec3{10.0f + (f32)i * 11.0f, 0.0f, 280.0f}, false);
  for (u32 i = 0; i < 20; ++i) add("crate_00", vec3{20.0f + (f32)i * 22.0f, 0.0f, 320.0f}, true);
  for (u32 i = 0; i < 50; ++i) {
    prop_t* p = add("waterfall", vec3{(f32)i * 9.0f, 0.0f, 200.0f}, false);
    // 6 + 64 + 210 entities pass the world list's 256: 24 of the invisible
    // sound carriers, which nothing strikes, leave it for the enemies.
    if (i < 24) handle_list_remove(&s_world_entities, actor_entity(&p->actor));
  }
  bench_place_enemies();
  // Sixteen spawners counting towards spawns that never come: half of them
  // over the whole stage, half respawners beside the props.
  s_prop_spawners = prop_spawners_t{};
  for (u32 i = 0; i < PROP_SPAWNER_CAPACITY; ++i) {
    prop_spawner_t* sp = &s_prop_spawners.records[s_prop_spawners.count++];
    snprintf(sp->type_name, sizeof sp->type_name, "pickup_health_1");
    sp->range_x_size = 4000;
    sp->positioned = i % 2;
    sp->position[0] = 300.0f;
    sp->interval = 0x40000000;
    sp->active = 1;
  }
  // Let the stacks settle before the clock runs.
  for (int i = 0; i < 60; ++i) props_update();
}

void BM_PropsTick(benchmark::State& state) {
  start();
  stage_world();
  render_list_t* world = render_queue_get(PROP_RENDER_QUEUE_WORLD);
  if (state.range(0)) camera_reset(1500.0f, 135.0f, 0.0f, 0.0f, 0.0f);  // every prop 1,000 or more away
  for (auto _ : state) {
    render_list_clear(world);
    prop_spawners_update();
    props_update();
    prop_sounds_update();
  }
  state.counters["props"] = (f64)s_prop_pool.count;
  render_list_clear(world);
  actor_pools_clear();
}
BENCHMARK(BM_PropsTick)->Arg(0)->Arg(1)->ArgName("far")->Unit(benchmark::kMicrosecond);

void BM_SerrakarLaserTick(benchmark::State& state) {
  start();
  actor_pools_clear();
  camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
  prop_t* p = (prop_t*)entity_from_handle(prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "serrakar_machine", vec3{240, 0, 100}, 0));
  if (!p) abort();
  props_update();
  serrakar_prop_set_phase(p, SERRAKAR_LASER);
  const u32 beam = (u32)anim_find_tag((i32)p->actor.anim, "fire") + 10;
  // Enemies on the floor everywhere but under the beam: each gets the ray test and is missed.
  for (u32 i = 0; s_world_entities.count < WORLD_ENTITIES_CAPACITY && i < ENEMY_POOL_CAPACITY; i++) {
    enemy_spawn_t s = {};
    s.position = vec3{i % 2 ? 20.0f + (f32)(i % 16) * 6.0f : 380.0f + (f32)(i % 16) * 6.0f, 0.0f,
                      150.0f + (f32)(i % 8) * 12.0f};
    s.type = i % 5;
    s.encounter = -1;
    if (!enemy_spawn(&s)) abort();
  }
  while (s_world_entities.count < WORLD_ENTITIES_CAPACITY) {
    if (!prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "sound_emitter", vec3{0, 0, 150}, 0)) abort();
  }
  render_list_t* world = render_queue_get(PROP_RENDER_QUEUE_WORLD);
  u8 remove = 0;
  for (auto _ : state) {
    render_list_clear(world);
    p->actor.tick = beam;
    p->frames_alive = 180;
    serrakar_prop_update(p, &remove);
    ++s_game.frame;
  }
  state.counters["world"] = (f64)s_world_entities.count;
  state.counters["commands"] = (f64)world->count;
  render_list_clear(world);
  actor_pools_clear();
}
BENCHMARK(BM_SerrakarLaserTick)->Unit(benchmark::kMicrosecond);

}  // namespace
