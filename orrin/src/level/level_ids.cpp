/*
 * Turns level id names into ids and back by their position in two fixed tables, and reaches level
 * records and localized texts from an id, a story position or a small number. The first five
 * letters of a name pick the table, so the same number can mean a brawler or a vehicle level and
 * callers must carry the mode along with the id. What a lookup does not know comes back as -1, 0
 * or null. File names and titles are read from s_level_table, so they depend on what that table
 * holds at the time of the call.
 */
#include "level/level_ids.h"

#include <string.h>

#include "level/level_table.h"
#include "opt/locale/locale.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"

namespace {

// The position is the id ("BRAWLER_LEVEL_CANYON" stands third and is id 2), so inserting or moving
// an entry renumbers those after it and breaks the LEVEL_BRAWLER_ constants.
const char* const k_brawler_names[LEVEL_BRAWLER_COUNT] = {
    "BRAWLER_LEVEL_QUESSA",
    "BRAWLER_LEVEL_HALDRUM_INTRO",
    "BRAWLER_LEVEL_CANYON",
    "BRAWLER_LEVEL_ROOFTOPS",
    "BRAWLER_LEVEL_DEMO_END",
    "BRAWLER_LEVEL_AMUSEMENT_PARK_INTRO",
    "BRAWLER_LEVEL_AMUSEMENT_PARK",
    "BRAWLER_LEVEL_ROLLERCOASTER",
    "BRAWLER_LEVEL_CEMETERY",
    "BRAWLER_LEVEL_INDUSTRIAL_INTRO",
    "BRAWLER_LEVEL_INDUSTRIAL",
    "BRAWLER_LEVEL_ELEVATOR",
    "BRAWLER_LEVEL_ELEVATOR_ROOFTOP",
    "BRAWLER_LEVEL_VELMO_BAR_INTRO",
    "BRAWLER_LEVEL_VELMO_BAR",
    "BRAWLER_LEVEL_SUBWAY",
    "BRAWLER_LEVEL_PARK",
    "BRAWLER_LEVEL_MURLA",
    "BRAWLER_LEVEL_SERRAKAR_INTRO",
    "BRAWLER_LEVEL_SERRAKAR",
    "BRAWLER_LEVEL_QUESSA_FINAL_HALLWAY",
    "BRAWLER_LEVEL_QUESSA_FINAL",
    "BRAWLER_LEVEL_VELMO_BAR_HUB_0",
    "BRAWLER_LEVEL_VELMO_BAR_HUB_1",
    "BRAWLER_LEVEL_VELMO_BAR_HUB_2",
    "BRAWLER_LEVEL_VELMO_BAR_HUB_3",
    "BRAWLER_LEVEL_VELMO_BAR_HUB_4",
    "BRAWLER_LEVEL_VELMO_BAR_HUB_5",
    "BRAWLER_LEVEL_TUTORIAL",
    "BRAWLER_LEVEL_DOJO",
    "BRAWLER_LEVEL_VINTA_PLAYGROUND",
};

// Position is the id here too: the last entry, "SUPER_SCALER_LAST_LEVEL", is 43. Every name must
// begin with "SUPER", or level_id_from_name would never search this table for it.
const char* const k_vehicle_names[LEVEL_VEHICLE_COUNT] = {
    "SUPER_SCALER_LEVEL_FOREST",
    "SUPER_SCALER_LEVEL_CITY",
    "SUPER_SCALER_LEVEL_CITY_NIGHT",
    "SUPER_SCALER_LEVEL_CITY_EASY",
    "SUPER_SCALER_LEVEL_CITY_MEDIUM",
    "SUPER_SCALER_LEVEL_HALVEX",
    "SUPER_SCALER_LEVEL_QUESSA_PALACE_1",
    "SUPER_SCALER_LEVEL_QUESSA_PALACE_2",
    "SUPER_SCALER_LEVEL_QUESSA_PALACE_3",
    "SUPER_SCALER_LEVEL_QUESSA_PALACE_4",
    "SUPER_SCALER_LEVEL_QUESSA_PALACE_5",
    "SUPER_SCALER_LEVEL_LEVEL_SELECT",
    "SUPER_SCALER_LEVEL_TROVAK_BRANNOC",
    "SUPER_SCALER_LEVEL_TROVAK_WATTLOR_CLUKKA",
    "SUPER_SCALER_LEVEL_DESERT_ARCH",
    "SUPER_SCALER_LEVEL_TROVAK_MURLA",
    "SUPER_SCALER_LEVEL_TROVAK_VEXORA",
    "SUPER_SCALER_LEVEL_TROVAK_SERRAKAR",
    "SUPER_SCALER_LEVEL_DESERT",
    "SUPER_SCALER_LEVEL_BLINKOR",
    "SUPER_SCALER_LEVEL_PLAYGROUND",
    "SUPER_SCALER_LEVEL_SERRAKAR_BOSS",
    "SUPER_SCALER_LEVEL_VINTA_PLAYGROUND",
    "SUPER_SCALER_LEVEL_TROVAK_REDWOODS_REVENGE",
    "SUPER_SCALER_LEVEL_TESK_PLAYGROUND",
    "SUPER_SCALER_LEVEL_RUSK_PLAYGROUND",
    "SUPER_SCALER_LEVEL_SUVI_PLAYGROUND",
    "SUPER_SCALER_LEVEL_OLM_SPACE",
    "SUPER_SCALER_LEVEL_COASTER",
    "SUPER_SCALER_LEVEL_BRANNOC",
    "SUPER_SCALER_LEVEL_VEXORA",
    "SUPER_SCALER_LEVEL_SERRAKAR",
    "SUPER_SCALER_LEVEL_MOONSHOT",
    "SUPER_SCALER_LEVEL_CLUKKA",
    "SUPER_SCALER_LEVEL_SELVAINE",
    "SUPER_SCALER_LEVEL_HALDRUM",
    "SUPER_SCALER_LEVEL_HALDRUM_CUTSCENE",
    "SUPER_SCALER_LEVEL_HALDRUM_CUTSCENE_2",
    "SUPER_SCALER_LEVEL_KX_TRAINING",
    "SUPER_SCALER_LEVEL_TROVAK_INTRO_1",
    "SUPER_SCALER_LEVEL_TROVAK_INTRO_2",
    "SUPER_SCALER_LEVEL_TROVAK_INTRO_3",
    "SUPER_SCALER_LEVEL_ENDING",
    "SUPER_SCALER_LAST_LEVEL",
};

// The match is exact and case-sensitive; `name` must not be null, as strcmp reads it.
i32 index_in(const char* const* names, i32 count, const char* name) {
  for (i32 i = 0; i < count; ++i) {
    if (strcmp(names[i], name) == 0) return i;
  }
  return -1;
}

// Hides these ids only on the way from id to name: level_id_from_name still answers 5 for
// "BRAWLER_LEVEL_AMUSEMENT_PARK_INTRO".
bool brawler_unnamed(i32 id) { return id == 5 || id == 9 || id == 13 || id == 18; }

const char* const k_difficulty_keys[] = {"str_difficulty_easy", "str_difficulty_normal", "str_difficulty_hard",
                                         "str_difficulty_nightmare"};
const char* const k_colour_keys[] = {"str_red", "str_blue", "str_black", "str_pink", "str_yellow", "str_green"};

}  // namespace

