// The move list on OpenGL over the paused stage: half scrolled, at its top
// with only the down arrow, and at its end with only the up arrow.
#include <gtest/gtest.h>

#include <math.h>

#include "harness.h"
#include "level/level_ids.h"
#include "menu_pictures.h"
#include "menus/move_list.h"
#include "menus/pause_menu.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "ui/ui.h"

namespace {

// The panel's width: its black frame, the tree's element 198 pixels high.
f32 panel_width() {
  const ui_ctx_t* ui = s_move_list.ui;
  for (u32 i = 1; i < ui->count; ++i) {
    if (ui->transforms[i].size.y == 198.0f) return ui->transforms[i].size.x;
  }
  return 0;
}

class MoveListGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    players_reset();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_player_count = 1;
    pause_menu_open(0);
    move_list_open(-1);
  }
  // White pixels of an arrow's column near the bottom and near the top of the list.
  static void arrows(const harness_picture_t& p, i32* down, i32* up) {
    const i32 x = (i32)floorf(240 + panel_width() / 2 - 25);
    *down = count_near(p, x - 7, 188, x + 7, 200, 0xFFFFFF, 10);
    *up = count_near(p, x - 7, 85, x + 7, 98, 0xFFFFFF, 10);
  }
};

TEST_F(MoveListGl, HalfScrolledWithBothArrows) {
  s_move_list.scroll = 14;
  harness_ticks(60);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "move_list");
  ASSERT_GT(panel_width(), 150.0f);
  EXPECT_GT(count_near(p, 140, 60, 340, 210, 0x531133, 8), 3000) << "the purple panel";
  EXPECT_GT(count_near(p, 140, 40, 340, 76, 0xA61761, 8), 1500) << "the violet header band";
  EXPECT_GT(count_near(p, 100, 80, 380, 205, 0xC0C0C0, 10), 150) << "the rows in grey";
  EXPECT_EQ(count_near(p, 100, 207, 380, 225, 0xC0C0C0, 10), 0) << "nothing of the rows below the band";
  i32 down = 0, up = 0;
  arrows(p, &down, &up);
  EXPECT_GT(down, 10);
  EXPECT_GT(up, 10);
}

TEST_F(MoveListGl, OnlyTheDownArrowAtTheTopAndOnlyTheUpArrowAtTheEnd) {
  harness_ticks(2);
  harness_picture_t top = harness_draw_picture();
  i32 down = 0, up = 0;
  arrows(top, &down, &up);
  EXPECT_GT(down, 10);
  EXPECT_EQ(up, 0);
  s_move_list.scroll = MOVE_LIST_LAST_SCROLL;
  harness_ticks(80);
  harness_picture_t end = harness_draw_picture();
  harness_picture_dump(end, "move_list_end");
  arrows(end, &down, &up);
  EXPECT_EQ(down, 0);
  EXPECT_GT(up, 10);
}

}  // namespace
