// The older cockpit duels on their stages, played through the keyboard: the
// fly-in and the walk up, punches through the cockpit's fists, the cockpit
// phase below half health, the sword drawn by a knock-back that leaves the
// boss low, its strike and the tally; the health steps of the fists; replays
// and saves mid-duel; damaged records; the cockpit boss's set-up.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "input/input.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/bullets.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/fight_values.h"

namespace {

enum : i32 {
  BOSS_INIT = 21,
  COCKPIT_BOSS = 22,
  GENERAL_V2 = 23,
  GENERAL = 94,
  SERRAKAR = 95,
  VEXORA = 97,
  TALLY = 174,
  TRANSFORMATION = 335,
  TRAIL = 28,
  EYE = 24,
  EYE_FAST = 26,
  BRANNOC_LEVEL = 29,
  VEXORA_LEVEL = 30,
  KNOCKED = 4,
  INTERLUDE = 12,
};

const u32 k_key_c = INPUT_KEY_A + ('c' - 'a');

// What a duel showed on its way.
struct seen_t {
  bool cockpit_phase = false, sword = false, struck = false, tally = false, results = false;
  bool trail = false;
  i32 ticks = 0;
};

class CockpitDuels : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    players_reset();
    player_t& p = s_players[0];
    p.joined = 1;
    p.device = PLAYER_DEVICE_KEYBOARD;
    p.input_active = 1;
    p.lives = 2;
    p.health = 100;
  }
  void TearDown() override {
    release();
    harness_reset_game();
    vehicle_state_init();
    players_reset();
  }
  // A duel's stage, its boss record's type changed to `type` when one is
  // given. The general's stage (level 29) places the newer cockpit boss: its
  // record becomes the animated duel (or `type`), and the colossar's
  // transformation, which hands over to the newer boss only, is taken away.
  void enter(i32 level, i32 type = 0) {
    game_set_mode(GAME_MODE_VEHICLE, level, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), level);
    slot = -1;
    for (i32 i = 0; i < MOBJ_CAPACITY && slot < 0; ++i) {
      const i32 t = s_mobj[i].type;
      if (s_mobj[i].state > 0 && (t == GENERAL_V2 || t == GENERAL || t == SERRAKAR || t == VEXORA)) slot = i;
      if (s_mobj[i].state > 0 && t == COCKPIT_BOSS && level == BRANNOC_LEVEL) slot = i, type = type ? type : GENERAL_V2;
    }
    ASSERT_GE(slot, 0);
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
      if (s_mobj[i].state > 0 && s_mobj[i].type == TRANSFORMATION) mobj_clear(i);
    }
    s_game.cutscene_active = 0;
    video_seen = ss_video_pending != 0 ? ss_intro_video_kind : 0;
    ss_video_pending = 0;
    if (type != 0) boss().type = type, boss().state = 1, video_seen = 0;  // its first frame again, as `type`
    boss_type = boss().type;
  }
  mobj_t& boss() const { return s_mobj[slot]; }
  bool alive() const { return boss().state > 0 && boss().type == boss_type; }
  // One tick of a boxer who presses attack on one tick of `period`; the
  // video a duel asks for plays to its end at once.
  // A boxer steps left from the general's eyes as they charge.
  void play_tick(u32 t, u32 period = 6) {
    bool eye = false;
    for (const mobj_t& e : s_mobj) {
      const f32 gap = s_trovak[0].y - e.y;
      eye |= e.state == 4 && (e.type == EYE || e.type == EYE_FAST) && gap > 0 && gap < 900;
    }
    harness_key(k_key_c, t % period == 0);
    harness_key(INPUT_KEY_LEFT, eye);
    harness_ticks(1);
    video_seen = ss_video_pending != 0 ? ss_intro_video_kind : 0;
    ss_video_pending = 0;
  }
  void release() {
    harness_key(k_key_c, false);
    harness_key(INPUT_KEY_LEFT, false);
  }
  i32 slot = -1, boss_type = 0;
  i32 video_seen = 0;  // the video the last tick asked for, 0 none
};

