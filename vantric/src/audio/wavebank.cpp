// Wave banks: the loader, the name lookup and playback by bank number.
#include "audio/wavebank.h"

#include <stdint.h>
#include <string.h>
#include <zlib.h>

#include "audio/audio.h"
#include "core/hash.h"
#include "data/riff.h"
#include "fs/fs.h"

wavebank_t* s_wave_banks[WAVEBANK_SLOTS];

static_assert(sizeof(wavebank_header_t) == 16, "the header is four u32");
static_assert(sizeof(wavebank_t) % 8 == 0, "the arrays behind the record stay aligned");

// ---- loading ------------------------------------------------------------------

// The loader's state, so that every failure leaves through one clean-up.
struct wavebank_loader_t {
  u32 file;
  allocator_t* allocator;
  wavebank_t* bank;
  u8* scratch;
  u32 loaded;  // waves of the bank inflated so far
  void** waves;  // the inflated sound files, in wave order, from the default allocator
  u32* wave_sizes;
};

// A bank read and inflated, its sounds not yet in the audio module.
struct wavebank_decoded_t {
  allocator_t* allocator;
  wavebank_t* bank;  // null: refused
  u32 inflated;      // waves below this hold an inflated file
  void** waves;
  u32* wave_sizes;
};

// The "RIFF" container of form "WBNK" among the top-level entries, with its
// "wavs" data chunk and its "WAVS" list; false when any is missing or of the wrong kind.
static bool wavebank_find_chunks(const riff_chunk_t* chunks, i32 count, i32* wavs, i32* list) {
  i32 form = 0;
  while (form != -1 && chunks[form].fourcc != riff_fourcc("WBNK")) form = chunks[form].next;
  if (form == -1 || chunks[form].kind != RIFF_KIND_RIFF) return false;
  if (form + 1 >= count || chunks[form + 1].parent != form) return false;  // no children

  *wavs = -1;
  *list = -1;
  for (i32 i = form + 1; i != -1; i = chunks[i].next) {
    if (*wavs == -1 && chunks[i].fourcc == riff_fourcc("wavs")) *wavs = i;
    if (*list == -1 && chunks[i].fourcc == riff_fourcc("WAVS")) *list = i;
  }
  return *wavs != -1 && *list != -1 && chunks[*wavs].kind == RIFF_KIND_CHUNK && chunks[*list].kind == RIFF_KIND_LIST;
}

// Reads the header and the table behind it into a fresh bank block.
static bool wavebank_read_table(wavebank_loader_t* l, const riff_chunk_t* wavs, wavebank_header_t* header) {
  if (wavs->size < sizeof *header || fs_read_at(l->file, wavs->offset, header, sizeof *header) != sizeof *header) {
    return false;
  }
  // A capacity of 0 would make every probe start outside the table.
  u64 table_bytes = 8ull * header->table_capacity + (u64)WAVEBANK_RECORD_SIZE * header->wave_count;
  if (header->table_capacity == 0 || wavs->size - sizeof *header != table_bytes) return false;

  u64 ids_bytes = (2ull * header->wave_count + 3) & ~3ull;
  u64 block_bytes = sizeof(wavebank_t) + ids_bytes + table_bytes;
  if (block_bytes > (u64)INT32_MAX) return false;
  u8* block = (u8*)allocator_alloc(l->allocator, (i32)block_bytes, 8);
  if (!block) return false;

  wavebank_t* bank = (wavebank_t*)block;
  l->bank = bank;
  bank->allocator = l->allocator;
  bank->sound_ids = (u16*)(block + sizeof(wavebank_t));
  bank->wave_count = header->wave_count;
  bank->table_capacity = header->table_capacity;
  bank->name_hashes = (u32*)(block + sizeof(wavebank_t) + ids_bytes);
  bank->positions = bank->name_hashes + header->table_capacity;
  bank->records = (u8*)(bank->positions + header->table_capacity);
  for (u32 i = 0; i < header->wave_count; ++i) bank->sound_ids[i] = WAVEBANK_NO_SOUND;
  return fs_read_at(l->file, wavs->offset + sizeof *header, bank->name_hashes, table_bytes) == (i64)table_bytes;
}

// Inflates and loads every "wdta" chunk of the list, in order, into the next wave.
static bool wavebank_load_sounds(wavebank_loader_t* l, const riff_chunk_t* chunks, i32 count, i32 list,
                                 const wavebank_header_t* header) {
  u64 scratch_bytes = (u64)header->max_compressed + header->max_inflated;
  if (scratch_bytes > (u64)INT32_MAX) return false;
  l->scratch = (u8*)allocator_alloc(l->allocator, (i32)(scratch_bytes ? scratch_bytes : 1), 8);
  if (!l->scratch) return false;
  u8* compressed = l->scratch;
  u8* inflated = l->scratch + header->max_compressed;

  i32 first = list + 1;  // a list's first child follows it directly
  if (first >= count || chunks[first].parent != list) return true;  // an empty list
  for (i32 i = first; i != -1; i = chunks[i].next) {
    const riff_chunk_t* c = &chunks[i];
    if (c->kind != RIFF_KIND_CHUNK || c->fourcc != riff_fourcc("wdta")) continue;
    if (l->loaded >= header->wave_count || c->size > header->max_compressed) return false;
    if (fs_read_at(l->file, c->offset, compressed, c->size) != (i64)c->size) return false;
    // The whole stream must inflate, to its end, within the largest size:
    // a damaged or cut-off sound is refused rather than loaded in part.
    uLongf inflated_size = header->max_inflated;
    uLong compressed_size = c->size;
    if (uncompress2(inflated, &inflated_size, compressed, &compressed_size) != Z_OK) return false;
    void* wave = allocator_alloc(nullptr, (i32)(inflated_size ? inflated_size : 1), 8);
    if (!wave) return false;
    memcpy(wave, inflated, inflated_size);
    l->waves[l->loaded] = wave;
    l->wave_sizes[l->loaded++] = (u32)inflated_size;
  }
  return true;
}

