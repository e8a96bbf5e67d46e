// Keystream XOR: one MurmurHash3 block mix per 4-byte block, whole words in
// the block-aligned middle, single bytes only at a ragged start or end.
#include "fs/archive_scramble.h"

#include <string.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the word loop XORs block words as little-endian loads");

static inline u32 archive_rotl(u32 x, int r) { return (x << r) | (x >> (32 - r)); }

// hash_u32(value, seed) written out for its single 4-byte block, so that the
// keystream costs one block mix and one finaliser per block and no byte loop.
static inline u32 archive_block_word(u32 block_offset, u32 key) {
  u32 k = block_offset * 0xcc9e2d51u;
  k = archive_rotl(k, 15) * 0x1b873593u;
  u32 h = key ^ k;
  h = archive_rotl(h, 13) * 5 + 0xe6546b64u;
  h ^= 4;
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

void archive_descramble(void* buffer, u32 key, i64 offset, u64 length) {
  u8* p = (u8*)buffer;
  u64 o = (u64)offset;
  u64 left = length;

  // A start inside a block: the bytes of that block's word its offsets select.
  if ((o & 3) && left) {
    u32 w = archive_block_word((u32)(o & ~3ull), key);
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
    v ^= archive_block_word(first + 4 * (u32)i, key);
    memcpy(p + 4 * i, &v, 4);
  }
  o += 4 * blocks;
  p += 4 * blocks;
  left -= 4 * blocks;

  // An end inside a block.
  if (left) {
    u32 w = archive_block_word((u32)o, key);
    for (u32 i = 0; i < left; ++i) p[i] ^= (u8)(w >> (8 * i));
  }
}
