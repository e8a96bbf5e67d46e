// Locale string tables: loading, checking and lookups.
#include "opt/locale/locale.h"

#include <stdlib.h>
#include <string.h>

#include "core/allocator.h"
#include "core/hash.h"
#include "core/log.h"
#include "fs/fs.h"
#include "text/font.h"

locale_state_t* s_locale = nullptr;

static const char LOCALE_FIRST_LANGUAGE[] = "en-us";

static i32 locale_read_i32(const u8* at) {
  i32 v;
  memcpy(&v, at, sizeof v);
  return v;
}

static u32 locale_read_u32(const u8* at) {
  u32 v;
  memcpy(&v, at, sizeof v);
  return v;
}

// The byte that the offset stored at `at` points to. Only for checked tables.
static const u8* locale_follow(const u8* at) { return at + locale_read_i32(at); }

// ---- checking -------------------------------------------------------------------

// A block under check: every position is a byte index into it.
struct locale_block_t {
  const u8* data;
  i64 size;
  i64 last_zero;  // index of the block's last zero byte, -1 for none
};

// The position the offset field at `field` points to, or -1 when the field or
// `bytes` bytes from its target do not fit inside the block.
static i64 locale_check_target(const locale_block_t* b, i64 field, u64 bytes) {
  if (field < 0 || field + 4 > b->size) return -1;
  i64 target = field + locale_read_i32(b->data + field);
  if (target < 0 || target > b->size || bytes > (u64)(b->size - target)) return -1;
  return target;
}

// True when the offset field at `field` points to a zero-terminated string inside the block.
static bool locale_check_string(const locale_block_t* b, i64 field) {
  i64 at = locale_check_target(b, field, 1);
  return at >= 0 && at <= b->last_zero;  // the string ends at the first zero from `at`
}

bool locale_tables_valid(const u8* data, i32 size) {
  if (!data || size < (i32)LOCALE_HEADER_SIZE) return false;
  locale_block_t b = {data, size, -1};
  for (i64 i = size - 1; i >= 0; --i) {
    if (data[i] == 0) {
      b.last_zero = i;
      break;
    }
  }
  u32 capacity = locale_read_u32(data + 4);
  if (capacity == 0 || (capacity & (capacity - 1)) != 0) return false;
  i64 keys = locale_check_target(&b, 0, (u64)capacity * 4);
  i64 indices = locale_check_target(&b, 8, (u64)capacity * 4);
  u32 language_count = locale_read_u32(data + 20);
  i64 languages = locale_check_target(&b, 16, (u64)language_count * LOCALE_LANGUAGE_SIZE);
  if (keys < 0 || indices < 0 || languages < 0) return false;

  // Every language must hold a record for every string index a key uses.
  u64 strings = 0;
  for (u32 slot = 0; slot < capacity; ++slot) {
    if (locale_read_u32(data + keys + 4 * (i64)slot) == 0) continue;
    i32 index = locale_read_i32(data + indices + 4 * (i64)slot);
    if (index < 0) return false;
    if ((u64)index + 1 > strings) strings = (u64)index + 1;
  }
  for (u32 i = 0; i < language_count; ++i) {
    i64 entry = languages + (i64)i * LOCALE_LANGUAGE_SIZE;
    if (!locale_check_string(&b, entry)) return false;
    i64 table = locale_check_target(&b, entry + 8, strings * LOCALE_RECORD_SIZE);
    if (table < 0) return false;
    for (u64 s = 0; s < strings; ++s) {
      if (!locale_check_string(&b, table + (i64)s * LOCALE_RECORD_SIZE)) return false;
    }
  }
  return true;
}

// ---- loading --------------------------------------------------------------------

