// The title screen and the main menu, which share one front-end record.
//
// The title (mode 5) assembles the logo piece by piece: the circle, the bolt
// that strikes it with a white flash, the words, their stack, the shine, the
// subtitle with its charge sparks and bolts, and the prompt; accept leads to
// the main menu. The main menu (mode 6) lists five items over the vehicle
// backdrop, a portrait sliding in between two slanted bands; choosing an item
// lets it stand alone for 15 frames, then acts on it. Main thread only.
#pragma once

#include "core/types.h"

struct ui_ctx_t;

enum : i32 {
  MAIN_MENU_ITEMS = 5,
  MAIN_MENU_STORY = 0,
  MAIN_MENU_ONLINE = 1,
  MAIN_MENU_BONUS = 2,
  MAIN_MENU_OPTIONS = 3,
  MAIN_MENU_EXIT = 4,
  MAIN_MENU_ENTERING = 0,
  MAIN_MENU_IDLE = 2,
  MAIN_MENU_CHOSEN = 3,
  MAIN_MENU_SAVE_SLOTS = 4,
  MAIN_MENU_COUNTDOWN = 15,
  MAIN_MENU_PORTRAITS = 9,
};

struct main_menu_item_t {
  const char* key;  // text key
  i32 highlight_step;  // 0-6
  i32 frames_highlighted;
  u8 enabled;
};

struct main_menu_t {
  main_menu_item_t items[MAIN_MENU_ITEMS];
  i32 state;   // MAIN_MENU_ENTERING, _IDLE, _CHOSEN, _SAVE_SLOTS
  i32 frames;  // frames in the current state (advanced by the portraits)
  i32 portrait;
  i32 cursor;
  i32 item_count;
  i32 chooser;    // the device that accepted (kept)
  i32 countdown;  // frames before the chosen item acts
  f32 scroll;     // vertical offset of the item list
  ui_ctx_t* ui;   // the portraits and bands

  // The title: timer t, step s, the bump of the strike, the bolt's spring and
  // the flash; the ambient loop's voice.
  i32 title_t;
  i32 title_s;
  f32 bump;
  f32 spring_a, spring_b;
  i32 flash;
  u64 ambient_voice;
};

extern main_menu_t s_main_menu;
extern const char* const k_main_menu_portraits[MAIN_MENU_PORTRAITS];

// What entering the title (mode 5) and the main menu (mode 6) reset.
void title_screen_enter();
void main_menu_enter();

// The number of enabled items before the cursor over (item count - 1).
f32 main_menu_cursor_fraction();

// The portrait and the bands; called first by main_menu_update.
void main_menu_draw_portraits();

// The save-slot menu was left with back: the portrait slides in again.
void main_menu_save_slots_left();
