// The hero-colour selection of a joining slot: the free-colour search, the
// first tick ignoring presses, accept joining and back freeing the slot, and
// the whole way in from the keyboard on the tutorial stage.
#include <gtest/gtest.h>

#include "harness.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "input/input.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

const u32 MODE_WITHOUT_UPDATE = GAME_MODE_COMBAT_TRAINING_PROMPT;

class ColourSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    s_game.mode = MODE_WITHOUT_UPDATE;
    s_game.num_unlocked_vigilors = 5;
    s_hud_view.shown = 1;
    players_reset();
    hud_reset();
    s_hud.shown_ticks = 1;
  }
  void TearDown() override {
    for (u32 k = 0; k < INPUT_KEY_COUNT; ++k) harness_key(k, false);
  }

  // A slot that plays `colour`.
  void joined(i32 colour) {
    i32 slot = player_join(PLAYER_DEVICE_COMPUTER);
    s_players[slot].colour = (u32)colour;
    s_players[slot].joined = 1;
  }

  // One HUD tick with slot `slot` holding just this press.
  void tick(i32 slot, u32 action, u8 accept = 0, u8 back = 0) {
    player_clear_presses(slot);
    if (action < PLAYER_PRESSED_COUNT) s_players[slot].pressed[action] = 1;
    s_players[slot].accept_pressed = accept;
    s_players[slot].back_pressed = back;
    hud_update();
  }
};

const u32 NO_ACTION = PLAYER_PRESSED_COUNT;

TEST_F(ColourSelection, FreeColourSkipsJoinedColoursBothWays) {
  joined(1);
  joined(2);
  joined(4);
  struct row_t {
    i32 from, step, expect;
  } rows[] = {
      {1, 0, 3}, {0, 1, 3}, {3, -1, 0}, {0, -1, 3}, {3, 1, 0}, {4, 0, 0}, {9, 0, 0},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(testing::Message() << r.from << " step " << r.step);
    EXPECT_EQ(hud_free_colour(5, r.from, r.step), r.expect);
  }
  // Every colour taken: the search gives up instead of looping.
  joined(0);
  joined(3);
  EXPECT_GE(hud_free_colour(5, 0, 1), 0);
}

TEST_F(ColourSelection, FirstTickIgnoresPressesThenAcceptJoins) {
  joined(0);
  i32 slot = player_join(PLAYER_DEVICE_KEYBOARD);
  ASSERT_EQ(slot, 1);
  tick(slot, NO_ACTION, 1);  // the press that joined
  EXPECT_EQ(s_players[slot].joined, 0);
  EXPECT_EQ(s_players[slot].colour, 1u);  // moved off the joined player's colour
  EXPECT_EQ(s_hud.select_ticks[slot], 1);
  tick(slot, PLAYER_ACTION_RIGHT);
  EXPECT_EQ(s_players[slot].colour, 2u);
  tick(slot, PLAYER_ACTION_LEFT);
  tick(slot, PLAYER_ACTION_LEFT);  // past the joined colour 0, wrapping
  EXPECT_EQ(s_players[slot].colour, 4u);
  tick(slot, NO_ACTION, 1);
  EXPECT_EQ(s_players[slot].joined, 1);
  EXPECT_EQ(s_players[slot].accept_pressed, 0);
}

TEST_F(ColourSelection, BackFreesTheSlot) {
  i32 slot = player_join(PLAYER_DEVICE_KEYBOARD);
  tick(slot, NO_ACTION);
  tick(slot, NO_ACTION, 0, 1);
  EXPECT_EQ(s_players[slot].device, PLAYER_DEVICE_NONE);
  EXPECT_EQ(s_players[slot].reserved_flag, 1);
  EXPECT_EQ(s_players[slot].lives, 0);
  EXPECT_EQ(s_hud.select_ticks[slot], 0);
  EXPECT_EQ(s_hud.slot_mark[slot], -1);
  EXPECT_EQ(players_get_count(), 0u);
  EXPECT_EQ(player_join(0), slot);
}

TEST_F(ColourSelection, NothingMovesWhileHiddenPausedOrOnTheFirstShownTick) {
  i32 slot = player_join(PLAYER_DEVICE_KEYBOARD);
  s_game.paused = 1;
  tick(slot, NO_ACTION);
  EXPECT_EQ(s_hud.select_ticks[slot], 0);
  s_game.paused = 0;
  s_hud_view.shown = 0;
  tick(slot, NO_ACTION);
  EXPECT_EQ(s_hud.shown_ticks, 0u);
  s_hud_view.shown = 1;
  tick(slot, NO_ACTION);
  EXPECT_EQ(s_hud.select_ticks[slot], 0);
  tick(slot, NO_ACTION);
  EXPECT_EQ(s_hud.select_ticks[slot], 1);
}

// From the keyboard in brawler play: Enter joins, Right picks the next colour, Enter confirms.
TEST_F(ColourSelection, KeyboardJoinsAndPicksInBrawlerPlay) {
  s_game.mode = GAME_MODE_BRAWLER;
  s_game.join_allowed = 1;
  s_game.player_input_active = 1;
  auto press = [](u32 key) {
    harness_key(key, true);
    harness_ticks(1);
    harness_key(key, false);
    harness_ticks(1);
  };
  press(INPUT_KEY_ENTER);
  ASSERT_EQ(s_players[0].device, PLAYER_DEVICE_KEYBOARD);
  EXPECT_EQ(s_players[0].joined, 0);
  u32 first = s_players[0].colour;
  press(INPUT_KEY_RIGHT);
  EXPECT_EQ(s_players[0].colour, (first + 1) % 5);
  press(INPUT_KEY_ENTER);
  EXPECT_EQ(s_players[0].joined, 1);
  EXPECT_EQ(players_get_count(), 1u);
}

}  // namespace
