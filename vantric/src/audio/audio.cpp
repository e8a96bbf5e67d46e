// The audio module: its block and heap, the engine, sounds, voices and the platform hook.
#include "audio/audio.h"

#include <stdlib.h>

#include <new>

#include "audio/audio_stream.h"
#include "core/log.h"
#include "fs/fs.h"
#include "platform/platform.h"
#include "platform/platform_msg.h"

// Runs all audio out of one malloc'd block: the context sits at its start and a heap fills the
// rest, serving the engine, the sounds and the mixing library's own allocations. Nearly every
// function reaches that state through s_audio, so init must come first. Sounds are pool ids that
// index a slot array, and playing one yields an engine voice handle that the voice calls pass back
// to the engine. The platform hook drives pause, resume and, under the test clock, the mixing
// itself.
audio_t* s_audio;

// The context's share of the block, rounded so the heap starts aligned.
static const u64 k_audio_context_size = (sizeof(audio_t) + 63) & ~(u64)63;

// ---- heap ---------------------------------------------------------------------

void* audio_heap_alloc(u64 size) {
  void* block;
  {
    // The inner scope drops the lock before the failure is logged, so LOG_FATAL runs without
    // holding it.
    std::lock_guard<std::mutex> lock(s_audio->heap_lock);
    block = heap_alloc(s_audio->heap, size, 16);
  }
  if (!block) LOG_FATAL(g_log_audio, "Out of memory!  Try increasing the heap size passed in to audio_init()");
  return block;
}

void audio_heap_free(void* block) {
  std::lock_guard<std::mutex> lock(s_audio->heap_lock);
  heap_free(s_audio->heap, block);
}

void* audio_soloud_alloc(size_t size, void*) { return audio_heap_alloc(size); }

void audio_soloud_free(void* block, void*) { audio_heap_free(block); }

// ---- start and stop -------------------------------------------------------------

void audio_init(const mixer::output_ops_t* output) {
  if (s_audio) return;
  u8* block = (u8*)malloc(AUDIO_BLOCK_SIZE);
  if (!block) LOG_FATAL(g_log_audio, "Out of memory!  Try increasing the heap size passed in to audio_init()");
  // The parentheses zero the context before its mutexes are constructed; malloc's memory is not
  // cleared, and the hook relies on paused starting false.
  audio_t* a = new (block) audio_t();
  // The context size is rounded up to a multiple of 64: 130 bytes would put the heap at offset
  // 192.
  a->heap = heap_create(block + k_audio_context_size, AUDIO_BLOCK_SIZE - k_audio_context_size);
  // Set before the first audio_heap_alloc, which finds the heap and its lock through this pointer.
  s_audio = a;

  mixer::set_alloc_hooks(audio_soloud_alloc, audio_soloud_free, nullptr);
  a->engine = new (audio_heap_alloc(sizeof(mixer::engine))) mixer::engine();
  // An output given by the caller wins over the test clock, and the hook then mixes nothing.
  a->tick_paced = !output && platform_test_clock();
  if (!output) output = a->tick_paced ? mixer::output_null() : mixer::output_device();
  if (a->engine->init(output, AUDIO_SAMPLE_RATE, AUDIO_BUFFER_FRAMES) < 0) {
    // No device: the engine runs on without one, silent, and every call keeps working.
    a->engine->init(mixer::output_null(), AUDIO_SAMPLE_RATE, AUDIO_NULL_BUFFER_FRAMES);
  }

  handle_pool_init(&a->sound_pool, a->sound_pool_storage, AUDIO_MAX_SOUNDS);
  handle_pool_init(&a->stream_pool, a->stream_pool_storage, AUDIO_MAX_STREAMS);
  // Registered last, so a message finds the engine and both pools ready.
  platform_add_message_hook(audio_message_hook, a);
}

void audio_shutdown() {
  audio_t* a = s_audio;
  if (!a) return;
  platform_remove_message_hook(audio_message_hook);
  while (a->stream_pool.count) audio_stream_destroy(a->stream_pool.dense[0]);
  while (a->sound_pool.count) audio_unload_sound(a->sound_pool.dense[0]);
  // Sounds and streams are gone by now; destroying them needs the engine, the pools and the heap
  // still in place.
  a->engine->deinit();
  a->engine->~engine();
  audio_heap_free(a->engine);
  mixer::set_alloc_hooks(nullptr, nullptr, nullptr);
  heap_destroy(a->heap);
  a->~audio_t();
  free(a);
  // Cleared last because audio_heap_free above still reads it.
  s_audio = nullptr;
}

// ---- sounds -------------------------------------------------------------------

