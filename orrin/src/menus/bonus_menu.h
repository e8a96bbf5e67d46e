// The bonus-modes menu (mode 12): combat training, which starts the training
// stage, and speed run, which opens the speed-run menu once all six heroes
// are unlocked. A locked item stays selectable, dimmed, with a hint under it
// while highlighted. Main thread only.
#pragma once

#include "core/types.h"

struct ui_ctx_t;

enum : i32 { BONUS_ITEMS = 2, BONUS_COMBAT_TRAINING = 0, BONUS_SPEED_RUN = 1, BONUS_HEROES_FOR_SPEED_RUN = 6 };

struct bonus_item_t {
  const char* text;
  const char* hint;  // null: none
  u8 locked;
};

struct bonus_menu_t {
  ui_ctx_t* ui;
  bonus_item_t items[BONUS_ITEMS];
  i32 cursor;
  i32 drawn_frames;
};

extern bonus_menu_t s_bonus_menu;
