// Pause presses and the continue screen: the owner's toggle, the wait after a
// close during a rewind, the continues spent by difficulty, and the online
// branches as far as a session record without peers reaches them.
#include <gtest/gtest.h>

#include "harness.h"
#include "input/input.h"
#include "menus/menus.h"
#include "menus/popup.h"
#include "menus/pause_menu.h"
#include "netplay_test_session.h"
#include "online/netplay.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/stage_flow.h"

namespace {

// Drives pause_update, continue_screen_update and continue_answer directly and reads the results
// from s_game, s_pause_menu and s_players. Each test starts with two joined players, slot 0 on the
// keyboard and slot 1 on device 0, once no transition is running. A press raises one slot's flag
// for exactly one pause_update, so it also counts as a tick where a test measures a wait. The
// online tests point s_netplay at a session of their own, and TearDown clears that pointer and the
// rewind flag for the next test.
class PauseContinue : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    // A running transition swallows pause presses, so the tests can't begin until it has ended.
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD);
    join(1, 0);
  }
  void TearDown() override {
    s_rewinding = 0;
    s_netplay = nullptr;
  }

  void join(i32 slot, i32 device) {
    s_players[slot].joined = 1;
    s_players[slot].device = device;
    s_players[slot].lives = 2;
    // The count follows the last slot joined, so slots must be joined in rising order: joining 0
    // after 1 would leave a count of 1.
    s_player_count = (u32)slot + 1;
  }
  void press(i32 slot) {
    s_players[slot].pause_pressed = 1;
    pause_update();
    s_players[slot].pause_pressed = 0;
  }
  void all_out() {
    // Copying the joined flag leaves empty slots marked as not out.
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
  // The close records its own tick, and no update has run since.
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
  // 28 updates without a press and the press's own update make 29, one short of the wait. The
  // refused press doesn't restart the wait, since the next one, at 30, opens the pause.
  for (u32 t = 0; t < 28; ++t) pause_update();
  press(0);
  EXPECT_EQ(s_game.paused, 0) << "29 ticks after the close";
  press(0);
  EXPECT_EQ(s_game.paused, 1) << "30 ticks after the close";
  // Closes the pause again, so that the press after the rewind ends comes right after a close and
  // would be refused if the wait still applied.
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
    // A row that ended in a game over leaves its transition running, and the next row needs it
    // finished before it sets the mode and checks that no transition starts.
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    s_game.mode = GAME_MODE_BRAWLER;
    s_game.difficulty = row.difficulty;
    s_game.continues = row.continues;
    s_game.game_finished = row.finished;
    // Only slot 0 is out here, so the first update must do nothing. The second, after all_out, is
    // the one that may spend a continue: with difficulty 1 and 3 continues it leaves 2 and shows
    // that number.
    s_players[0].out = 1;
    continue_screen_update();
    EXPECT_FALSE(s_game.transition_active) << "a player is still in";
    all_out();
    continue_screen_update();
    EXPECT_EQ(s_game.continues, row.continues_after);
    // Both parts are needed, as the target mode alone could be left over from an earlier
    // transition.
    EXPECT_EQ(s_game.transition_active && s_game.transition_to_mode == GAME_MODE_GAME_OVER, row.game_over);
    if (!row.game_over) { EXPECT_STREQ(continue_prompt_extra(), row.extra); }
    EXPECT_EQ(popup_is_active(), !row.game_over) << "the continue prompt is up";
    // The prompt and the out flags are cleared so the next row starts with no popup and with slot
    // 1 still in.
    popup_close();
    for (player_t& p : s_players) p.out = 0;
  }
}

TEST_F(PauseContinue, ANoLeavesForTheMainMenu) {
  continue_answer(0);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, GAME_MODE_MAIN_MENU);
}

TEST_F(PauseContinue, OnlineTheLocalRequestAndTheCloseRequestStandInForTheLocalFlag) {
  test_netplay_session_t online;
  netplay_session_t& session = *online.session;
  s_netplay = &session;

  // A press of a slot whose device is not this machine's opens nothing, and
  // the local flag is never the online pause.
  s_input->keys[INPUT_KEY_ESCAPE] = 1;
  // Down now and up before makes Escape a fresh press on this machine, alongside the slot's own
  // flag.
  s_input->previous_keys[INPUT_KEY_ESCAPE] = 0;
  press(0);
  s_input->keys[INPUT_KEY_ESCAPE] = 0;
  EXPECT_EQ(s_pause_menu.open, 0);
  EXPECT_EQ(s_game.paused, 0);
  EXPECT_EQ(s_pause_menu.online_requests, 0);
  EXPECT_FALSE(game_is_paused()) << "no slot of this machine asks for the pause";

  // While the game counts as paused a pending close is taken, and only in the
  // first advance of a tick.
  s_game.paused = 1;
  s_pause_menu.close_requested = 1;
  // A nonzero count marks a frame that is not the tick's first advance, so the pending close must
  // stay for the update that runs with 0.
  session.frames_advanced = 1;
  pause_update();
  EXPECT_EQ(s_pause_menu.close_requested, 1) << "a frame advanced again takes nothing";
  session.frames_advanced = 0;
  pause_update();
  EXPECT_EQ(s_pause_menu.close_requested, 0);
  EXPECT_EQ(s_game.paused, 1) << "hidden, not resumed";
  press(0);
  EXPECT_EQ(s_game.paused, 1) << "online a press never closes the pause";
  // Online neither the close request nor a press clears the flag, so the test does it by hand.
  s_game.paused = 0;
}

TEST_F(PauseContinue, OnlineANoRestartsTheSessionsGameAndTheSlotsStay) {
  test_netplay_session_t online;
  s_netplay = online.session;
  s_game.mode = GAME_MODE_VEHICLE;
  // Values unlike a fresh player's, so the checks below show that the restart really reset them.
  s_players[1].health = 20.0f;
  s_players[1].super = 50.0f;
  s_players[1].out = 1;
  continue_answer(0);
  ASSERT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, GAME_MODE_VEHICLE) << "the session's restart, not the main menu";
  EXPECT_EQ(s_game.transition_to_arg, 5);
  EXPECT_EQ(s_game.save_slot, 3);
  // Every slot plays on, as fresh: the loops and the music stop, the slots stay.
  for (i32 slot : {0, 1}) {
    EXPECT_EQ(s_players[slot].joined, 0) << slot;
    EXPECT_EQ(s_players[slot].lives, 2) << slot;
    EXPECT_EQ(s_players[slot].health, 100.0f) << slot;
    EXPECT_EQ(s_players[slot].super, 0.0f) << slot;
    EXPECT_EQ(s_players[slot].out, 0) << slot;
  }
  // Joined is cleared, yet the device and the player count survive, which is how the slots stay.
  EXPECT_EQ(s_players[1].device, 0);
  EXPECT_EQ(s_player_count, 2u);
  // The same answer without a session: the slot is joined again so that its clearing can be seen,
  // and the target becomes the main menu.
  s_netplay = nullptr;
  // The restart's transition has to finish first, or its target could be mistaken for the second
  // answer's.
  ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
  join(1, 0);
  s_game.mode = GAME_MODE_VEHICLE;
  continue_answer(0);
  EXPECT_EQ(s_players[1].joined, 0);
  EXPECT_EQ(s_game.transition_to_mode, GAME_MODE_MAIN_MENU);
}

}  // namespace
