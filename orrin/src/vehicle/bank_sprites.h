// Animation frames of the mode's sprite bank by name: the frames of an
// animation lie at consecutive indices after its first frame's name.
#pragma once

#include "core/types.h"
#include "draw/draw_lookup.h"
#include "vehicle/vehicle_state.h"

// The sprite `k` places after `name` in ss_sprite_bank; -1 when the bank
// lacks the name or the place is no index (the scaled world sprite then
// draws "blank"). Frame numbers may come from a saved state.
static inline i32 ss_bank_sprite(const char* name, i32 k) {
  const u32 first = sprite_bank_find(ss_sprite_bank, name);
  const i64 index = (i64)first + k;
  return first == SPRITE_INDEX_NONE || index < 0 || index > 0x7FFFFFFF ? -1 : (i32)index;
}
