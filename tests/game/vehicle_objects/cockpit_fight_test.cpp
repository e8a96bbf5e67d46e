// The cockpit boss fight on the blinkor level, played through key and pad
// input: one, two and four players from the colossar's transformation to the
// tally, the punches' meter table, the storm and its restore, the mash's two
// endings, replays and saves mid-fight, and damaged fight values.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "achievement/achievement.h"
#include "cutscene/cutscene.h"
#include "../vehicle/cockpit_boxer.h"
#include "harness.h"
#include "input/input.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/fight_values.h"

namespace {

enum : i32 {
  BOSS = 22,
  INTRO = 335,
  SWORD_SCENE = 336,
  CHANGE = 252,
  TALLY = 174,
  BLINKOR_LEVEL = 19,
  GENERAL_LEVEL = 29,
  EYE_SHOT = 25,
  EYE_GUNK = 104,
  LATCH = 119,  // dont_load_next_level
};

const u32 k_key_c = INPUT_KEY_A + ('c' - 'a');

// What a fight showed on its way.
struct seen_t {
  i32 max_done = 0, max_count = 0, changes = 0, pilots_mask = 0;
  bool storm = false, sword_armed = false, mash = false, destroyed = false, beaten = false, results = false;
  i32 feints_early = 0, feints_late = 0;  // frames of the feint with at most, more than a quarter filled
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
    release(1);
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
  // The blinkor level (or `level`), whose colossar intro starts the fight.
  void enter(i32 level = BLINKOR_LEVEL) {
    game_set_mode(GAME_MODE_VEHICLE, level, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), level);
    ss_freeze = 0;
    ss_video_pending = 0;
    boss_slot = -1;
    for (i32 i = 0; i < MOBJ_CAPACITY && boss_slot < 0; ++i) {
      if (s_mobj[i].state > 0 && s_mobj[i].type == BOSS) boss_slot = i;
    }
    ASSERT_GE(boss_slot, 0);
    ASSERT_EQ(mobj_type_count(INTRO), 1) << "the level's transformation";
    skip_transformation();
  }
  // Holds the skip key (Tab) until the transformation has handed over; the
  // start portrait it opens is closed as the level's own was.
  static void skip_transformation() {
    for (i32 t = 0; t < 200 && mobj_type_count(INTRO) > 0; ++t) {
      harness_key(INPUT_KEY_TAB, t >= 118);
      harness_ticks(1);
    }
    harness_key(INPUT_KEY_TAB, false);
    ASSERT_EQ(mobj_type_count(INTRO), 0) << "the transformation is skipped after its hold";
    ss_freeze = 0;
    s_game.cutscene_active = 0;
  }
  // Every player's attack button: pressed on one tick of `period`.
  void attack(i32 players, bool down) {
    harness_key(k_key_c, down);
    for (i32 i = 1; i < players; ++i) harness_pad(pads[(size_t)i - 1], down ? 1u << INPUT_BUTTON_X : 0, 0, 0);
  }
  // One tick of a boxer: attack on one tick of `period`, walk up to a boss
  // that stands off (farther than `reach`), dodge toward the side a lunging
  // boss leapt to, and step aside from a shot coming down the middle lane.
  void play_tick(i32 players, u32 t, i32 period = 6, f32 reach = 460) {
    const mobj_t& b = s_mobj[boss_slot];
    const trovak_t& c = s_trovak[0];
    const bool lunge = b.state == 14 || b.state == 15 || ((b.state == 12 || b.state == 13) && b.misc6 > 40);
    const bool lunge_left = lunge && (b.state == 12 || b.state == 14);
    const i32 step = lunge ? 0 : cockpit_boxer_shot_side();
    const bool held_left = step < 0 || (lunge_left && t % 4 < 2);
    const bool held_right = step > 0 || (lunge && !lunge_left && t % 4 < 2);
    const bool up = !lunge && b.state != 12 && b.state != 13 && c.y - b.y > (kx_sword_phase() > 0 ? 340 : reach);
    const bool hit = t % (u32)period == 0;
    harness_key(k_key_c, hit);
    harness_key(INPUT_KEY_UP, up);
    harness_key(INPUT_KEY_LEFT, held_left);
    harness_key(INPUT_KEY_RIGHT, held_right);
    const u32 pad = (hit ? 1u << INPUT_BUTTON_X : 0) | (up ? 1u << INPUT_BUTTON_DPAD_UP : 0) |
                    (held_left ? 1u << INPUT_BUTTON_DPAD_LEFT : 0) | (held_right ? 1u << INPUT_BUTTON_DPAD_RIGHT : 0);
    for (i32 i = 1; i < players; ++i) harness_pad(pads[(size_t)i - 1], pad, 0, 0);
    harness_ticks(1);
  }
  void release(i32 players) {
    attack(players, false);
    harness_key(INPUT_KEY_UP, false);
    harness_key(INPUT_KEY_LEFT, false);
    harness_key(INPUT_KEY_RIGHT, false);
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
      const bool early = kx_segments_done() * 4 <= kx_segment_count();
      if (boss().state == 22) (early ? s.feints_early : s.feints_late) += 1;
    }
    s.results = results_active();
    release(players);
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
  // Walks up without punching until the boss stands idle within reach, just
  // after a frame on which an idle boss may choose to leap. A boss that
  // recovers from a lunge can come to rest just short of the boxer's usual
  // distance, so this walk closes to within the reach it waits for.
  void close_in() {
    for (u32 t = 1; t < 4000; ++t) {
      if (boss().state == 4 && s_trovak[0].y - boss().y < 440 && boss().misc2 == -1 && s_game.frame % 30 == 21 &&
          ss_player_type == SS_PLAYER_FIRST_PERSON_V2) {
        release(1);
        return;
      }
      play_tick(1, t, 1 << 30, 420);
    }
    FAIL() << "the boss never came within reach";
  }
  // One press of a fist's key (C the left fist, space the right); the
  // meter's gain once it lands (0 when it does not within 30 ticks).
  f32 punch_once(u32 key = k_key_c) {
    const f32 before = kx_segment_meter();
    harness_key(key, true);
    harness_ticks(1);
    harness_key(key, false);
    for (i32 t = 0; t < 30 && kx_segment_meter() == before; ++t) harness_ticks(1);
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
  const seen_t s = fight(players, 40000);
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
  EXPECT_EQ(s.feints_early, 0) << "no feint until more than a quarter is filled";
  EXPECT_GT(s.feints_late, 0);
  // Each segment keeps the pilot who filled it (the bar's colour), turn after turn.
  for (i32 k = 0; k < segments; ++k) EXPECT_EQ(kx_segment_pilot[k], k % players) << k;
}

TEST_F(CockpitFight, OnePlayerBoxesThreeSegmentsToTheTally) { play_to_tally(1, 3); }
TEST_F(CockpitFight, TwoPlayersBoxFourSegmentsToTheTally) { play_to_tally(2, 4); }
TEST_F(CockpitFight, FourPlayersBoxFiveSegmentsToTheTally) { play_to_tally(4, 5); }

// The villain general's own stage boxes him as a fight from its start: with
// no tutorial beside it, his fight opens no punch practice, so a punch inside
// the combo window fills the meter and costs him health.
TEST_F(CockpitFight, TheGeneralsStageOpensNoPunchPractice) {
  enter(GENERAL_LEVEL);
  s_game.difficulty = 1;
  ready();
  EXPECT_EQ(kx_tutorial_step(), 0);
  close_in();
  const i32 health = boss().health;
  EXPECT_EQ(health, 100) << "the stage gives the general his health";
  EXPECT_EQ(punch_once(), 2);
  for (i32 t = 0; t < 20 && (lstate[0] != 0 || lstate[1] != 0); ++t) harness_ticks(1);
  ASSERT_GT(kx_combo_timer(), 0);
  EXPECT_EQ(punch_once(INPUT_KEY_SPACE), 10) << "a punch practice fills nothing inside the window";
  EXPECT_EQ(boss().health, health - 1);
}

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
    close_in();
    s_mobj[boss_slot].health = 10;  // the level's boss record carries none
    const i32 health = boss().health;
    EXPECT_EQ(punch_once(), row.outside);
    EXPECT_EQ(boss().health, health) << "outside the window the boss keeps its health";
    for (i32 t = 0; t < 20 && (lstate[0] != 0 || lstate[1] != 0); ++t) harness_ticks(1);  // the fist draws back
    ASSERT_GT(kx_combo_timer(), 0);
    EXPECT_EQ(punch_once(INPUT_KEY_SPACE), row.inside) << "the right fist, toward which the left one knocked the boss";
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
  ASSERT_TRUE(play_until([](const mobj_t&) { return kx_segments_done() == 1; }, 8000));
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
  ASSERT_TRUE(play_until([](const mobj_t&) { return kx_fight_state() == KX_FIGHT_SWORD; }, 30000));
  harness_ticks(1);
  EXPECT_EQ(ss_fog_scale, 0.75f);
  EXPECT_NE(ss_background_sprite, background);
  ASSERT_TRUE(play_until([](const mobj_t&) { return mobj_type_count(SWORD_SCENE) > 0; }, 400));
  EXPECT_EQ(kx_intermission, 1);
  // Tab held from the sword scene's start skips it only once its 120 frames of hold are over.
  harness_key(INPUT_KEY_TAB, true);
  for (i32 t = 0; t < 110; ++t) harness_ticks(1);
  EXPECT_EQ(mobj_type_count(SWORD_SCENE), 1) << "the scene is locked";
  EXPECT_EQ(kx_sword_phase(), 0);
  for (i32 t = 0; t < 20 && kx_sword_phase() != 1; ++t) harness_ticks(1);
  harness_key(INPUT_KEY_TAB, false);
  ASSERT_EQ(kx_sword_phase(), 1) << "skipped";
  EXPECT_EQ(kx_intermission, 0);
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
  for (u32 t = 0; t < 40000 && boss().state != 26; ++t) play_tick(2, t);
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
  for (u32 t = 0; t < 40000 && kx_fight_state() != KX_FIGHT_SWORD; ++t) play_tick(2, t);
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

// The eye monster's barrage: each volley throws an eye (25) into one of the
// three lanes from 10 behind the boss and 450 above it, with its gunk (104)
// under the same lane.
TEST_F(CockpitFight, TheEyeBarrageThrowsEyesAndGunkIntoTheLanes) {
  enter();
  i32 eyes = 0, gunk = 0;
  for (u32 t = 0; t < 20000 && eyes < 6; ++t) {
    const i32 before = mobj_type_count(EYE_SHOT);
    play_tick(1, t);
    if (mobj_type_count(EYE_SHOT) == before) continue;
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
      const mobj_t& e = s_mobj[i];
      if (e.state <= 0 || (e.type != EYE_SHOT && e.type != EYE_GUNK) || e.misc8 == 77) continue;
      s_mobj[i].misc8 = 77;  // seen
      if (e.type == EYE_SHOT) {
        eyes += 1;
        // Thrown at its lane's x; a shot in a slot after the boss's has already taken its first step.
        const f32 lane_x = e.x < 700 ? 400.0f : e.x < 1300 ? 1000.0f : 1600.0f;
        EXPECT_NEAR(e.x, lane_x, 20) << e.x;
        EXPECT_EQ(e.y, boss().y + 10);
        EXPECT_EQ(e.z, boss().z - 450);
      } else {
        gunk += 1;
        EXPECT_TRUE(e.x == 900 || e.x == 1000 || e.x == 1100) << e.x;
        EXPECT_GE(e.z, boss().z - 500);
        EXPECT_LE(e.z, boss().z - 400);
      }
    }
    EXPECT_EQ(kx_attack_mode(), 1) << "eyes fly only in the barrage";
  }
  EXPECT_GE(eyes, 6);
  EXPECT_GE(gunk, eyes) << "a gunk under every eye's lane";
}

