// A wave bank writer: named sound files into a RIFF "WBNK" bank.
//
// Each sound file is stored as a zlib stream in its own "wdta" chunk, in the
// order given, which is its wave position; the "wavs" chunk holds the header,
// the hashed table from name hash to position (linear probing from
// hash & (capacity - 1)) and one record per wave {u32 compressed size,
// u32 file size}.
//
//     wavebank_sound_t sounds[] = {{"engineBuzz", wav, wav_size}, {"donk", ogg, ogg_size}};
//     std::vector<u8> file;
//     if (!wavebank_writer_write(sounds, 2, 0, &file, nullptr)) ...
//
// The two steps are open for tests of damaged banks: build the image, change
// it (cut a stream short, add a chunk, change the header), then write it.
// The sound files are stored as given; nothing checks that they decode.
#pragma once

#include <vector>

#include "audio/wavebank.h"
#include "core/types.h"

struct wavebank_sound_t {
  const char* name;  // the name the bank finds it by
  const void* data;  // the sound file
  u32 size;
};

// A bank laid out but not yet written; written exactly as it stands.
struct wavebank_image_t {
  wavebank_header_t header;
  std::vector<u32> name_hashes;         // table capacity entries, 0 = empty
  std::vector<u32> positions;           // table capacity entries
  std::vector<u8> records;              // WAVEBANK_RECORD_SIZE bytes per wave
  std::vector<std::vector<u8>> chunks;  // the "wdta" chunks, in wave order
};

// Compresses the sounds and lays out the table with `capacity` slots (0: the
// smallest power of two that is at least twice the count). False, with
// *bad_sound (when not null) set to the refused sound's index, for a null or
// empty name, a name whose hash is 0 or equals an earlier one's, or a file that
// does not compress; *bad_sound is `count` for a capacity that is not a power
// of two or below the count.
bool wavebank_image_build(const wavebank_sound_t* sounds, u32 count, u32 capacity, wavebank_image_t* image,
                          u32* bad_sound);

// Replaces *out with the bank file of `image`. False, with *out emptied, when
// the file would reach 4 GiB.
bool wavebank_image_write(const wavebank_image_t& image, std::vector<u8>* out);

// Both steps at once.
bool wavebank_writer_write(const wavebank_sound_t* sounds, u32 count, u32 capacity, std::vector<u8>* out,
                           u32* bad_sound);
