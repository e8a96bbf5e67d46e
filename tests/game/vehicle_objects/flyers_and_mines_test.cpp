// Flyers, running mines and the elevator ships in the sandbox: the strafing
// flyer's sideways move (also with its start at its target) and return, the
// waypoint flyer that no hit destroys, a mine rammed into a vehicle scoring
// for the last hitter, the ships' sweep by difficulty, their beam stunning a
// machine, their fall when four
// of the base's nodes die, the manager's waves 2 to 7 and back to 2 on a
// stand-in host, hostile records, and the scenes replayed and saved.
#include <gtest/gtest.h>

#include <math.h>

#include <set>
#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"

namespace {

enum : i32 {
  LASER_DRILL = 264,
  STRAFER = 267,
  SHIP = 268,
  MANAGER = 269,
  WAYPOINT_FLYER = 270,
  MINE = 271,
  MINE_2 = 375,
  FOLLOWER = 322,
  REPORTER = 324,
  HOST = 20,  // the elevator ring is not in the game yet: an inert record stands in for it
  RING_OF_FIRE = 262,
  GRELL_MISSILE = 191,
};

class FlyersAndMines : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    waypoints_reset();
    // A straight run of 8 waypoints towards the players, 20 frames a segment.
    for (i32 i = 0; i < 8; ++i) {
      const f32 pos[3] = {0, -20.0f * (f32)i, 0}, bez[3] = {0, 0, 0};
      waypoint_define(i, 1, 0, 0.05f, pos, bez);
    }
    waypoint_set_define(0, 0, 7);
  }
  void TearDown() override { waypoints_reset(); }
  static trovak_t& v() { return s_trovak[0]; }
  static const mobj_t& at(i32 slot) { return s_mobj[slot]; }
  static i32 follower(f32 x, f32 y) { return sandbox_add({.type = FOLLOWER, .x = x, .y = y, .z = -10, .r = 1}); }
  // The stand-in elevator ring: data1 in misc2, its firing switch in tz, sideways shift in r.
  static i32 host(f32 tz) { return sandbox_add({.type = HOST, .x = 0, .y = -20000, .tz = tz}); }
  static i32 first_live(i32 type) {
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i)
      if (s_mobj[i].state > 0 && s_mobj[i].type == type) return i;
    return -1;
  }
};