// The steps a boss's health may take: a light hit (5, or to 1 from 5 or less),
// a heavy hit (10, or to 1), either one taking it below 13 with 7 more, the
// sword's strike (12), and the raise to 5 as the sword is drawn.
bool fair_step(i32 from, i32 to) {
  const i32 d = from - to;
  if (to == 5 && from < 5) return true;    // the sword drawn
  if (to == 1 && from <= 10) return true;  // a hit held at 1
  return d == 5 || d == 10 || d == 12 || d == 17;
}

struct duel_row_t {
  CockpitDuels* fixture;
  i32 level, type;  // type 0 keeps the stage's boss
  bool videos;      // the duel asks for the intro and the sword videos
};

// A duel boxed from its stage's start to the results: the fly-in, the
// cockpit phase below 50, the sword drawn by a low knock-back, its strike and
// the tally, the health only ever stepping as the fists and the sword allow.
void box_to_results(const duel_row_t& r) {
  CockpitDuels& f = *r.fixture;
  f.enter(r.level, r.type);
  bool intro_video = f.video_seen == 1, sword_video = false;
  seen_t s;
  i32 h = f.boss().health;
  for (u32 t = 0; t < 20000 && !results_active(); ++t) {
    f.play_tick(t);
    intro_video |= f.video_seen == 1;
    sword_video |= f.video_seen == 2;
    s.cockpit_phase |= kx_fight_phase == 1;
    s.sword |= kx_sword_phase() > 0;
    s.struck |= kx_mash_glow > 0;
    s.trail |= mobj_type_count(TRAIL) > 0;
    s.tally |= mobj_type_count(TALLY) > 0;
    if (f.alive() && f.boss().health != h) {
      EXPECT_TRUE(fair_step(h, f.boss().health)) << h << " to " << f.boss().health;
      if (kx_sword_phase() == 0) {
        EXPECT_GT(f.boss().health, 0) << "the fists alone never finish it";
      }
      h = f.boss().health;
    }
    s.ticks = (i32)t;
  }
  f.release();
  EXPECT_TRUE(results_active()) << "ticks " << s.ticks << " health " << h << " state " << f.boss().state;
  EXPECT_TRUE(s.cockpit_phase);
  EXPECT_TRUE(s.sword) << "a knock-back that left it low drew the sword";
  EXPECT_TRUE(s.struck) << "the sword's strike finished it";
  EXPECT_TRUE(s.trail) << "its charges left afterimages";
  EXPECT_TRUE(s.tally);
  EXPECT_LE(h, 0);
  EXPECT_FALSE(f.alive()) << "and it left nothing of itself behind";
  EXPECT_EQ(intro_video, r.videos) << "the colossar's intro video";
  EXPECT_EQ(sword_video, r.videos);
}

TEST_F(CockpitDuels, TheGeneralsAnimatedDuelIsBoxedToTheResults) {
  box_to_results({this, BRANNOC_LEVEL, 0, true});
}
TEST_F(CockpitDuels, TheSwordswomanIsBoxedToTheResults) { box_to_results({this, VEXORA_LEVEL, 0, false}); }
TEST_F(CockpitDuels, TheGeneralIsBoxedToTheResults) { box_to_results({this, VEXORA_LEVEL, GENERAL, true}); }
TEST_F(CockpitDuels, TheDragonMachineIsBoxedToTheResults) {
  box_to_results({this, VEXORA_LEVEL, SERRAKAR, false});
}

// Impacts the fists leave at the boss's front: two light hits and, the third
// in the same frame, the heavy one that knocks the boss back; once it is
// knocked back, impacts no longer count. A drop below 13 takes 7 more.
TEST_F(CockpitDuels, ImpactsInOneFrameAllCountAndADropBelow13TakesSevenMore) {
  enter(VEXORA_LEVEL);
  for (u32 t = 0; t < 3000 && boss().state != 3; ++t) play_tick(t, 1u << 30);
  ASSERT_EQ(boss().state, 3);
  const auto impacts = [this](i32 n) {
    for (i32 k = 0; k < n; ++k) {
      bullet_fire(BULLET_SIGNAL, 0, boss().x + 10, boss().y + 120, -500, 0, 0, 0, 0.05f, -1);
    }
  };
  boss().health = 100;
  impacts(3);
  harness_ticks(1);
  EXPECT_EQ(boss().health, 80);
  EXPECT_EQ(boss().state, KNOCKED) << "the third is the heavy hit";
  impacts(1);
  harness_ticks(1);
  EXPECT_EQ(boss().health, 80) << "a knocked-back boss takes no impacts";
  for (u32 t = 0; t < 3000 && boss().state != 3; ++t) play_tick(t, 1u << 30);
  ASSERT_EQ(boss().state, 3);
  boss().health = 15;  // in the cockpit phase already
  kx_fight_phase = kx_fight_phase_prev = 1;
  boss().misc7 = 0;
  boss().misc8 = 0;
  impacts(1);
  harness_ticks(1);
  EXPECT_EQ(boss().health, 3) << "15 - 5 is below 13: 7 more";
  EXPECT_EQ(boss().state, INTERLUDE);
  EXPECT_EQ(boss().misc2, KNOCKED) << "the interlude resumes as a knock-back";
}

