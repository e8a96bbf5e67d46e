// One tick of the karate cabinet at its busiest, on the recording graphics
// backend: the level intro running over the chop of a level whose fifty
// pieces are flying, every command recorded into queue 3.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "harness.h"
#include "karate_fixture.h"

namespace {

void BM_KarateFrameIntroAndFiftyPieces(benchmark::State& state) {
  if (!(harness_start(HARNESS_RECORDING) && harness_finish_startup())) abort();
  karate_enter(7);
  arcade_karate_t& k = s_karate;
  u32 commands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    k.state = KARATE_CHOP, k.tick = 50, k.level = 2, k.intro_active = 1, k.intro_tick = 90, k.wedge_pos = 2700;
    k.broken = 1, k.score = 5000, k.score_shown = 0;
    karate_place_pieces();
    for (i32 i = 0; i < 50; ++i) k.pieces[i].weightless = 1;  // none lands or leaves the view
    render_list_clear(render_queue_get(3));
    player_t player = {};
    state.ResumeTiming();
    arcade_karate_frame(3, 1.0f / 60, &player);
    commands = render_queue_get(3)->count;
  }
  state.counters["commands"] = commands;
}
BENCHMARK(BM_KarateFrameIntroAndFiftyPieces);

}  // namespace
