// One frame of each screen of the pause and option menus on the recording
// graphics backend: the screen's update with its element tree built,
// resolved and recorded into render queue 5 (emptied after each frame, as the
// renderer does). The pause menu shows its goals panel over the canyon stage,
// the options their nine rows in mode 11, the save slots three used rows and
// the move list is half scrolled (it measures its 28 rows every frame).
#include <benchmark/benchmark.h>

#include <string>

#include "draw/draw.h"
#include "harness.h"
#include "level/level_ids.h"
#include "menus/menus.h"
#include "menus/move_list.h"
#include "menus/options_menu.h"
#include "menus/pause_menu.h"
#include "menus/save_slots.h"
#include "players/players.h"
#include "render2d/render2d.h"
#include "save/settings.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

void start(u32 mode, i32 arg) {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
  game_set_mode(mode, arg, TRANSITION_INSTANT, 0);
  harness_ticks(2);
}

// The queue emptied and this frame's material clones given back, as a drawn frame leaves them.
void queue_clear() {
  if (render_list_t* list = render_queue_get(5)) render_list_clear(list);
  if (s_draw.renderer) s_draw.renderer->materials.clone_count = 0;
}

void frames(benchmark::State& state, void (*update)()) {
  for (auto _ : state) {
    state.PauseTiming();
    queue_clear();
    state.ResumeTiming();
    update();
  }
  queue_clear();
}

void BM_PauseMenuWithGoals(benchmark::State& state) {
  start(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON);
  players_reset();
  s_players[0].joined = 1;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_player_count = 1;
  pause_menu_open(0);
  frames(state, pause_menu_update);
  pause_menu_close();
}
BENCHMARK(BM_PauseMenuWithGoals);

void BM_OptionsNineRows(benchmark::State& state) {
  s_fullscreen = 0;
  start(GAME_MODE_OPTIONS, 0);
  frames(state, options_menu_update);
}
BENCHMARK(BM_OptionsNineRows);

bool accept_any(const json_doc_t*) { return true; }

void BM_SaveSlotsThreeUsed(benchmark::State& state) {
  start(GAME_MODE_MAIN_MENU, 0);
  const std::string text =
      "{\"slots\": [{\"game_progress_max\": 2, \"remaining_continues\": 2}, {\"game_progress_max\": 3},"
      " {\"game_progress_max\": 6, \"remaining_continues\": 1}, {}]}";
  const settings_validate_fn saved = s_settings_validate;
  s_settings_validate = accept_any;
  if (!settings_take(text.data(), (u32)text.size())) abort();
  s_settings_validate = saved;
  save_slots_refresh(1);
  save_slots_open();
  s_save_slot_menu.frames = 30;
  frames(state, save_slots_update);
  s_save_slot_menu.open = 0;
}
BENCHMARK(BM_SaveSlotsThreeUsed);

void BM_MoveListHalfScrolled(benchmark::State& state) {
  start(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON);
  move_list_open(-1);
  s_move_list.scroll = 14;
  frames(state, move_list_update);
  s_move_list.is_open = 0;
}
BENCHMARK(BM_MoveListHalfScrolled);

}  // namespace
