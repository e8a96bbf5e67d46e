// Input: the per-tick snapshot of keyboard, mouse, text, touches and pads.
//
// Each field sits next to its value of the previous tick, so the game tells
// presses from releases by comparing the two. Devices write staging areas
// between ticks (input_devices.h); input_update, called before every tick,
// turns them into the snapshot, polls the pads, derives the pads' direction
// bits and then calls the game's callback.
//
//     input_init();                                   // once, before the game's init
//     input_set_callback(on_input, game);              // the game's per-tick hook
//     input_update(dt);                                // the frame loop, before each tick
//     if (s_input->keys[INPUT_KEY_SPACE] && !s_input->previous_keys[INPUT_KEY_SPACE]) jump();
//     if (input_player_button(0, INPUT_BUTTON_MENU_ACCEPT)) ...
//
// A player is a position in the allocated list: pads are listed in the order
// their devices arrived, and a leaving pad moves the players behind it up.
// Nothing in the engine writes the abstract-input table after input_init; the
// getters only read it. Main thread only.
#pragma once

#include "core/types.h"

// Engine key indices: the index into keys[] and previous_keys[].
enum : u32 {
  INPUT_KEY_A = 0,  // A-Z are 0-25
  INPUT_KEY_Z = 25,
  INPUT_KEY_0 = 26,  // digits 0-9 are 26-35
  INPUT_KEY_9 = 35,
  INPUT_KEY_KP_0 = 36,  // keypad digits 0-9 are 36-45
  INPUT_KEY_KP_9 = 45,
  INPUT_KEY_F1 = 46,  // F1-F12 are 46-57
  INPUT_KEY_F12 = 57,
  INPUT_KEY_ESCAPE = 58,
  INPUT_KEY_GRAVE = 59,
  INPUT_KEY_MINUS = 60,
  INPUT_KEY_EQUALS = 61,
  INPUT_KEY_BACKSPACE = 62,
  INPUT_KEY_TAB = 63,
  INPUT_KEY_LEFT_BRACKET = 64,
  INPUT_KEY_RIGHT_BRACKET = 65,
  INPUT_KEY_ENTER = 66,
  INPUT_KEY_SEMICOLON = 67,
  INPUT_KEY_APOSTROPHE = 68,
  INPUT_KEY_BACKSLASH = 69,
  INPUT_KEY_COMMA = 70,
  INPUT_KEY_PERIOD = 71,
  INPUT_KEY_SLASH = 72,
  INPUT_KEY_SPACE = 73,
  INPUT_KEY_INSERT = 74,
  INPUT_KEY_DELETE = 75,
  INPUT_KEY_HOME = 76,
  INPUT_KEY_END = 77,
  INPUT_KEY_PAGE_UP = 78,
  INPUT_KEY_PAGE_DOWN = 79,
  INPUT_KEY_LEFT = 80,
  INPUT_KEY_RIGHT = 81,
  INPUT_KEY_UP = 82,
  INPUT_KEY_DOWN = 83,
  INPUT_KEY_KP_DIVIDE = 84,
  INPUT_KEY_KP_MULTIPLY = 85,
  INPUT_KEY_KP_MINUS = 86,
  INPUT_KEY_KP_PLUS = 87,
  INPUT_KEY_KP_PERIOD = 88,
  INPUT_KEY_KP_ENTER = 89,
  INPUT_KEY_PRINT_SCREEN = 90,
  INPUT_KEY_PAUSE = 91,
  INPUT_KEY_LEFT_SHIFT = 92,
  INPUT_KEY_RIGHT_SHIFT = 93,
  INPUT_KEY_LEFT_CTRL = 94,
  INPUT_KEY_RIGHT_CTRL = 95,
  INPUT_KEY_LEFT_ALT = 96,
  INPUT_KEY_RIGHT_ALT = 97,
  INPUT_KEY_COUNT = 98,
  INPUT_KEY_NONE = 98,
};

