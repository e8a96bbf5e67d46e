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

// Per-slot meters: all six reset; the displayed meters snapped to the slots;
// the lives flash of one slot started for `ticks`.
void hud_slot_meters_reset();
void hud_meters_snap();
void hud_lives_flash_start(i32 slot, i32 ticks);

// The notice state cleared; the slide state reset (offset 7); shown or hidden;
// the slide-in started.
void hud_notice_clear();
void hud_slide_reset();
void hud_show(u8 visible);
void hud_slide_in();

// Releases every slot that has a device but has not entered play.
void player_cancel_pending_joins();
