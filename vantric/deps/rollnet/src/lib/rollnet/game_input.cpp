/*
 * Fills, clears, compares and prints one input record. The size field is open to change after
 * Init, so comparing and printing clamp it again through a shared helper before touching the bits.
 */
#include "rollnet/game_input.h"

#include <stdio.h>
#include <string.h>

#include "rollnet/platform_vantric.h"

static const i32 GAMEINPUT_CAPACITY = GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS;

void GameInput::Init(const void* ibits, i32 isize) {
  ASSERT(isize);
  ASSERT(isize <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS);
  if (isize > GAMEINPUT_CAPACITY) isize = GAMEINPUT_CAPACITY;
  if (isize < 0) isize = 0;
  frame = NullFrame;
  size = isize;
  memset(bits, 0, sizeof bits);
  if (ibits) memcpy(bits, ibits, (size_t)isize);
}

void GameInput::Erase() { memset(bits, 0, sizeof bits); }

// The bytes of a record that count, kept inside the record.
static size_t game_input_bytes(i32 size) {
  if (size < 0) return 0;
  return size > GAMEINPUT_CAPACITY ? GAMEINPUT_CAPACITY : (size_t)size;
}

bool GameInput::Equals(const GameInput& other) const {
  // Only this record's size bounds the compare; both arrays have full capacity, so differing sizes
  // still read inside them.
  bool same_bits = memcmp(bits, other.bits, game_input_bytes(size)) == 0;
  if (size != other.size) Log("sizes don't match: %d, %d\n", size, other.size);
  if (!same_bits) Log("bits don't match\n");
  ASSERT(size && other.size);
  return size == other.size && same_bits;
}

void GameInput::Describe(char* buf, i32 capacity) const {
  if (capacity <= 0) return;
  ASSERT(size);
  i32 used = snprintf(buf, (size_t)capacity, "(frame:%d size:%d ", frame, size);
  i32 bit_count = (i32)game_input_bytes(size) * 8;
  for (i32 i = 0; i < bit_count && used < capacity; i++) {
    if (!Value(i)) continue;
    // snprintf returns the length it wanted, so a cut entry pushes used to capacity or beyond,
    // which ends the loop and skips the closing bracket.
    used += snprintf(buf + used, (size_t)(capacity - used), "%2d ", i);
  }
  if (used < capacity) snprintf(buf + used, (size_t)(capacity - used), ")");
}
