// The platform record and its folders, the window class and window, the
// window procedure, the message pump, the cursor lock and the platform clock,
// over Win32.
#include "platform_win32/win32_platform.h"

#include <shellapi.h>
#include <shlobj.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform_msg.h"
#include "platform_win32/win32_input_messages.h"

platform_t s_platform;

// Hooks read window messages as platform_msg_t: it must be the MSG itself.
static_assert(sizeof(MSG) == sizeof(platform_msg_t), "a message record is a MSG");
static_assert(offsetof(MSG, message) == offsetof(platform_msg_t, message), "MSG layout");
static_assert(offsetof(MSG, wParam) == offsetof(platform_msg_t, wparam), "MSG layout");
static_assert(offsetof(MSG, lParam) == offsetof(platform_msg_t, lparam), "MSG layout");
static_assert(offsetof(MSG, time) == offsetof(platform_msg_t, time), "MSG layout");
static_assert(offsetof(MSG, pt) == offsetof(platform_msg_t, point), "MSG layout");
static_assert(sizeof(WINDOWPLACEMENT) == sizeof(platform_placement_t), "the placement is a WINDOWPLACEMENT");

// ---- the platform clock -------------------------------------------------------------

// Test seams; null means the real clock and sleep.
static platform_clock_fn s_clock_override;
static platform_sleep_fn s_sleep_override;

static f64 platform_counter() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return (f64)counter.QuadPart;
}

// Before platform_init the counter's own frequency, never a division by zero.
f64 platform_wall_seconds() {
  f64 frequency = s_platform.timer_frequency;
  if (frequency <= 0) {
    LARGE_INTEGER counts;
    QueryPerformanceFrequency(&counts);
    frequency = (f64)counts.QuadPart;
  }
  return platform_counter() / frequency - s_platform.start_time;
}

f64 platform_clock() {
  if (s_clock_override) return s_clock_override();
  return platform_wall_seconds();
}

// FILETIME's 100-nanosecond units of the kernel and user times, in seconds.
static f64 platform_cpu_seconds(const FILETIME& kernel, const FILETIME& user) {
  const u64 k = (u64)kernel.dwHighDateTime << 32 | kernel.dwLowDateTime;
  const u64 u = (u64)user.dwHighDateTime << 32 | user.dwLowDateTime;
  return (f64)(k + u) * 1e-7;
}

f64 platform_process_seconds() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
  return platform_cpu_seconds(kernel, user);
}

f64 platform_thread_seconds() {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
  return platform_cpu_seconds(kernel, user);
}

void platform_sleep(u32 milliseconds) {
  if (s_sleep_override) {
    s_sleep_override(milliseconds);
  } else {
    Sleep(milliseconds);
  }
}

void platform_set_time_source(platform_clock_fn clock, platform_sleep_fn sleep) {
  s_clock_override = clock;
  s_sleep_override = sleep;
}

// ---- folders ------------------------------------------------------------------------

// The first "\.." that is a whole path component, or null.
static char* platform_find_parent_component(char* path) {
  for (char* p = strstr(path, "\\.."); p; p = strstr(p + 1, "\\..")) {
    if (p[3] == '\\' || p[3] == '\0') return p;
  }
  return nullptr;
}

void platform_program_folder_from_path(char* path) {
  char* last = strrchr(path, '\\');
  if (!last) {
    path[0] = '\0';  // a bare name has no folder
    return;
  }
  *last = '\0';
  // Each "\.." takes the component before it away; with none before it, the folding stops.
  for (char* up = platform_find_parent_component(path); up; up = platform_find_parent_component(path)) {
    char* start = up;
    while (start > path && *--start != '\\') {
    }
    if (*start != '\\') break;
    memmove(start, up + 3, strlen(up + 3) + 1);
  }
}

static bool platform_is_folder(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static void platform_find_program_folder(platform_t* p) {
  // A path that fills the buffer may have been cut: no folder rather than a wrong one.
  DWORD n = GetModuleFileNameA(nullptr, p->program_folder, PLATFORM_PATH_CAPACITY);
  if (n == 0 || n >= PLATFORM_PATH_CAPACITY) {
    p->program_folder[0] = '\0';
    return;
  }
  platform_program_folder_from_path(p->program_folder);
}

static void platform_find_app_data_folder(platform_t* p) {
  char* out = p->app_data_folder;
  if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, out) == S_OK &&
      (platform_is_folder(out) || CreateDirectoryA(out, nullptr))) {
    return;
  }
  memcpy(out, p->program_folder, PLATFORM_PATH_CAPACITY - 1);
  out[PLATFORM_PATH_CAPACITY - 1] = '\0';
}

static void platform_find_temp_folder(platform_t* p) {
  if (GetTempPathA(sizeof p->temp_folder, p->temp_folder) == 0) {
    memcpy(p->temp_folder, p->app_data_folder, PLATFORM_PATH_CAPACITY);
  }
}

// ---- start-up -----------------------------------------------------------------------

