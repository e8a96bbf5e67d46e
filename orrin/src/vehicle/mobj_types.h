// The name of every object type, its position the type number (0..381).
#pragma once

#include "vehicle/vehicle_state.h"

extern const char* const MOBJ_TYPE_NAMES[MOBJ_TYPE_COUNT];
