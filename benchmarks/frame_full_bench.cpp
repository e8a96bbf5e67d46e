// The whole frame of the busiest brawler scene, through the tests' harness on
// the recording graphics backend, so that only the program's own processing
// is timed: the canyon stage with six heroes, 64 enemies and as many of 210
// props as the world list takes, then the same with every effect pool (the
// sprite effects beside the stage effects; the lightning bolts are left out,
// see fill_every_effect) and the particle system full.
//
// Each iteration is one frame: the tick (input, the game's step and its draw
// recording), the draw (the renderer's sort, batching and submission) and the
// wait for the render thread to finish that frame. The effect pools are
// filled again before every frame, untimed, so that every frame draws them
// full. Counters give each phase's median, 95th percentile and worst in
// milliseconds ("frame" the three together), the main thread's processor
// time of the tick and the draw ("cpu", which descheduling on a shared
// machine does not inflate) and the most commands the renderer refused in
// one frame ("refused", which must be 0). "state_hash" is the game state's
// hash after the last frame: two builds that simulate alike show the same.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "actors/actors.h"
#include "actors/entity.h"
#include "bench_fx_pools.h"
#include "bench_crowd.h"
#include "draw/draw.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "gfx/gfx.h"
#include "harness.h"
#include "level/level_ids.h"
#include "particles/particles.h"
#include "platform/app_desc.h"
#include "platform/platform.h"
#include "props/props.h"
#include "render2d/render2d.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

typedef std::chrono::steady_clock clock_type;

void start() {
  static bool started = [] {
    if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) return false;
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
    harness_ticks(2, true);
    return s_game.mode == GAME_MODE_BRAWLER;
  }();
  if (!started) abort();
}

const char* prop_type(u32 i) { return i % 3 == 0 ? "pickup_health_1" : i % 3 == 1 ? "tires" : "crate_00"; }

// Six heroes, 64 enemies of the foot soldiers' types and up to 210 props on
// the screen. The world list holds 256 handles, and the stage keeps some of
// its own, so the props stop where the list refuses them (prop_spawn spawns
// nothing then); the "props" counter gives how many there are.
void place_crowd() {
  actor_pools_clear();
  s_game.rng_state = GAME_RNG_SEED;
  bench_place_heroes();
  bench_place_enemies();
  for (u32 i = 0; i < PROP_POOL_CAPACITY; ++i) {
    vec3 at = {20.0f + (f32)(i % 40) * 11, 0, 120.0f + (f32)(i / 40) * 25};
    if (!prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, prop_type(i), at, (u8)(i & 1))) break;
  }
}

// The stage effects as bench_fill_every_fx_pool leaves them, and the sprite
// effects and the particle system at capacity too. The lightning bolts stay
// out: their pool full of bolts of 75 segments alone would be 122,500 quads.
void fill_every_effect() {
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

f64 ms(clock_type::duration d) { return std::chrono::duration<f64, std::milli>(d).count(); }

f64 thread_cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (f64)t.tv_sec * 1e3 + (f64)t.tv_nsec / 1e6;
}

struct phase_times_t {
  std::vector<f64> samples;
  void report(benchmark::State& state, const char* name) {
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    state.counters[std::string(name) + "_med"] = samples[n / 2];
    state.counters[std::string(name) + "_p95"] = samples[std::min(n - 1, n * 95 / 100)];
    state.counters[std::string(name) + "_max"] = samples[n - 1];
  }
};

void run_frames(benchmark::State& state, bool effects) {
  start();
  place_crowd();
  phase_times_t tick, draw, finish, frame, cpu;
  u32 refused = 0, commands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (effects) fill_every_effect();
    state.ResumeTiming();
    const f64 c0 = thread_cpu_ms();
    const clock_type::time_point t0 = clock_type::now();
    harness_ticks(1);
    const clock_type::time_point t1 = clock_type::now();
    s_app_desc->draw(s_app_desc);
    const clock_type::time_point t2 = clock_type::now();
    cpu.samples.push_back(thread_cpu_ms() - c0);
    gfx_wait_idle();
    const clock_type::time_point t3 = clock_type::now();
    tick.samples.push_back(ms(t1 - t0));
    draw.samples.push_back(ms(t2 - t1));
    finish.samples.push_back(ms(t3 - t2));
    frame.samples.push_back(ms(t3 - t0));
    refused = std::max(refused, s_app.renderer->refused_last_frame);
    commands = std::max(commands, render_queue_get(2)->count);
  }
  tick.report(state, "tick");
  draw.report(state, "draw");
  finish.report(state, "finish");
  frame.report(state, "frame");
  cpu.report(state, "cpu");
  state.counters["refused"] = (f64)refused;
  state.counters["world_cmds"] = (f64)commands;
  state.counters["enemies"] = (f64)s_enemy_pool.count;
  state.counters["props"] = (f64)s_prop_pool.count;
  state.counters["state_hash"] = (f64)harness_state_hash();
  if (effects) {
    fx_pools_reset();
    particles_reset();
  }
  actor_pools_clear();
}

void BM_FrameFull(benchmark::State& state) { run_frames(state, state.range(0) != 0); }
BENCHMARK(BM_FrameFull)->Arg(0)->Arg(1)->ArgName("effects")->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
