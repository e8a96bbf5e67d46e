// Pad rumble as the shell calls it.
#pragma once

#include "core/types.h"

void rumble_update();
void rumble_stop_all();

// One channel of a rumble: its strength moves from `from` to `to` over `frames` frames.
struct rumble_channel_t {
  f32 from, to;
  i32 frames;
};

// A rumble request for one pad device; a higher priority wins.
struct rumble_command_t {
  i32 device;
  u32 priority;
  rumble_channel_t channels[2];
};

// Appends a command to the rumble queue (dropped when the queue is full).
void rumble_command_push(const rumble_command_t* command);

// Rumbles `device` at `amount` (0-1) scaled by the rumble setting.
void rumble_scaled(i32 device, f32 amount);
