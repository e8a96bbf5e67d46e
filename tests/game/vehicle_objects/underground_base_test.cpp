// The underground base in the sandbox: the whole set piece from the door
// through the elevator, the flyer wave, the nodes and the collapse to the
// lifted stop line; the nodes' cost by difficulty, the far side and the core;
// the hall's turn by pushing; the elevator's wait for its cutscene on level
// 12; the flyers; the state it streams; and damaged slots and values.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "harness.h"
#include "input/input.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "vehicle/trovak.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  INERT = 20,
  CHEVRONS = 116,
  FIXUP = 129,
  ELEVATOR_SHIP = 268,
  SHIP_MANAGER = 269,
  BASE = 327,
  FLYER = 328,
  ARMS = 360,
  TARGET = 361,
  XLIMITS = 85,
};

const f32 CAMERA = -10000;
const f32 BASE_Y = CAMERA - 1500;

class UndergroundBase : public SandboxTest {
 protected:
  void TearDown() override {
    harness_key(INPUT_KEY_RIGHT, false);
    s_player_count = 0;
  }
  // The base 1500 ahead of the camera on the playground (limits 80..1600).
  static void scene(i32 difficulty = 1, i32 level = 20, i32 vehicles = 1) {
    sandbox_scene_t s;
    s.level = level;
    s.camera_y = CAMERA;
    s.vehicles = vehicles;
    s.difficulty = difficulty;
    s.draw_distance = 4000;
    ASSERT_TRUE(sandbox_enter(s));
    s_player_count = (u32)vehicles;
    // The hall's track limits, as the level places them.
    sandbox_add({.type = XLIMITS, .x = 0, .y = CAMERA + 1000, .vx = 1600, .vy = CAMERA - 30000});
    s_base = sandbox_add({.type = BASE, .x = 800, .y = BASE_Y});
    ASSERT_GE(s_base, 0);
  }
  static inline i32 s_base = -1;
  static mobj_t& base() { return s_mobj[s_base]; }
  static i32 phase() { return live(s_base, BASE) ? base().misc2 : -1; }
  static bool run_to_phase(i32 p, u32 limit) {
    for (u32 k = 0; k < limit && phase() != p; ++k) sandbox_run(1);
    return phase() == p;
  }
  static i32 full(i32 difficulty) { return 5 * difficulty + 8; }
  // Node k's target, which the base keeps on the node every frame.
  static mobj_t& target(i32 k) { return s_mobj[ubase_node_slots[k]]; }
  static i32 facing_node(bool facing) {
    for (i32 k = 0; k < 8; ++k) {
      if (ss_part_health[k] >= 0 && (target(k).tr > -0.57f) == facing) return k;
    }
    return -1;
  }
  // A lock-on missile into node k's target, then the tick that tests it.
  static void missile(i32 k) {
    const mobj_t& t = target(k);
    sandbox_shot(23, t.x, t.y, t.z, ubase_node_slots[k]);
    sandbox_run(1);
  }
  static void plain_shot(i32 k) {
    const mobj_t& t = target(k);
    sandbox_shot(0, t.x, t.y, t.z);
    sandbox_run(1);
  }
};

TEST_F(UndergroundBase, RunsFromTheDoorThroughTheElevatorTheWaveAndTheNodesToTheCollapse) {
  scene();
  // Records in the low slots: the flyer manager takes a slot above 255.
  for (i32 k = 0; k < 300; ++k) sandbox_add({.type = INERT, .y = CAMERA - 100});
  sandbox_run(1);
  EXPECT_EQ(base().state, 2);
  for (u32 k = 0; k < 200 && base().misc5 == 0; ++k) sandbox_run(1);
  ASSERT_EQ(base().misc5, 1) << "the door opened";
  for (i32 k = 0; k < 8; ++k) EXPECT_TRUE(live(ubase_node_slots[k], TARGET)) << k;
  EXPECT_GE(find(CHEVRONS), 0);
  EXPECT_GE(find(FIXUP), 0);
  EXPECT_GE(find(ARMS), 0);
  for (u32 k = 0; k < 200 && ss_y_stop == 0; ++k) sandbox_run(1);
  EXPECT_EQ(ss_y_stop, BASE_Y - 1080) << "the vehicles are held on the platform";

  ASSERT_TRUE(run_to_phase(1, 3000)) << "the elevator landed";
  EXPECT_EQ(base().tz, 1);
  EXPECT_EQ(base().z, -9720);
  EXPECT_EQ(ss_y_stop, BASE_Y - 1080 - 450);
  EXPECT_EQ(ss_elevator_voice, -1);
  const i32 manager = base().misc1;
  ASSERT_TRUE(live(manager, SHIP_MANAGER));
  EXPECT_GT(manager, 255);
  ASSERT_TRUE(run_to_phase(2, 600));
  EXPECT_EQ(base().misc7, 240);
  sandbox_run(200);
  EXPECT_GT(sandbox_count(sandbox_record().spawns, ELEVATOR_SHIP), 0) << "the flyer wave";
  for (i32 k = 0; k < 8; ++k) EXPECT_EQ(ss_part_health[k], full(1)) << k;

  // Two missiles for each node on normal.
  for (i32 k = 0; k < 8; ++k) {
    missile(k);
    EXPECT_EQ(ss_part_health[k], full(1) - 7) << k;
    missile(k);
    EXPECT_LT(ss_part_health[k], 0) << k;
    EXPECT_FALSE(live(ubase_node_slots[k], TARGET)) << "a kill clears the target";
    EXPECT_EQ(phase(), 2);
  }
  sandbox_run(1);  // the base finds every node gone
  EXPECT_EQ(phase(), 3);
  const u32 collapse_start = sandbox_tick() - 1;
  sandbox_run(1);
  EXPECT_FALSE(live(manager, SHIP_MANAGER)) << "the collapse clears the flyer manager above slot 255";
  EXPECT_EQ(base().misc4, 2);
  while (ss_y_stop != 0 && sandbox_tick() < collapse_start + 400) sandbox_run(1);
  EXPECT_EQ(ss_y_stop, 0);
  const u32 frames = sandbox_tick() - collapse_start;
  EXPECT_GE(frames, 201u);
  EXPECT_LE(frames, 202u);
  EXPECT_GT(sandbox_count(sandbox_record().spawns, 250), 0) << "ground rocks rain";

  for (u32 k = 0; k < 2000 && live(s_base, BASE); ++k) sandbox_run(1);
  EXPECT_FALSE(live(s_base, BASE)) << "the vehicles drove on 4000 past the base";
  sandbox_run(2);
  EXPECT_EQ(find(CHEVRONS), -1);
  EXPECT_EQ(find(FIXUP), -1);
  EXPECT_EQ(find(ARMS), -1);
  EXPECT_EQ(ss_flyer_laser_voice, -1);
}

