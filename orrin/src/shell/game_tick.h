// The game's heartbeat: the game tick, the game frame (one 1/60 s simulation
// step for every mode) and the brawler world step.
//
//     app_tick -> game_tick(dt):  start-up loading, or the online session's
//                 step, or one local game_frame; then the frame's composition
//                 requests and the frame counter
//
// Every mode updates and records its drawing inside game_frame; nothing is
// drawn outside the tick. Main thread only.
#pragma once

#include "core/types.h"

void game_tick(f32 dt);

// One simulation step; also called by the online session when it advances or re-simulates frames.
void game_frame(f32 dt);

// The composition requests of a frame the online session advanced (or waits on).
void game_frame_compose();

// The brawler stage world's step: stage drawing, props and waves, camera
// triggers, heroes, enemies, then the hit pipeline; nothing while paused or
// frozen by a cutscene.
void brawler_world_update();
