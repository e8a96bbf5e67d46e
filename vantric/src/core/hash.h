// Name hashing: MurmurHash3, x86 32-bit variant, exactly as published.
//
// Name identifiers are hash_bytes(0, name, strlen(name)). The incremental form
// hashes data that arrives in pieces: the caller owns two words, the running
// hash (starts as the seed) and the carry (starts at 0), feeds pieces through
// hash_bytes_update and finishes with hash_bytes_finish and the total length.
// No allocation, no locks, one pass over the bytes.
#pragma once

#include "core/types.h"

u32 hash_bytes(u32 seed, const void* data, u32 length);

// The hash of the four little-endian bytes of `value`.
u32 hash_u32(u32 value, u32 seed);

// Feeds `length` more bytes into the state {*h, *carry}. The carry keeps up to
// three pending bytes in its upper bits (newest at bits 24-31) and their count
// in its low two bits.
void hash_bytes_update(u32* h, u32* carry, const void* data, i32 length);

// Mixes the pending bytes and the total length into `h` and returns the hash.
u32 hash_bytes_finish(u32 h, u32 carry, u32 total_length);

// The name identifier of a NUL-terminated name.
u32 hash_name(const char* name);
