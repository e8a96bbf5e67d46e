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
// and empties it through super_scaler_loop_sounds_stop (vehicle.h). Saved
// states hold whether an entry holds a voice of this machine's mixer, whose
// handle differs from run to run, and an online session's virtual voice as
// it is, the same on every machine.
#pragma once

#include "core/types.h"
#include "vehicle/vehicle_state.h"

struct state_stream_t;

enum : i32 {
  SS_SHOT_VOICE = 3,           // the last shot sound; the debris sound replaces it
  SS_REWIND_VOICE = 4,         // the rewind's loop, which the rewind itself starts and stops
  SS_EXPLOSION_VOICE = 5,      // the last explosion sound (ss_explosion_sound holds its level)
  SS_ENGINE_VOICE_FIRST = 6,   // the motorbikes' engine loops are entries 6 + slot, 6 to 11
  SS_LOOP_CHANNEL_FIRST = 20,  // the looping-sound channels are entries 20 to 28
  SS_LOOP_CHANNEL_LAST = 28,
  SS_EXPLOSION_SOUND_PASSES_MAX = 60,  // an explosion sound counts as heard for its explosion's life, at most 60
};
// Above the loudest level an explosion sound plays at (+1 dB).
static const f32 SS_EXPLOSION_SOUND_LEVEL_MAX = 2.0f;

// "sfx_prop_rock_large_debris" for an object, fading over 2000 units ahead of
// camera 0 (full for an object level with or behind the active camera), in
// place of the voice in the shot entry.
void ss_play_debris_sound(const mobj_t* object);

// Starts the sound event `name` on the first free loop channel and returns
// the channel; -1 when none is free, the name is null or the sound does not start.
i32 ss_sound_loop_channel(const char* name);

// An entry that holds a voice by the state but none of this machine's mixer:
// a state loaded here said the entry plays while the entry held no voice. No
// mixer voice and no virtual voice has this handle, so stopping it or asking
// its volume does nothing.
static const u64 SS_VOICE_ELSEWHERE = 1ull << 32;

// The voice table in the vehicle section: for each entry 0 (none), 1 (a
// voice of this machine's mixer) or the online session's virtual voice as it
// is, in 8 bytes, the explosion voice's entry carrying ss_explosion_sound
// instead. A read refuses any other value. A load takes a virtual voice the
// state holds; leaves a mixer voice that the state also has playing; stops
// the looping mixer voice of an entry the state has silent or gives a virtual
// voice (the shot, rewind and explosion entries hold sounds that end by
// themselves and are only forgotten); and marks with SS_VOICE_ELSEWHERE an
// entry the state has playing where no mixer voice plays here. A virtual
// voice held here belongs to the history the load leaves: it is forgotten,
// never stopped, since the loaded table may have given its record to another
// sound.
void ss_loop_voices_serialize(state_stream_t* s);

// The voices the section carries at its end as kept voices
// (rollback_kept_voice_sync): the explosion entry's voice, the last
// explosion's, the cockpit fight's and the sequences' (vehicle_state.h).
void ss_kept_voices_serialize(state_stream_t* s);
