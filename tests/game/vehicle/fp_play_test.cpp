// The first-person fights in the running mode, from key and pad input: the
// desert's joint fight with one, two and three players agreeing and
// splitting, against the boss driver's scripted boss; the blinkor level's
// own fight, whose pilot boxes the real boss, powers up, punches and leaves
// the power trail, and whose last filled segment starts the storm at once;
// both replaying to one hash with a save and load halfway
// (the pilot's across the sword scene and the sword's use), damaged
// sections refused, and a load clearing the lane threats.
#include <string.h>

#include <vector>

#include "boss_driver.h"
#include "cockpit_boxer.h"
#include "input/input.h"
#include "players/players.h"
#include "projectile_fixture.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "vehicle/fp_fight.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"

namespace {

const u32 k_key_c = INPUT_KEY_A + ('c' - 'a');

class FightPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD);
  }
  void TearDown() override {
    for (u32 key : {(u32)INPUT_KEY_LEFT, (u32)INPUT_KEY_RIGHT, (u32)INPUT_KEY_UP, (u32)INPUT_KEY_DOWN,
                    (u32)INPUT_KEY_SPACE, (u32)INPUT_KEY_TAB, k_key_c}) {
      harness_key(key, false);
    }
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
  }
  // Players 1 to players - 1 on pads of their own (those not joined yet).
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
  // A fight level with the boss driver's boss in place of the level's intro.
  void enter(i32 level) {
    game_set_mode(GAME_MODE_VEHICLE, level, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), level);
    ss_freeze = 0;
    ss_video_pending = 0;
    ASSERT_TRUE(boss_driver_start(&boss));
    EXPECT_EQ(boss.slot, 0) << "the level's own boss record";
  }
  // Player i's buttons for the tick: 0 on the keyboard, the rest on their pads.
  void buttons(i32 i, bool left, bool right, bool up, bool attack) {
    if (i == 0) {
      harness_key(INPUT_KEY_LEFT, left);
      harness_key(INPUT_KEY_RIGHT, right);
      harness_key(INPUT_KEY_UP, up);
      harness_key(k_key_c, attack);
      return;
    }
    const u32 b = (left ? 1u << INPUT_BUTTON_DPAD_LEFT : 0) | (right ? 1u << INPUT_BUTTON_DPAD_RIGHT : 0) |
                  (up ? 1u << INPUT_BUTTON_DPAD_UP : 0) | (attack ? 1u << INPUT_BUTTON_X : 0);
    harness_pad(pads[(size_t)i - 1], b, 0, 0);
  }
  // What the boss objects write before the frame reads it: the boss and the
  // lane threats, rebuilt every frame.
  void boss_frame(u32 t) {
    boss.ahead = 300 + (f32)(t % 200) * 5;
    boss.state = t % 150 < 20 ? 8 : 2;
    boss_driver_tick(&boss);
    s_mobj[boss.slot].misc2 = -1;  // the blinkor's own script lets the pilot in
    const i32 near = (i32)boss.ahead;
    ss_lane_threat[0] = t % 90 < 45 ? near : 10000;
    ss_lane_threat[1] = t % 60 < 40 ? near : 10000;
    ss_lane_threat[2] = t % 90 >= 45 ? near : 10000;
  }
  // The blinkor level with its own fight: the colossar's transformation runs.
  void enter_blinkor() {
    game_set_mode(GAME_MODE_VEHICLE, 19, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), 19);
    ASSERT_EQ(mobj_type_count(MOBJ_TYPE_COLOSSAR_INTERMISSION), 1) << "the level's transformation";
  }
  // One tick of slot 0 boxing the real boss with the attack key on one tick of `period`.
  static void box(u32 t, u32 period, bool walk = true) {
    const cockpit_boxer_keys_t k = cockpit_boxer_keys(t, period);
    harness_key(INPUT_KEY_TAB, k.skip);
    harness_key(k_key_c, k.attack);
    harness_key(INPUT_KEY_UP, walk && k.up);
    harness_key(INPUT_KEY_LEFT, k.left);
    harness_key(INPUT_KEY_RIGHT, k.right);
    harness_ticks(1);
  }
  // Boxes until the fight stands ready; the ticks it took.
  static u32 box_to_ready() {
    u32 t = 0;
    for (; t < 2000 && !fight_ready(); ++t) box(t, 6);
    EXPECT_TRUE(fight_ready()) << "the transformation skipped and the start portrait closed";
    return t;
  }
  // The fight under way: the boss stands idle and lets the pilot in, nothing frozen.
  static bool fight_ready() {
    const i32 b = ss_boss_slot;
    return b >= 0 && b < MOBJ_CAPACITY && s_mobj[b].type == MOBJ_TYPE_BOSS_BLINKOR_V2 && s_mobj[b].state == 4 &&
           s_mobj[b].misc2 == -1 && ss_freeze == 0 && !s_game.cutscene_active &&
           ss_player_type == SS_PLAYER_FIRST_PERSON_V2;
  }
  boss_driver_t boss;
  std::vector<i32> pads;
};

