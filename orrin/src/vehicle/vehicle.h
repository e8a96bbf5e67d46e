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

// Stops every voice of the vehicle mode's table of 32 and empties it.
void vehicle_voices_stop();

// Stops and clears the vehicle mode's looping sounds.
void super_scaler_loop_sounds_stop();

// The backdrop scene's command object that carries a started story on into the game.
void mobj_spawn_enter_command();

// The level-select map back at its start.
void ss_level_select_reset();
