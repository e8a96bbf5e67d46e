// The sound table: the payload of "properties/sound_ids.xbd", read in place
// as loaded. It lists the wave banks, the mix buses, the sound events and the
// music entries; events and music entries are found by name in hashed-name
// tables.
//
//     u32 size = 0;
//     const void* payload = xbd_load("properties/sound_ids.xbd", XBD_TAG_SOUND_IDS, nullptr, &size);
//     sound_table_t table = {(const u8*)payload, size};
//     if (!payload || !sound_table_check(&table, nullptr)) ...refuse the whole table...
//     const sound_event_t* hit = sound_table_find_event(&table, "sfx_grell_impact_A");
//     const char* wave = sound_table_variant_name(&table, hit, 0);
//
// Every offset is an i32 counted from the field that holds it. The file comes
// from outside the program: sound_table_check walks the whole table once and
// refuses it when any array, record or text lies outside the payload or a bank,
// bus or variant list is out of range; the accessors stay bounded themselves,
// so an unchecked payload is never read outside its size either.
#pragma once

#include <stddef.h>

#include "core/types.h"

enum : u32 {
  SOUND_TABLE_HEAD_SIZE = 80,  // bank table, bus table, event names, music names
  SOUND_TABLE_EVENTS_AT = 16,
  SOUND_TABLE_MUSIC_AT = 48,
  SOUND_BANK_REF_SIZE = 8,
  SOUND_BUS_DEF_SIZE = 16,
  SOUND_NAME_TABLE_SIZE = 32,
  SOUND_TEXT_REF_SIZE = 8,  // a variant or segment entry: text offset, a word not read
  SOUND_BUS_COUNT = 8,
  SOUND_FILTER_COUNT = 4,   // filter values 1 to 4
};

#pragma pack(push, 1)
// A hashed-name table: `capacity` u32 keys (MurmurHash3 seed 0 of a name,
// 0 = empty slot), as many i32 record indices, and the record array.
struct xbd_name_table_t {
  i32 keys;  // offset of the key array
  u32 capacity;  // a power of two
  i32 slots;  // offset of the slot-to-record array
  u8 unused_12[12];
  i32 records;  // offset of the record array
  u8 unused_28[4];
};

struct sound_bank_ref_t {
  i32 path;  // offset of the wave-bank file's path
  u8 unused_4[4];
};

struct sound_bus_def_t {
  i32 index;   // 0 to 7
  i32 parent;  // the bus this one plays into, when has_parent
  u8 has_parent;
  u8 unused_9[3];
  f32 volume_db;
};

struct sound_event_t {
  i32 variants;  // offset of variant_count 8-byte entries, each a wave name's offset
  i32 variant_count;
  u32 bank;    // slot in s_wave_banks
  u32 bus;     // 0 to 7
  u32 filter;  // 0 none, 1 low-pass, 2 echo, 3 lo-fi, 4 flanger, 5 or more: none, clearing the wave's
  i32 variant;  // negative: chosen per play
  f32 volume_db;
  f32 pan;
  f32 pitch;
  u8 loop;
  u8 protect;
  u8 unique;  // at most one start of the same wave per frame
  u8 unused_39;
  f32 volume_min_db, volume_max_db;
  f32 pitch_min, pitch_max;
  u8 while_rewinding;  // plays during the time device's rewind
  u8 during_rollback;  // plays at once during an online re-simulation
  u8 unused_58[2];
  f32 probability;  // 0 or less: always
};

struct music_entry_t {
  i32 segments;  // offset of segment_count 8-byte entries, each a sound file path's offset
  i32 segment_count;
  f32 volume_db;
  f32 pan;
  f32 speed;
  u8 repeat;  // the last segment repeats for ever
  u8 unused_21[3];
};
#pragma pack(pop)
static_assert(sizeof(xbd_name_table_t) == 32, "a name table head is 32 bytes");
static_assert(sizeof(sound_bus_def_t) == 16, "a bus definition is 16 bytes");
static_assert(sizeof(sound_event_t) == 64, "a sound event is 64 bytes");
static_assert(sizeof(music_entry_t) == 24, "a music entry is 24 bytes");

// A loaded payload and its size in bytes; a null payload is no table.
struct sound_table_t {
  const u8* payload;
  u32 size;
};

// What a check refused, for the one line the loader logs; null when it passed.
typedef const char* sound_table_fault_t;

// The record of `name` in the name table at `table_at` (SOUND_TABLE_EVENTS_AT
// or SOUND_TABLE_MUSIC_AT): MurmurHash3 (seed 0) of the name probed from
// hash & (capacity - 1) with wrap-around. Null for a null name or one hashing
// to 0, no table, another `table_at`, an absent name, and a table or record
// outside the payload.
const void* sound_table_find(const sound_table_t* table, u32 table_at, const char* name);
// The same by the name's hash.
const void* sound_table_find_hash(const sound_table_t* table, u32 table_at, u32 name_hash);
const sound_event_t* sound_table_find_event(const sound_table_t* table, const char* name);
const music_entry_t* sound_table_find_music(const sound_table_t* table, const char* name);

// Counts of the bank and bus tables (0 when a table lies outside the payload).
u32 sound_table_bank_count(const sound_table_t* table);
u32 sound_table_bus_count(const sound_table_t* table);

// The path of bank `i`, bus definition `i`; null out of range or outside the payload.
const char* sound_table_bank_path(const sound_table_t* table, u32 i);
const sound_bus_def_t* sound_table_bus(const sound_table_t* table, u32 i);

// The wave name of variant `variant` of `event` and the path of segment
// `segment` of `entry` (records of this table); null out of range or for a
// text without its terminating zero inside the payload.
const char* sound_table_variant_name(const sound_table_t* table, const sound_event_t* event, i32 variant);
const char* sound_table_segment_path(const sound_table_t* table, const music_entry_t* entry, i32 segment);

// True when the whole table can be used: the head, both hashed-name tables
// (power-of-two capacities, every occupied slot's record inside the payload),
// at most `max_banks` banks with their paths, at most eight buses of indices
// 0 to 7 given once each whose parent is 0 to 7 and, when it plays into it, an
// earlier bus; every event's bank below the bank count, its bus 0 to 7 and its
// variant names; every music entry's segment paths. *fault (when not null)
// names what failed.
bool sound_table_check(const sound_table_t* table, u32 max_banks, sound_table_fault_t* fault);
