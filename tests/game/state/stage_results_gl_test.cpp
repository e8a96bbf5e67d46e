// The results screen on OpenGL at its rank stamp: the stage's picture dimmed
// behind it, the stamp at the centre, and for several players the score rows
// with each hero's badge; and its tally in every language, each value on its
// label's line and every goal inside the goals panel.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "opt/locale/locale.h"
#include "save/goals.h"
#include "shell/game_init.h"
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

class ResultsScreenGl : public ::testing::Test {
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

class ResultsGl : public ResultsScreenGl, public ::testing::WithParamInterface<i32> {};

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

bool is_text(u32 c) { return red(c) > 150 || green(c) > 150 || blue(c) > 150; }
bool is_panel(u32 c) { return red(c) < 40 && green(c) < 40 && blue(c) < 40; }

// The middles of the runs of rows that hold text between columns x0 and x1.
std::vector<i32> line_middles(const harness_picture_t& p, i32 x0, i32 x1, i32 y0, i32 y1) {
  std::vector<i32> middles;
  i32 from = -1;
  for (i32 y = y0; y <= y1; ++y) {
    const bool text = y < y1 && harness_picture_count(p, x0, y, x1, y + 1, is_text) > 0;
    if (text && from < 0) from = y;
    if (!text && from >= 0) {
      middles.push_back((from + y - 1) / 2);
      from = -1;
    }
  }
  return middles;
}

// The tally of one player on a stage with secrets, every goal shown, in each
// language the game ships: the values (the label font's and the value font's
// lines differ) stand on their labels' lines, and the goals panel holds each
// of its lines and stays on the screen.
TEST_F(ResultsScreenGl, EveryValueOnItsLabelsLineAndEveryGoalInsideThePanelInEveryLanguage) {
  i32 secret_stage = -1;
  for (u32 at = 0; at < level_story_count(&s_level_table) && secret_stage < 0; ++at) {
    if (stage_secrets_total(level_stage_number((i32)at)) > 0) secret_stage = (i32)at;
  }
  ASSERT_GE(secret_stage, 0);
  const u8* english = s_locale->language;
  for (const char* language : {"en-us", "ja-jp", "zh-tw"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(locale_find_language(language, 0)) << "the game's strings hold the language";
    locale_set_language(language);
    tally_goal_texts_build();
    players_reset();
    s_players[0].joined = 1;
    s_players[0].lives = 2;
    s_players[0].stats_stage.score = 9999999;
    s_players[0].stats_stage.hits_landed = 9999;
    s_players[0].stats_stage.best_streak = 999;
    s_player_count = 1;
    s_game.progress = secret_stage;
    s_game.difficulty = 3;  // the longest difficulty's name
    s_game.stage_time = 3600 * 59;
    s_results.state = RESULTS_OFF;
    s_results.state_frames = RESULTS_GUARD_FRAMES;
    level_complete_request_t r;
    level_complete_request_init(&r);
    level_complete(&r);
    s_results.state = RESULTS_TALLY;
    s_results.anim_frames = 600;  // every line shown
    s_results.state_frames = 1;
    s_results.fade = 128;
    s_results.reveal[0] = s_results.reveal[1] = s_results.reveal[2] = 0;
    harness_ticks(1);
    ASSERT_EQ(s_results.state, RESULTS_TALLY);
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, std::string("results_texts_") + language);

    // The stat lines between the banner and the goals panel.
    const std::vector<i32> labels = line_middles(p, 105, 230, 62, 148);
    const std::vector<i32> values = line_middles(p, 250, 380, 62, 148);
    ASSERT_EQ(labels.size(), 4u) << "time, hits, streak and score";
    ASSERT_EQ(values.size(), labels.size());
    for (size_t k = 0; k < labels.size(); ++k) EXPECT_NEAR(values[k], labels[k], 2) << "line " << k;

    // The panel: the dark run along its top edge, over the middle of the screen.
    const i32 top = 152;
    i32 left = 300, right = 300;
    ASSERT_TRUE(is_panel(p.at_game(300.5f, top + 0.5f)));
    while (left > 0 && is_panel(p.at_game(left - 0.5f, top + 0.5f))) --left;
    while (right < 480 && is_panel(p.at_game(right + 0.5f, top + 0.5f))) ++right;
    EXPECT_GT(left, 0) << "the panel inside the screen";
    EXPECT_LT(right, 480);
    EXPECT_GT(harness_picture_count(p, left, 150, right, 246, is_text), 200) << "the goals show";
    EXPECT_EQ(harness_picture_count(p, right, 150, 480, 246, is_text), 0) << "no goal runs past the panel";
  }
  s_locale->language = english;
  locale_set_language("en-us");
  tally_goal_texts_build();
}

}  // namespace
