/*
 * Maps names to cache entries through a hash table of identifiers, and enters unknown names as
 * queued. Entries sit in fixed arrays and are threaded through their next field into one list at a
 * time, so an entry must leave one list before it joins another. Image entries go from queued or
 * loaded to the unload list and then to the free list, where their slots are reused. Video slots
 * are handed out in order and not taken back here.
 */
#include "ui/ui_cache.h"

#include <string.h>

#include "core/allocator.h"
#include "core/hash.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "ui/ui_world.h"

namespace {

i64 now_ms() { return (i64)(platform_clock() * 1000.0); }

// strncpy writes no zero when the name has 63 bytes or more, so the last byte is set by hand.
void copy_name(char* out, const char* name) {
  strncpy(out, name, UI_ENTRY_NAME_CAPACITY - 1);
  out[UI_ENTRY_NAME_CAPACITY - 1] = 0;
}

// Starts at 16 and doubles, since the probing masks with capacity - 1 and needs a power of two. At
// least half the slots stay free of live entries: capacity 20 asks for 40 and gets 64.
u32 key_capacity_for(u32 capacity) {
  u32 n = 16;
  while (n < capacity * 2) n *= 2;
  return n;
}

// Keys then values in one block.
bool alloc_keys(u32 capacity, u32** keys, u32** values) {
  *keys = (u32*)allocator_alloc(nullptr, (i32)(capacity * 8), 8);
  if (!*keys) return false;
  // Zero is UI_KEY_EMPTY, so this marks every slot empty. Each slot takes 8 bytes, a key and a
  // value, and freeing the keys pointer frees both halves.
  memset(*keys, 0, capacity * 8);
  *values = *keys + capacity;
  return true;
}

// GFX_NONE is what the release and free code tests before destroying a texture, so a zeroed record
// alone is not enough.
sprite_t empty_sprite() {
  sprite_t s = {};
  s.texture = GFX_NONE;
  return s;
}

}  // namespace

// ---- key tables ---------------------------------------------------------------------------

u32 ui_key_find(const u32* keys, const u32* values, u32 capacity, u32 id) {
  // The counter stops the probe after one full round, for a table with no empty slot left.
  for (u32 n = 0, slot = id & (capacity - 1); n < capacity; ++n, slot = (slot + 1) & (capacity - 1)) {
    // An empty slot ends the chain, while a removed one is stepped over. With capacity 16, ids 3
    // and 19 both start at slot 3, so 19 may sit in slot 4.
    if (keys[slot] == UI_KEY_EMPTY) break;
    if (keys[slot] == id) return values[slot];
  }
  return UI_ENTRY_NONE;
}

bool ui_key_insert(u32* keys, u32* values, u32 capacity, u32 id, u32 value) {
  // Remembers the first reusable slot but keeps probing to an empty one: the id may sit beyond a
  // removed slot, and storing early would enter it twice.
  u32 free_slot = UI_ENTRY_NONE;
  for (u32 n = 0, slot = id & (capacity - 1); n < capacity; ++n, slot = (slot + 1) & (capacity - 1)) {
    if (keys[slot] == id) {
      values[slot] = value;
      return true;
    }
    const bool empty = keys[slot] == UI_KEY_EMPTY;
    if ((empty || keys[slot] == UI_KEY_REMOVED) && free_slot == UI_ENTRY_NONE) free_slot = slot;
    if (empty) break;
  }
  if (free_slot == UI_ENTRY_NONE) return false;
  keys[free_slot] = id;
  values[free_slot] = value;
  return true;
}

void ui_key_remove(u32* keys, u32 capacity, u32 id) {
  for (u32 n = 0, slot = id & (capacity - 1); n < capacity; ++n, slot = (slot + 1) & (capacity - 1)) {
    if (keys[slot] == UI_KEY_EMPTY) return;
    if (keys[slot] == id) {
      // Not set to empty, because that would cut the chain for ids stored further along: with 3
      // emptied, 19 in slot 4 could no longer be found.
      keys[slot] = UI_KEY_REMOVED;
      return;
    }
  }
}

// ---- image cache --------------------------------------------------------------------------

