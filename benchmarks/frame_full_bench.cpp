// The whole frame of the busiest brawler scene, through the tests' harness on
// the recording graphics backend, so that only the program's own processing
// is timed: the canyon stage with six heroes, 64 enemies and 210 props (those
// the world list has no room for kept off it), then the same with every
// effect pool (the sprite effects beside the stage effects; the lightning
// bolts are left out, see bench_fill_every_effect) and the particle system
// full.
//
// Each iteration is one frame: the tick (input, the game's step and its draw
// recording), the draw (the renderer's sort, batching and submission) and the
// wait for the render thread to finish that frame. The effect pools are
// filled again before every frame, untimed, so that every frame draws them
// full. Counters give each phase's median, 95th percentile and worst in
// milliseconds ("frame" the three together), the main thread's processor
// time of the tick and the draw ("cpu", which descheduling on a shared
// machine does not inflate) and the most commands the renderer refused in
// one frame ("refused", which must be 0), the props placed ("props") and
// those left after the last frame ("props_left"). "state_hash" is the game state's
// hash after the last frame: two builds that simulate alike show the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "actors/actors.h"
#include "bench_full_frame.h"
#include "draw/draw.h"
#include "gfx/gfx.h"
#include "platform/app_desc.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "shell/app.h"

namespace {

typedef std::chrono::steady_clock clock_type;

f64 ms(clock_type::duration d) { return std::chrono::duration<f64, std::milli>(d).count(); }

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
  bench_full_frame_start();
  bench_place_crowd();
  const u32 props = s_prop_pool.count;
  phase_times_t tick, draw, finish, frame, cpu;
  u32 refused = 0, commands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (effects) bench_fill_every_effect();
    state.ResumeTiming();
    const f64 c0 = bench_thread_cpu_ms();
    const clock_type::time_point t0 = clock_type::now();
    harness_ticks(1);
    const clock_type::time_point t1 = clock_type::now();
    s_app_desc->draw(s_app_desc);
    const clock_type::time_point t2 = clock_type::now();
    cpu.samples.push_back(bench_thread_cpu_ms() - c0);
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
  state.counters["props"] = (f64)props;
  state.counters["props_left"] = (f64)s_prop_pool.count;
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
