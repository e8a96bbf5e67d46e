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
  // The blinkor level, whose colossar intro starts the fight.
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
    ASSERT_EQ(mobj_type_count(INTRO), 1) << "the level's transformation";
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
  // Ticks without input until the boss stands idle with the pilot in the first-person view.
  void ready() {
    for (i32 t = 0; t < 800; ++t) {
      if (boss().state == 4 && boss().misc2 == -1 && ss_player_type == SS_PLAYER_FIRST_PERSON_V2) return;
      harness_ticks(1);
    }
    FAIL() << "the fight never stood ready";
  }
  // One press of attack; the meter's gain once it lands (0 when it does not within 60 ticks).
  f32 punch_once() {
    const f32 before = kx_segment_meter();
    attack(1, true);
    harness_ticks(1);
    attack(1, false);
    for (i32 t = 0; t < 60 && kx_segment_meter() == before; ++t) harness_ticks(1);
    return kx_segment_meter() - before;
  }
  // Plays the one-player fight on until `done` holds (at most `limit` ticks).
  bool play_until(bool (*done)(const mobj_t&), i32 limit) {
    for (u32 t = 0; t < (u32)limit; ++t) {
      if (done(boss())) return true;
      play_tick(1, t);
    }
    return done(boss());
  }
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
  // Each segment keeps the pilot who filled it (the bar's colour), turn after turn.
  for (i32 k = 0; k < segments; ++k) EXPECT_EQ(kx_segment_pilot[k], k % players) << k;
}

TEST_F(CockpitFight, OnePlayerBoxesThreeSegmentsToTheTally) { play_to_tally(1, 3); }
TEST_F(CockpitFight, TwoPlayersBoxFourSegmentsToTheTally) { play_to_tally(2, 4); }
TEST_F(CockpitFight, FourPlayersBoxFiveSegmentsToTheTally) { play_to_tally(4, 5); }

// A punch outside the combo window fills 5 on difficulty 0 and 2 above; the
// next one inside the window fills 12 or 10 and costs the boss 1 health; the
// window's end shows and scores 150 per punch of the combo.
TEST_F(CockpitFight, APunchInsideTheComboWindowFillsMoreAndTheComboScores) {
  const struct {
    i32 difficulty;
    f32 outside, inside;
  } rows[] = {{0, 5, 12}, {1, 2, 10}, {2, 2, 10}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.difficulty);
    enter();
    s_game.difficulty = row.difficulty;
    ready();
    s_mobj[boss_slot].health = 10;  // the level's boss record carries none
    const i32 health = boss().health;
    EXPECT_EQ(punch_once(), row.outside);
    EXPECT_EQ(boss().health, health) << "outside the window the boss keeps its health";
    for (i32 t = 0; t < 20; ++t) harness_ticks(1);  // the fist draws back; still inside the window
    ASSERT_GT(kx_combo_timer(), 0);
    EXPECT_EQ(punch_once(), row.inside);
    EXPECT_EQ(boss().health, health - 1);
    EXPECT_EQ(boss_angle_phase, 1.0f) << "the combo";
    const u32 score = s_players[0].score_total;
    for (i32 t = 0; t < 60 && boss_angle_phase > 0; ++t) harness_ticks(1);
    EXPECT_EQ(boss_angle_phase, 0.0f);
    EXPECT_EQ(s_players[0].score_total - score, 150u);
    harness_reset_game();
    vehicle_state_init();
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD);
  }
}

// One player: no pilot change when a segment fills, the shields refilled;
// a player who joins mid-fight raises the segment count, which never falls.
TEST_F(CockpitFight, OnePlayerKeepsTheTurnAndALateJoinerAddsASegment) {
  enter();
  ready();
  ASSERT_TRUE(play_until([](const mobj_t&) { return kx_segments_done() == 1; }, 3000));
  for (i32 t = 0; t < 200; ++t) {
    harness_ticks(1);
    EXPECT_EQ(mobj_type_count(CHANGE), 0);
  }
  EXPECT_EQ(kx_pilot(), 0);
  EXPECT_EQ(boss().fmisc1, 2.0f) << "the shields refilled";
  EXPECT_EQ(kx_segment_count(), 3);
  join_pads(3);  // two more: 3 / 2 + 3
  harness_ticks(1);
  EXPECT_EQ(kx_segment_count(), 4);
  s_players[2].joined = 0;
  harness_ticks(1);
  EXPECT_EQ(kx_segment_count(), 4) << "never shrinks";
}

