// A RIFF writer: containers and data chunks into a byte vector.
//
// Containers are opened and closed like brackets; closing one writes its size
// (the type, the contents and their pad bytes). Data chunks get their pad byte
// when their size is odd.
//
//     riff_writer_t w;
//     riff_writer_begin_riff(&w, riff_fourcc("WBNK"));
//     riff_writer_chunk(&w, riff_fourcc("wavs"), table, table_size);
//     riff_writer_begin_list(&w, riff_fourcc("WAVS"));
//     riff_writer_chunk(&w, riff_fourcc("wdta"), sound, sound_size);
//     riff_writer_end(&w);
//     riff_writer_end(&w);
//     ... w.bytes is the file once nothing is open ...
#pragma once

#include <vector>

#include "core/types.h"
#include "data/riff.h"

struct riff_writer_t {
  std::vector<u8> bytes;
  std::vector<u32> open;  // positions of the size fields of the open containers, innermost last
};

void riff_writer_begin_riff(riff_writer_t* writer, u32 form);
void riff_writer_begin_list(riff_writer_t* writer, u32 type);
void riff_writer_chunk(riff_writer_t* writer, u32 id, const void* data, u32 size);

// Closes the innermost open container. False when none is open or its size
// does not fit 32 bits.
bool riff_writer_end(riff_writer_t* writer);