// The general's duel replays to one hash across its walk, pauses with eyes
// and the cockpit phase, and save, load, save gives equal bytes mid-duel.
TEST_F(CockpitDuels, TheDuelReplaysAndSavesAlikeMidFight) {
  enter(BRANNOC_LEVEL);
  for (u32 t = 0; t < 600; ++t) play_tick(t);
  replay_check(1400, [this](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) play_tick(t);
  });
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

// Damaged records and values run without a fault: a state no duel has, a
// resume state out of range, a side of 7, a huge shudder count, a pose of 9
// and a pose counter below 0; a boss slot past the pool is refused on load.
TEST_F(CockpitDuels, DamagedDuelsRunAndABossSlotPastThePoolIsRefused) {
  for (const i32 level : {BRANNOC_LEVEL, VEXORA_LEVEL}) {
    SCOPED_TRACE(level);
    enter(level);
    for (u32 t = 0; t < 500; ++t) play_tick(t);
    boss().state = 77;
    boss().misc2 = 99;
    boss().misc3 = 7;
    boss().misc8 = 1 << 30;
    const bool general = level == BRANNOC_LEVEL;
    if (general) kx_boss_pose = 9, ss_hit_ring_cooldown = -5;
    for (u32 t = 0; t < 300; ++t) play_tick(t);
    EXPECT_TRUE(alive());
    EXPECT_GE(boss().state, 2);
    EXPECT_LE(boss().state, 13);
    EXPECT_LE(boss().misc3, 1);
    EXPECT_GE(kx_boss_pose, 0);
    EXPECT_LE(kx_boss_pose, 6);
    const std::vector<u8> good = harness_state_bytes();
    ss_boss_slot = 4000;
    const std::vector<u8> bad = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(good));
    EXPECT_FALSE(harness_state_load(bad)) << "a boss slot past 2999";
    EXPECT_EQ(harness_state_bytes(), good) << "the refused state changed nothing";
    for (u32 t = 0; t < 100; ++t) play_tick(t);
    harness_reset_game();
    vehicle_state_init();
  }
}

// The cockpit boss's set-up: a whole kind 0 to 3 in vz names the boss and the
// record becomes the cockpit boss from the next frame; any other vz waits.
TEST_F(CockpitDuels, BossInitHandsAWholeKindToTheCockpitBossAndWaitsOnAnyOther) {
  struct row_t {
    f32 vz;
    bool handed;
  };
  enter(VEXORA_LEVEL);
  mobj_clear(slot);
  for (const row_t& r : {row_t{0, true}, row_t{1, true}, row_t{2, true}, row_t{3, true}, row_t{1.5f, false},
                         row_t{4, false}, row_t{-1, false}}) {
    SCOPED_TRACE(r.vz);
    kx_boss_kind() = 9;
    const i32 s = mobj_spawn(BOSS_INIT, 0, 0, -2000, 0, 0, 0, r.vz, 0);
    ASSERT_GE(s, 0);
    harness_ticks(3);
    EXPECT_EQ(s_mobj[s].type, r.handed ? COCKPIT_BOSS : BOSS_INIT);
    EXPECT_EQ(kx_boss_kind(), r.handed ? (i32)r.vz : 9);
    EXPECT_EQ(s_mobj[s].vz, r.handed ? 0.0f : r.vz);
    mobj_clear(s);
  }
}

}  // namespace
