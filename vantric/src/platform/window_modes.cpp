// Window modes (windowed, maximised, borderless full screen) and the size of
// the window's monitor.
//
// The windowed placement is taken whenever the window leaves windowed mode,
// so coming back restores its position and size exactly: SDL alone keeps the
// full-screen size on some drivers.
#include <SDL.h>

#include "platform/platform.h"

static void platform_take_placement(platform_t* p) {
  SDL_GetWindowPosition(p->window, &p->placement.x, &p->placement.y);
  SDL_GetWindowSize(p->window, &p->placement.width, &p->placement.height);
}

void platform_set_fullscreen(i32 mode) {
  platform_t* p = &s_platform;
  if ((u32)mode == p->window_mode) return;
  if (p->window) {
    if (p->window_mode == PLATFORM_WINDOWED) platform_take_placement(p);
    if (mode == PLATFORM_FULLSCREEN) {
      SDL_SetWindowFullscreen(p->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (mode == PLATFORM_MAXIMISED) {
      SDL_MaximizeWindow(p->window);
    } else {
      SDL_SetWindowFullscreen(p->window, 0);
      SDL_RestoreWindow(p->window);
      SDL_SetWindowSize(p->window, p->placement.width, p->placement.height);
      SDL_SetWindowPosition(p->window, p->placement.x, p->placement.y);
    }
  }
  p->window_mode = (u32)mode;
}

u64 platform_monitor_size() {
  // The window's display, else the first one.
  i32 display = s_platform.window ? SDL_GetWindowDisplayIndex(s_platform.window) : 0;
  SDL_Rect bounds;
  if (display < 0) display = 0;
  if (SDL_GetDisplayBounds(display, &bounds) != 0) return 0;
  return (u64)(u32)bounds.w | (u64)(u32)bounds.h << 32;
}

u64 platform_client_size() {
  if (!s_platform.window) return 0;
  i32 w = 0, h = 0;
  SDL_GetWindowSize(s_platform.window, &w, &h);
  if (w < 0 || h < 0) return 0;
  return (u64)(u32)w | (u64)(u32)h << 32;
}

void platform_set_client_size(u32 width, u32 height) {
  if (s_platform.window) SDL_SetWindowSize(s_platform.window, (i32)width, (i32)height);
}
