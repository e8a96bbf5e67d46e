// Track volumes in the sandbox: the two speed boxes, the side limits set at
// once and eased over a stretch, the stop line, the checkpoint fill's rows
// around pits and stompers, the guards on a fill spacing below 1 and a smooth
// volume of no length, damaged records, and a scene's replay.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

// Volumes are placed with sandbox_add and mostly stepped by calling mobj_update_all directly, one
// pass of the object loop per call, so a check can name the exact frame on which something
// changes. A test moves a vehicle by writing its y between passes. The same fields serve different
// ends by type: y and vy are the two ends of a stretch for the limits, the fill and the target
// speed box, while BOOST_BOX takes vy as a reach from y. Likewise r is a push, a target speed or a
// spacing.
enum : i32 {
  PIT = 55,
  STOMPER = 82,
  CHECKPOINT = 84,
  XLIMIT = 85,
  TROVAK_BOOST_BOX = 199,
  BOOST_BOX = 200,
  AUTO_SCRIMMAGE = 238,
  Y_BOUNDS = 312,
  XLIMIT_SMOOTH = 363,
};

class TrackVolumes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  static trovak_t& v(i32 k = 0) { return s_trovak[k]; }
};

TEST_F(TrackVolumes, ABoostBoxSpeedsEveryVehicleWhileOneIsInsideAndRestsOnceNoneIs) {
  // The far end is -200 - 300 = -500, so -600 is outside, -300 inside and -501 just out again.
  const i32 box = sandbox_add({.type = BOOST_BOX, .y = -200, .vy = 300, .r = -0.5f});
  v(0).y = -600;  // outside
  v(3).vy = 1;    // an inactive record
  mobj_update_all(0);
  EXPECT_EQ(s_mobj[box].state, 1);
  EXPECT_FLOAT_EQ(v(3).vy, 1);
  v(0).y = -300;
  mobj_update_all(0);
  EXPECT_EQ(s_mobj[box].state, 2);
  // Each pass adds r to vy: vehicle 0 goes from 0 to -0.5 and the inactive record 3 from 1 to 0.5.
  EXPECT_FLOAT_EQ(v(0).vy, -0.5f);
  EXPECT_FLOAT_EQ(v(3).vy, 0.5f) << "inactive records too";
  EXPECT_FLOAT_EQ(ss_bike_rev[3], 0.2f);
  v(0).y = -501;
  mobj_update_all(0);
  EXPECT_FLOAT_EQ(v(3).vy, 0) << "the frame it is left still boosts";
  EXPECT_EQ(s_mobj[box].state, 1);
  // A second pass outside leaves vy at 0, which shows that the boost has ended.
  mobj_update_all(0);
  EXPECT_FLOAT_EQ(v(3).vy, 0);
}

TEST_F(TrackVolumes, ATargetSpeedBoxDrawsVehiclesTowardItsSpeedAndNeverSlowsOnePastIt) {
  struct row_t {
    // The target is -r, and a vehicle short of it closes 1/32 of the gap per pass: from -10 toward
    // -20 is -10 - 10 / 32 = -10.3125, and from 0 toward 4 is 4 / 32 = 0.125. Vehicles at -25 and
    // 6 are already past their targets and keep their speed, as does the one in the box with r 0.
    f32 r, vy, want;
  } rows[] = {{20, -25, -25}, {20, -10, -10.3125f}, {-4, 0, 0.125f}, {-4, 6, 6}, {0, -3, -3}};
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.r);
    SCOPED_TRACE(r.vy);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    sandbox_add({.type = TROVAK_BOOST_BOX, .y = -100, .vy = -500, .r = r.r});
    v().vy = r.vy;
    mobj_update_all(0);
    EXPECT_FLOAT_EQ(v().vy, r.want);
  }
  // Beyond the visible band it waits, not even clearing itself; once every vehicle has passed it, it leaves.
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  const i32 far = sandbox_add({.type = TROVAK_BOOST_BOX, .y = -5000, .vy = -5500, .r = 20});
  // This box ends at -200 and counts as passed, while the boxes in the rows above reach to -500
  // and hold the vehicle, so the test depends on where the scene starts it.
  const i32 passed = sandbox_add({.type = TROVAK_BOOST_BOX, .y = -100, .vy = -200, .r = 20});
  mobj_update_all(0);
  EXPECT_EQ(s_mobj[far].type, TROVAK_BOOST_BOX);
  EXPECT_GT(s_mobj[far].state, 0);
  EXPECT_EQ(s_mobj[passed].state, 0);
}

