// The Win32 input messages in the platform's message records: raw keyboard
// and mouse input (WM_INPUT) becomes a platform_raw_input_t with the key's USB
// HID usage, key messages carry that usage in wparam, typed UTF-16 becomes
// one PLATFORM_WM_CHAR per code point, the IME's composition a
// platform_ime_composition_t and pointer messages a platform_pointer_info_t.
#include "platform_win32/win32_input_messages.h"

#include <imm.h>
#include <string.h>

#include "input/scancodes.h"
#include "platform/platform_msg.h"

// ---- keys ----------------------------------------------------------------------------

// HID usages of the set-1 make codes, without and with the E0 prefix; 0 for none.
static const u8 k_make_code_usages[128] = {
    0,   41,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  45,  46,  42,  43,   // 0x00
    20,  26,  8,   21,  23,  28,  24,  12,  18,  19,  47,  48,  40,  224, 4,   22,   // 0x10
    7,   9,   10,  11,  13,  14,  15,  51,  52,  53,  225, 49,  29,  27,  6,   25,   // 0x20
    5,   17,  16,  54,  55,  56,  229, 85,  226, 44,  57,  58,  59,  60,  61,  62,   // 0x30
    63,  64,  65,  66,  67,  83,  71,  95,  96,  97,  86,  92,  93,  94,  87,  89,   // 0x40
    90,  91,  98,  99,  0,   0,   100, 68,  69,  0,   0,   0,   0,   0,   0,   0,    // 0x50
    0,   0,   0,   0,   104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 0,    // 0x60
    136, 0,   0,   135, 0,   0,   0,   0,   0,   138, 0,   139, 0,   137, 0,   0,    // 0x70
};

static u32 platform_extended_usage(u32 make_code) {
  switch (make_code) {
    case 0x1C: return INPUT_SC_KP_ENTER;
    case 0x1D: return INPUT_SC_RCTRL;
    case 0x35: return INPUT_SC_KP_DIVIDE;
    case 0x37: return INPUT_SC_PRINTSCREEN;
    case 0x38: return INPUT_SC_RALT;
    case 0x47: return INPUT_SC_HOME;
    case 0x48: return INPUT_SC_UP;
    case 0x49: return INPUT_SC_PAGEUP;
    case 0x4B: return INPUT_SC_LEFT;
    case 0x4D: return INPUT_SC_RIGHT;
    case 0x4F: return INPUT_SC_END;
    case 0x50: return INPUT_SC_DOWN;
    case 0x51: return INPUT_SC_PAGEDOWN;
    case 0x52: return INPUT_SC_INSERT;
    case 0x53: return INPUT_SC_DELETE;
    case 0x5B: return 227;  // left GUI
    case 0x5C: return 231;  // right GUI
    case 0x5D: return 101;  // application
    default: return 0;
  }
}

u32 platform_key_usage(u32 make_code, bool extended) {
  if (make_code >= 128) return 0;
  return extended ? platform_extended_usage(make_code) : k_make_code_usages[make_code];
}

// ---- text ----------------------------------------------------------------------------

// UTF-16 into UTF-8 (NUL-terminated); the code points before UTF-16 unit `units_before` go into *points_before.
static void platform_utf8(const wchar_t* text, i32 units, char* out, i32 room, i32 units_before, i32* points_before) {
  i32 length = WideCharToMultiByte(CP_UTF8, 0, text, units, out, room - 1, nullptr, nullptr);
  out[length > 0 ? length : 0] = '\0';
  i32 points = 0;
  for (i32 i = 0; i < units && i < units_before; ++i) {
    if (!(text[i] >= 0xDC00 && text[i] <= 0xDFFF)) ++points;  // a low surrogate ends a point already counted
  }
  *points_before = points;
}

// ---- the translation ----------------------------------------------------------------------

static struct {
  wchar_t high_surrogate;  // of a pair whose low half is still to come
  u8 composing;            // a composition is showing
  platform_raw_input_t raw;
  platform_pointer_info_t pointer;
  platform_ime_composition_t composition;
  char composition_text[512];
} s_messages;

void platform_register_raw_input(HWND window) {
  RAWINPUTDEVICE devices[2] = {
      {0x01, 0x06, 0, window},  // keyboards
      {0x01, 0x02, 0, window},  // mice
  };
  RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE));
}

