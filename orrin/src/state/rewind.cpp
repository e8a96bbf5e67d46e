#include "state/rewind.h"

#include <stdlib.h>
#include <string.h>

#include "core/log.h"

rewind_ring_t s_rewind_ring;
checkpoint_t s_checkpoint;
u8 s_snapshots_on;
u8 s_rewinding;
u8 s_rewind_used;

void rewind_ring_create() {
  rewind_ring_t* ring = &s_rewind_ring;
  *ring = rewind_ring_t{};
  ring->last_id = -1;
  ring->capacity = REWIND_RING_ENTRIES;
  ring->entries = (rewind_entry_t*)calloc(REWIND_RING_ENTRIES, sizeof(rewind_entry_t));
  // One block for the header and the data. calloc hands out pages that are
  // only made resident when a snapshot first writes them.
  void* block = calloc(1, sizeof(rewind_arena_t) + REWIND_ARENA_BYTES);
  if (!ring->entries || !block) {
    LOG_FATAL(g_log_default, "Cannot allocate the rewind arena [%u bytes]", REWIND_ARENA_BYTES);
    return;
  }
  ring->arena = (rewind_arena_t*)block;
  ring->arena->capacity = REWIND_ARENA_BYTES;
  ring->enabled = 1;
}

void rewind_flags_clear() {
  s_snapshots_on = 0;
  s_rewinding = 0;
  s_rewind_used = 0;
}

void rewind_ring_empty() {
  rewind_ring_t* ring = &s_rewind_ring;
  ring->last_id = -1;
  ring->head = ring->next = ring->count = 0;
  if (ring->arena) {
    ring->arena->offset_a = 0;
    ring->arena->offset_b = 0;
    ring->arena->b_active = 0;
  }
}