TEST_F(UndergroundBase, NodesCostOneTwoOrThreeMissilesByDifficultyAndEighteenPlainHitsOnHard) {
  struct row_t {
    i32 difficulty, missiles;
  };
  for (const row_t row : {row_t{0, 1}, row_t{1, 2}, row_t{2, 3}}) {
    scene(row.difficulty);
    for (u32 k = 0; k < 200 && base().misc5 == 0; ++k) sandbox_run(1);
    sandbox_run(2);
    missile(0);
    EXPECT_EQ(ss_part_health[0], full(row.difficulty)) << "no damage before the landing";
    ASSERT_TRUE(run_to_phase(2, 3000)) << row.difficulty;
    for (i32 n = 1; n <= row.missiles; ++n) {
      EXPECT_GE(ss_part_health[0], 0) << row.difficulty << " missile " << n;
      missile(0);
    }
    EXPECT_LT(ss_part_health[0], 0) << row.difficulty;
  }
  // Hard: plain shots at a node that faces the camera.
  scene(2);
  ASSERT_TRUE(run_to_phase(2, 3000));
  const i32 k = facing_node(true);
  ASSERT_GE(k, 0);
  for (i32 n = 1; n < 18; ++n) plain_shot(k);
  EXPECT_EQ(ss_part_health[k], 1);
  EXPECT_EQ(ubase_node_flash[k], 4) << "the hit flashed the node";
  plain_shot(k);
  EXPECT_LT(ss_part_health[k], 0) << "the eighteenth plain hit";
}

TEST_F(UndergroundBase, TheFarSideIgnoresPlainShotsAndTheCoreOnlyFlashes) {
  scene();
  ASSERT_TRUE(run_to_phase(2, 3000));
  const i32 far = facing_node(false);
  ASSERT_GE(far, 0);
  plain_shot(far);
  EXPECT_EQ(ss_part_health[far], full(1));
  sandbox_shot(0, base().x, base().y - 1800, base().z + 9720 - 650);
  sandbox_run(1);
  EXPECT_EQ(ubase_core_flash, 3);
  for (i32 k = 0; k < 8; ++k) EXPECT_EQ(ss_part_health[k], full(1)) << k;
}

TEST_F(UndergroundBase, PushingAgainstTheRightLimitTurnsTheHallUnlessBothScreenEdgesAreHeld) {
  scene(1, 20, 2);
  s_players[1].device = PLAYER_DEVICE_COMPUTER;  // nobody steers the second vehicle
  ASSERT_TRUE(run_to_phase(2, 3000));
  harness_key(INPUT_KEY_RIGHT, true);
  for (u32 k = 0; k < 200 && s_trovak[0].x <= ss_xlimit_max - 200; ++k) sandbox_run(1);
  s_trovak[1].x = 800;  // the turn carried it to the left limit: back to the middle
  const f32 r = base().r, other = s_trovak[1].x;
  sandbox_run(1);
  EXPECT_LT(base().r, r) << "the push turned the hall";
  EXPECT_NEAR(s_trovak[1].x - other, 1.2f * (base().r - r), 0.01f) << "the fixup carried the vehicle nobody steers";

  // A vehicle at the left edge of the screen as well: the hall holds.
  const f32 held = base().r;
  for (i32 k = 0; k < 5; ++k) {
    s_trovak[1].x = ss_xlimit_min - 600;
    sandbox_run(1);
  }
  EXPECT_EQ(base().r, held);
}

