// What the route programs share: the game's own descriptor with a scripted
// step run before each of its ticks, a window that always counts as in front
// (the offscreen window never takes the keyboard focus), and keys pushed as
// SDL key events, as the keyboard would send them.
#pragma once

#include <SDL2/SDL.h>

#include "input/input.h"
#include "platform/platform.h"
#include "shell/app.h"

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
