// platform_query (system facts and cursor commands by number) and the local
// date and time, over Win32 and Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform_win32/win32_platform.h"

#include <psapi.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

// ---- system facts -------------------------------------------------------------------

// Shared by every caller and overwritten by each call.
static char s_ipv4_text[32];

// The first address of the host name that is neither empty, "0.0.0.0" nor
// "127.0.0.1"; "127.0.0.1" when none is.
static const char* platform_own_ipv4() {
  snprintf(s_ipv4_text, sizeof s_ipv4_text, "%s", "127.0.0.1");
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(1, 1), &wsa) != 0) return s_ipv4_text;
  char host[256];
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* addresses = nullptr;
  if (gethostname(host, sizeof host) == 0 && getaddrinfo(host, nullptr, &hints, &addresses) == 0) {
    char text[sizeof s_ipv4_text];
    for (const addrinfo* a = addresses; a; a = a->ai_next) {
      const sockaddr_in* address = (const sockaddr_in*)a->ai_addr;
      if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
      if (text[0] && strcmp(text, "0.0.0.0") != 0 && strcmp(text, "127.0.0.1") != 0) {
        memcpy(s_ipv4_text, text, sizeof text);
        break;
      }
    }
    freeaddrinfo(addresses);
  }
  WSACleanup();
  return s_ipv4_text;
}

static u64 platform_working_set() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return (u64)counters.WorkingSetSize;
}

static u64 platform_physical_memory() {
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return (u64)status.ullTotalPhys;
}

// The window system keeps a show counter: ask it only when the cursor's
// visibility differs from the request, so the counter never drifts. The
// cursor shows while the counter is 0 or more; it is read by moving it up and
// back (GetCursorInfo's showing flag can lag behind ShowCursor under Wine).
static bool platform_cursor_showing() {
  const int count = ShowCursor(TRUE);
  ShowCursor(FALSE);
  return count - 1 >= 0;
}

void platform_show_cursor(u8 show) {
  if (platform_cursor_showing() != (show != 0)) ShowCursor(show ? TRUE : FALSE);
}

static platform_focus_fn s_focus_override;

void platform_set_focus_source(platform_focus_fn source) { s_focus_override = source; }

bool platform_window_in_front() {
  if (s_focus_override) return s_focus_override();
  return s_platform.window && GetForegroundWindow() == s_platform.window;
}

// ---- queries ------------------------------------------------------------------------

u64 platform_query(u32 selector) {
  platform_t* p = &s_platform;
  switch (selector) {
    case PLATFORM_QUERY_WINDOW:
      return (u64)(uintptr_t)p->window;
    case PLATFORM_QUERY_IPV4:
      return (u64)(uintptr_t)platform_own_ipv4();
    case PLATFORM_QUERY_TEMP_FOLDER:
      return (u64)(uintptr_t)p->temp_folder;
    case PLATFORM_QUERY_WORKING_SET:
      return platform_working_set();
    case PLATFORM_QUERY_PHYSICAL_MEMORY:
      return platform_physical_memory();
    case PLATFORM_QUERY_SHOW_CURSOR:
      platform_show_cursor(1);
      return 0;
    case PLATFORM_QUERY_HIDE_CURSOR:
      platform_show_cursor(0);
      return 0;
    case PLATFORM_QUERY_LOCK_CURSOR:
      p->cursor_lock = 1;
      return 0;
    case PLATFORM_QUERY_UNLOCK_CURSOR:
      p->cursor_lock = 0;
      return 0;
    case PLATFORM_QUERY_CONFINE_CURSOR: {
      RECT r;
      if (p->window && GetWindowRect(p->window, &r)) ClipCursor(&r);
      return 0;
    }
    case PLATFORM_QUERY_RELEASE_CURSOR:
      ClipCursor(nullptr);
      return 0;
    default:
      return 0;
  }
}

// ---- local time ---------------------------------------------------------------------

i32 platform_local_time_at(i64 seconds, platform_local_time_t* out) {
  if (!out) return 0;
  time_t t = (time_t)seconds;
  struct tm local;
  if (localtime_s(&local, &t) != 0) return -1;
  out->second = (u8)local.tm_sec;
  out->minute = (u8)local.tm_min;
  out->hour = (u8)local.tm_hour;
  out->day = (u8)local.tm_mday;
  out->month = (u8)(local.tm_mon + 1);
  out->weekday = (u8)(local.tm_wday + 1);
  out->year_day = (u16)(local.tm_yday + 1);
  out->year = (u16)(local.tm_year + 1900);
  return 0;
}

i32 platform_local_time(platform_local_time_t* out) { return platform_local_time_at((i64)time(nullptr), out); }

// ---- clipboard ----------------------------------------------------------------------

bool platform_set_clipboard_text(const char* text) {
  if (!text) text = "";
  const i32 units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (units <= 0 || !OpenClipboard((HWND)s_platform.window)) return false;
  bool set = false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)units * sizeof(wchar_t));
  if (block) {
    wchar_t* wide = (wchar_t*)GlobalLock(block);
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, units);
    GlobalUnlock(block);
    EmptyClipboard();
    set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    if (!set) GlobalFree(block);  // the clipboard owns it only once it is set
  }
  CloseClipboard();
  return set;
}

const char* platform_clipboard_text() {
  static char* s_clipboard;  // the last read, UTF-8
  free(s_clipboard);
  s_clipboard = nullptr;
  if (!OpenClipboard((HWND)s_platform.window)) return "";
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* wide = (const wchar_t*)GlobalLock(block)) {
      const i32 bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
      if (bytes > 0 && (s_clipboard = (char*)malloc((size_t)bytes))) {
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, s_clipboard, bytes, nullptr, nullptr);
      }
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return s_clipboard ? s_clipboard : "";
}
