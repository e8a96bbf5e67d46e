// The results screen on OpenGL at its rank stamp: the stage's picture dimmed
// behind it, the stamp at the centre, and for several players the score rows
// with each hero's badge.
#include <gtest/gtest.h>

#include "harness.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"

namespace {

bool near(u32 c, u32 r, u32 g, u32 b) {
  auto close = [](u32 a, u32 b) { return (a > b ? a - b : b - a) < 24; };
  return close(c & 0xFF, r) && close(c >> 8 & 0xFF, g) && close(c >> 16 & 0xFF, b);
}

// Pixels of the colour in the game-screen rectangle.
i32 count(const harness_picture_t& p, f32 x0, f32 y0, f32 x1, f32 y1, u32 r, u32 g, u32 b) {
  i32 n = 0;
  for (f32 y = y0; y < y1; y += 1.0f) {
    for (f32 x = x0; x < x1; x += 1.0f) n += near(p.at_game(x, y), r, g, b);
  }
  return n;
}

class ResultsGl : public ::testing::TestWithParam<i32> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    // A mode request waits for the start-up's own transition to end.
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_TUTORIAL, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    ASSERT_EQ(s_game.mode, (u32)GAME_MODE_BRAWLER);
    ASSERT_FALSE(s_game.transition_active);
  }
};

TEST_P(ResultsGl, TheRankStampOverTheDimmedStage) {
  const i32 players = GetParam();
  for (i32 slot = 0; slot < players; ++slot) {
    s_players[slot].joined = 1;
    s_players[slot].lives = 2;
    s_players[slot].colour = (u32)slot;  // red, blue
    s_players[slot].stats_stage.score = 100 * (u32)(slot + 1);
  }
  s_player_count = (u32)players;
  s_game.stage_time = 0;  // under any S-rank time
  s_results.state_frames = RESULTS_GUARD_FRAMES;
  level_complete_request_t r;
  level_complete_request_init(&r);
  level_complete(&r);
  s_results.state = RESULTS_RANK;
  s_results.anim_frames = 600;  // every line and every score shown
  s_results.state_frames = 11;  // the stamp at its final size
  s_results.fade = 128;
  harness_ticks(1);
  ASSERT_EQ(s_results.state, RESULTS_RANK);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, players == 1 ? "results_one_player" : "results_two_players");

  EXPECT_GT(count(p, 220, 115, 260, 155, 255, 200, 0), 200) << "the S stamp's gold disc at the centre";
  EXPECT_GT(count(p, 232, 125, 248, 145, 255, 255, 255), 20) << "its white letter";
  if (players > 1) {
    EXPECT_GT(count(p, 87, 178, 103, 194, 234, 59, 44), 40) << "the red hero's badge on the first score row";
    EXPECT_GT(count(p, 87, 204, 103, 220, 92, 89, 234), 40) << "the blue hero's badge on the second";
  } else {
    EXPECT_EQ(count(p, 87, 178, 103, 194, 234, 59, 44), 0) << "one player's score is a stat line";
  }
}

INSTANTIATE_TEST_SUITE_P(Players, ResultsGl, ::testing::Values(1, 2));

}  // namespace
