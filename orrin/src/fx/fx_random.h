// The effects' own random numbers: one small generator, outside the saved
// state and apart from the game's `rng_state`, for purely visual detail
// (the thinning of lightning bolts). Re-simulated frames may draw from it
// freely; tests seed it so that pictures compare by pixels.
//
//     fx_rand_seed(1);
//     f32 f = (f32)fx_rand() / 32767.0f;
#pragma once

#include "core/types.h"

enum : i32 { FX_RAND_MAX = 32767 };

void fx_rand_seed(u32 seed);
i32 fx_rand();  // 0 to 32767
