// Window modes (windowed, maximised, borderless full screen over the
// monitor) and the sizes of the window and its monitor, over Win32.
//
// Full screen keeps the windowed style and placement in the platform record,
// so going back restores the window's exact position, size and caption.
#include "platform_win32/win32_platform.h"

// Returns early when `mode` is already recorded, because a repeated full-screen request would save
// the full-screen placement over the windowed one.
void platform_set_fullscreen(i32 mode) {
  platform_t* p = &s_platform;
  if ((u32)mode == p->window_mode) return;
  HWND window = p->window;
  if (mode == PLATFORM_FULLSCREEN) {
    // Win32 requires the length before the call; SetWindowPlacement later reads it back from the
    // same record.
    p->placement.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(window, (WINDOWPLACEMENT*)&p->placement);
    if (p->window_style == 0 || p->window_ex_style == 0) {
      p->window_style = (u32)GetWindowLongA(window, GWL_STYLE);
      p->window_ex_style = (u32)GetWindowLongA(window, GWL_EXSTYLE);
    }
    // Built from the saved style, which stays unchanged for the way back: a saved 0x00CA0000 loses
    // its caption bits and becomes 0x800A0000.
    SetWindowLongA(window, GWL_STYLE, (LONG)((p->window_style & ~(u32)(WS_CAPTION | WS_THICKFRAME)) | WS_POPUP));
    SetWindowLongA(window, GWL_EXSTYLE, (LONG)((p->window_ex_style & ~(u32)WS_EX_WINDOWEDGE) | WS_EX_TOPMOST));
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& r = monitor.rcMonitor;
    // Monitor coordinates span the whole desktop, so left and top can be non-zero or negative on a
    // second monitor. SWP_FRAMECHANGED makes the new style's frame take effect.
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    ShowWindow(window, SW_MAXIMIZE);
  } else if (mode == PLATFORM_MAXIMISED) {
    SendMessageA(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else {
    SetWindowLongA(window, GWL_STYLE, (LONG)p->window_style);
    SetWindowLongA(window, GWL_EXSTYLE, (LONG)p->window_ex_style);
    ShowWindow(window, SW_SHOWNORMAL);
    SetWindowPlacement(window, (const WINDOWPLACEMENT*)&p->placement);
  }
  p->window_mode = (u32)mode;
}

u64 platform_monitor_size() {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  RECT r;
  if (GetMonitorInfoA(MonitorFromWindow(s_platform.window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    r = monitor.rcMonitor;
  } else if (!GetWindowRect(GetDesktopWindow(), &r)) {
    return 0;
  }
  // Width in the low 32 bits, height in the high: 1920x1080 gives 0x0000043800000780.
  return (u64)(u32)(r.right - r.left) | (u64)(u32)(r.bottom - r.top) << 32;
}

// Packed like the monitor size; 0 when there is no window or the call fails.
u64 platform_client_size() {
  RECT r;
  if (!s_platform.window || !GetClientRect(s_platform.window, &r)) return 0;
  return (u64)(u32)(r.right - r.left) | (u64)(u32)(r.bottom - r.top) << 32;
}

void platform_set_client_size(u32 width, u32 height) {
  HWND window = s_platform.window;
  if (!window) return;
  RECT r = {0, 0, (LONG)width, (LONG)height};
  // Grows the rectangle outwards by the current style's frame, so left and top can turn negative
  // and the outer size must be taken as differences.
  AdjustWindowRectEx(&r, (DWORD)GetWindowLongA(window, GWL_STYLE), FALSE, (DWORD)GetWindowLongA(window, GWL_EXSTYLE));
  SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}
