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
  pause_menu_close();
}

}  // namespace
