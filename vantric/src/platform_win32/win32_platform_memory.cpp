// Advice to the system about how the program's large blocks are used.
#include "platform/platform.h"

// Windows backs a block with large pages only when it is allocated for them,
// under a privilege the program does not ask for: the advice changes nothing.
void platform_prefer_large_pages(void*, u64) {}