TEST_F(FlyersAndMines, TheStrafingFlyerCrossesThenComesBackAlongTheTrack) {
  const struct {
    const char* what;
    f32 x, target;
    bool returns;  // unaided, within 400 frames
  } rows[] = {
      {"moving right: back within 0.75 tr of its target", -500, 1500, true},
      {"moving left: only once pushed below its target", 1500, -500, false},
      {"starting at its target: the sideways move is done", 700, 700, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 f =
        sandbox_add({.type = STRAFER, .health = 3, .x = r.x, .y = v().y - 2500, .z = -300, .vx = r.target, .vz = 20, .r = 3000});
    sandbox_run(1);
    EXPECT_EQ(at(f).state, 3) << "the front vehicle is within its trigger distance";
    for (i32 k = 0; k < 400 && live(f, STRAFER) && at(f).vy <= 0; ++k) sandbox_run(1);
    EXPECT_EQ(at(f).vy > 0, r.returns);
    if (r.returns) {
      EXPECT_NEAR(at(f).x, at(f).tx, 0.75f * at(f).tr + 1e-3f);
    }
  }
}

TEST_F(FlyersAndMines, TheStrafingFlyerShotBelowZeroFallsAndCrashes) {
  const i32 f = sandbox_add({.type = STRAFER, .health = 0, .x = 0, .y = v().y - 900, .z = -300, .vx = 1000, .vz = 10, .r = 3000});
  sandbox_run(2);
  sandbox_shot(0, at(f).x, at(f).y, at(f).z);
  sandbox_run(1);
  EXPECT_EQ(at(f).state, 4);
  f32 last_z = at(f).z;
  for (i32 k = 0; k < 120 && live(f, STRAFER); ++k) {
    last_z = at(f).z;
    sandbox_run(1);
  }
  EXPECT_FALSE(live(f, STRAFER));
  EXPECT_GT(last_z, -30) << "it came down to the ground before it went";
  i32 bursts = 0;
  for (const bullet_t& b : s_bullets) bursts += b.state > 0 && b.type == 5;
  EXPECT_GE(bursts, 1) << "the crash's burst";
}

TEST_F(FlyersAndMines, TheStrafingFlyerFiresAGrellMissileOnceInItsPeriodWhileTheLeaderIsWithinRange) {
  const struct {
    const char* what;
    f32 ahead;  // of the leader
    i32 missiles;
  } rows[] = {{"1000 ahead", 1000, 1}, {"250 ahead: too near", 250, 0}, {"2500 ahead: too far", 2500, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 f = sandbox_add({.type = STRAFER, .health = 9, .x = 0, .y = v().y - r.ahead, .z = -300, .vx = 0, .r = 5000});
    mobj_update_all(0);
    for (i32 k = 0; k < 140; ++k) {
      // The flyer and the leader held apart, as over a stretch where both keep pace.
      s_mobj[f].y = v().y - r.ahead;
      mobj_update_all(0);
    }
    EXPECT_EQ(sandbox_live(GRELL_MISSILE), r.missiles);
  }
}

TEST_F(FlyersAndMines, TheWaypointFlyerTakesAnyNumberOfHits) {
  const i32 c = follower(0, -1500);
  const i32 f = sandbox_add({.type = WAYPOINT_FLYER, .health = 1, .x = 0, .y = -1500, .z = -10, .vx = 4, .r = (f32)c});
  for (i32 k = 0; k < 12; ++k) {
    sandbox_run(1);
    sandbox_shot(0, at(f).x, at(f).y, at(f).z);
  }
  sandbox_run(1);
  EXPECT_TRUE(live(f, WAYPOINT_FLYER));
  EXPECT_LT(at(f).health, -5) << "every shot counted";
}

TEST_F(FlyersAndMines, AMineRammedByAVehicleScoresForWhoeverHitSomethingLast) {
  const i32 c = follower(v().x, v().y - 600);
  const i32 m = sandbox_add({.type = MINE, .health = 5, .x = v().x, .y = v().y - 600, .z = -10, .vx = 4, .r = (f32)c});
  sandbox_run(1);
  sandbox_shot(0, at(m).x, at(m).y, at(m).z);
  sandbox_run(1);
  EXPECT_EQ(at(m).health, 0);
  const u32 score = player_get_level_score(0);
  for (i32 k = 0; k < 300 && live(m, MINE); ++k) {
    v().vy = -6;
    v().x = at(m).x;
    sandbox_run(1);
  }
  EXPECT_FALSE(live(m, MINE));
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, RING_OF_FIRE), 1);
  EXPECT_EQ(player_get_level_score(0) - score, 50u);
}

TEST_F(FlyersAndMines, TheReadingMineNeverWritesItsController) {
  const i32 c = follower(0, -2500);
  sandbox_add({.type = MINE_2, .health = 9, .x = 0, .y = -2500, .z = -10, .vx = 4, .r = (f32)c});
  sandbox_run(1);
  const mobj_t before = at(c);
  mobj_update_all(0);
  EXPECT_EQ(at(c).misc4, before.misc4) << "no hold written";
}

