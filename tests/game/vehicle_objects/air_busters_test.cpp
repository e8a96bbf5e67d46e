// The air buster in the sandbox: shot down through real hits it falls and
// lands as a mine that must be shot once more, or rammed, which hurts the
// vehicle and releases a ring; its beam from the fourth segment on holds a
// loop channel until it lands; the landed scene saves to the same bytes.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/mcam.h"
#include "vehicle/waypoints.h"

namespace {

enum : i32 { BUSTER = 280, FOLLOWER = 322, RING = 66, RING_OF_FIRE = 262, HOT_METAL = 308 };

class AirBusters : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    waypoints_reset();
    // A straight run of 8 waypoints, 20 frames a segment.
    for (i32 i = 0; i < 8; ++i) {
      const f32 pos[3] = {0, -20.0f * (f32)i, 0}, bez[3] = {0, 0, 0};
      waypoint_define(i, 1, 0, 0.05f, pos, bez);
    }
    waypoint_set_define(0, 0, 7);
  }
  void TearDown() override { waypoints_reset(); }
  static const mobj_t& at(i32 slot) { return s_mobj[slot]; }
  static bool live(i32 slot) { return at(slot).state > 0 && at(slot).type == BUSTER; }
  // A buster on a follower at (x, -1800, -500), health 1.
  static i32 buster(f32 x) {
    const i32 c = sandbox_add({.type = FOLLOWER, .health = 0, .x = x, .y = -1800, .z = -500, .r = 1});
    return sandbox_add({.type = BUSTER, .health = 1, .x = x, .y = -1800, .z = -500, .vx = 4, .r = (f32)c});
  }
  // Shoots it down and runs until it has landed; false when it did not within 5 seconds.
  static bool land(i32 b) {
    sandbox_run(3);
    sandbox_shot(0, at(b).x, at(b).y - 48, at(b).z);
    for (i32 k = 0; k < 300 && live(b) && at(b).state != 5; ++k) sandbox_run(1);
    // It lands far ahead: the hit tests reach half the draw distance, so wait for the camera.
    for (i32 k = 0; k < 900 && live(b) && at(b).y < s_mcam[0].y - 1200; ++k) sandbox_run(1);
    return live(b) && at(b).state == 5;
  }
};

TEST_F(AirBusters, AShotDownBusterLandsAndMustBeShotOnceMore) {
  const i32 b = buster(1500);
  ASSERT_TRUE(land(b));
  EXPECT_EQ(at(b).health, 1);
  EXPECT_EQ(at(b).misc4, -1) << "no loop channel once landed";
  sandbox_run(30);
  EXPECT_TRUE(live(b)) << "it waits as a mine";
  sandbox_shot(0, at(b).x, at(b).y - 64, at(b).z);
  sandbox_run(1);
  EXPECT_FALSE(live(b));
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, RING_OF_FIRE), 1);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, HOT_METAL), 3);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, RING), 0) << "a ring only for a ram";
}

TEST_F(AirBusters, RammingTheLandedMineHurtsTheVehicleAndReleasesARing) {
  const i32 b = buster(1500);
  ASSERT_TRUE(land(b));
  const i32 health = s_players[0].health;
  s_trovak[0].x = at(b).x, s_trovak[0].y = at(b).y, s_trovak[0].z = 0, s_trovak[0].inv = 0;
  sandbox_run(1);
  EXPECT_FALSE(live(b));
  EXPECT_LT(s_players[0].health, health);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, RING), 1);
}

TEST_F(AirBusters, TheLandedSceneReplaysAndSavesToTheSameBytes) {
  const i32 b = buster(1500);
  ASSERT_TRUE(land(b));
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
  const u32 t0 = sandbox_tick();
  replay_check(60, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
}

}  // namespace
