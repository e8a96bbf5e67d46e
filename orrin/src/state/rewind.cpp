/*
 * Keeps recent whole-game states in a ring over one block of memory, beside a single checkpoint,
 * and steps the game back through them. A push reserves room, dropping old entries if it must,
 * serializes into it and then commits the bytes really written; a restore finds an entry, drops
 * the newer ones and loads it. Ids count up from 0 after a reset, and an id modulo the ring's
 * capacity is its slot. Pushes, rewind starts and checkpoints requested during a world update wait
 * in a list that the update's end replays.
 */
#include "state/rewind.h"

#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "online/netplay.h"
#include "online/netplay_session.h"
#include "shell/game_log.h"
#include "sound/sound.h"
#include "state/game_serialize.h"
#include "state/game_state.h"

snapshot_ring_t s_rewind_ring;
checkpoint_t s_checkpoint;
u32 s_snapshot_tick;
u8 s_snapshots_on;
u8 s_rewinding;
u8 s_rewind_used;
u64 s_rewind_sound;

namespace {

// ---- the arena's two regions ----------------------------------------------------------

u32 arena_free(const snapshot_arena_t* a) { return a->b_active ? a->a_start - a->b_end : a->capacity - a->a_end; }
u32 arena_write_offset(const snapshot_arena_t* a) { return a->b_active ? a->b_end : a->a_end; }

// Region B opens once the space in front of A is the larger.
void arena_update_b(snapshot_arena_t* a) {
  // With capacity 100 and A at 40 to 90, 10 bytes are left behind A and 40 in front, so B opens
  // and the next entry goes to offset 0. While B is open the gap behind A is not written.
  if (a->capacity - a->a_end < a->a_start - a->b_end) a->b_active = 1;
}

void arena_commit(snapshot_arena_t* a, u32 size) {
  if (a->b_active) {
    a->b_end += size;
  } else {
    a->a_end += size;
  }
  arena_update_b(a);
}

void entry_clear(snapshot_entry_t* e) { *e = snapshot_entry_t{-1, nullptr, 0}; }

// Drops the oldest entry: its bytes leave the front of region A.
void ring_drop_oldest(snapshot_ring_t* ring) {
  snapshot_arena_t* a = ring->arena;
  snapshot_entry_t* e = &ring->entries[ring->head];
  a->a_start += (u32)e->size;
  // Once A is empty, B takes its place, so the oldest entry is again at a_start. With capacity
  // 100, A used up at 90 and B at 0 to 30, A becomes 0 to 30 and 70 bytes are free.
  if (a->a_start == a->a_end) {
    a->a_start = 0;
    if (a->b_active) {
      a->a_end = a->b_end;
      a->b_end = 0;
      a->b_active = 0;
    } else {
      a->a_end = 0;
    }
  }
  arena_update_b(a);
  entry_clear(e);
  ring->head = (ring->head + 1) % ring->capacity;
  --ring->count;
}

// Drops the newest entry: its bytes leave the end of the region it was written to.
void ring_drop_newest(snapshot_ring_t* ring) {
  snapshot_arena_t* a = ring->arena;
  // Adding the capacity first keeps the remainder from going negative: next 0 gives slot 599 of
  // 600.
  const i32 newest = (ring->next + ring->capacity - 1) % ring->capacity;
  snapshot_entry_t* e = &ring->entries[newest];
  const u32 size = (u32)e->size;
  // While B holds anything, the newest entry is in it. An open but empty B fails this test for a
  // non-empty entry, which then comes off A's end.
  if (a->b_active && a->b_end >= size) {
    a->b_end -= size;
  } else if (size <= a->a_end - a->a_start) {
    a->a_end -= size;
    if (a->a_end == a->a_start) a->a_start = a->a_end = 0;
    // B closes when the space behind A is at least as large as the space in front, so writing
    // resumes at a_end and the entries stay contiguous.
    if (a->a_start - a->b_end <= a->capacity - a->a_end) a->b_active = 0;
  }
  entry_clear(e);
  ring->next = newest;
  --ring->count;
}

// ---- calls made during the world update ----------------------------------------------

enum request_kind_t : u8 { REQUEST_PUSH, REQUEST_REWIND_START, REQUEST_CHECKPOINT };

// Only a push uses force and capacity; the other kinds record false and 0.
struct rewind_request_t {
  request_kind_t kind;
  u8 force;
  u32 capacity;
};

struct rewind_requests_t {
  u8 updating;  // the brawler world update runs
  u32 count;
  rewind_request_t list[REWIND_REQUESTS_CAPACITY];
};

rewind_requests_t s_requests;

// Records the call when the world update runs; false when it ran nothing.
bool request_deferred(request_kind_t kind, u32 capacity, bool force) {
  if (!s_requests.updating) return false;
  // A full list still returns true, so the caller does not run the dropped call in the middle of
  // the update.
  if (s_requests.count >= REWIND_REQUESTS_CAPACITY) {
    LOG_ERROR(g_log_game, "Too many time-device calls in one world update; one is dropped");
    return true;
  }
  s_requests.list[s_requests.count++] = rewind_request_t{kind, (u8)force, capacity};
  return true;
}

void push_now(u32 capacity, bool force);
void rewind_start_now();
u32 checkpoint_save_now();

}  // namespace

