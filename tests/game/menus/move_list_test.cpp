// The move list over the pause menu: opened from the pause menu's item, its
// rows, the scroll by edges and by a held direction, down winning over up,
// and cancel closing it without a sound or a drawn frame while the pause
// menu waits its 11 updates.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "audio/audio.h"
#include "harness.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "menus/menus.h"
#include "menus/move_list.h"
#include "menus/pause_menu.h"
#include "mixer/mixer.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "ui/ui.h"

namespace {

// Drives the move list one update at a time by writing slot 0's input flags straight into the
// player table, then reads the global state of the list and the pause menu. The fixture brings the
// game to a brawler stage and joins one keyboard player in slot 0, the slot both menus are opened
// for. After that the tests run no game frames: step() calls move_list_update() and the tests call
// pause_menu_update() themselves, so the counts of updates are exact.
class MoveList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    // The players are set up after the two ticks, so nothing that happens in those frames can undo
    // the single joined player.
    players_reset();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_player_count = 1;
  }
  void TearDown() override {
    s_move_list.is_open = 0;
    pause_menu_close();
  }
  // One update of the list with slot 0's flags.
  static void step(bool down, bool up, bool down_held, bool up_held, bool cancel = false) {
    player_t& p = s_players[0];
    p.pressed[PLAYER_ACTION_DOWN] = down;
    p.pressed[PLAYER_ACTION_UP] = up;
    p.held[PLAYER_ACTION_DOWN] = down_held;
    p.held[PLAYER_ACTION_UP] = up_held;
    p.back_pressed = cancel;
    move_list_update();
    // The flags are cleared by hand because no input polling runs between direct updates; left
    // set, they would reach the next pause_menu_update() as well.
    p.pressed[PLAYER_ACTION_DOWN] = p.pressed[PLAYER_ACTION_UP] = 0;
    p.held[PLAYER_ACTION_DOWN] = p.held[PLAYER_ACTION_UP] = 0;
    p.back_pressed = 0;
  }
};

TEST_F(MoveList, ThePauseMenusItemOpensItForTheOwner) {
  pause_menu_open(0);
  while (s_pause_menu.settle_ticks < (i32)PAUSE_SETTLE_TICKS) pause_menu_update();
  s_pause_menu.cursor = PAUSE_ITEM_MOVE_LIST;
  s_players[0].accept_pressed = 1;
  pause_menu_update();
  s_players[0].accept_pressed = 0;
  ASSERT_TRUE(s_move_list.is_open);
  EXPECT_EQ(s_move_list.owner, 0);
  EXPECT_EQ(s_move_list.scroll, 0);
  EXPECT_TRUE(menu_overlays_open());
  EXPECT_STREQ(s_move_list.rows[0].name, locale_get("str_move_walk"));
  EXPECT_STREQ(s_move_list.rows[0].input, "{game_up}{game_down}{game_left}{game_right}");
  EXPECT_EQ(s_move_list.rows[0].condition, nullptr);
  EXPECT_STREQ(s_move_list.rows[11].condition, locale_get("str_move_condition_grab"));
  EXPECT_STREQ(s_move_list.rows[11].input, "{game_left}{game_right}") << "a grab is walked into, no button";
  // The lookup above proves which string the row uses; this literal also pins its wording.
  EXPECT_STREQ(s_move_list.rows[11].condition, "(walk into a grabbable enemy)");
  EXPECT_STREQ(s_move_list.rows[27].name, locale_get("str_move_power_sword"));
}

TEST_F(MoveList, HeldDownStepsOnThePressThe31stFrameThenEveryFiveAndStopsAt27) {
  move_list_open(0);
  std::vector<i32> steps;
  i32 last = 0;
  for (i32 t = 0; t < 200; ++t) {
    step(t == 0, false, true, false);
    if (s_move_list.scroll != last) steps.push_back(t);
    last = s_move_list.scroll;
  }
  std::vector<i32> expected = {0};
  // The press scrolls at update 0, then the hold at 31, 36, 41 and so on to 156, which makes 27
  // steps. The loop's remaining updates, 157 to 199, would add an entry if the list scrolled past
  // its end.
  for (i32 t = 31; expected.size() < 27; t += 5) expected.push_back(t);
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(last, MOVE_LIST_LAST_SCROLL);
}

TEST_F(MoveList, DownWinsAndTheUpEdgeStopsAtTheTop) {
  move_list_open(0);
  step(false, true, false, false);
  EXPECT_EQ(s_move_list.scroll, 0);
  // With both edges set the row must become 1: it would stay 0 if up won or if the two cancelled
  // out.
  step(true, true, false, false);
  EXPECT_EQ(s_move_list.scroll, 1) << "down wins";
  step(false, true, false, false);
  EXPECT_EQ(s_move_list.scroll, 0);
}

TEST_F(MoveList, TheOffsetEasesTowardsTheRowAndSnaps) {
  move_list_open(0);
  step(true, false, false, false);
  EXPECT_FLOAT_EQ(s_move_list.scroll_offset, -2.1f);
  // A row is 21 pixels and the first update covers a tenth of it, 2.1. At that rate the gap falls
  // below 0.35 after about 39 updates, so 80 are ample. Without the snap a tiny remainder would be
  // left and the exact comparison would fail.
  for (i32 i = 0; i < 80; ++i) step(false, false, false, false);
  EXPECT_EQ(s_move_list.scroll_offset, -21.0f) << "snapped within 0.35 pixels";
}

TEST_F(MoveList, CancelClosesSilentlyAndThePauseMenuWaitsElevenUpdates) {
  pause_menu_open(0);
  while (s_pause_menu.settle_ticks < (i32)PAUSE_SETTLE_TICKS) pause_menu_update();
  // Puts the settled menu back to the start of its wait, so that the updates counted below begin
  // from zero.
  s_pause_menu.settle_ticks = 0;
  move_list_open(0);
  step(false, false, false, false);
  const u32 drawn = s_move_list.ui->count;
  EXPECT_GT(drawn, 40u);
  const u32 voices = s_audio->engine->get_voice_count();
  const i32 opened = s_move_list.open_ticks;
  step(false, false, false, false, true);
  EXPECT_FALSE(s_move_list.is_open);
  EXPECT_EQ(s_audio->engine->get_voice_count(), voices) << "no sound";
  EXPECT_EQ(s_move_list.open_ticks, opened) << "nothing drawn in the closing frame";
  for (i32 i = 0; i < (i32)PAUSE_SETTLE_TICKS - 1; ++i) pause_menu_update();
  s_pause_menu.cursor = s_pause_menu.cursor_slot = 0;
  // The flag stays set over both updates below, so the cursor moves as soon as the menu reads
  // input; the first of them is the 11th since the counter was zeroed.
  s_players[0].pressed[PLAYER_ACTION_DOWN] = 1;
  pause_menu_update();
  EXPECT_EQ(s_pause_menu.cursor, 0) << "the 11th update still waits";
  pause_menu_update();
  EXPECT_EQ(s_pause_menu.cursor, 1) << "then it reads input";
  s_players[0].pressed[PLAYER_ACTION_DOWN] = 0;
}

}  // namespace