TEST_F(FlyersAndMines, TheElevatorShipsSweepPeriodAndDivisorFollowTheDifficulty) {
  const struct {
    i32 difficulty;
    i32 period;
    f32 divisor;
  } rows[] = {{0, 210, 24}, {1, 180, 20}, {2, 150, 16}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.difficulty);
    sandbox_scene_t scene;
    scene.difficulty = r.difficulty;
    ASSERT_TRUE(sandbox_enter(scene));
    const i32 h = host(1);
    const i32 s = sandbox_add({.type = SHIP, .health = 0, .x = 800, .y = v().y - 580, .z = 100});
    s_mobj[s].misc1 = h;
    for (i32 k = 0; k < 60 && at(s).state != 3; ++k) mobj_update_all(0);
    ASSERT_EQ(at(s).state, 3);
    // The beam comes on after 15 frames; from then on the ship steps 1 / D of the way.
    for (i32 k = 0; k < 16; ++k) mobj_update_all(0);
    const f32 x0 = at(s).x, tx = at(s).tx;
    mobj_update_all(0);
    EXPECT_NEAR(at(s).x - x0, (tx - x0) / r.divisor, 0.05f);
    std::vector<i32> changes;
    f32 last_tx = at(s).tx;
    for (i32 k = 0; k < 3 * r.period + 10; ++k) {
      mobj_update_all(0);
      if (at(s).tx != last_tx) changes.push_back(k), last_tx = at(s).tx;
    }
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[1] - changes[0], r.period + 1);
  }
}

// A machine that drives under an elevator ship's beam is hurt and reels: its
// hit stun runs, with no landing squash.
TEST_F(FlyersAndMines, TheElevatorShipsBeamStunsTheMachineItStrikes) {
  const i32 h = host(1);
  // Pattern 3 sweeps at the height of a machine on the ground.
  const i32 s = sandbox_add({.type = SHIP, .health = 3, .x = 800, .y = v().y - 580, .z = 100});
  s_mobj[s].misc1 = h;
  const f32 h0 = player_get_health(0);
  for (i32 k = 0; k < 600 && player_get_health(0) == h0; ++k) {
    v().x = s_mcam[mcam_active_index()].x + at(s).x;  // steered under the ship
    sandbox_run(1);
  }
  ASSERT_EQ(player_get_health(0), h0 - 5) << "struck by the beam";
  EXPECT_EQ(v().hit_stun, 29) << "set to 30, one frame counted";
  EXPECT_EQ(v().comp, 0);
}

TEST_F(FlyersAndMines, AnElevatorShipFallsWhenMoreThanThreeNodesDieDuringItsAttack) {
  for (i32& p : ss_part_health) p = 10;
  const i32 h = host(1);
  const i32 s = sandbox_add({.type = SHIP, .health = 2, .x = 800, .y = v().y - 580, .z = 100});
  s_mobj[s].misc1 = h;
  for (i32 k = 0; k < 60 && at(s).state != 3; ++k) mobj_update_all(0);
  ASSERT_EQ(at(s).state, 3);
  EXPECT_EQ(at(s).misc8, 8);
  for (i32 k = 0; k < 3; ++k) ss_part_health[k] = -1;
  mobj_update_all(0);
  EXPECT_EQ(at(s).state, 3) << "three are not enough";
  ss_part_health[3] = -1;
  mobj_update_all(0);
  EXPECT_EQ(at(s).state, 4);
}

