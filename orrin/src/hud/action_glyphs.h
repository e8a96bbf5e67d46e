// Action glyphs: texts name controls by action ("{menu_accept}",
// "{game_jump}") or by generic pad button ("{gp_button_face_down}"), and every
// loaded font carries aliases that draw each such name as the glyph of the
// key or button of the device used last.
//
//     input_set_callback(input_device_changed, &s_glyph_state);  // by app_init
//     s_glyph_state.refresh = 1;                                 // registered on the next input update
//
// The tracker follows the input snapshot once per input update: any pad
// activity switches to the pad glyphs, any key down (or no pad connected)
// back to the keyboard; while following, each switch re-registers the aliases
// of every font at once. Main thread only.
#pragma once

#include "core/types.h"

struct glyph_state_t {
  u8 keyboard;  // 1: the aliases name keyboard glyphs; 0: the pad set's
  u8 refresh;   // 1: register on the next input update
  u8 any_key_down;
  u8 any_pad_active;
  u8 any_key_down_before;  // of the previous input update
  u8 any_pad_active_before;
  u8 follow;  // 1: a change of device re-registers at once
};
extern glyph_state_t s_glyph_state;

enum : i32 {
  GLYPH_ACTIONS = 45,
  GLYPH_PAD_NAMES = 26,
  GLYPH_SET_XBOX = 0,
  GLYPH_SET_PLAYSTATION = 1,
  GLYPH_SET_SWITCH = 2,
};

// The glyph state's start values (keyboard, a registration pending,
// following) and the Xbox pad set.
void glyph_tracker_init();

// The input callback: tracks the device in use and registers when it changed
// (while following) or when a registration was asked for.
void input_device_changed(void* tracker);

// Registers every font's aliases now: each alias table cleared, then the 45
// actions (to the keyboard glyph or the pad set's) and the 26 generic pad
// names (to the pad set's). An alias whose target glyph a font lacks is left out.
void action_glyphs_register();

// The pad glyph set (GLYPH_SET_*; another value keeps the current one); a
// registration follows on the next input update.
void action_glyphs_set_pad_set(i32 set);

// Entering the main menu: the aliases follow the device again.
void glyph_refresh_hold();

// A game started from the save slots or the fall back to the title: pad
// glyphs, registered on the next update, not following.
void glyph_tracker_reset_to_pad();
