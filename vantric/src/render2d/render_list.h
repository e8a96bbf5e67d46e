// Render lists: the commands of one frame's 2D drawing, each with a 64-bit
// sort key, sorted before execution.
//
//     render_list_t* list = render_list_create(4096, 1 << 20, nullptr);
//     render_rect_cmd_t* cmd = (render_rect_cmd_t*)render_list_push(
//         list, render2d_exec_rect, sizeof *cmd, render_key_make(depth, material, texture, 0));
//     ...fill cmd...
//     render_list_sort(list);  // then render2d_execute_list (render2d.h)
//
// A command is its executor pointer followed by its payload, 8-byte aligned in
// the list's data area. The key's low 20 bits hold the command's offset / 8,
// so no two keys of one list are equal. A push past the key capacity, the data
// capacity or the 20-bit offset field is refused and counted; the first
// refusal after a clear (once a frame) is logged. Lists are never shrunk;
// render_list_destroy gives the block back.
#pragma once

#include <string.h>

#include "core/allocator.h"
#include "core/log.h"
#include "core/types.h"

struct render_batch_t;
struct render2d_t;


typedef void (*render_cmd_fn)(render_batch_t* batch, const void* payload);

enum : u32 {
  RENDER_SORT_ASCENDING = 1,
  RENDER_SORT_DESCENDING = 2,  // any other mode leaves the list as recorded
  RENDER_KEY_OFFSET_LIMIT = 1u << 20,  // command offsets / 8 must fit 20 bits
};

struct render_list_t {
  u32 count;          // commands recorded (= keys in use)
  u32 key_capacity;
  u32 data_used;      // bytes
  u32 data_capacity;  // bytes
  u32 sort_mode;      // RENDER_SORT_*
  u32 refused;        // pushes refused since the last clear
  u64* keys;          // key_capacity keys
  u64* scratch;       // as many words of sort scratch; the sort may swap the two areas
  u8* data;
  allocator_t* allocator;
  render2d_t* renderer;  // set by whoever registers the list
};

// The sort key: larger depth first, then material, texture and push order.
static inline u64 render_key_make(u32 depth, u32 material, u32 texture, u32 offset) {
  return (u64)(0xFFFF - (depth & 0xFFFF)) << 48 | (u64)(material & 0xFFF) << 36 | (u64)(texture & 0xFFFF) << 20 |
         (u64)((offset / 8) & 0xFFFFF);
}
static inline u32 render_key_material(u64 key) { return (u32)(key >> 36) & 0xFFF; }
static inline u32 render_key_texture(u64 key) { return (u32)(key >> 20) & 0xFFFF; }
static inline u32 render_key_offset(u64 key) { return (u32)(key & 0xFFFFF) * 8; }

// One block from `allocator` (null: the default) holding header, keys and
// data; sort mode ascending.
render_list_t* render_list_create(u32 key_capacity, u32 data_capacity, allocator_t* allocator);
void render_list_destroy(render_list_t* list);

// Appends a command of `size` bytes (rounded up to 8, executor included) whose
// key is `key` with the command's offset put into its low 20 bits; writes the
// executor and returns the payload to fill (size - 8 bytes, zeroed), or null
// when the list has no room (counted in `refused`). Inline: every draw
// pushes, and with the size known where it is called the zeroing is a few
// stores rather than a call.
void* render_list_refuse(render_list_t* list, u32 size);
static inline void* render_list_push(render_list_t* list, render_cmd_fn executor, u32 size, u64 key) {
  size = (size + 7) & ~7u;
  const u32 offset = list->data_used;
  if (list->count >= list->key_capacity || size < 8 || size > list->data_capacity - offset ||
      offset / 8 >= RENDER_KEY_OFFSET_LIMIT) {
    return render_list_refuse(list, size);
  }
  u8* command = list->data + offset;
  memcpy(command, &executor, sizeof executor);
  memset(command + 8, 0, size - 8);
  list->keys[list->count++] = (key & ~(u64)0xFFFFF) | offset / 8;
  list->data_used = offset + size;
  return command + 8;
}

static inline void render_list_clear(render_list_t* list) {
  list->count = 0;
  list->data_used = 0;
  list->refused = 0;
}

// Sorts keys[0 .. count): ascending in mode 1, the exact reverse in mode 2,
// untouched otherwise. Keys as pushed, of few distinct values above their
// offsets, take one counting pass by rank; others a radix sort.
void render_list_sort(render_list_t* list);
