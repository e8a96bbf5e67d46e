// Feeds arbitrary bytes to the .xbd loader through an in-memory device, twice:
// as a whole file, and as a payload behind a head with its right checksum so
// that the load succeeds. The loaded payload is then walked with the bounded
// helpers: every word is tried as a self-relative offset to a hashed table
// whose capacity and stride follow it, and the table is searched for keys
// taken from the payload. A read outside the loaded block shows under
// AddressSanitizer; a helper that answers a pointer outside it aborts.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "../tests/support/memory_device.h"
#include "core/hash.h"
#include "data/xbd.h"
#include "fs/fs.h"

static memory_device_t* s_fuzz_memory;

static u32 fuzz_word(const u8* payload, u32 size, u32 position) {
  u32 value = 0;
  if (position <= size && size - position >= 4) memcpy(&value, payload + position, 4);
  return value;
}

// Touches every byte of a resolved run, which must lie inside the payload.
static void fuzz_check_run(const u8* payload, u32 size, const void* run, u64 extent) {
  if (!run) return;
  const u8* bytes = (const u8*)run;
  if (bytes < payload || bytes + extent > payload + size) abort();
  volatile u8 sum = 0;
  for (u64 i = 0; i < extent; ++i) sum = sum + bytes[i];
}

static void fuzz_walk_payload(const u8* payload, u32 size) {
  for (u32 field = 0; field < size && field < 256; field += 4) {
    u32 capacity = 1u << (fuzz_word(payload, size, field + 4) & 7);
    u32 stride = 4 + (fuzz_word(payload, size, field + 8) & 12);
    u64 extent = (u64)capacity * stride;
    const void* table = xbd_follow(payload, size, payload + field, extent);
    fuzz_check_run(payload, size, table, extent);
    fuzz_check_run(payload, size, xbd_at(payload, size, (i32)fuzz_word(payload, size, field), stride), stride);
    if (!table) continue;
    for (u32 k = 0; k < 16 && k * 4 < size; ++k) {
      u32 key = fuzz_word(payload, size, k * 4);
      i32 slot = xbd_hash_find(table, capacity, stride, key);
      if (slot >= (i32)capacity) abort();
      if (slot >= 0 && fuzz_word((const u8*)table, (u32)extent, (u32)slot * stride) != key) abort();
    }
  }
}

static void fuzz_load(const void* file, u64 file_size, u32 tag) {
  memory_device_add(s_fuzz_memory, "t.xbd", file, file_size);
  u32 size = 0;
  const u8* payload = (const u8*)xbd_load("t.xbd", tag, nullptr, &size);
  if (!payload) return;
  if (size != file_size - sizeof(xbd_header_t)) abort();
  fuzz_walk_payload(payload, size);
  xbd_free((void*)payload);
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
  }
  if (size > XBD_MAX_PAYLOAD) return 0;

  // The bytes as a whole file, of the kind its first word names.
  u32 tag = 0;
  if (size >= 4) memcpy(&tag, data, 4);
  fuzz_load(data, size, tag);

  // The bytes as a payload that passes the checks.
  std::vector<u8> file(sizeof(xbd_header_t) + size);
  xbd_header_t header = {XBD_TAG_PARTICLE_EFFECT, hash_bytes(0, data, (u32)size)};
  memcpy(file.data(), &header, sizeof header);
  if (size) memcpy(file.data() + sizeof header, data, size);
  fuzz_load(file.data(), file.size(), XBD_TAG_PARTICLE_EFFECT);
  return 0;
}
