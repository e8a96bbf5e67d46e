// Pad devices: attached joysticks and game controllers, through SDL.
//
// Lists what is attached (with the USB vendor and product ids and whether SDL
// knows the device as a game controller), opens a device either as a plain
// joystick or as a game controller, reads it into the records of
// input/pad_mappings.h and sends rumble. The only code that talks to SDL's
// joystick and game-controller API.
//
//     pad_device_init();
//     for (i32 i = 0; i < pad_device_count(); ++i) {
//       pad_device_info_t info;
//       if (pad_device_describe(i, &info)) device = pad_device_open(info.instance_id, info.is_game_controller);
//     }
//     pad_device_read_controller(device, &state);
//     pad_device_close(device);
//
// Readings are those of SDL's last joystick update, which the platform's
// event pump runs. Devices are read in the background, with or without focus.
// At most PAD_DEVICE_CAPACITY devices are open at once.
#pragma once

#include "core/types.h"
#include "input/pad_mappings.h"

enum : i32 { PAD_DEVICE_CAPACITY = 8 };

struct pad_device_info_t {
  i32 instance_id;  // stays the device's while it is attached
  u16 vendor, product;
  u8 is_game_controller;
};

struct pad_device_t;

// Starts SDL's joystick and game-controller subsystems; false (logged) when
// SDL refuses. Safe to call again.
bool pad_device_init();

// Number of attached devices; their indices change as devices come and go.
i32 pad_device_count();

// The attached device at index; false when there is none.
bool pad_device_describe(i32 index, pad_device_info_t* out);

// Opens the attached device with instance_id as a game controller or as a
// plain joystick; null when it is gone, cannot be opened, or
// PAD_DEVICE_CAPACITY devices are open.
pad_device_t* pad_device_open(i32 instance_id, bool as_controller);

// Closes a device (null is ignored); detached devices still need closing.
void pad_device_close(pad_device_t* device);

// Whether the device is still attached.
bool pad_device_attached(const pad_device_t* device);

// Reads a device: a joystick's axes scaled to -4096..4096, its first hats as
// point-of-view angles and its first 128 buttons; or a controller's buttons
// (with the touchpad press where its mapping has one), thumbs and triggers.
// False for a device that is detached (out is cleared).
bool pad_device_read_joystick(const pad_device_t* device, pad_joystick_state_t* out);
bool pad_device_read_controller(const pad_device_t* device, pad_controller_state_t* out);

// Sets a controller's low- and high-frequency motors (0..65535) until the next
// request; false for a device without rumble.
bool pad_device_rumble(pad_device_t* device, u16 low, u16 high);
