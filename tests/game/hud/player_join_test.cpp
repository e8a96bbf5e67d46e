// Joining: the slot a device gets, the drop-in check of pads and the keyboard
// over ticks of the running game, and releasing the slots still choosing.
#include <gtest/gtest.h>

#include "harness.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "input/input.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const u32 MODE_WITHOUT_UPDATE = GAME_MODE_COMBAT_TRAINING_PROMPT;
const u32 PAD_A = 1u << INPUT_BUTTON_A;

class PlayerJoin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    s_game.mode = MODE_WITHOUT_UPDATE;
    s_game.join_allowed = 1;
    s_game.num_unlocked_vigilors = 5;
    players_reset();
    hud_reset();
  }
  void TearDown() override {
    for (u32 k = 0; k < INPUT_KEY_COUNT; ++k) harness_key(k, false);
    for (i32 pad : pads) harness_pad_unplug(pad);
  }

  // A plugged pad that has shown activity (so it has a port) and is idle again.
  i32 plug_pad() {
    i32 pad = harness_pad_plug();
    EXPECT_GE(pad, 0);
    pads.push_back(pad);
    harness_pad(pad, 1u << INPUT_BUTTON_BACK, 0, 0);
    harness_ticks(1);
    harness_pad(pad, 0, 0, 0);
    harness_ticks(1);
    return s_input->pads[pad].activity_slot;
  }

  // Presses then releases: one press reaches the drop-in check on the first tick.
  void press_pads(std::initializer_list<i32> which, std::initializer_list<u32> keys = {}) {
    for (i32 i : which) harness_pad(pads[i], PAD_A, 0, 0);
    for (u32 k : keys) harness_key(k, true);
    harness_ticks(1);
    for (i32 i : which) harness_pad(pads[i], 0, 0, 0);
    for (u32 k : keys) harness_key(k, false);
    harness_ticks(1);
  }

  std::vector<i32> pads;
};

TEST_F(PlayerJoin, JoinGivesTheLowestFreeSlotAFreshStart) {
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_players[1].lives = 0;
  s_players[1].health = 0.0f;
  s_players[1].super = 120.0f;
  s_players[1].out = 1;
  s_players[1].joined = 1;
  s_player_count = 1;
  EXPECT_EQ(player_join(3), 1);
  const player_t& p = s_players[1];
  EXPECT_EQ(p.device, 3);
  EXPECT_EQ(p.lives, 2);
  EXPECT_EQ(p.health, 100.0f);
  EXPECT_EQ(p.super, 0.0f);
  EXPECT_EQ(p.out, 0);
  EXPECT_EQ(p.joined, 0);
  EXPECT_EQ(players_get_count(), 2u);
  EXPECT_NE(sound_find("sfx_ui_player_join"), nullptr);  // the join's sound is in the table
}

TEST_F(PlayerJoin, NoFreeSlotOrNoDeviceChangesNothing) {
  EXPECT_EQ(player_join(PLAYER_DEVICE_NONE), -1);
  EXPECT_EQ(players_get_count(), 0u);
  for (const player_t& p : s_players) EXPECT_EQ(p.device, PLAYER_DEVICE_NONE);

  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) EXPECT_EQ(player_join(slot), slot);
  EXPECT_EQ(players_get_count(), 6u);
  player_t before[PLAYER_COUNT];
  memcpy(before, s_players, sizeof before);
  EXPECT_EQ(player_join(PLAYER_DEVICE_KEYBOARD), -1);
  EXPECT_EQ(players_get_count(), 6u);
  EXPECT_EQ(memcmp(before, s_players, sizeof before), 0);
}

