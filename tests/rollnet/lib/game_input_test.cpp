// One frame's input record and the bit stream of input messages.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "rollnet/bitvector.h"
#include "rollnet/game_input.h"
#include "rollnet_capture.h"

// Each byte is its index plus one, so none is 0 and a copied byte cannot be mistaken for a cleared
// one. With 40 bytes it is longer than the 36 a record holds, which gives the size 37 case real
// bytes to read.
static const u8 COUNTING[40] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};

static GameInput make_input(i32 frame, const void* bytes, i32 size) {
  GameInput input;
  // Init leaves the frame at NullFrame, so the frame has to be set after it.
  input.Init(bytes, size);
  input.frame = frame;
  return input;
}

TEST(RollnetGameInput, InitKeepsTheSizeAndZeroesTheRest) {
  stderr_capture_t err;
  GameInput none;
  // Filled with junk first, so the zeros found below must have been written by Init.
  memset(&none, 0xAB, sizeof none);
  none.Init(nullptr, 28);
  EXPECT_EQ(none.frame, GameInput::NullFrame);
  EXPECT_EQ(none.size, 28);
  for (u8 b : none.bits) EXPECT_EQ(b, 0);

  GameInput two;
  two.Init(COUNTING, 2);
  EXPECT_EQ(two.bits[0], 1);
  EXPECT_EQ(two.bits[1], 2);
  for (int i = 2; i < 36; i++) EXPECT_EQ(two.bits[i], 0) << i;
  EXPECT_EQ(err.asserts(), 0);
}

TEST(RollnetGameInput, InitNeverStoresMoreThanTheRecordHolds) {
  struct {
    i32 size;
    i32 stored;
    const char* failed;  // the check that fails, or null
  } cases[] = {
      {36, 36, nullptr},
      {37, 36, "isize <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS"},
      {1000, 36, "isize <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS"},
      {0, 0, "isize"},
      {-3, 0, nullptr},
  };
  // The row of -3 fails neither check, being non-zero and under the limit, and is still stored as
  // size 0. Size 0 ends up the same but reports the failed check.
  for (const auto& c : cases) {
    stderr_capture_t err;
    struct {
      GameInput input;
      // Lies behind the record, so a copy that runs past its end changes the 0xEE bytes.
      u8 guard[8];
    } block;
    memset(&block, 0xEE, sizeof block);
    block.input.Init(COUNTING, c.size);
    EXPECT_EQ(block.input.size, c.stored) << c.size;
    for (u8 g : block.guard) EXPECT_EQ(g, 0xEE) << c.size;
    for (int i = 0; i < 36; i++) EXPECT_EQ(block.input.bits[i], i < c.stored ? COUNTING[i] : 0) << c.size;
    EXPECT_EQ(err.asserts(), c.failed ? 1 : 0) << c.size;
    if (c.failed) {
      EXPECT_TRUE(err.asserted(c.failed)) << c.size;
    }
  }
  // The flag is global; it is cleared so that the checks failed on purpose here do not reach later
  // tests.
  s_platform.quit = 0;
}

TEST(RollnetGameInput, EqualityComparesSizesAndLeadingBytesOnly) {
  u8 other[28];
  memcpy(other, COUNTING, sizeof other);
  // Index 27 is the last byte that counts at size 28, so a comparison that stops one byte early
  // would miss it.
  other[27] ^= 1;
  GameInput base = make_input(5, COUNTING, 28);
  GameInput beyond = base;
  beyond.bits[30] = 9;  // past the size

  struct {
    const char* name;
    GameInput a, b;
    bool equal;
  } cases[] = {
      {"different frames", base, make_input(99, COUNTING, 28), true},
      {"sizes 28 and 27", base, make_input(5, COUNTING, 27), false},
      {"last byte differs", base, make_input(5, other, 28), false},
      {"bytes beyond the size", base, beyond, true},
  };
  {
    stderr_capture_t err;
    for (const auto& c : cases) EXPECT_EQ(c.a.Equals(c.b), c.equal) << c.name;
    EXPECT_EQ(err.asserts(), 0);
  }
  // Records of size 0 fail the check and still answer.
  stderr_capture_t err;
  GameInput empty = base;
  empty.size = 0;
  EXPECT_TRUE(empty.Equals(empty));
  EXPECT_TRUE(err.asserted("size && other.size"));
  s_platform.quit = 0;
}