void wavebank_decoded_free(wavebank_decoded_t* decoded) {
  if (!decoded) return;
  for (u32 i = 0; i < decoded->inflated; ++i) allocator_free(nullptr, decoded->waves[i]);
  allocator_free(nullptr, decoded->waves);
  if (decoded->bank) allocator_free(decoded->allocator, decoded->bank);
  allocator_free(nullptr, decoded);
}

wavebank_decoded_t* wavebank_decode(const char* path, allocator_t* allocator) {
  if (!path) return nullptr;
  allocator = allocator_or_default(allocator);
  // The record and the inflated files live only until the finish: the default
  // allocator's; `allocator` gives the bank and the scratch block, as a load in one call does.
  wavebank_decoded_t* d = (wavebank_decoded_t*)allocator_alloc(nullptr, (i32)sizeof(wavebank_decoded_t), 8);
  if (!d) return nullptr;
  *d = wavebank_decoded_t{allocator, nullptr, 0, nullptr, nullptr};
  wavebank_loader_t l = {fs_open(path, FS_READ), allocator, nullptr, nullptr, 0, nullptr, nullptr};
  if (!l.file) return d;

  riff_chunk_t chunks[WAVEBANK_MAX_CHUNKS];
  wavebank_header_t header;
  i32 count = riff_read_chunks(l.file, chunks, WAVEBANK_MAX_CHUNKS);
  i32 wavs = -1;
  i32 list = -1;
  bool good = count >= 1 && wavebank_find_chunks(chunks, count, &wavs, &list) &&
              wavebank_read_table(&l, &chunks[wavs], &header);
  // Every wave needs a chunk of its own, so a bank holds no more waves than entries.
  if (good) {
    const u32 room = (u32)count < header.wave_count ? (u32)count : header.wave_count;
    l.waves = (void**)allocator_alloc(nullptr, (i32)(sizeof(void*) * room + sizeof(u32) * room + 8), 8);
    l.wave_sizes = l.waves ? (u32*)(l.waves + room) : nullptr;
    if (header.wave_count > room) header.wave_count = room;  // more "wdta" chunks than this are refused below
    good = l.waves && wavebank_load_sounds(&l, chunks, count, list, &header);
  }
  fs_close(l.file);
  if (l.scratch) allocator_free(allocator, l.scratch);
  d->inflated = l.loaded;
  d->waves = l.waves;
  d->wave_sizes = l.wave_sizes;
  d->bank = l.bank;
  if (!good && d->bank) {
    allocator_free(allocator, d->bank);
    d->bank = nullptr;
  }
  return d;
}

wavebank_t* wavebank_finish(wavebank_decoded_t* decoded) {
  if (!decoded) return nullptr;
  wavebank_t* bank = decoded->bank;
  for (u32 i = 0; bank && i < decoded->inflated; ++i) {
    bank->sound_ids[i] = audio_load_sound_memory(decoded->waves[i], decoded->wave_sizes[i]);
  }
  decoded->bank = nullptr;
  wavebank_decoded_free(decoded);
  return bank;
}

wavebank_t* wavebank_load(const char* path, allocator_t* allocator) {
  if (!path) return nullptr;
  return wavebank_finish(wavebank_decode(path, allocator));
}

void wavebank_free(wavebank_t* bank) {
  if (!bank) return;
  for (u32 i = 0; i < bank->wave_count; ++i) audio_unload_sound(bank->sound_ids[i]);
  allocator_free(bank->allocator, bank);
}

// ---- lookup and playback ------------------------------------------------------

i32 wavebank_find(const wavebank_t* bank, const char* name) {
  if (!bank || !name) return -1;
  u32 hash = hash_bytes(0, name, (u32)strlen(name));
  if (hash == 0) return -1;  // no stored name has it: it would match an empty slot ("" is such a name)
  u32 mask = bank->table_capacity - 1;
  u32 start = hash & mask;
  u32 slot = start;
  while (bank->name_hashes[slot] != hash) {
    u32 next = (slot + 1) & mask;
    if (bank->name_hashes[slot] == 0 || next == start) return -1;
    slot = next;
  }
  return (i32)bank->positions[slot];
}

static const wavebank_t* wavebank_slot(u32 bank) { return bank < WAVEBANK_SLOTS ? s_wave_banks[bank] : nullptr; }

i32 audio_bank_find(u32 bank, const char* name) { return wavebank_find(wavebank_slot(bank), name); }

u32 audio_bank_play(u32 bank, i32 position, f32 volume, f32 pan, f32 speed, u8 loop) {
  const wavebank_t* b = wavebank_slot(bank);
  if (!b || position < 0 || (u32)position >= b->wave_count) return 0;
  return audio_play(b->sound_ids[position], volume, pan, speed, loop);
}
