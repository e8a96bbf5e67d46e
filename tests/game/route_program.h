// What the route programs share: the game's own descriptor with a scripted
// step run before each of its ticks, a window that always counts as in front
// (the offscreen window never takes the keyboard focus), keys pushed as SDL
// key events (on Windows into the system's keyboard input), as the keyboard
// would send them, the settings file a route
// starts with and the hash of the state it ends in.
//
// Routes run on the platform's test clock (VANTRIC_TEST_CLOCK, set by their
// tests): a tick and a draw each pass of the real main loop, as fast as the
// machine runs them, so the same keys on the same ticks give the same run and
// the same final hash under any load.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <SDL2/SDL.h>
#endif
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/hash.h"

#include "input/input.h"
#include "platform/platform.h"
#ifdef _WIN32
#include "platform_win32/win32_input_messages.h"
#endif
#include "players/players.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"

using route_tick_fn = i32 (*)(app_desc_t* app, f32 dt);

#ifdef _WIN32
// On Windows the key goes into the system's input as a keyboard's hardware
// scancode (SendInput), and reaches the window as raw input, as a key press does.
inline void route_push_key(u32 scancode, bool down) {
  for (u32 extended = 0; extended < 2; ++extended) {
    for (u32 make = 1; make < 128; ++make) {
      if (platform_key_usage(make, extended != 0) != scancode) continue;
      INPUT input = {};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = (WORD)make;
      input.ki.dwFlags = KEYEVENTF_SCANCODE | (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP);
      SendInput(1, &input, sizeof input);
      return;
    }
  }
}
#else
inline void route_push_key(SDL_Scancode key, bool down) {
  SDL_Event e = {};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = key;
  e.key.keysym.sym = SDL_GetKeyFromScancode(key);
  SDL_PushEvent(&e);
}
#endif

// Engine key `key` (INPUT_KEY_*) pushed as the key event of its scancode.
inline void route_push_input_key(u32 key, bool down) {
  for (u32 scancode = 0; scancode < INPUT_SCANCODE_COUNT; ++scancode) {
#ifdef _WIN32
    if (s_input->key_table[scancode] == key) return route_push_key(scancode, down);
#else
    if (s_input->key_table[scancode] == key) return route_push_key((SDL_Scancode)scancode, down);
#endif
  }
}

// The hash of the whole game state as the rollback stream writes it: the
// same keys on the same ticks of the test clock give the same hash.
inline u32 route_state_hash() {
  static std::vector<u8> buffer(STATE_STREAM_LIMIT);
  const i32 length = game_state_write(buffer.data(), (i32)buffer.size());
  return length > 0 ? hash_bytes(0, buffer.data(), (u32)length) : 0;
}

// The route's own tick, and the state's hash taken on the tick the route
// told the program to quit.
inline route_tick_fn s_route_tick;
inline u32 s_route_final_hash;
inline bool s_route_hashed;

inline i32 route_tick_then_hash(app_desc_t* app, f32 dt) {
  const i32 result = s_route_tick(app, dt);
  if (s_platform.quit && !s_route_hashed) {
    s_route_final_hash = route_state_hash();
    s_route_hashed = true;
  }
  return result;
}

// The game's descriptor with `tick` in place of its tick, which goes into
// *game_tick for `tick` to call.
inline app_desc_t* route_descriptor(route_tick_fn tick, route_tick_fn* game_tick) {
  app_desc_t* app = app_record_descriptor();
  *game_tick = app->tick;
  s_route_tick = tick;
  app->tick = route_tick_then_hash;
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

// The settings file a route's save folder starts with, as a player's earlier
// session left it: a window at the game's own 480 x 270 with the scanlines
// off (the full-screen CRT pass at 1920 x 1080 costs a software rasterizer
// nine tenths of a frame), the first slot at story position `first_slot`
// (0: empty) and the other three empty, the training's question asked or not,
// and the level quick load on or off. Written under XDG_DATA_HOME before the
// program starts; false when it cannot be.
struct route_settings_t {
  int first_slot;
  bool show_tutorial_prompt;
  bool level_quick_load;
};

inline bool route_write_settings(const route_settings_t& settings) {
#ifdef _WIN32
  const char* data_home = getenv("APPDATA");  // where Windows keeps the application-data folders
#else
  const char* data_home = getenv("XDG_DATA_HOME");
#endif
  if (!data_home || !*data_home) return false;
  const std::filesystem::path folder = std::filesystem::path(data_home) / "TVLK Quessas Torvel";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const auto slot = [](int at) {
    return "{\"game_finished\": false, \"game_progress\": " + std::to_string(at) + ", \"game_progress_max\": " +
           std::to_string(at) + ", \"game_checkpoint\": " + std::to_string(at) +
           ", \"game_difficulty\": 1, \"remaining_continues\": 3, \"secrets_collectables\": 0,"
           " \"secrets_lost_npcs\": 0, \"game_time\": " + std::to_string(at ? 600 : 0) + "}";
  };
  const auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
  const std::string text =
      "{\"show_tutorial_prompt\": " + flag(settings.show_tutorial_prompt) +
      ", \"headache_unlocked\": false, \"num_unlocked_vigilors\": 5,"
      " \"music_setting\": 10, \"rumble_setting\": 1, \"arcade_parts\": 0, \"fullscreen_mode\": false,"
      " \"window_resolution_scale\": 1, \"crt_setting\": 0, \"language\": -1, \"vigilors_played\": 0,"
      " \"level_quick_load\": " + flag(settings.level_quick_load) + ", \"slots\": [" + slot(settings.first_slot) +
      ", " + slot(0) + ", " + slot(0) + ", " + slot(0) + "]}";
  FILE* f = fopen((folder / "orrin_settings.json").string().c_str(), "wb");
  if (!f) return false;
  const bool written = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && written;
}

// The settings most routes start with: a new player's, the window and the
// scanlines aside.
inline constexpr route_settings_t k_route_settings = {0, true, false};

// Runs the program through its real main loop: with `settings`, the save
// folder's settings file is written first (2 when it cannot be). Prints the
// state's hash on the tick the route ended it, then returns the program's code.
inline int route_run(int argc, char** argv, const route_settings_t* settings) {
  if (settings && !route_write_settings(*settings)) {
    fprintf(stderr, "route: the settings file under XDG_DATA_HOME could not be written\n");
    return 2;
  }
  const int code = platform_main(argc, argv);
  printf("route: state hash %08x when the route ended the program\n", s_route_final_hash);
  return code;
}
