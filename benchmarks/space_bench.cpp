// One tick of the space cabinet at its busiest, on the recording graphics
// backend: the whole background grid, every particle, shot, puff and beam in
// use and 104 viruses with their shadows, every command recorded into queue 3.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "harness.h"
#include "space_fixture.h"

namespace {

void BM_SpaceFrameBusiest(benchmark::State& state) {
  if (!(harness_start(HARNESS_RECORDING) && harness_finish_startup())) abort();
  space_enter(3);
  if (!space_start_game()) abort();
  u32 commands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    space_fill_busiest();
    render_list_clear(render_queue_get(3));
    player_t player = {};
    state.ResumeTiming();
    arcade_space_frame(3, 1.0f / 60, &player);
    commands = render_queue_get(3)->count;
  }
  state.counters["commands"] = commands;
}
BENCHMARK(BM_SpaceFrameBusiest);

}  // namespace
