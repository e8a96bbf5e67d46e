// One player's input for one frame: a frame number and up to 36 bytes that
// the library never interprets. A plain value, copied whole into queues, rings
// and saved-frame records.
//
//     GameInput input;
//     input.Init(pad_bytes, 28);   // frame NullFrame, 28 bytes, the rest zero
//     input.frame = frame;
//
// Input bit i is bit (i mod 8) of byte i / 8. Init never stores more than the
// record holds: a size above 36 is cut to 36 and a negative one taken as 0
// (both after their check has failed).
#pragma once

#include "core/types.h"

// A record holds one player's input: up to GAMEINPUT_MAX_BYTES bytes.
#define GAMEINPUT_MAX_BYTES 36
#define GAMEINPUT_MAX_PLAYERS 1

// Room for a description of any record.
enum { GAMEINPUT_DESCRIPTION_CAPACITY = 1024 };

struct GameInput {
  static constexpr i32 NullFrame = -1;

  i32 frame;  // NullFrame when the input belongs to no frame yet
  i32 size;   // meaningful bytes of `bits`, 1 to 36
  u8 bits[GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS];

  // frame := NullFrame, size := isize, bits zeroed, then the first isize
  // bytes of ibits copied in when ibits is not null.
  void Init(const void* ibits, i32 isize);
  // Zeroes every byte of bits; frame and size stay.
  void Erase();

  bool Value(i32 i) const { return (bits[i / 8] & (1 << (i % 8))) != 0; }
  void Set(i32 i) { bits[i / 8] |= (u8)(1 << (i % 8)); }
  void Clear(i32 i) { bits[i / 8] &= (u8) ~(1 << (i % 8)); }

  // Equal sizes and equal first `size` bytes; frames are not compared.
  bool Equals(const GameInput& other) const;

  // "(frame:%d size:%d " then "%2d " for each set bit, then ")", cut to fit
  // `capacity` bytes (at least GAMEINPUT_DESCRIPTION_CAPACITY keeps it whole).
  void Describe(char* buf, i32 capacity) const;
};