// With the sword in hand a colossar that never walks up to strike leaves the
// boss weakened for 420 frames; then it is beaten without the mash.
TEST_F(CockpitFight, AWeakenedBossNotStruckIn420FramesIsBeatenWithoutTheMash) {
  enter();
  ASSERT_TRUE(play_until([](const mobj_t&) { return kx_sword_phase() == 1; }, 40000));
  release(1);
  i32 weakened = 0;
  for (i32 t = 0; t < 1500 && boss().state != 33; ++t) {
    harness_ticks(1);
    weakened += boss().state == 29 ? 1 : 0;
    ASSERT_NE(boss().state, 26) << "no strike, no mash";
  }
  EXPECT_EQ(boss().state, 33);
  EXPECT_GE(weakened, 420);
  EXPECT_LE(weakened, 425);
  for (i32 t = 0; t < 400 && !results_active(); ++t) harness_ticks(1);
  EXPECT_TRUE(results_active()) << "the tally still ends the stage";
}

// The villain general: the long-combo achievement is reported while the combo
// stands above 7, not at 7.
TEST_F(CockpitFight, TheGeneralReportsTheLongComboAchievementAboveSeven) {
  enter();
  kx_boss_kind() = 1;
  ready();
  ASSERT_NE(s_app.achievement_service, nullptr);
  const u32 before = s_app.achievement_service->commands.used;
  boss_angle_phase = 7;
  kx_combo_timer() = 40;
  harness_ticks(1);
  EXPECT_EQ(s_app.achievement_service->commands.used, before) << "a combo of 7";
  boss_angle_phase = 8;
  kx_combo_timer() = 40;
  harness_ticks(1);
  EXPECT_GT(s_app.achievement_service->commands.used, before) << "a combo of 8";
}

