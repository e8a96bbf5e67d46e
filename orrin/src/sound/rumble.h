// Pad rumble: requests queued during a frame, merged per input device by
// priority once per frame and sent to the input system as level ramps.
//
//     rumble_preset(player_get_device(slot), 3);   // a short fall-off on both motors
//     rumble_update();                              // the first thing of the game frame
//
// A higher priority replaces a lower one, equal priorities add up, and a
// running command blocks lower ones until its channels have run out. The
// rumble setting switches requests off at the door (rumble_queue_preset
// excepted). Channel 0 drives the low-frequency motor, channel 1 the
// high-frequency one; the input system's hook takes those two. Main thread only.
#pragma once

#include "core/types.h"
#include "math/vec2.h"
#include "math/vec3.h"

enum : u32 {
  RUMBLE_QUEUE_CAPACITY = 127,
  RUMBLE_DEVICE_COUNT = 8,
  RUMBLE_CHANNEL_COUNT = 4,
  RUMBLE_PRIORITY_PRESET = 9,
  RUMBLE_PRIORITY_DAMAGE = 8,
  RUMBLE_PRIORITY_IMPACT = 6,
  RUMBLE_PRIORITY_CONSTANT = 4,
  RUMBLE_PRIORITY_VELOCITY = 3,
  RUMBLE_PRIORITY_SCALED = 2,
  RUMBLE_PRESET_STOP_ALL = 11,
};

// One channel: the level moves from `from` toward `to` over `frames` frames; 0 frames is off.
struct rumble_channel_t {
  f32 from, to;
  i32 frames;
};

struct rumble_command_t {
  i32 device;  // input device 0 to 7
  i32 priority;
  rumble_channel_t channels[RUMBLE_CHANNEL_COUNT];
};

struct rumble_queue_t {
  rumble_command_t commands[RUMBLE_QUEUE_CAPACITY];
  u32 count;
};

struct rumble_channel_state_t {
  f32 from, to, output;
  i32 frames_left, frames_total;
};

struct rumble_state_t {
  rumble_channel_state_t channels[RUMBLE_CHANNEL_COUNT];
  i32 priority;  // of the command running; 0 none
};

extern rumble_queue_t s_rumble_queue;
extern rumble_state_t s_rumble_states[RUMBLE_DEVICE_COUNT];

// Appends a command as given; dropped when 127 are queued this frame.
void rumble_command_push(const rumble_command_t* command);

void rumble_queue_preset(i32 device, i32 kind);
void rumble_preset(i32 device, i32 kind);
void rumble_all_players(i32 kind);
void rumble_constant(i32 device, f32 strength);
void rumble_scaled(i32 device, f32 strength);
void rumble_impact(vec2 v);
void rumble_from_velocity(i32 device, vec3 v);

void rumble_update();
void rumble_stop_all();
