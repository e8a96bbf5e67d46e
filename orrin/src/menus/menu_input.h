// Menu input: the edges a front-end screen reads in a frame, and when it may
// read them.
//
//     menu_edges_t e = {};
//     if (menu_input_allowed()) menu_edges_from_devices(&e, MENU_ACCEPT_ENTER_OR_SPACE);
//     if (e.down) ...
//
// An edge is a press: a key set in this tick's keyboard snapshot and clear
// in the previous one, or a pad bit set in the pad's current button word and
// clear in its previous one. Pads come from the input system's list of
// connected pads in list order. Holding a key never repeats. A screen bound
// to a player slot reads that slot's pressed-this-frame flags instead of the
// devices. Main thread only.
#pragma once

#include "core/types.h"

enum : i32 {
  MENU_DEVICE_NONE = -1,
  MENU_DEVICE_KEYBOARD = -2,
};

// Which keys accept.
enum menu_accept_rule_t : u32 {
  MENU_ACCEPT_ENTER_OR_SPACE = 0,  // Enter or Space, neither while an Alt key is held
  MENU_ACCEPT_ENTER_ONLY = 1,      // Enter without Alt; Space does nothing
};

struct menu_edges_t {
  u8 accept, back, up, down, left, right, erase;
  i32 device;  // who accepted: MENU_DEVICE_KEYBOARD, a pad's port, or MENU_DEVICE_NONE
};

// The directions held down in a frame, for the screens whose rows repeat.
struct menu_held_t {
  u8 up, down, left, right;
};

// The common gate of the front-end screens: the window is in front, no
// screen transition runs and no modal popup is open.
bool menu_input_allowed();

// The frame's edges from the keyboard and every connected pad.
void menu_edges_from_devices(menu_edges_t* e, menu_accept_rule_t accept);

// The frame's edges from player slot `slot`'s pressed-this-frame flags
// (nothing for a slot outside 0-5).
void menu_edges_from_player(menu_edges_t* e, i32 slot);

// Keyboard helpers over the input snapshot (false without an input system).
bool menu_key_pressed(u32 key);
bool menu_key_held(u32 key);
bool menu_alt_held();

// Whether pad bit `bit` (INPUT_BUTTON_*) went down, or is held, on any connected pad.
bool menu_any_pad_pressed(i32 bit);
bool menu_any_pad_held(i32 bit);
