// The arcade games' random generator: the classic linear congruential rand,
// kept apart from the C library's (which other modules draw from).
#include <ctime>

#include "arcade/arcade.h"

namespace {
u32 s_arcade_seed = 1;
arcade_time_fn s_arcade_time;
}  // namespace

void arcade_srand(u32 seed) { s_arcade_seed = seed; }

i32 arcade_rand() {
  s_arcade_seed = s_arcade_seed * 1103515245u + 12345u;
  return (i32)((s_arcade_seed >> 16) & ARCADE_RAND_MAX);
}

void arcade_set_time_source(arcade_time_fn source) { s_arcade_time = source; }

void arcade_seed_from_time() { arcade_srand((u32)(s_arcade_time ? s_arcade_time() : (i64)time(nullptr))); }
