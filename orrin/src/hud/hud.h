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

// During a speed run of brawler or vehicle play, from the story position of
// the first vehicle level on: the run's time and the best times of the latest
// stages at the top right (queue 9). Every game frame, in every mode.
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

// Per-slot meters: all six cleared; the displayed meters snapped to the
// slots' health and super meter (they jump instead of easing); the lives
// flash of one slot started for `ticks`.
void hud_slot_meters_reset();
void hud_sync_meters();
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

// Shows or hides the whole HUD; shown again, it first draws on its second tick.
void hud_set_visible(u8 visible);

// The boss health bar for this tick: boss number (an enemy type, 1999 and up
// for the vehicle bosses), health as a fraction (held to 0-1) and whether it
// cannot be hurt now (the grey look). A new boss number loads its name plate.
void hud_boss_bar_draw(i32 boss, f32 health, u8 invulnerable);
// A hit: the bar flashes for its next four draws.
void hud_boss_bar_flash();

// Parts of a playing frame: the portrait frame of hero colour `colour` at
// (x, y), playing its seven activation frames (one every three ticks) before
// the plain frame; the lives-left text that flashes after a life is lost.
void hud_draw_activation(i32 colour, i32 slot, f32 x, f32 y);
void hud_draw_lives(i32 slot);

// A unit scale, for the draws of the vehicle mode's objects.
vec2 vec2_one();

// The speed-run block of the HUD: whether a speed run is on and the split of
// each stage of the current run (index = stage number), in frames. The stage
// results write it; the save reads it.
enum : u32 { HUD_SPEED_RUN_STAGES = 24 };
struct hud_speed_run_t {
  u8 active;
  u32 splits[HUD_SPEED_RUN_STAGES];
};
extern hud_speed_run_t s_hud_speed_run;

// Slides in the found notice of `kind` (0 collectable, 1 arcade part, 2 lost
// person) for item `index` and plays its sound; it lasts 210 ticks.
void hud_found_notice_show(i32 kind, i32 index);