// The general's fireball leaves in a lane 540 above him; in the tutorial's
// dodge practice always in the middle lane.
TEST_F(CockpitFight, TheGeneralThrowsFireballsIntoTheMiddleLaneInTheDodgePractice) {
  for (const i32 step : {0, 2}) {
    SCOPED_TRACE(step);
    enter();
    kx_boss_kind() = 1;
    ready();
    kx_tutorial_step() = step;
    kx_attack_mode() = 1;  // the barrage
    i32 thrown = 0;
    for (u32 t = 1; t < 3000 && thrown < 3; ++t) {
      const i32 before = mobj_type_count(EYE_SHOT);
      play_tick(1, t, 1 << 30);
      if (mobj_type_count(EYE_SHOT) == before) continue;
      for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
        mobj_t& e = s_mobj[i];
        if (e.state <= 0 || e.type != EYE_SHOT || e.misc8 == 77) continue;
        e.misc8 = 77;
        thrown += 1;
        EXPECT_EQ(boss().state, 30) << "thrown from the throw";
        EXPECT_EQ(e.z, boss().z - 540);
        if (step == 2) {
          EXPECT_EQ(e.x, 1000.0f);
        }
      }
    }
    EXPECT_GE(thrown, 3);
    harness_reset_game();
    vehicle_state_init();
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD);
  }
}

