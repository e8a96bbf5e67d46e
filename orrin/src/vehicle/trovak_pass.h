// The battle machines' second pass of the frame: per machine the respawn
// countdown, timers, destruction, motion, grace blink, aiming, the off-screen
// chevron, the pit return and the stop line, then its colour's run, lean,
// idle, jump and impact frames drawn with the dodge trail, the rainbow grace
// overlay, the see-through copy, the shadow and the dust.
//
//     trovak_update_and_draw(i, grounded);   // frame_phases.h: per active record, player type 1
//
// The pass draws the game's random numbers only for the dust puffs, four per
// puff in a fixed order.
#pragma once

#include "core/types.h"

enum : i32 {
  TROVAK_TRAIL_MAX_SPRITES = 48,  // a dodge trail stops there
};

// The countdown's digits in vehicle i's HUD frame while it waits to respawn
// (and counts the wait down by one).
void trovak_draw_respawn_countdown(i32 i);
// The marker at the bottom of the screen in vehicle i's colour while it is
// not at least 150 ahead of the camera.
void trovak_draw_chevron(i32 i);
