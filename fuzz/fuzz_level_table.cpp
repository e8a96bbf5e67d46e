// Feeds arbitrary bytes to the game's level table reader as a loaded payload
// (a copy of exactly the input's size, so AddressSanitizer sees a byte read
// past it): the whole-table check, every story entry and its record, every
// level id's name, a few fixed names, and every text of every record found.
// A table the check accepts has a story of 1 to 50 entries, each with a record.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "level/level_ids.h"
#include "level/level_table.h"
#include "shell/game_mode.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size > 1 << 20) return 0;
  u8* payload = (u8*)malloc(size ? size : 1);
  if (!payload) return 0;
  if (size) memcpy(payload, data, size);
  const level_table_t table = {payload, (u32)size};

  const bool checked = level_table_check(&table);
  volatile size_t total = checked;
  std::vector<const char*> names = {"BRAWLER_LEVEL_TUTORIAL", "SUPER_SCALER_LEVEL_SELVAINE", "", "X"};
  for (i32 id = 0; id < LEVEL_VEHICLE_COUNT; ++id) {
    for (u32 mode : {(u32)GAME_MODE_BRAWLER, (u32)GAME_MODE_VEHICLE}) {
      const char* name = level_name_from_id(mode, id);
      if (name) names.push_back(name);
    }
  }
  const u32 count = level_story_count(&table);
  if (checked && (count == 0 || count > LEVEL_STORY_CAPACITY)) abort();
  for (u32 i = 0; checked && i < count; ++i) {
    const char* name = level_story_name(&table, i);
    if (!name || !level_record_find(&table, name)) abort();
  }
  for (u32 i = 0; i < count && i < 4096; ++i) {
    const char* name = level_story_name(&table, i);
    if (name) names.push_back(name);
  }
  for (const char* name : names) {
    const level_record_t* record = level_record_find(&table, name);
    if (!record) continue;
    total = total + record->srank_time + record->is_extra;
    for (level_text_t field : {LEVEL_TEXT_TITLE_KEY, LEVEL_TEXT_FILE_NAME, LEVEL_TEXT_SAVE_PICTURE, LEVEL_TEXT_MUSIC}) {
      const char* text = level_record_text(&table, record, field);
      if (text) total = total + strlen(text);
    }
  }
  total = total + (size_t)level_story_position(&table, "BRAWLER_LEVEL_CANYON");
  free(payload);
  return 0;
}