u16 audio_load_sound_memory(const void* bytes, u32 size) {
  std::lock_guard<std::mutex> lock(s_audio->sound_lock);
  u16 id = handle_pool_alloc(&s_audio->sound_pool);
  if (id == HANDLE_POOL_NONE) return AUDIO_NONE;
  mixer::wav_stream* sound = new (audio_heap_alloc(sizeof(mixer::wav_stream))) mixer::wav_stream();
  sound->load_mem(bytes, size);  // bytes that do not decode leave a sound of length 0
  s_audio->sounds[id] = {sound, (f32)sound->get_length()};
  return id;
}

u16 audio_load_sound(const char* path) {
  u64 size = 0;
  void* bytes = fs_read_file(path, nullptr, &size);
  if (!bytes) return AUDIO_NONE;
  // A size above UINT32_MAX is refused, since the cast would wrap it: 4 GiB plus 1 byte would load
  // as 1 byte. The buffer is freed either way.
  u16 id = size <= UINT32_MAX ? audio_load_sound_memory(bytes, (u32)size) : (u16)AUDIO_NONE;
  allocator_free(nullptr, bytes);
  return id;
}

void audio_unload_sound(u16 id) {
  std::lock_guard<std::mutex> lock(s_audio->sound_lock);
  if (!handle_pool_is_live(&s_audio->sound_pool, id)) return;
  mixer::wav_stream* sound = s_audio->sounds[id].sound;
  sound->~wav_stream();  // stops its voices
  audio_heap_free(sound);
  s_audio->sounds[id] = {};
  // The id goes back only after its slot is cleared, all under sound_lock, so a load cannot be
  // handed it midway.
  handle_pool_free(&s_audio->sound_pool, id);
}

mixer::wav_stream* audio_sound_source(u16 id) {
  return s_audio && handle_pool_is_live(&s_audio->sound_pool, id) ? s_audio->sounds[id].sound : nullptr;
}

// ---- voices -------------------------------------------------------------------

u32 audio_play(u16 id, f32 volume, f32 pan, f32 speed, u8 loop) {
  if (!handle_pool_is_live(&s_audio->sound_pool, id)) return 0;
  mixer::engine* e = s_audio->engine;
  // Starts paused so that speed and looping are in place before the first sample is mixed;
  // set_pause below lets it go.
  mixer::handle_t voice = e->play(*s_audio->sounds[id].sound, volume, pan, true, 0);
  e->set_relative_play_speed(voice, speed);
  e->set_looping(voice, loop != 0);
  e->set_protect_voice(voice, false);
  e->set_pause(voice, false);
  return voice;
}

f32 audio_voice_time(u32 voice) { return (f32)s_audio->engine->get_stream_time(voice); }

void audio_voice_stop(u32 voice) { s_audio->engine->stop(voice); }

bool audio_voice_is_done(u32 voice) {
  // 0xFFFFF003 masks to 0xFFFFF000 and counts as done without asking the engine; 0x00001003 goes
  // on to the handle check.
  if ((voice & 0xFFFFF000u) == 0xFFFFF000u) return true;  // a voice-group handle
  return !s_audio->engine->is_valid_voice_handle(voice);
}

// ---- platform -----------------------------------------------------------------

// Empties every live stream's ring.
static void audio_reset_streams(audio_t* a) {
  // Holds the pool still during the walk: dense packs the live ids at the front, so i is a
  // position and dense[i] the slot.
  std::lock_guard<std::mutex> lock(a->sound_lock);
  for (u16 i = 0; i < a->stream_pool.count; ++i) a->streams[a->stream_pool.dense[i]].stream->reset();
}

void audio_message_hook(u32 kind, void* data, void* user) {
  (void)data;
  audio_t* a = (audio_t*)user;
  if (!a || !a->engine) return;
  if (kind == PLATFORM_HOOK_TEST_TICK) {
    // tick_mix has room for 800 frames (48000 / 60) of MAX_CHANNELS samples, so a wider backend is
    // not mixed. While paused, the engine's lock is already held.
    if (a->tick_paced && !a->paused && a->engine->get_backend_channels() <= mixer::MAX_CHANNELS) {
      a->engine->mix(a->tick_mix, AUDIO_TICK_FRAMES);
    }
    return;
  }
  if (kind != PLATFORM_HOOK_PAUSE && kind != PLATFORM_HOOK_RESUME) return;
  // The lock is taken once and released once: an unmatched message is ignored.
  if ((kind == PLATFORM_HOOK_PAUSE) == a->paused) return;
  // Reached only on a real change, which keeps the engine's lock and unlock calls paired.
  a->paused = kind == PLATFORM_HOOK_PAUSE;
  const mixer::output_ops_t* output = a->engine->get_output();
  audio_reset_streams(a);
  if (kind == PLATFORM_HOOK_PAUSE) {
    if (output && output->pause) output->pause(a->engine);
    a->engine->lock_audio_mutex();
  } else {
    // Mirrors the pause branch in reverse: the rings were emptied while the lock was still held,
    // then the lock is released before the output restarts.
    a->engine->unlock_audio_mutex();
    if (output && output->resume) output->resume(a->engine);
  }
}