bool ui_image_cache_init(ui_image_cache_t* cache, ui_world_t* world, u32 capacity, u32 memory_budget) {
  memset(cache, 0, sizeof *cache);
  cache->world = world;
  cache->capacity = capacity;
  cache->memory_budget = memory_budget;
  cache->key_capacity = key_capacity_for(capacity);
  cache->placeholder = empty_sprite();
  cache->free_head = cache->queued_head = cache->unload_head = UI_ENTRY_NONE;
  if (!alloc_keys(cache->key_capacity, &cache->keys, &cache->values)) return false;
  // Capacity 0 still asks for one entry, so a null result means failure.
  const u32 bytes = (u32)sizeof(ui_image_entry_t) * (capacity ? capacity : 1);
  cache->entries = (ui_image_entry_t*)allocator_alloc(nullptr, (i32)bytes, 16);
  if (!cache->entries) {
    allocator_free(nullptr, cache->keys);
    cache->keys = cache->values = nullptr;
    return false;
  }
  memset(cache->entries, 0, bytes);
  for (u32 i = 0; i < capacity; ++i) cache->entries[i].sprite.texture = GFX_NONE;
  return true;
}

void ui_image_cache_free(ui_image_cache_t* cache) {
  // Entries are null after a failed init, and the loop is then skipped.
  for (u32 i = 0; cache->entries && i < cache->capacity; ++i) {
    const ui_image_entry_t* e = &cache->entries[i];
    if (e->state != UI_ENTRY_FREE && e->sprite.texture != GFX_NONE) gfx_destroy_texture(e->sprite.texture);
  }
  allocator_free(nullptr, cache->entries);
  allocator_free(nullptr, cache->keys);
  cache->entries = nullptr;
  cache->keys = cache->values = nullptr;
}

u32 ui_image_find(ui_image_cache_t* cache, const char* name, sprite_t** out) {
  if (!cache || !name) return 0;
  const u32 id = hash_name(name);
  const u32 index = ui_key_find(cache->keys, cache->values, cache->key_capacity, id);
  if (index != UI_ENTRY_NONE) {
    ui_image_entry_t* e = &cache->entries[index];
    if (out) {
      *out = e->state == UI_ENTRY_LOADED                                       ? &e->sprite
             : e->state == UI_ENTRY_QUEUED || e->state == UI_ENTRY_LOADING ? e->fallback
                                                                                : nullptr;
    }
    // Any hit counts as use, whatever the state, and puts off eviction.
    e->last_use = now_ms();
    return e->state;
  }
  // Must run before a slot is picked, since eviction changes both the free list and the count.
  if (!ui_image_cache_make_room(cache)) {
    if (out) *out = &cache->placeholder;
    return 0;
  }
  u32 slot = cache->free_head;
  if (slot != UI_ENTRY_NONE) {
    cache->free_head = cache->entries[slot].next;
  } else {
    // With an empty free list the entries in use fill slots 0 to count - 1, so count is the first
    // unused one; make_room has left it below the capacity.
    slot = cache->count;
  }
  cache->count += 1;
  ui_image_entry_t* e = &cache->entries[slot];
  e->state = UI_ENTRY_QUEUED;
  copy_name(e->name, name);
  e->id = id;
  e->last_use = now_ms();
  e->memory_size = 0;
  e->sprite = empty_sprite();
  e->next = cache->queued_head;
  cache->queued_head = slot;
  render2d_t* renderer = cache->world ? cache->world->renderer : nullptr;
  e->fallback = renderer ? sprite_find_by_hash(renderer, id) : nullptr;
  ui_key_insert(cache->keys, cache->values, cache->key_capacity, id, slot);
  if (out) *out = e->fallback;
  // Sent once the entry, the queue and the key table agree, so a lookup of the same name from a
  // callback finds this entry.
  ui_world_notify(cache->world, "sprite_queued", e->name);
  return UI_ENTRY_QUEUED;
}

