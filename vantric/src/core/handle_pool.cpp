/*
 * Allocation and release move the live/free boundary `count` through dense; release also swaps the
 * slot across it and updates sparse, so neither has to search.
 */
#include "core/handle_pool.h"

void handle_pool_init(handle_pool_t* pool, u16* storage, u16 capacity) {
  pool->count = 0;
  pool->capacity = capacity;
  pool->dense = storage;
  pool->sparse = storage + capacity;
  for (u16 i = 0; i < capacity; ++i) {
    pool->dense[i] = i;
    pool->sparse[i] = i;
  }
}

u16 handle_pool_alloc(handle_pool_t* pool) {
  if (pool->count >= pool->capacity) return HANDLE_POOL_NONE;
  return pool->dense[pool->count++];
}

bool handle_pool_is_live(const handle_pool_t* pool, u16 slot) {
  return slot < pool->capacity && pool->sparse[slot] < pool->count && pool->dense[pool->sparse[slot]] == slot;
}

void handle_pool_free(handle_pool_t* pool, u16 slot) {
  if (!handle_pool_is_live(pool, slot)) return;
  u16 position = pool->sparse[slot];
  // Freeing slot 0 from dense {0, 1, 2} with count 3 gives {2, 1, 0} and count 2, so the next
  // allocation returns 0 again.
  u16 last = pool->dense[--pool->count];
  pool->dense[position] = last;
  pool->sparse[last] = position;
  pool->dense[pool->count] = slot;
  pool->sparse[slot] = pool->count;
}
