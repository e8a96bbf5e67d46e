// What the two-process demos' loops share: the game's time-sync wait and the
// printing of confirmed frames, one line "frame checksum" each.
#pragma once

#include <stdio.h>

#include <vector>

#include "core/types.h"

// Whether this pass steps the game. A machine `frames_ahead` of the others
// skips a step now and then (more often the further ahead), and lowers the
// count by one each time it does.
static inline bool demo_time_sync_step(i32* frames_ahead, i32* wait_counter) {
  if (*frames_ahead < 1) return true;
  if (*wait_counter > 0 && *frames_ahead < 7) {
    --*wait_counter;
    return true;
  }
  *wait_counter = (7 - *frames_ahead) * 4;
  *frames_ahead = *frames_ahead > 1 ? *frames_ahead - 1 : 0;
  return false;
}

// Prints the frames from `next_print` up to `confirmed` (and below `frames`)
// whose state is known; frame f's line shows the state it leaves, state_at[f
// + 1]. Returns the next frame to print.
static inline i32 demo_print_confirmed(i32 next_print, i32 frames, i32 confirmed, const std::vector<u32>& state_at) {
  while (next_print < frames && next_print <= confirmed && next_print + 1 < (i32)state_at.size()) {
    printf("%d %08x\n", next_print, state_at[(size_t)next_print + 1]);
    next_print++;
  }
  return next_print;
}
