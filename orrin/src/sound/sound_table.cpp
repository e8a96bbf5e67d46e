// The sound table's bounded reader and its whole-table check.
#include "sound/sound_table.h"

#include <string.h>

#include "core/hash.h"
#include "data/xbd.h"

// The zero-terminated text that the offset field at `field` leads to, or null.
static const char* sound_table_text(const sound_table_t* t, const void* field) {
  // One byte is asked for because the text's length is not known yet; this proves only that its
  // first character lies inside the payload.
  const char* text = (const char*)xbd_follow(t->payload, t->size, field, 1);
  if (!text) return nullptr;
  // Bounds the search to the payload's remaining bytes: a text starting 4 bytes before the end can
  // hold three letters and its zero, and a longer one gives null.
  const u64 left = (u64)(t->payload + t->size - (const u8*)text);
  return memchr(text, 0, left) ? text : nullptr;
}

// The `count` entries of `size` bytes that the offset field at `field` leads to;
// null for a negative count or one outside the payload. An empty list is the field itself.
static const u8* sound_table_list(const sound_table_t* t, const void* field, i32 count, u32 size) {
  if (count < 0) return nullptr;
  // The offset of an empty list is not followed, so its value cannot fail the list; null is left
  // to mean refusal.
  if (count == 0) return (const u8*)field;
  // The product is taken in 64 bits: 0x20000000 entries of 8 bytes would wrap to 0 in 32 bits and
  // pass as a request for nothing.
  return (const u8*)xbd_follow(t->payload, t->size, field, (u64)count * size);
}

// The four tables are reached through the head, so a null payload or one under 80 bytes stops them
// here.
static const u8* sound_table_head(const sound_table_t* t) {
  return t->payload ? (const u8*)xbd_at(t->payload, t->size, 0, SOUND_TABLE_HEAD_SIZE) : nullptr;
}

// Copies the bytes, so `at` needs no alignment.
static i32 sound_table_i32(const u8* at) {
  i32 v;
  memcpy(&v, at, 4);
  return v;
}

// The bank table (offset at 0, count at 4) or the bus table (8, 12).
static const u8* sound_table_array(const sound_table_t* t, u32 at, u32 size, u32* count) {
  *count = 0;
  const u8* head = sound_table_head(t);
  if (!head) return nullptr;
  const i32 n = sound_table_i32(head + at + 4);
  const u8* list = sound_table_list(t, head + at, n, size);
  // The count is set only along with a list, so an index tested against it never reaches a null
  // pointer.
  if (list) *count = (u32)n;
  return list;
}

u32 sound_table_bank_count(const sound_table_t* table) {
  u32 count;
  // A refused table and an empty one both count 0; only the pointer dropped here tells them apart,
  // which is why sound_table_check calls sound_table_array itself.
  sound_table_array(table, 0, SOUND_BANK_REF_SIZE, &count);
  return count;
}

u32 sound_table_bus_count(const sound_table_t* table) {
  u32 count;
  sound_table_array(table, 8, SOUND_BUS_DEF_SIZE, &count);
  return count;
}

const char* sound_table_bank_path(const sound_table_t* table, u32 i) {
  u32 count;
  const u8* banks = sound_table_array(table, 0, SOUND_BANK_REF_SIZE, &count);
  // The path offset is the first field of the 8-byte entry, so the entry's address is also the
  // field's: bank 3 starts 24 bytes into the list.
  return i < count ? sound_table_text(table, banks + (u64)i * SOUND_BANK_REF_SIZE) : nullptr;
}

const sound_bus_def_t* sound_table_bus(const sound_table_t* table, u32 i) {
  u32 count;
  const u8* buses = sound_table_array(table, 8, SOUND_BUS_DEF_SIZE, &count);
  return i < count ? (const sound_bus_def_t*)(buses + (u64)i * SOUND_BUS_DEF_SIZE) : nullptr;
}

// ---- hashed-name tables -----------------------------------------------------------

// A name table's arrays, once they are known to lie inside the payload.
struct sound_names_t {
  const u8* keys;
  const u8* slots;
  const u8* records;  // may run to the payload's end; each record is checked on its own
  u32 capacity;
  u32 record_size;
};