// ---- the ring -------------------------------------------------------------------------

void rewind_ring_create(u32 arena_bytes) {
  snapshot_ring_t* ring = &s_rewind_ring;
  free(ring->arena);
  ring->arena = nullptr;
  // Stays 0 until both buffers exist, so a failed allocation leaves pushes and restores refused.
  ring->enabled = 0;
  ring->capacity = REWIND_RING_ENTRIES;
  for (snapshot_entry_t& e : ring->entries) entry_clear(&e);
  // calloc hands out pages that become resident only when a snapshot first writes them.
  ring->arena = (snapshot_arena_t*)calloc(1, sizeof(snapshot_arena_t) + arena_bytes);
  if (!s_checkpoint.data) s_checkpoint.data = (u8*)calloc(1, CHECKPOINT_CAPACITY);
  if (!ring->arena || !s_checkpoint.data) {
    LOG_FATAL(g_log_default, "Cannot allocate the rewind arena [%u bytes]", arena_bytes);
    return;
  }
  s_checkpoint.capacity = CHECKPOINT_CAPACITY;
  ring->arena->capacity = arena_bytes;
  rewind_ring_reset();
  ring->enabled = 1;
}

void rewind_flags_clear() {
  s_snapshots_on = 0;
  s_rewinding = 0;
  s_rewind_used = 0;
}

void rewind_ring_reset() {
  snapshot_ring_t* ring = &s_rewind_ring;
  // Ids and slots restart together: the next push gets id 0 in slot 0, which the lookup by id
  // modulo capacity relies on.
  ring->last_id = -1;
  ring->head = ring->next = ring->count = 0;
  if (ring->arena) {
    ring->arena->a_start = ring->arena->a_end = ring->arena->b_end = 0;
    ring->arena->b_active = 0;
  }
}

u8* snapshot_ring_alloc(snapshot_ring_t* ring, i32 n) {
  snapshot_arena_t* a = ring->arena;
  if (!a || n < 0) return nullptr;
  while (((u32)n > arena_free(a) || ring->count == ring->capacity) && ring->count > 0) ring_drop_oldest(ring);
  // Dropping the last entry frees the whole arena, so this fails only for n above its capacity.
  // Nothing is reserved yet: until arena_commit runs, another call can return the same position.
  if ((u32)n > arena_free(a)) return nullptr;
  return a->data() + arena_write_offset(a);
}

snapshot_entry_t snapshot_ring_find(snapshot_ring_t* ring, i32 id, bool* clamped) {
  *clamped = false;
  if (ring->count == 0) return snapshot_entry_t{-1, nullptr, 0};
  const i32 k = id > 0 ? id : 0;
  const snapshot_entry_t& oldest = ring->entries[ring->head];
  const snapshot_entry_t& newest = ring->entries[(ring->next + ring->capacity - 1) % ring->capacity];
  // With 600 slots, id 1205 belongs in slot 5.
  i32 index = k % ring->capacity;
  if (ring->entries[index].id != k) {
    if (k < oldest.id) {
      index = ring->head;
      *clamped = true;
    } else if (k > newest.id) {
      index = (ring->next + ring->capacity - 1) % ring->capacity;
    }
  }
  // Newer entries go before last_id moves back, so the next push continues from the found id and
  // lands in the slot after it.
  if (ring->enabled == 1) {
    while (ring->count > 0 && ring->next != (index + 1) % ring->capacity) ring_drop_newest(ring);
  }
  snapshot_entry_t found = ring->entries[index];
  ring->last_id = found.id;
  return found;
}

// ---- checkpoint, rewind start, snapshots, restore -----------------------------------