void platform_init() {
  platform_t* p = &s_platform;
  *p = platform_t{};
  p->window_style = PLATFORM_WINDOW_STYLE;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  p->timer_frequency = (f64)frequency.QuadPart;
  p->start_time = platform_counter() / p->timer_frequency;
  platform_find_program_folder(p);
  platform_find_app_data_folder(p);
  platform_find_temp_folder(p);
}

bool platform_create_window(const char* title) { return platform_create_window_sized(title, 1280, 720); }

bool platform_create_window_sized(const char* title, i32 width, i32 height) {
  platform_t* p = &s_platform;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  RECT rect = {0, 0, width, height};
  AdjustWindowRect(&rect, p->window_style, FALSE);

  WNDCLASSEXA window_class = {};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  window_class.lpfnWndProc = platform_window_proc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(101));
  window_class.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
  window_class.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  window_class.lpszClassName = title;
  RegisterClassExA(&window_class);

  HWND window = CreateWindowExA(0, title, title, p->window_style, 0, 0, rect.right - rect.left,
                                rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
  if (!window) return false;
  ShowWindow(window, SW_SHOWDEFAULT);
  p->placement.length = sizeof(WINDOWPLACEMENT);
  GetWindowPlacement(window, (WINDOWPLACEMENT*)&p->placement);
  p->window_style = (u32)GetWindowLongA(window, GWL_STYLE);
  p->window_ex_style = (u32)GetWindowLongA(window, GWL_EXSTYLE);
  p->window = window;
  platform_register_raw_input(window);
  return true;
}

// ---- the window procedure -----------------------------------------------------------

// Offers a message the window procedure received to the hooks; such records
// carry no time and no point.
static void platform_forward(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG msg = {window, message, wparam, lparam, 0, {0, 0}};
  platform_send_to_hooks(PLATFORM_HOOK_MESSAGE, &msg);
}

// One kind-6 record for a drop: the files whose names could be read.
static void platform_drop_files(HDROP drop) {
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  // The names go into one block: a drop of many long paths must not exhaust the stack.
  size_t bytes = 0;
  for (UINT i = 0; i < count; ++i) {
    UINT length = DragQueryFileA(drop, i, nullptr, 0);
    if (length) bytes += length + 1;
  }
  char** paths = (char**)malloc(count * sizeof(char*) + bytes + 1);
  if (!paths) return;
  char* text = (char*)(paths + count);
  platform_drop_files_t record = {0, paths};
  for (UINT i = 0; i < count; ++i) {
    UINT length = DragQueryFileA(drop, i, nullptr, 0);
    if (length == 0) continue;
    if (DragQueryFileA(drop, i, text, length + 1) == 0) continue;
    paths[record.count++] = text;
    text += length + 1;
  }
  platform_send_to_hooks(PLATFORM_HOOK_DROP_FILES, &record);
  free(paths);
}

LRESULT CALLBACK platform_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  platform_t* p = &s_platform;
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    case WM_SIZE:
      // During a size/move loop only the last size counts; it goes out when the loop ends.
      if (p->size_move_timer) {
        p->held_size = (u64)lparam;
      } else {
        platform_forward(window, message, wparam, lparam);
        p->held_size = 0;
      }
      break;
    case WM_KILLFOCUS:
    case WM_DEVICECHANGE:
      platform_forward(window, message, wparam, lparam);
      break;
    case WM_SYSKEYDOWN:
      // F10 and Alt alone would enter the window menu and stall the loop.
      if (wparam == VK_F10 || wparam == VK_MENU) return 0;
      break;
    case WM_ENTERSIZEMOVE:
      p->size_move_timer = SetTimer(nullptr, 0, 1, platform_size_move_timer);
      break;
    case WM_EXITSIZEMOVE:
      KillTimer(nullptr, (UINT_PTR)p->size_move_timer);
      p->size_move_timer = 0;
      if (p->held_size) {
        platform_forward(window, WM_SIZE, 0, (LPARAM)p->held_size);
        p->held_size = 0;
      }
      break;
    case WM_DROPFILES:
      platform_drop_files((HDROP)wparam);
      DragFinish((HDROP)wparam);
      break;
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION: {
      MSG record;
      if (platform_ime_message(window, message, lparam, &record)) {
        platform_send_to_hooks(PLATFORM_HOOK_MESSAGE, &record);
      }
      break;
    }
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

void CALLBACK platform_size_move_timer(HWND, UINT, UINT_PTR, DWORD) {
  platform_t* p = &s_platform;
  if (p->in_frame) return;
  p->in_frame = 1;
  platform_frame();
  p->in_frame = 0;
}

// ---- the pump and the cursor lock -----------------------------------------------------

void platform_pump_messages() {
  MSG msg, record;
  // Wide messages: typed characters arrive as UTF-16.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (platform_translate_message(&msg, &record)) platform_send_to_hooks(PLATFORM_HOOK_MESSAGE, &record);
    if (msg.message == WM_QUIT) s_platform.quit = 1;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void platform_centre_cursor() {
  RECT rect;
  if (!s_platform.cursor_lock || !GetWindowRect(s_platform.window, &rect)) return;
  SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}
