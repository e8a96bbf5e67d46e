// Window messages as the platform hands them to message hooks.
//
// The platform turns its window system's events into records of one layout
// with the classic window-message numbers, so every hook (input, graphics,
// audio, the game) reads one format whatever drives the window. Hooks are
// called with kind PLATFORM_HOOK_MESSAGE and a platform_msg_t, or with kind
// PLATFORM_HOOK_DROP_FILES and a platform_drop_files_t.
//
// Messages with data of their own carry a pointer to it in lparam:
// PLATFORM_WM_INPUT points to a platform_raw_input_t, the pointer messages
// to a platform_pointer_info_t. Those records live only during the hook call.
#pragma once

#include "core/types.h"

// Hook kinds.
enum : u32 {
  PLATFORM_HOOK_MESSAGE = 0,
  PLATFORM_HOOK_PAUSE = 1,   // understood by the audio module; the platform never sends it
  PLATFORM_HOOK_RESUME = 2,  // likewise
  PLATFORM_HOOK_TEST_TICK = 3,  // sent after every tick under the test clock (data: null)
  PLATFORM_HOOK_DROP_FILES = 6,
};

struct platform_msg_t {
  void* window;
  u32 message;
  u64 wparam;
  i64 lparam;
  u32 time;
  struct {
    i32 x, y;
  } point;
};

// Message numbers.
enum : u32 {
  PLATFORM_WM_DESTROY = 0x0002,
  PLATFORM_WM_SIZE = 0x0005,  // lparam: client width in bits 0-15, height in bits 16-31
  PLATFORM_WM_KILLFOCUS = 0x0008,
  PLATFORM_WM_QUIT = 0x0012,
  PLATFORM_WM_INPUT = 0x00FF,  // lparam: platform_raw_input_t*
  PLATFORM_WM_KEYDOWN = 0x0100,
  PLATFORM_WM_KEYUP = 0x0101,
  PLATFORM_WM_CHAR = 0x0102,  // wparam: one Unicode code point
  PLATFORM_WM_SYSKEYDOWN = 0x0104,
  PLATFORM_WM_SYSKEYUP = 0x0105,
  PLATFORM_WM_IME_STARTCOMPOSITION = 0x010D,  // not sent: the first composition message starts one
  PLATFORM_WM_IME_ENDCOMPOSITION = 0x010E,    // the composition was committed or abandoned
  PLATFORM_WM_IME_COMPOSITION = 0x010F,       // lparam: platform_ime_composition_t*
  PLATFORM_WM_MOUSEMOVE = 0x0200,  // lparam: signed x in bits 0-15, y in 16-31; wparam: PLATFORM_MK_* flags
  PLATFORM_WM_LBUTTONDOWN = 0x0201,
  PLATFORM_WM_LBUTTONUP = 0x0202,
  PLATFORM_WM_LBUTTONDBLCLK = 0x0203,
  PLATFORM_WM_RBUTTONDOWN = 0x0204,
  PLATFORM_WM_RBUTTONUP = 0x0205,
  PLATFORM_WM_RBUTTONDBLCLK = 0x0206,
  PLATFORM_WM_MBUTTONDOWN = 0x0207,
  PLATFORM_WM_MBUTTONUP = 0x0208,
  PLATFORM_WM_MBUTTONDBLCLK = 0x0209,
  PLATFORM_WM_MOUSEWHEEL = 0x020A,  // wparam: signed delta (120 a notch) in bits 16-31, PLATFORM_MK_* in 0-15
  PLATFORM_WM_XBUTTONDOWN = 0x020B,  // wparam bits 16-31: 1 for the first extra button, 2 for the second
  PLATFORM_WM_XBUTTONUP = 0x020C,
  PLATFORM_WM_XBUTTONDBLCLK = 0x020D,
  PLATFORM_WM_DEVICECHANGE = 0x0219,  // wparam: PLATFORM_DBT_*
  PLATFORM_WM_DROPFILES = 0x0233,
  PLATFORM_WM_POINTERUPDATE = 0x0245,  // wparam bits 0-15: pointer id; lparam: platform_pointer_info_t*
  PLATFORM_WM_POINTERDOWN = 0x0246,
  PLATFORM_WM_POINTERUP = 0x0247,
};

// Mouse-button flags of wparam.
enum : u64 {
  PLATFORM_MK_LBUTTON = 0x0001,
  PLATFORM_MK_RBUTTON = 0x0002,
  PLATFORM_MK_MBUTTON = 0x0010,
  PLATFORM_MK_XBUTTON1 = 0x0020,
  PLATFORM_MK_XBUTTON2 = 0x0040,
};

// Device-change codes of wparam.
enum : u64 {
  PLATFORM_DBT_DEVNODES_CHANGED = 0x0007,
  PLATFORM_DBT_DEVICEARRIVAL = 0x8000,
  PLATFORM_DBT_DEVICEREMOVECOMPLETE = 0x8004,
};

// Raw keyboard and mouse input, the payload of PLATFORM_WM_INPUT.
enum : u32 {
  PLATFORM_RAW_MOUSE = 0,
  PLATFORM_RAW_KEYBOARD = 1,
};

struct platform_raw_input_t {
  u32 type;      // PLATFORM_RAW_MOUSE or PLATFORM_RAW_KEYBOARD
  u32 scancode;  // keyboard: the USB HID usage of the key (SDL scancodes use the same numbers)
  u32 pressed;   // keyboard: 1 down, 0 up
  i32 dx, dy;    // mouse: relative motion
};

// One touch or pen contact, the payload of the pointer messages.
struct platform_pointer_info_t {
  i32 pointer_id;
  i32 x, y;  // client pixels
};

// The input method's composition, the payload of PLATFORM_WM_IME_COMPOSITION:
// text the user is still composing. What is committed arrives as PLATFORM_WM_CHAR.
struct platform_ime_composition_t {
  const char* text;      // UTF-8, NUL-terminated
  i32 cursor;            // code points before the cursor
  i32 selection_length;  // code points selected from the cursor
};

// The kind-6 record: paths valid only during the hook call.
struct platform_drop_files_t {
  u32 count;
  char** paths;
};
