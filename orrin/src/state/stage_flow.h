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

// The results screen of a finished stage, as the level event "tally_screen"
// asks for it: a fresh request with no callback, no time reversals and the
// "stage clear" title.
void results_tally_screen();