// Each set bit is printed at least two characters wide and followed by a space, hence the double
// space before 0, 7 and 9 and the single one before 123. Bits are numbered through the whole
// record: 9 is bit 1 of byte 1, and 123 is bit 3 of byte 15.
TEST(RollnetGameInput, DescriptionListsTheSetBits) {
  GameInput input = make_input(12, nullptr, 2);
  char text[GAMEINPUT_DESCRIPTION_CAPACITY];
  input.Describe(text, sizeof text);
  EXPECT_STREQ(text, "(frame:12 size:2 )");
  input.Set(0);
  input.Set(9);
  input.Describe(text, sizeof text);
  EXPECT_STREQ(text, "(frame:12 size:2  0  9 )");
  EXPECT_TRUE(input.Value(9));
  input.Clear(9);
  EXPECT_FALSE(input.Value(9));

  GameInput wide = make_input(1, nullptr, 20);
  wide.Set(7);
  wide.Set(123);
  wide.Describe(text, sizeof text);
  EXPECT_STREQ(text, "(frame:1 size:20  7 123 )");

  // Every bit of a full record runs past 1,024 bytes: the text is cut, whole.
  GameInput full = make_input(1, nullptr, 36);
  memset(full.bits, 0xFF, sizeof full.bits);
  full.Describe(text, sizeof text);
  // The whole text would take 1,070 characters: 17 up to the first bit, 100 bits of three, 188
  // bits of four and the closing bracket. The cut text fills the buffer with its terminator in the
  // last byte.
  EXPECT_EQ(strlen(text), sizeof text - 1);
  EXPECT_EQ(strncmp(text, "(frame:1 size:36  0  1  2 ", 26), 0);
}

TEST(RollnetBitVector, WritesLeastSignificantBitFirst) {
  u8 bytes[4] = {};
  i32 pos = 0;
  BitVector_SetBit(bytes, &pos);
  BitVector_ClearBit(bytes, &pos);
  BitVector_SetBit(bytes, &pos);
  EXPECT_EQ(bytes[0], 0x05);
  EXPECT_EQ(pos, 3);

  struct {
    i32 start;
    u8 expected[3];
    i32 end;
  } nibbles[] = {
      {0, {0x02, 0x01, 0x00}, 16},
      {4, {0x20, 0x10, 0x00}, 20},
  };
  for (const auto& c : nibbles) {
    u8 out[4] = {};
    i32 at = c.start;
    // A nibble here is 16 bits, lowest bit first. From bit 4 on, 0x0102 lands as 0x0102 << 4 =
    // 0x1020, which gives the bytes 0x20 and 0x10 and ends at bit 20.
    BitVector_WriteNibble(out, 0x0102, &at);
    EXPECT_EQ(at, c.end);
    for (int i = 0; i < 3; i++) EXPECT_EQ(out[i], c.expected[i]) << c.start << " byte " << i;
  }
}

TEST(RollnetBitVector, ReadsBackWhatItWrote) {
  u8 bytes[8];
  memset(bytes, 0xFF, sizeof bytes);  // every write sets or clears its own bit
  const i32 values[] = {0, 1, 0x8000, 0xFFFF, 0x1234};
  // Starts at bits 0, 3 and 6, so most writes straddle byte borders, over bits left by the value
  // before.
  for (i32 start = 0; start < 8; start += 3) {
    for (i32 value : values) {
      i32 write = start, read = start;
      BitVector_WriteNibble(bytes, value, &write);
      EXPECT_EQ(BitVector_ReadNibble(bytes, &read), value);
      EXPECT_EQ(read, write);
    }
  }
  i32 read = 0;
  // `read` serves as the write position here and is then set back to 0. The low byte 0xA5 ends in
  // the bits 01, so reading yields 1 first and then 0.
  BitVector_WriteNibble(bytes, 0xA5A5, &read);
  read = 0;
  EXPECT_EQ(BitVector_ReadBit(bytes, &read), 1);
  EXPECT_EQ(BitVector_ReadBit(bytes, &read), 0);
  EXPECT_EQ(read, 2);
}

TEST(RollnetBitVector, OversizedNibbleReportsAndWritesItsLowBits) {
  stderr_capture_t err;
  u8 bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  i32 pos = 0;
  // 0x10001 needs 17 bits; the low 16 are 0x0001. Byte 2 keeping 0xFF shows that the extra bit is
  // not spilled into it.
  BitVector_WriteNibble(bytes, 0x10001, &pos);
  EXPECT_EQ(pos, 16);
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[1], 0x00);
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_TRUE(err.asserted("nibble < (1 << BITVECTOR_NIBBLE_SIZE)"));
  s_platform.quit = 0;
}
