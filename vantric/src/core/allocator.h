// Allocator records and module heaps.
//
// Modules never call the runtime heap directly for long-lived data: they take
// an allocator_t, and a null allocator pointer means g_default_allocator. The
// large modules lay a heap (heap_t) on one block they own and wrap it in an
// allocator of their own, taking their lock around the heap calls.
#pragma once

#include "core/types.h"

struct allocator_t {
  void* user;
  void* (*alloc)(void* user, i32 size, i32 alignment);
  void (*free)(void* user, void* block);
};

// The runtime heap (malloc and free; its 16-byte alignment serves every request).
extern allocator_t g_default_allocator;

// The allocator of objects made with the global operator new and delete.
extern allocator_t g_object_allocator;

// `allocator`, or the default allocator when it is null.
static inline allocator_t* allocator_or_default(allocator_t* allocator) {
  return allocator ? allocator : &g_default_allocator;
}

void* allocator_alloc(allocator_t* allocator, i32 size, i32 alignment);
void allocator_free(allocator_t* allocator, void* block);

// As allocator_alloc, the block zero-filled. From the runtime heap a large
// block comes as pages the system gives zeroed, left untouched until used,
// so a pool that is mostly empty costs no page of memory.
void* allocator_alloc_zeroed(allocator_t* allocator, i32 size, i32 alignment);

// A module heap: a heap laid on a block the module supplies.
typedef void heap_t;

// Lays a heap on `size` bytes at `block`; null for sizes of 1024 or less.
// Destroying the heap never frees the block: that stays the caller's job.
heap_t* heap_create(void* block, u64 size);
void heap_destroy(heap_t* heap);
void* heap_alloc(heap_t* heap, u64 size, u64 alignment);
void heap_free(heap_t* heap, void* block);

// Returns the tail of a block behind its first `size` bytes to the heap.
void heap_shrink(heap_t* heap, void* block, u64 size);

// The largest request heap_alloc can grant now (alignment 16 or less).
u64 heap_largest_free(heap_t* heap);
