// The scripted player's run of the longest stage of the table, the subway
// train (some 8,000 to 12,000 ticks), headless on the recording graphics
// backend: one iteration enters the stage with one or four pad players and
// plays it to its results screen, reported in game ticks per second of wall
// time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "harness.h"
#include "level/level_ids.h"
#include "scripted_player.h"

namespace {

void BM_ScriptedSubwayRun(benchmark::State& state) {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
  const i32 level = level_id_from_name("BRAWLER_LEVEL_SUBWAY");
  u64 ticks = 0;
  for (auto _ : state) {
    scripted_stage_t s;
    if (!scripted_stage_enter(&s, level, (i32)state.range(0), 17)) abort();
    if (scripted_stage_run(&s, 24000) != SCRIPTED_RESULTS) state.SkipWithError("the run did not reach its results");
    ticks += s.ticks;
    scripted_stage_leave(&s);
  }
  state.counters["ticks_per_second"] = benchmark::Counter((f64)ticks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptedSubwayRun)->Arg(1)->Arg(4)->ArgName("players")->Unit(benchmark::kMillisecond);

}  // namespace
