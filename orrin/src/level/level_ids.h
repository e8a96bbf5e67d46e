// Level ids: one id space per play mode, brawler levels (game mode 17, ids
// 0-30) and vehicle levels (game mode 18, ids 0-43), each id named by the
// level id name that keys its record in the level table.
//
//     i32 id = level_id_from_name("BRAWLER_LEVEL_CANYON");      // 2; the name says the mode
//     const char* name = level_name_from_id(GAME_MODE_BRAWLER, 2);
//
// Four brawler intro levels (ids 5, 9, 13 and 18) have an id but no name.
#pragma once

#include "core/types.h"

enum : i32 {
  LEVEL_BRAWLER_COUNT = 31,
  LEVEL_VEHICLE_COUNT = 44,
  LEVEL_BRAWLER_MURLA = 17,
  LEVEL_BRAWLER_FIRST_HUB = 22,
  LEVEL_BRAWLER_LAST_HUB = 27,
  LEVEL_BRAWLER_TUTORIAL = 28,
  LEVEL_BRAWLER_DOJO = 29,
  LEVEL_BRAWLER_CANYON = 2,
  LEVEL_BRAWLER_ELEVATOR = 11,
  LEVEL_VEHICLE_MENTOR = 5,
  LEVEL_VEHICLE_LEVEL_SELECT = 11,
  LEVEL_VEHICLE_SELVAINE = 34,
};

// The id of a brawler or vehicle level id name; -1 for an unknown name.
i32 level_id_from_name(const char* name);

// The level id name of `id` in play mode `mode` (17 brawler, any other vehicle); null out of range
// and for the brawler intro levels.
const char* level_name_from_id(u32 mode, i32 id);

// The play mode of a story name: 17 for "BRAWL...", 18 for "SUPER...", else 0.
u32 level_mode_of_name(const char* name);

// The base name of a brawler level's file ("levels/%s.json"): "level_tutorial"
// and "level_dojo" for 28 and 29 whatever the table holds, else its record's;
// null for ids outside 0-30 or a level without a record.
const char* brawler_level_file_name(i32 id);

// The title key of the level at story position `position`, null past the story's end.
const char* level_display_key(i32 position);

// The localized names of difficulties 0-3 and hero colours 0-5 (the key when
// it has no text); null outside.
const char* difficulty_display_name(i32 difficulty);
const char* hero_colour_display_name(i32 colour);
