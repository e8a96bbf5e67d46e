// The keystream that scrambles the asset archive.
//
// Every byte of the archive is XORed with one byte of a block word: the word
// of the 4-byte block that holds archive offset o is hash_u32(o & ~3, key)
// (the offset truncated to 32 bits), and the byte is byte o & 3 of it, least
// significant first. The keystream depends on the offset alone, so any range
// is descrambled without touching the bytes before it, and XOR makes the same
// call scramble and descramble.
//
//     archive_descramble(buffer, key, offset_of_buffer_in_archive, length);
//
// Key 0 is not special here: callers skip the call for a plain archive.
#pragma once

#include "core/types.h"

// XORs the keystream of archive bytes [offset, offset + length) onto `buffer`
// in place. Any offset and length give the same bytes as the whole file would.
void archive_descramble(void* buffer, u32 key, i64 offset, u64 length);
