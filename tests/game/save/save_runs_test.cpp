// Two runs of the game over one save folder, as a player starts it twice: the
// first on an empty folder writes the defaults, starts a new game, accepts the
// combat training, plays the training level and saves the slot with the
// level's time; the second reads them back. Each run is its own process:
//     game_save_runs first <folder>    (empties the folder first)
//     game_save_runs second <folder>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/json.h"
#include "harness.h"
#include "save/settings.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

std::string s_folder;  // the application-data folder both runs share

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string settings_file() { return harness_save_folder() + "/orrin_settings.json"; }
std::string expected_file() { return s_folder + "/expected_stage_time.txt"; }

i32 slot_int(i32 slot, const char* key) { return json_ref_as_int(json_ref_at_key(settings_slot(slot), key), -1); }

TEST(SaveRuns, First) {
  ASSERT_TRUE(harness_start_over(s_folder.c_str()));
  ASSERT_TRUE(harness_finish_startup());
  // No file at all: the defaults, written 60 frames on, and their backup after them.
  ASSERT_TRUE(harness_ticks_until([] { return file_text(harness_save_folder() + "/orrin_backup.json").size() > 0; }));
  EXPECT_NE(file_text(settings_file()).find("\"slots\""), std::string::npos);
  EXPECT_TRUE(settings_validate());

  s_game.save_slot = 1;
  s_game.difficulty = 2;
  story_new_game();
  EXPECT_EQ(s_game.continues, 5);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == 9 && !s_game.transition_active; }))
      << "the combat-training prompt";
  combat_training_answer(1);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active; }));
  EXPECT_EQ(s_game.mode_arg, 28);

  s_game.stage_time = 0;
  harness_ticks(90);
  ASSERT_GT(s_game.stage_time, 0u);
  const u32 stage_time = s_game.stage_time;
  const u32 game_time = s_game_time;
  save_slot_write(s_game.save_slot, -1, true);
  std::ofstream(expected_file()) << stage_time << " " << game_time;
  ASSERT_TRUE(harness_ticks_until([] { return file_text(settings_file()).find("level_times") != std::string::npos; }));
  harness_ticks(5);  // the backup follows
}

TEST(SaveRuns, Second) {
  std::ifstream expected(expected_file());
  u32 stage_time = 0, game_time = 0;
  ASSERT_TRUE(expected >> stage_time >> game_time) << "the first run left no record";
  ASSERT_TRUE(harness_start_over(s_folder.c_str()));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_TRUE(harness_ticks_until([] { return slot_int(1, "game_difficulty") == 2; }));
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(json_ref_at_key(settings_root(), "level_times"),
                                            "SUPER_SCALER_LEVEL_SELVAINE"), -1),
            (i32)stage_time);
  save_slot_load(1);
  EXPECT_EQ(s_game.difficulty, 2);
  EXPECT_EQ(s_game.continues, 5);
  EXPECT_EQ(s_game_time, game_time);
  EXPECT_EQ(s_game.show_tutorial_prompt, 1) << "the training was not finished";
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 3 || (std::string(argv[1]) != "first" && std::string(argv[1]) != "second")) {
    fprintf(stderr, "usage: game_save_runs first|second <folder>\n");
    return 2;
  }
  s_folder = argv[2];
  if (std::string(argv[1]) == "first") {
    std::filesystem::remove_all(s_folder);
    std::filesystem::create_directories(s_folder);
    GTEST_FLAG_SET(filter, "SaveRuns.First");
  } else {
    GTEST_FLAG_SET(filter, "SaveRuns.Second");
  }
  return RUN_ALL_TESTS();
}
