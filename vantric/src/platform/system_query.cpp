// platform_query (system facts and cursor commands by number) and the local
// date and time.
#include <SDL.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"

// ---- system facts -------------------------------------------------------------------

void platform_pick_ipv4(const ifaddrs* interfaces, char* out, i32 capacity) {
  for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
    // An interface without an address has a null ifa_addr, so that test comes before the family is
    // read. Interfaces that are down are passed over too.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    const sockaddr_in* address = (const sockaddr_in*)i->ifa_addr;
    if (!inet_ntop(AF_INET, &address->sin_addr, out, (socklen_t)capacity)) continue;
    // The first address to pass wins, in list order. A rejected one stays in `out` until the next
    // candidate or the fallback overwrites it.
    if (out[0] && strcmp(out, "0.0.0.0") != 0 && strcmp(out, "127.0.0.1") != 0) return;
  }
  // Reached for a null list as well, so the caller gets the loopback address rather than leftover
  // text.
  snprintf(out, (size_t)capacity, "%s", "127.0.0.1");
}

// Shared by every caller and overwritten by each call.
static char s_ipv4_text[32];

static const char* platform_own_ipv4() {
  ifaddrs* interfaces = nullptr;
  // After a failure the pointer is not to be relied on. Null makes the pick fall through to
  // loopback and skips freeifaddrs.
  if (getifaddrs(&interfaces) != 0) interfaces = nullptr;
  platform_pick_ipv4(interfaces, s_ipv4_text, (i32)sizeof(s_ipv4_text));
  if (interfaces) freeifaddrs(interfaces);
  return s_ipv4_text;
}

static u64 platform_working_set() {
  FILE* f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long size = 0, resident = 0;
  int read = fscanf(f, "%llu %llu", &size, &resident);
  fclose(f);
  long page = sysconf(_SC_PAGESIZE);
  // statm counts pages, and its second field is the resident set: 2560 pages of 4096 bytes give
  // 10485760. A short read or an unknown page size gives 0.
  return read == 2 && page > 0 ? (u64)resident * (u64)page : 0;
}

static u64 platform_physical_memory() {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return 0;
  // totalram counts blocks of mem_unit bytes. Both are widened first so the product is formed in
  // 64 bits.
  return (u64)info.totalram * (u64)info.mem_unit;
}

// ---- queries ------------------------------------------------------------------------

u64 platform_query(u32 selector) {
  platform_t* p = &s_platform;
  // Pointers travel as integers in the u64. The cursor commands return 0, and so does an unknown
  // selector, so the result doesn't tell them apart.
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
      // Only records the wish; no cursor moves here.
      p->cursor_lock = 1;
      return 0;
    case PLATFORM_QUERY_UNLOCK_CURSOR:
      p->cursor_lock = 0;
      return 0;
    case PLATFORM_QUERY_CONFINE_CURSOR:
      if (p->window) SDL_SetWindowMouseGrab(p->window, SDL_TRUE);
      return 0;
    case PLATFORM_QUERY_RELEASE_CURSOR:
      if (p->window) SDL_SetWindowMouseGrab(p->window, SDL_FALSE);
      return 0;
    default:
      return 0;
  }
}

// ---- local time ---------------------------------------------------------------------

i32 platform_local_time_at(i64 seconds, platform_local_time_t* out) {
  // A null `out` gives 0, the same as success; -1 means the time could not be converted.
  if (!out) return 0;
  time_t t = (time_t)seconds;
  struct tm local;
  if (!localtime_r(&t, &local)) return -1;
  out->second = (u8)local.tm_sec;
  out->minute = (u8)local.tm_min;
  out->hour = (u8)local.tm_hour;
  out->day = (u8)local.tm_mday;
  // struct tm counts months, weekdays and days of the year from 0 and years from 1900: January
  // becomes 1, Sunday 1, and tm_year 124 becomes 2024.
  out->month = (u8)(local.tm_mon + 1);
  out->weekday = (u8)(local.tm_wday + 1);
  out->year_day = (u16)(local.tm_yday + 1);
  out->year = (u16)(local.tm_year + 1900);
  return 0;
}

i32 platform_local_time(platform_local_time_t* out) { return platform_local_time_at((i64)time(nullptr), out); }

void platform_show_cursor(u8 show) {
  const i32 want = show ? SDL_ENABLE : SDL_DISABLE;
  // SDL_QUERY reads the current state without changing it, so SDL is called again only for a real
  // change.
  if (SDL_ShowCursor(SDL_QUERY) != want) SDL_ShowCursor(want);
}

static platform_focus_fn s_focus_override;

// Null hands the question back to SDL's window flags.
void platform_set_focus_source(platform_focus_fn source) { s_focus_override = source; }

bool platform_window_in_front() {
  if (s_focus_override) return s_focus_override();
  return s_platform.window && (SDL_GetWindowFlags(s_platform.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// ---- clipboard ----------------------------------------------------------------------

bool platform_set_clipboard_text(const char* text) { return SDL_SetClipboardText(text ? text : "") == 0; }

// The returned text lasts until the next call, which frees it; a caller that needs it longer must
// copy it.
const char* platform_clipboard_text() {
  static char* s_clipboard;  // SDL's copy of the last read
  SDL_free(s_clipboard);
  s_clipboard = SDL_GetClipboardText();
  // The literal is never stored in s_clipboard, so SDL_free only gets SDL's own memory or null.
  return s_clipboard ? s_clipboard : "";
}
