// The audio module: the mixing engine, a pool of loaded sounds and a pool of
// streamed sources, all in one large block of memory.
//
// audio_init takes one block from the runtime heap, lays the module's context
// at its start and a heap on the rest, points the mixing library's allocation
// hooks at that heap, and starts the engine on the sound device (or, without
// one, on the null output, where everything works and nothing is heard).
// Sounds stay encoded in the heap and are decoded while they play.
//
//     audio_init();
//     u16 id = audio_load_sound("sounds/click.wav");
//     u32 voice = audio_play(id, 1.0f, 0.0f, 1.0f, 0);
//     s_audio->engine->set_volume(voice, 0.5f);   // the rest goes to the engine itself
//
// Streams are rings that another thread fills with frames (the video players'
// sound); see audio_stream.h for the source the owner plays. Failures are
// 65535 ids and 0 voices; an exhausted heap stops the program (FATAL).
// Not here: buses, filters and fades (the engine's calls), 3D sound.
#pragma once

#include <mutex>

#include "core/allocator.h"
#include "core/handle_pool.h"
#include "core/types.h"
#include "mixer/mixer.h"

class audio_stream_t;

enum : u32 {
  AUDIO_BLOCK_SIZE = 0x18000000,  // the whole block: context, then the heap
  AUDIO_MAX_SOUNDS = 2048,
  AUDIO_MAX_STREAMS = 16,
  AUDIO_SAMPLE_RATE = 48000,
  AUDIO_BUFFER_FRAMES = 1024,       // the device's buffer
  AUDIO_NULL_BUFFER_FRAMES = 2048,  // the null output's
  AUDIO_TICK_FRAMES = AUDIO_SAMPLE_RATE / 60,  // what one tick mixes under the test clock
};

enum : u16 { AUDIO_NONE = 65535 };  // no sound, no stream

// Sample formats of a stream's frames.
enum : i32 {
  AUDIO_FORMAT_NONE = 0,
  AUDIO_FORMAT_S8 = 1,
  AUDIO_FORMAT_S16 = 2,
  AUDIO_FORMAT_F32 = 3,
};

struct audio_sound_slot_t {
  mixer::wav_stream* sound;
  f32 length;  // seconds; 0 for bytes that do not decode
};

struct audio_stream_slot_t {
  audio_stream_t* stream;
  u32 voice;  // written by the owner that plays the stream
};

// Laid at the start of the module's block.
struct audio_t {
  mixer::engine* engine;  // from the heap
  heap_t* heap;           // the rest of the block
  bool paused;            // the pause hook holds the engine's lock
  // Under the test clock the engine runs on the null output and the platform
  // hook mixes one tick of frames after every tick, so sounds last as many
  // ticks as they would in real time, however fast the ticks run.
  bool tick_paced;
  f32 tick_mix[(u32)AUDIO_TICK_FRAMES * (u32)mixer::MAX_CHANNELS];

  std::mutex sound_lock;  // both pools; may be held while taking heap_lock, never the reverse
  std::mutex heap_lock;   // every heap call, from any thread

  handle_pool_t sound_pool;
  u16 sound_pool_storage[2 * AUDIO_MAX_SOUNDS];
  audio_sound_slot_t sounds[AUDIO_MAX_SOUNDS];

  handle_pool_t stream_pool;
  u16 stream_pool_storage[2 * AUDIO_MAX_STREAMS];
  audio_stream_slot_t streams[AUDIO_MAX_STREAMS];
};

extern audio_t* s_audio;

// Creates the module and starts `output` (null: the SDL2 sound device, or
// under the platform's test clock the null output mixed a tick at a time) at
// 48 kHz with 1,024-frame buffers; when that fails, the null output with
// 2,048-frame buffers. A second call does nothing.
void audio_init(const mixer::output_ops_t* output = nullptr);

// Stops the engine, destroys every sound and stream, restores the mixing
// library's default allocation and gives the block back, so that another
// audio_init may follow. The game never calls it.
void audio_shutdown();

// ---- heap -----------------------------------------------------------------------

// A block from the audio heap (16-byte aligned), under the heap lock; an
// exhausted heap stops the program.
void* audio_heap_alloc(u64 size);
void audio_heap_free(void* block);

// The mixing library's allocation hooks.
void* audio_soloud_alloc(size_t size, void* user);
void audio_soloud_free(void* block, void* user);

// ---- sounds ---------------------------------------------------------------------

// Copies the encoded file (WAV, FLAC, Ogg Vorbis or MP3) into the heap: its
// id, or 65535 when all ids are in use. Bytes that do not decode still get an
// id; that sound has length 0 and plays nothing.
u16 audio_load_sound_memory(const void* bytes, u32 size);

// The whole file through the file system, then audio_load_sound_memory;
// 65535 for a missing or empty file.
u16 audio_load_sound(const char* path);

// Stops the sound's voices and frees it; an id that is not loaded is ignored.
void audio_unload_sound(u16 id);

// The source of a loaded sound, to play it on a bus or set its filters; null
// for an id that is not loaded.
mixer::wav_stream* audio_sound_source(u16 id);

// ---- voices ---------------------------------------------------------------------

// Plays a loaded sound on the main output, unprotected: its voice, or 0 for an
// id that is not loaded.
u32 audio_play(u16 id, f32 volume, f32 pan, f32 speed, u8 loop);

// Seconds the voice has played; 0 once it no longer plays.
f32 audio_voice_time(u32 voice);

// Stops the voice; a stale handle is ignored.
void audio_voice_stop(u32 voice);

// True for a voice-group handle (top 20 bits all set) and for a handle under
// which no voice plays any more; false while the voice plays.
bool audio_voice_is_done(u32 voice);

// ---- streams ----------------------------------------------------------------------

// A ring of `frame_count` frames (a power of two) of `channels` samples in
// `format` (outside 0..3: none). 65535 when all 16 streams are in use, and,
// with an error logged, for a frame count that is not a power of two or a
// channel count outside 1..mixer::MAX_CHANNELS.
u16 audio_stream_create(i32 format, u32 sample_rate, u32 channels, u32 frame_count);

// Stops the stream's voice and frees it; an id that is not live is ignored.
void audio_stream_destroy(u16 id);

// Room for up to `frames_wanted` frames at the write position: the address,
// with the frames granted (never past the end of the ring: write the rest after
// committing) in *frames_granted; null with 0 granted when the ring is full.
// Only the stream's one writer thread calls this and audio_stream_end_write.
void* audio_stream_begin_write(u16 id, i32 frames_wanted, u32* frames_granted);

// Commits `frames_written` frames; a waiting stream plays again once it holds
// its start threshold.
void audio_stream_end_write(u16 id, u32 frames_written);

// ---- platform ---------------------------------------------------------------------

// Kind PLATFORM_HOOK_PAUSE empties every ring, pauses the output and holds the
// engine's lock; PLATFORM_HOOK_RESUME empties the rings, releases the lock and
// resumes the output. A second pause, or a resume without a pause, changes
// nothing. Every other kind is ignored.
void audio_message_hook(u32 kind, void* data, void* user);
