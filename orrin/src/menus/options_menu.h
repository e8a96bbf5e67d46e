// The options menu: music volume, rumble, the CRT look, the pad's button
// pictures, full screen, the window size and the language, and the credits
// and licences scrollers. One menu serves two uses: the screen of mode 11 for
// every device (cancel goes back to the main menu), and an overlay over a
// paused game for the player who paused (cancel gives the pause menu back).
// Every change takes effect at once and schedules the settings save.
//
//     options_menu_open(true, -1);   // entering mode 11
//     options_menu_update();         // every game frame; nothing while closed
//
// The state is local to this machine and never rolled back; the credits
// scroller it starts is the shared record of credits/. Main thread only.
#pragma once

#include "core/types.h"

struct sprite_t;
struct ui_ctx_t;

enum : i32 {
  OPTIONS_MUSIC = 0,
  OPTIONS_RUMBLE = 1,
  OPTIONS_SCANLINES = 2,
  OPTIONS_GAMEPAD = 3,
  OPTIONS_FULL_SCREEN = 4,
  OPTIONS_WINDOW_SIZE = 5,
  OPTIONS_LANGUAGE = 6,
  OPTIONS_CREDITS = 7,
  OPTIONS_LICENSES = 8,
  OPTIONS_ITEM_COUNT = 9,
  OPTIONS_MAX_VALUES = 11,
  OPTIONS_LABEL_BYTES = 256,
  OPTIONS_SETTLE_UPDATES = 6,    // updates after opening that ignore input
  OPTIONS_REPEAT_START = 30,     // a held left or right repeats after more updates than this
  OPTIONS_REPEAT_EVERY = 8,      // and then on every multiple of this
};

struct options_item_t {
  char label[OPTIONS_LABEL_BYTES];          // localized, ready to draw
  const char* values[OPTIONS_MAX_VALUES];  // value texts by value; empty from count on
  i32 count;  // 1 an action, 2 a toggle (drawn as a check box), 3 or more a list
  i32 value;  // 0 .. count - 1
  u8 visible;
};

struct options_menu_t {
  u8 open;
  u8 over_pause;  // the game was paused when the menu opened
  i32 player;     // the slot that opened it; -1 every device
  i32 selected;   // item index
  i32 row;        // the selected item's place among the visible rows
  i32 open_frames;
  i32 repeat_frames;  // updates since the last fresh direction press
  ui_ctx_t* ui;       // made at the first opening, rebuilt every frame while open
  const sprite_t* check_box;
  const sprite_t* check_mark;
  options_item_t items[OPTIONS_ITEM_COUNT];
};

extern options_menu_t s_options_menu;

// Opens the menu for `player` (-1: every device) with the live settings, or
// closes it.
void options_menu_open(bool open, i32 player);

// Applies the selected item's value (the update calls it on each change).
void options_apply();

// Every screen's texts again in the current language (after a language change).
void options_refresh_every_screen();

// The overlay reset: closed, its cursor and counters cleared.
void options_menu_reset();
