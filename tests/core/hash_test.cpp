/*
 * Checks the engine's 32-bit hash against known results and against a second implementation kept
 * in this file. The one-shot call is compared with both first, then serves as the yardstick for
 * the incremental calls, the u32 shortcut and the name hash. Incremental hashing threads a running
 * hash and a carry through the updates, and the finish call needs the total length.
 */
#include "core/hash.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// MurmurHash3_x86_32 written out the way it is published: blocks, tail, final
// mix. Independent of the engine's incremental form on purpose.
u32 reference_murmur3(const void* key, int len, u32 seed) {
  const u8* data = (const u8*)key;
  const int nblocks = len / 4;
  u32 h1 = seed;
  const u32 c1 = 0xcc9e2d51, c2 = 0x1b873593;
  // Valid for r from 1 to 31 only, since a shift by 32 would be undefined; the calls here use 13
  // and 15.
  auto rotl = [](u32 x, int r) { return (x << r) | (x >> (32 - r)); };
  for (int i = 0; i < nblocks; i++) {
    u32 k1;
    memcpy(&k1, data + i * 4, 4);  // the test machine is little-endian
    k1 *= c1;
    k1 = rotl(k1, 15);
    k1 *= c2;
    h1 ^= k1;
    h1 = rotl(h1, 13);
    h1 = h1 * 5 + 0xe6546b64;
  }
  const u8* tail = data + nblocks * 4;
  u32 k1 = 0;
  // The 0 to 3 bytes left after the blocks: length 7 gives one block and a tail of 3. The cases
  // fall through so that the bytes gather in k1 before it is mixed once.
  switch (len & 3) {
    case 3: k1 ^= tail[2] << 16; [[fallthrough]];
    case 2: k1 ^= tail[1] << 8; [[fallthrough]];
    case 1:
      k1 ^= tail[0];
      k1 *= c1;
      k1 = rotl(k1, 15);
      k1 *= c2;
      h1 ^= k1;
  }
  // Zero bytes leave h1 unchanged up to here, so the length is what tells one from two. A single
  // zero byte with seed 0 reaches the final mix as 1, as does empty input with seed 1, hence their
  // equal results in the table below.
  h1 ^= (u32)len;
  h1 ^= h1 >> 16;
  h1 *= 0x85ebca6b;
  h1 ^= h1 >> 13;
  h1 *= 0xc2b2ae35;
  h1 ^= h1 >> 16;
  return h1;
}

// The cast wraps at 256: index 7 gives 270, stored as 14. Neighbouring bytes differ, so a swapped
// or skipped byte shows up.
std::vector<u8> pattern_bytes(size_t n) {
  std::vector<u8> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = (u8)(i * 37 + 11);
  return bytes;
}

}  // namespace

TEST(Hash, PublishedVectors) {
  // Inputs with zero bytes are built with an explicit length, because a plain literal would end at
  // the first one.
  const struct {
    std::string text;
    u32 seed;
    u32 expected;
  } cases[] = {
      {"", 0, 0},
      {"", 1, 0x514E28B7},
      {"", 0xffffffff, 0x81F16F39},
      {std::string("\0\0\0\0", 4), 0, 0x2362F9DE},
      {"aaaa", 0x9747b28c, 0x5A97808A},
      {"aaa", 0x9747b28c, 0x283E0130},
      {"aa", 0x9747b28c, 0x5D211726},
      {"a", 0x9747b28c, 0x7FA09EA6},
      {"abcd", 0x9747b28c, 0xF0478627},
      {"abc", 0x9747b28c, 0xC84A62DD},
      {"ab", 0x9747b28c, 0x74875592},
      {"Hello, world!", 0x9747b28c, 0x24884CBA},
      {"The quick brown fox jumps over the lazy dog", 0x9747b28c, 0x2FA826CD},
      {std::string(256, 'a'), 0x9747b28c, 0x37405BDC},
      {"abc", 0, 0xB3DD93FA},
      {"\x21\x43\x65\x87", 0, 0xF55B516B},
      {"\x21\x43\x65\x87", 0x5082EDEE, 0x2362F9DE},
      {"\x21\x43\x65", 0, 0x7E4A8634},
      {"\x21\x43", 0, 0xA0F7B07A},
      {"\x21", 0, 0x72661CF4},
      {"\xff\xff\xff\xff", 0, 0x76293B50},
      {std::string("\0\0\0", 3), 0, 0x85F0B427},
      {std::string("\0\0", 2), 0, 0x30F4C306},
      {std::string("\0", 1), 0, 0x514E28B7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hash_bytes(c.seed, c.text.data(), (u32)c.text.size()), c.expected)
        << "length " << c.text.size() << " seed " << c.seed;
  }
}

TEST(Hash, AgreesWithReferenceForShortLengthsAndSystemSeeds) {
  std::vector<u8> bytes = pattern_bytes(16);
  for (u32 seed : {0u, 0xDEADBEEFu}) {
    // Covers zero to four whole blocks, with each tail length from 0 to 3.
    for (int length = 0; length <= 16; ++length) {
      EXPECT_EQ(hash_bytes(seed, bytes.data(), (u32)length), reference_murmur3(bytes.data(), length, seed))
          << "length " << length << " seed " << seed;
    }
  }
}

TEST(Hash, IncrementalEqualsOneShotForEverySplit) {
  std::vector<u8> bytes = pattern_bytes(23);
  const u32 whole = hash_bytes(0xDEADBEEF, bytes.data(), (u32)bytes.size());
  // Every pair of cut points: three pieces of every size combination.
  for (size_t a = 0; a <= bytes.size(); ++a) {
    // Starting b at a includes empty pieces, which must leave the state as it was.
    for (size_t b = a; b <= bytes.size(); ++b) {
      u32 h = 0xDEADBEEF, carry = 0;
      hash_bytes_update(&h, &carry, bytes.data(), (i32)a);
      hash_bytes_update(&h, &carry, bytes.data() + a, (i32)(b - a));
      hash_bytes_update(&h, &carry, bytes.data() + b, (i32)(bytes.size() - b));
      ASSERT_EQ(hash_bytes_finish(h, carry, (u32)bytes.size()), whole) << "cuts " << a << ", " << b;
    }
  }
}

TEST(Hash, ByteAtATimeKeepsPendingCountInCarry) {
  std::vector<u8> bytes = pattern_bytes(9);
  u32 h = 0, carry = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    hash_bytes_update(&h, &carry, &bytes[i], 1);
    // The low two bits of the carry count the bytes waiting for a full block: 1, 2, 3, then 0
    // again. They cannot give the total, so finish is told 9.
    EXPECT_EQ(carry & 3, (i + 1) % 4);
  }
  EXPECT_EQ(hash_bytes_finish(h, carry, 9), hash_bytes(0, bytes.data(), 9));
}

TEST(Hash, U32EqualsHashOfItsLittleEndianBytes) {
  for (u32 v : {0u, 1u, 0x87654321u, 0xffffffffu, 0x0BADC0DEu}) {
    // Shifts fix the byte order whatever the machine: 0x87654321 becomes 21 43 65 87.
    u8 le[4] = {(u8)v, (u8)(v >> 8), (u8)(v >> 16), (u8)(v >> 24)};
    for (u32 seed : {0u, 0xDEADBEEFu}) EXPECT_EQ(hash_u32(v, seed), hash_bytes(seed, le, 4));
  }
}

TEST(Hash, NameIdentifierHashesBytesWithoutTerminator) {
  EXPECT_EQ(hash_name("abc"), 0xB3DD93FAu);
  EXPECT_EQ(hash_name(""), 0u);
}
