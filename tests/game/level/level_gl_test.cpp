// The canyon stage's opening frame on OpenGL: entered through the
// mode switch, its far wall showing above the front layer, the front
// layer's wall, posts and floor, the hero at its start, and the black
// backdrop; and the foreground drawn at half opacity while a fight holds the
// camera.
#include <gtest/gtest.h>

#include "harness.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

::testing::AssertionResult near(u32 c, u32 r, u32 g, u32 b) {
  const u32 want[3] = {r, g, b};
  for (u32 i = 0; i < 3; ++i) {
    const i32 d = (i32)channel(c, i) - (i32)want[i];
    if (d < -3 || d > 3) return ::testing::AssertionFailure() << std::hex << "colour " << (c & 0xFFFFFF);
  }
  return ::testing::AssertionSuccess();
}

harness_picture_t enter_and_draw() {
  EXPECT_TRUE(harness_start_pictures());
  players_reset();
  player_t* p = &s_players[0];
  p->joined = 1;
  p->device = PLAYER_DEVICE_KEYBOARD;
  p->colour = 0;
  p->health = 100.0f;
  p->lives = 2;
  s_player_count = 1;
  s_game.player_input_active = 1;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  return harness_draw_picture();
}

TEST(LevelGl, TheTutorialsOpeningFrame) {
  const harness_picture_t p = enter_and_draw();
  harness_picture_dump(p, "level_tutorial_opening");
  ASSERT_EQ(p.width, 960);
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  EXPECT_TRUE(near(p.at_game(10.5f, 10.5f), 36, 52, 92)) << "the far wall above the front layer";
  EXPECT_TRUE(near(p.at_game(30.5f, 30.5f), 120, 150, 200)) << "a window of the far wall";
  EXPECT_TRUE(near(p.at_game(100.5f, 100.5f), 92, 70, 120)) << "the front wall";
  EXPECT_TRUE(near(p.at_game(45.5f, 100.5f), 40, 30, 56)) << "the first post";
  EXPECT_TRUE(near(p.at_game(300.5f, 63.5f), 60, 44, 84)) << "the wall's top trim";
  EXPECT_TRUE(near(p.at_game(400.5f, 210.5f), 168, 140, 100)) << "the floor";
  EXPECT_TRUE(near(p.at_game(400.5f, 230.5f), 140, 112, 76)) << "a floor board";
  // The hero stands at x 150 on depth 240: its figure covers the floor there.
  i32 figure = harness_picture_count(p, 140, 190, 160, 240, [](u32 c) { return !near(c, 168, 140, 100) && !near(c, 140, 112, 76); });
  EXPECT_GT(figure, 40) << "the hero at its start position";
}

TEST(LevelGl, TheForegroundIsHalfSeenWhileAFightHoldsTheCamera) {
  harness_picture_t p = enter_and_draw();
  // The pillar stands at x 900 with a foreground parallax of 0.2: brought into view by hand.
  s_foreground.sprites[0].x = 240.0f;
  harness_ticks(1);
  p = harness_draw_picture();
  EXPECT_TRUE(near(p.at_game(245.5f, 210.5f), 30, 24, 20)) << "the pillar at full opacity";
  s_foreground.opacity = 128;
  harness_ticks(1);
  p = harness_draw_picture();
  harness_picture_dump(p, "level_tutorial_foreground_half");
  EXPECT_TRUE(near(p.at_game(245.5f, 210.5f), (30 + 168) / 2, (24 + 140) / 2, (20 + 100) / 2)) << "half over the floor";
}

}  // namespace
