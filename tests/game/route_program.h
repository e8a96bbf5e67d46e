// What the route programs share: the game's own descriptor with a scripted
// step run before each of its ticks, a window that always counts as in front
// (the offscreen window never takes the keyboard focus), and keys pushed as
// SDL key events, as the keyboard would send them.
#pragma once

#include <SDL2/SDL.h>

#include "input/input.h"
#include "platform/platform.h"
#include "players/players.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

using route_tick_fn = i32 (*)(app_desc_t* app, f32 dt);

inline void route_push_key(SDL_Scancode key, bool down) {
  SDL_Event e = {};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = key;
  e.key.keysym.sym = SDL_GetKeyFromScancode(key);
  SDL_PushEvent(&e);
}

// Engine key `key` (INPUT_KEY_*) pushed as the SDL key event of its scancode.
inline void route_push_input_key(u32 key, bool down) {
  for (u32 scancode = 0; scancode < INPUT_SCANCODE_COUNT; ++scancode) {
    if (s_input->key_table[scancode] == key) return route_push_key((SDL_Scancode)scancode, down);
  }
}

// The game's descriptor with `tick` in place of its tick, which goes into
// *game_tick for `tick` to call.
inline app_desc_t* route_descriptor(route_tick_fn tick, route_tick_fn* game_tick) {
  app_desc_t* app = app_record_descriptor();
  *game_tick = app->tick;
  app->tick = tick;
  platform_set_focus_source([] { return true; });
  return app;
}

// Once the logos and the intro have played out into the title, the main menu
// is entered (a route that went on before would see them end into its stage
// later); true on the tick it is.
inline bool route_main_menu_after_the_title() {
  if (game_startup_loading() || s_game.mode != GAME_MODE_TITLE || s_game.transition_active) return false;
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  return true;
}

// Enter pressed on tick 10 of every 40 of a step `since` ticks old, let go on
// tick 13: at the main menu it drops the keyboard into slot 0, then chooses the
// story, the first (empty) save slot and, past the headquarters' flight, the hero.
inline void route_tap_enter(u32 since) {
  if (since % 40 == 10 || since % 40 == 13) route_push_input_key(INPUT_KEY_ENTER, since % 40 == 10);
}

// Slot 0 joined on the keyboard with no transition running, on tick 30 of the
// 40, between two presses.
inline bool route_keyboard_joined(u32 since) {
  return s_players[0].joined && s_players[0].device == PLAYER_DEVICE_KEYBOARD && !s_game.transition_active &&
         since % 40 == 30;
}

// One tick of a scripted route: the tick counted into *ticks, `script` run on
// what the last tick left, and the route given up (the program told to quit)
// once `limit` ticks have passed; then the game's own tick.
inline i32 route_scripted_tick(app_desc_t* app, f32 dt, route_tick_fn game_tick, void (*script)(), u32* ticks,
                               u32 limit, bool* gave_up) {
  ++*ticks;
  script();
  if (*ticks >= limit) {
    *gave_up = true;
    s_platform.quit = 1;
  }
  return game_tick(app, dt);
}
