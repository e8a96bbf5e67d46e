// Stage results, pause requests and the continue screen, as the game frame runs them.
#pragma once

#include "core/types.h"

void results_update();
void pause_update();
void continue_screen_update();

// The results screen's tables, built once at the end of start-up loading.
void tally_build();
void tally_goal_texts_build();

// Clears the speed-run flag.
void speed_run_clear();

// Closes the results screen by clearing its state.
void results_close();

// Refreshes the stage goals of the level being entered.
void stage_goals_refresh();



// Marks collectable `type` found.
void secret_collect(u32 type);

// Raises the all-found achievement; runs the all-goals check.
void achievement_all_found_raise();

// Unlocks the achievement of every stage goal when all are reached.
void goals_achievement_check();

// ---- stage results (the boss fights' request) --------------------------------------

typedef void (*results_done_fn)();

struct level_complete_request_t {
  results_done_fn on_done;  // runs when the screen has faded out
  u32 time_reversals;
  u8 show_time_reversals;  // the third line counts time reversals instead of the longest streak
  u8 stage_clear;          // the title reads "stage clear"; "stage failed" when clear
};

void level_complete_request_init(level_complete_request_t* request);
void level_complete(const level_complete_request_t* request);