TEST_F(TrackVolumes, SideLimitsAreSetWhileTheCameraIsInsideAndEasedAcrossASmoothVolume) {
  // x and vx are the lower and upper side bounds.
  sandbox_add({.type = XLIMIT, .x = -300, .y = 100, .vx = 250, .vy = -1000});
  mobj_update_all(0);
  EXPECT_FLOAT_EQ(ss_xlimit_min, -300);
  EXPECT_FLOAT_EQ(ss_xlimit_max, 250);

  // The leader three quarters of the way through: the bounds three quarters of the way there.
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  // The easing starts from the bounds in force before the volume, so they are set to known values
  // first.
  ss_xlimit_min = -1000, ss_xlimit_max = 1000;
  const i32 smooth = sandbox_add({.type = XLIMIT_SMOOTH, .x = -200, .y = -400, .vx = 600, .vy = -1200});
  v().y = -300;  // before it
  mobj_update_all(0);
  EXPECT_EQ(s_mobj[smooth].state, 2);
  v().y = -1000, v().vy = 0;  // the leader's place is y + vy
  mobj_update_all(0);
  EXPECT_EQ(s_mobj[smooth].state, 3);
  // The leader is 600 into a length of 800, so the share is 0.75: the lower bound goes from -1000
  // toward -200 and reaches -400, the upper from 1000 toward 600 and reaches 700.
  EXPECT_FLOAT_EQ(ss_xlimit_min, -1000 + 800 * 0.75f);
  EXPECT_FLOAT_EQ(ss_xlimit_max, 1000 - 400 * 0.75f);
  v().y = -2000;  // left at the far end: the bounds stay
  mobj_update_all(0);
  // Still the eased -400, not the volume's own -200: jumping out past the end does not complete
  // the easing.
  EXPECT_FLOAT_EQ(ss_xlimit_min, -400);

  // A volume whose ends are one point never engages, so nothing divides by its length.
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  ss_xlimit_min = -1000, ss_xlimit_max = 1000;
  const i32 point = sandbox_add({.type = XLIMIT_SMOOTH, .x = -200, .y = -300, .vx = 600, .vy = -300});
  // Just before the point, on it and just past it; the state has to stay 2, since 3 is the state
  // that eases.
  for (const f32 y : {-299.0f, -300.0f, -301.0f}) {
    v().y = y;
    mobj_update_all(0);
  }
  EXPECT_EQ(s_mobj[point].state, 2);
  EXPECT_FLOAT_EQ(ss_xlimit_min, -1000);
  EXPECT_FLOAT_EQ(ss_xlimit_max, 1000);
}

TEST_F(TrackVolumes, TheStopLineObjectSetsTheLineAndLeaves) {
  const i32 slot = sandbox_add({.type = Y_BOUNDS, .y = -4200});
  mobj_update_all(0);
  EXPECT_FLOAT_EQ(ss_y_stop, -4200);
  EXPECT_EQ(s_mobj[slot].state, 0);
}

// The track positions of the checkpoints a fill laid, from the larger end.
std::vector<f32> laid_row(const std::vector<sandbox_object_t>& others, f32 y, f32 vy, f32 r) {
  EXPECT_TRUE(sandbox_enter(sandbox_scene_t{}));
  s_trovak[0].active = 0;  // nobody passes the checkpoints
  ss_respawn_y = 1e9f;
  // The pits and stompers go in before the fill, so they are already in place when it lays its
  // row.
  for (const sandbox_object_t& o : others) sandbox_add(o);
  sandbox_add({.type = AUTO_SCRIMMAGE, .x = 40, .y = y, .z = -5, .vy = vy, .r = r});
  mobj_update_all(0);
  EXPECT_EQ(sandbox_live(CHECKPOINT), 0) << "nothing on the first frame";
  mobj_update_all(0);
  EXPECT_EQ(sandbox_live(AUTO_SCRIMMAGE), 0) << "gone after the second";
  std::vector<f32> ys;
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == CHECKPOINT) {
      EXPECT_FLOAT_EQ(m.x, 40);
      EXPECT_FLOAT_EQ(m.z, -5);
      ys.push_back(m.y);
    }
  }
  // Sorting through reverse iterators gives descending order, so the result does not depend on
  // which slots the checkpoints took.
  std::sort(ys.rbegin(), ys.rend());
  return ys;
}

