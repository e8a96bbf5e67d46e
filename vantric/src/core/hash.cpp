// MurmurHash3 x86_32, one-shot and incremental.
#include "core/hash.h"

#include <string.h>

void hash_bytes_update(u32* h_io, u32* carry_io, const void* data, i32 length) {
  const u8* p = (const u8*)data;
  const u8* end = p + (length > 0 ? length : 0);
  u32 h = *h_io;
  u32 carry = *carry_io;
  u32 pending = carry & 3;

  // Complete a pending block first, one byte at a time.
  if (pending && pending + (u32)(end - p) >= 4) {
    while (pending < 4) {
      carry = (carry >> 8) | (u32)*p++ << 24;
      ++pending;
    }
    h = hash_mix_block(h, carry);
    carry = 0;
    pending = 0;
  }

  // Whole blocks straight from the data.
  if (pending == 0) {
    for (; end - p >= 4; p += 4) h = hash_mix_block(h, hash_load_le(p));
  }

  // The remaining 0-3 bytes enter the carry. With pending bytes already
  // there the data held fewer than needed to complete a block, so no block
  // completes here.
  u32 bytes = carry & ~3u;
  while (p < end) {
    bytes = (bytes >> 8) | (u32)*p++ << 24;
    ++pending;
  }
  *h_io = h;
  *carry_io = (bytes & ~3u) | pending;
}

u32 hash_bytes_finish(u32 h, u32 carry, u32 total_length) {
  u32 pending = carry & 3;
  if (pending) {
    // The pending bytes sit in the top `pending` bytes of the carry, oldest lowest.
    u32 tail = carry >> ((4 - pending) * 8);
    h ^= hash_scramble(tail);
  }
  return hash_final_mix(h ^ total_length);
}

u32 hash_name(const char* name) { return hash_bytes(0, name, (u32)strlen(name)); }
