// The Steam stand-in's persisted statistics: one game's achievements and
// statistics as a small text file, and the one parser that reads it back.
//
//     steam_stats_t stats;
//     if (!steam_stats_parse(text, size, app_id, &stats)) ...  // refuse the file
//     std::string out;
//     steam_stats_format(&stats, &out);
//
// The file, lines ended by '\n' (the last one may lack it), fields apart by one space:
//
//     steam_standin_stats 1
//     app 480
//     achievement ACH_WIN_ONE_GAME 1
//     stat int NumGames 12
//     stat float FeetTraveled 5.25
//
// The two head lines come first; then achievements (0 locked, 1 unlocked) and
// statistics in any order; blank lines are skipped. The parser refuses the whole
// file for anything else: another version or game, a malformed line, name or
// number, a name twice, more entries than the tables hold, or more than
// STEAM_STATS_FILE_MAX bytes. It reads only the `size` bytes it is given.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

enum {
  STEAM_STATS_ACHIEVEMENT_CAPACITY = 128,
  STEAM_STATS_STAT_CAPACITY = 128,
  STEAM_STATS_NAME_CAPACITY = 128,  // bytes, NUL included
  STEAM_STATS_FILE_MAX = 64 * 1024,
};

enum : uint8_t {
  STEAM_STAT_INT = 1,
  STEAM_STAT_FLOAT = 2,
};

struct steam_stats_achievement_t {
  char name[STEAM_STATS_NAME_CAPACITY];
  uint8_t achieved;
  uint8_t unstored;  // unlocked since the last store; not persisted
};

struct steam_stats_stat_t {
  char name[STEAM_STATS_NAME_CAPACITY];
  uint8_t type;  // STEAM_STAT_INT or STEAM_STAT_FLOAT
  int32_t i;
  float f;
};

struct steam_stats_t {
  uint32_t app_id;
  uint32_t achievement_count;
  uint32_t stat_count;
  steam_stats_achievement_t achievements[STEAM_STATS_ACHIEVEMENT_CAPACITY];
  steam_stats_stat_t stats[STEAM_STATS_STAT_CAPACITY];
};

// A name the file can hold: 1 to 127 bytes, each printable ASCII other than space.
bool steam_stats_name_valid(const char* name);

// Clears *out to an empty record of `app_id`.
void steam_stats_clear(steam_stats_t* out, uint32_t app_id);

// Parses `size` bytes of `text` into *out for the game `app_id`; false (with
// *out an empty record) when the file is refused.
bool steam_stats_parse(const char* text, size_t size, uint32_t app_id, steam_stats_t* out);

// Replaces *out with the file's text; floats are written so they read back exactly.
void steam_stats_format(const steam_stats_t* stats, std::string* out);

// The entry named `name`, or null.
steam_stats_achievement_t* steam_stats_find_achievement(steam_stats_t* stats, const char* name);
steam_stats_stat_t* steam_stats_find_stat(steam_stats_t* stats, const char* name);
