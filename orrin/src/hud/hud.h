// The in-game HUD as the shell calls it.
#pragma once

#include "core/types.h"
#include "math/vec2.h"

void hud_init();
void hud_reset();
void hud_update();

// Counts one press for the button-mash prompt of slot `slot`.
void hud_mash_press(i32 slot);

// On hub stages the HUD slides away while nobody is choosing a colour and
// back in when somebody joins; the level loader sets it.
void hud_set_hub_mode(u8 hub);

// The centre of slot `slot`'s frame at the top of the screen: 480 pixels
// shared by the five or six frames, at the frame row's offset.
vec2 hud_player_frame_position(i32 slot);

// Draws the stage-time overlay.
void hud_stage_time_overlay();

// Gives `device` (-2 the keyboard, a pad port 0-7, an online player 32-37)
// the lowest free slot with 2 lives, full health and an empty super meter,
// not yet joined; the slot, or -1 (nothing changed) when none is free or the
// device is -1.
i32 player_join(i32 device);

// Once per game frame: the first idle pad of the connected-pad list whose
// accept went down joins, then the keyboard on Enter (without Alt) or Space;
// nothing while a rewind, transition, popup, speed run or online session
// runs, the window is behind, joining is not allowed or every unlocked hero plays.
void player_drop_in_update();

// Per-slot meters: all six reset; the displayed meters snapped to the slots;
// the lives flash of one slot started for `ticks`.
void hud_slot_meters_reset();
void hud_meters_snap();
void hud_lives_flash_start(i32 slot, i32 ticks);

// What mode entry sets of the HUD: shown or hidden, its slide-in and its notice.
struct hud_view_t {
  u8 shown;
  u8 sliding;  // the slide-in runs
  i32 slide_timer;
  f32 slide_offset;  // 7 when reset
  u8 notice_active;
};
extern hud_view_t s_hud_view;

// Releases every slot that has a device but has not entered play.
void player_cancel_pending_joins();

// The found notice of an arcade part.
void hud_found_notice_arcade_part(u32 part);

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