// Only the prefix is looked at, so a mode does not prove that the level exists.
u32 level_mode_of_name(const char* name) {
  if (name && strncmp(name, "BRAWL", 5) == 0) return GAME_MODE_BRAWLER;
  if (name && strncmp(name, "SUPER", 5) == 0) return GAME_MODE_VEHICLE;
  return 0;
}

i32 level_id_from_name(const char* name) {
  if (!name) return -1;
  const u32 mode = level_mode_of_name(name);
  if (mode == GAME_MODE_BRAWLER) return index_in(k_brawler_names, LEVEL_BRAWLER_COUNT, name);
  if (mode == GAME_MODE_VEHICLE) return index_in(k_vehicle_names, LEVEL_VEHICLE_COUNT, name);
  return -1;
}

// Any mode but brawler reads the vehicle table, even the 0 that level_mode_of_name gives for a
// foreign name, so test for 0 first.
const char* level_name_from_id(u32 mode, i32 id) {
  if (mode == GAME_MODE_BRAWLER) {
    return id >= 0 && id < LEVEL_BRAWLER_COUNT && !brawler_unnamed(id) ? k_brawler_names[id] : nullptr;
  }
  return id >= 0 && id < LEVEL_VEHICLE_COUNT ? k_vehicle_names[id] : nullptr;
}

const char* brawler_level_file_name(i32 id) {
  if (id == LEVEL_BRAWLER_TUTORIAL) return "level_tutorial";
  if (id == LEVEL_BRAWLER_DOJO) return "level_dojo";
  if (id < 0 || id >= LEVEL_BRAWLER_COUNT) return nullptr;
  // The table is read directly instead of through level_name_from_id, so that the four intro ids
  // still reach their records and files.
  const level_record_t* record = level_record_find(&s_level_table, k_brawler_names[id]);
  return record ? level_record_text(&s_level_table, record, LEVEL_TEXT_FILE_NAME) : nullptr;
}

const char* level_display_key(i32 position) {
  // The sign is tested before the cast, which would turn -1 into 4294967295.
  const level_record_t* record = position >= 0 ? level_story_record(&s_level_table, (u32)position) : nullptr;
  return record ? level_record_text(&s_level_table, record, LEVEL_TEXT_TITLE_KEY) : nullptr;
}

const char* difficulty_display_name(i32 difficulty) {
  // The bound is the length of k_difficulty_keys; a key added there needs it raised.
  return difficulty >= 0 && difficulty < 4 ? locale_get(k_difficulty_keys[difficulty]) : nullptr;
}

const char* hero_colour_display_name(i32 colour) {
  return colour >= 0 && colour < 6 ? locale_get(k_colour_keys[colour]) : nullptr;
}
