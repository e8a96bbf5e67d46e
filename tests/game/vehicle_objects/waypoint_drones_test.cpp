// The waypoint drones and gunships in the sandbox: drones that lap, fire and
// are shot down through real hit tests, the single-shot drone's one shot a
// lap and its leaving, the gunship's fall, crash and grells, the guards on
// the controller slot and the follow divisor, and the scene replayed and
// saved mid-fall.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "players/players.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"
#include "vehicle_objects/behaviours.h"

namespace {

enum : i32 {
  DRONE = 272,
  DRONE_ONCE = 273,
  GUNSHIP = 274,
  POOR_GRELL = 275,
  PARA_GRELL = 276,
  COMPANION = 277,
  FOLLOWER = 322,
  DEBRIS = 367,
  TOWER_DRONE = 370,
  TURRET_SHOT = 187,
  HOT_METAL = 308,
  SCORCH = 346,
};

class WaypointDrones : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    waypoints_reset();
  }
  void TearDown() override { waypoints_reset(); }

  // A closed path of `n` waypoints on a circle of radius 300 in set 0, each
  // segment taking 1 / speed frames.
  static void ring_path(i32 n, f32 speed) {
    for (i32 i = 0; i < n; ++i) {
      const f32 a = 6.2831853f * (f32)i / (f32)(n - 1);
      const f32 pos[3] = {300 * cosf(a), 300 * sinf(a), 0}, bez[3] = {0, 0, 0};
      waypoint_define(i, 1, 0, speed, pos, bez);
    }
    waypoint_set_define(0, 0, n - 1);
  }
  // A follower on set 0 at (0, y, -300) and a flyer of `type` that rides it.
  static i32 follower(f32 y) { return sandbox_add({.type = FOLLOWER, .health = 0, .x = 0, .y = y, .z = -300, .r = 1}); }
  static void shoot_at(i32 slot) {
    const mobj_t& m = s_mobj[slot];
    sandbox_shot(0, m.x, m.y, m.z);
  }
  static const mobj_t& at(i32 slot) { return s_mobj[slot]; }
};

TEST_F(WaypointDrones, ADroneFollowsItsPathFiresAndIsShotDownWithItsController) {
  ring_path(5, 0.05f);
  const i32 c = follower(-1500);
  const i32 d = sandbox_add({.type = DRONE, .health = 2, .x = 0, .y = -1500, .z = -300, .vx = 8, .r = (f32)c});
  sandbox_run(2);
  EXPECT_EQ(at(d).state, 3) << "following from its first frame";
  const f32 x0 = at(d).x;
  sandbox_run(60);
  EXPECT_NE(at(d).x, x0) << "it moves along the path";
  // 60 frames of delay from its distance to the leaving line (none: |0 - y| = 1500 gives 60), then 60 of charge.
  sandbox_run(70);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, TURRET_SHOT), 1);
  sandbox_at(sandbox_tick(), [d] { shoot_at(d); });
  sandbox_at(sandbox_tick() + 2, [d] { shoot_at(d); });
  sandbox_run(20);
  // Their slots may hold the shot's trails by now.
  EXPECT_FALSE(at(d).state > 0 && at(d).type == DRONE) << "downed by two shots once its flash ended";
  EXPECT_FALSE(at(c).state > 0 && at(c).type == FOLLOWER) << "its controller leaves with it";
  EXPECT_GE(sandbox_count(sandbox_record().spawns, DEBRIS), 3);
  EXPECT_LE(sandbox_count(sandbox_record().spawns, DEBRIS), 4);
}

TEST_F(WaypointDrones, ADroneWhoseScriptForbidsFireNeverFiresButCanBeShot) {
  ring_path(5, 0.05f);
  const i32 c = follower(-1500);
  const i32 d = sandbox_add({.type = DRONE, .health = 1, .x = 0, .y = -1500, .z = -300, .vx = 8, .r = (f32)c, .tr = 1});
  sandbox_run(400);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, TURRET_SHOT), 0);
  sandbox_at(sandbox_tick(), [d] { shoot_at(d); });
  sandbox_run(12);
  EXPECT_EQ(at(d).state, 0);
}