// The whole file at `path` from the default allocator, or null (nothing kept)
// when it cannot be read in full or is not well-formed tables.
static u8* locale_load(const char* path, i32* size_out) {
  u32 file = fs_open(path, FS_READ);
  if (!file) {
    LOG_ERROR(g_log_locale, "locale tables [%s] cannot be opened; every key shows as itself", path);
    return nullptr;
  }
  i64 size = fs_size(file);
  u8* data = nullptr;
  if (size > 0 && size <= 0x7FFFFFFF) data = (u8*)allocator_alloc(nullptr, (i32)size, 8);
  u64 got = 0;
  if (data) {
    while (got < (u64)size) {
      u64 n = fs_read(file, data + got, (u64)size - got);
      if (n == 0) break;
      got += n;
    }
  }
  fs_close(file);
  if (data && (got != (u64)size || !locale_tables_valid(data, (i32)size))) {
    allocator_free(nullptr, data);
    data = nullptr;
  }
  if (!data) LOG_ERROR(g_log_locale, "locale tables [%s] are damaged or empty; every key shows as itself", path);
  *size_out = data ? (i32)size : 0;
  return data;
}

void locale_init(const locale_desc_t* desc) {
  if (s_locale) LOG_FATAL(g_log_locale, "Locale is already initialized!");
  s_locale = (locale_state_t*)calloc(1, sizeof(locale_state_t));
  if (!s_locale) LOG_FATAL(g_log_locale, "Failed to allocated s_locale!");
  if (!desc || !desc->path) return;
  s_locale->data = locale_load(desc->path, &s_locale->size);
  if (!s_locale->data) return;
  if (locale_read_u32(s_locale->data + 20) > 0) s_locale->language = locale_follow(s_locale->data + 16);
  locale_set_language(LOCALE_FIRST_LANGUAGE);
}

void locale_shutdown() {
  if (!s_locale) return;
  if (s_locale->data) allocator_free(nullptr, (void*)s_locale->data);
  free(s_locale);
  s_locale = nullptr;
  s_font_wrap_text = font_wrap_text;
}

// ---- lookups --------------------------------------------------------------------

const char* locale_language_name(const u8* language) {
  return language ? (const char*)locale_follow(language) : nullptr;
}

const u8* locale_find_language(const char* name, i32 length) {
  if (!s_locale || !s_locale->data || !name) return nullptr;
  if (length == 0) length = (i32)strlen(name);
  const u8* data = s_locale->data;
  const u8* languages = locale_follow(data + 16);
  u32 count = locale_read_u32(data + 20);
  for (u32 i = 0; i < count; ++i) {
    const u8* entry = languages + (u64)i * LOCALE_LANGUAGE_SIZE;
    if (strncmp(locale_language_name(entry), name, (size_t)length) == 0) return entry;
  }
  return nullptr;
}

void locale_set_language(const char* name) {
  if (!s_locale || !s_locale->data) return;
  const u8* found = locale_find_language(name, 0);
  if (!found) found = locale_find_language(name, 2);
  if (found) {
    s_locale->language = found;
  } else if (!s_locale->language && locale_read_u32(s_locale->data + 20) > 0) {
    s_locale->language = locale_follow(s_locale->data + 16);
  }
  s_font_wrap_text = font_line_breaker_for(locale_language_name(s_locale->language));
}

const char* locale_get(const char* key) {
  if (!key) return "[ERROR]";
  if (!s_locale || !s_locale->data || !s_locale->language) return key;
  const u8* data = s_locale->data;
  u32 mask = locale_read_u32(data + 4) - 1;
  const u8* keys = locale_follow(data);
  const u8* indices = locale_follow(data + 8);
  u32 hash = hash_name(key);
  u32 start = hash & mask;
  u32 slot = start;
  for (;;) {
    u32 stored = locale_read_u32(keys + 4 * (u64)slot);
    if (stored == 0) return key;
    if (stored == hash) break;
    slot = (slot + 1) & mask;
    if (slot == start) return key;
  }
  i32 index = locale_read_i32(indices + 4 * (u64)slot);
  const u8* table = locale_follow(s_locale->language + 8);
  return (const char*)locale_follow(table + (u64)index * LOCALE_RECORD_SIZE);
}
