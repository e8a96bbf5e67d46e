// Game modes and screen transitions as the shell calls them.
#pragma once

#include "core/types.h"

// Game modes of the mode table.
enum : u32 {
  GAME_MODE_LOGOS = 3,
  GAME_MODE_TITLE = 5,
  GAME_MODE_MAIN_MENU = 6,
  GAME_MODE_ONLINE_MENU = 7,
  GAME_MODE_BONUS = 12,
  GAME_MODE_SPEED_RUN_MENU = 13,
  GAME_MODE_GALLERY = 14,
  GAME_MODE_BRAWLER = 17,
  GAME_MODE_VEHICLE = 18,
  GAME_MODE_ARCADE = 19,
  GAME_MODE_GAME_OVER = 20,
  GAME_MODE_CREDITS = 22,
  GAME_MODE_HERO_UNLOCK = 23,
  GAME_MODE_COUNT = 24,
};

// Transition styles.
enum : u32 {
  TRANSITION_FADE = 0,
  TRANSITION_PIXELATE = 1,
  TRANSITION_WAVY = 2,
  TRANSITION_INSTANT = 3,
};

// Requests a switch to `mode` with `arg` through a transition of `style` lasting `frames`.
void game_set_mode(u32 mode, i32 arg, u32 style, i32 frames);

// Advances the running transition by one frame.
void transition_update();