// Pad button bit indices (input_player_button takes these; the state's
// buttons word holds 1 << index).
enum : i32 {
  INPUT_BUTTON_A = 0,
  INPUT_BUTTON_B = 1,
  INPUT_BUTTON_X = 2,
  INPUT_BUTTON_Y = 3,
  INPUT_BUTTON_LEFT_SHOULDER = 4,
  INPUT_BUTTON_RIGHT_SHOULDER = 5,
  INPUT_BUTTON_LEFT_TRIGGER = 6,
  INPUT_BUTTON_RIGHT_TRIGGER = 7,
  INPUT_BUTTON_BACK = 8,
  INPUT_BUTTON_START = 9,
  INPUT_BUTTON_LEFT_THUMB = 10,
  INPUT_BUTTON_RIGHT_THUMB = 11,
  INPUT_BUTTON_DPAD_UP = 12,
  INPUT_BUTTON_DPAD_DOWN = 13,
  INPUT_BUTTON_DPAD_LEFT = 14,
  INPUT_BUTTON_DPAD_RIGHT = 15,
  // Derived by input_update from the sticks and the buttons above.
  INPUT_BUTTON_LSTICK_UP = 16,
  INPUT_BUTTON_LSTICK_DOWN = 17,
  INPUT_BUTTON_LSTICK_LEFT = 18,
  INPUT_BUTTON_LSTICK_RIGHT = 19,
  INPUT_BUTTON_RSTICK_UP = 20,
  INPUT_BUTTON_RSTICK_DOWN = 21,
  INPUT_BUTTON_RSTICK_LEFT = 22,
  INPUT_BUTTON_RSTICK_RIGHT = 23,
  INPUT_BUTTON_MENU_ACCEPT = 24,  // a copy of the accept button (A)
  INPUT_BUTTON_MENU_BACK = 25,    // a copy of B
};

// Pad axes and triggers.
enum : i32 {
  INPUT_AXIS_LEFT_X = 0,  // -1..1, x positive right, y positive down
  INPUT_AXIS_LEFT_Y = 1,
  INPUT_AXIS_RIGHT_X = 2,
  INPUT_AXIS_RIGHT_Y = 3,
  INPUT_AXIS_COUNT = 4,
  INPUT_TRIGGER_LEFT = 0,  // 0..1
  INPUT_TRIGGER_RIGHT = 1,
  INPUT_TRIGGER_COUNT = 2,
};

enum : i32 {
  INPUT_PAD_COUNT = 8,
  INPUT_TOUCH_COUNT = 8,
  INPUT_VALUE_COUNT = 512,
  INPUT_TEXT_CAPACITY = 256,    // bytes, NUL included
  INPUT_POINTER_CAPACITY = 32,  // pointer contacts the device side tracks
  INPUT_SCANCODE_COUNT = 512,   // size of the key table (scancodes are below this)
  INPUT_TEXT_TICK_LIMIT = 7,    // bytes of text taken in one tick
};

// Devices behind a pad slot.
enum : u32 {
  INPUT_DEVICE_NONE = 0,
  INPUT_DEVICE_JOYSTICK = 1,    // read raw and turned into a pad state by a mapping
  INPUT_DEVICE_CONTROLLER = 2,  // a recognised game controller, with rumble
};

// Touch phases.
enum : u32 {
  INPUT_TOUCH_FREE = 0,
  INPUT_TOUCH_BEGAN = 1,
  INPUT_TOUCH_MOVED = 2,
  INPUT_TOUCH_ENDED = 3,
};

// Abstract-input entry types.
enum : u32 {
  INPUT_VALUE_NONE = 0,
  INPUT_VALUE_FLOAT = 1,
  INPUT_VALUE_BOOL = 2,
};

struct input_pad_state_t {
  u32 buttons;  // 1 << INPUT_BUTTON_*
  f32 axes[INPUT_AXIS_COUNT];
  f32 triggers[INPUT_TRIGGER_COUNT];
};

struct input_pad_t {
  input_pad_state_t current;
  input_pad_state_t previous;
  u32 in_use;
  i32 activity_slot;  // entry of the activity list, -1 until the pad shows activity
};

struct input_touch_t {
  u32 phase;  // INPUT_TOUCH_*
  i32 start_x, start_y;
  i32 dx, dy;      // motion since the previous tick
  i32 x, y;        // client pixels
  f32 time;        // seconds since the touch began
  i32 pointer_id;  // -1 when free
};

struct input_value_t {
  u32 type;  // INPUT_VALUE_*
  union {
    f32 f;
    u32 u;
  } value;
};

struct input_mouse_t {
  i32 x, y;     // client pixels
  i32 wheel;    // notches of the tick's last wheel message, positive away from the user
  u32 buttons;  // bit 0 left, bit 1 middle, bit 2 right
  i32 dx, dy;   // sum of the tick's raw motion
};

