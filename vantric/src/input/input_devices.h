// Input devices: keyboard, mouse, text, pointers and pads feeding the input snapshot.
//
// input_message_hook reads the platform's window messages and writes the
// staging areas of s_input; input_update (input.h) takes them once a tick.
// Pads are scanned at start and on every device-change message: a lost device
// frees its pad, a new one takes the first free pad, up to eight. A device
// becomes one of two kinds:
// - a controller, for every device SDL knows as a game controller, read
//   through SDL's mapping and the product's controller layout
//   (pad_mappings.h); only these rumble;
// - a joystick, for any other device, read raw through the product's own
//   joystick mapping or the generic one.
//
// Keys are physical positions (scancodes), not the characters of the layout;
// the keypad and the navigation keys have scancodes of their own, whatever
// Num Lock says. Text is at most INPUT_TEXT_TICK_LIMIT bytes of UTF-8 a tick.
// Main thread only.
#pragma once

#include "core/types.h"

// Builds the key table, opens the pad devices, sets the rumble function,
// registers input_message_hook and scans the pads once. Part of input_init.
void input_devices_init();

// Fills s_input->key_table: the engine key index of each scancode, INPUT_KEY_NONE elsewhere.
void input_build_key_table();

// The platform message hook: handles kind PLATFORM_HOOK_MESSAGE only.
void input_message_hook(u32 kind, void* data, void* user);

// The entry of the staged pointer table that holds pointer_id, or -1.
i32 input_staged_pointer(i32 pointer_id);

// Frees the pads of lost devices and gives new devices pads.
void input_scan_devices();

// Step 3 of input_update: each pad's previous state becomes the current one
// and the device is read; a pad that cannot be read reads all zero.
void input_poll_pads();

// Sets a controller pad's motors (0..1, low then high frequency); other pads
// have no rumble.
void input_set_rumble(i32 pad, const f32 motors[2]);
