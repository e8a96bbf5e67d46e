// The collectables gallery (game mode 14): the story's twenty memories as a
// 5 x 4 grid of framed pictures, the highlighted one named (and, once found,
// described) in a panel beside it. The hub's trophy case opens it; back
// returns to the hub stage, which stayed loaded.
//
//     gallery_open(hero->slot);                                  // the trophy case
//     game_set_mode(GAME_MODE_GALLERY, 0, TRANSITION_PIXELATE, 60);
//
// gallery_init, gallery_update and gallery_exit are the shell's (menus.h).
#pragma once

#include "core/types.h"

struct sprite_t;
struct ui_ctx_t;

enum : i32 { GALLERY_ITEMS = 20, GALLERY_COLUMNS = 5, GALLERY_ROWS = 4 };

struct gallery_state_t {
  ui_ctx_t* ui;  // base layer 100, 480 x 270, into render queue 3
  i32 columns;
  i32 cursor;  // 0-19, the highlighted item
  i32 owner;   // the player slot that opened it, -1 any device
  u32 queue;   // render queue of the direct draws
  sprite_t* lost_sprite;
  sprite_t* found_sprite;
  sprite_t* selected_sprite;
  u8 is_open;  // the update does nothing while it is clear
};
extern gallery_state_t s_gallery;

// Opens the gallery for player slot `owner` (-1: any device reads it).
void gallery_open(i32 owner);
