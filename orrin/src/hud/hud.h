// The in-game HUD as the shell calls it.
#pragma once

#include "core/types.h"

void hud_init();
void hud_reset();
void hud_update();

// Counts one press for the button-mash prompt of slot `slot`.
void hud_mash_press(i32 slot);

// Draws the stage-time overlay.
void hud_stage_time_overlay();

// Lets an idle pad join a free player slot (offline only).
void player_drop_in_update();

// The found notice of an arcade part.
void hud_found_notice_arcade_part(u32 part);