static bool platform_translate_raw(HRAWINPUT handle, platform_raw_input_t* out) {
  RAWINPUT input;
  UINT size = sizeof input;
  if (GetRawInputData(handle, RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) == (UINT)-1) return false;
  *out = {};
  if (input.header.dwType == RIM_TYPEKEYBOARD) {
    const RAWKEYBOARD& key = input.data.keyboard;
    if (key.VKey == 0xFF) return false;  // the fake shifts around some extended keys
    u32 usage = key.VKey == VK_PAUSE   ? (u32)INPUT_SC_PAUSE
                : (key.Flags & RI_KEY_E1) ? 0u
                                        : platform_key_usage(key.MakeCode, (key.Flags & RI_KEY_E0) != 0);
    if (usage == 0) return false;
    *out = {PLATFORM_RAW_KEYBOARD, usage, (key.Flags & RI_KEY_BREAK) ? 0u : 1u, 0, 0};
    return true;
  }
  if (input.header.dwType == RIM_TYPEMOUSE) {
    const RAWMOUSE& mouse = input.data.mouse;
    if (mouse.usFlags & MOUSE_MOVE_ABSOLUTE) return false;  // tablets and remote sessions: the cursor serves them
    *out = {PLATFORM_RAW_MOUSE, 0, 0, mouse.lLastX, mouse.lLastY};
    return true;
  }
  return false;
}

static bool platform_translate_pointer(const MSG* in, platform_pointer_info_t* out) {
  const u32 id = (u32)(in->wParam & 0xFFFF);
  POINTER_INFO info;
  if (!GetPointerInfo(id, &info)) return false;
  POINT point = info.ptPixelLocation;
  ScreenToClient(in->hwnd, &point);
  *out = {(i32)id, point.x, point.y};
  return true;
}

bool platform_translate_message(const MSG* in, MSG* out) {
  *out = *in;
  switch (in->message) {
    case WM_INPUT:
      if (!platform_translate_raw((HRAWINPUT)in->lParam, &s_messages.raw)) return false;
      out->wParam = 0;
      out->lParam = (LPARAM)&s_messages.raw;
      return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      out->wParam = platform_key_usage((u32)(in->lParam >> 16 & 0xFF), (in->lParam >> 24 & 1) != 0);
      out->lParam = 0;
      return out->wParam != 0;
    case WM_CHAR: {
      const wchar_t unit = (wchar_t)in->wParam;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        s_messages.high_surrogate = unit;
        return false;
      }
      u32 point = unit;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (!s_messages.high_surrogate) return false;
        point = 0x10000 + ((u32)(s_messages.high_surrogate - 0xD800) << 10) + (unit - 0xDC00);
      }
      s_messages.high_surrogate = 0;
      out->wParam = point;
      out->lParam = 0;
      return true;
    }
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
      if (!platform_translate_pointer(in, &s_messages.pointer)) return false;
      out->lParam = (LPARAM)&s_messages.pointer;
      return true;
    case WM_POINTERUP:
      out->lParam = 0;
      return true;
    default:
      return true;
  }
}

// The composition string as a record, or null when it is empty.
static const platform_ime_composition_t* platform_read_composition(HWND window) {
  HIMC context = ImmGetContext(window);
  if (!context) return nullptr;
  wchar_t text[255];
  LONG bytes = ImmGetCompositionStringW(context, GCS_COMPSTR, text, sizeof text);
  LONG cursor = ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0);
  ImmReleaseContext(window, context);
  const i32 units = bytes > 0 ? (i32)(bytes / (LONG)sizeof(wchar_t)) : 0;
  if (units == 0) return nullptr;
  platform_ime_composition_t* record = &s_messages.composition;
  i32 points_before = 0;
  platform_utf8(text, units, s_messages.composition_text, (i32)sizeof s_messages.composition_text,
                cursor < 0 ? units : (i32)cursor, &points_before);
  *record = {s_messages.composition_text, points_before, 0};
  return record;
}

bool platform_ime_message(HWND window, UINT message, LPARAM lparam, MSG* out) {
  *out = {window, message, 0, 0, 0, {0, 0}};
  if (message == WM_IME_COMPOSITION) {
    if (!(lparam & (GCS_COMPSTR | GCS_RESULTSTR))) return false;
    const platform_ime_composition_t* record = platform_read_composition(window);
    if (record) {
      s_messages.composing = 1;
      out->lParam = (LPARAM)record;
      return true;
    }
    message = WM_IME_ENDCOMPOSITION;  // the composition emptied: it ended here
  }
  if (message != WM_IME_ENDCOMPOSITION || !s_messages.composing) return false;
  s_messages.composing = 0;
  out->message = WM_IME_ENDCOMPOSITION;
  return true;
}
