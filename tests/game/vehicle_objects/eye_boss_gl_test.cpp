// The eye boss on OpenGL: the eye with its iris between its tendrils, the
// fifteen small eyes of its formation, and the beam's rings from its mouth to
// the ground.
#include <gtest/gtest.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "harness.h"
#include "render2d/render_list.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_scene_pictures.h"

namespace {

bool is_iris(u32 c) { return red(c) > 110 && red(c) < 190 && green(c) < 80 && blue(c) > 30 && blue(c) < 100; }
bool is_small_eye(u32 c) { return green(c) > 120 && green(c) > red(c) + 30 && green(c) > blue(c) + 50; }
bool is_ring(u32 c) { return red(c) > 200 && green(c) > 80 && green(c) < 170 && blue(c) > 120 && blue(c) < 210; }

class EyeBossGl : public VehicleScenePictures {};

TEST_F(EyeBossGl, TheEyeItsFormationAndItsBeam) {
  for (i32 c = 0; c < 2; ++c) s_mcam[c].y = -40000;
  s_mcam[1].x = 0;
  s_trovak[0].active = 1;
  s_trovak[0].y = -40300;
  ss_xlimit_min = -2000;
  ss_xlimit_max = 2000;
  const i32 eye = mobj_spawn(40, 0, 0, -41000, 0, 0, 0, 0, 0);
  walk(3);
  mobj_t& e = s_mobj[eye];
  // Between attacks, near the camera: the eye and its formation.
  e.state = 5, e.vr = -41200, e.z = -700, e.x = 0, e.misc4 = 100;
  walk(1);
  harness_picture_t p = picture("vehicle_eye_boss");
  ASSERT_EQ(p.width, 960);
  const mcam_projection_t at = mcam_project(0, e.x, e.vr, e.z - 30, 0);
  const i32 ex = (i32)at.sx, ey = (i32)at.sy;
  EXPECT_GT(harness_picture_count(p, ex - 40, ey - 40, ex + 40, ey + 40, is_iris), 20) << "the iris at the eye";
  EXPECT_GT(harness_picture_count(p, 0, 0, 480, 270, is_small_eye), 60) << "the formation's small eyes";
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 270, is_ring), 0) << "no beam yet";
  // The beam reaching out at its full length, across to the right.
  e.state = 6, e.fmisc2 = 1, e.vz = 0.6f, e.misc8 = 0;
  walk(1);
  p = picture("vehicle_eye_boss_beam");
  EXPECT_GT(harness_picture_count(p, 0, 0, 480, 270, is_ring), 20) << "the beam's rings";
  EXPECT_GT(harness_picture_count(p, 0, 0, 480, 270, is_small_eye), 60) << "the formation's small eyes";

}

}  // namespace
