// The projectile pool's derived lookups, shared by the pool, the hit test and
// the update pass; none of it is streamed.
#pragma once

#include "core/types.h"
#include "vehicle/vehicle_state.h"

// Per type, the slots that may hold a live projectile of that type, in slot
// order and each once. An entry whose record has since been freed or refilled
// is skipped by its reader; every live record is listed under its type.
struct bullets_index_t {
  i16 slots[BULLET_TYPE_COUNT][BULLET_CAPACITY];
  i32 count[BULLET_TYPE_COUNT];
  i32 free_hint;  // every slot below it is in use
  u8 valid;       // the lists hold every live record
  u8 plain;       // tests: walk every slot instead
};

extern bullets_index_t s_bullets_index;

// Rebuilds the lists from the records when they were forgotten.
void bullets_index_ensure();
