// The platform layer: the process's one window, the fixed-step main loop, the
// table of message hooks, the platform clock and the small window and system
// services the game calls.
//
// platform_main runs the program's whole life: it creates the window, starts
// input, hands control to the game through its descriptor (app_desc.h) and
// calls platform_frame until the quit flag is set. A frame runs the ticks that
// are due, 1/60 s each and never more than two after a stall, then draws once;
// before every tick it pumps the window system's events, offering each as a
// message record (platform_msg.h) to every hook in table order.
//
//     platform_add_message_hook(audio_message_hook, nullptr);
//     s_platform.quit = 1;  // the loop ends after the frame that is running
//
// Two forms implement it: over SDL2 (platform/) and, in the Windows build,
// over Win32 (platform_win32/, which also handles the size/move loop); the
// hook table and the frame loop (platform_loop.cpp) are shared. Only the
// platform record differs between them.
//
// Everything here runs on the main thread. The simulation never reads the
// platform clock: it only ever sees the fixed step.
#pragma once

#include "core/types.h"
#include "platform/app_desc.h"

struct SDL_Window;
struct ifaddrs;

// ---- message hooks ------------------------------------------------------------------

enum { PLATFORM_HOOK_CAPACITY = 8 };

// kind is PLATFORM_HOOK_MESSAGE (data: platform_msg_t*) or PLATFORM_HOOK_DROP_FILES
// (data: platform_drop_files_t*); hooks ignore kinds they do not handle.
typedef void (*platform_hook_fn)(u32 kind, void* data, void* user);

struct platform_hook_t {
  platform_hook_fn fn;
  void* user;
};

struct platform_hooks_t {
  i32 argc;  // the command line as the process entry received it
  char** argv;
  platform_hook_t hooks[PLATFORM_HOOK_CAPACITY];
  i32 count;
};

extern platform_hooks_t s_platform_hooks;

// Appends {fn, user} to the table: 0, or -1 when the table is full (the hook is
// refused and an error logged on the DEFAULT channel).
i32 platform_add_message_hook(platform_hook_fn fn, void* user);

// Removes every entry whose function is fn; later entries keep their order.
void platform_remove_message_hook(platform_hook_fn fn);

// Offers one record to every hook in table order.
void platform_send_to_hooks(u32 kind, void* data);

// ---- the platform record ------------------------------------------------------------

enum { PLATFORM_PATH_CAPACITY = 260 };

enum : u32 {
  PLATFORM_WINDOWED = 0,
  PLATFORM_MAXIMISED = 1,
  PLATFORM_FULLSCREEN = 2,
};

#ifdef _WIN32
struct HWND__;

// The window-placement record of the window system (WINDOWPLACEMENT), field
// for field; kept here so this header needs no system header.
struct platform_placement_t {
  u32 length, flags, show_command;
  i32 min_x, min_y;
  i32 max_x, max_y;
  i32 left, top, right, bottom;  // the restored window's rectangle
};

struct platform_t {
  HWND__* window;
  u32 window_style;                // 0xCA0000 until the window exists, then the window's own
  u32 window_ex_style;
  platform_placement_t placement;  // taken when the window is shown and before each switch to full screen
  u32 window_mode;                 // PLATFORM_WINDOWED, _MAXIMISED or _FULLSCREEN

  // The platform clock: seconds = counter / timer_frequency - start_time.
  f64 timer_frequency;
  f64 start_time;

  // The timer that keeps frames running through a modal size/move loop, and
  // the last size message held back meanwhile (its lparam; 0 when none).
  u64 size_move_timer;
  u64 held_size;

  char program_folder[PLATFORM_PATH_CAPACITY];   // the folder of the running program, no final '\'
  char app_data_folder[PLATFORM_PATH_CAPACITY];  // the roaming application-data folder, else the program folder
  char temp_folder[PLATFORM_PATH_CAPACITY + 1];  // the system's temporary folder, with a final '\'

  u8 quit;         // set to end the main loop; the game sets it directly
  u8 in_frame;     // set while the size/move timer runs a frame
  u8 cursor_lock;  // while set the frame loop centres the cursor before every tick

  // Frame loop: the time of the previous frame and the time not yet ticked.
  u8 frame_started;
  f64 frame_last_time;
  f64 frame_accumulator;

  // The OpenGL backend's device context and context (HDC, HGLRC), null until it made them.
  void* device_context;
  void* gl_context;
};
#else
// Where the window sits in windowed mode: client-area position and size.
struct platform_placement_t {
  i32 x, y;
  i32 width, height;
};

