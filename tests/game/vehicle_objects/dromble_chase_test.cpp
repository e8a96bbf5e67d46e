// The chase boss in the sandbox on the bike level: released after 600
// frames, its lead growing as the camera falls below the bikes' pace, worn
// down by shots by the rider count and by rams, broken down for
// 600 frames before the finish request waits for the bikes to land; the
// barriers that crash a bike riding into them and reward the first bike
// jumping them, the barrier manager held back by a live convoy; replays (one
// loaded mid-breakdown), damaged records, and the chase beside the medium
// city's convoy from its starter to the next-level request, ridden at the
// keyboard.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>

#include "harness.h"
#include "input/input.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  CAR = 4,
  DROMBLE_INIT = 7,
  DROMBLE = 8,
  BOMB = 9,
  TRAP = 10,
  SLAB = 12,
  SLAB_MANAGER = 13,
  MANAGER = 219,
  MANAGER_MEDIUM = 220,
  BIKE_LEVEL = 3,
  BIKES = 5,
  OIL_TRUCK = 228,
};

class DrombleChase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    enter(1);
  }
  static void enter(i32 vehicles, i32 difficulty = 1) {
    sandbox_scene_t scene;
    scene.level = BIKE_LEVEL;
    scene.player_type = BIKES;
    scene.vehicles = vehicles;
    scene.difficulty = difficulty;
    ASSERT_TRUE(sandbox_enter(scene));
    s_game.cutscene_active = 0;
    for (u32 k = 0; k < 600 && (k == 0 || s_trovak[0].inv != 0); ++k) sandbox_run(1);
  }
  static bool live(i32 slot, i32 type) { return s_mobj[slot].state > 0 && s_mobj[slot].type == type; }
  // A boss set up in the near half of the view, out of reach of the bikes' shoves.
  static i32 boss() {
    const i32 b = sandbox_add({.type = DROMBLE, .health = 5, .y = s_mcam[0].y - 400});
    sandbox_run(1);
    return b;
  }
  static void shoot_boss(i32 b) { sandbox_shot(0, s_mobj[b].tx, s_mobj[b].fmisc1, -64); }
};

TEST_F(DrombleChase, TheStarterReleasesTheBossAfter600Frames) {
  const i32 init = sandbox_add({.type = DROMBLE_INIT});
  sandbox_run(600);
  EXPECT_TRUE(live(init, DROMBLE_INIT));
  EXPECT_EQ(sandbox_live(DROMBLE), 0);
  sandbox_run(1);
  EXPECT_FALSE(live(init, DROMBLE_INIT));
  ASSERT_EQ(sandbox_live(DROMBLE), 1);
  const i32 b = ss_boss_slot;
  ASSERT_TRUE(live(b, DROMBLE));
  EXPECT_EQ(s_mobj[b].health, 5);
  EXPECT_EQ(s_mobj[b].tz, 100.0f);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, SLAB_MANAGER), 1);
}