// The tinted general fills every segment without a power sword.
TEST_F(CockpitFight, TheTintedGeneralNeverReachesTheSword) {
  enter();
  kx_boss_kind() = 2;
  bool sword = false;
  u32 t = 0;
  for (; t < 40000 && kx_segments_done() < 3; ++t) {
    play_tick(1, t);
    sword |= kx_fight_state() == KX_FIGHT_SWORD || kx_sword_phase() != 0;
  }
  ASSERT_EQ(kx_segments_done(), 3) << "the punches fill every segment";
  for (u32 end = t + 1500; t < end; ++t) {
    play_tick(1, t);
    sword |= kx_fight_state() == KX_FIGHT_SWORD || kx_sword_phase() != 0 || mobj_type_count(SWORD_SCENE) > 0;
  }
  EXPECT_FALSE(sword);
  EXPECT_FALSE(results_active());
}

// The live records of `type`, counted through the pool.
i32 live(i32 type) {
  i32 n = 0;
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) n += s_mobj[i].state > 0 && s_mobj[i].type == type ? 1 : 0;
  return n;
}

// The dragon machine fires missiles from its launch, counted two a volley;
// its defeat spawns no tally: its cutscene starts once, and one level-change
// latch holds the stage.
TEST_F(CockpitFight, TheDragonsDefeatStartsItsCutsceneOnceWithoutATally) {
  enter();
  kx_boss_kind() = 3;
  const u32 loads = s_cutscene.loads;
  bool tally = false, missiles = false;
  u32 t = 0;
  for (; t < 60000 && live(LATCH) == 0; ++t) {
    const i32 shots = kx_shots;
    play_tick(1, t);
    missiles |= boss().state == 32 && kx_shots == shots + 2;
    tally |= live(TALLY) > 0;
  }
  EXPECT_TRUE(missiles) << "two-missile volleys from the launch";
  ASSERT_EQ(live(LATCH), 1);
  EXPECT_STREQ(s_cutscene.name, "cs_ep5_doran_0");
  i32 latches = 1;
  for (u32 end = t + 600; t < end; ++t) {
    const bool held = live(LATCH) > 0;
    play_tick(1, t);
    latches += !held && live(LATCH) > 0 ? 1 : 0;
    tally |= live(TALLY) > 0;
  }
  EXPECT_FALSE(tally);
  EXPECT_EQ(latches, 1);
  EXPECT_EQ(s_cutscene.loads, loads + 1) << "the cutscene started once";
}

// The other three opponents replay to one hash across their moves, and save,
// load, save gives equal bytes mid-fight.
TEST_F(CockpitFight, TheOtherOpponentsReplayAndSaveAlike) {
  for (const i32 kind : {1, 2, 3}) {
    SCOPED_TRACE(kind);
    enter();
    kx_boss_kind() = kind;
    ready();
    replay_check(1200, [this](u32 from, u32 to) {
      for (u32 t = from; t < to; ++t) play_tick(1, t);
    });
    const std::vector<u8> bytes = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(bytes));
    EXPECT_EQ(harness_state_bytes(), bytes);
    release(1);
    harness_reset_game();
    vehicle_state_init();
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD);
  }
}

}  // namespace