TEST_F(FightPlay, InTheDesertEveryPlayersVoteMeetsAndTheFightReplays) {
  for (i32 n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    join_pads(n);
    enter(18);
    ASSERT_EQ(ss_player_type, SS_PLAYER_FIRST_PERSON);
    ASSERT_EQ(trovak_count_active(), n);

    // All hold left under a threat in the middle lane: a side step; the last
    // one alone holding right splits the vote instead.
    ss_boss_fight_stage = 0;
    for (i32 i = 0; i < n; ++i) buttons(i, true, false, false, false);
    boss_frame(0);
    harness_ticks(1);
    EXPECT_EQ(ss_dodge_left, 1);
    EXPECT_EQ(ss_fp_commands[n - 1].command, FP_COMMAND_LEFT);
    if (n > 1) {
      buttons(n - 1, false, true, false, false);
      boss_frame(1);
      harness_ticks(1);
      EXPECT_EQ(ss_dodge_left + ss_dodge_right, 0) << "split";
      EXPECT_EQ(ss_fp_any_left, 1);
    }
    for (i32 i = 0; i < n; ++i) buttons(i, false, false, false, false);
    boss_frame(2);
    harness_ticks(1);  // the keys' releases seen, so that the start holds none

    const i32 players = n;
    replay_check(400, [this, players](u32 from, u32 to) {
      for (u32 t = from; t < to; ++t) {
        for (i32 i = 0; i < players; ++i) {
          const u32 u = t + (u32)i * 7;  // the players a little out of step
          buttons(i, u % 80 < 20, u % 80 >= 50 && u % 80 < 60, t % 120 < 50, u % 33 < 4);
        }
        boss_frame(t);
        harness_ticks(1);
      }
    });
    const std::vector<u8> bytes = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(bytes));
    EXPECT_EQ(harness_state_bytes(), bytes);
    for (i32 i = 0; i < n; ++i) buttons(i, false, false, false, false);
    harness_ticks(1);
  }
}

