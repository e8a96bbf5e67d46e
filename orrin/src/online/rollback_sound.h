// The rollback-safe sound layer's records: the virtual voices that sounds of
// simulated frames play on (part of every saved state's header), and the
// per-frame commands that a confirmed frame executes once.
#pragma once

#include "core/types.h"
#include "sound/sound.h"

struct state_stream_t;

enum : i32 {
  ROLLBACK_VOICES = 256,
  ROLLBACK_VOICE_WORDS = ROLLBACK_VOICES / 64,
  NETPLAY_SOUND_COMMANDS = 96,  // the last one takes every further command of a frame and never runs
};

// A virtual voice: everything but `voice` travels in the saved states.
struct rollback_voice_t {
  i32 end_frame;     // the frame of the sound's natural end; -1 looping
  i32 expire_frame;  // freed at the first advance past it; -1 never
  u8 active;         // from the play until a stop
  f32 volume, speed, pan;
  u32 voice;  // the mixer voice playing it; 0 none
};

extern rollback_voice_t s_rollback_voices[ROLLBACK_VOICES];
extern u64 s_rollback_voice_bits[ROLLBACK_VOICE_WORDS];  // bit i mod 64 of word i / 64: record i allocated

struct netplay_sound_cmd_t {
  u8 kind;    // 1 play, 2 stop, 3 volume, 4 speed, 5 pan
  u32 voice;  // the virtual voice index
  sound_override_t play;  // kind 1, its variant filled in
  f32 value;              // kinds 3 to 5
  const sound_event_t* event;
};

struct netplay_sound_frame_t {
  u8 count;  // at most NETPLAY_SOUND_COMMANDS - 1
  netplay_sound_cmd_t commands[NETPLAY_SOUND_COMMANDS];
};

// Plays a confirmed frame's commands; frees the virtual voices that expired
// before `frame`; silences the current frame's commands and every tracked voice.
void rollback_sounds_execute(netplay_sound_frame_t* slot);
void rollback_sounds_flush(i32 frame);
void rollback_sounds_clear_frame();

// A voice handle the game keeps across frames, in 8 bytes: a virtual voice
// (whose record every saved state carries) as it is, identical on every
// machine; a mixer voice, this machine's own, as 0. A read refuses anything
// but 0 or a virtual voice below the table's size, takes a virtual voice as it
// is and turns a 0 into no voice where the handle held a virtual one; a mixer
// voice the handle holds stays.
void rollback_kept_voice_sync(state_stream_t* s, u64* voice);
// A kept voice as a state may hold it: 0 or a virtual voice below the table's size.
bool rollback_kept_voice_ok(u64 voice);
// A voice as a state writes it: a virtual voice as it is, a mixer voice as 0.
u64 rollback_kept_voice(u64 voice);
