// A pool in the state stream: its header, its live records with their
// handles and its free chain, so that every handle held elsewhere names the
// same record after a load.
//
//     state_sync_pool(s, &s_hero_pool, HERO_POOL_CAPACITY, hero_serialize);
//
// Stream: u32 capacity, u32 high-water mark, u32 live count, u32 generation,
// u32 free head (65535 none); then per live slot in slot order its u32 handle
// and its record's stream; then the word of every free slot in chain order.
// A read refuses a capacity other than the pool's own, a mark or count above
// it, a generation outside 1-65535, a handle word of 65535 or less, a slot at
// or above the mark or not above the slot before it, and a free chain that leaves the used
// slots, meets a live or visited slot, runs longer than the capacity or does
// not hold exactly the free slots. The check pass reads records into one
// scratch record; the read, which runs only after the check passed, reads
// them straight into their slots.
#pragma once

#include <string.h>

#include "game_common/sparse_array.h"
#include "state/state_stream.h"

enum : u32 { STATE_POOL_CAPACITY_MAX = 2048 };  // slots a pool stream can name

// `record` streams one record: a function, or a lambda that the compiler can inline.
template <typename T, typename F>
void state_sync_pool(state_stream_t* s, sparse_array<T>* pool, u32 fixed_capacity, F record) {
  u32 header[5] = {pool->capacity, pool->used, pool->count, pool->generation, pool->free_head};
  state_sync(s, header, (i32)sizeof header);
  if (s->mode == STATE_WRITE) {
    for (u32 i = 0; i < pool->used && !s->overflow; ++i) {
      T* item = &pool->items[i];
      if (!sparse_array<T>::live(item)) continue;
      state_sync(s, &item->handle_word, 4);
      record(s, item);
    }
    u32 link = pool->free_head;
    for (u32 steps = 0; link != SPARSE_ARRAY_NONE && link < pool->used && steps < pool->capacity; ++steps) {
      state_sync(s, &pool->items[link].handle_word, 4);
      link = pool->items[link].handle_word;
    }
    return;
  }

  const u32 capacity = header[0], used = header[1], count = header[2], generation = header[3];
  const u32 free_head = header[4];
  if (!state_check(s, capacity == fixed_capacity && capacity <= STATE_POOL_CAPACITY_MAX && used <= capacity &&
                          count <= used && generation >= 1 && generation <= SPARSE_ARRAY_GENERATION_MAX &&
                          (free_head == SPARSE_ARRAY_NONE || free_head < used))) {
    return;
  }
  if (state_committing(s)) {
    if (!pool->items) pool->create(fixed_capacity);
    pool->used = used, pool->count = count, pool->generation = generation, pool->free_head = free_head;
  }

  // 1 live, 2 on the free chain.
  u8 taken[STATE_POOL_CAPACITY_MAX] = {};
  static T scratch;
  for (u32 n = 0, next_slot = 0; n < count; ++n) {
    u32 handle = 0;
    state_sync(s, &handle, 4);
    const u32 slot = handle & 0xFFFF;
    if (!state_check(s, handle > SPARSE_ARRAY_NONE && slot < used && slot >= next_slot)) return;
    taken[slot] = 1;
    next_slot = slot + 1;
    T* target = state_committing(s) ? &pool->items[slot] : &scratch;
    target->handle_word = handle;  // the record stream checks its own handle against it
    record(s, target);
    if (s->overflow) return;
  }

  u32 link = free_head, chained = 0;
  while (link != SPARSE_ARRAY_NONE) {
    if (!state_check(s, link < used && !taken[link] && chained < capacity)) return;
    taken[link] = 2;
    ++chained;
    u32 next = 0;
    state_sync(s, &next, 4);
    if (s->overflow) return;
    if (state_committing(s)) pool->items[link].handle_word = next;
    link = next;
  }
  state_check(s, chained == used - count);
}
