// The small particles and every other effect pool of the stages at capacity,
// recording into the game's own world queue (65,536 commands).
//
// BM_FxSmallParticles: 10,000 live sparks, one update each (a command of two
// streaks and a dot written straight into the list): 20,000 commands a frame,
// none refused. The sparks are spawned anew before every frame, untimed, as
// sparks live some dozens of frames in play: thousands of frames of damping
// would leave their speeds subnormal and time the processor's slow path for
// those.
// BM_FxEveryPoolFull: the sparks with afterimages, debris, flames, embers,
// bones, decals, water, ripples, splashes, circle particles, rings, shock
// rings, tornadoes, missiles, markers, emitters and shields all at capacity;
// it prints the commands they record in one frame, which must leave room in
// the world queue for the sprite effects and the particle system beside them.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include "anim/anim.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "bench_fx_pools.h"
#include "harness.h"
#include "render2d/render2d.h"
#include "shell/app.h"
#include "render2d/render_list.h"
#include "state/game_state.h"

namespace {

const u32 k_world_queue = 2;

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
}

render_list_t* world() { return render_queue_get(k_world_queue); }

void BM_FxSmallParticles(benchmark::State& state) {
  start();
  u32 commands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fx_pools_reset();
    bench_fill_small_particles();
    render_list_clear(world());
    state.ResumeTiming();
    fx_particles_update();
    commands = world()->count;
  }
  state.counters["commands"] = (f64)commands;
  if (commands != 2 * FX_PARTICLE_POOL_CAPACITY) state.SkipWithError("not 20,000 commands: the queue refused some");
  render_list_clear(world());
  fx_pools_reset();
}
BENCHMARK(BM_FxSmallParticles)->Unit(benchmark::kMicrosecond);

void BM_FxEveryPoolFull(benchmark::State& state) {
  start();
  s_game.world_steps = 1;
  u32 commands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench_fill_every_fx_pool();
    render_list_clear(world());
    s_app.renderer->materials.clone_count = 0;  // as the end of a drawn frame does
    state.ResumeTiming();
    fx_update_all();
    commands = world()->count;
  }
  state.counters["commands"] = (f64)commands;
  state.counters["queue_room"] = (f64)world()->key_capacity - (f64)commands;
  if (commands >= world()->key_capacity) state.SkipWithError("the world queue is full");
  render_list_clear(world());
  fx_pools_reset();
}
BENCHMARK(BM_FxEveryPoolFull)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
