// Animation frames of the mode's sprite bank by name: the frames of an
// animation lie at consecutive indices after its first frame's name.
#pragma once

#include "core/types.h"
#include "draw/draw_lookup.h"
#include "vehicle/vehicle_state.h"

// The sprite `k` places after `name` in ss_sprite_bank; -1 when the bank
// lacks the name (the scaled world sprite then draws "blank").
static inline i32 ss_bank_sprite(const char* name, i32 k) {
  const u32 first = sprite_bank_find(ss_sprite_bank, name);
  return first == SPRITE_INDEX_NONE ? -1 : (i32)first + k;
}
