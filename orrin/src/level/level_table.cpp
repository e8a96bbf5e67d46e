// The level table: bounded reads of the hashed-name table, the records and the story list.
#include "level/level_table.h"

#include <string.h>

#include "core/hash.h"
#include "data/xbd.h"

// Answers level queries straight from the loaded payload, keeping no state between calls, so the
// records and texts it returns last only as long as that payload. A name is hashed, probed to a
// slot, and the slot's index leads to a record. A story position yields a name first, then takes
// the same route. Each query repeats the bounds checks it relies on, so none needs an earlier call
// to level_table_check.
enum : u32 {
  LEVEL_STORY_AT = 0,
  LEVEL_STORY_COUNT_AT = 4,
  LEVEL_KEYS_AT = 8,
  LEVEL_SLOT_COUNT_AT = 12,
  LEVEL_SLOT_RECORD_AT = 16,
  LEVEL_RECORDS_AT = 32,
};

// Does no bounds check: callers pass level_table_usable first, which covers the head offsets read
// here. The memcpy allows any alignment.
static u32 level_u32(const level_table_t* t, u32 at) {
  u32 v;
  memcpy(&v, t->payload + at, sizeof v);
  return v;
}

static bool level_table_usable(const level_table_t* t) { return t && t->payload && t->size >= LEVEL_TABLE_HEAD_SIZE; }

// A zero-terminated text at the offset stored in `field`, or null.
static const char* level_text_at(const level_table_t* t, const u8* field) {
  const u8* text = (const u8*)xbd_follow(t->payload, t->size, field, 1);
  if (!text) return nullptr;
  // At least 1, since the follow asked for one byte. Bounding the scan by it lets later strcmp and
  // hashing stop inside the payload.
  const u64 room = (u64)(t->payload + t->size - text);
  return memchr(text, 0, room) ? (const char*)text : nullptr;
}

// The hashed-name table's two arrays, each `slot count` words inside the payload.
struct level_slots_t {
  const u8* keys;
  const u8* records;
  u32 count;
};

static bool level_slots(const level_table_t* t, level_slots_t* s) {
  if (!level_table_usable(t)) return false;
  s->count = level_u32(t, LEVEL_SLOT_COUNT_AT);
  // The probe uses count - 1 as a mask, which needs a power of two: 8 & 7 is 0 and passes, 12 & 11
  // is 8 and fails.
  if (s->count == 0 || (s->count & (s->count - 1)) != 0) return false;
  // Widened first: 0x40000000 slots times 4 would wrap to 0 in 32 bits and pass as an empty range.
  const u64 bytes = (u64)s->count * 4;
  s->keys = (const u8*)xbd_follow(t->payload, t->size, t->payload + LEVEL_KEYS_AT, bytes);
  s->records = (const u8*)xbd_follow(t->payload, t->size, t->payload + LEVEL_SLOT_RECORD_AT, bytes);
  return s->keys && s->records;
}

// Record number `index` of the record array, or null when it lies outside the payload.
static const level_record_t* level_record_at(const level_table_t* t, i32 index) {
  if (index < 0) return nullptr;
  // Length 0 locates only the array's start; the record's own 48 bytes are checked below, once its
  // place is known. With the array at 64, record 2 starts at 64 + 2 * 48 = 160.
  const u8* records = (const u8*)xbd_follow(t->payload, t->size, t->payload + LEVEL_RECORDS_AT, 0);
  if (!records) return nullptr;
  const i64 at = (i64)(records - t->payload) + (i64)index * (i64)sizeof(level_record_t);
  return (const level_record_t*)xbd_at(t->payload, t->size, at, sizeof(level_record_t));
}

