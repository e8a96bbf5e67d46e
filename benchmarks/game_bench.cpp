// The game shell's cost per frame, on the recording graphics backend so that
// only the game's own work is measured: one tick of the brawler mode with no
// actors (engine services, the game frame's steps and the composition
// requests), and one drawn frame's composition with the CRT chain off and on
// (the queues run through their views, recorded as draws).
#include <benchmark/benchmark.h>

#include "harness.h"
#include "shell/crt.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "platform/app_desc.h"
#include "platform/platform.h"

namespace {

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
}

void BM_BrawlerModeTick(benchmark::State& state) {
  start();
  s_game.mode = GAME_MODE_BRAWLER;
  for (auto _ : state) harness_ticks(1);
  s_game.mode = GAME_MODE_LOGOS;
}
BENCHMARK(BM_BrawlerModeTick);

void BM_FrameComposition(benchmark::State& state) {
  start();
  s_crt_setting = (i32)state.range(0);
  crt_apply_preset(s_crt_setting);
  s_game.mode = GAME_MODE_BRAWLER;
  for (auto _ : state) {
    state.PauseTiming();
    harness_ticks(1);
    state.ResumeTiming();
    s_app_desc->draw(s_app_desc);
  }
  s_crt_setting = 0;
  crt_apply_preset(0);
}
BENCHMARK(BM_FrameComposition)->Arg(0)->Arg(1)->ArgName("crt");

}  // namespace
