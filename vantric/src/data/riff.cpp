// RIFF files: one walk over the headers into a flat, linked array of entries.
#include "data/riff.h"

#include <stdint.h>

#include "fs/fs.h"

static const u32 RIFF_CODE_RIFF = riff_fourcc("RIFF");
static const u32 RIFF_CODE_LIST = riff_fourcc("LIST");

// Every read of the walk is one little-endian u32; a short read fails.
static bool riff_read_u32(u32 file, u32* value) {
  u8 bytes[4];
  if (fs_read(file, bytes, sizeof bytes) != sizeof bytes) return false;
  *value = (u32)bytes[0] | (u32)bytes[1] << 8 | (u32)bytes[2] << 16 | (u32)bytes[3] << 24;
  return true;
}

i32 riff_read_chunks(u32 file, riff_chunk_t* chunks, i32 capacity) {
  if (!chunks) return -2;
  i64 file_size = fs_size(file);  // 0 for an invalid handle
  if (file_size < 1) return -2;
  u32 code;
  if (fs_seek(file, 0, FS_SEEK_SET) != 0 || !riff_read_u32(file, &code) || code != RIFF_CODE_RIFF) return -2;
  if (fs_seek(file, 0, FS_SEEK_SET) != 0) return -2;

  // The position is kept here, in 64 bits, so no declared size can wrap it.
  i64 position = 0;
  i32 current = -1;      // the innermost open container
  i32 closed_last = -1;  // the container closed most recently
  i32 count = 0;
  while (position < file_size) {
    if (count >= capacity) return -1;
    // Whatever this entry declares must end inside its container, or the file at the top level.
    i64 limit = current >= 0 ? (i64)chunks[current].offset + chunks[current].size : file_size;

    u32 size;
    if (!riff_read_u32(file, &code) || !riff_read_u32(file, &size)) return -2;
    riff_chunk_t entry = {RIFF_KIND_CHUNK, code, size, 0, current, -1};
    if (code == RIFF_CODE_RIFF || code == RIFF_CODE_LIST) {
      // A container's size covers its four-byte type, so it is at least 4.
      if (size < 4 || !riff_read_u32(file, &entry.fourcc)) return -2;
      entry.kind = code == RIFF_CODE_RIFF ? RIFF_KIND_RIFF : RIFF_KIND_LIST;
      entry.size = size - 4;
      position += 12;
    } else {
      entry.next = count + 1;  // the entry that will follow, unless this one closes its container
      position += 8;
    }
    if (position + entry.size > limit || position + entry.size > (i64)UINT32_MAX) return -2;
    entry.offset = (u32)position;

    i32 index = count++;
    chunks[index] = entry;
    if (entry.kind == RIFF_KIND_CHUNK) {
      position += (i64)entry.size + (entry.size & 1);  // the pad byte behind odd data
      if (fs_seek(file, position, FS_SEEK_SET) != 0) return -2;
    } else {
      current = index;
    }

    // Close every container that ends here: the entry just read was its last
    // child, the container links to the entry that will follow, and a
    // container closed just before was the last child of this one.
    i32 closed = -1;
    while (current >= 0 && (i64)chunks[current].offset + chunks[current].size <= position) {
      chunks[index].next = -1;
      chunks[current].next = count;
      if (closed >= 0) chunks[closed].next = -1;
      closed = current;
      current = chunks[current].parent;
    }
    if (closed >= 0) closed_last = closed;
  }
  if (closed_last >= 0) chunks[closed_last].next = -1;
  // A data chunk read last at the top level (bytes behind the "RIFF" container)
  // has no container to close it: it is the last of its level.
  if (count > 0 && chunks[count - 1].next == count) chunks[count - 1].next = -1;
  return count;
}

i32 riff_find(const riff_chunk_t* chunks, i32 count, i32 parent, u32 fourcc) {
  if (!chunks || parent >= count) return -1;
  // Children follow their container, so the search starts right behind it.
  for (i32 i = parent < 0 ? 0 : parent + 1; i < count; ++i) {
    if (chunks[i].parent == parent && chunks[i].fourcc == fourcc) return i;
  }
  return -1;
}
