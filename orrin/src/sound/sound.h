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

// Stops the music; sets the music bus back to its base volume at once.
void music_stop();
void music_bus_base_volume();

// Starts the music of a level (mode 17 or 18 and its level id); stops and
// unloads the streamed music of the level that was playing.
void level_music_play(u32 mode, i32 level);
void level_music_unload();

struct actor_t;

// Plays the sound event `name` at the actor's position.
void sound_play_at_actor(const actor_t* actor, const char* name);

// Plays the sound event `name` once on the pad of `pad` (its rumble and speaker).
void sound_play_on_pad(const char* name, i32 pad);

// The time device's rewind sound (its voice handle, 0 for none) and the music voice paused for a rewind.
u64 rewind_sound_start(const char* name);
void rewind_sound_stop(u64 voice);
void music_voice_pause();
void music_voice_resume();
