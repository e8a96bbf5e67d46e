// Feeds arbitrary bytes to the sound loading of the audio module (libsndfile
// from memory: WAV, FLAC, Ogg Vorbis, MP3, ...) without the wave bank's
// checksum in front, then plays the sound and mixes up to a third of a
// second on the null output, so the decoder reads what the stream claims
// (the seeds are shorter than that). Every sound is unloaded again.
#include <stdlib.h>

#include <vector>

#include "audio/audio.h"

enum : u32 { FUZZ_SOUND_BLOCK = 1024, FUZZ_SOUND_BLOCKS = 16 };

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_audio) audio_init(mixer::output_null());
  if (size == 0 || size > 0xFFFFFFFFu) return 0;
  u16 id = audio_load_sound_memory(data, (u32)size);
  if (id == AUDIO_NONE) abort();  // every id is free again after each input
  u32 voice = audio_play(id, 1.0f, 0.0f, 1.0f, 0);
  static std::vector<f32> out(2 * FUZZ_SOUND_BLOCK);
  for (u32 i = 0; i < FUZZ_SOUND_BLOCKS && voice && !audio_voice_is_done(voice); ++i) {
    s_audio->engine->mix(out.data(), FUZZ_SOUND_BLOCK);
  }
  audio_voice_stop(voice);
  audio_unload_sound(id);
  if (s_audio->sound_pool.count != 0) abort();
  return 0;
}
