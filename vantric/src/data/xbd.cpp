// .xbd table files: loading, checking and releasing, and the bounded payload helpers.
#include "data/xbd.h"

#include <stdint.h>
#include <string.h>

#include "core/hash.h"
#include "fs/fs.h"

// Loads a table file into one block that remembers its own allocator, and resolves offsets and
// hashed keys inside the payload. The block holds the allocator pointer in its first 8 bytes, then
// the file as stored, which puts the payload 16 bytes in. xbd_load opens and closes the file
// around xbd_read_block, and xbd_free steps back those 16 bytes to find the allocator. The lookups
// keep no state: xbd_follow turns a stored offset into a position and leaves the bounds check to
// xbd_at.
static_assert(sizeof(xbd_header_t) == 8, "the head is two u32");
static_assert(sizeof(allocator_t*) <= 8, "the allocator pointer fits its slot");

// ---- loading ------------------------------------------------------------------

// Reads the whole file behind the allocator slot and checks it; the block, or
// null (with the block already returned) when the file is refused.
static u8* xbd_read_block(u32 file, u32 expected_tag, allocator_t* allocator, u32* payload_size) {
  i64 size = fs_size(file);
  // The upper bound also protects the cast below: the largest payload, 0x7FFFFFEF, makes a block
  // of exactly 0x7FFFFFFF bytes.
  if (size < (i64)sizeof(xbd_header_t) || size - (i64)sizeof(xbd_header_t) > (i64)XBD_MAX_PAYLOAD) return nullptr;

  u8* block = (u8*)allocator_alloc(allocator, (i32)(size + 8), 8);
  if (!block) return nullptr;
  memcpy(block, &allocator, sizeof allocator);

  xbd_header_t header;
  u32 length = (u32)(size - (i64)sizeof header);
  bool good = fs_read(file, block + 8, (u64)size) == (u64)size;
  if (good) {
    memcpy(&header, block + 8, sizeof header);
    // The tag is compared first, so a file of another kind is refused without hashing its payload.
    good = header.tag == expected_tag && hash_bytes(0, block + XBD_PAYLOAD_OFFSET, length) == header.checksum;
  }
  if (!good) {
    allocator_free(allocator, block);
    return nullptr;
  }
  if (payload_size) *payload_size = length;
  return block;
}

void* xbd_load(const char* path, u32 expected_tag, allocator_t* allocator, u32* payload_size) {
  if (!path) return nullptr;
  u32 file = fs_open(path, FS_READ);
  if (!file) return nullptr;
  u8* block = xbd_read_block(file, expected_tag, allocator_or_default(allocator), payload_size);
  fs_close(file);
  return block ? block + XBD_PAYLOAD_OFFSET : nullptr;
}

void xbd_free(void* payload) {
  if (!payload) return;
  u8* block = (u8*)payload - XBD_PAYLOAD_OFFSET;
  allocator_t* allocator;
  memcpy(&allocator, block, sizeof allocator);
  allocator_free(allocator, block);
}

// ---- payload conventions -------------------------------------------------------

const void* xbd_at(const void* payload, u32 payload_size, i64 position, u64 extent) {
  if (!payload || position < 0 || position > (i64)payload_size) return nullptr;
  // Subtracting avoids the wrap that position + extent could have. With 100 bytes, position 96
  // admits extent 4 but not 5, and position 100 admits only extent 0.
  if (extent > (u64)payload_size - (u64)position) return nullptr;
  return (const u8*)payload + position;
}

const void* xbd_follow(const void* payload, u32 payload_size, const void* field, u64 extent) {
  if (!payload || !field) return nullptr;
  // Compare addresses as integers: a field outside the payload is refused
  // without forming a pointer outside it.
  uintptr_t start = (uintptr_t)payload;
  uintptr_t at = (uintptr_t)field;
  if (at < start || at - start > payload_size || payload_size - (at - start) < sizeof(i32)) return nullptr;
  i32 offset;
  memcpy(&offset, field, sizeof offset);
  // The sum is taken in 64 bits, so a negative offset works: a field at 40 holding -8 leads to
  // position 32.
  return xbd_at(payload, payload_size, (i64)(at - start) + offset, extent);
}

i32 xbd_hash_find(const void* table, u32 capacity, u32 stride, u32 key) {
  if (!table || key == 0 || stride < sizeof(u32) || capacity == 0 || (capacity & (capacity - 1)) != 0) return -1;
  if (capacity > (u32)INT32_MAX) return -1;
  const u8* slots = (const u8*)table;
  u32 mask = capacity - 1;
  u32 start = key & mask;
  u32 slot = start;
  // With 8 slots, key 30 starts at 30 & 7 = 6 and probes 6, 7, 0, 1 and on, stopping before it
  // would read slot 6 again.
  do {
    u32 stored;
    memcpy(&stored, slots + (u64)slot * stride, sizeof stored);
    if (stored == 0) return -1;
    if (stored == key) return (i32)slot;
    slot = (slot + 1) & mask;
  } while (slot != start);
  return -1;
}