TEST_F(TrackVolumes, AFillLaysCheckpointsAlongItsStretchClearOfPitsAndStompers) {
  using row = std::vector<f32>;
  // The larger end is included and the smaller is not: 3000 / 500 gives six places, and -3000 gets
  // none.
  EXPECT_EQ(laid_row({}, 0, -3000, 500), (row{0, -500, -1000, -1500, -2000, -2500}));
  EXPECT_EQ(laid_row({}, -3000, 0, -500), (row{0, -500, -1000, -1500, -2000, -2500})) << "either order, either sign";
  // The end 0.7 becomes 0 and the spacing 1.5 becomes 1, giving 0 and -1, with the end at -2 left
  // out.
  EXPECT_EQ(laid_row({}, 0.7f, -2, 1.5f), (row{0, -1})) << "k truncated toward zero";
  // The stomper at -1000 takes out 0 through -1500. The clearance is not even about its y: 0 and
  // -2000 are both 1000 away, yet only -2000 is kept.
  EXPECT_EQ(laid_row({{.type = STOMPER, .y = -1000, .vx = 100, .vy = 60, .vz = 100, .r = 200}}, 0, -3000, 500),
            (row{-2000, -2500}));
  // The pit at -4000 takes out -3000 through -5000, and the row resumes at -5500.
  EXPECT_EQ(laid_row({{.type = PIT, .y = -4000, .vx = 100, .vz = 500}}, 0, -6000, 500),
            (row{0, -500, -1000, -1500, -2000, -2500, -5500}));
  // A step truncated to 0 would never move along the stretch. laid_row also checks that the fill
  // still removes itself.
  for (const f32 r : {0.0f, 0.5f, -0.99f}) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(laid_row({}, 0, -3000, r).empty()) << "a spacing below 1 lays nothing";
  }
}

TEST_F(TrackVolumes, DamagedVolumesRunWithoutAFaultAndSaveAgainAlike) {
  const f32 nan = nanf("");
  sandbox_add({.type = AUTO_SCRIMMAGE, .y = 1e30f, .vy = -1e30f, .r = 1});
  // Each end fits a 32-bit integer, but their distance of 4e9 does not, and a spacing of 1 would
  // ask for billions of checkpoints.
  sandbox_add({.type = AUTO_SCRIMMAGE, .y = 2e9f, .vy = -2e9f, .r = 1});
  sandbox_add({.type = AUTO_SCRIMMAGE, .y = nan, .vy = -100, .r = 1});
  sandbox_add({.type = AUTO_SCRIMMAGE, .y = 100, .vy = -100, .r = nan});
  sandbox_add({.type = PIT, .y = 0, .vx = 100, .vz = 1e30f});
  const i32 smooth = sandbox_add({.type = XLIMIT_SMOOTH, .x = -200, .y = 1000, .vx = 600, .vy = -3000});
  sandbox_add({.type = TROVAK_BOOST_BOX, .y = nan, .vy = nan, .r = nan});
  sandbox_add({.type = BOOST_BOX, .y = 0, .vy = 1e30f, .r = 1e-3f});
  sandbox_run(3);
  // Written after three frames of normal running, together with state 3, so the volume is already
  // easing with a length of 0, a case the point volume above never reaches.
  s_mobj[smooth].fmisc2 = 0;  // a damaged length
  s_mobj[smooth].state = 3;
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(60);
  EXPECT_FALSE(isnan(ss_xlimit_min));
  const std::vector<u8> after = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(after));
  // The states are compared as bytes, so a NaN inside them matches itself, which it would not as a
  // float.
  EXPECT_EQ(harness_state_bytes(), after);
}

TEST_F(TrackVolumes, AVolumeSceneReplaysToOneHashAndSavesAgainToTheSameBytes) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  sandbox_add({.type = BOOST_BOX, .y = -600, .vy = 400, .r = -0.3f});
  sandbox_add({.type = TROVAK_BOOST_BOX, .y = -1200, .vy = -1800, .r = 12});
  sandbox_add({.type = XLIMIT, .x = -500, .y = 0, .vx = 500, .vy = -1500});
  sandbox_add({.type = XLIMIT_SMOOTH, .x = -200, .y = -1500, .vx = 200, .vy = -3000});
  sandbox_add({.type = STOMPER, .x = 300, .y = -2500, .vx = 100, .vy = 60, .vz = 100, .r = 200});
  sandbox_add({.type = AUTO_SCRIMMAGE, .y = -500, .vy = -4500, .r = 400});
  sandbox_add({.type = Y_BOUNDS, .y = -6000});
  // Both vehicles are pushed forward by 2 on every 12th frame, 50 times in all. The pushes are
  // scheduled before replay_check so that they belong to the run it repeats.
  for (u32 t = 0; t < 600; t += 12) {
    sandbox_at(t, [] {
      for (i32 k = 0; k < 2; ++k) s_trovak[k].vy -= 2;
    });
  }
  replay_check(600, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
