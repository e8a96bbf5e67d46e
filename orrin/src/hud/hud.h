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

// The speed-run block of the HUD: whether a speed run is on and the split of
// each stage of the current run (index = stage number), in frames. The stage
// results write it; the save reads it.
enum : u32 { HUD_SPEED_RUN_STAGES = 24 };
struct hud_speed_run_t {
  u8 active;
  u32 splits[HUD_SPEED_RUN_STAGES];
};
extern hud_speed_run_t s_hud_speed_run;

// Slides in the found notice of `kind` (0 collectable, 1 arcade part, 2 lost person) for item `index`.
void hud_found_notice_show(i32 kind, i32 index);

// Starts the lives flash of player slot `slot`.
void hud_lives_flash(i32 slot);
