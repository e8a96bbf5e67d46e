// The driving cabinet's game at its busiest tick (every road tile slot laid,
// ten cars, twenty craters, 200 debris particles, a night stage and a banner),
// on the recording graphics backend: the recording of one frame on the main
// thread, the sort of its queue, and the drawn frame that executes it.
#include <benchmark/benchmark.h>

#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "draw/draw.h"
#include "drive_fixture.h"
#include "harness.h"
#include "platform/app_desc.h"
#include "platform/platform.h"
#include "render2d/render_list.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

void start() {
  static bool started = drive_test_start(false);
  if (!started) abort();
}

void BM_DriveFrameBusiest(benchmark::State& state) {
  start();
  drive_busiest();
  drive_snapshot_t busiest = drive_snapshot();
  u32 commands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    drive_restore(busiest);
    state.ResumeTiming();
    commands = drive_tick();
  }
  state.counters["commands"] = commands;
}
BENCHMARK(BM_DriveFrameBusiest)->Unit(benchmark::kMicrosecond);

void BM_DriveQueueSort(benchmark::State& state) {
  start();
  drive_busiest();
  drive_snapshot_t busiest = drive_snapshot();
  render_list_t* list = render_queue_get(DRIVE_QUEUE);
  for (auto _ : state) {
    state.PauseTiming();
    drive_restore(busiest);
    drive_tick();
    state.ResumeTiming();
    render_list_sort(list);
  }
}
BENCHMARK(BM_DriveQueueSort)->Unit(benchmark::kMicrosecond);

// The whole drawn frame of the arcade mode, the queue's execution included.
void BM_DriveFrameDrawn(benchmark::State& state) {
  start();
  player_t slot{};
  s_game.mode = GAME_MODE_ARCADE;
  s_game.prev_scene_target = SCENE_TARGET_BRAWLER;
  s_arcade_state = arcade_state_t{};
  s_arcade_state.active = s_arcade_state.running = 1;
  s_arcade_state.game = ARCADE_GAME_DRIVE;
  s_arcade_state.context = &slot;
  drive_busiest();
  drive_snapshot_t busiest = drive_snapshot();
  for (auto _ : state) {
    state.PauseTiming();
    drive_restore(busiest);
    harness_ticks(1);
    state.ResumeTiming();
    s_app_desc->draw(s_app_desc);
  }
  s_arcade_state = arcade_state_t{};
  s_game.mode = GAME_MODE_LOGOS;
}
BENCHMARK(BM_DriveFrameDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
