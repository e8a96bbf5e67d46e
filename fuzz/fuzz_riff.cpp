// Feeds arbitrary bytes, as a whole file behind an in-memory device, to the
// RIFF walk, with room for every entry and with room for only a few. Every
// answer must describe the file: entries inside the file and inside their
// container, parents before children, next links to later siblings. Each data
// chunk is then read by its offset and size, and looked up by its code.
#include <stdlib.h>

#include <vector>

#include "../tests/support/memory_device.h"
#include "data/riff.h"
#include "fs/fs.h"

static memory_device_t* s_fuzz_memory;

static void fuzz_check(const riff_chunk_t* chunks, i32 count, bool complete, u64 file_size) {
  for (i32 i = 0; i < count; ++i) {
    const riff_chunk_t& c = chunks[i];
    if (c.kind > RIFF_KIND_CHUNK || (u64)c.offset + c.size > file_size) abort();
    if (c.parent < -1 || c.parent >= i) abort();
    if (c.parent >= 0) {
      const riff_chunk_t& p = chunks[c.parent];
      if (p.kind == RIFF_KIND_CHUNK || c.offset < p.offset || (u64)c.offset + c.size > (u64)p.offset + p.size) abort();
    }
    if (!complete) continue;
    if (c.next != -1 && (c.next <= i || c.next >= count || chunks[c.next].parent != c.parent)) abort();
    i32 found = riff_find(chunks, count, c.parent, c.fourcc);
    if (found < 0 || found > i || chunks[found].fourcc != c.fourcc) abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
  }
  memory_device_add(s_fuzz_memory, "t.riff", data, size);
  u32 file = fs_open("t.riff", FS_READ);
  if (!file) abort();

  // Exact-size arrays, so a write past the capacity shows under AddressSanitizer.
  for (i32 capacity : {64, 3}) {
    std::vector<riff_chunk_t> chunks((size_t)capacity);
    i32 count = riff_read_chunks(file, chunks.data(), capacity);
    if (count < -2 || count > capacity) abort();
    fuzz_check(chunks.data(), count >= 0 ? count : count == -1 ? capacity : 0, count >= 0, size);
    for (i32 i = 0; i < count; ++i) {
      if (chunks[i].kind != RIFF_KIND_CHUNK || chunks[i].size == 0) continue;
      std::vector<u8> buffer(chunks[i].size);
      if (fs_read_at(file, chunks[i].offset, buffer.data(), buffer.size()) != (i64)buffer.size()) abort();
    }
  }
  fs_close(file);
  return 0;
}