struct pad_device_t;
struct pad_joystick_state_t;
struct pad_controller_layout_t;

// Turns a joystick reading into a pad state; false leaves the pad all zero.
typedef bool (*input_pad_mapping_fn)(input_pad_state_t* pad, const pad_joystick_state_t* joystick);

struct input_device_t {
  u32 kind;  // INPUT_DEVICE_*
  pad_device_t* device;
  i32 instance_id;               // the device's identity while it stays attached
  input_pad_mapping_fn mapping;  // joystick devices only
  const pad_controller_layout_t* layout;  // controller devices only
};

struct input_pointer_t {
  i32 pointer_id;
  i32 x, y;  // client pixels
};

// What the message hook writes between ticks. Keys and mouse buttons are
// levels, and each also latches the edges seen since the last tick took them,
// so that a press and release between two ticks still reaches a tick.
struct input_staging_t {
  input_mouse_t mouse;  // position and buttons are levels; wheel and raw motion are taken and cleared
  u8 keys[INPUT_KEY_COUNT];
  u8 keys_went_down[INPUT_KEY_COUNT];  // 1 once the key went down since the last tick
  u8 keys_went_up[INPUT_KEY_COUNT];    // 1 once the key went up since the last tick
  u32 buttons_went_down;               // mouse buttons, the same
  u32 buttons_went_up;
  char text[INPUT_TEXT_CAPACITY];
  i32 text_length;
  input_pointer_t pointers[INPUT_POINTER_CAPACITY];
  i32 pointer_count;
};

typedef void (*input_callback_fn)(void* user);
typedef void (*input_rumble_fn)(i32 pad, const f32 motors[2]);
typedef void (*input_pad_colour_fn)(i32 pad, u32 rgba);

struct input_t {
  // Keyboard and mouse.
  u8 keys[INPUT_KEY_COUNT];
  u8 previous_keys[INPUT_KEY_COUNT];
  input_mouse_t mouse;
  input_mouse_t previous_mouse;

  // Pads and players.
  input_pad_t pads[INPUT_PAD_COUNT];
  i32 allocated[INPUT_PAD_COUNT];  // pad indices in order of arrival, -1 past allocated_count
  i32 allocated_count;
  i32 activity[INPUT_PAD_COUNT];  // pad indices in order of first activity, -1 = free

  // Text typed and touches of this tick.
  char text[INPUT_TEXT_CAPACITY];
  u32 text_length;
  input_touch_t touches[INPUT_TOUCH_COUNT];
  i32 touch_count;

  // Settings and the game's hooks.
  u8 stick_as_dpad;  // left-stick directions also set the d-pad bits
  f32 axis_threshold;
  input_callback_fn callback;
  void* callback_user;

  input_value_t values[INPUT_VALUE_COUNT];

  input_rumble_fn rumble;
  input_pad_colour_fn pad_colour;  // stays null: no pad here takes a colour

  // Device side.
  u32 key_table[INPUT_SCANCODE_COUNT];  // engine key index per scancode, INPUT_KEY_NONE for none
  input_device_t devices[INPUT_PAD_COUNT];
  input_staging_t staging;
};

extern input_t* s_input;

// Clears the context, opens the devices, registers the message hook and scans
// the devices once. Called once, before the game's init.
void input_init();

// Turns the staging areas into this tick's snapshot, then calls the callback.
void input_update(f32 dt);

// Installs the game's per-tick callback. FATAL before input_init.
void input_set_callback(input_callback_fn callback, void* user);

// Whether player's pad shows a button, an axis at 0.25 or beyond, or a
// trigger at 0.25 or more.
bool input_pad_has_activity(u32 player);

// Whether bit (INPUT_BUTTON_*) of player's pad is set this tick.
bool input_player_button(i32 player, i32 bit);

// Abstract inputs: a float or boolean entry as bool, a float entry as f32.
// FATAL before input_init, for an index outside 0-511, and (float) for an
// entry that is not a float.
bool input_get_as_bool(i32 index);
f32 input_get_as_float(i32 index);

// Takes the first free pad and appends it to the allocated list; -1 when all
// are in use.
i32 gamepad_alloc();

// Clears the pad and takes it out of the allocated and activity lists; the
// players behind it move up. Ignored for a pad that is not in use.
void gamepad_free(i32 pad);

// Gives a pad that has just been read an activity-list entry, if it shows
// activity and has none yet.
void input_pad_note_activity(i32 pad);