// On false `n` may be only partly filled and must not be used.
static bool sound_table_names(const sound_table_t* t, u32 table_at, sound_names_t* n) {
  const u8* head = sound_table_head(t);
  // Only the two known places are taken; at 32 bytes each, 16 to 47 and 48 to 79, both tables lie
  // wholly inside the 80-byte head.
  if (!head || (table_at != SOUND_TABLE_EVENTS_AT && table_at != SOUND_TABLE_MUSIC_AT)) return false;
  const u8* names = head + table_at;
  memcpy(&n->capacity, names + offsetof(xbd_name_table_t, capacity), 4);
  // A power of two has a single bit set: 64 & 63 is 0, while 48 & 47 is 32 and is refused. The
  // probe's mask relies on it.
  if (n->capacity == 0 || (n->capacity & (n->capacity - 1)) != 0) return false;
  n->record_size = table_at == SOUND_TABLE_EVENTS_AT ? (u32)sizeof(sound_event_t) : (u32)sizeof(music_entry_t);
  n->keys = (const u8*)xbd_follow(t->payload, t->size, names + offsetof(xbd_name_table_t, keys), 4ull * n->capacity);
  n->slots = (const u8*)xbd_follow(t->payload, t->size, names + offsetof(xbd_name_table_t, slots), 4ull * n->capacity);
  n->records = (const u8*)xbd_follow(t->payload, t->size, names + offsetof(xbd_name_table_t, records), 0);
  return n->keys && n->slots && n->records;
}

// The record of slot `slot`, or null when its index leads outside the payload.
static const void* sound_names_record(const sound_table_t* t, const sound_names_t* n, u32 slot) {
  const i32 index = sound_table_i32(n->slots + 4ull * slot);
  if (index < 0) return nullptr;
  // Worked out in 64 bits, since a large index times the record size overflows 32; event index 3
  // lies 192 bytes past the first record.
  const i64 at = (i64)(n->records - t->payload) + (i64)index * n->record_size;
  return xbd_at(t->payload, t->size, at, n->record_size);
}

const void* sound_table_find(const sound_table_t* table, u32 table_at, const char* name) {
  return name ? sound_table_find_hash(table, table_at, hash_name(name)) : nullptr;
}

const void* sound_table_find_hash(const sound_table_t* table, u32 table_at, u32 h) {
  sound_names_t n;
  // 0 marks an empty slot, so a hash of 0 would match the first empty slot as if it were a name.
  if (h == 0 || !sound_table_names(table, table_at, &n)) return nullptr;
  const u32 mask = n.capacity - 1;
  // With capacity 8 the hash 0x1D starts at slot 5, and the probe goes on to 6, 7 and then 0.
  const u32 start = h & mask;
  u32 s = start;
  for (;;) {
    u32 key;
    memcpy(&key, n.keys + 4ull * s, 4);
    // No name text is compared: two names with equal hashes lead to the same record.
    if (key == h) return sound_names_record(table, &n, s);
    if (key == 0) return nullptr;
    s = (s + 1) & mask;
    // A table without an empty slot would otherwise be circled for ever.
    if (s == start) return nullptr;
  }
}

const sound_event_t* sound_table_find_event(const sound_table_t* table, const char* name) {
  return (const sound_event_t*)sound_table_find(table, SOUND_TABLE_EVENTS_AT, name);
}

const music_entry_t* sound_table_find_music(const sound_table_t* table, const char* name) {
  return (const music_entry_t*)sound_table_find(table, SOUND_TABLE_MUSIC_AT, name);
}

const char* sound_table_variant_name(const sound_table_t* table, const sound_event_t* event, i32 variant) {
  if (!event || variant < 0 || variant >= event->variant_count) return nullptr;
  // The offset is counted from the field's own address, so `event` must be the record inside the
  // payload; a copy of it would lead elsewhere.
  const u8* list = sound_table_list(table, &event->variants, event->variant_count, SOUND_TEXT_REF_SIZE);
  return list ? sound_table_text(table, list + (u64)variant * SOUND_TEXT_REF_SIZE) : nullptr;
}

const char* sound_table_segment_path(const sound_table_t* table, const music_entry_t* entry, i32 segment) {
  if (!entry || segment < 0 || segment >= entry->segment_count) return nullptr;
  const u8* list = sound_table_list(table, &entry->segments, entry->segment_count, SOUND_TEXT_REF_SIZE);
  return list ? sound_table_text(table, list + (u64)segment * SOUND_TEXT_REF_SIZE) : nullptr;
}

// ---- the whole-table check --------------------------------------------------------

static bool sound_table_refuse(sound_table_fault_t* fault, const char* what) {
  if (fault) *fault = what;
  return false;
}

