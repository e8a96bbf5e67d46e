// The time device's storage: the checkpoint, one whole state taken when a
// brawler stage starts, at waves that ask for one and whenever a rewind ends,
// and the ring of up to 600 snapshots in one arena, one pushed every eighth
// brawler frame once a checkpoint exists.
//
//     rewind_ring_create(REWIND_ARENA_BYTES);  // once, from game_init (FATAL without memory)
//     checkpoint_save();                       // stage start: empties the ring
//     rewind_push_snapshot(2 << 20, 0);        // each brawler frame
//     rewind_start();                          // the device's charge is full
//     rewind_restore(1);                       // each frame of a rewind: one snapshot back
//
// The arena's data bytes form two regions of entries stored oldest first:
// region A from a_start to a_end and, while b_active is set, region B from 0
// to b_end in front of it, holding the newer entries. Dropping an entry only
// moves offsets; nothing is allocated after start-up.
//
// Calls made from inside the brawler world update (the time grell, the
// time-device prop, the stage's waves) are recorded and run in order as the
// update's last step, so every snapshot is taken between updates.
#pragma once

#include "core/types.h"

enum : u32 {
  REWIND_RING_ENTRIES = 600,
  REWIND_ARENA_BYTES = 92160000,
  REWIND_SNAPSHOT_LIMIT = 2u << 20,      // bytes a frame's snapshot reserves
  REWIND_DEVICE_SNAPSHOT_LIMIT = 512u << 10,  // bytes the time device's own pushes reserve
  CHECKPOINT_CAPACITY = 2u << 20,
  REWIND_SNAPSHOT_CADENCE = 8,           // a periodic snapshot every eighth call
  REWIND_REQUESTS_CAPACITY = 16,         // calls recorded during one world update
};

struct snapshot_entry_t {
  i32 id;    // -1 in an empty entry
  u8* data;  // into the arena; null in an empty entry
  i32 size;  // bytes; 0 in an empty entry
};

// The arena's header; its data bytes follow it in the same block.
struct snapshot_arena_t {
  u32 capacity;  // data bytes
  u32 a_start, a_end, b_end;
  u8 b_active;
  u8* data() { return (u8*)(this + 1); }
};

struct snapshot_ring_t {
  i32 last_id;  // id of the newest entry; -1 when empty
  i32 enabled;  // 1 once created
  snapshot_entry_t entries[REWIND_RING_ENTRIES];
  i32 head;   // the oldest entry
  i32 next;   // where the next entry goes
  i32 count;  // entries in use
  i32 capacity;
  snapshot_arena_t* arena;
};

// The checkpoint's buffer and the length of the state in it (0: none).
struct checkpoint_t {
  u8* data;
  u32 length;
  u32 capacity;
};

extern snapshot_ring_t s_rewind_ring;
extern checkpoint_t s_checkpoint;
extern u32 s_snapshot_tick;  // calls of rewind_push_snapshot since the last checkpoint
extern u8 s_snapshots_on;    // periodic snapshots are taken
extern u8 s_rewinding;       // a rewind is running
extern u8 s_rewind_used;     // a rewind started since the stage last took a checkpoint itself
extern u64 s_rewind_sound;   // the playing rewind sound

// Makes the ring (600 empty entries) and one arena block of a header and
// `arena_bytes` data bytes, giving back an earlier arena first; the
// checkpoint's buffer once. FATAL when the memory cannot be had.
void rewind_ring_create(u32 arena_bytes);

// Clears the time-device flags.
void rewind_flags_clear();

// Empties the ring: no newest entry, no entries, the arena's data free.
void rewind_ring_reset();

// A write position with n contiguous free bytes, after dropping the oldest
// entries as needed; null when even the empty arena is too small.
u8* snapshot_ring_alloc(snapshot_ring_t* ring, i32 n);

// A copy of the entry with `id` (the oldest, with *clamped set, for an id
// below it; the newest for one above it); every newer entry is dropped and
// the found one becomes the newest. An empty ring gives an empty entry.
snapshot_entry_t snapshot_ring_find(snapshot_ring_t* ring, i32 id, bool* clamped);

// Stores the whole state as the checkpoint and restarts the snapshots;
// the state's length, or 0 when it did not fit (logged; nothing stored).
u32 checkpoint_save();

// Reads the whole state back from the checkpoint; false (the game as it
// was) when none is stored or the stream is refused.
bool checkpoint_load();

// Starts a rewind: the rewind sound, no more periodic snapshots, the music paused.
void rewind_start();

// Pushes a snapshot reserving `capacity` bytes: every eighth call while
// snapshots are on, every call when forced; never while paused, in a
// cutscene or rewinding.
void rewind_push_snapshot(u32 capacity, bool force);

// Restores the state `n` entries before the newest; false for an id-0,
// clamped or empty entry or a refused stream.
bool rewind_restore(i32 n);

// The brawler world update brackets itself with these: between them the
// three calls above that a world update makes are recorded, and the end runs
// them in order.
void rewind_world_update_begin();
void rewind_world_update_end();
