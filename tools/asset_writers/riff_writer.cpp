// RIFF containers and chunks, sizes patched when a container closes.
#include "asset_writers/riff_writer.h"

#include <stdint.h>

// Builds nested RIFF data in one growing byte vector: opening a container appends a zero size
// field and pushes its position on a stack, chunks are appended behind it, and closing pops the
// position and fills the size in.
static void riff_put_u32(std::vector<u8>* out, u32 value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back((u8)(value >> shift));
}

static void riff_writer_begin(riff_writer_t* writer, u32 code, u32 type) {
  riff_put_u32(&writer->bytes, code);
  writer->open.push_back((u32)writer->bytes.size());
  riff_put_u32(&writer->bytes, 0);  // the size, written by riff_writer_end
  riff_put_u32(&writer->bytes, type);
}

void riff_writer_begin_riff(riff_writer_t* writer, u32 form) { riff_writer_begin(writer, riff_fourcc("RIFF"), form); }

void riff_writer_begin_list(riff_writer_t* writer, u32 type) { riff_writer_begin(writer, riff_fourcc("LIST"), type); }

void riff_writer_chunk(riff_writer_t* writer, u32 id, const void* data, u32 size) {
  // The size field holds the unpadded size, while the pad byte still counts towards the containers
  // around it: 5 data bytes store 5 and take up 8 + 5 + 1 = 14.
  riff_put_u32(&writer->bytes, id);
  riff_put_u32(&writer->bytes, size);
  const u8* bytes = (const u8*)data;
  writer->bytes.insert(writer->bytes.end(), bytes, bytes + size);
  if (size & 1) writer->bytes.push_back(0);
}

bool riff_writer_end(riff_writer_t* writer) {
  if (writer->open.empty()) return false;
  u32 field = writer->open.back();
  writer->open.pop_back();
  // An empty container has its field at 4 and 12 bytes in all, giving 12 - 4 - 4 = 4, just the
  // type.
  u64 size = writer->bytes.size() - field - 4;  // everything behind the size field
  if (size > UINT32_MAX) return false;
  for (int i = 0; i < 4; ++i) writer->bytes[field + i] = (u8)(size >> (8 * i));
  return true;
}
