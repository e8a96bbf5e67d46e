/*
 * Answers with the window already there, or creates one that needs no display.
 */
#include "gl_test_window.h"

#include <stdlib.h>

#include "platform/platform.h"

bool gl_test_window() {
  if (platform_query(PLATFORM_QUERY_WINDOW) != 0) return true;
  // SDL reads this variable when its video starts, so it is set before platform_init.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  platform_init();
  return platform_create_window("orrin GL test");
}
