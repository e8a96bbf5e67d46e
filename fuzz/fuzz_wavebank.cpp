// Feeds arbitrary bytes to the wave bank loader through an in-memory device,
// in two forms: as a whole bank file, and as the one compressed sound of a
// bank whose header and table are right, so the inflater and the audio
// module's loading see the bytes. A bank that loads is looked up and played
// at every position and just outside, then freed: its sounds must all be
// unloaded again, as must those of a bank that was refused. The loader's
// blocks come from an allocator that refuses more than 64 MiB, so a header
// that asks for huge sizes is refused rather than exhausting the process.
#include <stdlib.h>

#include <vector>

#include "../tests/support/memory_device.h"
#include "asset_writers/wavebank_writer.h"
#include "audio/audio.h"
#include "audio/wavebank.h"
#include "fs/fs.h"

static memory_device_t* s_fuzz_memory;

static void* fuzz_alloc(void*, i32 size, i32 alignment) {
  return size > (64 << 20) ? nullptr : g_default_allocator.alloc(nullptr, size, alignment);
}
static void fuzz_free(void*, void* block) { g_default_allocator.free(nullptr, block); }
static allocator_t s_fuzz_allocator = {nullptr, fuzz_alloc, fuzz_free};

// `expected`: the position of the name "fuzz" when the bank loads, or -2 when unknown.
static void fuzz_load(const void* file, u64 size, i32 expected) {
  memory_device_add(s_fuzz_memory, "t.wbk", file, size);
  wavebank_t* bank = wavebank_load("t.wbk", &s_fuzz_allocator);
  if (!bank) {
    if (s_audio->sound_pool.count != 0) abort();
    return;
  }
  if (bank->table_capacity == 0) abort();
  for (u32 i = 0; i < bank->wave_count; ++i) {
    u16 id = bank->sound_ids[i];
    if (id != WAVEBANK_NO_SOUND && !handle_pool_is_live(&s_audio->sound_pool, id)) abort();
  }
  i32 found = wavebank_find(bank, "fuzz");
  if (expected != -2 && found != expected) abort();
  if (wavebank_find(bank, "") != -1) abort();
  wavebank_find(bank, "engineBuzz");

  s_wave_banks[0] = bank;
  for (i32 position : {-1, 0, 1, (i32)bank->wave_count - 1, (i32)bank->wave_count, found}) {
    u32 voice = audio_bank_play(0, position, 1.0f, 0.0f, 1.0f, 0);
    if (voice && (position < 0 || (u32)position >= bank->wave_count)) abort();
    audio_voice_stop(voice);
  }
  s_wave_banks[0] = nullptr;
  wavebank_free(bank);
  if (s_audio->sound_pool.count != 0) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
    audio_init(mixer::output_null());
  }
  if (size > 0xFFFF0000u) return 0;

  // The bytes as a whole bank.
  fuzz_load(data, size, -2);

  // The bytes as the compressed sound of an otherwise well-formed bank.
  const u8 placeholder = 0;
  wavebank_sound_t sound = {"fuzz", &placeholder, 1};
  wavebank_image_t image;
  if (!wavebank_image_build(&sound, 1, 0, &image, nullptr)) abort();
  image.chunks[0].assign(data, data + size);
  image.header.max_compressed = (u32)size;
  image.header.max_inflated = 1 << 20;
  std::vector<u8> file;
  if (!wavebank_image_write(image, &file)) abort();
  fuzz_load(file.data(), file.size(), 0);
  return 0;
}
