// The world-effect dispatcher at full pools, recording into lists large
// enough for all of it: 500 bolts of 75 segments with three layers and caps
// (spread over four queues, each list holding a quarter), 2000 looping sprite
// effects, and six hero warp-ins at their peak, each drawing 30 crackles of
// six segments. The sprite effects are also measured alone. Each run prints
// the commands recorded per frame and the time per command.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "actors/entity.h"
#include "draw/draw.h"
#include "fx/fx.h"
#include "harness.h"
#include "heroes/hero.h"
#include "render2d/render_list.h"
#include "state/game_state.h"

namespace {

enum : u32 {
  BOLT_QUEUE_FIRST = 11,  // queues 11-14 for the bolts, 15 for the rest
  BOLT_QUEUES = 4,
  REST_QUEUE = 15,
};

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
  static bool queues = [] {
    for (u32 q = 0; q < BOLT_QUEUES; ++q) render_queue_create(BOLT_QUEUE_FIRST + q, 40000, 5 << 20, nullptr);
    render_queue_create(REST_QUEUE, 8000, 2 << 20, nullptr);
    return true;
  }();
  (void)queues;
}

u32 clear_and_count_queues() {
  u32 n = 0;
  for (u32 q = BOLT_QUEUE_FIRST; q <= REST_QUEUE; ++q) {
    render_list_t* list = render_queue_get(q);
    n += list->count;
    render_list_clear(list);
  }
  return n;
}

void fill_sprites() {
  vec3 pos = {240, 0, 150};
  for (u32 i = 0; i < FX_SPRITE_POOL_CAPACITY; ++i) {
    sprite_fx_t* s = fx_sprite_try_alloc();
    fx_sprite_fill(s, REST_QUEUE, "fx_pickup", &pos, 27500);
    s->anim.play_mode = FX_PLAY_LOOP;
  }
}

void fill_bolts() {
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  d.start_x = 20, d.start_y = 135;
  d.start_cap = d.end_cap = 1;
  d.delay = 0;
  d.fade = 1 << 30;  // fading, so thinned every frame, for as long as the benchmark runs
  for (u32 i = 0; i < FX_BURST_POOL_CAPACITY; ++i) fx_burst_spawn(BOLT_QUEUE_FIRST + i % BOLT_QUEUES, 1, 20000, &d);
}

void fill_warp_ins() {
  for (i32 slot = 0; slot < 6; ++slot) {
    entity_handle_t handle = entity_alloc(ENTITY_HERO);
    hero_t* h = (hero_t*)entity_from_handle(handle);
    hero_reset_record(h);
    h->slot = slot;
    h->actor.pos = vec3{60.0f + 70.0f * (f32)slot, 0.0f, 200.0f};
    fx_warp_in_desc_t d = {};
    d.entity = handle;
    d.colour = (u32)slot;
    d.duration = 60;
    fx_warp_in_spawn(29801, &d);
  }
  for (u32 i = 0; i < s_warp_in_pool.used; ++i) {
    fx_warp_in_t& w = s_warp_in_pool.items[i];
    w.queue = REST_QUEUE;
    w.crackle_count = FX_WARP_CRACKLES;
    fx_crackle_box_t box = {0, -1e6f, 1e6f, -1e6f, 1e6f, 3.0f};  // wide: every crackle keeps six segments
    for (u32 c = 0; c < FX_WARP_CRACKLES; ++c) fx_warp_crackle_fill(&w, &box, c);
  }
}

// Warp-ins held at their peak (time 39 of 60) in an odd frame: the crackles are drawn, not rebuilt.
void hold_warp_ins_at_peak() {
  s_game.frame = 1;
  for (u32 i = 0; i < s_warp_in_pool.used; ++i) s_warp_in_pool.items[i].time = 39;
}

void run(benchmark::State& state) {
  u32 commands = 0;
  for (auto _ : state) {
    hold_warp_ins_at_peak();
    fx_update_all();
    commands = clear_and_count_queues();
  }
  state.counters["commands"] = (f64)commands;
  state.counters["per_command"] = benchmark::Counter((f64)commands * (f64)state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FxUpdateAllFullPools(benchmark::State& state) {
  start();
  actor_pools_clear();
  fx_pools_reset();
  s_game.world_steps = 1;
  fill_bolts();
  fill_sprites();
  fill_warp_ins();
  run(state);
  fx_pools_reset();
  actor_pools_clear();
}
BENCHMARK(BM_FxUpdateAllFullPools)->Unit(benchmark::kMillisecond);

void BM_FxSpriteEffectsAlone(benchmark::State& state) {
  start();
  actor_pools_clear();
  fx_pools_reset();
  s_game.world_steps = 1;
  fill_sprites();
  run(state);
  fx_pools_reset();
}
BENCHMARK(BM_FxSpriteEffectsAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
