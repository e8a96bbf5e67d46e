// The fall of a shot-down flyer, which the strafing flyer and the elevator
// ships share: smoke on even frames, now and then a burst, and a fall that
// speeds up to 25 a frame.
#pragma once

#include "vehicle/vehicle_state.h"

// One frame of the fall of `m` drawn at world x `x`; true once it is below the ground (z > 0).
bool flyer_fall_step(mobj_t& m, f32 x);
