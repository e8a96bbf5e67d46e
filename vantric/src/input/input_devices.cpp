// Input devices: the message hook, the key table and the pads.
#include "input/input_devices.h"

#include <string.h>

#include "core/log.h"
#include "input/input.h"
#include "input/scancodes.h"
#include "input/pad_mappings.h"
#include "platform/pad_device.h"
#include "platform/platform.h"
#include "platform/platform_msg.h"

// ---- key table ----------------------------------------------------------------------

// The scancode of each engine key, in engine key order. Scancodes already
// tell apart what shares a character: keypad digits from the navigation keys
// (with or without Num Lock), keypad Enter from Enter, the left from the right
// Shift, Ctrl and Alt; so this table is the whole mapping.
static const u16 INPUT_KEY_SCANCODES[INPUT_KEY_COUNT] = {
    // 0-25: letters
    INPUT_SC_A, INPUT_SC_B, INPUT_SC_C, INPUT_SC_D, INPUT_SC_E, INPUT_SC_F, INPUT_SC_G,
    INPUT_SC_H, INPUT_SC_I, INPUT_SC_J, INPUT_SC_K, INPUT_SC_L, INPUT_SC_M, INPUT_SC_N,
    INPUT_SC_O, INPUT_SC_P, INPUT_SC_Q, INPUT_SC_R, INPUT_SC_S, INPUT_SC_T, INPUT_SC_U,
    INPUT_SC_V, INPUT_SC_W, INPUT_SC_X, INPUT_SC_Y, INPUT_SC_Z,
    // 26-35: digits
    INPUT_SC_0, INPUT_SC_1, INPUT_SC_2, INPUT_SC_3, INPUT_SC_4, INPUT_SC_5, INPUT_SC_6,
    INPUT_SC_7, INPUT_SC_8, INPUT_SC_9,
    // 36-45: keypad digits
    INPUT_SC_KP_0, INPUT_SC_KP_1, INPUT_SC_KP_2, INPUT_SC_KP_3, INPUT_SC_KP_4, INPUT_SC_KP_5,
    INPUT_SC_KP_6, INPUT_SC_KP_7, INPUT_SC_KP_8, INPUT_SC_KP_9,
    // 46-57: function keys
    INPUT_SC_F1, INPUT_SC_F2, INPUT_SC_F3, INPUT_SC_F4, INPUT_SC_F5, INPUT_SC_F6,
    INPUT_SC_F7, INPUT_SC_F8, INPUT_SC_F9, INPUT_SC_F10, INPUT_SC_F11, INPUT_SC_F12,
    // 58-73
    INPUT_SC_ESCAPE, INPUT_SC_GRAVE, INPUT_SC_MINUS, INPUT_SC_EQUALS, INPUT_SC_BACKSPACE,
    INPUT_SC_TAB, INPUT_SC_LEFTBRACKET, INPUT_SC_RIGHTBRACKET, INPUT_SC_RETURN, INPUT_SC_SEMICOLON,
    INPUT_SC_APOSTROPHE, INPUT_SC_BACKSLASH, INPUT_SC_COMMA, INPUT_SC_PERIOD, INPUT_SC_SLASH,
    INPUT_SC_SPACE,
    // 74-83: navigation
    INPUT_SC_INSERT, INPUT_SC_DELETE, INPUT_SC_HOME, INPUT_SC_END, INPUT_SC_PAGEUP,
    INPUT_SC_PAGEDOWN, INPUT_SC_LEFT, INPUT_SC_RIGHT, INPUT_SC_UP, INPUT_SC_DOWN,
    // 84-89: keypad operators
    INPUT_SC_KP_DIVIDE, INPUT_SC_KP_MULTIPLY, INPUT_SC_KP_MINUS, INPUT_SC_KP_PLUS,
    INPUT_SC_KP_PERIOD, INPUT_SC_KP_ENTER,
    // 90-97
    INPUT_SC_PRINTSCREEN, INPUT_SC_PAUSE, INPUT_SC_LSHIFT, INPUT_SC_RSHIFT, INPUT_SC_LCTRL,
    INPUT_SC_RCTRL, INPUT_SC_LALT, INPUT_SC_RALT,
};