TEST_F(UndergroundBase, OnLevelTwelveTheElevatorWaitsForItsCutscene) {
  scene(1, 12);
  for (u32 k = 0; k < 600 && base().tz == 0; ++k) sandbox_run(1);
  ASSERT_EQ(sandbox_record().cutscenes.size(), 1u);
  EXPECT_EQ(sandbox_record().cutscenes[0], "cs_ep1_trovak_2");
  EXPECT_FLOAT_EQ(base().tz, 0.00005f);
  for (u32 k = 0; k < 600 && base().tz < 0.01f; ++k) sandbox_run(1);
  EXPECT_GE(base().tz, 0.01f) << "the ride started after the cutscene";
  EXPECT_EQ(sandbox_record().cutscenes.size(), 1u);
}

TEST_F(UndergroundBase, FlyersFollowTheHallAndClearWithoutTheirBase) {
  scene();
  for (u32 k = 0; k < 300 && ss_y_stop == 0; ++k) sandbox_run(1);
  const i32 flyer = sandbox_add({.type = FLYER, .health = s_base, .vx = 200, .vy = -300, .vz = -100});
  const i32 orphan = sandbox_add({.type = FLYER, .health = 2999});
  const i32 foreign = sandbox_add({.type = FLYER, .health = flyer});
  sandbox_run(1);
  EXPECT_FALSE(live(orphan, FLYER)) << "a flyer naming no live base clears on its first frame";
  EXPECT_FALSE(live(foreign, FLYER));
  const i32 f = find(FLYER);
  ASSERT_GE(f, 0);
  EXPECT_EQ(s_mobj[f].tx, 200);
  EXPECT_EQ(s_mobj[f].vx, 0);
  for (i32 k = 0; k < 40; ++k) {
    sandbox_run(1);
    const i32 g = find(FLYER);
    ASSERT_GE(g, 0);
    EXPECT_GE(s_mobj[g].misc3, 0);
    EXPECT_LT(s_mobj[g].misc3, 30) << "the wing frame wraps at the run's length";
  }
  mobj_clear(s_base);
  sandbox_run(1);
  EXPECT_EQ(find(FLYER), -1);
}

TEST_F(UndergroundBase, ReplaysWithALoadWhileTheHallTurnsAndSavesLoadsAndSavesTheSameBytes) {
  scene(1, 20, 2);
  replay_check(400, sandbox_play);  // the door and the start of the ride
  ASSERT_TRUE(run_to_phase(2, 3000));
  sandbox_add({.type = FLYER, .health = s_base, .vx = 200, .vy = -300, .vz = -100});
  harness_key(INPUT_KEY_RIGHT, true);
  sandbox_run(60);
  missile(0);
  replay_check(200, sandbox_play);  // the turn, the ships, a node's arm flying apart
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(UndergroundBase, DamagedSlotsAndValuesRunWithoutAFault) {
  scene();
  ASSERT_TRUE(run_to_phase(2, 3000));
  const i32 foreign = sandbox_add({.type = INERT, .y = CAMERA - 100});
  const i32 other_base = sandbox_add({.type = BASE, .x = 800, .y = CAMERA - 30000});
  ubase_node_slots[0] = foreign;
  ubase_node_slots[1] = 2999;                 // a free record
  ubase_node_slots[2] = ubase_node_slots[3];  // another node's target
  s_mobj[ubase_node_slots[4]].health = other_base;
  s_mobj[ubase_node_slots[5]].r = 1e9f;
  ss_part_health[6] = 2147483647;
  ss_part_health[7] = -2147483647 - 1;
  ubase_node_flash[6] = NAN;
  base().misc1 = foreign;  // the manager's slot names another type
  base().r = NAN;
  sandbox_run(30);  // under the sanitizers: no overflow, no read outside a table
  EXPECT_EQ(s_mobj[foreign].type, INERT) << "a foreign record is never moved or cleared";
  EXPECT_EQ(s_mobj[foreign].y, CAMERA - 100);
  base().r = 0;
  for (i32 k = 0; k < 8; ++k) ss_part_health[k] = -1;
  sandbox_run(2);
  EXPECT_EQ(phase(), 3);
  EXPECT_TRUE(live(foreign, INERT)) << "the collapse clears only a flyer manager";

  // The collapse and the prompt with their counters at the ends of their range.
  scene();
  ASSERT_TRUE(run_to_phase(2, 3000));
  for (i32 k = 0; k < 8; ++k) ss_part_health[k] = -1;
  sandbox_run(1);
  ASSERT_EQ(phase(), 3);
  base().misc8 = 2147483647;
  mobj_t& prompt = s_mobj[find(CHEVRONS)];
  prompt.misc6 = 2147483647, prompt.misc7 = -2147483647 - 1;
  sandbox_run(2);
  EXPECT_EQ(ss_y_stop, 0);
}

}  // namespace
