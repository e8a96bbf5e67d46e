// The options menu on OpenGL: its picture as mode 11 (over the bolts
// backdrop) and over a paused stage (no backdrop, no credits rows), and the
// window size and full screen it sets, read back from the platform.
#include <gtest/gtest.h>

#include "harness.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "menu_pictures.h"
#include "menus/menus.h"
#include "menus/options_menu.h"
#include "menus/pause_menu.h"
#include "platform/platform.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

class OptionsMenuGl : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness_start_pictures()); }
  static void press(u32 key) {
    harness_key(key, true);
    harness_ticks(1);
    harness_key(key, false);
    harness_ticks(1);
  }
  static void enter_options() {
    s_fullscreen = 0;
    s_rumble_setting = 1;
    game_set_mode(GAME_MODE_OPTIONS, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1 + OPTIONS_SETTLE_UPDATES);
  }
};

TEST_F(OptionsMenuGl, ModeElevenOverTheBolts) {
  enter_options();
  ASSERT_TRUE(s_options_menu.open);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "options_mode_11");
  EXPECT_GT(count_near(p, 140, 60, 340, 210, 0x531133, 8), 5000) << "the purple panel";
  EXPECT_GT(count_near(p, 0, 0, 40, 40, 0x481030, 40), 200) << "the bolts backdrop, dimmed";
  EXPECT_GT(count_near(p, 100, 60, 380, 110, 0x00C8FF, 20), 10) << "the selected music row in orange";
  EXPECT_GT(count_near(p, 100, 60, 380, 210, 0xC0C0C0, 10), 100) << "the other rows in grey";
  EXPECT_GT(count_near(p, 200, 60, 380, 210, 0xFFFFFF, 10), 20) << "the white frames of the check boxes";
}

// A set toggle shows a tick in its box, an unset one an empty frame: Rumble
// set, then cleared by Enter on its row.
TEST_F(OptionsMenuGl, ACheckBoxIsTickedWhenSet) {
  enter_options();
  ASSERT_EQ(s_options_menu.items[OPTIONS_RUMBLE].value, 1);
  auto box_pixels = [](u32 want) {
    harness_picture_t p = harness_draw_picture();
    return count_near(p, 250, 68, 265, 82, want, 30);  // the box
  };
  const u32 TICK = 0xFFC800, DARK = 0x1E1E1E;
  EXPECT_GT(box_pixels(TICK), 6) << "set: the tick";
  while (s_options_menu.selected < OPTIONS_RUMBLE) press(INPUT_KEY_DOWN);
  press(INPUT_KEY_ENTER);
  harness_ticks(OPTIONS_SETTLE_UPDATES);
  ASSERT_EQ(s_options_menu.items[OPTIONS_RUMBLE].value, 0);
  EXPECT_EQ(box_pixels(TICK), 0) << "cleared: no tick";
  EXPECT_EQ(box_pixels(DARK), 0) << "and no filled box, only the frame";
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "options_rumble_off");
  press(INPUT_KEY_ENTER);
  harness_ticks(OPTIONS_SETTLE_UPDATES);
  p = harness_draw_picture();
  harness_picture_dump(p, "options_rumble_on");

  // The hints sit inside the panel: the panel's white bottom border (found
  // from its left inner edge down) runs unbroken under them, nothing below it.
  i32 border = 200;
  while (border < 270 && rgb(p.at_game(114.5f, (f32)border + 0.5f)) != 0xFFFFFF) ++border;
  ASSERT_LT(border, 270);
  EXPECT_GT(count_near(p, 112, border, 368, border + 1, 0xFFFFFF, 10), 250) << "the border, unbroken";
  EXPECT_EQ(count_near(p, 112, border + 2, 368, border + 10, 0xFFFFFF, 10), 0) << "no hint below it";
}

TEST_F(OptionsMenuGl, OverAPausedStage) {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  players_reset();
  s_players[0].joined = 1;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_player_count = 1;
  pause_menu_open(0);
  options_menu_open(true, 0);
  harness_ticks(30);
  ASSERT_TRUE(s_options_menu.open);
  ASSERT_TRUE(s_options_menu.over_pause);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "options_over_pause");
  EXPECT_GT(count_near(p, 160, 70, 320, 200, 0x531133, 8), 4000) << "the purple panel";
  EXPECT_LT(count_near(p, 0, 0, 40, 40, 0x481030, 12), 20) << "no bolts backdrop";
  pause_menu_close();
}

TEST_F(OptionsMenuGl, TheWindowSizeAndFullScreenReachThePlatform) {
  enter_options();
  while (s_options_menu.selected < OPTIONS_WINDOW_SIZE) press(INPUT_KEY_DOWN);
  ASSERT_EQ(s_window_scale, 2);
  press(INPUT_KEY_LEFT);
  EXPECT_EQ(s_window_scale, 1);
  harness_ticks(2);
  EXPECT_EQ(platform_client_size(), (270ull << 32) | 480u);
  press(INPUT_KEY_RIGHT);
  harness_ticks(2);
  EXPECT_EQ(platform_client_size(), (540ull << 32) | 960u);

  press(INPUT_KEY_UP);
  ASSERT_EQ(s_options_menu.selected, OPTIONS_FULL_SCREEN);
  press(INPUT_KEY_ENTER);
  EXPECT_EQ(s_fullscreen, 1);
  EXPECT_EQ(s_platform.window_mode, (u32)PLATFORM_FULLSCREEN);
  EXPECT_FALSE(s_options_menu.items[OPTIONS_WINDOW_SIZE].visible);
  press(INPUT_KEY_ENTER);
  EXPECT_EQ(s_fullscreen, 0);
  EXPECT_EQ(s_platform.window_mode, (u32)PLATFORM_WINDOWED);
  harness_ticks(2);
  EXPECT_EQ(platform_client_size(), (540ull << 32) | 960u) << "windowed again at the chosen size";
}

}  // namespace