TEST_F(WaypointDrones, TheSingleShotDroneFiresOnceALapAtItsDrawnSegmentAndLeavesAfterItsLaps) {
  ring_path(9, 0.1f);  // segments 0..7, ten frames each
  const i32 c = follower(-1500);
  const i32 d = sandbox_add({.type = DRONE_ONCE, .health = 5, .x = 0, .y = -1500, .z = -300, .vx = 8, .vz = 3, .r = (f32)c});
  sandbox_run(1);
  const i32 fire_index = (i32)at(d).fmisc3;
  EXPECT_GE(fire_index, 4);
  EXPECT_LE(fire_index, 6);
  std::vector<i32> shot_segments;
  for (i32 k = 0; k < 400 && at(d).state > 0; ++k) {
    const size_t before = sandbox_record().spawns.size();
    const i32 seg = at(c).misc3;
    sandbox_run(1);
    for (size_t i = before; i < sandbox_record().spawns.size(); ++i) {
      if (sandbox_record().spawns[i].type == TURRET_SHOT) shot_segments.push_back(seg);
    }
  }
  EXPECT_EQ(at(d).state, 0) << "gone after its laps";
  EXPECT_EQ(at(c).state, 0);
  // The first lap starts at segment 0, later laps at 2: three laps, one shot in each.
  ASSERT_EQ(shot_segments.size(), 3u);
  for (i32 s : shot_segments) EXPECT_EQ(s + 1, fire_index) << "fired as its controller reached the drawn segment";
}

TEST_F(WaypointDrones, AGunshipShotDownFallsCrashesAndDropsItsGrells) {
  const struct {
    i32 level;
    bool parachutes;
  } rows[] = {{12, false}, {25, true}};
  for (const auto& row : rows) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    ring_path(5, 0.02f);
    ss_level_index = row.level;
    const i32 c = follower(-1500);
    const i32 g = sandbox_add({.type = GUNSHIP, .health = 2, .x = 0, .y = -1500, .z = -600, .vx = 8, .r = (f32)c});
    sandbox_run(3);
    ASSERT_EQ(at(g).state, 3);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, COMPANION), 1);
    sandbox_at(sandbox_tick(), [g] { shoot_at(g); });
    sandbox_at(sandbox_tick() + 1, [g] { shoot_at(g); });
    sandbox_run(10);
    EXPECT_EQ(at(g).state, 4) << "falling";
    EXPECT_EQ(at(c).misc4, 1) << "its controller held";
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, POOR_GRELL), 1);
    const i32 para = sandbox_count(sandbox_record().spawns, PARA_GRELL);
    EXPECT_LE(para, row.parachutes ? 1 : 0);
    for (i32 k = 0; k < 300 && at(g).state == 4; ++k) sandbox_run(1);
    EXPECT_EQ(at(g).state, 5) << "a wreck on the ground";
    EXPECT_EQ(at(g).z, 0);
    const i32 metal = sandbox_count(sandbox_record().spawns, HOT_METAL);
    EXPECT_GE(metal, 3);
    EXPECT_LE(metal, 6);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, SCORCH), 1);
  }
}

TEST_F(WaypointDrones, OverManySeedsAGunshipOnTheParachuteLevelsDropsAParachuteThreeTimesInFour) {
  i32 drops = 0;
  const i32 runs = 40;
  for (i32 k = 0; k < runs; ++k) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    s_game.rng_state = 1000 + 77 * (u32)k;
    ring_path(5, 0.02f);
    ss_level_index = 17;
    const i32 c = follower(-1500);
    const i32 g = sandbox_add({.type = GUNSHIP, .health = 1, .x = 0, .y = -1500, .z = -600, .vx = 8, .r = (f32)c});
    sandbox_at(sandbox_tick() + 3, [g] { shoot_at(g); });
    sandbox_run(14);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, POOR_GRELL), 1);
    drops += sandbox_count(sandbox_record().spawns, PARA_GRELL);
  }
  EXPECT_GE(drops, 22);
  EXPECT_LE(drops, 38);
}

TEST_F(WaypointDrones, AFlyerWithoutALiveControllerOrWithADivisorOfZeroHoldsStillAndNeverFires) {
  ring_path(5, 0.05f);
  const i32 live = follower(-1500);
  const i32 foreign = sandbox_add({.type = COMPANION, .x = 0, .y = -1500});
  const struct {
    const char* what;
    f32 controller;
    f32 divisor, x;
  } rows[] = {
      {"a free slot", 2500, 8, 100}, {"a foreign record", (f32)foreign, 8, 100}, {"outside the pool", 5000, 8, 100},
      {"a divisor of 0", (f32)live, 0, -100}, {"a negative divisor", (f32)live, -3, -100},
  };
  std::vector<i32> drones;
  for (const auto& r : rows)
    drones.push_back(
        sandbox_add({.type = DRONE, .health = 1, .x = r.x, .y = -1500, .z = -300, .vx = r.divisor, .r = r.controller}));
  sandbox_run(150);
  for (size_t i = 0; i < drones.size(); ++i) {
    EXPECT_EQ(at(drones[i]).x, rows[i].x) << rows[i].what;
    EXPECT_EQ(at(drones[i]).state, 2) << rows[i].what;
  }
  // A held drone with a live controller still fires; one without never does.
  for (const sandbox_change_t& c : sandbox_record().spawns) {
    if (c.type == TURRET_SHOT) {
      EXPECT_EQ(at(c.slot).x, -100) << "a shot from a drone with no controller";
    }
  }
  // Passed by the camera, each drone leaves; the foreign record and the live follower stay.
  for (i32 k = 0; k < 200 && s_mcam[mcam_active_index()].y > -1500; ++k) sandbox_run(1);
  sandbox_run(1);
  for (size_t i = 0; i < drones.size(); ++i) EXPECT_EQ(at(drones[i]).state, 0) << rows[i].what;
  EXPECT_EQ(at(foreign).type, COMPANION);
  EXPECT_GT(at(foreign).state, 0);
}

