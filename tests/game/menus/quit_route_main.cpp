// The quit route through the real program loop: the platform's main loop on
// SDL's offscreen driver, the game started as the program starts it, the main
// menu entered once loading ends, then Down four times and Enter pushed as SDL
// key events. The program must end through the menu's exit, with code 0, well
// before its tick limit.
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=<folder> quit_route
#include <stdio.h>

#include "../route_program.h"
#include "menus/main_menu.h"
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

const u32 TICK_LIMIT = 1200;

route_tick_fn s_game_tick;
u32 s_ticks, s_script_start;
bool s_chose_exit, s_gave_up;

// Before each tick: the main menu once loading is done, then one key every six
// ticks, each held for three.
i32 scripted_tick(app_desc_t* app, f32 dt) {
  ++s_ticks;
  if (!game_startup_loading() && !s_script_start) {
    s_script_start = s_ticks;
    game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  }
  if (s_script_start) {
    const u32 t = s_ticks - s_script_start;
    const u32 key = t / 6, phase = t % 6;
    if (key >= 1 && key <= 5 && (phase == 0 || phase == 3)) {
      route_push_key(key == 5 ? SDL_SCANCODE_RETURN : SDL_SCANCODE_DOWN, phase == 0);
    }
    if (s_main_menu.state == MAIN_MENU_CHOSEN && s_main_menu.cursor == MAIN_MENU_EXIT) s_chose_exit = true;
  }
  if (s_ticks >= TICK_LIMIT) {
    s_gave_up = true;
    s_platform.quit = 1;
  }
  return s_game_tick(app, dt);
}

}  // namespace

app_desc_t* app_get_descriptor(i32 argc, char** argv) {
  (void)argc, (void)argv;
  return route_descriptor(scripted_tick, &s_game_tick);
}

int main(int argc, char** argv) {
  const int code = route_run(argc, argv, nullptr);
  if (code != 0 || s_gave_up || !s_chose_exit) {
    fprintf(stderr, "quit route: code %d, chose exit %d, gave up %d after %u ticks\n", code, s_chose_exit, s_gave_up,
            s_ticks);
    return 1;
  }
  printf("quit route: the main menu's exit ended the program after %u ticks\n", s_ticks);
  return 0;
}
