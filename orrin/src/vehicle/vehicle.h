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

// Empties the 3D model cache.
void gltf_model_cache_reset();