// The blinkor level's own fight, from keys alone: the transformation skipped
// with Tab held, the boss boxed until landed punches have filled the power
// meter, then Up tapped twice and held powers up, C punches the left fist and
// the powered fist drawing back with the meter full leaves the power trail;
// boxed on into the storm, the fight replays across the sword scene and the
// sword's use.
TEST_F(FightPlay, OnTheBlinkorLevelThePilotPowersUpPunchesAndTheSwordReplays) {
  enter_blinkor();
  u32 t = box_to_ready();
  ASSERT_EQ(ss_player_type, SS_PLAYER_FIRST_PERSON_V2);
  ASSERT_EQ(ss_pilot_slot, 0);
  for (u32 end = t + 6000; t < end && kx_roar_meter() < 100; ++t) box(t, 6);
  ASSERT_EQ(kx_roar_meter(), 100) << "filled by landed punches";

  // Hands off (steps aside only) until the fists are back and the boss lets the pilot in again.
  for (u32 calm = 0; calm < 2000 && !(calm >= 40 && fight_ready() && lstate[0] == 0 && lstate[1] == 0); ++calm, ++t) {
    box(t, 0, false);
  }
  ASSERT_TRUE(fight_ready());
  ASSERT_EQ(ss_powered, 0);
  // Up tapped twice and held: powered, the walk doubled.
  const bool ups[] = {true, false, false, true, true, true};
  for (bool up : ups) {
    buttons(0, false, false, up, false);
    harness_ticks(1);
  }
  EXPECT_EQ(ss_powered, 1);
  EXPECT_EQ(s_trovak[2].vy, 2.0f);
  // C punches the left fist.
  buttons(0, false, false, true, true);
  harness_ticks(1);
  EXPECT_EQ(ss_punch_left, 1);
  buttons(0, false, false, true, false);
  harness_ticks(1);
  EXPECT_NE(lstate[0], 0) << "the left fist's punch";
  for (i32 k = 0; k < 120 && s_trovak[9].inv <= 0; ++k) harness_ticks(1);
  EXPECT_GT(s_trovak[9].inv, 0) << "the power trail";
  EXPECT_EQ(kx_roar_meter(), 0) << "the trail spends the meter";
  buttons(0, false, false, false, false);
  harness_ticks(1);

  for (u32 end = t + 30000; t < end && kx_fight_state() != KX_FIGHT_SWORD; ++t) box(t, 6);
  ASSERT_EQ(kx_fight_state(), KX_FIGHT_SWORD) << "every segment filled";
  bool sword = false;  // the sword in use in the second half
  replay_check(600, [&sword](u32 from, u32 to) {
    for (u32 u = from; u < to; ++u) {
      box(u, 6);
      sword |= u >= 300 && kx_sword_phase() == 2;
    }
  });
  EXPECT_TRUE(sword);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

// The punch that fills the last segment starts the power sword's storm at
// once, whatever the boss is doing (it reels from that punch).
TEST_F(FightPlay, TheStormStartsOnTheFrameTheLastSegmentFills) {
  enter_blinkor();
  u32 t = box_to_ready();
  for (u32 end = t + 30000; t < end && kx_segments_done() < kx_segment_count(); ++t) box(t, 6);
  ASSERT_EQ(kx_segments_done(), kx_segment_count()) << "every segment filled";
  EXPECT_EQ(kx_fight_state(), KX_FIGHT_SWORD);
}

// A damaged value of the fight's members is refused with the state as it was.
TEST_F(FightPlay, SectionsWithAPilotSwordStepOrSwordTableOutOfRangeAreRefused) {
  enter_blinkor();
  box_to_ready();
  const struct {
    i32* member;
    i32 bad;
  } cases[] = {{&ss_pilot_slot, 6}, {&ss_sword_step, 4}, {&ss_sword_table, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad);
    const u32 mark = 0x7A5A1DE5u;
    const i32 kept = *c.member;
    memcpy(c.member, &mark, 4);
    std::vector<u8> bad = harness_state_bytes();
    *c.member = kept;
    const std::vector<u8> before = harness_state_bytes();
    size_t at = 0;
    while (at + 4 <= bad.size() && memcmp(bad.data() + at, &mark, 4) != 0) ++at;
    ASSERT_LT(at + 4, bad.size());
    memcpy(bad.data() + at, &c.bad, 4);
    EXPECT_FALSE(harness_state_load(bad));
    EXPECT_EQ(harness_state_bytes(), before);
    EXPECT_EQ(*c.member, kept);
  }
}

TEST_F(FightPlay, ALoadClearsTheLaneThreatsOnEveryMachine) {
  enter(18);
  const std::vector<u8> bytes = harness_state_bytes();
  ss_lane_threat[0] = 5, ss_lane_threat[1] = 6, ss_lane_threat[2] = 7;
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(ss_lane_threat[0], 10000);
  EXPECT_EQ(ss_lane_threat[1], 10000);
  EXPECT_EQ(ss_lane_threat[2], 10000);
  ss_lane_threat[1] = 6;
  game_set_mode(GAME_MODE_VEHICLE, 19, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  EXPECT_EQ(ss_lane_threat[1], 10000) << "and a level start";
}

}  // namespace

namespace {

// The hold of an attack vote outlasts the button, so a machine that loads the
// state mid-hold must vote as the one that wrote it.
TEST_F(FightPlay, AnAttackVotesHoldSurvivesASaveAndLoad) {
  enter(18);
  buttons(0, false, false, false, true);
  boss_frame(0);
  harness_ticks(1);
  buttons(0, false, false, false, false);
  for (u32 t = 1; t < 3; ++t) boss_frame(t), harness_ticks(1);
  ASSERT_EQ(ss_fp_commands[0].command, FP_COMMAND_ATTACK);
  const std::vector<u8> mid_hold = harness_state_bytes();
  for (u32 t = 3; t < 23; ++t) boss_frame(t), harness_ticks(1);
  ASSERT_EQ(ss_fp_commands[0].command, FP_COMMAND_NONE) << "the hold ran out";
  ASSERT_TRUE(harness_state_load(mid_hold));
  boss_frame(3);
  harness_ticks(1);
  EXPECT_EQ(ss_fp_commands[0].command, FP_COMMAND_ATTACK) << "still held after the load";
}

}  // namespace

namespace {

// The developer window of the pilot's fight is text only: with the debug
// level up the fight runs on as before.
TEST_F(FightPlay, TheDeveloperWindowShowsTheFistsWithoutChangingTheFight) {
  enter_blinkor();
  box_to_ready();
  const std::vector<u8> start = harness_state_bytes();
  const auto run = [] {
    for (u32 t = 0; t < 30; ++t) box(t, 10);
    harness_key(k_key_c, false);
    harness_ticks(1);
  };
  run();
  const std::vector<u8> plain = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(start));
  ss_debug_level = 1;
  run();
  ss_debug_level = 0;
  EXPECT_EQ(harness_state_bytes(), plain);
}

}  // namespace