bool ui_image_cache_make_room(ui_image_cache_t* cache) {
  // Entries already waiting to be unloaded may free enough without an eviction.
  ui_image_cache_release(cache);
  // Usage equal to the budget already counts as full, so a budget of 0 admits nothing. The size of
  // the new image is not known yet and is not part of the test.
  while (cache->memory_used >= cache->memory_budget || cache->count == cache->capacity) {
    if (cache->capacity == 0) return false;
    u32 oldest = UI_ENTRY_NONE;
    for (u32 i = 0; i < cache->capacity; ++i) {
      const ui_image_entry_t* e = &cache->entries[i];
      // Loading and cancelled entries are passed over; if no others remain, the call fails.
      if (e->state != UI_ENTRY_QUEUED && e->state != UI_ENTRY_LOADED) continue;
      // Among equal times the higher index is chosen.
      if (oldest == UI_ENTRY_NONE || e->last_use <= cache->entries[oldest].last_use) oldest = i;
    }
    if (oldest == UI_ENTRY_NONE) return false;
    ui_image_entry_t* e = &cache->entries[oldest];
    if (e->state == UI_ENTRY_QUEUED) {
      // The unload list reuses next, so a queued entry has to be unlinked first or the queue would
      // run on into that list. Walking the links themselves treats the head like any other
      // position.
      for (u32* link = &cache->queued_head; *link != UI_ENTRY_NONE; link = &cache->entries[*link].next) {
        if (*link == oldest) {
          *link = e->next;
          break;
        }
      }
    }
    e->state = UI_ENTRY_UNLOAD;
    e->next = cache->unload_head;
    cache->unload_head = oldest;
    ui_image_cache_release(cache);
  }
  return true;
}

void ui_image_cache_release(ui_image_cache_t* cache) {
  while (cache->unload_head != UI_ENTRY_NONE) {
    const u32 index = cache->unload_head;
    ui_image_entry_t* e = &cache->entries[index];
    // Read before next is overwritten by the free list below.
    cache->unload_head = e->next;
    if (e->sprite.texture != GFX_NONE) gfx_destroy_texture(e->sprite.texture);
    // Uses the stored id, because the name copy may be cut and would then hash differently.
    ui_key_remove(cache->keys, cache->key_capacity, e->id);
    cache->count -= 1;
    cache->memory_used -= e->memory_size;
    // Has to precede the clearing of the name, which it passes on.
    ui_world_notify(cache->world, "sprite_unloaded", e->name);
    e->sprite.texture = GFX_NONE;
    e->state = UI_ENTRY_FREE;
    e->name[0] = 0;
    e->next = cache->free_head;
    cache->free_head = index;
  }
}

// ---- video cache --------------------------------------------------------------------------

bool ui_video_cache_init(ui_video_cache_t* cache, ui_world_t* world, u32 capacity) {
  memset(cache, 0, sizeof *cache);
  cache->world = world;
  cache->capacity = capacity;
  cache->key_capacity = key_capacity_for(capacity);
  cache->queued_head = cache->unload_head = UI_ENTRY_NONE;
  if (!alloc_keys(cache->key_capacity, &cache->keys, &cache->values)) return false;
  const u32 bytes = (u32)sizeof(ui_video_entry_t) * (capacity ? capacity : 1);
  cache->entries = (ui_video_entry_t*)allocator_alloc(nullptr, (i32)bytes, 16);
  if (!cache->entries) {
    allocator_free(nullptr, cache->keys);
    cache->keys = cache->values = nullptr;
    return false;
  }
  memset(cache->entries, 0, bytes);
  return true;
}

void ui_video_cache_free(ui_video_cache_t* cache) {
  allocator_free(nullptr, cache->entries);
  allocator_free(nullptr, cache->keys);
  cache->entries = nullptr;
  cache->keys = cache->values = nullptr;
}

u32 ui_video_find(ui_video_cache_t* cache, const char* name, video_t** out) {
  if (!cache || !name) return 0;
  const u32 id = hash_name(name);
  const u32 index = ui_key_find(cache->keys, cache->values, cache->key_capacity, id);
  if (index != UI_ENTRY_NONE) {
    const ui_video_entry_t* e = &cache->entries[index];
    // While the entry is queued or loading, and when the call returns 0, *out keeps its value, so
    // the caller should initialise it.
    if (out && e->state == UI_ENTRY_LOADED) *out = e->video;
    if (out && e->state != UI_ENTRY_LOADED && e->state != UI_ENTRY_QUEUED && e->state != UI_ENTRY_LOADING) {
      *out = nullptr;
    }
    return e->state;
  }
  // Nothing is evicted to make room, so new names are turned away once the count reaches the
  // capacity.
  if (cache->count >= cache->capacity) return 0;
  const u32 slot = cache->count;
  ui_video_entry_t* e = &cache->entries[slot];
  e->state = UI_ENTRY_QUEUED;
  copy_name(e->name, name);
  e->next = cache->queued_head;
  cache->queued_head = slot;
  ui_key_insert(cache->keys, cache->values, cache->key_capacity, id, slot);
  cache->count += 1;
  ui_world_notify(cache->world, "video_queued", e->name);
  return UI_ENTRY_QUEUED;
}
