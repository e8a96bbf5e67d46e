// RIFF files: the chunk tree of an open file as a flat array of entries.
//
// Shader files, sprite files and wave banks are RIFF files: a "RIFF" container
// with a form type, holding data chunks and "LIST" containers that may nest.
// riff_read_chunks walks the file once, reading only the 8- and 12-byte
// headers, and records every container and chunk in file order into an array
// the caller supplies; entries link to their container and next sibling.
// Readers then find chunks by code and read their data by offset:
//
//     riff_chunk_t chunks[64];
//     i32 count = riff_read_chunks(file, chunks, 64);
//     i32 head = riff_find(chunks, count, 0, riff_fourcc("head"));
//     if (head >= 0) fs_read_at(file, chunks[head].offset, &header, sizeof header);
//     for (i32 i = head; i != -1; i = chunks[i].next) ...  // head and the siblings behind it
//
// Every entry lies inside the file and inside its container: a declared size
// that runs past either refuses the file. Nothing is allocated or logged.
#pragma once

#include "core/types.h"

enum : u32 {
  RIFF_KIND_RIFF = 0,   // a "RIFF" container
  RIFF_KIND_LIST = 1,   // a "LIST" container
  RIFF_KIND_CHUNK = 2,  // a data chunk
};

// One container or chunk, in file order.
struct riff_chunk_t {
  u32 kind;    // RIFF_KIND_*
  u32 fourcc;  // form or list type of a container, identifier of a data chunk
  u32 size;    // a container's declared size less 4 (its contents); a chunk's data size, without the pad byte
  u32 offset;  // file offset of a container's first contained chunk, or of a chunk's data
  i32 parent;  // index of the enclosing container, -1 at the top level
  i32 next;    // index of the next entry with the same parent, -1 for the last one
};

// A four-character code, first character in the lowest byte: riff_fourcc("WBNK").
constexpr u32 riff_fourcc(const char* code) {
  return (u32)(u8)code[0] | (u32)(u8)code[1] << 8 | (u32)(u8)code[2] << 16 | (u32)(u8)code[3] << 24;
}

// Walks the open file `file` into `chunks`: the number of entries written;
// -2 for an invalid handle, a null array, an empty file or one that does not
// start with "RIFF", a failed or short read, or a declared size that runs past
// its container or the file; -1 when the file holds more entries than
// `capacity` (those read so far stay filled).
i32 riff_read_chunks(u32 file, riff_chunk_t* chunks, i32 capacity);

// The first entry in file order below `parent` (-1: the top level) whose code
// is `fourcc`, or -1. A container's children follow it directly, linked by next.
i32 riff_find(const riff_chunk_t* chunks, i32 count, i32 parent, u32 fourcc);
