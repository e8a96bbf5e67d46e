// Pad mappings: raw device readings turned into the common pad state.
//
// Two kinds of reading come from the pad devices (platform/pad_device.h):
// a joystick state, with axes of -4096..4096, a point-of-view hat and 128
// buttons, laid out by device position rather than by meaning; and a
// controller state, already named by meaning (face buttons by position, south
// first; shoulders, d-pad and touchpad press as a button word; thumbs
// -32768..32767 with y positive up; triggers 0..255).
//
// A device that SDL knows as a game controller is read as a controller, and
// the few products with controls of their own keep them through a controller
// layout: which named button is the pad's A, B, X and Y, whether the touchpad
// press is back, and how the triggers read. Any other device is a joystick,
// read through a joystick mapping.
//
//     input_pad_mapping_fn map = pad_mapping_find(vendor, product);   // null: none of its own
//     map(&pad, &joystick);                      // or dinput_map_generic for any other joystick
//     pad_state_from_controller(&pad, &controller, pad_controller_layout_find(vendor, product));
//
// Pure code over plain records; the direction and menu bits that input_update
// derives are not set here.
#pragma once

#include "core/types.h"
#include "input/input.h"

enum : i32 {
  PAD_JOYSTICK_AXIS_RANGE = 4096,  // joystick axes run -4096..4096
  PAD_JOYSTICK_POV_COUNT = 4,
  PAD_JOYSTICK_BUTTON_COUNT = 128,
};

// A hat that is centred reads all bits set.
static const u32 PAD_POV_CENTRED = 0xFFFFFFFFu;

struct pad_joystick_state_t {
  i32 lx, ly, lz;                         // X, Y and Z axes
  i32 lrx, lry, lrz;                      // rotation axes
  u32 pov[PAD_JOYSTICK_POV_COUNT];        // hundredths of a degree clockwise from up, or PAD_POV_CENTRED
  u8 buttons[PAD_JOYSTICK_BUTTON_COUNT];  // non-zero while pressed
};

// Button word of the controller state.
enum : u16 {
  PAD_CONTROLLER_DPAD_UP = 0x0001,
  PAD_CONTROLLER_DPAD_DOWN = 0x0002,
  PAD_CONTROLLER_DPAD_LEFT = 0x0004,
  PAD_CONTROLLER_DPAD_RIGHT = 0x0008,
  PAD_CONTROLLER_START = 0x0010,
  PAD_CONTROLLER_BACK = 0x0020,
  PAD_CONTROLLER_LEFT_THUMB = 0x0040,
  PAD_CONTROLLER_RIGHT_THUMB = 0x0080,
  PAD_CONTROLLER_LEFT_SHOULDER = 0x0100,
  PAD_CONTROLLER_RIGHT_SHOULDER = 0x0200,
  PAD_CONTROLLER_TOUCHPAD = 0x0400,  // the touchpad pressed down
  PAD_CONTROLLER_A = 0x1000,
  PAD_CONTROLLER_B = 0x2000,
  PAD_CONTROLLER_X = 0x4000,
  PAD_CONTROLLER_Y = 0x8000,
};

struct pad_controller_state_t {
  u16 buttons;  // PAD_CONTROLLER_*
  u8 left_trigger, right_trigger;
  i16 thumb_lx, thumb_ly;  // y positive up
  i16 thumb_rx, thumb_ry;
  u8 has_touchpad;  // the device reads a touchpad press
};

// How a controller's triggers become the pad's triggers and trigger bits.
enum : u8 {
  PAD_TRIGGERS_ANALOG = 0,  // 0..1; the bit is set while the trigger is off its rest
  PAD_TRIGGERS_HALF = 1,    // 0..1; the bit is set past half travel
  PAD_TRIGGERS_WHOLE = 2,   // 1 past half travel, else 0; the bit with it
  PAD_TRIGGERS_NONE = 3,    // no triggers
};

// A product's controls on a controller's named buttons and axes.
struct pad_controller_layout_t {
  u16 face[4];              // the PAD_CONTROLLER_* button read as the pad's A, B, X and Y
  u8 back_from_touchpad;    // back is the touchpad press where the device reads one
  u8 triggers;              // PAD_TRIGGERS_*
  u8 sticks;                // 0: no sticks and no thumb buttons
};

// Joystick mappings: the generic one for any joystick, one for vendor 2DC8's
// pads, and three for single products. Each writes the whole pad state from
// the reading and returns true.
bool dinput_map_generic(input_pad_state_t* pad, const pad_joystick_state_t* joystick);
bool dinput_map_vendor_2dc8(input_pad_state_t* pad, const pad_joystick_state_t* joystick);
bool dinput_map_054c_09cc(input_pad_state_t* pad, const pad_joystick_state_t* joystick);
bool dinput_map_2dc8_2100(input_pad_state_t* pad, const pad_joystick_state_t* joystick);
bool dinput_map_0314_0324(input_pad_state_t* pad, const pad_joystick_state_t* joystick);

// The mapping a device has of its own: a product of the special table, else
// the vendor-2DC8 mapping for a vendor id holding every bit of 0x2DC8; null
// for any other device.
input_pad_mapping_fn pad_mapping_find(u16 vendor, u16 product);

// D-pad bits (INPUT_BUTTON_DPAD_*) of a point-of-view reading. The reading
// is compared as signed, so the centred value sets none; the diagonals set two.
u32 pad_pov_to_dpad(u32 pov);

// The controller layout of a product: that of a product of the special
// table, the vendor-2DC8 layout for a vendor id holding every bit of 0x2DC8,
// else the standard layout (A south, B east, X west, Y north; analog
// triggers). Never null.
const pad_controller_layout_t* pad_controller_layout_find(u16 vendor, u16 product);

// The pad state of a controller reading under a layout.
void pad_state_from_controller(input_pad_state_t* pad, const pad_controller_state_t* controller,
                               const pad_controller_layout_t* layout);
