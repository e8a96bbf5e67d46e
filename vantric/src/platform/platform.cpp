// The platform record and its folders, the window, the cursor lock and the
// platform clock, over SDL.
#include "platform/platform.h"

#include <SDL.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

platform_t s_platform;

// ---- the platform clock -------------------------------------------------------------

// Test seams; null means the real clock and sleep.
static platform_clock_fn s_clock_override;
static platform_sleep_fn s_sleep_override;

// Before platform_init the counter's own frequency, never a division by zero.
f64 platform_wall_seconds() {
  const f64 frequency = s_platform.timer_frequency > 0 ? s_platform.timer_frequency : (f64)SDL_GetPerformanceFrequency();
  return (f64)SDL_GetPerformanceCounter() / frequency - s_platform.start_time;
}

f64 platform_clock() {
  if (s_clock_override) return s_clock_override();
  return platform_wall_seconds();
}

namespace {
f64 cpu_seconds(clockid_t clock) {
  timespec t = {};
  clock_gettime(clock, &t);
  return (f64)t.tv_sec + (f64)t.tv_nsec * 1e-9;
}
}  // namespace

f64 platform_process_seconds() { return cpu_seconds(CLOCK_PROCESS_CPUTIME_ID); }
f64 platform_thread_seconds() { return cpu_seconds(CLOCK_THREAD_CPUTIME_ID); }

void platform_sleep(u32 milliseconds) {
  if (s_sleep_override) {
    s_sleep_override(milliseconds);
  } else {
    SDL_Delay(milliseconds);
  }
}

void platform_set_time_source(platform_clock_fn clock, platform_sleep_fn sleep) {
  s_clock_override = clock;
  s_sleep_override = sleep;
}

// ---- folders ------------------------------------------------------------------------

// The first "/.." that is a whole path component, or null.
static char* platform_find_parent_component(char* path) {
  for (char* p = strstr(path, "/.."); p; p = strstr(p + 1, "/..")) {
    if (p[3] == '/' || p[3] == '\0') return p;
  }
  return nullptr;
}

void platform_program_folder_from_path(char* path) {
  char* last = strrchr(path, '/');
  if (!last) {
    path[0] = '\0';  // a bare name has no folder
    return;
  }
  *last = '\0';
  // Each "/.." takes the component before it away; at the root it goes alone.
  for (char* up = platform_find_parent_component(path); up; up = platform_find_parent_component(path)) {
    char* start = up;  // back to the '/' that opens the component before it
    while (start > path) {
      if (*--start == '/') break;
    }
    memmove(start, up + 3, strlen(up + 3) + 1);
  }
}

static bool platform_is_folder(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates `path` and every missing folder above it; true when it is a folder.
static bool platform_make_folders(char* path) {
  for (char* p = path + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = '\0';
    bool made = mkdir(path, 0700) == 0 || errno == EEXIST;
    *p = '/';
    if (!made) return false;
  }
  if (mkdir(path, 0700) != 0 && errno != EEXIST) return false;
  return platform_is_folder(path);
}

// Writes a then b into `out` of `capacity` bytes; false, with `out` empty, when
// they do not fit.
static bool platform_join(char* out, size_t capacity, const char* a, const char* b) {
  int n = snprintf(out, capacity, "%s%s", a, b);
  if (n < 0 || (size_t)n >= capacity) {
    out[0] = '\0';
    return false;
  }
  return true;
}

static void platform_find_program_folder(platform_t* p) {
  // A path that fills the buffer may have been cut: no folder rather than a wrong one.
  ssize_t n = readlink("/proc/self/exe", p->program_folder, PLATFORM_PATH_CAPACITY);
  if (n <= 0 || n >= PLATFORM_PATH_CAPACITY) {
    p->program_folder[0] = '\0';
    return;
  }
  p->program_folder[n] = '\0';
  platform_program_folder_from_path(p->program_folder);
}

static void platform_find_app_data_folder(platform_t* p) {
  const char* data_home = getenv("XDG_DATA_HOME");
  const char* home = getenv("HOME");
  char* out = p->app_data_folder;
  bool named = false;
  if (data_home && data_home[0]) {
    named = platform_join(out, PLATFORM_PATH_CAPACITY, data_home, "");
  } else if (home && home[0]) {
    named = platform_join(out, PLATFORM_PATH_CAPACITY, home, "/.local/share");
  }
  if (named && platform_make_folders(out)) return;
  memcpy(out, p->program_folder, PLATFORM_PATH_CAPACITY);
}

static void platform_find_temp_folder(platform_t* p) {
  const char* tmpdir = getenv("TMPDIR");
  if (!tmpdir || !tmpdir[0]) tmpdir = "/tmp";
  const char* slash = tmpdir[strlen(tmpdir) - 1] == '/' ? "" : "/";
  if (!platform_join(p->temp_folder, sizeof(p->temp_folder), tmpdir, slash)) {
    memcpy(p->temp_folder, p->app_data_folder, PLATFORM_PATH_CAPACITY);
  }
}

// ---- start-up -----------------------------------------------------------------------

void platform_init() {
  platform_t* p = &s_platform;
  *p = platform_t{};
  p->timer_frequency = (f64)SDL_GetPerformanceFrequency();
  p->start_time = (f64)SDL_GetPerformanceCounter() / p->timer_frequency;
  platform_find_program_folder(p);
  platform_find_app_data_folder(p);
  platform_find_temp_folder(p);
}

bool platform_create_window(const char* title) { return platform_create_window_sized(title, 1280, 720); }

// Mesa's software rasterizer starts a thread for every processor, and while
// it draws a frame they all run: the program's own threads (the game's, the
// render thread, audio, video) then wait for a processor, for milliseconds in
// the middle of a tick. Unless LP_NUM_THREADS says otherwise it gets half the
// processors. It reads the variable when the display opens; other drivers
// never read it.
static void platform_limit_software_rasterizer() {
  if (getenv("LP_NUM_THREADS")) return;
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  char threads[24];
  snprintf(threads, sizeof threads, "%ld", processors >= 4 ? processors / 2 : 1);
  setenv("LP_NUM_THREADS", threads, 0);
}

bool platform_create_window_sized(const char* title, i32 width, i32 height) {
  platform_limit_software_rasterizer();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  // OpenGL-ready where the driver can be (the graphics backend makes its
  // context on this window); the dummy driver gets a plain window. The pixel
  // format is chosen when the window is made: 32-bit colour, 24-bit depth,
  // 8-bit stencil, double-buffered.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL);
  if (!window) window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_SHOWN);
  if (!window) return false;
  platform_t* p = &s_platform;
  p->window = window;
  SDL_GetWindowPosition(window, &p->placement.x, &p->placement.y);
  SDL_GetWindowSize(window, &p->placement.width, &p->placement.height);
  return true;
}

// ---- the cursor lock ----------------------------------------------------------------

void platform_centre_cursor() {
  SDL_Window* window = s_platform.window;
  if (!s_platform.cursor_lock || !window) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_WarpMouseInWindow(window, width / 2, height / 2);
}
