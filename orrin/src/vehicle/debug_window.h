// The vehicle mode's developer window (Dear ImGui, "Vehicle mode") and its
// pointer editor: the mode's live figures, a level and a player-type picker,
// and sliders on the active camera; with ss_debug_level 2, guide lines
// through the pointer and a sheet at the edit depth for placing scenery.
//
//     ss_debug_window_draw();   // frame_phases.h: while ss_debug_level > 0
//     ss_debug_mouse_edit();    // and after it while ss_debug_level is 2
//
// Nothing in the game sets ss_debug_level. While an online session runs
// neither is drawn: their writes would put one machine's pointer and picks
// into the shared state.
#pragma once

#include "core/types.h"

// The level picker's choice: the level restarts as `level` at the next
// frame's level control (which adds back the one taken off here), ending a
// freeze or an intermission.
void ss_debug_pick_level(i32 level);
// The player-type picker's choice, seen by everything that reads the type afterwards.
void ss_debug_pick_player_type(i32 type);