static bool sound_table_check_buses(const sound_table_t* t, sound_table_fault_t* fault) {
  u32 count;
  if (!sound_table_array(t, 8, SOUND_BUS_DEF_SIZE, &count)) return sound_table_refuse(fault, "the bus table lies outside the file");
  if (count > SOUND_BUS_COUNT) return sound_table_refuse(fault, "more than eight buses");
  bool defined[SOUND_BUS_COUNT] = {};
  for (u32 i = 0; i < count; ++i) {
    const sound_bus_def_t* bus = sound_table_bus(t, i);
    // The ranges are tested first because both values index `defined` below.
    if (bus->index < 0 || bus->index >= (i32)SOUND_BUS_COUNT || bus->parent < 0 ||
        bus->parent >= (i32)SOUND_BUS_COUNT) {
      return sound_table_refuse(fault, "a bus index or parent outside 0 to 7");
    }
    if (defined[bus->index]) return sound_table_refuse(fault, "a bus given twice");
    // A bus's own mark is set after this test, so one that is its own parent is refused too, and
    // parents cannot form a ring.
    if (bus->has_parent && !defined[bus->parent]) return sound_table_refuse(fault, "a bus before its parent");
    defined[bus->index] = true;
  }
  return true;
}

// Every occupied slot of a name table, with `check` run on its record.
template <typename record_t, typename check_t>
static bool sound_table_check_names(const sound_table_t* t, u32 table_at, sound_table_fault_t* fault, check_t check) {
  sound_names_t n;
  if (!sound_table_names(t, table_at, &n)) {
    return sound_table_refuse(fault, "a name table lies outside the file or its capacity is not a power of two");
  }
  // Visits slots in order instead of probing, so records that no lookup would reach are checked as
  // well.
  for (u32 s = 0; s < n.capacity; ++s) {
    u32 key;
    memcpy(&key, n.keys + 4ull * s, 4);
    if (key == 0) continue;
    const record_t* record = (const record_t*)sound_names_record(t, &n, s);
    if (!record) return sound_table_refuse(fault, "a name's record lies outside the file");
    if (!check(record)) return false;
  }
  return true;
}

bool sound_table_check(const sound_table_t* table, u32 max_banks, sound_table_fault_t* fault) {
  if (!sound_table_head(table)) return sound_table_refuse(fault, "the file is shorter than its head");
  u32 banks;
  if (!sound_table_array(table, 0, SOUND_BANK_REF_SIZE, &banks)) {
    return sound_table_refuse(fault, "the bank table lies outside the file");
  }
  if (banks > max_banks) return sound_table_refuse(fault, "more banks than the game has slots for");
  for (u32 i = 0; i < banks; ++i) {
    if (!sound_table_bank_path(table, i)) return sound_table_refuse(fault, "a bank path lies outside the file");
  }
  if (!sound_table_check_buses(table, fault)) return false;

  // Relies on `banks` counted above; with no banks, any event is refused.
  auto event_fits = [&](const sound_event_t* e) {
    if (e->bank >= banks) return sound_table_refuse(fault, "an event names a bank the table lacks");
    if (e->bus >= SOUND_BUS_COUNT) return sound_table_refuse(fault, "an event's bus is outside 0 to 7");
    // Catches a negative count, which would skip the loop below and pass.
    if (!sound_table_list(table, &e->variants, e->variant_count, SOUND_TEXT_REF_SIZE)) {
      return sound_table_refuse(fault, "an event's variant list lies outside the file");
    }
    for (i32 v = 0; v < e->variant_count; ++v) {
      if (!sound_table_variant_name(table, e, v)) return sound_table_refuse(fault, "a wave name lies outside the file");
    }
    return true;
  };
  auto music_fits = [&](const music_entry_t* m) {
    if (!sound_table_list(table, &m->segments, m->segment_count, SOUND_TEXT_REF_SIZE)) {
      return sound_table_refuse(fault, "a music entry's segment list lies outside the file");
    }
    for (i32 s = 0; s < m->segment_count; ++s) {
      if (!sound_table_segment_path(table, m, s)) return sound_table_refuse(fault, "a segment path lies outside the file");
    }
    return true;
  };
  if (!sound_table_check_names<sound_event_t>(table, SOUND_TABLE_EVENTS_AT, fault, event_fits)) return false;
  if (!sound_table_check_names<music_entry_t>(table, SOUND_TABLE_MUSIC_AT, fault, music_fits)) return false;
  // Clears whatever the caller's fault held before, so null means passed.
  if (fault) *fault = nullptr;
  return true;
}
