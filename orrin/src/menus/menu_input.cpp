/*
 * Turns keyboard, pad and player state into menu presses. For keys and pads a press is a button
 * down now and up in the previous state, so holding it counts once. A screen either merges the
 * keyboard with the listed pads or reads one player's slot; both ways clear and fill the same
 * record, so the caller can treat them alike.
 */
#include "menus/menu_input.h"

#include "input/input.h"
#include "menus/menus.h"
#include "platform/platform.h"
#include "players/players.h"
#include "state/game_state.h"

namespace {

// The connected pads in list order: pad indices 0-7 from list positions 0-7.
template <typename F>
void for_each_pad(F f) {
  if (!s_input) return;
  for (i32 i = 0; i < s_input->allocated_count && i < INPUT_PAD_COUNT; ++i) {
    const i32 pad = s_input->allocated[i];
    // An entry outside the pad array is passed over, not taken as the end of the list.
    if (pad < 0 || pad >= INPUT_PAD_COUNT) continue;
    f(pad, &s_input->pads[pad]);
  }
}

bool pad_pressed(const input_pad_t* p, i32 bit) {
  return (p->current.buttons >> bit & 1) && !(p->previous.buttons >> bit & 1);
}

// The port the activity list gives the pad, as a joining device.
i32 pad_port(i32 pad) {
  // The result is the position in activity, not the pad index: pad 3 found at activity[1] gives 1.
  for (i32 port = 0; port < INPUT_PAD_COUNT; ++port) {
    if (s_input->activity[port] == pad) return port;
  }
  return MENU_DEVICE_NONE;
}

}  // namespace

bool menu_key_pressed(u32 key) {
  return s_input && key < INPUT_KEY_COUNT && s_input->keys[key] && !s_input->previous_keys[key];
}

bool menu_key_held(u32 key) { return s_input && key < INPUT_KEY_COUNT && s_input->keys[key]; }

bool menu_alt_held() { return menu_key_held(INPUT_KEY_LEFT_ALT) || menu_key_held(INPUT_KEY_RIGHT_ALT); }

bool menu_any_pad_pressed(i32 bit) {
  bool any = false;
  for_each_pad([&](i32, const input_pad_t* p) { any = any || pad_pressed(p, bit); });
  return any;
}

bool menu_any_pad_held(i32 bit) {
  bool any = false;
  for_each_pad([&](i32, const input_pad_t* p) { any = any || (p->current.buttons >> bit & 1); });
  return any;
}

bool menu_input_allowed() { return platform_window_in_front() && !s_game.transition_active && !popup_is_active(); }

void menu_edges_from_devices(menu_edges_t* e, menu_accept_rule_t accept) {
  *e = menu_edges_t{};
  e->device = MENU_DEVICE_NONE;
  if (!s_input) return;
  e->up = menu_key_pressed(INPUT_KEY_UP);
  e->down = menu_key_pressed(INPUT_KEY_DOWN);
  e->left = menu_key_pressed(INPUT_KEY_LEFT);
  e->right = menu_key_pressed(INPUT_KEY_RIGHT);
  e->back = menu_key_pressed(INPUT_KEY_ESCAPE);
  e->erase = menu_key_pressed(INPUT_KEY_DELETE);
  bool space = accept == MENU_ACCEPT_ENTER_OR_SPACE && menu_key_pressed(INPUT_KEY_SPACE);
  // With Alt held neither key accepts; the pads below are not affected.
  if (!menu_alt_held() && (menu_key_pressed(INPUT_KEY_ENTER) || space)) {
    e->accept = 1;
    e->device = MENU_DEVICE_KEYBOARD;
  }
  for_each_pad([&](i32 pad, const input_pad_t* p) {
    e->up |= pad_pressed(p, INPUT_BUTTON_DPAD_UP);
    e->down |= pad_pressed(p, INPUT_BUTTON_DPAD_DOWN);
    e->left |= pad_pressed(p, INPUT_BUTTON_DPAD_LEFT);
    e->right |= pad_pressed(p, INPUT_BUTTON_DPAD_RIGHT);
    e->back |= pad_pressed(p, INPUT_BUTTON_MENU_BACK);
    e->erase |= pad_pressed(p, INPUT_BUTTON_Y);
    if (pad_pressed(p, INPUT_BUTTON_MENU_ACCEPT)) {
      // The first accept keeps the device: the keyboard before the pads, then the pads in list
      // order. A pad without a port still accepts, with MENU_DEVICE_NONE as its device.
      if (!e->accept) e->device = pad_port(pad);
      e->accept = 1;
    }
  });
}

// Copies the player's own press flags, so nothing is compared here. A slot out of range gives an
// empty record; erase stays 0 and device stays MENU_DEVICE_NONE for valid slots too.
void menu_edges_from_player(menu_edges_t* e, i32 slot) {
  *e = menu_edges_t{};
  e->device = MENU_DEVICE_NONE;
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  const player_t* p = &s_players[slot];
  e->accept = p->accept_pressed;
  e->back = p->back_pressed;
  e->up = p->pressed[PLAYER_ACTION_UP];
  e->down = p->pressed[PLAYER_ACTION_DOWN];
  e->left = p->pressed[PLAYER_ACTION_LEFT];
  e->right = p->pressed[PLAYER_ACTION_RIGHT];
}