namespace {

u32 checkpoint_save_now() {
  rewind_ring_reset();
  s_snapshots_on = 1;
  s_rewinding = 0;
  s_snapshot_tick = 0;
  music_voice_resume();
  rewind_sound_stop(s_rewind_sound);
  s_rewind_sound = 0;
  // Cleared before writing, so a failed save leaves no checkpoint rather than the length of an
  // earlier one.
  s_checkpoint.length = 0;
  if (!s_checkpoint.data) return 0;
  // A state that does not fit is not stored: a truncated one could never be read back.
  const i32 length = game_state_write(s_checkpoint.data, (i32)s_checkpoint.capacity);
  s_checkpoint.length = length > 0 ? (u32)length : 0;
  return s_checkpoint.length;
}

void rewind_start_now() {
  s_rewind_sound = rewind_sound_start("sfx_time_device_rewind_seq");
  s_snapshots_on = 0;
  s_rewinding = 1;
  s_rewind_used = 1;
  music_voice_pause();
  if (s_netplay) netplay_rewind_started(s_netplay);
}

void push_now(u32 capacity, bool force) {
  // The tick advances on forced and skipped calls too. After a checkpoint sets it to 0, the 1st,
  // 9th and 17th calls reach the periodic branch; a forced call goes on from either branch.
  if (s_snapshot_tick != 0 && s_snapshot_tick % REWIND_SNAPSHOT_CADENCE != 0) {
    ++s_snapshot_tick;
    if (!force) return;
  } else {
    ++s_snapshot_tick;
    if (!force && !s_snapshots_on) return;
  }
  snapshot_ring_t* ring = &s_rewind_ring;
  if (s_rewinding || s_game.cutscene_active || s_game.paused || !ring->arena || ring->enabled != 1) return;
  u8* data = snapshot_ring_alloc(ring, (i32)capacity);
  if (!data) return;
  state_stream_t s = state_stream_writer(data, (i32)capacity);
  game_state_serialize(&s);
  if (s.overflow) {
    // A truncated entry could never be restored: it is not kept.
    LOG_ERROR(g_log_game, "A snapshot does not fit its %u bytes; it is not kept", capacity);
    return;
  }
  snapshot_entry_t* e = &ring->entries[ring->next];
  e->id = ring->last_id + 1;
  e->data = data;
  e->size = s.position;
  ring->last_id = e->id;
  ++ring->count;
  ring->next = (ring->next + 1) % ring->capacity;
  // Commits the bytes written, not the capacity reserved: a push that reserves 2 MiB and writes
  // 100000 bytes moves the write offset by 100000.
  arena_commit(ring->arena, (u32)s.position);
}

}  // namespace

u32 checkpoint_save() {
  // A recorded save also returns 0, so during a world update the result does not tell whether the
  // state fits.
  if (request_deferred(REQUEST_CHECKPOINT, 0, false)) return 0;
  return checkpoint_save_now();
}

bool checkpoint_load() {
  if (s_checkpoint.length == 0) return false;
  return game_state_load(s_checkpoint.data, (i32)s_checkpoint.length);
}

void rewind_start() {
  if (request_deferred(REQUEST_REWIND_START, 0, false)) return;
  rewind_start_now();
}

void rewind_push_snapshot(u32 capacity, bool force) {
  // Online, a frame run again after a rollback took its snapshot when it first ran.
  if (s_netplay && (i32)s_game.frame < s_netplay->last_frame) return;
  // Comes after the netplay test, so a frame run again neither records a request nor advances the
  // tick.
  if (request_deferred(REQUEST_PUSH, capacity, force)) return;
  push_now(capacity, force);
}

bool rewind_restore(i32 n) {
  snapshot_ring_t* ring = &s_rewind_ring;
  if (!ring->arena || ring->enabled != 1) return false;
  bool clamped = false;
  // With newest id 12 and n 1, this finds 11 and drops 12, so the next call finds 10. The drop
  // happens before the checks below, even when they refuse the entry.
  const snapshot_entry_t e = snapshot_ring_find(ring, ring->last_id - n, &clamped);
  if (e.id == 0 || clamped || !e.data || e.size == 0) return false;
  return game_state_load(e.data, e.size);
}

void rewind_world_update_begin() {
  s_requests.updating = 1;
  s_requests.count = 0;
}

void rewind_world_update_end() {
  // Recorded order matters: a checkpoint followed by a push empties the ring and then stores id 0,
  // while a push after a rewind start is refused because s_rewinding is set.
  s_requests.updating = 0;
  // The list is read by index: a request never records another now.
  for (u32 i = 0; i < s_requests.count; ++i) {
    const rewind_request_t& r = s_requests.list[i];
    switch (r.kind) {
      case REQUEST_PUSH: push_now(r.capacity, r.force); break;
      case REQUEST_REWIND_START: rewind_start_now(); break;
      case REQUEST_CHECKPOINT: checkpoint_save_now(); break;
    }
  }
  s_requests.count = 0;
}
