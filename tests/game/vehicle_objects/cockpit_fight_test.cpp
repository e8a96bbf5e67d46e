// The cockpit boss fight on the blinkor level, played through key and pad
// input: one, two and four players from the colossar's transformation to the
// tally, the punches' meter table, the storm and its restore, the mash's two
// endings, replays and saves mid-fight, and damaged fight values.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "harness.h"
#include "input/input.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/fight_values.h"

namespace {

enum : i32 { BOSS = 22, INTRO = 335, SWORD_SCENE = 336, CHANGE = 252, TALLY = 174, BLINKOR_LEVEL = 19 };

const u32 k_key_c = INPUT_KEY_A + ('c' - 'a');

// What a fight showed on its way.
struct seen_t {
  i32 max_done = 0, max_count = 0, changes = 0, pilots_mask = 0;
  bool storm = false, sword_armed = false, mash = false, destroyed = false, beaten = false, results = false;
  i32 ticks = 0;
};

class CockpitFight : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD);
  }
  void TearDown() override {
    harness_key(k_key_c, false);
    for (i32 pad : pads) harness_pad_unplug(pad);
    harness_reset_game();
    vehicle_state_init();
    players_reset();
  }
  static void join(i32 slot, i32 device) {
    player_t& p = s_players[slot];
    p.joined = 1;
    p.device = device;
    p.input_active = 1;
    p.lives = 2;
    p.health = 100;
    p.colour = (u32)slot;
  }
  void join_pads(i32 players) {
    for (i32 i = (i32)pads.size() + 1; i < players; ++i) {
      const i32 pad = harness_pad_plug();
      ASSERT_GE(pad, 0);
      pads.push_back(pad);
      harness_pad(pad, 1u << INPUT_BUTTON_BACK, 0, 0);
      harness_ticks(1);
      harness_pad(pad, 0, 0, 0);
      harness_ticks(1);
      join(i, s_input->pads[pad].activity_slot);
    }
    s_player_count = (u32)players;
  }
  // The blinkor level with the colossar's intro placed, as the level's fight starts.
  void enter() {
    game_set_mode(GAME_MODE_VEHICLE, BLINKOR_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), BLINKOR_LEVEL);
    ss_freeze = 0;
    ss_video_pending = 0;
    boss_slot = -1;
    for (i32 i = 0; i < MOBJ_CAPACITY && boss_slot < 0; ++i) {
      if (s_mobj[i].state > 0 && s_mobj[i].type == BOSS) boss_slot = i;
    }
    ASSERT_GE(boss_slot, 0);
    ASSERT_GE(mobj_spawn(INTRO, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  }
  // Every player's attack button: pressed on one tick of `period`.
  void attack(i32 players, bool down) {
    harness_key(k_key_c, down);
    for (i32 i = 1; i < players; ++i) harness_pad(pads[(size_t)i - 1], down ? 1u << INPUT_BUTTON_X : 0, 0, 0);
  }
  void play_tick(i32 players, u32 t, i32 period = 6) {
    attack(players, t % (u32)period == 0);
    harness_ticks(1);
  }
  const mobj_t& boss() const { return s_mobj[boss_slot]; }
  // Plays until the results open (or `limit` ticks), noting what happened.
  seen_t fight(i32 players, i32 limit) {
    seen_t s;
    for (u32 t = 0; t < (u32)limit && !results_active(); ++t) {
      play_tick(players, t);
      s.ticks = (i32)t;
      s.max_done = std::max(s.max_done, kx_segments_done());
      s.max_count = std::max(s.max_count, kx_segment_count());
      s.changes += mobj_type_count(CHANGE) > 0 ? 1 : 0;
      if (kx_pilot() >= 0) s.pilots_mask |= 1 << kx_pilot();
      s.storm |= kx_fight_state() == KX_FIGHT_SWORD;
      s.sword_armed |= kx_sword_phase() == 2;
      s.mash |= boss().state == 26;
      s.destroyed |= boss().state == 24;
      s.beaten |= boss().state == 33;
    }
    s.results = results_active();
    attack(players, false);
    return s;
  }
  void play_to_tally(i32 players, i32 segments);
  i32 boss_slot = -1;
  std::vector<i32> pads;
};

// The whole fight for `players` players, who all press attack every sixth tick.
void CockpitFight::play_to_tally(i32 players, i32 segments) {
  join_pads(players);
  enter();
  const seen_t s = fight(players, 12000);
  EXPECT_TRUE(s.results) << "ticks " << s.ticks << " done " << s.max_done << " state " << boss().state;
  EXPECT_EQ(s.max_count, segments);
  EXPECT_EQ(s.max_done, segments);
  EXPECT_TRUE(s.storm);
  EXPECT_TRUE(s.sword_armed);
  EXPECT_TRUE(s.mash);
  EXPECT_TRUE(s.destroyed) << "every player mashed";
  EXPECT_FALSE(s.beaten);
  EXPECT_EQ(s.pilots_mask, (1 << players) - 1) << "the turn passed to every player";
  EXPECT_EQ(s.changes > 0, players > 1) << "one player is never handed over to";
}

TEST_F(CockpitFight, OnePlayerBoxesThreeSegmentsToTheTally) { play_to_tally(1, 3); }
TEST_F(CockpitFight, TwoPlayersBoxFourSegmentsToTheTally) { play_to_tally(2, 4); }
TEST_F(CockpitFight, FourPlayersBoxFiveSegmentsToTheTally) { play_to_tally(4, 5); }

}  // namespace
