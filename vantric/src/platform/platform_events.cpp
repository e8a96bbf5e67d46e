// The message pump: SDL events become the message records of platform_msg.h,
// offered to the message hooks in table order.
//
// Keys and mouse motion arrive twice, as raw input (PLATFORM_WM_INPUT) and as
// the ordinary key and mouse messages, so each hook reads the form it wants.
// Typed text arrives as one PLATFORM_WM_CHAR per code point; an input
// method's composition as PLATFORM_WM_IME_COMPOSITION whenever it changes and
// PLATFORM_WM_IME_ENDCOMPOSITION once it is empty again. Files dropped
// together reach the hooks as one kind-6 record. Events with no message here
// are dropped.
#include <SDL.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"
#include "platform/platform_msg.h"

// ---- message records ----------------------------------------------------------------

static void platform_send(u32 message, u64 wparam, i64 lparam, u32 time) {
  platform_msg_t msg = {s_platform.window, message, wparam, lparam, time, {0, 0}};
  platform_send_to_hooks(PLATFORM_HOOK_MESSAGE, &msg);
}

static i64 platform_pointer(const void* record) { return (i64)(intptr_t)record; }

// Signed client x in bits 0-15, y in bits 16-31.
static i64 platform_point(i32 x, i32 y) { return (i64)((u32)(u16)x | (u32)(u16)y << 16); }

static u64 platform_mouse_flags(u32 buttons) {
  static const struct {
    u32 sdl;
    u64 flag;
  } FLAGS[] = {
      {SDL_BUTTON_LMASK, PLATFORM_MK_LBUTTON},   {SDL_BUTTON_RMASK, PLATFORM_MK_RBUTTON},
      {SDL_BUTTON_MMASK, PLATFORM_MK_MBUTTON},   {SDL_BUTTON_X1MASK, PLATFORM_MK_XBUTTON1},
      {SDL_BUTTON_X2MASK, PLATFORM_MK_XBUTTON2},
  };
  u64 flags = 0;
  for (const auto& f : FLAGS) {
    if (buttons & f.sdl) flags |= f.flag;
  }
  return flags;
}

// ---- keyboard and text --------------------------------------------------------------

static void platform_key(const SDL_KeyboardEvent* e) {
  bool pressed = e->type == SDL_KEYDOWN;
  u32 scancode = (u32)e->keysym.scancode;
  platform_raw_input_t raw = {PLATFORM_RAW_KEYBOARD, scancode, pressed ? 1u : 0u, 0, 0};
  platform_send(PLATFORM_WM_INPUT, 0, platform_pointer(&raw), e->timestamp);
  platform_send(pressed ? PLATFORM_WM_KEYDOWN : PLATFORM_WM_KEYUP, scancode, 0, e->timestamp);
}

