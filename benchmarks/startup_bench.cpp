// The game's own start-up to its first game frame, on the recording graphics
// backend so that the graphics driver's start is left out: app_init, then the
// start-up loading ticks (sprite banks, fonts, the animation library and the
// screens' builders) until the game frame runs, in the main thread's processor
// time. The game starts once per process, so the figure is one run: run the
// program a few times, alternately with the build it is compared with.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "harness.h"

namespace {

void BM_StartUpToTheFirstGameFrame(benchmark::State& state) {
  for (auto _ : state) {
    if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) abort();
  }
}
BENCHMARK(BM_StartUpToTheFirstGameFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
