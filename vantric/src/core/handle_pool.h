// A fixed-capacity pool of 16-bit slot indices with a dense and a sparse array.
//
// The first `count` entries of dense are the live slots, the rest the free
// ones; sparse[s] is slot s's position in dense. Allocation and release are
// O(1) and a full pool yields HANDLE_POOL_NONE. The storage lives beside the
// header in the owner's record, so a pool costs no allocation:
//
//     struct { handle_pool_t pool; u16 storage[2 * 32]; } files;
//     handle_pool_init(&files.pool, files.storage, 32);
#pragma once

#include "core/types.h"

enum : u16 { HANDLE_POOL_NONE = 65535 };

struct handle_pool_t {
  u16 count;     // live slots
  u16 capacity;  // slots in all
  u16* dense;    // capacity entries
  u16* sparse;   // capacity entries
};

// Lays the pool on `storage` (2 x capacity u16); dense[i] = i, nothing live.
void handle_pool_init(handle_pool_t* pool, u16* storage, u16 capacity);

// A free slot, now live, or HANDLE_POOL_NONE when the pool is full.
u16 handle_pool_alloc(handle_pool_t* pool);

// Releases a live slot; a slot that is not live is ignored.
void handle_pool_free(handle_pool_t* pool, u16 slot);

bool handle_pool_is_live(const handle_pool_t* pool, u16 slot);