struct platform_t {
  SDL_Window* window;
  platform_placement_t placement;  // taken when the window is shown and whenever it leaves windowed mode
  u32 window_mode;                 // PLATFORM_WINDOWED, _MAXIMISED or _FULLSCREEN

  // The platform clock: seconds = counter / timer_frequency - start_time.
  f64 timer_frequency;
  f64 start_time;

  char program_folder[PLATFORM_PATH_CAPACITY];   // the folder of the running program, no final '/'
  char app_data_folder[PLATFORM_PATH_CAPACITY];  // $XDG_DATA_HOME or ~/.local/share, else the program folder
  char temp_folder[PLATFORM_PATH_CAPACITY + 1];  // $TMPDIR or /tmp, with a final '/'

  u8 quit;         // set to end the main loop; the game sets it directly
  u8 cursor_lock;  // while set the frame loop centres the cursor before every tick

  // Frame loop: the time of the previous frame and the time not yet ticked.
  u8 frame_started;
  f64 frame_last_time;
  f64 frame_accumulator;

  u32 mouse_buttons;  // the buttons held (an SDL button mask), for the mouse messages' flags
};
#endif

extern platform_t s_platform;
extern app_desc_t* s_app_desc;

// ---- start-up and the main loop -----------------------------------------------------

// The whole life of the program; returns 0.
i32 platform_main(i32 argc, char** argv);

// Resets s_platform and fills the clock and the three folders.
void platform_init();

// Creates the window: a 1280x720 client area titled `title`, at (0, 0), made
// for OpenGL where the video driver offers it. The video driver is SDL's
// choice, or SDL_VIDEODRIVER's (offscreen and dummy run without a display).
// Mesa's software rasterizer gets half the processors, unless LP_NUM_THREADS
// is set. Returns false when no window could be made.
bool platform_create_window(const char* title);


// The same with a client area of `width` x `height`: for tools and benchmarks
// whose drawing surface must have that size from the start (SDL's offscreen
// driver keeps the surface it made when the window is resized).
bool platform_create_window_sized(const char* title, i32 width, i32 height);

// One pass of the loop: 1 when at least one tick ran (the draw ran too), 0
// when no tick was due.
i32 platform_frame();

// Drains the window system's events, offering each to the hooks as message
// records; dropped files go as one kind-6 record. A quit request reaches the
// hooks as PLATFORM_WM_QUIT and sets the quit flag. platform_frame calls it
// before every tick.
void platform_pump_messages();

// Moves the cursor to the centre of the window when the cursor lock is set;
// platform_frame calls it before every tick.
void platform_centre_cursor();

// ---- memory -------------------------------------------------------------------------

enum : u64 { PLATFORM_LARGE_PAGE_BYTES = 2u << 20 };

// Asks for the whole large pages inside [block, block + bytes) to be backed by
// large pages when first touched, for blocks read and written all over every
// frame, where small pages cost a translation miss at almost every step. The
// bytes and their zeroing are as before; where the system has no large pages
// nothing changes. Each touched large page takes PLATFORM_LARGE_PAGE_BYTES of
// memory at once, so this is for blocks used throughout, not for reserves.
void platform_prefer_large_pages(void* block, u64 bytes);

// Gives the system back the free memory the heap keeps, in every thread's
// arena (loading frees much more than play ever allocates again). Takes some
// milliseconds over a large heap: for the end of a loading phase.
void platform_trim_heap();

// ---- the platform clock -------------------------------------------------------------

typedef f64 (*platform_clock_fn)();
typedef void (*platform_sleep_fn)(u32 milliseconds);

// Seconds since platform_init: the time the program runs on. Modules that
// pace themselves by time (videos, caches, the frame loop) read this; under
// the test clock it is the ticks run so far, at 1/60 s each.
f64 platform_clock();

// Seconds since platform_init on the wall clock (before it, since some
// moment of the system's), whatever the platform clock follows: for
// measuring how long work takes, never for pacing it.
f64 platform_wall_seconds();

// Processor seconds since the process started: of every thread of the
// process, and of the calling thread alone. For reports, never for the game.
f64 platform_process_seconds();
f64 platform_thread_seconds();

// Sleeps about `milliseconds`: the main loop's pause when no tick was due.
void platform_sleep(u32 milliseconds);

// Replaces the clock and the sleep (tests drive the loop with these); null
// restores the real one.
void platform_set_time_source(platform_clock_fn clock, platform_sleep_fn sleep);

