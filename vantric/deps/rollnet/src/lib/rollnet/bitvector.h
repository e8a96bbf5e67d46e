// A bit stream in a caller's buffer with a position the caller keeps: the
// form in which input messages carry the changes between consecutive inputs.
//
//     i32 pos = 0;
//     BitVector_SetBit(bytes, &pos);
//     BitVector_WriteNibble(bytes, index, &pos);   // 16 bits, least significant first
//
// Position p is bit (p mod 8) of byte p / 8: a least-significant-bit-first
// stream, the same image as 16-bit little-endian words. Every write sets or
// clears its bit, so the buffer need not be cleared first. The caller keeps
// every position inside its buffer.
#pragma once

#include "core/types.h"

// A "nibble" of this stream is a 16-bit field.
#define BITVECTOR_NIBBLE_SIZE 16

void BitVector_SetBit(u8* vector, i32* offset);
void BitVector_ClearBit(u8* vector, i32* offset);
// Writes the low 16 bits of `nibble`; a value of 65536 or more fails its check.
void BitVector_WriteNibble(u8* vector, i32 nibble, i32* offset);
i32 BitVector_ReadBit(const u8* vector, i32* offset);
i32 BitVector_ReadNibble(const u8* vector, i32* offset);
