// Pause requests and the continue screen: each play frame turns a player's
// pause press into the pause menu's open or close, and a stage whose every
// player is out into the continue popup or the game over. Online, a pause is
// a local slot's request kept in the pause menu's record on this machine
// alone, while the game runs on; the game state's own pause flag stays clear.
#include <stdio.h>

#include "arcade/arcade.h"
#include "input/input.h"
#include "menus/menus.h"
#include "menus/popup.h"
#include "menus/pause_menu.h"
#include "online/netplay.h"
#include "online/netplay_session.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "save/settings.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/stage_flow.h"
#include "vehicle/vehicle.h"

namespace {

// A new pause during a rewind waits this many application ticks after the last close.
const u32 REWIND_PAUSE_TICKS = 30;
const i32 NO_PAUSE = -2;

char s_continue_extra[64];

bool key_went_down(u32 key) { return s_input && s_input->keys[key] && !s_input->previous_keys[key]; }

bool pad_start_went_down(i32 pad) {
  if (!s_input || pad < 0 || pad >= (i32)INPUT_PAD_COUNT) return false;
  u32 down = s_input->pads[pad].current.buttons & ~s_input->pads[pad].previous.buttons;
  return down >> INPUT_BUTTON_START & 1;
}

bool any_pad_start_pressed() {
  if (!s_input) return false;
  for (i32 i = 0; i < s_input->allocated_count && i < (i32)INPUT_PAD_COUNT; ++i) {
    if (pad_start_went_down(s_input->allocated[i])) return true;
  }
  return false;
}

// Whether a local device's pause input went down: Escape for the keyboard,
// Start for a pad port.
bool device_pause_pressed(i32 device) {
  if (device == PLAYER_DEVICE_KEYBOARD) return key_went_down(INPUT_KEY_ESCAPE);
  if (device < 0 || device >= (i32)INPUT_PAD_COUNT || !s_input) return false;
  return pad_start_went_down(s_input->activity[device]);
}

// The player whose press asks for the pause this frame: a slot, -1 anyone
// (nobody has joined with a device), or NO_PAUSE.
i32 pausing_player() {
  bool any_device = false;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    const player_t& p = s_players[slot];
    if (!p.joined || p.device == PLAYER_DEVICE_NONE) continue;
    any_device = true;
    if (p.pause_pressed) return slot;
  }
  if (any_device) return NO_PAUSE;
  return key_went_down(INPUT_KEY_ESCAPE) || any_pad_start_pressed() ? -1 : NO_PAUSE;
}

// A new pause during a rewind waits until some ticks have passed since the last close.
bool rewind_pause_waits() {
  return s_rewinding && s_pause_menu.app_ticks - s_pause_menu.close_tick < REWIND_PAUSE_TICKS;
}

// A vehicle level left for the game over, the main menu or a continue: its
// loops and the music stop, and offline, unless a continue keeps them, the
// player slots start afresh (online the session keeps them).
void leave_vehicle(bool keep_players) {
  super_scaler_loop_sounds_stop();
  music_stop();
  if (!keep_players && !s_netplay) players_reset();
}

// The local slot that asks for the pause this frame online, or NO_PAUSE.
i32 online_pausing_player() {
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    i32 device = netplay_local_device(s_netplay, slot);
    if (device == PLAYER_DEVICE_NONE || !s_players[slot].joined) continue;
    if (device_pause_pressed(device)) return slot;
  }
  return NO_PAUSE;
}

// The online pause step: only in the first advance of a tick, since a
// re-simulated frame's presses were taken when it first ran.
void online_pause_update() {
  if (s_netplay->frames_advanced != 0) return;
  if (game_is_paused()) {
    if (s_pause_menu.close_requested) pause_menu_hide_keep_paused();
    return;
  }
  i32 slot = online_pausing_player();
  if (slot == NO_PAUSE || rewind_pause_waits() || popup_is_active()) return;
  if (!s_pause_menu.open) pause_menu_open(slot);
  s_pause_menu.owner = slot;
  s_pause_menu.online_requests |= (u8)(1u << slot);
}

void continue_prompt_open() {
  bool counted = s_game.difficulty >= 1 && !s_game.game_finished;
  if (counted) {
    snprintf(s_continue_extra, sizeof s_continue_extra, "Continues Remaining: %d", s_game.continues);
  } else {
    s_continue_extra[0] = 0;
  }
  // Modal, over the stage, answered by any player, the cursor on yes; the
  // continues counter ticks down on the same condition as the extra line.
  popup_params_t prompt = {continue_answer, locale_get("str_prompt_continue"), s_continue_extra, 3, -1,
                           POPUP_KIND_CONTINUE, 1, 0, (u8)(counted ? 1 : 0)};
  popup_open(&prompt);
}

}  // namespace

void pause_update() {
  // A tick's count: frames run again after a rollback, or a second frame of the tick, add nothing.
  if (!s_netplay || s_netplay->frames_advanced == 0) ++s_pause_menu.app_ticks;
  if (s_game.transition_active) return;
  if (s_netplay) {
    online_pause_update();
    return;
  }
  i32 player = pausing_player();
  if (player == NO_PAUSE) return;
  if (s_arcade_state.active) {
    // Only the playing slot's press counts: it opens or closes the quit prompt.
    if (player >= 0 && player == s_arcade_state.slot) arcade_quit_prompt_toggle();
    return;
  }
  if (menu_overlays_open()) return;
  if (s_game.paused) {
    if (player == s_pause_menu.owner) pause_menu_close();
    return;
  }
  if (rewind_pause_waits()) return;
  pause_menu_open(player);
}

void continue_screen_update() {
  if (s_game.transition_active || s_player_count == 0 || popup_is_active()) return;
  u32 out = 0;
  for (const player_t& p : s_players) out += p.joined && p.out ? 1 : 0;
  if (out != s_player_count) return;
  if (!s_game.game_finished) {
    if (s_game.continues > 0) {
      if (s_game.difficulty >= 1 && s_game.difficulty <= 3) --s_game.continues;
      save_slot_write(s_game.save_slot, -1, false);
    }
    if (s_game.continues <= 0) {
      u32 mode = s_game.mode;
      if (mode == GAME_MODE_BRAWLER || mode == GAME_MODE_VEHICLE) game_set_mode(GAME_MODE_GAME_OVER, 0, 0, 120);
      if (mode == GAME_MODE_VEHICLE) leave_vehicle(false);
      return;
    }
  }
  continue_prompt_open();
}

void continue_answer(u8 yes) {
  // Only a vehicle level that the answer leaves behind stops: a crossing
  // transition enters the next mode at once, and a vehicle level a brawler
  // stage's continue has just entered keeps its music and its players.
  const bool from_vehicle = s_game.mode == GAME_MODE_VEHICLE;
  if (yes) {
    story_continue_from_checkpoint();
  } else if (s_netplay) {
    online_game_restart();
  } else {
    game_set_mode(GAME_MODE_MAIN_MENU, 0, 0, 60);
  }
  // A continue keeps the joined slots it has just given their lives again.
  if (from_vehicle && s_game.mode == GAME_MODE_VEHICLE) leave_vehicle(yes != 0);
}

const char* continue_prompt_extra() { return s_continue_extra; }
