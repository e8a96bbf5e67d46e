// The effects' own random numbers: a rand()-like generator (0 to 32767) for
// purely visual effects such as the particle system. It lies outside the
// saved state and apart from the game's rng_state, so drawing from it never
// changes the simulation; tests seed it so that pictures compare by pixels.
#pragma once

#include "core/types.h"

enum : i32 { FX_RAND_MAX = 32767 };

void fx_rand_seed(u32 seed);
i32 fx_rand();
