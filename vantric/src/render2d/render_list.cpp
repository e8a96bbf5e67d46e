// Render lists: creation, pushing and the radix sort of their keys.
#include "render2d/render_list.h"

#include <string.h>

namespace {
u32 header_size() { return (u32)((sizeof(render_list_t) + 7) & ~(size_t)7); }
}  // namespace

render_list_t* render_list_create(u32 key_capacity, u32 data_capacity, allocator_t* allocator) {
  allocator = allocator_or_default(allocator);
  u64 size = (u64)header_size() + 16ull * key_capacity + data_capacity;
  if (size > 0x7FFFFFFF) {
    LOG_ERROR(g_log_render2d, "render list of %u commands and %u bytes is too large", key_capacity, data_capacity);
    return nullptr;
  }
  u8* block = (u8*)allocator_alloc(allocator, (i32)size, 8);
  if (!block) return nullptr;
  render_list_t* list = (render_list_t*)block;
  memset(list, 0, sizeof *list);
  list->key_capacity = key_capacity;
  list->data_capacity = data_capacity;
  list->sort_mode = RENDER_SORT_ASCENDING;
  list->keys = (u64*)(block + header_size());
  list->data = block + header_size() + 16ull * key_capacity;
  list->allocator = allocator;
  return list;
}

void render_list_destroy(render_list_t* list) {
  if (list) allocator_free(list->allocator, list);
}

void* render_list_push(render_list_t* list, render_cmd_fn executor, u32 size, u64 key) {
  size = (size + 7) & ~7u;
  u32 offset = list->data_used;
  if (list->count >= list->key_capacity || size < 8 || size > list->data_capacity - offset ||
      offset / 8 >= RENDER_KEY_OFFSET_LIMIT) {
    LOG_ERROR(g_log_render2d, "render list full: %u of %u commands, %u + %u of %u bytes", list->count,
              list->key_capacity, offset, size, list->data_capacity);
    return nullptr;
  }
  u8* command = list->data + offset;
  memcpy(command, &executor, sizeof executor);
  memset(command + 8, 0, size - 8);
  list->keys[list->count++] = (key & ~(u64)0xFFFFF) | offset / 8;
  list->data_used = offset + size;
  return command + 8;
}

void render_list_sort(render_list_t* list) {
  if (list->count == 0) return;
  if (list->sort_mode != RENDER_SORT_ASCENDING && list->sort_mode != RENDER_SORT_DESCENDING) return;
  const u32 flip = list->sort_mode == RENDER_SORT_DESCENDING ? 0xFF : 0;
  u64* source = list->keys;
  u64* target = list->keys + list->key_capacity;
  for (u32 pass = 0; pass < 8; ++pass) {
    const u32 shift = pass * 8;
    u32 counters[256] = {};
    for (u32 i = 0; i < list->count; ++i) ++counters[((source[i] >> shift) & 0xFF) ^ flip];
    for (u32 d = 1; d < 256; ++d) counters[d] += counters[d - 1];
    // Backwards into decremented run ends: equal digits keep their order.
    for (u32 i = list->count; i-- > 0;) target[--counters[((source[i] >> shift) & 0xFF) ^ flip]] = source[i];
    u64* t = source;
    source = target;
    target = t;
  }
}
