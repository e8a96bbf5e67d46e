// The particle system's fixed pools: records with 32-bit generational handles
// (generation in the high 16 bits, slot in the low 16; 0xFFFF or less is no
// handle), each record ending in its own handle word, freed slots on a free
// list whose head is reused first. The generation counter belongs to the pool
// and keeps running across resets, so a handle issued before a reset never
// resolves afterwards.
#pragma once

#include <string.h>

#include "core/types.h"

template <typename T, u32 N>
struct particle_pool_t {
  static constexpr u32 NONE = 0xFFFFFFFF;

  T records[N];
  u32 next_free[N];
  u32 free_head = NONE;
  u32 high_water = 0;  // slots at or above it were never used since the last reset
  u32 live = 0;
  u16 generation = 0;

  // A zeroed record with a fresh handle, or null when all N are live.
  T* alloc() {
    if (live >= N) return nullptr;
    u32 slot;
    if (free_head != NONE) {
      slot = free_head;
      free_head = next_free[slot];
    } else {
      slot = high_water++;
    }
    if (++generation == 0) generation = 1;
    T* r = &records[slot];
    memset((void*)r, 0, sizeof *r);
    r->handle = (u32)generation << 16 | slot;
    ++live;
    return r;
  }

  T* get(u32 handle) {
    if (handle <= 0xFFFF) return nullptr;
    u32 slot = handle & 0xFFFF;
    if (slot >= high_water || records[slot].handle != handle) return nullptr;
    return &records[slot];
  }

  void release(T* r) {
    u32 slot = r->handle & 0xFFFF;
    r->handle = 0;
    next_free[slot] = free_head;
    free_head = slot;
    --live;
  }

  void reset() {
    for (u32 i = 0; i < high_water; ++i) records[i].handle = 0;
    free_head = NONE;
    high_water = 0;
    live = 0;
  }
};
