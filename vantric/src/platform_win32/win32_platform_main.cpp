// platform_main on Win32: the start-up sequence, the main loop and the
// shutdown order.
//
// Kept apart from the rest of the platform layer because it calls into the
// game (app_get_descriptor): only a program that runs platform_main links it.
#include "platform_win32/win32_platform.h"

#include <shellapi.h>

#include "core/log.h"
#include "input/input.h"

i32 platform_main(i32 argc, char** argv) {
  s_platform_hooks = platform_hooks_t{};
  s_platform_hooks.argc = argc;
  s_platform_hooks.argv = argv;
  platform_init();
  platform_test_clock_from_environment();
  s_app_desc = app_get_descriptor(argc, argv);
  if (!platform_create_window(s_app_desc->title)) {
    LOG_FATAL(g_log_default, "Cannot create the window (error %lu)", GetLastError());
  }
  DragAcceptFiles(s_platform.window, TRUE);
  input_init();
  s_app_desc->init(s_app_desc, argc, argv);

  while (!s_platform.quit) {
    if (platform_frame() == 0) platform_sleep(1);
  }

  s_app_desc->shutdown(s_app_desc);
  s_app_desc->final(s_app_desc);
  DragAcceptFiles(s_platform.window, FALSE);
  return 0;
}
