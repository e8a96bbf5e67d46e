// The default and object allocators, and module heaps over the block heap.
#include "core/allocator.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "mspace.h"

// Sends each request through a record of two function pointers and a user pointer, with a null
// record standing for the malloc one. The two built-in records keep no state and ignore the
// alignment argument. Module heaps are thin wrappers over an mspace.
static void* default_allocator_alloc(void*, i32 size, i32) { return malloc((size_t)(size > 0 ? size : 0)); }
static void default_allocator_free(void*, void* block) { free(block); }

static void* object_allocator_alloc(void*, i32 size, i32) {
  // A negative size becomes 0 instead of wrapping to a huge size_t, and nothrow turns failure into
  // null, as with malloc.
  return ::operator new((size_t)(size > 0 ? size : 0), std::nothrow);
}
static void object_allocator_free(void*, void* block) { ::operator delete(block); }

allocator_t g_default_allocator = {nullptr, default_allocator_alloc, default_allocator_free};
allocator_t g_object_allocator = {nullptr, object_allocator_alloc, object_allocator_free};

void* allocator_alloc(allocator_t* allocator, i32 size, i32 alignment) {
  allocator = allocator_or_default(allocator);
  return allocator->alloc(allocator->user, size, alignment);
}

void* allocator_alloc_zeroed(allocator_t* allocator, i32 size, i32 alignment) {
  allocator = allocator_or_default(allocator);
  const size_t bytes = (size_t)(size > 0 ? size : 0);
  // Chosen by the record's address, so a copy of the default record takes the memset path below.
  if (allocator == &g_default_allocator) return calloc(1, bytes);  // its 16-byte alignment, as malloc's
  void* block = allocator->alloc(allocator->user, size, alignment);
  if (block) memset(block, 0, bytes);
  return block;
}

// Pass the record that allocated the block; nothing here checks the match.
void allocator_free(allocator_t* allocator, void* block) {
  allocator = allocator_or_default(allocator);
  allocator->free(allocator->user, block);
}

// The final 0 creates the mspace without its own lock, so callers must serialize access.
heap_t* heap_create(void* block, u64 size) { return create_mspace_with_base(block, (size_t)size, 0); }

void heap_destroy(heap_t* heap) {
  if (heap) destroy_mspace(heap);
}

void* heap_alloc(heap_t* heap, u64 size, u64 alignment) {
  if (!heap) return nullptr;
  // Alignment 8 or 16 takes the plain path; 32 needs memalign.
  return alignment > 16 ? mspace_memalign(heap, (size_t)alignment, (size_t)size) : mspace_malloc(heap, (size_t)size);
}

void heap_free(heap_t* heap, void* block) {
  if (heap) mspace_free(heap, block);
}

void heap_shrink(heap_t* heap, void* block, u64 size) {
  if (heap) mspace_shrink(heap, block, (size_t)size);
}

u64 heap_largest_free(heap_t* heap) { return heap ? mspace_largest_free(heap) : 0; }