// The record of the slot holding `key`, or null.
static const level_record_t* level_find_key(const level_table_t* t, const level_slots_t* s, u32 key) {
  // Zero marks an empty slot, so searching for it would match one and use its index.
  if (key == 0) return nullptr;
  // With 8 slots, key 29 starts at 29 & 7 = 5, then tries 6, 7, 0 and so on.
  const u32 mask = s->count - 1, start = key & mask;
  u32 slot = start;
  for (;;) {
    u32 stored;
    memcpy(&stored, s->keys + (u64)slot * 4, 4);
    if (stored == key) break;
    if (stored == 0) return nullptr;
    slot = (slot + 1) & mask;
    // Ends the search after one full round when no slot is empty.
    if (slot == start) return nullptr;
  }
  i32 index;
  memcpy(&index, s->records + (u64)slot * 4, 4);
  return level_record_at(t, index);
}

const level_record_t* level_record_find(const level_table_t* table, const char* name) {
  level_slots_t s;
  if (!name || !level_slots(table, &s)) return nullptr;
  return level_find_key(table, &s, hash_name(name));
}

const char* level_record_text(const level_table_t* table, const level_record_t* record, level_text_t field) {
  if (!level_table_usable(table) || !record) return nullptr;
  return level_text_at(table, (const u8*)record + field);
}

// The story entries, or null when the list does not lie inside the payload.
static const u8* level_story(const level_table_t* t, u32* count) {
  if (!level_table_usable(t)) return nullptr;
  *count = level_u32(t, LEVEL_STORY_COUNT_AT);
  // The count is already written when this returns null, so callers must test the pointer before
  // using it.
  return (const u8*)xbd_follow(t->payload, t->size, t->payload + LEVEL_STORY_AT, (u64)*count * LEVEL_STORY_ENTRY_SIZE);
}

u32 level_story_count(const level_table_t* table) {
  u32 count = 0;
  return level_story(table, &count) ? count : 0;
}

const char* level_story_name(const level_table_t* table, u32 position) {
  u32 count = 0;
  const u8* entries = level_story(table, &count);
  if (!entries || position >= count) return nullptr;
  return level_text_at(table, entries + (u64)position * LEVEL_STORY_ENTRY_SIZE);
}

const level_record_t* level_story_record(const level_table_t* table, u32 position) {
  const char* name = level_story_name(table, position);
  return name ? level_record_find(table, name) : nullptr;
}

i32 level_story_position(const level_table_t* table, const char* name) {
  if (!name) return -1;
  const u32 count = level_story_count(table);
  // The second bound keeps the cast below from going negative and being mistaken for -1.
  for (u32 i = 0; i < count && i <= (u32)INT32_MAX; ++i) {
    const char* entry = level_story_name(table, i);
    if (entry && strcmp(entry, name) == 0) return (i32)i;
  }
  return -1;
}

bool level_table_check(const level_table_t* table) {
  level_slots_t s;
  if (!level_slots(table, &s)) return false;
  u32 story_count = 0;
  if (!level_story(table, &story_count)) return false;
  if (story_count == 0 || story_count > LEVEL_STORY_CAPACITY) return false;
  static const level_text_t TEXTS[] = {LEVEL_TEXT_TITLE_KEY, LEVEL_TEXT_FILE_NAME, LEVEL_TEXT_SAVE_PICTURE,
                                       LEVEL_TEXT_MUSIC};
  for (u32 slot = 0; slot < s.count; ++slot) {
    u32 key;
    memcpy(&key, s.keys + (u64)slot * 4, 4);
    // An empty slot's record index is never followed, so it may hold anything.
    if (key == 0) continue;
    i32 index;
    memcpy(&index, s.records + (u64)slot * 4, 4);
    const level_record_t* record = level_record_at(table, index);
    if (!record) return false;
    for (level_text_t field : TEXTS) {
      if (!level_record_text(table, record, field)) return false;
    }
  }
  for (u32 i = 0; i < story_count; ++i) {
    const char* name = level_story_name(table, i);
    // Uses the real lookup, so a key stored where probing cannot reach it fails here too.
    if (!name || !level_record_find(table, name)) return false;
  }
  return true;
}