// input_build_key_table uses scancodes as indices without testing them, so a table shorter than
// the scancode range would be written past its end.
static_assert((i32)INPUT_SC_LIMIT <= (i32)INPUT_SCANCODE_COUNT, "the key table covers every scancode");

// Turns the key-to-scancode list around, so that a raw event finds its key with one lookup. It
// must run after input_init has cleared the context.
void input_build_key_table() {
  u32* table = s_input->key_table;
  // Zero is INPUT_KEY_A, so without this fill each unmapped scancode would type as A.
  for (i32 i = 0; i < INPUT_SCANCODE_COUNT; ++i) table[i] = INPUT_KEY_NONE;
  for (u32 key = 0; key < INPUT_KEY_COUNT; ++key) table[INPUT_KEY_SCANCODES[key]] = key;
}

// ---- message hook -----------------------------------------------------------------

static void input_raw(const platform_raw_input_t* raw) {
  input_staging_t* staging = &s_input->staging;
  if (raw->type == PLATFORM_RAW_MOUSE) {
    // Several raw messages can arrive between two ticks, so motion adds up: dx 3 then 5 reads as
    // 8. input_update sets the sum back to 0 once it has taken it.
    staging->mouse.dx += raw->dx;
    staging->mouse.dy += raw->dy;
  } else if (raw->type == PLATFORM_RAW_KEYBOARD && raw->scancode < INPUT_SCANCODE_COUNT) {
    u32 key = s_input->key_table[raw->scancode];
    // INPUT_KEY_NONE equals INPUT_KEY_COUNT, one past the end of the staged key arrays, so it must
    // never reach the indexing below.
    if (key == INPUT_KEY_NONE) return;
    u8 down = raw->pressed ? 1 : 0;
    // Only a change of level is an edge, so the repeated presses of a held key latch nothing. Both
    // tests need the old level and must come before it is overwritten. A tap between ticks leaves
    // level 0 with both edges set; input_take_edges then reports the key down for one tick and up
    // on the next.
    if (down && !staging->keys[key]) staging->keys_went_down[key] = 1;
    if (!down && staging->keys[key]) staging->keys_went_up[key] = 1;
    staging->keys[key] = down;
  }
}

static u32 input_mouse_buttons(u64 flags) {
  // Repacks the message flags into the order of input_mouse_t: left 1, middle 2, right 4, so left
  // and right together give 5.
  return ((flags & PLATFORM_MK_LBUTTON) ? 1u : 0u) | ((flags & PLATFORM_MK_MBUTTON) ? 2u : 0u) |
         ((flags & PLATFORM_MK_RBUTTON) ? 4u : 0u);
}

// The staged buttons become `buttons`, latching the edges.
static void input_mouse_buttons_to(input_staging_t* staging, u32 buttons) {
  // Edges add up over all messages since the last tick and are worked out against the old level,
  // so the level is stored last. Going from 1 to 5 latches 4 as down; going from 5 to 4 latches 1
  // as up.
  staging->buttons_went_down |= buttons & ~staging->mouse.buttons;
  staging->buttons_went_up |= staging->mouse.buttons & ~buttons;
  staging->mouse.buttons = buttons;
}

