// Music and the voice controls.
//
// A music entry of the sound table names an opening segment and a segment
// that repeats; music_play streams them into a queue source on bus 1 and
// music_refill, once per frame, keeps the repeating segment queued behind the
// one playing, so the music never runs dry. music_set_lowpass muffles bus 1
// (the pause menu) through a low-pass of its own.
//
//     music_play("mus_main_title");   // the same name again does nothing
//     music_set_lowpass(0, 0.96f);    // pause menu open; 0 removes the filter
//
// The voice controls take the u64 handles of sound.h, real or virtual; during
// an online re-simulation a virtual voice's change is recorded in the session's
// frame instead of being heard at once. Main thread only.
#pragma once

#include "core/types.h"
#include "mixer/mixer.h"

enum : u32 { MUSIC_SEGMENT_CAPACITY = 2 };

struct music_state_t {
  mixer::queue* queue;  // null: no music
  u32 name_hash;        // of the current entry; 0 none
  u32 voice;            // the queue's voice on bus 1
  u16 segment_ids[MUSIC_SEGMENT_CAPACITY];
  i32 segment_count;
  mixer::audio_source* repeat_segment;  // queued again whenever one source is left
  mixer::biquad_resonant_filter lowpass;  // bus 1's filter slot 1
  u8 lowpass_on;
};

extern music_state_t s_music;

// Forgets any music state (no queue, nothing loaded); sound_ids_load calls it.
void music_reset();

void music_play(const char* name);
void music_stop();
bool music_is_playing();
void music_refill();
void music_set_lowpass(i32 unused, f32 amount);

// Sets bus 1's volume from the music setting (0 to 10), mapped onto 0 to its
// base volume; sets it to the base volume itself at once.
void music_volume_apply(i32 setting);
void music_bus_volume_reset();

// Bus 1's base volume as the sound table gives it; fading bus 1 to `volume`
// over `seconds` (0: at once).
f32 music_bus_base_volume();
void music_bus_fade(f32 volume, f32 seconds);

// Starts the music of a level (mode 17 or 18 and its level id); stops and
// unloads the streamed music of the level that was playing.
void level_music_play(u32 mode, i32 level);
void level_music_unload();

// x mapped from [in_lo, in_hi] onto [out_lo, out_hi], both ends clamped.
f32 remap_clamped(f32 x, f32 in_lo, f32 in_hi, f32 out_lo, f32 out_hi);

void voice_set_volume(u64 voice, f32 volume);
void voice_set_pan(u64 voice, f32 pan);
void voice_set_speed(u64 voice, f32 speed);
// Moves the voice's volume linearly to `volume` over `seconds`, the voice
// playing on at the end. A virtual voice of a re-simulated frame records the
// target volume in the session's frame instead.
void voice_fade_volume(u64 voice, f32 volume, f32 seconds);
f32 voice_get_volume(u64 voice);
void voice_stop(u64 voice);
bool voice_finished(u64 voice);
