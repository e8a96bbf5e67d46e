// The time device's storage: the ring of state snapshots in one large arena,
// and the checkpoint taken on level entry.
//
//     rewind_ring_create();              // once, from game_init (FATAL without memory)
//     rewind_push_snapshot(2 << 20, 0);  // each brawler frame
//     rewind_restore(1);                 // each frame of a rewind: one snapshot back
#pragma once

#include "core/types.h"

enum : u32 {
  REWIND_RING_ENTRIES = 600,
  REWIND_ARENA_BYTES = 92160000,
  REWIND_SNAPSHOT_LIMIT = 2u << 20,  // bytes of one snapshot
};

struct rewind_entry_t {
  u32 offset;  // into the arena's data
  u32 size;
  i32 id;
};

// The arena's header; its data follows it in the same block.
struct rewind_arena_t {
  u32 capacity;  // data bytes
  u32 offset_a;
  u32 offset_b;
  u8 b_active;
};

struct rewind_ring_t {
  i32 last_id;  // -1 before the first snapshot
  rewind_entry_t* entries;
  u32 head, next, count;
  u32 capacity;  // entries
  rewind_arena_t* arena;
  u8 enabled;
};

// The stream of the whole game state taken on level entry.
struct checkpoint_t {
  u8* data;
  u32 length;  // 0 when it holds nothing
  u32 capacity;
};

extern rewind_ring_t s_rewind_ring;
extern checkpoint_t s_checkpoint;
extern u8 s_snapshots_on;  // snapshots are being recorded
extern u8 s_rewinding;     // a rewind is running
extern u8 s_rewind_used;

// Makes the ring: 600 empty entries and one arena block of a header and
// 92,160,000 data bytes. FATAL when the memory cannot be had.
void rewind_ring_create();

// Clears the three time-device flags.
void rewind_flags_clear();

// Empties the ring: no newest entry, no entries, the arena's data free.
void rewind_ring_empty();

// Takes a snapshot of the whole game state (at most `limit` bytes); `forced`
// takes it whatever the recording flag says.
void rewind_push_snapshot(u32 limit, bool forced);

// Restores the snapshot `back` entries before the newest; false when none is left.
bool rewind_restore(i32 back);

// Stores the whole game state as the checkpoint.
void checkpoint_save();

// Reads the whole game state back from the checkpoint; false when the stream
// did not fit (the game is then left as the reader found it).
bool checkpoint_load();
