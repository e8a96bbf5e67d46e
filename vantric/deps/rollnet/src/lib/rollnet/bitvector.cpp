/*
 * Reads and writes single bits at a caller-held position, moving it on by one each time; the
 * 16-bit fields are loops over those bit calls, so writing and reading share one bit order.
 */
#include "rollnet/bitvector.h"

#include "rollnet/platform_vantric.h"

void BitVector_SetBit(u8* vector, i32* offset) {
  // Position 13 gives byte 1, bit 5, so the mask is 0x20.
  vector[*offset / 8] |= (u8)(1 << (*offset % 8));
  *offset += 1;
}

void BitVector_ClearBit(u8* vector, i32* offset) {
  vector[*offset / 8] &= (u8) ~(1 << (*offset % 8));
  *offset += 1;
}

void BitVector_WriteNibble(u8* vector, i32 nibble, i32* offset) {
  ASSERT(nibble < (1 << BITVECTOR_NIBBLE_SIZE));
  for (i32 i = 0; i < BITVECTOR_NIBBLE_SIZE; i++) {
    if (nibble & (1 << i)) {
      BitVector_SetBit(vector, offset);
    } else {
      BitVector_ClearBit(vector, offset);
    }
  }
}

i32 BitVector_ReadBit(const u8* vector, i32* offset) {
  i32 bit = (vector[*offset / 8] >> (*offset % 8)) & 1;
  *offset += 1;
  return bit;
}

i32 BitVector_ReadNibble(const u8* vector, i32* offset) {
  i32 nibble = 0;
  for (i32 i = 0; i < BITVECTOR_NIBBLE_SIZE; i++) nibble |= BitVector_ReadBit(vector, offset) << i;
  return nibble;
}
