// The beach and its effects in the sandbox: the generator's 13 rows, palm
// trees broken by a vehicle on the road and spared off it or under a jump,
// the chasm water's splash rules, the sliced lightning's held point count,
// the laser burst that hurts at its head, the collider's sphere rule (at the
// vehicle's height plus its vertical speed), and the beach scene replayed and
// saved.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

// Places records in slot arrays such as s_mobj and s_trovak, steps frames, then reads back what is
// left, spawned, scored or drawn. Many tests let one update set the object up before they move the
// vehicle into place and step again. Draw checks come after sandbox_run and read the tick just
// finished, sandbox_tick() - 1. The tables of cases enter a fresh sandbox for each row, so nothing
// carries over between rows. Ahead is toward negative y and up is toward negative z.
enum : i32 {
  BEACH = 296,
  TREE = 297,
  SHORE_ROCK = 298,
  WATER = 299,
  PALM_DEBRIS = 300,
  CHASM = 301,
  TURRET = 302,
  BOLT = 303,
  LASER = 304,
  COLLIDER = 305,
  MACHINE_GUN = 357,
  SPARK = 158,
  VEHICLE_HIT = 344,
  SPLASH = 17,
};

class BeachScenery : public SandboxTest {
 protected:
  static trovak_t& v() { return s_trovak[0]; }
  static i32 bullets_of(i32 type) {
    i32 n = 0;
    for (const bullet_t& b : s_bullets) n += b.state > 0 && b.type == type;
    return n;
  }
};

TEST_F(BeachScenery, TheBeachLaysThirteenRowsOneAFrameWhileTheLeaderIsNearItsLine) {
  // The leader far ahead: it stays within 3000 of the line for all 13 rows,
  // and the band reaches the last of them.
  sandbox_scene_t scene;
  scene.draw_distance = 8000;
  ASSERT_TRUE(sandbox_enter(scene));
  v().y = -6000;
  const i32 beach = sandbox_add({.type = BEACH, .x = 0, .y = -1000});
  // The thirteenth update is kept apart so the record can be read just before it goes, with y
  // moved 500 a row from -1000 to -7000.
  for (i32 k = 0; k < 12; ++k) mobj_update_all(0);
  ASSERT_TRUE(live(beach, BEACH));
  EXPECT_EQ(s_mobj[beach].misc6, 12);
  EXPECT_EQ(s_mobj[beach].y, -1000 - 12 * 500.0f);
  mobj_update_all(0);
  EXPECT_FALSE(live(beach, BEACH)) << "removed after its 13th row";
  EXPECT_EQ(sandbox_live(TREE), 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + 15);
  EXPECT_EQ(sandbox_live(SHORE_ROCK), 13 * 6);
}

TEST_F(BeachScenery, APalmTreeBreaksOnlyOnTheRoadAndNotUnderAJump) {
  // The rows pin the limits: x -199 breaks and -200 does not, 1800 is already off the road, and a
  // height of -99 still breaks where -100 clears the tree.
  const struct {
    const char* what;
    f32 x, vehicle_z;
    bool breaks;
  } rows[] = {
      {"on the road", 600, 0, true},
      {"on the road's left edge", -199, 0, true},
      {"off the road to the left", -200, 0, false},
      {"off the road to the right", 1800, 0, false},
      {"under a vehicle high in a jump", 600, -100, false},
      {"under a vehicle low in a jump", 600, -99, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const u32 score = player_get_level_score(0);
    ss_hit_owner = 0;
    const i32 tree = sandbox_add({.type = TREE, .x = r.x, .y = -1000});
    mobj_update_all(0);
    ASSERT_TRUE(live(tree, TREE));
    // The vehicle stands 30 aside and 40 short of the tree in each row, near enough to hit, so the
    // road limits and the height decide the outcome.
    v().x = r.x + 30, v().y = -1000 + 40, v().z = r.vehicle_z;
    mobj_update_all(0);
    EXPECT_EQ(!live(tree, TREE), r.breaks);
    EXPECT_EQ(sandbox_live(PALM_DEBRIS), r.breaks ? 23 : 0) << "15 fronds and 8 trunk pieces";
    EXPECT_EQ(player_get_level_score(0) - score, r.breaks ? 10u : 0u);
  }
}

TEST_F(BeachScenery, AVehicleDrivesThroughARoadTree) {
  v().x = 600;
  const i32 tree = sandbox_add({.type = TREE, .x = v().x, .y = v().y - 400});
  for (i32 k = 0; k < 200 && live(tree, TREE); ++k) {
    // Set again before each frame so the speed cannot run down. At 6 a frame the 400 to the tree
    // takes about 67 frames, well inside the limit of 200.
    v().vy = -6;
    sandbox_run(1);
  }
  EXPECT_FALSE(live(tree, TREE)) << "the vehicle pass carried it into the tree";
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, PALM_DEBRIS), 23);
}

