// The vehicle mode's sound services: the distance-faded debris sound, the
// looping-sound channels its objects take, and the stop of every voice the
// mode's table `ss_loop_voices` holds.
//
//     i32 channel = ss_sound_loop_channel("sfx_motorcycle_engine_loop");  // -1: none free or no sound
//     ...
//     sound_stop(ss_loop_voices[channel]);  // the owner ends its loop
//     ss_loop_voices[channel] = 0;
//
// The table is mode state: level start empties it, and leaving the mode stops
// and empties it through super_scaler_loop_sounds_stop (vehicle.h).
#pragma once

#include "core/types.h"
#include "vehicle/vehicle_state.h"

enum : i32 {
  SS_SHOT_VOICE = 3,           // the last shot sound; the debris sound replaces it
  SS_LOOP_CHANNEL_FIRST = 20,  // the looping-sound channels are entries 20 to 28
  SS_LOOP_CHANNEL_LAST = 28,
};

// "sfx_prop_rock_large_debris" for an object, fading over 2000 units ahead of
// camera 0 (full for an object level with or behind the active camera), in
// place of the voice in the shot entry.
void ss_play_debris_sound(const mobj_t* object);

// Starts the sound event `name` on the first free loop channel and returns
// the channel; -1 when none is free, the name is null or the sound does not start.
i32 ss_sound_loop_channel(const char* name);
