// Wave banks: many compressed sound files in one RIFF file, found by name.
//
// A bank is a RIFF file of form "WBNK" holding a data chunk "wavs" (a header,
// a hashed table from name hash to wave position, and one 8-byte record per
// wave) and a LIST "WAVS" with one "wdta" chunk per wave, in wave order: the
// sound file (WAV, FLAC, Ogg Vorbis or MP3) as a zlib stream. wavebank_load
// inflates every sound into the audio module and keeps the sound ids in wave
// order; the table is used in place as it stood in the file. A refused bank
// loads no sound.
//
//     wavebank_t* bank = wavebank_load("sounds/drive.wbk", nullptr);
//     i32 wave = wavebank_find(bank, "engineBuzz");
//     ...
//     wavebank_free(bank);
//
// The game keeps its loaded banks in s_wave_banks, by bank number; the
// audio_bank_ calls look banks up there. Nothing here logs: failures are null,
// -1 and 0. The audio module must be up before a bank is loaded.
#pragma once

#include "core/allocator.h"
#include "core/types.h"

// The 16 bytes at the start of the "wavs" chunk. The name hashes (u32,
// 0 = empty slot) and the wave positions (u32) of the table follow, then
// the records.
struct wavebank_header_t {
  u32 wave_count;
  u32 table_capacity;  // a power of two
  u32 max_compressed;  // bytes of the largest "wdta" chunk
  u32 max_inflated;    // bytes of the largest sound file once inflated
};

enum : u32 {
  WAVEBANK_RECORD_SIZE = 8,      // the per-wave record behind the table; nothing reads it
  WAVEBANK_MAX_CHUNKS = 512,     // RIFF entries a bank file may hold
  WAVEBANK_SLOTS = 16,           // bank numbers in s_wave_banks
  WAVEBANK_NO_SOUND = 65535,     // a wave without a "wdta" chunk
};

// One block from `allocator`: this record, then the u16 sound ids (padded to
// a multiple of 4 bytes), the name hashes, the wave positions and the records.
struct wavebank_t {
  allocator_t* allocator;  // where the block came from and goes back to
  u16* sound_ids;          // wave_count entries, in wave order
  u32 wave_count;
  u32 table_capacity;
  u32* name_hashes;  // table_capacity entries, 0 = empty
  u32* positions;    // table_capacity entries, the wave position of the hash beside it
  u8* records;       // wave_count x WAVEBANK_RECORD_SIZE bytes
};

// Loads the bank at `path` (null allocator: the default one). Null without a
// path, for a file that is not a "WBNK" bank, a table of capacity 0 or one
// that does not fit its chunk, for more "wdta" chunks than waves, a chunk above the header's largest
// size, and a sound whose zlib stream is damaged, ends early or inflates to
// more than the header's largest size. Sounds already loaded from a refused
// bank are unloaded again.
wavebank_t* wavebank_load(const char* path, allocator_t* allocator);

// wavebank_load in two halves, so that reading and inflating may run on
// another thread: wavebank_decode (any thread; null only without a path or
// memory for its record) reads, checks and inflates every sound;
// wavebank_finish loads the sounds into the audio module in wave order and
// returns what wavebank_load would have, taking and freeing the record (null
// gives null). wavebank_decoded_free gives up a record instead.
struct wavebank_decoded_t;
wavebank_decoded_t* wavebank_decode(const char* path, allocator_t* allocator);
wavebank_t* wavebank_finish(wavebank_decoded_t* decoded);
void wavebank_decoded_free(wavebank_decoded_t* decoded);

// Unloads every sound of the bank and returns its block; null is ignored.
void wavebank_free(wavebank_t* bank);

// The wave position of `name`, or -1 when it is absent or bank or name is null.
i32 wavebank_find(const wavebank_t* bank, const char* name);

// The game's loaded banks by bank number, null for none. The game's sound
// layer fills and empties the entries; the calls below only read them.
extern wavebank_t* s_wave_banks[WAVEBANK_SLOTS];

// wavebank_find in bank `bank` of s_wave_banks; -1 for a bank number without a bank.
i32 audio_bank_find(u32 bank, const char* name);

// Plays wave `position` of bank `bank` with audio_play: the voice handle, or 0
// for a missing bank or a position outside 0 .. wave count - 1.
u32 audio_bank_play(u32 bank, i32 position, f32 volume, f32 pan, f32 speed, u8 loop);
