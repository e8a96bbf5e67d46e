// Pause presses and the continue screen: the owner's toggle, the wait after a
// close during a rewind, and the continues spent by difficulty.
#include <gtest/gtest.h>

#include "harness.h"
#include "menus/popup.h"
#include "menus/pause_menu.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/stage_flow.h"

namespace {

class PauseContinue : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD);
    join(1, 0);
  }
  void TearDown() override { s_rewinding = 0; }

  void join(i32 slot, i32 device) {
    s_players[slot].joined = 1;
    s_players[slot].device = device;
    s_players[slot].lives = 2;
    s_player_count = (u32)slot + 1;
  }
  void press(i32 slot) {
    s_players[slot].pause_pressed = 1;
    pause_update();
    s_players[slot].pause_pressed = 0;
  }
  void all_out() {
    for (player_t& p : s_players) p.out = p.joined;
  }
};

TEST_F(PauseContinue, OnlyThePlayerWhoPausedClosesThePause) {
  press(1);
  EXPECT_EQ(s_game.paused, 1);
  EXPECT_EQ(s_pause_menu.owner, 1);
  EXPECT_EQ(s_pause_menu.open, 1);
  press(0);
  EXPECT_EQ(s_game.paused, 1) << "another player's press leaves the pause on";
  pause_update();
  EXPECT_EQ(s_game.paused, 1) << "no press, no change";
  press(1);
  EXPECT_EQ(s_game.paused, 0);
  EXPECT_EQ(s_pause_menu.open, 0);
  EXPECT_EQ(s_pause_menu.close_tick, s_pause_menu.app_ticks);

  s_game.transition_active = 1;
  press(0);
  s_game.transition_active = 0;
  EXPECT_EQ(s_game.paused, 0) << "nothing during a transition";
}

TEST_F(PauseContinue, DuringARewindANewPauseWaitsThirtyTicksAfterAClose) {
  press(0);
  ASSERT_EQ(s_game.paused, 1);
  s_rewinding = 1;
  press(0);
  ASSERT_EQ(s_game.paused, 0);
  for (u32 t = 0; t < 28; ++t) pause_update();
  press(0);
  EXPECT_EQ(s_game.paused, 0) << "29 ticks after the close";
  press(0);
  EXPECT_EQ(s_game.paused, 1) << "30 ticks after the close";
  press(0);
  s_rewinding = 0;
  press(0);
  EXPECT_EQ(s_game.paused, 1) << "without a rewind a pause comes at once";
  press(0);
}

TEST_F(PauseContinue, ContinuesBySpentDifficulty) {
  struct row_t {
    i32 difficulty, continues;
    u8 finished;
    i32 continues_after;
    bool game_over;
    const char* extra;
  } rows[] = {
      {0, 100, 0, 100, false, ""},  // easy never spends one
      {1, 3, 0, 2, false, "Continues Remaining: 2"},
      {3, 1, 0, 0, true, ""},       // nightmare's only continue goes with the first game over
      {2, 0, 0, 0, true, ""},
      {2, 4, 1, 4, false, ""},      // the finished story never counts
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.difficulty << " " << row.continues << " " << (int)row.finished);
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    s_game.mode = GAME_MODE_BRAWLER;
    s_game.difficulty = row.difficulty;
    s_game.continues = row.continues;
    s_game.game_finished = row.finished;
    s_players[0].out = 1;
    continue_screen_update();
    EXPECT_FALSE(s_game.transition_active) << "a player is still in";
    all_out();
    continue_screen_update();
    EXPECT_EQ(s_game.continues, row.continues_after);
    EXPECT_EQ(s_game.transition_active && s_game.transition_to_mode == GAME_MODE_GAME_OVER, row.game_over);
    if (!row.game_over) EXPECT_STREQ(continue_prompt_extra(), row.extra);
    EXPECT_EQ(popup_is_active(), !row.game_over) << "the continue prompt is up";
    popup_close();
    for (player_t& p : s_players) p.out = 0;
  }
}

TEST_F(PauseContinue, ANoLeavesForTheMainMenu) {
  continue_answer(0);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, GAME_MODE_MAIN_MENU);
}

}  // namespace
