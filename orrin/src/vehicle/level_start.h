// The vehicle mode's level start: super_scaler_start_level (vehicle.h) puts
// the mode into the opening state of one level from its row of the level
// table; with a negative index it restarts the current level softly from the
// respawn point, keeping the level, the play time, the rewind ring and the
// cameras.
#pragma once

#include "core/types.h"

enum : i32 {
  SS_LEVEL_LAST = 42,  // the highest level index that starts a level
};

// Slot 0's offset across the track for slots 0..5 where the vehicles start or
// come back side by side.
extern const f32 k_ss_spread_dx[6];

// The colour-overlay material (the fog of world sprites) takes the level colour as its solid colour.
void ss_overlay_from_level_color();

// The centre of the forest level's path at track position y.
f32 ss_forest_path_center(f32 y);

// The forest level's own scenery and objects around its fixed start (level 0).
void ss_forest_setup();
// The generated city of the motorbike city levels after their script and bike
// grid; with landmarks (level 1) also the overpasses and the opening fly-over.
void ss_city_setup(bool landmarks);