TEST_F(DrombleChase, AShotTakesTwoMeterPointsSharedByTheRidersAndOneAfterTheLastRiderStillTwo) {
  const struct {
    const char* name;
    i32 vehicles, out;
    f32 loss;
  } cases[] = {{"one rider", 1, 0, 2.0f}, {"four riders", 4, 0, 0.5f}, {"two riders, one out", 2, 1, 2.0f},
               {"every rider out", 1, 1, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    enter(c.vehicles);
    for (i32 k = 0; k < c.out; ++k) s_players[k].out = 1;
    const i32 b = boss();
    const f32 before = s_mobj[b].tz;
    const u32 score = player_get_level_score(0);
    shoot_boss(b);
    sandbox_run(1);
    EXPECT_FLOAT_EQ(before - s_mobj[b].tz, c.loss);
    EXPECT_EQ(s_mobj[b].misc6, 6) << "the hit flash";
    if (c.out == 0) {
      EXPECT_EQ(player_get_level_score(0) - score, 300u);
    }
  }
}

// The camera's pace (its step along the track, negative forward) against
// the same frame at the bikes' cruising pace of 14: a camera as fast or
// faster adds nothing, a slower one adds twice its shortfall below 13, so a
// stopped camera lets the boss pull 26 further ahead each frame.
TEST_F(DrombleChase, TheLeadGrowsAsTheCameraFallsBelowTheBikesCruisingPace) {
  boss();
  const std::vector<u8> start = harness_state_bytes();
  const auto lead_step = [&start](f32 pace) {
    EXPECT_TRUE(harness_state_load(start));
    s_mcam[4].y = pace;
    const f32 before = ss_boss_y;
    sandbox_walk(1);
    return ss_boss_y - before;
  };
  const f32 cruising = lead_step(-14);
  const struct {
    const char* name;
    f32 pace, more;
  } cases[] = {{"faster than the bikes", -20, 0},  {"at their pace", -14, 0}, {"a little slower", -13.5f, 1},
               {"slower", -10, 6},                 {"stopped", 0, 26},       {"backing off", 8, 42}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(lead_step(c.pace) - cruising, c.more);
  }
}

TEST_F(DrombleChase, ABoostingBikeRamsForFiveAndAPlainContactOnlyShoves) {
  const struct {
    const char* name;
    f32 dodge;
    f32 loss;
  } cases[] = {{"ram", 3.0f, 5.0f}, {"plain contact", 0.5f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    enter(1);
    const i32 b = boss();
    sandbox_run(200);
    // Bring the boss right onto the bike.
    mobj_t& m = s_mobj[b];
    trovak_t& bike = s_trovak[0];
    const f32 tz = m.tz;
    sandbox_at(sandbox_tick(), [b, c] {
      mobj_t& mm = s_mobj[b];
      trovak_t& t = s_trovak[0];
      mm.y = t.y - 20 + mm.ty;
      mm.tx = t.x;
      mm.x = t.x;
      mm.misc6 = 0;
      s_trovak[TROVAK_SLOTS].dodge_velocity = c.dodge;
    });
    const u32 score = player_get_level_score(0);
    sandbox_run(1);
    EXPECT_NEAR(tz - m.tz, c.loss, 0.01f);
    if (c.loss > 0) {
      EXPECT_EQ(player_get_level_score(0) - score, 500u);
      EXPECT_EQ(m.misc6, 6);
    } else {
      EXPECT_GT(fabsf(bike.vx), 15.0f) << "shoved aside";
    }
  }
}

// The boss bar under the boss's name plate, and the carriers' under theirs.
TEST_F(DrombleChase, TheBossAndTheCarriersShowTheirBarsUnderTheirNamePlates) {
  const struct {
    const char* name;
    i32 type;
    const char* plate;
  } cases[] = {{"the chase boss", DROMBLE, "hud/bosses/name_dromble"},
               {"an armoured carrier", 216, "hud/bosses/name_chrono_crusher"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    enter(1);
    if (c.type == DROMBLE) {
      boss();
    } else {
      sandbox_add({.type = MANAGER, .x = 1, .y = s_mcam[0].y - 1500, .vy = -2000});
    }
    // The convoy's bar shows once its carrier is near and the carriers-left text is over.
    for (u32 k = 0; k < 900 && sandbox_sprite_draws("hud/bosses/healthbar", sandbox_tick() - 1).empty(); ++k) {
      sandbox_run(1);
    }
    const i64 tick = sandbox_tick() - 1;
    EXPECT_EQ(sandbox_sprite_draws(c.plate, tick).size(), 1u);
    EXPECT_EQ(sandbox_sprite_draws("hud/bosses/healthbar", tick).size(), 1u);
  }
}

TEST_F(DrombleChase, AnEmptyMeterBreaksTheBossDownFor600FramesThenTheStageEndsOnceTheBikesAreDown) {
  const i32 b = boss();
  s_mobj[b].tz = 1.0f;
  shoot_boss(b);
  sandbox_run(1);
  ASSERT_LE(s_mobj[b].tz, 0.0f);
  u32 k = 0;
  for (; k < 1200 && ss_flag_crystal == 0; ++k) sandbox_run(1);
  EXPECT_EQ(ss_flag_crystal, 1) << "the finish request";
  EXPECT_LE(s_mobj[b].tz, 0.0f);
  EXPECT_GT(sandbox_count(sandbox_record().spawns, 222), 0) << "the breakdown's explosions";
  EXPECT_EQ(s_mobj[b].misc3, 1) << "pulled back to the bikes first";
}

TEST_F(DrombleChase, ABarrierCrashesABikeRidingIntoItAndRewardsTheFirstBikeJumpingIt) {
  enter(2);
  const struct {
    const char* name;
    f32 z;
    bool crash;
  } cases[] = {{"riding", 0, true}, {"jumping", -60, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    enter(2);
    const i32 slab = sandbox_add({.type = SLAB, .y = s_mcam[0].y - 600});
    sandbox_run(1);
    ASSERT_TRUE(live(slab, SLAB));
    const u32 score0 = player_get_level_score(0), score1 = player_get_level_score(1);
    sandbox_at(sandbox_tick(), [slab, c] {
      for (i32 k = 0; k < 2; ++k) {
        trovak_t& t = s_trovak[k];
        t.x = s_mobj[slab].x;
        t.y = s_mobj[slab].y;
        t.fmisc1 = t.fmisc2 = 0;
        t.z = c.z;
        s_trovak[k + TROVAK_SLOTS].y_offset = 0;
      }
    });
    sandbox_run(1);
    // The vehicle frame carries out a crash at once: the bike's two pieces fly.
    const i32 pieces = sandbox_count(sandbox_record().spawns, 6);
    if (c.crash) {
      EXPECT_EQ(pieces, 4) << "both bikes rode into it";
    } else {
      EXPECT_EQ(pieces, 0);
      EXPECT_EQ(s_mobj[slab].misc4, 1) << "one reward per barrier";
      EXPECT_EQ(player_get_level_score(1) - score1, 0u) << "the second bike scores nothing";
      EXPECT_EQ(player_get_level_score(0) - score0, 0u) << "the first jump of a run counts 0";
      EXPECT_EQ(s_trovak[TROVAK_SLOTS].next_fire, 119) << "the combo window opened, one frame on";
    }
  }
}

TEST_F(DrombleChase, TheBarrierManagerDropsRunsUnlessALiveConvoyHasLostFewerThanTwoCarriers) {
  const struct {
    const char* name;
    i32 difficulty;
    bool convoy, foreign;
    bool slabs;
  } cases[] = {{"no convoy", 1, false, false, true},
               {"a fresh convoy", 1, true, false, false},
               {"the convoy slot names another record", 1, false, true, true},
               {"easy", 0, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    enter(1, c.difficulty);
    const i32 mgr = sandbox_add({.type = SLAB_MANAGER});
    if (c.convoy) {
      const i32 convoy = sandbox_add({.type = MANAGER, .x = 3, .y = s_mcam[0].y - 1500});
      s_mobj[convoy].health = 3;
    }
    if (c.foreign) ss_crystal_manager_slot = mgr;
    sandbox_walk(1);
    i32 seen = 0;
    for (i32 k = 0; k < 70; ++k) {
      for (mcam_t& cam : s_mcam) cam.y -= 600;
      if (c.foreign) ss_crystal_manager_slot = mgr;
      sandbox_walk(1);
      seen += sandbox_live(SLAB);
    }
    EXPECT_EQ(seen > 0, c.slabs);
  }
}

TEST_F(DrombleChase, DamagedRecordsRunWithoutAFault) {
  const i32 b = boss();
  const i32 mgr = sandbox_add({.type = SLAB_MANAGER, .z = 3e38f});
  sandbox_run(1);
  s_mobj[b].misc7 = -12345;  // a bend state the machine has not
  s_mobj[b].misc8 = -7;
  s_mobj[mgr].ty = 3e38f;
  s_mobj[mgr].z = 3e38f;
  ss_crystal_manager_slot = 2999;
  sandbox_run(5);
  EXPECT_TRUE(live(b, DROMBLE));
}

TEST_F(DrombleChase, AChaseReplaysAndSavesToTheSameBytes) {
  enter(2);
  const i32 b = boss();
  const u32 t0 = sandbox_tick();
  for (u32 t = 0; t < 300; t += 3) sandbox_at(t0 + t, [b] { shoot_boss(b); });
  replay_check(300, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

// Loaded back in the middle of the breakdown, while the boss is pulled back
// to the bikes, the replay ends on the same finish request.
TEST_F(DrombleChase, AReplayLoadedMidBreakdownEndsOnTheSameFinishRequest) {
  enter(2);
  const i32 b = boss();
  s_mobj[b].tz = 1.0f;
  shoot_boss(b);
  sandbox_run(1);
  ASSERT_LE(s_mobj[b].tz, 0.0f);
  const u32 t0 = sandbox_tick();
  const u32 ticks = 100;
  const std::vector<u8> start = harness_state_bytes();
  sandbox_play(t0, t0 + ticks / 2);
  EXPECT_LT(s_mobj[b].tz, -40.0f) << "the halfway load falls in the breakdown";
  EXPECT_EQ(ss_flag_crystal, 0) << "before the finish request";
  ASSERT_TRUE(harness_state_load(start));
  replay_check(ticks, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  EXPECT_EQ(s_mobj[b].misc3, 1);
  EXPECT_EQ(ss_flag_crystal, 1) << "the finish request";
}

// A rider at the keyboard, as a player rides the chase: up held (riding on),
// the attack key tapped, steering under the boss (toward the road's middle
// once it is beaten) and clear of the cars and trucks coming down the road, of
// the traps on it and of where a falling bomb's mark says it lands; a barrier
// in its lane it jumps. It boosts (the dodge key with a direction) into the
// boss once the boss is in reach, and out from under a bomb about to land.
class chase_rider_t {
 public:
  u32 boosts = 0;  // boosts the bike took

  void tick(i32 boss) {
    ++tick_;
    const trovak_t& t = s_trovak[0];
    const trovak_t& companion = s_trovak[TROVAK_SLOTS];
    const mobj_t& b = s_mobj[boss];
    const bool chasing = b.state > 0 && b.type == DROMBLE && b.tz > 0;
    const f32 p = t.y + t.fmisc1 + companion.y_offset;
    f32 aim = chasing ? b.tx : 0;
    bool jump = false, bomb_below = false;
    for (const mobj_t& o : s_mobj) {
      if (o.state <= 0) continue;
      const f32 ahead = p - o.y;
      if ((o.type == CAR || o.type == OIL_TRUCK) && ahead > -100 && ahead < 900 && fabsf(o.x - aim) < 170)
        aim = o.x + (o.x > 0 ? -230.0f : 230.0f);
      if (o.type == TRAP && ahead > 0 && ahead < 700 && fabsf(o.x - aim) < 80) aim = o.x + (o.x > 0 ? -120.0f : 120.0f);
      if (o.type == BOMB && o.r > 0.5f && fabsf(o.tx - aim) < 110) aim = o.tx + (o.tx > 0 ? -150.0f : 150.0f);
      if (o.type == BOMB && o.r > 0.9f && fabsf(o.tx - t.x) < 70) bomb_below = true;
      if (o.type == SLAB && fabsf(o.x - t.x) < 150 && ahead > 90 && ahead < 300) jump = true;
    }
    const f32 off = aim - t.x;
    const bool reach = chasing && fabsf(p - b.fmisc1) < 140 && fabsf(b.tx - t.x) < 95;
    const bool boost = (reach || bomb_below) && tick_ % 2 == 0;
    if (boost && companion.dodge > 24 && t.z - 1 + companion.y_offset > -10) ++boosts;
    hold(INPUT_KEY_UP, true);
    hold(INPUT_KEY_A + ('c' - 'a'), !reach && tick_ % 8 < 4);
    hold(INPUT_KEY_RIGHT, off > 30 || (boost && off >= 0));
    hold(INPUT_KEY_LEFT, off < -30 || (boost && off < 0));
    hold(INPUT_KEY_A + ('x' - 'a'), boost);
    hold(INPUT_KEY_SPACE, jump && tick_ % 2 == 0);
  }
  void release() {
    for (u32 key = 0; key < INPUT_KEY_COUNT; ++key) hold(key, false);
  }

 private:
  void hold(u32 key, bool down) {
    if (held_[key] == down) return;
    held_[key] = down;
    harness_key(key, down);
  }
  u32 tick_ = 0;
  bool held_[INPUT_KEY_COUNT] = {};
};

// Level 4 as its script places it, the medium convoy and the chase's starter:
// the boss comes out, a rider at the keyboard wears its meter down through its
// hit box, boosting at it in reach, it breaks down, the stage ends and the
// results, closed by accept presses, ask for the next level.
TEST_F(DrombleChase, OnTheMediumCityTheChaseRunsFromItsStarterToTheNextLevelRequest) {
  sandbox_scene_t scene;
  scene.level = 4;
  scene.player_type = BIKES;
  scene.script_objects = true;
  ASSERT_TRUE(sandbox_enter(scene));
  s_game.cutscene_active = 0;
  ASSERT_EQ(sandbox_live(MANAGER_MEDIUM), 1);
  ASSERT_EQ(sandbox_live(DROMBLE_INIT), 1);
  const auto find_boss = [] {
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
      if (s_mobj[i].state > 0 && s_mobj[i].type == DROMBLE) return i;
    }
    return -1;
  };
  chase_rider_t rider;
  i32 b = -1;
  u32 k = 0;
  for (; k < 800 && b < 0; ++k) {
    rider.tick(0);
    sandbox_run(1);
    b = find_boss();
  }
  ASSERT_GE(b, 0);
  EXPECT_GE(k, 600u) << "released after 600 frames";
  const sandbox_record_t& r = sandbox_record();
  // Every sixth hit throws the boss far ahead: the rider wears it down each time it drops back into reach,
  // well before the convoy's clock would end the stage.
  for (k = 0; k < 9000 && s_mobj[b].tz > 0; ++k) {
    rider.tick(b);
    sandbox_run(1);
  }
  ASSERT_LE(s_mobj[b].tz, 0.0f) << "meter " << s_mobj[b].tz << " after " << k << " ticks";
  EXPECT_GT(rider.boosts, 0u);
  EXPECT_EQ(std::count(r.cutscenes.begin(), r.cutscenes.end(), "cs_ep4_dromble_0"), 1);
  EXPECT_EQ(ss_flag_crystal, 0);
  for (k = 0; k < 1500 && ss_flag_crystal == 0; ++k) {
    rider.tick(b);
    sandbox_run(1);
  }
  rider.release();
  EXPECT_EQ(ss_flag_crystal, 1) << "the finish request";
  EXPECT_GT(s_mobj[b].tz, -600.0f) << "asked for once the boss is back with the grounded bikes, mid-breakdown";
  EXPECT_EQ(s_mobj[b].misc3, 1);
  for (k = 0; k < 3000 && r.levels_started == 0; ++k) {
    if (results_active()) {
      ASSERT_TRUE(sandbox_close_results(600));
    }
    sandbox_run(1);
  }
  EXPECT_EQ(r.results_opened, 1);
  EXPECT_EQ(r.levels_started, 1);
}

}  // namespace