// The code point of the UTF-8 sequence at s, or -1 for a byte that starts no
// valid sequence; *length is the bytes consumed (1 for an invalid byte).
static i32 platform_utf8_decode(const u8* s, i32* length) {
  static const u32 SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
  u32 c = s[0];
  i32 n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  *length = 1;
  if (n == 0) return -1;
  u32 cp = n == 1 ? c : c & (0x7Fu >> n);
  for (i32 k = 1; k < n; ++k) {
    if ((s[k] & 0xC0) != 0x80) return -1;  // also stops at the terminating NUL
    cp = cp << 6 | (s[k] & 0x3F);
  }
  if (cp < SMALLEST[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  *length = n;
  return (i32)cp;
}

static void platform_text(const SDL_TextInputEvent* e) {
  const u8* text = (const u8*)e->text;
  i32 i = 0;
  while (i < (i32)sizeof(e->text) && text[i]) {
    i32 length = 1;
    i32 cp = platform_utf8_decode(text + i, &length);
    if (cp >= 0) platform_send(PLATFORM_WM_CHAR, (u64)cp, 0, e->timestamp);
    i += length;
  }
}

// SDL reports the composition whole at every change; an empty one means it ended.
static void platform_text_editing(const SDL_TextEditingEvent* e) {
  char text[sizeof e->text + 1];
  memcpy(text, e->text, sizeof e->text);
  text[sizeof e->text] = '\0';
  if (!text[0]) {
    platform_send(PLATFORM_WM_IME_ENDCOMPOSITION, 0, 0, e->timestamp);
    return;
  }
  platform_ime_composition_t composition = {text, e->start, e->length};
  platform_send(PLATFORM_WM_IME_COMPOSITION, 0, platform_pointer(&composition), e->timestamp);
}

// ---- mouse and touch ----------------------------------------------------------------

static void platform_mouse_motion(const SDL_MouseMotionEvent* e) {
  platform_raw_input_t raw = {PLATFORM_RAW_MOUSE, 0, 0, e->xrel, e->yrel};
  platform_send(PLATFORM_WM_INPUT, 0, platform_pointer(&raw), e->timestamp);
  s_platform.mouse_buttons = e->state;
  platform_send(PLATFORM_WM_MOUSEMOVE, platform_mouse_flags(e->state), platform_point(e->x, e->y), e->timestamp);
}

static void platform_mouse_button(const SDL_MouseButtonEvent* e) {
  // Down and up messages of SDL buttons 1-5, and the X-button number of wparam's high word.
  static const struct {
    u32 down, up;
    u64 xbutton;
  } BUTTONS[] = {
      {PLATFORM_WM_LBUTTONDOWN, PLATFORM_WM_LBUTTONUP, 0}, {PLATFORM_WM_MBUTTONDOWN, PLATFORM_WM_MBUTTONUP, 0},
      {PLATFORM_WM_RBUTTONDOWN, PLATFORM_WM_RBUTTONUP, 0}, {PLATFORM_WM_XBUTTONDOWN, PLATFORM_WM_XBUTTONUP, 1},
      {PLATFORM_WM_XBUTTONDOWN, PLATFORM_WM_XBUTTONUP, 2},
  };
  if (e->button < 1 || e->button > 5) return;
  bool pressed = e->type == SDL_MOUSEBUTTONDOWN;
  if (pressed) {
    s_platform.mouse_buttons |= SDL_BUTTON(e->button);
  } else {
    s_platform.mouse_buttons &= ~SDL_BUTTON(e->button);
  }
  const auto& b = BUTTONS[e->button - 1];
  u64 wparam = platform_mouse_flags(s_platform.mouse_buttons) | b.xbutton << 16;
  platform_send(pressed ? b.down : b.up, wparam, platform_point(e->x, e->y), e->timestamp);
}

static void platform_mouse_wheel(const SDL_MouseWheelEvent* e) {
  i32 notches = e->direction == SDL_MOUSEWHEEL_FLIPPED ? -e->y : e->y;
  if (notches > 273) notches = 273;  // 120 a notch must fit in 16 signed bits
  if (notches < -273) notches = -273;
  u64 wparam = (u64)(u16)(i16)(notches * 120) << 16 | platform_mouse_flags(s_platform.mouse_buttons);
  platform_send(PLATFORM_WM_MOUSEWHEEL, wparam, 0, e->timestamp);
}

static void platform_finger(const SDL_TouchFingerEvent* e) {
  u32 message = e->type == SDL_FINGERDOWN ? PLATFORM_WM_POINTERDOWN
                : e->type == SDL_FINGERUP ? PLATFORM_WM_POINTERUP
                                          : PLATFORM_WM_POINTERUPDATE;
  int width = 0, height = 0;
  if (s_platform.window) SDL_GetWindowSize(s_platform.window, &width, &height);
  // SDL gives positions as fractions of the window.
  platform_pointer_info_t info = {(i32)(u16)e->fingerId, (i32)(e->x * (f32)width), (i32)(e->y * (f32)height)};
  platform_send(message, (u64)info.pointer_id, platform_pointer(&info), e->timestamp);
}

// ---- window and devices -------------------------------------------------------------

static void platform_window_event(const SDL_WindowEvent* e) {
  if (e->event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    platform_send(PLATFORM_WM_SIZE, 0, platform_point(e->data1, e->data2), e->timestamp);
  } else if (e->event == SDL_WINDOWEVENT_FOCUS_LOST) {
    platform_send(PLATFORM_WM_KILLFOCUS, 0, 0, e->timestamp);
  }
}

// ---- dropped files ------------------------------------------------------------------

// Paths of one drop (SDL's strings, freed after delivery).
struct platform_drop_list_t {
  char** paths;
  u32 count;
  u32 capacity;
};

static void platform_drop_add(platform_drop_list_t* list, char* path) {
  if (!path || !path[0]) {
    SDL_free(path);  // a file without a name is left out
    return;
  }
  if (list->count == list->capacity) {
    u32 capacity = list->capacity ? list->capacity * 2 : 8;
    char** grown = (char**)realloc(list->paths, capacity * sizeof(char*));
    if (!grown) {
      SDL_free(path);
      return;
    }
    list->paths = grown;
    list->capacity = capacity;
  }
  list->paths[list->count++] = path;
}

static void platform_drop_deliver(platform_drop_list_t* list) {
  if (list->count == 0) return;
  platform_drop_files_t record = {list->count, list->paths};
  platform_send_to_hooks(PLATFORM_HOOK_DROP_FILES, &record);
  for (u32 i = 0; i < list->count; ++i) SDL_free(list->paths[i]);
  list->count = 0;
}

// ---- the pump -----------------------------------------------------------------------

void platform_pump_messages() {
  // A drop's files come together, ended by SDL_DROPCOMPLETE; whatever is
  // still collected when the queue runs dry is delivered then.
  platform_drop_list_t drop = {};
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        platform_key(&e.key);
        break;
      case SDL_TEXTINPUT:
        platform_text(&e.text);
        break;
      case SDL_TEXTEDITING:
        platform_text_editing(&e.edit);
        break;
      case SDL_MOUSEMOTION:
        platform_mouse_motion(&e.motion);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        platform_mouse_button(&e.button);
        break;
      case SDL_MOUSEWHEEL:
        platform_mouse_wheel(&e.wheel);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        platform_finger(&e.tfinger);
        break;
      case SDL_WINDOWEVENT:
        platform_window_event(&e.window);
        break;
      case SDL_JOYDEVICEADDED:
      case SDL_CONTROLLERDEVICEADDED:
        platform_send(PLATFORM_WM_DEVICECHANGE, PLATFORM_DBT_DEVICEARRIVAL, 0, e.common.timestamp);
        break;
      case SDL_JOYDEVICEREMOVED:
      case SDL_CONTROLLERDEVICEREMOVED:
        platform_send(PLATFORM_WM_DEVICECHANGE, PLATFORM_DBT_DEVICEREMOVECOMPLETE, 0, e.common.timestamp);
        break;
      case SDL_DROPFILE:
        platform_drop_add(&drop, e.drop.file);
        break;
      case SDL_DROPTEXT:
        SDL_free(e.drop.file);
        break;
      case SDL_DROPCOMPLETE:
        platform_drop_deliver(&drop);
        break;
      case SDL_QUIT:
        platform_send(PLATFORM_WM_QUIT, 0, 0, e.common.timestamp);
        s_platform.quit = 1;
        break;
      default:
        break;
    }
  }
  platform_drop_deliver(&drop);
  free(drop.paths);
}
