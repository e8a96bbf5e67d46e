// The pause menu on OpenGL over the canyon stage: the panel with its violet
// header band cut to the top 36 pixels, the highlighted item, and the goals
// panel slid out beside it.
#include <gtest/gtest.h>

#include "core/hash.h"
#include "harness.h"
#include "level/level_ids.h"
#include "menu_pictures.h"
#include "menus/menus.h"
#include "menus/pause_menu.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "ui/ui.h"

namespace {

TEST(PauseMenuGl, ThePanelWithItsHeaderBandAndTheGoals) {
  ASSERT_TRUE(harness_start_pictures());
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  players_reset();
  s_players[0].joined = 1;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_player_count = 1;
  pause_menu_open(0);
  harness_ticks(40);
  ASSERT_TRUE(s_pause_menu.has_goals) << "the canyon has goals";
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "pause_menu");

  // The band's element: the violet shows in its top 36 pixels, the purple fill below.
  const ui_ctx_t* ui = s_pause_menu.ui;
  const u32 hash = hash_name("header_background");
  i32 band = -1;
  for (u32 i = 1; i < ui->count; ++i) band = ui->elements[i].hash == hash ? (i32)i : band;
  ASSERT_GE(band, 0);
  const ui_transform_t& t = ui->transforms[band];
  const i32 x0 = (i32)t.position.x + 4, x1 = (i32)(t.position.x + t.size.x) - 4, y0 = (i32)t.position.y;
  EXPECT_GT(count_near(p, x0, y0 + 2, x1, y0 + 34, 0xA61761, 8), 800) << "the violet header";
  EXPECT_EQ(count_near(p, x0, y0 + 40, x1, y0 + 70, 0xA61761, 8) >
                count_near(p, x0, y0 + 40, x1, y0 + 70, 0x531133, 8),
            false)
      << "purple below the band";
  EXPECT_GT(count_near(p, x0, y0 + 40, x1, y0 + 100, 0x531133, 8), 800);
  EXPECT_GT(count_near(p, 0, 0, 480, 270, 0x323232, 6), 2000) << "the goals panel";

  // The clock's white line ends above the highlighted item's bar.
  const u32 bar_hash = hash_name("selection_box");
  i32 bar = -1;
  for (u32 i = 1; i < ui->count; ++i) bar = ui->elements[i].hash == bar_hash ? (i32)i : bar;
  ASSERT_GE(bar, 0);
  const ui_transform_t& b = ui->transforms[bar];
  EXPECT_EQ(count_near(p, (i32)b.position.x, (i32)b.position.y, (i32)(b.position.x + b.size.x),
                       (i32)(b.position.y + b.size.y), 0xFFFFFF, 40),
            0)
      << "no white of the clock on the bar";
  EXPECT_GT(count_near(p, (i32)b.position.x, (i32)b.position.y - 12, (i32)(b.position.x + b.size.x),
                       (i32)b.position.y, 0xFFFFFF, 40),
            20)
      << "the clock just above it";

  // The goals panel's white lines, its title and the difficulty, on pixel rows
  // of their own: two runs down the panel's text column, right of the list.
  // Its pixel rows are those whose right end, just inside its border, is its grey.
  i32 right = 479;
  while (right > 0 && !near_colour(p.at_game((f32)right + 0.5f, 135.5f), 0x323232, 6)) --right;
  const i32 gx0 = (i32)(t.position.x + t.size.x) + 4, gx1 = right - 2;
  ASSERT_GT(gx1, gx0 + 100);
  i32 runs = 0;
  bool in_run = false;
  for (i32 y = 0; y < 270; ++y) {
    if (!near_colour(p.at_game((f32)right - 0.5f, (f32)y + 0.5f), 0x323232, 6)) continue;
    const bool white = count_near(p, gx0, y, gx1, y + 1, 0xFFFFFF, 12) > 0;
    runs += white && !in_run;
    in_run = white;
  }
  EXPECT_EQ(runs, 2) << "\"Goals\" and the difficulty apart";
  harness_picture_dump(p, "pause_menu_goals");
  pause_menu_close();
}

}  // namespace
