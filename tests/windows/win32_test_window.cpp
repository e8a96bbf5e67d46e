/*
 * Makes the window once and keeps it for later callers.
 */
#include "win32_test_window.h"

#include "platform/platform.h"

bool win32_test_window() {
  if (s_platform.window) return true;
  platform_init();
  return platform_create_window("orrin Windows test");
}
