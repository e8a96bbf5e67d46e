// The game-over and hero-unlock screens' drawing contexts and the game-over
// prompt; their state records (s_game_over_screen, s_hero_unlock_screen) are
// in menus.h, where the mode switch reaches them.
#pragma once

#include "core/types.h"

struct ui_ctx_t;

struct end_screens_t {
  ui_ctx_t* game_over;
  ui_ctx_t* hero_unlock;
  const char* prompt_text;  // "str_return_to_main_menu", or online "str_prompt_retry"
};

extern end_screens_t s_end_screens;

// How far the hero unlock's bands lie outside their final place at frame
// `frames`: 60 until frame 40, easing to 15 at frame 60 and after.
f32 hero_unlock_band_offset(i32 frames);
