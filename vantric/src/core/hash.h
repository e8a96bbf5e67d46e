// Name hashing: MurmurHash3, x86 32-bit variant, exactly as published.
//
// Name identifiers are hash_bytes(0, name, strlen(name)). The incremental form
// hashes data that arrives in pieces: the caller owns two words, the running
// hash (starts as the seed) and the carry (starts at 0), feeds pieces through
// hash_bytes_update and finishes with hash_bytes_finish and the total length.
// No allocation, no locks, one pass over the bytes.
#pragma once

#include "core/types.h"

// ---- the mixing steps, inline for the one-block form below ----------------------

static inline u32 hash_rotl(u32 x, int r) { return (x << r) | (x >> (32 - r)); }

// A block's bytes scrambled before they enter the hash (the tail block too).
static inline u32 hash_scramble(u32 k) { return hash_rotl(k * 0xcc9e2d51u, 15) * 0x1b873593u; }

// One 4-byte block mixed into the running hash.
static inline u32 hash_mix_block(u32 h, u32 k) { return hash_rotl(h ^ hash_scramble(k), 13) * 5 + 0xe6546b64u; }

// The final avalanche after the tail and the length were mixed in.
static inline u32 hash_final_mix(u32 h) {
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

// The hash of the four little-endian bytes of `value`: one block, no tail.
// Inline because the random-number step and the archive keystream call it in
// tight loops.
static inline u32 hash_u32(u32 value, u32 seed) { return hash_final_mix(hash_mix_block(seed, value) ^ 4u); }

static inline u32 hash_load_le(const u8* p) {
  return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

// The hash of `length` bytes: the blocks straight from the data, then the
// tail's 0-3 bytes as one little-endian word. Inline because names are short
// and readers hash many of them.
static inline u32 hash_bytes(u32 seed, const void* data, u32 length) {
  const u8* p = (const u8*)data;
  u32 h = seed;
  for (u32 blocks = length / 4; blocks > 0; --blocks, p += 4) h = hash_mix_block(h, hash_load_le(p));
  u32 tail = 0;
  switch (length & 3) {
    case 3:
      tail |= (u32)p[2] << 16;
      [[fallthrough]];
    case 2:
      tail |= (u32)p[1] << 8;
      [[fallthrough]];
    case 1:
      tail |= p[0];
      h ^= hash_scramble(tail);
  }
  return hash_final_mix(h ^ length);
}

// Feeds `length` more bytes into the state {*h, *carry}. The carry keeps up to
// three pending bytes in its upper bits (newest at bits 24-31) and their count
// in its low two bits.
void hash_bytes_update(u32* h, u32* carry, const void* data, i32 length);

// Mixes the pending bytes and the total length into `h` and returns the hash.
u32 hash_bytes_finish(u32 h, u32 carry, u32 total_length);

// The name identifier of a NUL-terminated name.
u32 hash_name(const char* name);
