// A fixed-capacity pool of records addressed by generational 32-bit handles.
//
//     struct item_t { f32 x; u32 handle_word; };   // the record ends with its handle word
//     sparse_array<item_t> pool;
//     pool.create(64);                             // once; zero-filled storage, never moved
//     u32 h = pool.alloc();                        // FATAL when full; try_alloc answers 0 instead
//     if (item_t* it = pool.lookup(h)) pool.free(it);
//     pool.walk([](item_t* it) { ... });           // live records in slot order
//
// A handle is the generation in the high 16 bits and the slot index in the
// low 16; a value of 65535 or less is never a handle, 0 means none. One
// generation counter, 1 to 65535, serves every slot, so consecutive
// allocations get consecutive generations whatever slot they take. The
// handle word of a live slot holds its handle; that of a freed slot holds the
// index of the next freed slot (65535 ends the list), so a slot is live
// exactly when its word is above 65535. Only slots below `used` are looked at.
#pragma once

#include <stddef.h>
#include <string.h>

#include "core/allocator.h"
#include "core/log.h"
#include "core/types.h"

enum : u32 {
  SPARSE_ARRAY_NONE = 65535,  // end of the free list; any word up to it is no handle
  SPARSE_ARRAY_GENERATION_MAX = 65535,
};

template <typename T>
struct sparse_array {
  T* items;
  u32 capacity;
  u32 used;        // slots handed out since the last clear
  u32 count;       // live records
  u32 generation;  // stamped into the next handle; 1 to 65535
  u32 free_head;   // first freed slot, SPARSE_ARRAY_NONE for none

  static u32* word_of(T* item) { return &item->handle_word; }

  // Storage for `slots` records, zero-filled; kept until the program ends.
  void create(u32 slots) {
    static_assert(offsetof(T, handle_word) + sizeof(u32) == sizeof(T), "a pooled record ends with its handle word");
    items = (T*)allocator_alloc_zeroed(&g_default_allocator, (i32)(sizeof(T) * slots), (i32)alignof(T));
    capacity = slots;
    clear();
  }

  // Gives the storage back (a pool is otherwise kept until the program ends).
  void destroy() {
    allocator_free(&g_default_allocator, items);
    items = nullptr;
    capacity = 0;
    clear();
  }

  // Forgets every record at once; their bytes stay until the slots are reused.
  void clear() {
    used = 0;
    count = 0;
    generation = 1;
    free_head = SPARSE_ARRAY_NONE;
  }

  bool full() const { return free_head == SPARSE_ARRAY_NONE && used >= capacity; }

  // A new record's handle, the record zeroed up to its handle word; 0 when full.
  u32 try_alloc() {
    if (full()) return 0;
    u32 slot;
    if (free_head == SPARSE_ARRAY_NONE) {
      slot = used++;
    } else {
      slot = free_head;
      free_head = *word_of(&items[slot]);
    }
    u32 handle = generation << 16 | slot;
    generation = generation >= SPARSE_ARRAY_GENERATION_MAX ? 1 : generation + 1;
    ++count;
    memset((void*)&items[slot], 0, offsetof(T, handle_word));
    *word_of(&items[slot]) = handle;
    return handle;
  }

  // As try_alloc; a full pool stops the program.
  u32 alloc() {
    if (full()) {
      log_fatal(&g_log_default, "sparse_array", 12, 100, "sparse_array<T>::alloc() : out of items! [capacity = %d]",
                (i32)capacity);
    }
    return try_alloc();
  }

  // Returns the record's slot to the free list; a pointer outside the used
  // slots (the null of a failed look-up among them) is ignored.
  void free(T* item) {
    if (!item || item < items || item >= items + used) return;
    u32 slot = (u32)(item - items);
    *word_of(item) = free_head;
    --count;
    free_head = slot;
  }

  // The live record bearing exactly `handle`, or null.
  T* lookup(u32 handle) {
    if (handle <= SPARSE_ARRAY_NONE || (handle & 0xFFFF) >= used) return nullptr;
    T* item = &items[handle & 0xFFFF];
    return *word_of(item) == handle ? item : nullptr;
  }

  static bool live(T* item) { return *word_of(item) > SPARSE_ARRAY_NONE; }

  // Visits the live records in slot order; `used` is read again at each step,
  // so records allocated above the current slot during the walk are visited.
  template <typename F>
  void walk(F&& visit) {
    for (u32 i = 0; i < used; ++i) {
      if (live(&items[i])) visit(&items[i]);
    }
  }
};