// The test clock: with it, each pass of the main loop runs exactly one tick
// and draws once, the platform clock advances by that tick, and the loop
// never waits for time. The program then plays (videos and logos included)
// in ticks, only as fast as the machine allows, so the same inputs on the
// same ticks give the same run on any machine under any load. The main loop
// turns it on when the environment variable VANTRIC_TEST_CLOCK is set to
// anything but "0"; tests may turn it on and off directly (off restores the
// real clock).
#define PLATFORM_TEST_CLOCK_VARIABLE "VANTRIC_TEST_CLOCK"
void platform_use_test_clock(bool on);
bool platform_test_clock();
void platform_test_clock_from_environment();

// Cuts the program's path at its last '/' and folds every "/.." with the
// folder before it, in place: "/games/bin/../game/prog" becomes "/games/game".
// On Windows the separator is '\': "D:\games\bin\..\game\prog.exe" becomes
// "D:\games\game".
void platform_program_folder_from_path(char* path);

// ---- window modes and system queries ------------------------------------------------

// Switches the window to PLATFORM_WINDOWED (any value but 1 and 2),
// _MAXIMISED or _FULLSCREEN (borderless, covering its monitor). Going back to
// windowed restores the position and size it had before. Asking for the
// current mode changes nothing.
void platform_set_fullscreen(i32 mode);

// The size of the monitor that holds the window: width in the low 32 bits,
// height in the high 32; 0 when it cannot be read.
u64 platform_monitor_size();

// The window's client size: width in the low 32 bits, height in the high 32;
// 0 without a window.
u64 platform_client_size();

// The desktop's clipboard: set it to `text` (false when the system refuses),
// or read its text ("" when empty or unreadable; valid until the next read).
bool platform_set_clipboard_text(const char* text);
const char* platform_clipboard_text();

// Resizes the window's client area to width x height without moving the window.
void platform_set_client_size(u32 width, u32 height);

// Shows (non-zero) or hides the cursor; asks the window system only when the
// cursor's visibility differs from the request.
void platform_show_cursor(u8 show);

// Whether the window is in front (it has the keyboard focus); false without a window.
bool platform_window_in_front();

// Replaces the window-in-front answer (tests drive it with this); null restores the window system's.
typedef bool (*platform_focus_fn)();
void platform_set_focus_source(platform_focus_fn source);

// Facts and commands by number; selectors not listed return 0.
enum : u32 {
  PLATFORM_QUERY_WINDOW = 0,           // the SDL_Window*
  PLATFORM_QUERY_IPV4 = 4,             // const char*: the machine's own IPv4 address, "127.0.0.1" when none
  PLATFORM_QUERY_TEMP_FOLDER = 5,      // const char*: s_platform.temp_folder
  PLATFORM_QUERY_WORKING_SET = 6,      // resident bytes of this process, 0 on failure
  PLATFORM_QUERY_PHYSICAL_MEMORY = 7,  // total physical memory in bytes, 0 on failure
  PLATFORM_QUERY_SHOW_CURSOR = 9,
  PLATFORM_QUERY_HIDE_CURSOR = 10,
  PLATFORM_QUERY_LOCK_CURSOR = 11,  // centre the cursor before every tick
  PLATFORM_QUERY_UNLOCK_CURSOR = 12,
  PLATFORM_QUERY_CONFINE_CURSOR = 13,  // keep the cursor inside the window
  PLATFORM_QUERY_RELEASE_CURSOR = 14,
};
u64 platform_query(u32 selector);

// The IPv4 address selector 4 reports, chosen from an interface list: the
// first address of an interface that is up whose text is neither "0.0.0.0"
// nor "127.0.0.1", else "127.0.0.1". `out` has room for `capacity` bytes.
void platform_pick_ipv4(const ifaddrs* interfaces, char* out, i32 capacity);

struct platform_local_time_t {
  u8 second;     // 0-59 (60 in a leap second)
  u8 minute;     // 0-59
  u8 hour;       // 0-23
  u8 day;        // day of the month, 1-31
  u8 month;      // 1-12
  u8 weekday;    // 1-7, Sunday 1
  u16 year_day;  // 1-366
  u16 year;      // e.g. 2024
};

// Fills `out` from the current local time: 0, or -1 when the local time cannot
// be computed; 0 without effect when `out` is null.
i32 platform_local_time(platform_local_time_t* out);

// The same for a given calendar time (seconds since 1970, UTC).
i32 platform_local_time_at(i64 seconds, platform_local_time_t* out);
