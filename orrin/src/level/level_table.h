// The level table: the game's one list of playable levels, each a record
// found by its level id name, and the story list, the order in which the
// story visits them. It is the payload of "properties/game_levels.xbd", read
// in place as loaded:
//
//     u32 size = 0;
//     const void* payload = xbd_load("properties/game_levels.xbd", XBD_TAG_LEVEL_TABLE, nullptr, &size);
//     level_table_t table = {(const u8*)payload, size};
//     if (!payload || !level_table_check(&table)) ...the game cannot run without it...
//     const level_record_t* tutorial = level_record_find(&table, "BRAWLER_LEVEL_TUTORIAL");
//     const char* file = tutorial ? level_record_text(&table, tutorial, LEVEL_TEXT_FILE_NAME) : nullptr;
//     for (u32 i = 0; i < level_story_count(&table); ++i) level_story_name(&table, i);
//
// The file comes from outside the program, so every offset and count read
// from it is checked against the payload's size before anything is read
// through it: a record, a text or a story entry that would lie outside the
// payload is absent (null, -1 or 0), never read. level_table_check walks the
// whole table once so that start-up can refuse a damaged one.
#pragma once

#include <stddef.h>

#include "core/types.h"

// One level, 48 bytes as stored. Each text field is an i32 offset counted from
// the field itself to a zero-terminated text, followed by a word not read:
// read the texts through level_record_text.
#pragma pack(push, 1)
struct level_record_t {
  u32 unused_0;
  i32 title_key;  // locale key of the level's display title
  u32 unused_8;
  i32 file_name;  // base name of the brawler level file
  u32 unused_16;
  i32 save_picture;  // sprite of a save slot; "" for none
  u32 unused_24;
  i32 music;  // music entry started with the level; "" stops the music
  u32 unused_32;
  u32 srank_time;  // S-rank target time in frames
  u8 has_goals;
  u8 is_hub;
  u8 is_checkpoint;
  u8 is_stage_start;
  u8 resets_stage_time;
  u8 is_extra;  // not counted in the story's length
  u8 unused_46[2];
};
#pragma pack(pop)
static_assert(sizeof(level_record_t) == 48, "a level record is 48 bytes");

// The text fields of a record, by their place in it.
enum level_text_t : u32 {
  LEVEL_TEXT_TITLE_KEY = offsetof(level_record_t, title_key),
  LEVEL_TEXT_FILE_NAME = offsetof(level_record_t, file_name),
  LEVEL_TEXT_SAVE_PICTURE = offsetof(level_record_t, save_picture),
  LEVEL_TEXT_MUSIC = offsetof(level_record_t, music),
};

enum : u32 {
  LEVEL_TABLE_HEAD_SIZE = 40,  // story list, hashed-name table head, record array
  LEVEL_STORY_ENTRY_SIZE = 8,
  LEVEL_STORY_CAPACITY = 50,  // story positions the game keeps per-level contents for
};

// A loaded payload and its size in bytes; a null payload is an empty table.
struct level_table_t {
  const u8* payload;
  u32 size;
};

// The record of a level id name: the MurmurHash3 (seed 0) of the name probed
// from hash & (slot count - 1), one slot at a time with wrap-around, until the
// key matches (the slot's record), an empty key or the start comes round
// (none). Null also for a name hashing to 0 and for a table whose arrays or
// record lie outside the payload.
const level_record_t* level_record_find(const level_table_t* table, const char* name);

// The text of field `field` of `record` (a record of this table), or null when
// its offset leads outside the payload or the text has no terminating zero in it.
const char* level_record_text(const level_table_t* table, const level_record_t* record, level_text_t field);

// The number of story entries; 0 when the list does not lie inside the payload.
u32 level_story_count(const level_table_t* table);

// The level id name of story entry `position`; null at or past the end or for
// a name outside the payload.
const char* level_story_name(const level_table_t* table, u32 position);

// The record of the level that story entry `position` names, or null.
const level_record_t* level_story_record(const level_table_t* table, u32 position);

// The first story position whose entry names `name`, or -1.
i32 level_story_position(const level_table_t* table, const char* name);

// True when the whole table can be read: the story list of 1 to 50 entries and
// the hashed-name table lie inside the payload with a power-of-two slot count,
// every occupied slot's record and its four texts resolve, and every story
// entry names a level that has a record.
bool level_table_check(const level_table_t* table);