// UTF-8 of a code point up to 0x10FFFF into out (room for 4); 0 for a surrogate.
static i32 input_utf8_encode(u32 cp, char* out) {
  if (cp < 0x80) {
    out[0] = (char)cp;
    return 1;
  }
  if (cp < 0x800) {
    // The shift binds tighter than the OR, so the lead byte takes the top bits: 0xE9 becomes C3
    // A9.
    out[0] = (char)(0xC0 | cp >> 6);
    out[1] = (char)(0x80 | (cp & 0x3F));
    return 2;
  }
  // Surrogates lie within the three-byte range, so they are refused before it; the 0 makes
  // input_char drop the character.
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  if (cp < 0x10000) {
    // For example 0x20AC splits into 2, 2 and 0x2C, which gives E2 82 AC.
    out[0] = (char)(0xE0 | cp >> 12);
    out[1] = (char)(0x80 | (cp >> 6 & 0x3F));
    out[2] = (char)(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = (char)(0xF0 | cp >> 18);
  out[1] = (char)(0x80 | (cp >> 12 & 0x3F));
  out[2] = (char)(0x80 | (cp >> 6 & 0x3F));
  out[3] = (char)(0x80 | (cp & 0x3F));
  return 4;
}

// Appends a typed character while the tick's text stays within the limit;
// control characters are not text.
static void input_char(u64 code_point) {
  input_staging_t* staging = &s_input->staging;
  // The range is tested on the full 64-bit value, before the cast to u32 below could cut a large
  // one down to a valid code point.
  if (code_point < 0x20 || code_point > 0x10FFFF) return;
  char bytes[4];
  i32 n = input_utf8_encode((u32)code_point, bytes);
  // A character that does not fit is dropped whole, so the text never ends in half a sequence.
  // With 6 bytes staged, a two-byte character is refused but a later one-byte character still
  // fits.
  if (n == 0 || staging->text_length + n > INPUT_TEXT_TICK_LIMIT) return;
  memcpy(staging->text + staging->text_length, bytes, (size_t)n);
  staging->text_length += n;
  staging->text[staging->text_length] = '\0';
}

// The index holds only until the next pointer-up, which may move another entry into its place.
// input_update_touches takes -1 to mean that the contact has ended.
i32 input_staged_pointer(i32 pointer_id) {
  const input_staging_t* staging = &s_input->staging;
  for (i32 i = 0; i < staging->pointer_count; ++i) {
    if (staging->pointers[i].pointer_id == pointer_id) return i;
  }
  return -1;
}

static void input_pointer(const platform_msg_t* msg) {
  input_staging_t* staging = &s_input->staging;
  i32 id = (i32)(msg->wparam & 0xFFFF);
  i32 found = input_staged_pointer(id);
  if (msg->message == PLATFORM_WM_POINTERUP) {
    // The last entry fills the gap, so the order of the list is not kept; touches find their
    // pointer by id and do not depend on it. A release is handled before lparam is read, as it
    // needs only the id.
    if (found >= 0) staging->pointers[found] = staging->pointers[--staging->pointer_count];
    return;
  }
  const platform_pointer_info_t* info = (const platform_pointer_info_t*)(intptr_t)msg->lparam;
  if (!info) return;
  input_pointer_t record = {id, info->x, info->y};
  // An update for an id that is not listed falls through to the append and starts a contact. When
  // the list is full, the new contact is ignored.
  if (msg->message == PLATFORM_WM_POINTERUPDATE && found >= 0) {
    staging->pointers[found] = record;
  } else if (staging->pointer_count < INPUT_POINTER_CAPACITY) {
    staging->pointers[staging->pointer_count++] = record;
  }
}

// Runs as messages arrive, between ticks, and leaves the game's keyboard, mouse and touch snapshot
// alone: it writes staging, which input_update takes over. A device change is the exception, as it
// alters the pad slots at once.
void input_message_hook(u32 kind, void* data, void* user) {
  (void)user;
  if (kind != PLATFORM_HOOK_MESSAGE || !data) return;
  const platform_msg_t* msg = (const platform_msg_t*)data;
  input_staging_t* staging = &s_input->staging;
  switch (msg->message) {
    case PLATFORM_WM_INPUT:
      if (msg->lparam) input_raw((const platform_raw_input_t*)(intptr_t)msg->lparam);
      break;
    case PLATFORM_WM_MOUSEMOVE:
    case PLATFORM_WM_LBUTTONDOWN:
    case PLATFORM_WM_LBUTTONUP:
    case PLATFORM_WM_LBUTTONDBLCLK:
    case PLATFORM_WM_RBUTTONDOWN:
    case PLATFORM_WM_RBUTTONUP:
    case PLATFORM_WM_RBUTTONDBLCLK:
    case PLATFORM_WM_MBUTTONDOWN:
    case PLATFORM_WM_MBUTTONUP:
    case PLATFORM_WM_MBUTTONDBLCLK:
    case PLATFORM_WM_XBUTTONDOWN:
    case PLATFORM_WM_XBUTTONUP:
    case PLATFORM_WM_XBUTTONDBLCLK:
      // The cast to i16 keeps the sign, so a position left of or above the client area reads as -1
      // and not 65535.
      staging->mouse.x = (i16)(msg->lparam & 0xFFFF);
      staging->mouse.y = (i16)(msg->lparam >> 16 & 0xFFFF);
      // The flags give the state of all three buttons, so each mouse message, moves included,
      // brings the staged buttons up to date.
      input_mouse_buttons_to(staging, input_mouse_buttons(msg->wparam));
      break;
    case PLATFORM_WM_MOUSEWHEEL:
      // The high word is a signed distance with 120 to a notch: -240 gives -2, and 60 gives 0.
      staging->mouse.wheel = (i16)(msg->wparam >> 16 & 0xFFFF) / 120;  // whole notches, toward zero
      input_mouse_buttons_to(staging, input_mouse_buttons(msg->wparam & 0xFFFF));
      break;
    case PLATFORM_WM_CHAR:
      input_char(msg->wparam);
      break;
    case PLATFORM_WM_KILLFOCUS:
      // Nothing stays held and no edge of before the loss is delivered.
      memset(staging->keys, 0, sizeof(staging->keys));
      // A latched press would otherwise still show as down for one tick after the loss. With level
      // and latches at 0, input_take_edges reports a held key as up on the next tick, so the game
      // sees an ordinary release.
      memset(staging->keys_went_down, 0, sizeof(staging->keys_went_down));
      memset(staging->keys_went_up, 0, sizeof(staging->keys_went_up));
      break;
    case PLATFORM_WM_DEVICECHANGE:
      if (msg->wparam == PLATFORM_DBT_DEVNODES_CHANGED || msg->wparam == PLATFORM_DBT_DEVICEARRIVAL ||
          msg->wparam == PLATFORM_DBT_DEVICEREMOVECOMPLETE) {
        // The whole device list is scanned whatever the event was; devices that already have a pad
        // are skipped, so repeated messages do no harm.
        input_scan_devices();
      }
      break;
    case PLATFORM_WM_POINTERUPDATE:
    case PLATFORM_WM_POINTERDOWN:
    case PLATFORM_WM_POINTERUP:
      input_pointer(msg);
      break;
    default:
      break;
  }
}

// ---- pads ---------------------------------------------------------------------------

static void input_drop_device(i32 pad) {
  input_device_t* record = &s_input->devices[pad];
  // The record holds the device pointer, so the device is closed before the record is cleared.
  pad_device_close(record->device);
  *record = input_device_t{};
  // Value-initialising leaves 0 here, while an empty record is marked with -1, as in input_init.
  record->instance_id = -1;
  gamepad_free(pad);
}

static bool input_device_held(i32 instance_id) {
  for (const input_device_t& record : s_input->devices) {
    if (record.kind != INPUT_DEVICE_NONE && record.instance_id == instance_id) return true;
  }
  return false;
}

// Opens a new device and gives it a pad; the pad index or -1.
static i32 input_add_device(const pad_device_info_t* info) {
  // Tested before opening, so that a rescan neither opens a held device again nor opens one that
  // has no slot to go to.
  if (s_input->allocated_count >= INPUT_PAD_COUNT || input_device_held(info->instance_id)) return -1;

  // SDL's mapping names a known controller's controls whatever its driver
  // numbers them; raw readings follow the driver and serve the rest.
  u32 kind = INPUT_DEVICE_JOYSTICK;
  input_pad_mapping_fn mapping = nullptr;
  const pad_controller_layout_t* layout = nullptr;
  if (info->is_game_controller) {
    kind = INPUT_DEVICE_CONTROLLER;
    layout = pad_controller_layout_find(info->vendor, info->product);
  } else {
    mapping = pad_mapping_find(info->vendor, info->product);
    // A joystick record must carry a mapping, because input_read_pad calls it without a null test.
    if (!mapping) mapping = dinput_map_generic;
  }

  // Opening comes before taking a slot, so a device that fails to open does not use up a player
  // position. If no slot is free after all, the device is closed again.
  pad_device_t* device = pad_device_open(info->instance_id, kind == INPUT_DEVICE_CONTROLLER);
  if (!device) return -1;
  i32 pad = gamepad_alloc();
  if (pad < 0) {
    pad_device_close(device);
    return -1;
  }
  s_input->devices[pad] = input_device_t{kind, device, info->instance_id, mapping, layout};
  LOG_INFO(g_log_input, "pad %d: %04X:%04X as %s", pad, info->vendor, info->product,
           kind == INPUT_DEVICE_CONTROLLER ? "controller" : "joystick");
  return pad;
}

// Lost devices are dropped first, so that with all 8 slots taken a replacement can still get the
// freed slot in the same scan.
void input_scan_devices() {
  for (i32 pad = 0; pad < INPUT_PAD_COUNT; ++pad) {
    const input_device_t* record = &s_input->devices[pad];
    // gamepad_alloc can mark a slot in use with no device behind it; the kind test keeps such a
    // slot from being queried or dropped here.
    if (s_input->pads[pad].in_use && record->kind != INPUT_DEVICE_NONE && !pad_device_attached(record->device)) {
      LOG_INFO(g_log_input, "pad %d: device lost", pad);
      input_drop_device(pad);
    }
  }
  i32 count = pad_device_count();
  for (i32 i = 0; i < count && s_input->allocated_count < INPUT_PAD_COUNT; ++i) {
    pad_device_info_t info;
    if (pad_device_describe(i, &info)) input_add_device(&info);
  }
}

static bool input_read_pad(const input_device_t* record, input_pad_state_t* state) {
  switch (record->kind) {
    case INPUT_DEVICE_JOYSTICK: {
      pad_joystick_state_t joystick;
      // The mapping runs only after a successful read, so it never sees an unfilled joystick
      // state.
      return pad_device_read_joystick(record->device, &joystick) && record->mapping(state, &joystick);
    }
    case INPUT_DEVICE_CONTROLLER: {
      pad_controller_state_t controller;
      if (!pad_device_read_controller(record->device, &controller)) return false;
      pad_state_from_controller(state, &controller, record->layout);
      return true;
    }
    default:
      return false;
  }
}

void input_poll_pads() {
  for (i32 pad = 0; pad < INPUT_PAD_COUNT; ++pad) {
    input_pad_t* p = &s_input->pads[pad];
    if (!p->in_use) continue;
    // Copied before the read, while current still holds last tick's state with its derived bits.
    // input_update derives this tick's bits after polling.
    p->previous = p->current;
    // A failed read or mapping gives an all-zero pad, so no button stays held and nothing
    // half-written remains.
    if (!input_read_pad(&s_input->devices[pad], &p->current)) p->current = input_pad_state_t{};
    input_pad_note_activity(pad);
  }
}

// A motor level 0..1 as a motor speed; levels outside are held to the range.
static u16 input_motor_speed(f32 level) {
  // Written as a negated test so that NaN also gives 0; converting NaN to an integer is undefined.
  if (!(level > 0.0f)) return 0;
  if (level >= 1.0f) return 65535;
  // The fraction is cut off, so 0.5 gives 32767.
  return (u16)(level * 65535.0f);
}

void input_set_rumble(i32 pad, const f32 motors[2]) {
  if (pad < 0 || pad >= INPUT_PAD_COUNT) return;
  input_device_t* record = &s_input->devices[pad];
  // Empty slots have kind INPUT_DEVICE_NONE and stop here too, so the device pointer is used only
  // for an open controller.
  if (record->kind != INPUT_DEVICE_CONTROLLER) return;
  pad_device_rumble(record->device, input_motor_speed(motors[0]), input_motor_speed(motors[1]));
}

// Needs s_input set and cleared by input_init. The key table is built before the hook that reads
// it is registered, and the pad layer is started before the scan. The scan finds devices already
// attached; later arrivals come in through the hook.
void input_devices_init() {
  input_build_key_table();
  pad_device_init();
  s_input->rumble = input_set_rumble;
  platform_add_message_hook(input_message_hook, nullptr);
  input_scan_devices();
}
