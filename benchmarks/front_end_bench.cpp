// One frame of each front-end screen on the recording graphics backend: the
// screen's update with its element tree built, resolved and recorded into its
// render queue (the queue emptied after each frame, as the renderer does).
// The title stands at full bloom with its bolts, the main menu with the
// highlighted item's extrusion, the popup asks, the bonus menu shows its
// locked item highlighted, game over its prompt, the hero unlock frame 70.
#include <benchmark/benchmark.h>

#include "draw/draw.h"
#include "fx/fx.h"
#include "harness.h"
#include "menus/bonus_menu.h"
#include "menus/main_menu.h"
#include "menus/menus.h"
#include "menus/popup.h"
#include "render2d/render2d.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

void start(u32 mode) {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
  game_set_mode(mode, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
}

void queues_clear() {
  for (u32 q : {0u, 5u}) {
    if (render_list_t* list = render_queue_get(q)) render_list_clear(list);
  }
}

template <typename Setup>
void frames(benchmark::State& state, void (*update)(), Setup setup) {
  for (auto _ : state) {
    state.PauseTiming();
    setup();
    queues_clear();
    state.ResumeTiming();
    update();
  }
  queues_clear();
}

void BM_TitleFullBloom(benchmark::State& state) {
  start(GAME_MODE_TITLE);
  frames(state, title_screen_update, [] {
    fx_pools_reset();
    s_main_menu.title_t = 63;  // every piece, a charge spark
    s_main_menu.title_s = 36;
    s_game.frame = 300;  // a frame of bolts
  });
}
BENCHMARK(BM_TitleFullBloom);

void BM_MainMenu(benchmark::State& state) {
  start(GAME_MODE_MAIN_MENU);
  harness_ticks(80);
  frames(state, main_menu_update, [] {});
}
BENCHMARK(BM_MainMenu);

void BM_PopupQuestion(benchmark::State& state) {
  start(GAME_MODE_MAIN_MENU);
  popup_params_t p = {nullptr, "Erase this save slot? Its progress is lost.", "Continues Remaining: 3", 5, -1,
                      POPUP_KIND_SAVE_SLOTS, 1, 1, 0};
  popup_open(&p);
  frames(state, popup_update, [] { s_popup.frames = 10; });
  popup_close();
}
BENCHMARK(BM_PopupQuestion);

void BM_BonusMenuLockedHighlighted(benchmark::State& state) {
  s_game.num_unlocked_vigilors = 5;
  start(GAME_MODE_BONUS);
  bonus_menu_reset();
  s_bonus_menu.cursor = BONUS_SPEED_RUN;
  frames(state, bonus_menu_update, [] {});
}
BENCHMARK(BM_BonusMenuLockedHighlighted);

void BM_GameOver(benchmark::State& state) {
  start(GAME_MODE_GAME_OVER);
  frames(state, game_over_update, [] { s_game_over_screen.frames = 10; });
}
BENCHMARK(BM_GameOver);

void BM_HeroUnlockAtSeventy(benchmark::State& state) {
  start(GAME_MODE_HERO_UNLOCK);
  frames(state, hero_unlock_update, [] { s_hero_unlock_screen.frames = 70; });
}
BENCHMARK(BM_HeroUnlockAtSeventy);

}  // namespace
