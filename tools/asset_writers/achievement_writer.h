// The achievement table writer: the .xbd file the achievement service loads
// as "properties/achievements.xbd", from rows or from its JSON source.
//
//     const achievement_row_t rows[] = {{"first_blood", "ACH_FIRST_BLOOD"}, {"offline_only", nullptr}};
//     std::vector<u8> file;
//     if (!achievement_table_write(rows, 2, &file)) ...
//
// The source, one object per achievement in table order ("steam" may be left out):
//
//     {"kind": "achievements",
//      "achievements": [{"name": "first_blood", "steam": "ACH_FIRST_BLOOD"}, ...]}
//
// The payload (achievement/achievement.h reads it): an i32 offset to the
// records and an i32 count, the 40-byte records, then the names. A record
// holds at byte 0 the offset from itself to its name and at byte 16 the
// offset from byte 16 to its Steam name (0 for none); its other bytes are 0.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "data/json.h"

struct achievement_row_t {
  const char* name;
  const char* steam_name;  // null or "": the achievement has no Steam name
};

// Replaces *out with the table file. False for no rows, a name that is null,
// empty or given twice, or a table too large for an .xbd file.
bool achievement_table_write(const achievement_row_t* rows, u32 count, std::vector<u8>* out);

// The same from the source document's root; false with a one-line reason in
// *error for a source that is not as above.
bool achievement_table_from_json(json_ref_t root, std::vector<u8>* out, std::string* error);
