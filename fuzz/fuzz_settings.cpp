// Feeds arbitrary bytes to the game's settings reader as a settings file
// would reach it: parsed into a cleared scratch document and validated. A
// document the reader takes must follow the rules, and its values are read
// (held to their ranges), every slot loaded and every goal, time and
// speed-run reader run, the save-slot menu's summaries read (with quick load
// off and on), and the cabinets' scores read and submitted; a refused one must
// leave the document as it was. The story is a placeholder table of eight levels.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "arcade/arcade.h"
#include "asset_writers/level_table_writer.h"
#include "data/json.h"
#include "menus/menus.h"
#include "menus/save_slots.h"
#include "save/goals.h"
#include "save/settings.h"
#include "shell/game_init.h"
#include "state/game_state.h"

static std::vector<u8> s_table_file;

static void fuzz_setup() {
  if (s_settings_doc) return;
  static const level_row_t rows[] = {
      {"SUPER_SCALER_LEVEL_SELVAINE", "t", "", "", "", 60, 0, 0, 1, 1, 1, 0},
      {"BRAWLER_LEVEL_CANYON", "t", "f", "", "", 600, 1, 0, 1, 0, 0, 0},
      {"BRAWLER_LEVEL_VELMO_BAR_HUB_0", "t", "f", "", "", 0, 0, 1, 1, 0, 0, 0},
      {"BRAWLER_LEVEL_ROOFTOPS", "t", "f", "", "", 900, 1, 0, 0, 1, 1, 0},
      {"BRAWLER_LEVEL_QUESSA_FINAL", "t", "f", "", "", 0, 1, 0, 1, 1, 0, 0},
      {"BRAWLER_LEVEL_DOJO", "t", "f", "", "", 0, 1, 0, 0, 0, 0, 1},
  };
  static const char* const story[] = {"SUPER_SCALER_LEVEL_SELVAINE", "BRAWLER_LEVEL_CANYON",
                                      "BRAWLER_LEVEL_VELMO_BAR_HUB_0", "BRAWLER_LEVEL_ROOFTOPS",
                                      "BRAWLER_LEVEL_VELMO_BAR_HUB_0", "BRAWLER_LEVEL_CANYON",
                                      "BRAWLER_LEVEL_QUESSA_FINAL", "BRAWLER_LEVEL_DOJO"};
  std::string error;
  if (!level_table_write(rows, 6, story, 8, &s_table_file, &error)) abort();
  s_level_table = level_table_t{s_table_file.data() + 8, (u32)s_table_file.size() - 8};
  game_defaults();
  settings_bind_service(nullptr);
  settings_write_defaults();
}

static std::string fuzz_text() {
  static std::vector<char> text(SETTINGS_TEXT_CAPACITY);
  i32 n = json_doc_write(s_settings_doc, text.data(), (i32)text.size());
  return n > 0 ? std::string(text.data(), (size_t)n) : std::string();
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size > 1 << 18) return 0;
  fuzz_setup();
  const std::string before = fuzz_text();
  u8* copy = (u8*)malloc(size ? size : 1);
  if (!copy) return 0;
  if (size) memcpy(copy, data, size);
  const bool taken = settings_take(copy, (u32)size);
  free(copy);
  if (!taken) {
    if (fuzz_text() != before) abort();  // a refused file left something behind
    return 0;
  }
  if (!settings_validate()) abort();
  settings_read_values();
  if (s_music_setting < 0 || s_music_setting > 10 || s_window_scale < 1 || s_window_scale > 4 || s_language < -1 ||
      s_language > 4 || s_rumble_setting < 0 || s_rumble_setting > 1 || s_game.found_arcade_parts > 7) {
    abort();
  }
  volatile i64 total = 0;
  for (i32 slot = -1; slot <= 4; ++slot) {
    save_slot_load(slot);
    if (s_game.checkpoint < 0 || s_game.checkpoint > 7 || s_game.difficulty < 0 || s_game.difficulty > 3 ||
        s_game.found_collectables > 0xFFFFF || s_game.found_lost_npcs > 0xF) {
      abort();
    }
    for (i32 position = -1; position <= 8; ++position) {
      total = total + save_goal_get_best_time(slot, position) + save_goal_get_no_death(slot, position);
    }
    for (i32 stage = -1; stage <= 4; ++stage) total = total + stage_get_best_time(slot, stage);
  }
  for (u8 quick = 0; quick < 2; ++quick) {
    s_level_quick_load = quick;
    save_slots_refresh(0);
    for (const save_slot_summary_t& summary : s_save_slot_menu.slots) {
      total = total + (i64)strlen(summary.progress) + (i64)strlen(summary.continues) + (i64)strlen(summary.date) +
              (i64)strlen(summary.time) + (summary.title ? (i64)strlen(summary.title) : 0);
    }
  }
  for (i32 stage = -1; stage <= 25; ++stage) total = total + speedrun_get_best_time(stage);
  total = total + speedrun_get_best_total() + speedrun_get_best_difficulty() + speedrun_get_best_vigilor();
  // The cabinets' scores: whatever kind the table holds reads as a number (a
  // game past the three as 0), and a higher submission is the new best or,
  // under a table of another kind, changes nothing.
  for (u32 game = 0; game <= 3; ++game) {
    const i32 best = arcade_get_high_score(game);
    if (game == 3 && best != 0) abort();
    const i32 next = best < INT32_MAX ? best + 1 : best;
    arcade_submit_score(game, next);
    const i32 now = arcade_get_high_score(game);
    if (now != best && now != next) abort();
  }
  return 0;
}
