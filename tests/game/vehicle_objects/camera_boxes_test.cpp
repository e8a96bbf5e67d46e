// Camera boxes and scripted camera moves in the sandbox: a bend eased along
// a box and back, a camera that comes in through the far half, a pitch box
// already passed at the level's start, the bend boxes' one reset, the moves'
// curves, steps and skipped channels, the height camera, the opening fly-in
// handing over to camera 0, the placements that would never end, damaged
// records, and a scene of them replayed.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"

namespace {

enum : i32 {
  INTRO = 86,
  ZCAM = 195,
  HBEND_BOX = 201,
  VBEND_BOX = 202,
  PITCH_BOX = 203,
  Z_OVERRIDE_BOX = 204,
  RCAM_BOX = 205,
  MOVE = 229,
  MOVE_MODS = 230,
  PRESETS = 232,
};

class CameraBoxes : public SandboxTest {
 protected:
  // One walk of the object loop with camera 0 at track position y (the
  // vehicles' own frame would move the camera on).
  static void walk_at(f32 y) {
    s_mcam[0].y = y;
    mobj_update_all(0);
  }
};

// A camera entering at the near end with hbend 0 and a target of 30: 0 there,
// 15 halfway, 30 at the far end and after it; back through the box to 0.
TEST_F(CameraBoxes, ABendEasesAlongTheBoxStaysAfterItAndRunsBackTheOtherWay) {
  const f32 near = s_mcam[0].y - 100;
  s_mcam[0].hbend = 12;
  sandbox_add({.type = HBEND_BOX, .y = near, .vy = 1000, .r = 30});
  const struct {
    f32 at, hbend;
  } path[] = {{near + 50, 0}, {near, 0}, {near - 500, 15}, {near - 1000, 30}, {near - 1500, 30}, {near - 500, 15},
              {near, 0}};
  for (const auto& p : path) {
    walk_at(p.at);
    EXPECT_FLOAT_EQ(s_mcam[0].hbend, p.hbend) << "at " << near - p.at << " into the box";
    EXPECT_FLOAT_EQ(s_mcam[1].hbend, p.hbend) << "copied into the other camera";
  }
}

TEST_F(CameraBoxes, ACameraComingInThroughTheFarHalfKeepsItsValueAtTheFarEnd) {
  const f32 near = s_mcam[0].y - 100;
  ss_cam_override_z = 50;
  const i32 box = sandbox_add({.type = Z_OVERRIDE_BOX, .y = near, .vy = 1000, .r = -200});
  walk_at(near - 800);
  EXPECT_EQ(s_mobj[box].vz, 50) << "the far end keeps the value";
  EXPECT_EQ(s_mobj[box].z, -200) << "the near end gets the target";
  EXPECT_FLOAT_EQ(ss_cam_override_z, 0) << "-200 + 250 x 0.8";
  walk_at(near);
  EXPECT_FLOAT_EQ(ss_cam_override_z, -200);
}

TEST_F(CameraBoxes, APitchBoxAlreadyPassedSetsPitchAndOffsetAtOnce) {
  const f32 cam_y = s_mcam[0].y;
  const i32 box = sandbox_add({.type = PITCH_BOX, .y = cam_y + 2000, .vy = 500, .r = -20});
  walk_at(cam_y);
  EXPECT_EQ(s_mcam[0].pitch, -20);
  EXPECT_EQ(s_mcam[0].offset_pitch, -20);
  EXPECT_EQ(s_mcam[1].offset_pitch, -20);
  EXPECT_EQ(s_mobj[box].state, 2);
}

TEST_F(CameraBoxes, EveryBendBoxResetsItsBendOnceAndTheVerticalOneKeepsItsCamera) {
  const f32 far_ahead = s_mcam[0].y - 50000;
  const i32 a = sandbox_add({.type = HBEND_BOX, .y = far_ahead, .vy = 100, .r = 5});
  const i32 b = sandbox_add({.type = HBEND_BOX, .y = far_ahead - 200, .vy = 100, .r = 5});
  const i32 v = sandbox_add({.type = VBEND_BOX, .y = far_ahead, .vy = 100, .r = 5});
  s_mcam[0].hbend = 40, s_mcam[0].vbend = 40;
  walk_at(s_mcam[0].y);
  EXPECT_EQ(s_mcam[0].hbend, 0);
  EXPECT_EQ(s_mcam[0].vbend, 0);
  for (i32 slot : {a, b, v}) EXPECT_EQ(s_mobj[slot].misc5, 1);
  EXPECT_EQ(s_mobj[v].misc3, 0) << "camera 0 was active";
  s_mcam[0].hbend = 40;
  walk_at(s_mcam[0].y);
  EXPECT_EQ(s_mcam[0].hbend, 40) << "the reset happens once per box";
}

// Progress 0.25 a frame on the bends and roll: written at 0, 0.25, 0.5, 0.75
// and 1, and gone on the fifth frame; a curve of 4 writes nothing.
TEST_F(CameraBoxes, AMoveWritesItsCurveEachFrameAndEndsPastOne) {
  const struct {
    i32 curve;
    f32 values[5];
  } rows[] = {{0, {0, 25, 50, 75, 100}},
              {1, {0, 43.75f, 75, 93.75f, 100}},
              {2, {0, 6.25f, 25, 56.25f, 100}},
              {3, {0, 15.625f, 50, 84.375f, 100}}};
  for (const auto& row : rows) {
    const i32 move = sandbox_add({.type = MOVE_MODS, .health = row.curve, .x = 0, .vx = 100, .vz = -8, .r = 0.25f});
    for (i32 f = 0; f < 5; ++f) {
      walk_at(s_mcam[0].y);
      EXPECT_FLOAT_EQ(s_mcam[0].hbend, row.values[f]) << "curve " << row.curve << ", frame " << f;
      EXPECT_FLOAT_EQ(s_mcam[0].offset_r, -8 * row.values[f] / 100) << "curve " << row.curve << ", frame " << f;
      EXPECT_EQ(live(move, MOVE_MODS), f < 4);
    }
  }
  s_mcam[0].hbend = 7;
  const i32 none = sandbox_add({.type = MOVE_MODS, .health = 4, .vx = 100, .r = 0.5f});
  for (i32 f = 0; f < 3; ++f) walk_at(s_mcam[0].y);
  EXPECT_EQ(s_mcam[0].hbend, 7);
  EXPECT_FALSE(live(none, MOVE_MODS));
}

TEST_F(CameraBoxes, APositionMoveLeavesAChannelThatStartsAtZero) {
  const f32 x = s_mcam[0].x;
  sandbox_add({.type = MOVE, .x = 0, .y = -1000, .z = -300, .vx = 900, .vy = -2000, .vz = -500, .r = 0.5f});
  walk_at(s_mcam[0].y);
  walk_at(s_mcam[0].y);
  EXPECT_EQ(s_mcam[0].x, x);
  EXPECT_FLOAT_EQ(s_mcam[0].y, -1500);
  EXPECT_FLOAT_EQ(s_mcam[0].z, -400);
}

TEST_F(CameraBoxes, PlacementsThatWouldNeverEndAreRefused) {
  const f32 near = s_mcam[0].y - 100;
  s_mcam[0].hbend = 0;
  const i32 flat = sandbox_add({.type = HBEND_BOX, .y = near, .vy = 0, .r = 30});
  const i32 backwards = sandbox_add({.type = RCAM_BOX, .y = near, .vy = -50, .r = 30});
  s_mcam[0].offset_r = 3;
  const i32 still = sandbox_add({.type = MOVE_MODS, .x = 10, .vx = 20, .r = 0});
  const i32 presets = sandbox_add({.type = PRESETS});
  s_mcam[0].hbend = 9;
  walk_at(near);
  EXPECT_EQ(s_mobj[flat].state, 1) << "a box of no length never engages";
  EXPECT_EQ(s_mobj[backwards].state, 1);
  EXPECT_EQ(s_mcam[0].offset_r, 3) << "nor writes";
  EXPECT_FALSE(live(still, MOVE_MODS)) << "a move that never progresses ends on its first frame";
  EXPECT_EQ(s_mcam[0].hbend, 0) << "only the box's reset wrote the bend";
  EXPECT_FALSE(live(presets, PRESETS));
}

TEST_F(CameraBoxes, TheHeightCameraRidesAboveTheFirstVehicleAndBecomesActive) {
  s_trovak[0].z = -30;
  s_mcam[0].x = 250;
  sandbox_add({.type = ZCAM});
  walk_at(-4000);
  EXPECT_EQ(ss_draw_distance, 6000);
  EXPECT_EQ(s_mcam[1].z, -110);
  EXPECT_EQ(s_mcam[1].x, 250);
  EXPECT_EQ(s_mcam[1].y, -4000);
  EXPECT_EQ(mcam_active_index(), 1);
}

// Through the real frame: camera 1 flies in from the script's point, dust
// rises behind the grounded machines, and once both blends are whole camera
// 0 is the active camera again.
TEST_F(CameraBoxes, TheOpeningFlyInHandsOverToCameraZero) {
  const i32 intro =
      sandbox_add({.type = INTRO, .x = 800, .y = trovak_leader_pos().y, .z = -900, .vy = 0.02f, .vz = -60});
  sandbox_run(1);
  ASSERT_TRUE(live(intro, INTRO));
  EXPECT_EQ(mcam_active_index(), 1) << "camera 1 flies";
  i32 dust = 0, frames = 1;
  for (; frames < 300 && live(intro, INTRO); ++frames) {
    sandbox_run(1);
    for (const bullet_t& b : s_bullets) dust += b.state != 0 && b.type == BULLET_DUST && b.age == 0;
  }
  EXPECT_FALSE(live(intro, INTRO));
  EXPECT_NEAR(frames, 100, 1) << "the height blend grows by half the rate";
  EXPECT_GT(dust, 0);
  EXPECT_EQ(s_mcam[1].x, 0);
  EXPECT_EQ(mcam_active_index(), 0);
}

TEST_F(CameraBoxes, DamagedRecordsRunWithoutAFault) {
  const f32 nan = NAN, huge = 1e30f;
  for (i32 type : {INTRO, ZCAM, HBEND_BOX, VBEND_BOX, PITCH_BOX, Z_OVERRIDE_BOX, RCAM_BOX, MOVE, MOVE_MODS, PRESETS}) {
    const i32 a = sandbox_add({.type = type, .health = 1 << 30, .x = nan, .y = nan, .z = huge, .vx = huge, .vy = nan,
                               .vz = -huge, .r = nan});
    const i32 b = sandbox_add({.type = type, .health = -3, .x = huge, .y = -huge, .vy = 1e-30f, .r = 1e-30f});
    for (i32 slot : {a, b}) s_mobj[slot].misc3 = 1 << 30, s_mobj[slot].fmisc2 = 0;
  }
  sandbox_run(120);
  SUCCEED();
}

TEST_F(CameraBoxes, ACameraSceneReplaysAndSavesToTheSameBytes) {
  const f32 y = s_mcam[0].y;
  for (i32 k = 0; k < 6; ++k) {
    sandbox_add({.type = HBEND_BOX + k % 5, .y = y - 400 - 1500 * (f32)k, .vy = 1200, .r = 10 + 5 * (f32)k});
  }
  sandbox_add({.type = INTRO, .x = 600, .y = y, .z = -700, .vy = 0.01f, .vz = -50});
  sandbox_at(150, [] { sandbox_add({.type = MOVE_MODS, .health = 3, .vx = 40, .vy = 10, .vz = -3, .r = 0.01f}); });
  replay_check(600, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
