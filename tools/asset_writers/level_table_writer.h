// The level table writer: the .xbd file the game loads as
// "properties/game_levels.xbd", from rows or from its JSON source.
//
//     const level_row_t levels[] = {{"BRAWLER_LEVEL_TUTORIAL", "str_level_tutorial", "level_tutorial", "", "", 7200}};
//     const char* const story[] = {"BRAWLER_LEVEL_TUTORIAL"};
//     std::vector<u8> file;
//     std::string error;
//     if (!level_table_write(levels, 1, story, 1, &file, &error)) ...
//
// The source: every level's record, then the story list by level id name.
// The four texts and "srank_time" are required; the six flags are optional
// booleans (false when left out):
//
//     {"kind": "level_table",
//      "levels": [{"name": "BRAWLER_LEVEL_TUTORIAL", "title_key": "str_level_tutorial",
//                  "file_name": "level_tutorial", "save_picture": "", "music": "mus_tutorial",
//                  "srank_time": 7200, "has_goals": true, "is_stage_start": true}, ...],
//      "story": ["SUPER_SCALER_LEVEL_SELVAINE", "BRAWLER_LEVEL_TUTORIAL", ...]}
//
// The payload (orrin/src/level/level_table.h reads it; every offset is an i32
// counted from the field that holds it):
//   0  story list offset, 4 story count;
//   8  key array offset, 12 slot count (a power of two, at least twice the
//      level count), 16 slot-to-record array offset, 20-31 zero,
//      32 record array offset, 36 zero;
//   40 the 8-byte story entries {name offset, 0}, the u32 keys (MurmurHash3,
//      seed 0, of each level id name; 0 = empty slot), the i32 slot-to-record
//      indices (-1 for an empty slot), the 48-byte records, then the texts,
//      each written once however many fields name it.
// A record: 0 zero, 4 title_key, 12 file_name, 20 save_picture, 28 music (each
// a text offset followed by a zero word), 36 srank_time, 40-45 has_goals,
// is_hub, is_checkpoint, is_stage_start, resets_stage_time, is_extra (0 or 1),
// 46-47 zero.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "data/json.h"

struct level_row_t {
  const char* name;  // the level id name: the record's key
  const char* title_key;
  const char* file_name;
  const char* save_picture;  // "" for none
  const char* music;         // "" stops the music
  u32 srank_time;            // frames
  u8 has_goals, is_hub, is_checkpoint, is_stage_start, resets_stage_time, is_extra;
};

// Replaces *out with the table file; false with a one-line reason in *error
// for no levels, a null text, a level name that is empty (its hash is 0),
// given twice or sharing its hash with another, a story of no or more than 50
// entries, a story entry naming a level without a record, a level of neither
// kind (its name starts neither "BRAWL" nor "SUPER") or one of the four
// brawler intro levels that have no name to start them by, or a table too
// large for an .xbd file.
bool level_table_write(const level_row_t* levels, u32 level_count, const char* const* story, u32 story_count,
                       std::vector<u8>* out, std::string* error);

// The same from the source document's root; false with a one-line reason in
// *error for a source that is not as above (a missing member or one of the
// wrong type is named with its level).
bool level_table_from_json(json_ref_t root, std::vector<u8>* out, std::string* error);