TEST_F(PlayerJoin, CancelReleasesOnlyThePlayersStillChoosing) {
  EXPECT_EQ(player_join(PLAYER_DEVICE_KEYBOARD), 0);
  EXPECT_EQ(player_join(0), 1);
  player_set_joined(0, 1);
  s_hud.select_ticks[1] = 9;
  s_hud.shown_health[1] = 40.0f;
  s_hud.slot_mark[1] = 3;
  player_cancel_pending_joins();
  EXPECT_EQ(s_players[0].device, PLAYER_DEVICE_KEYBOARD);
  EXPECT_EQ(s_players[1].device, PLAYER_DEVICE_NONE);
  EXPECT_EQ(s_players[1].lives, 2);  // the rest of the slot stays
  EXPECT_EQ(s_hud.select_ticks[1], 0);
  EXPECT_EQ(s_hud.shown_health[1], 0.0f);
  EXPECT_EQ(s_hud.slot_mark[1], -1);
  EXPECT_EQ(players_get_count(), 1u);
}

TEST_F(PlayerJoin, DropIn) {
  i32 port[3];
  for (i32& p : port) p = plug_pad();
  ASSERT_EQ(port[0], 0);
  ASSERT_EQ(port[1], 1);

  // Two pads on one tick: the first of the list joins, the second on its next press.
  press_pads({0, 1});
  EXPECT_EQ(s_players[0].device, port[0]);
  EXPECT_EQ(s_players[1].device, PLAYER_DEVICE_NONE);
  EXPECT_EQ(players_get_count(), 1u);
  press_pads({1});
  EXPECT_EQ(s_players[1].device, port[1]);

  // A pad that plays already takes no second slot.
  press_pads({0});
  EXPECT_EQ(players_get_count(), 2u);

  // Alt+Enter is refused; Space joins with Alt held; a pad on the same tick comes first.
  press_pads({}, {INPUT_KEY_LEFT_ALT, INPUT_KEY_ENTER});
  EXPECT_EQ(players_get_count(), 2u);
  press_pads({2}, {INPUT_KEY_RIGHT_ALT, INPUT_KEY_SPACE});
  EXPECT_EQ(s_players[2].device, port[2]);
  EXPECT_EQ(s_players[3].device, PLAYER_DEVICE_KEYBOARD);
  EXPECT_EQ(players_get_count(), 4u);

  // Backing out frees the slot; the next press takes the lowest free slot again.
  player_cancel_pending_joins();
  EXPECT_EQ(players_get_count(), 0u);
  press_pads({2}, {INPUT_KEY_ENTER});
  EXPECT_EQ(s_players[0].device, port[2]);
  EXPECT_EQ(s_players[1].device, PLAYER_DEVICE_KEYBOARD);
}

TEST_F(PlayerJoin, DropInStopsAtTheUnlockedHeroes) {
  for (i32 slot = 0; slot < 4; ++slot) player_join(slot + 2);
  plug_pad();
  plug_pad();
  press_pads({0});
  EXPECT_EQ(players_get_count(), 5u);
  press_pads({1}, {INPUT_KEY_SPACE});
  EXPECT_EQ(players_get_count(), 5u);

  s_game.num_unlocked_vigilors = 6;
  press_pads({1});
  EXPECT_EQ(players_get_count(), 6u);
}

TEST_F(PlayerJoin, DropInWaitsWhileTheGameIsBusy) {
  struct row_t {
    const char* what;
    void (*set)(bool on);
  };
  const row_t rows[] = {
      {"joining not allowed", [](bool on) { s_game.join_allowed = !on; }},
      {"the cutscene freeze", [](bool on) { s_game.cutscene_freeze = on; }},
      {"a speed run", [](bool on) { s_hud_speed_run.active = on; }},
      {"the window behind", [](bool on) { harness_window_in_front(!on); }},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    players_reset();
    row.set(true);
    press_pads({}, {INPUT_KEY_SPACE});
    EXPECT_EQ(players_get_count(), 0u);
    row.set(false);
    press_pads({}, {INPUT_KEY_SPACE});
    EXPECT_EQ(players_get_count(), 1u);
  }
}

TEST_F(PlayerJoin, JoiningInBrawlerPlayTakesInput) {
  s_game.mode = GAME_MODE_BRAWLER;
  s_game.join_allowed = 1;
  press_pads({}, {INPUT_KEY_ENTER});
  ASSERT_EQ(s_players[0].device, PLAYER_DEVICE_KEYBOARD);
  EXPECT_EQ(s_players[0].input_active, 1);
}

}  // namespace
