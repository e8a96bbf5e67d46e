// Advice to the system about the program's memory: how its large blocks are
// used, and the free memory the heap keeps, given back.
#include <malloc.h>

#include "platform/platform.h"

// Windows backs a block with large pages only when it is allocated for them,
// under a privilege the program does not ask for: the advice changes nothing.
void platform_prefer_large_pages(void*, u64) {}

// The C runtime hands its free heap blocks back.
void platform_trim_heap() { _heapmin(); }
