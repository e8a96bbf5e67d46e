// The options route of a new player, in two runs over one save folder: the
// first goes from the main menu into the options (Down three times, Enter),
// turns the music down one step, leaves full screen for a larger window,
// leaves with Escape and finds the new "music_setting" in the settings file
// once its save is due; the second run starts with all three. Each run is its own process:
//     game_options_route first <folder>    (empties the folder first)
//     game_options_route second <folder>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"
#include "input/input.h"
#include "menus/main_menu.h"
#include "menus/options_menu.h"
#include "save/settings.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

std::string s_folder;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string settings_file() { return harness_save_folder() + "/orrin_settings.json"; }

// The number after "music_setting" in the settings file; -1 without one.
i32 music_in_file() {
  const std::string text = file_text(settings_file());
  size_t at = text.find("\"music_setting\"");
  if (at == std::string::npos) return -1;
  at = text.find_first_of("0123456789", at);
  return at == std::string::npos ? -1 : atoi(text.c_str() + at);
}

void press(u32 key) {
  harness_key(key, true);
  harness_ticks(1);
  harness_key(key, false);
  harness_ticks(5);
}

TEST(OptionsRoute, First) {
  ASSERT_TRUE(harness_start_over(s_folder.c_str()));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_TRUE(harness_ticks_until([] { return file_text(settings_file()).size() > 0; })) << "the defaults written";
  ASSERT_EQ(s_music_setting, 10);
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  ASSERT_TRUE(harness_ticks_until([] { return s_main_menu.state == MAIN_MENU_IDLE; }));
  for (i32 i = 0; i < 3; ++i) press(INPUT_KEY_DOWN);
  press(INPUT_KEY_ENTER);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_OPTIONS && !s_game.transition_active; }));
  harness_ticks(OPTIONS_SETTLE_UPDATES);
  press(INPUT_KEY_LEFT);  // the music starts at its top, 10
  EXPECT_EQ(s_music_setting, 9);
  const i32 scale = s_window_scale;
  ASSERT_EQ(s_fullscreen, 1) << "a new player starts in full screen";
  ASSERT_LT(scale, 4);
  for (i32 i = 0; i < 4; ++i) press(INPUT_KEY_DOWN);
  ASSERT_EQ(s_options_menu.selected, OPTIONS_FULL_SCREEN);
  press(INPUT_KEY_ENTER);
  EXPECT_EQ(s_fullscreen, 0);
  press(INPUT_KEY_DOWN);
  press(INPUT_KEY_RIGHT);
  EXPECT_EQ(s_window_scale, scale + 1);
  std::ofstream(s_folder + "/expected_scale.txt") << s_window_scale;
  press(INPUT_KEY_ESCAPE);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_MAIN_MENU; }));
  ASSERT_TRUE(harness_ticks_until([] { return music_in_file() == 9; }));
  harness_ticks(5);  // the backup follows
}

TEST(OptionsRoute, Second) {
  ASSERT_TRUE(harness_start_over(s_folder.c_str()));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_TRUE(harness_ticks_until([] { return s_music_setting == 9; })) << "the stored music setting";
  std::ifstream expected(s_folder + "/expected_scale.txt");
  i32 scale = 0;
  ASSERT_TRUE(expected >> scale) << "the first run left no record";
  EXPECT_EQ(s_window_scale, scale);
  EXPECT_EQ(s_fullscreen, 0);
  game_set_mode(GAME_MODE_OPTIONS, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  EXPECT_EQ(s_options_menu.items[OPTIONS_MUSIC].value, 9);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 3 || (std::string(argv[1]) != "first" && std::string(argv[1]) != "second")) {
    fprintf(stderr, "usage: game_options_route first|second <folder>\n");
    return 2;
  }
  s_folder = argv[2];
  if (std::string(argv[1]) == "first") {
    std::filesystem::remove_all(s_folder);
    std::filesystem::create_directories(s_folder);
    GTEST_FLAG_SET(filter, "OptionsRoute.First");
  } else {
    GTEST_FLAG_SET(filter, "OptionsRoute.Second");
  }
  return RUN_ALL_TESTS();
}
