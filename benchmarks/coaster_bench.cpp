// The rollercoaster stage's cost: the point look-up at the far end of the
// track, and one stage tick (carts, track drawing, bullets and the stage
// step) with segment 0 in both active slots (1,160 pieces), six riders
// firing their lasers and every pool of the stage full: grells with their
// bunches, pies, flying eyeballs and floating scores.
#include <benchmark/benchmark.h>

#include "coaster/coaster.h"
#include "draw/draw.h"
#include "render2d/render_list.h"
#include "harness.h"
#include "players/players.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
}

// Level 7 with six riders, segment 0 twice and every laser running.
void ride() {
  start();
  players_reset();
  for (u32 slot = 0; slot < PLAYER_COUNT; ++slot) {
    player_t* p = &s_players[slot];
    p->joined = 1;
    p->colour = slot;
    p->health = 100.0f;
    p->lives = 2;
    ++s_player_count;
  }
  s_game.player_input_active = 1;
  game_set_mode(GAME_MODE_BRAWLER, COASTER_LEVEL, 0, 0);
  harness_ticks(2);
  if (!s_coaster_active) abort();
  s_coaster.active[0] = s_coaster.active[1] = 0;
  for (coaster_rider_t& r : s_coaster.riders) r.laser_ticks = 1 << 30;
}

void BM_CoasterPointLookUp(benchmark::State& state) {
  ride();
  // The far end of both slots: the walk measures every piece.
  const f32 far = s_coaster.base_distance + 1159.0f * s_coaster.piece_w;
  for (auto _ : state) benchmark::DoNotOptimize(coaster_track_point_at(far));
}
BENCHMARK(BM_CoasterPointLookUp);

void BM_CoasterStageTick(benchmark::State& state) {
  ride();
  for (auto _ : state) {
    // What a drawn frame would do between ticks: the recorded queues emptied.
    state.PauseTiming();
    for (u32 q = 0; q < 8; ++q) {
      if (render_list_t* list = render_queue_get(q)) render_list_clear(list);
    }
    for (coaster_rider_t& r : s_coaster.riders) r.laser_ticks = 1 << 30;
    s_coaster.active[0] = s_coaster.active[1] = 0;
    s_coaster.phase.phase = COASTER_PHASE_BALLOONS;
    while (coaster_grell_spawn(240.0f, 100.0f, 240.0f, 100.0f)) {
    }
    while (!s_coaster.pies.full()) coaster_pie_spawn(240, 100, 240.0f, 175.0f, 180.0f);
    while (!s_coaster.eyeballs.full()) coaster_eye_attack_launch(240.0f, 160.0f, 300.0f);
    // The score pool takes one fewer than its capacity.
    while (s_coaster.scores.count + 1 < COASTER_SCORE_CAPACITY) coaster_score_popup_spawn(240, 100, 10, 0, ~0u, 0);
    // Nothing arrives, so every rider stays on the ride.
    s_coaster.pies.walk([](coaster_pie_t* p) { p->age = 0; });
    s_coaster.eyeballs.walk([](coaster_eye_attack_t* e) { e->age = 0; });
    state.ResumeTiming();
    props_update();
  }
}
BENCHMARK(BM_CoasterStageTick);

}  // namespace
