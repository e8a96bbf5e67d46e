// Stage results, pause requests and the continue screen, as the game frame runs them.
#pragma once

void results_update();
void pause_update();
void continue_screen_update();

// The results screen's tables, built once at the end of start-up loading.
void tally_build();
void tally_goal_texts_build();

// Clears the speed-run flag.
void speed_run_clear();

// Unlocks the achievement of every stage goal when all are reached.
void goals_achievement_check();
