// The game's sound layer as the shell calls it: the per-frame bookkeeping of
// sounds, join voices, music and looping sounds, and the sound table.
#pragma once

#include "core/types.h"

// Loads "properties/sound_ids.xbd".
void sound_ids_load();

// Empties the list of sounds started this frame.
void sound_frame_begin();

// Plays one queued join voice and empties the queue.
void sound_join_voices_flush();

// Keeps the music stream fed.
void music_refill();

// Starts the music entry `name`.
void music_play(const char* name);

// Per-frame upkeep of the looping sounds; stopping them all.
void sound_loops_update();
void sound_loops_stop_all();

// Plays the sound event named `name` once.
void sound_play_name(const char* name);

// Sets the music bus volume from the music setting (0-10).
void music_volume_apply(i32 setting);

// The music bus's base volume, as the sound table gives it.
f32 music_bus_base_volume();

// Fades the music bus to `volume` over `seconds` (0: at once).
void music_bus_fade(f32 volume, f32 seconds);