TEST_F(BeachScenery, TheChasmSplashesForAnyRecordFallingThroughItsSurface) {
  // z grows downwards and the surface is at 100. A splash needs prev_z at or above the surface and
  // z below it, so 100 to 110 counts. A fall from 90 to 10000 crosses it too, but ends too deep to
  // count.
  const struct {
    const char* what;
    f32 prev_z, z;
    bool splash;
  } rows[] = {
      {"through the surface downwards", 90, 110, true},
      {"from the surface itself", 100, 110, true},
      {"rising through it", 110, 90, false},
      {"parked far below", 90, 10000, false},
      {"staying above", 50, 99, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    sandbox_add({.type = CHASM, .health = 10, .x = 0, .y = -200, .z = 100});
    trovak_t& aux = s_trovak[8];  // a record not in play
    aux.active = 0, aux.x = 0, aux.y = -200, aux.prev_z = r.prev_z, aux.z = r.z;
    const i32 before = bullets_of(SPLASH);
    mobj_update_all(0);
    EXPECT_EQ(bullets_of(SPLASH) - before, r.splash ? 1 : 0);
  }
}

TEST_F(BeachScenery, TheSlicedLightningHoldsItsPointsAndOnePointDrawsOnlyTheFlares) {
  // Health gives the number of points, and n points make n - 1 stretches of 2 * 2 quads: 4 points
  // give 12. The count is held at 100 points, so 150 and 1000000 both give 396.
  const struct {
    i32 health;
    size_t quads;  // two quads a drawing step
  } rows[] = {{1, 0}, {0, 0}, {4, 3 * 2 * 2}, {150, 99 * 2 * 2}, {1000000, 99 * 2 * 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.health);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 bolt =
        sandbox_add({.type = BOLT, .health = r.health, .x = 0, .y = -800, .z = -100, .vx = 400, .vy = -900, .vz = -100, .r = 2});
    sandbox_run(1);
    EXPECT_FALSE(live(bolt, BOLT)) << "one frame";
    const i64 tick = sandbox_tick() - 1;
    EXPECT_EQ(sandbox_sprite_draws("vfx/flare", tick).size(), 2u);
    EXPECT_EQ(sandbox_sprite_draws("blank", tick).size(), r.quads);
  }
}

TEST_F(BeachScenery, ALaserBurstWithHalfTheWayAFrameNeverDrawsButHurtsAtItsHead) {
  // With r 0.5 the head begins at the target itself, with 0.7 at 1.4 of the way and so beyond it,
  // and neither draws; 0.05 begins a tenth of the way along and does.
  const struct {
    f32 r;
    bool draws;
  } rows[] = {{0.5f, false}, {0.7f, false}, {0.05f, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.r);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    // From behind the vehicle to far ahead of it: the head starts at 2 r of the way.
    const f32 y0 = v().y - 200, y1 = v().y - 2200;
    v().inv = 0;
    // The way is 2000 long, so r 0.05 puts the head 200 past y0. y0 and y1 must be taken before
    // the vehicle is moved here, as both derive from its place.
    const f32 head_y = y0 + (y1 - y0) * 2 * row.r;
    v().y = head_y;
    const i32 laser = sandbox_add({.type = LASER, .x = v().x, .y = y0, .z = v().z, .vx = v().x, .vy = y1, .vz = v().z, .r = row.r});
    mobj_update_all(0);
    EXPECT_EQ(sandbox_live(VEHICLE_HIT), 1) << "the vehicle at the head is hurt";
    ASSERT_TRUE(live(laser, LASER));
    sandbox_run(1);
    const bool drew = !sandbox_shape_draws(SANDBOX_DRAW_LINE, sandbox_tick() - 1, 0xFF5050FFu).empty();
    EXPECT_EQ(drew, row.draws);
  }
}

TEST_F(BeachScenery, ALaserBurstReachesItsTargetLeavesSparksAndAScorchFor256Frames) {
  const i32 laser = sandbox_add({.type = LASER, .x = 3000, .y = -1000, .z = -100, .vx = 3000, .vy = -1500, .vz = 0, .r = 0.25f});
  sandbox_run(6);
  EXPECT_EQ(s_mobj[laser].state, 3);
  EXPECT_GT(sandbox_count(sandbox_record().spawns, SPARK), 0) << "the spark generator threw its sparks";
  // The burst is still live after 256 frames in total and gone by 266, which brackets its end
  // without fixing the exact frame.
  sandbox_run(250);
  EXPECT_TRUE(live(laser, LASER));
  sandbox_run(10);
  EXPECT_FALSE(live(laser, LASER));
}

// The vehicle's point is its height plus its vertical speed; a bike's hold
// timer does not move it.
TEST_F(BeachScenery, TheColliderMeetsOnlyVehiclesInsideItsSphere) {
  // The height tested is z plus the vertical speed: -80 with a rise of -14 is met at -94.
  const struct {
    const char* what;
    f32 x, z, vertical_speed, hold_timer;
    bool held;
  } rows[] = {
      {"in the sphere, entering from the front: held", 0, 0, 0, 0, true},
      {"in the box but outside the sphere: untouched", 150, 0, 0, 0, false},
      {"jumping, its rise carrying it out of the sphere: untouched", 0, -80, -14, 0, false},
      {"a hold timer running: still held", 0, 0, 0, 180, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 c = sandbox_add({.type = COLLIDER, .x = 0, .y = -1000, .z = 0, .vx = 400, .vy = 100, .vz = 400});
    mobj_update_all(0);
    EXPECT_EQ(s_mobj[c].misc2, 1) << "never drawn";
    // The vehicle crosses the collider's line at -1000, going from -990 to -1010. Being held puts
    // y back to prev_y and leaves x alone; prev_x equals x, so the step has no sideways part.
    v().x = v().prev_x = r.x, v().prev_y = -990, v().y = -1010, v().z = r.z;
    // The vertical speed goes into mj; vz takes the hold timer here, not a speed.
    v().mj = r.vertical_speed, v().vz = r.hold_timer;
    mobj_update_all(0);
    EXPECT_EQ(v().y, r.held ? -990.0f : -1010.0f);
    EXPECT_EQ(v().x, r.x);
  }
}

TEST_F(BeachScenery, TheBeachSceneReplaysAndSavesToTheSameBytes) {
  sandbox_add({.type = WATER, .x = 0, .y = -500});
  sandbox_add({.type = BEACH, .x = 0, .y = -200});
  sandbox_add({.type = TURRET, .x = 0, .y = -1500});
  sandbox_add({.type = CHASM, .health = 20, .x = 0, .y = -2500, .z = 100});
  sandbox_run(20);
  EXPECT_GT(sandbox_count(sandbox_record().spawns, TREE), 0);
  EXPECT_GT(sandbox_count(sandbox_record().spawns, MACHINE_GUN), 0) << "the turret sweeps its shots";
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
  const u32 t0 = sandbox_tick();
  // Twenty frames have already run, so the replay's count from 0 is shifted by t0 to play on from
  // the present tick.
  replay_check(120, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
}

}  // namespace