// The storm: the banner from its 31st frame, the level's fog, background and
// colour stormy and back once the sword scene has ended, the boss 2000 ahead.
TEST_F(CockpitFight, TheStormSwapsTheLevelLookAndTheSwordSceneRestoresIt) {
  enter();
  ready();
  const f32 fog = ss_fog_scale;
  const i32 background = ss_background_sprite;
  const u32 colour = ss_level_color;
  ASSERT_TRUE(play_until([](const mobj_t&) { return kx_fight_state() == KX_FIGHT_SWORD; }, 6000));
  harness_ticks(1);
  EXPECT_EQ(ss_fog_scale, 0.75f);
  EXPECT_NE(ss_background_sprite, background);
  ASSERT_TRUE(play_until([](const mobj_t&) { return mobj_type_count(SWORD_SCENE) > 0; }, 400));
  EXPECT_EQ(kx_intermission, 1);
  ASSERT_TRUE(play_until([](const mobj_t&) { return kx_sword_phase() == 1; }, 400));
  harness_ticks(2);
  EXPECT_EQ(ss_fog_scale, fog);
  EXPECT_EQ(ss_background_sprite, background);
  EXPECT_EQ(ss_level_color, colour);
  EXPECT_EQ(kx_fight_state(), KX_FIGHT_NORMAL);
  EXPECT_LT(boss().y, s_trovak[0].y - 1500) << "put far ahead, then walking in";
}

// A mash with fewer completions than players leaves the boss beaten; the
// tally still ends the stage.
TEST_F(CockpitFight, AMashOneShortLeavesTheBossBeatenAndTheTallyStillComes) {
  join_pads(2);
  enter();
  for (u32 t = 0; t < 12000 && boss().state != 26; ++t) play_tick(2, t);
  ASSERT_EQ(boss().state, 26);
  // Only the keyboard player mashes.
  for (u32 t = 0; t < 1500 && boss().state == 26; ++t) play_tick(1, t, 3);
  EXPECT_EQ(kx_mash_result(), 2) << "one completed";
  EXPECT_EQ(boss().state, 33);
  for (u32 t = 0; t < 1500 && !results_active(); ++t) harness_ticks(1);
  EXPECT_TRUE(results_active());
}

// Replays across punches, a turn and the storm, and save, load, save equal mid-turn, mid-storm and mid-mash.
TEST_F(CockpitFight, TheFightReplaysAndSavesAlikeMidTurnMidStormAndMidMash) {
  join_pads(2);
  enter();
  ready();
  replay_check(900, [this](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) play_tick(2, t);
  });
  const auto same_after_load = [] {
    const std::vector<u8> bytes = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(bytes));
    EXPECT_EQ(harness_state_bytes(), bytes);
  };
  same_after_load();
  for (u32 t = 0; t < 12000 && kx_fight_state() != KX_FIGHT_SWORD; ++t) play_tick(2, t);
  ASSERT_EQ(kx_fight_state(), KX_FIGHT_SWORD);
  harness_ticks(40);
  same_after_load();
  for (u32 t = 0; t < 3000 && boss().state != 26; ++t) play_tick(2, t);
  ASSERT_EQ(boss().state, 26);
  harness_ticks(30);
  same_after_load();
  replay_check(300, [this](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) play_tick(2, t, 3);
  });
}

// Fight values out of range in the vehicle records load and play without a
// fault; a pilot slot outside the table refuses the section and changes nothing.
TEST_F(CockpitFight, DamagedFightValuesAreHeldAndABadPilotIsRefused) {
  enter();
  ready();
  const struct {
    i32 count, done, kind;
  } rows[] = {{0, 0, 0}, {99, 2, 1}, {3, 9, 9}, {-5, -7, -1}, {6, 6, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    kx_segment_count() = row.count;
    kx_segments_done() = row.done;
    kx_boss_kind() = row.kind;
    kx_segment_pilot[0] = 99;
    ASSERT_TRUE(harness_state_load(harness_state_bytes()));
    for (u32 t = 0; t < 120; ++t) play_tick(1, t);
    EXPECT_GE(kx_segment_count(), 3);
    EXPECT_LE(kx_segment_count(), 6);
    EXPECT_GE(kx_segments_done(), 0);
    EXPECT_LE(kx_segments_done(), kx_segment_count());
  }
  const std::vector<u8> good = harness_state_bytes();
  ss_pilot_slot = 7;
  const std::vector<u8> bad = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(good));
  EXPECT_FALSE(harness_state_load(bad));
  EXPECT_EQ(harness_state_bytes(), good);
}

// Both fists landing in one frame both count (the first outside the combo
// window, the second inside the window the first opened), and neither counts
// again while it rests at the boss's front.
TEST_F(CockpitFight, BothFistsInOneFrameBothCountAndNeitherTwice) {
  enter();
  s_game.difficulty = 0;
  ready();
  harness_ticks(60);  // the boss walks up to the colossar
  const f32 before = kx_segment_meter();
  for (i32 k = 0; k < 2; ++k) {
    lstate[k] = 2;  // both fists at the end of a thrust, as a powered double punch leaves them
    lfy[k] = -30;
    ss_fist_speed[k] = 0.001f;
  }
  harness_ticks(1);
  EXPECT_EQ(kx_segment_meter() - before, 5.0f + 12.0f);
  const f32 after = kx_segment_meter();
  harness_ticks(3);
  EXPECT_EQ(kx_segment_meter(), after) << "a resting fist lands once";
}

}  // namespace
