// Advice to the system about the program's memory: how its large blocks are
// used, and the free memory the heap keeps, given back.
#include <malloc.h>
#include <stdint.h>
#include <sys/mman.h>

#include "platform/platform.h"

void platform_prefer_large_pages(void* block, u64 bytes) {
  const uintptr_t large = PLATFORM_LARGE_PAGE_BYTES;
  const uintptr_t begin = ((uintptr_t)block + large - 1) & ~(large - 1);
  const uintptr_t end = ((uintptr_t)block + bytes) & ~(large - 1);
  // Advice only: a system without large pages keeps the block as it is.
  if (end > begin) madvise((void*)begin, end - begin, MADV_HUGEPAGE);
}

void platform_trim_heap() { malloc_trim(0); }