TEST_F(FlyersAndMines, TheManagerRunsWavesTwoToSevenAndBackToTwo) {
  const i32 h = host(0);
  s_mobj[h].misc2 = 3;  // the ring at the bottom: every ship falls at once
  sandbox_add({.type = MANAGER, .x = 0, .y = -500, .r = (f32)h});
  const i32 manager = first_live(MANAGER);
  std::vector<i32> order;
  std::vector<std::multiset<i32>> waves;
  i32 was = 0;
  for (i32 k = 0; k < 3000 && waves.size() < 7; ++k) {
    sandbox_run(1);
    const mobj_t& mgr = at(manager);
    if (mgr.state == 40 && was != 40) {
      // The wave's ships are the only ones: the last wave's ended before this one began.
      std::multiset<i32> wave;
      for (const mobj_t& r : s_mobj)
        if (r.state > 0 && r.type == SHIP) wave.insert(r.state == 1 ? r.health : r.misc2);
      waves.push_back(wave);
      order.push_back(mgr.misc2);
    }
    was = mgr.state;
  }
  EXPECT_EQ(order, (std::vector<i32>{2, 3, 4, 5, 6, 7, 2}));
  const std::vector<std::multiset<i32>> want = {{11, 3}, {11, 2, 3}, {4, 8}, {0, 1, 2, 3}, {10, 10, 10}, {9, 9}, {11, 3}};
  ASSERT_GE(waves.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(waves[i], want[i]) << "wave " << i + 2;
}

TEST_F(FlyersAndMines, TheManagersFirstWaveFollowsTheLevel) {
  const struct {
    i32 level, wave;
  } rows[] = {{12, 2}, {14, 4}, {17, 6}, {25, 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.level);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    ss_level_index = r.level;
    const i32 m = sandbox_add({.type = MANAGER, .x = 0, .y = -500, .r = (f32)host(0)});
    mobj_update_all(0);
    EXPECT_EQ(at(m).state, 40);
    EXPECT_EQ(at(m).misc2, r.wave);
    EXPECT_TRUE(live(at(m).health, REPORTER)) << "the wave's reporter in its health";
  }
}

TEST_F(FlyersAndMines, HostileRecordsRunWithoutAFault) {
  const i32 c = follower(0, -1500);
  const i32 foreign = sandbox_add({.type = HOST, .x = 0, .y = -1500});
  sandbox_add({.type = WAYPOINT_FLYER, .health = 1, .x = 0, .y = -1500, .vx = 0, .r = (f32)c});  // divisor 0
  sandbox_add({.type = MINE, .health = 1, .x = 0, .y = -1500, .vx = 4, .r = (f32)foreign});
  sandbox_add({.type = MINE_2, .health = 1, .x = 0, .y = -1500, .vx = 4, .r = 5000});
  const i32 ship = sandbox_add({.type = SHIP, .health = 77, .x = 0, .y = -800, .z = 100});
  s_mobj[ship].misc1 = 99999;
  sandbox_add({.type = MANAGER, .x = 0, .y = -500, .r = -7});
  sandbox_add({.type = LASER_DRILL, .x = 0, .y = -900});
  sandbox_add({.type = 303, .health = 1000000, .x = 0, .y = -900, .r = 1e9f});
  sandbox_add({.type = 301, .health = 2000000000, .x = 0, .y = -900});
  sandbox_add({.type = 304, .x = 0, .y = -90000000, .vy = 90000000, .r = 0.001f});
  sandbox_run(3);
  const i32 m = first_live(MANAGER);
  ASSERT_GE(m, 0);
  s_mobj[m].state = 33;  // a phase it never takes
  const i32 s = first_live(SHIP);
  if (s >= 0) s_mobj[s].misc2 = -40, s_mobj[s].misc4 = 1 << 30;
  sandbox_run(60);
  EXPECT_GE(first_live(LASER_DRILL), 0) << "the loop ran on";
}

TEST_F(FlyersAndMines, TheElevatorSceneReplaysAndSavesToTheSameBytes) {
  for (i32& p : ss_part_health) p = 10;
  const i32 h = host(1);
  sandbox_add({.type = MANAGER, .x = 0, .y = -500, .r = (f32)h});
  const i32 c = follower(0, -2000);
  sandbox_add({.type = MINE, .health = 20, .x = 0, .y = -2000, .z = -10, .vx = 4, .r = (f32)c});
  sandbox_add({.type = STRAFER, .health = 3, .x = -500, .y = v().y - 2500, .z = -300, .vx = 1500, .vz = 20, .r = 3000});
  sandbox_run(60);
  const i32 ship = first_live(SHIP);
  ASSERT_GE(ship, 0);
  EXPECT_EQ(at(ship).state, 3) << "sweeping";
  EXPECT_GE(ss_flyer_laser_voice, 20) << "the laser's loop holds a channel";
  EXPECT_LE(ss_flyer_laser_voice, 28);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
  const u32 t0 = sandbox_tick();
  replay_check(120, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
}

}  // namespace
