// Handing player slots to devices and taking them back: joining, the
// per-tick drop-in check of idle pads and the keyboard, and releasing the
// slots of players who are still choosing a colour.
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "input/input.h"
#include "menus/menus.h"
#include "online/netplay.h"
#include "platform/platform.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/stage_flow.h"
#include "vehicle/vehicle.h"

namespace {

const u32 PAD_ACCEPT = 1u << INPUT_BUTTON_MENU_ACCEPT;

bool device_has_slot(i32 device) {
  for (const player_t& p : s_players) {
    if (p.device == device) return true;
  }
  return false;
}

bool key_went_down(u32 key) { return s_input->keys[key] && !s_input->previous_keys[key]; }

bool keyboard_accept() {
  bool alt = s_input->keys[INPUT_KEY_LEFT_ALT] || s_input->keys[INPUT_KEY_RIGHT_ALT];
  return (key_went_down(INPUT_KEY_ENTER) && !alt) || key_went_down(INPUT_KEY_SPACE);
}

// Whether this tick lets anybody drop in.
bool drop_in_open() {
  if (s_game.mode == GAME_MODE_BRAWLER && s_rewind_used) return false;
  if (s_rewinding || s_game.transition_active || s_game.cutscene_freeze || results_active()) return false;
  if (!platform_window_in_front() || s_hud_speed_run.active || popup_is_active()) return false;
  if ((i32)s_player_count >= s_game.num_unlocked_vigilors || !s_game.join_allowed || s_netplay) return false;
  return true;
}

// What the mode does with a slot that just joined.
void joined_in_mode(i32 slot) {
  if (slot < 0) return;
  if (s_game.mode == GAME_MODE_BRAWLER) s_players[slot].input_active = 1;
  if (s_game.mode == GAME_MODE_VEHICLE) trovak_init(slot);
}

// The device number of the pad at `index` of the connected-pad list when its
// accept button went down on this input update; -1 otherwise.
i32 pad_accepting(i32 index) {
  i32 pad = s_input->allocated[index];
  if (pad < 0 || pad >= INPUT_PAD_COUNT) return -1;
  const input_pad_t* p = &s_input->pads[pad];
  if (!(p->current.buttons & PAD_ACCEPT) || (p->previous.buttons & PAD_ACCEPT)) return -1;
  return p->activity_slot;
}

}  // namespace

i32 player_join(i32 device) {
  if (device == PLAYER_DEVICE_NONE) return -1;
  i32 slot = 0;
  while (slot < (i32)PLAYER_COUNT && s_players[slot].device != PLAYER_DEVICE_NONE) ++slot;
  if (slot == (i32)PLAYER_COUNT) return -1;
  player_t* p = &s_players[slot];
  p->lives = 2;
  p->health = 100.0f;
  p->out = 0;
  p->super = 0.0f;
  p->joined = 0;
  p->device = device;
  if (s_player_count < PLAYER_COUNT) ++s_player_count;
  sound_play_by_name("sfx_ui_player_join", nullptr);
  return slot;
}

void player_drop_in_update() {
  if (!s_input || !drop_in_open()) return;
  i32 pads = s_input->allocated_count < INPUT_PAD_COUNT ? s_input->allocated_count : INPUT_PAD_COUNT;
  for (i32 index = 0; index < pads; ++index) {
    i32 device = pad_accepting(index);
    if (device < 0 || device >= PLAYER_PAD_PORTS || device_has_slot(device)) continue;
    joined_in_mode(player_join(device));
    break;
  }
  if (keyboard_accept() && !device_has_slot(PLAYER_DEVICE_KEYBOARD)) {
    joined_in_mode(player_join(PLAYER_DEVICE_KEYBOARD));
  }
}

void player_cancel_pending_joins() {
  i32 frames = s_hud.hud_frame_count < (i32)PLAYER_COUNT ? s_hud.hud_frame_count : (i32)PLAYER_COUNT;
  for (i32 slot = 0; slot < frames; ++slot) {
    player_t* p = &s_players[slot];
    if (p->device == PLAYER_DEVICE_NONE || p->joined) continue;
    p->device = PLAYER_DEVICE_NONE;
    hud_slot_clear(slot);
    if (s_player_count > 0) --s_player_count;
    if (s_player_count > PLAYER_COUNT) s_player_count = PLAYER_COUNT;
  }
}