TEST_F(WaypointDrones, DronesAimLowerForAPinkVehicle) {
  const struct {
    i32 colour;
    i32 type;
    f32 aim_z;  // below the vehicle's height
  } rows[] = {{0, DRONE, 0}, {3, DRONE, -110}, {0, TOWER_DRONE, 40}, {3, TOWER_DRONE, -70}};
  for (const auto& r : rows) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 colour = player_get_color(0);
    player_set_color(0, r.colour);
    ring_path(5, 0.05f);
    const i32 c = follower(-4000);
    sandbox_add({.type = r.type, .health = 1, .x = 0, .y = -4000, .z = -300, .vx = 8, .r = (f32)c});
    i32 shot = -1;
    f32 vehicle_z = 0;
    for (i32 k = 0; k < 600 && shot < 0; ++k) {
      vehicle_z = s_trovak[0].z;
      sandbox_run(1);
      for (const sandbox_change_t& s : sandbox_record().spawns)
        if (s.type == TURRET_SHOT) shot = s.slot;
    }
    player_set_color(0, colour);
    ASSERT_GE(shot, 0) << r.type;
    // The aim is truncated to a whole number; the vehicle's own height may be a fraction.
    EXPECT_NEAR(at(shot).vz, vehicle_z + r.aim_z, 1.0f) << "type " << r.type << " colour " << r.colour;
  }
}

TEST_F(WaypointDrones, TheGunshipSceneReplaysAndSavesToTheSameBytesWhileFalling) {
  ring_path(5, 0.02f);
  ss_level_index = 25;
  const i32 c = follower(-1500);
  const i32 g = sandbox_add({.type = GUNSHIP, .health = 1, .x = 0, .y = -1500, .z = -900, .vx = 8, .r = (f32)c});
  const i32 c2 = follower(-1800);
  sandbox_add({.type = DRONE, .health = 3, .x = 0, .y = -1800, .z = -300, .vx = 8, .r = (f32)c2});
  sandbox_at(sandbox_tick() + 3, [g] { shoot_at(g); });
  sandbox_run(20);
  ASSERT_EQ(at(g).state, 4) << "falling";
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
  const u32 t0 = sandbox_tick();
  replay_check(300, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
}

}  // namespace

namespace {

// Records as a damaged or foreign saved state may hold them: slots outside
// the pool or naming the wrong record, counts at their limits, divisors and
// positions that are no number. They load and run without a fault.
TEST(WaypointDronesHostile, DamagedRecordsLoadAndRunWithoutAFault) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  waypoints_reset();
  const i32 types[] = {272, 273, 274, 275, 276, 277, 279, 281, 282, 367, 370, 376};
  const i32 words[] = {0, -1, 5000, 2999, 0x7FFFFFFF, (i32)0x80000000};
  const f32 floats[] = {0, -1, 1e9f, NAN, -INFINITY};
  i32 n = 0;
  for (i32 t : types) {
    for (i32 k = 0; k < 6; ++k, ++n) {
      const i32 slot = sandbox_add({.type = t, .x = 0, .y = -1500, .z = -300});
      ASSERT_GE(slot, 0);
      mobj_t& m = s_mobj[slot];
      m.state = 2 + k % 4;
      m.misc1 = m.misc2 = m.misc3 = m.misc4 = words[k];
      m.misc5 = m.misc6 = m.misc7 = m.misc8 = words[(k + n) % 6];
      m.fmisc1 = m.fmisc2 = m.fmisc3 = floats[k % 5];
      m.r = m.tx = m.ty = m.tr = floats[(k + 1) % 5];
      m.health = words[(k + 2) % 6];
    }
  }
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(240);
  SUCCEED();
  waypoints_reset();
}

}  // namespace
