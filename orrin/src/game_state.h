// The game's state block, as far as the engine and the game's drawing read it.
#pragma once

#include "core/types.h"

struct game_state_t {
  u32 frame;  // ticks since start; the wave-strip routines animate by it
};

extern game_state_t s_game;
