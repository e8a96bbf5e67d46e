// The vehicle mode as the shell calls it.
#pragma once

#include "core/types.h"

enum : i32 {
  SUPER_SCALER_LEVEL_CITY_EASY = 3,
  SUPER_SCALER_LEVEL_LEVEL_SELECT = 11,
};

// One frame of the running vehicle-mode level (also the moving background of menus).
void super_scaler_tick();

// The vehicle mode's current level index, -1 when none runs.
i32 super_scaler_current_level();

enum : i32 {
  SUPER_SCALER_LEVEL_ONLINE_MENU = 5,
  SUPER_SCALER_LEVEL_STORY_START = 34,
  SUPER_SCALER_LEVEL_MAIN_MENU = 35,
  SUPER_SCALER_LEVEL_ENDING = 42,
};

// Starts vehicle-mode level `level` (a stage, or the moving background of a menu).
void super_scaler_start_level(i32 level);

// Lets the vehicle mode's Trovak follow the joined players.
void trovak_enable_from_players();

// Sets up the vehicle record of a slot that joined during vehicle play.
void trovak_init(i32 slot);

// Stops every voice of the vehicle mode's table of 32 (its looping sounds and
// the shot voice) and empties it.
void super_scaler_loop_sounds_stop();

// The enter command (17) in the first free object slot, which cues the
// headquarters behind the main menu to fly on into the mentor's stage; nothing
// when the pool is full.
void mobj_spawn_enter_command();

// The level-select cursor on the map node of the furthest stage start reached;
// the map's paths drawn again (ss_map_paths_reset).
void ss_level_select_reset();

// The level-select map draws its paths again from the first stage, as at the
// program's start, its cursor following them onto the stage the story goes on
// with: a game continued from a checkpoint behind paths drawn earlier in the
// run would otherwise find no path left to draw and its cursor held off the
// stage after the checkpoint's hub.
void ss_map_paths_reset();

// One tick of vehicle gameplay: the frame's phases in their fixed order (the driver's call).
void super_scaler_frame();

// Whether vehicle gameplay runs: players ahead of the camera, no freeze, hold or tally screen.
bool ss_gameplay_active();

// The intro video's end: the mode's frames run again.
void ss_intro_video_done();

// The results screen's continue on a vehicle stage: the next story level (the
// desert arch hands that to an object), with a dont_load_next_level object.
void ss_tally_continue();

// The button-mash prompt's report to the boss objects: the running count, then
// (finished) the result + 1.
void ss_mash_attack_result(i32 value, u8 finished);

// The level's identifier, "SUPER_SCALER_LEVEL_..." for 0..43; "" outside.
const char* super_scaler_level_name(i32 index);
// The player type's name for 0..8 ("pscale_last_type" at 8); "" outside.
const char* super_scaler_player_type_name(i32 type);

