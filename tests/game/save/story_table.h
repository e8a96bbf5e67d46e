// A level table of the test's own in place of the shipped one while it lives:
// the rows and story written by the packer's writer, read in place by the game.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asset_writers/level_table_writer.h"
#include "level/level_table.h"
#include "shell/game_init.h"
#include "state/game_state.h"

// A row with the given flags (G goals, H hub, C checkpoint, S stage start, T
// resets the stage time, X extra) and S-rank time.
inline level_row_t story_row(const char* name, const char* flags = "", u32 srank = 0) {
  level_row_t r = {name, "str_title", "level_file", "", "", srank, 0, 0, 0, 0, 0, 0};
  for (const char* f = flags; *f; ++f) {
    switch (*f) {
      case 'G': r.has_goals = 1; break;
      case 'H': r.is_hub = 1; break;
      case 'C': r.is_checkpoint = 1; break;
      case 'S': r.is_stage_start = 1; break;
      case 'T': r.resets_stage_time = 1; break;
      case 'X': r.is_extra = 1; break;
    }
  }
  return r;
}

class story_table_t {
 public:
  // Every row is a story entry, in order, unless `story` names them.
  explicit story_table_t(const std::vector<level_row_t>& rows, std::vector<const char*> story = {})
      : saved_(s_level_table), saved_length_(s_game.story_length) {
    if (story.empty()) {
      for (const level_row_t& r : rows) story.push_back(r.name);
    }
    std::string error;
    EXPECT_TRUE(level_table_write(rows.data(), (u32)rows.size(), story.data(), (u32)story.size(), &file_, &error))
        << error;
    s_level_table = level_table_t{file_.data() + 8, (u32)file_.size() - 8};
    EXPECT_TRUE(level_table_check(&s_level_table));
    u32 length = 0;
    for (const char* name : story) length += level_record_find(&s_level_table, name)->is_extra ? 0 : 1;
    s_game.story_length = length;
  }
  ~story_table_t() {
    s_level_table = saved_;
    s_game.story_length = saved_length_;
  }

 private:
  std::vector<u8> file_;
  level_table_t saved_;
  u32 saved_length_;
};
