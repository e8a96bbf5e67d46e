// Pad rumble as the shell calls it.
#pragma once

#include "core/types.h"

void rumble_update();
void rumble_stop_all();

// Rumbles `device` at `amount` (0-1) scaled by the rumble setting.
void rumble_scaled(i32 device, f32 amount);
