// The UI's image and video caches: what a UI world's documents ask for by
// name, entered on first request and loaded by whoever owns the world.
//
// The image cache keeps at most `capacity` entries under a memory budget and
// evicts the least recently used queued or loaded ones to make room; until an
// image is loaded it hands out a sprite of the same name from the renderer's
// sprite banks (the fallback). The video cache keeps a fixed number of
// entries and never evicts; entries a script unloads wait in its unload list
// for the owner. A new name is entered as queued and every
// document of the world hears of it through its event callback
// ("sprite_queued", "video_queued"; "sprite_unloaded" when an image goes).
//
//     ui_image_cache_init(&world->image_cache, world, 64, 8 << 20);
//     sprite_t* shown = nullptr;
//     u32 state = ui_image_find(&world->image_cache, "portraits/red", &shown);
//     ...the owner loads queued entries: state 2, then 5 with the sprite
//        record and memory size filled and memory_used increased...
//
// Loading itself is not done here. Main thread only.
#pragma once

#include "core/types.h"
#include "render2d/sprite_file.h"

struct ui_world_t;
struct video_t;

enum : u32 {
  UI_ENTRY_FREE = 0,
  UI_ENTRY_QUEUED = 1,
  UI_ENTRY_LOADING = 2,
  UI_ENTRY_CANCELLED = 3,
  UI_ENTRY_UNLOAD = 4,
  UI_ENTRY_LOADED = 5,
  UI_ENTRY_NONE = 0xFFFFFFFF,  // the end of a list
  UI_KEY_EMPTY = 0,
  UI_KEY_REMOVED = 0xFFFFFFFF,
  UI_ENTRY_NAME_CAPACITY = 64,  // 63 characters and the zero
};

struct ui_image_entry_t {
  u32 state;  // UI_ENTRY_*
  u32 next;   // in whichever list holds the entry
  sprite_t* fallback;  // a sprite of the banks with the same name, or null
  sprite_t sprite;     // filled when loaded; texture GFX_NONE until then
  u32 memory_size;
  i64 last_use;  // milliseconds of the platform clock
  char name[UI_ENTRY_NAME_CAPACITY];
  u32 id;  // of the whole name, which may be longer than the copy
};

struct ui_image_cache_t {
  ui_world_t* world;
  u32 capacity;  // entries
  u32 count;     // in use
  u32 memory_budget;
  u32 memory_used;
  u32 key_capacity;  // a power of two
  u32* keys;         // name identifiers; UI_KEY_EMPTY, UI_KEY_REMOVED
  u32* values;       // entry indices
  sprite_t placeholder;  // handed out when no entry can be made
  ui_image_entry_t* entries;
  u32 free_head, queued_head, unload_head;
};

struct ui_video_entry_t {
  u32 state;
  u32 next;
  video_t* video;  // when loaded
  char name[UI_ENTRY_NAME_CAPACITY];
};

struct ui_video_cache_t {
  ui_world_t* world;
  u32 capacity;
  u32 count;
  u32 key_capacity;
  u32* keys;
  u32* values;
  ui_video_entry_t* entries;
  u32 queued_head, unload_head;
};

// Entries, key tables (twice the capacity, rounded up to a power of two)
// from the runtime heap; false when that fails. The placeholder is an empty
// sprite record with no texture.
bool ui_image_cache_init(ui_image_cache_t* cache, ui_world_t* world, u32 capacity, u32 memory_budget);
// Destroys the textures of loaded entries and frees the memory.
void ui_image_cache_free(ui_image_cache_t* cache);
bool ui_video_cache_init(ui_video_cache_t* cache, ui_world_t* world, u32 capacity);
// Frees the memory; the videos stay their owner's.
void ui_video_cache_free(ui_video_cache_t* cache);

// The state of the entry for `name` (0 when nothing was found or made), a new
// name being queued. Through `out` (when given): the loaded sprite, the
// fallback while queued or loading, null otherwise, or the placeholder when
// no entry could be made.
u32 ui_image_find(ui_image_cache_t* cache, const char* name, sprite_t** out);
// Evicts the least recently used queued or loaded entries until a new entry
// fits the capacity and the budget; false when none is left to evict.
bool ui_image_cache_make_room(ui_image_cache_t* cache);
// Unloads every entry of the unload list.
void ui_image_cache_release(ui_image_cache_t* cache);

// The state of the entry for `name`, a new name being queued while there is
// room (0 when full). Through `out`: the video when loaded, null when free,
// cancelled or to be unloaded; untouched while queued or loading.
u32 ui_video_find(ui_video_cache_t* cache, const char* name, video_t** out);

// ---- the key tables (linear probing from identifier & (capacity - 1)) ----------------------

// The value stored for `id`, or UI_ENTRY_NONE.
u32 ui_key_find(const u32* keys, const u32* values, u32 capacity, u32 id);
// Stores `value` under `id` (over the slot that holds it, else the first
// empty or removed slot); false when the table is full.
bool ui_key_insert(u32* keys, u32* values, u32 capacity, u32 id, u32 value);
// Marks the slot of `id` removed.
void ui_key_remove(u32* keys, u32 capacity, u32 id);
