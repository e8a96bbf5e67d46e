// Keystream XOR: one MurmurHash3 block mix per 4-byte block, whole words in
// the block-aligned middle, single bytes only at a ragged start or end.
#include "fs/archive_scramble.h"

#include <string.h>

#include "core/hash.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the word loop XORs block words as little-endian loads");

void archive_descramble(void* buffer, u32 key, i64 offset, u64 length) {
  u8* p = (u8*)buffer;
  u64 o = (u64)offset;
  u64 left = length;

  // A start inside a block: the bytes of that block's word its offsets select.
  if ((o & 3) && left) {
    u32 w = hash_u32((u32)(o & ~3ull), key);
    for (; (o & 3) && left; ++o, --left) *p++ ^= (u8)(w >> (8 * (o & 3)));
  }

  // Whole blocks: the word XORed onto four bytes at once (the buffer itself
  // may sit at any address, hence the memcpy loads and stores). Counted by
  // index so that the compiler can mix several blocks per vector.
  u64 blocks = left / 4;
  u32 first = (u32)o;
  for (u64 i = 0; i < blocks; ++i) {
    u32 v;
    memcpy(&v, p + 4 * i, 4);
    v ^= hash_u32(first + 4 * (u32)i, key);
    memcpy(p + 4 * i, &v, 4);
  }
  o += 4 * blocks;
  p += 4 * blocks;
  left -= 4 * blocks;

  // An end inside a block.
  if (left) {
    u32 w = hash_u32((u32)o, key);
    for (u32 i = 0; i < left; ++i) p[i] ^= (u8)(w >> (8 * i));
  }
}
