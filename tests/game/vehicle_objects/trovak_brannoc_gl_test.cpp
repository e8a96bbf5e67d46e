// The trovak-brannoc on OpenGL: the boss slammed into the track, and the
// ground waves its slam sends out rising between it and the camera.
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

// The body draws in the solid white material.
bool is_body(u32 c) { return red(c) > 240 && green(c) > 240 && blue(c) > 240; }
// The waves' earth slabs, a little fogged.
bool is_wave(u32 c) { return red(c) > 100 && red(c) > blue(c) + 30 && green(c) > blue(c) + 10 && red(c) < 230; }

class TrovakBrannocGl : public VehicleScenePictures {
 protected:
  static i32 find(i32 type) {
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
      if (s_mobj[i].state > 0 && s_mobj[i].type == type) return i;
    }
    return -1;
  }
};

TEST_F(TrovakBrannocGl, TheSlamWithItsGroundWaves) {
  for (i32 c = 0; c < 2; ++c) s_mcam[c].y = -40000;
  s_mcam[1].x = 800;
  s_trovak[0].active = 1;
  s_trovak[0].x = 800;
  s_trovak[0].y = -40300;
  ss_xlimit_min = 0;
  ss_xlimit_max = 1600;
  const i32 boss = mobj_spawn(42, 0, 800, -30000, 0, 0, 0, 0, 0);
  walk(1);
  mobj_t& b = s_mobj[boss];
  // In the slam: on the ground 1300 down the track, its volley not yet fired.
  b.state = 5, b.x = 800, b.vr = -41300, b.z = 40, b.misc4 = 2 * 170 + 40, b.misc8 = 0, b.tr = 0;
  walk(14);
  ASSERT_EQ(b.state, 5);
  ASSERT_GE(find(169), 0) << "the slam sent out its waves";
  harness_picture_t p = picture("vehicle_trovak_brannoc_slam");
  ASSERT_EQ(p.width, 960);
  const mcam_projection_t body = mcam_project(0, b.x, b.vr, b.z - 30, 0);
  const i32 bx = (i32)body.sx, by = (i32)body.sy;
  EXPECT_GT(harness_picture_count(p, bx - 30, by - 30, bx + 30, by + 30, is_body), 200) << "the body at the boss";
  // The slabs stand nearer the camera than the boss: below its middle on screen.
  EXPECT_GT(harness_picture_count(p, 0, by + 10, 480, 270, is_wave), 300) << "the waves rising before the boss";
  EXPECT_LT(harness_picture_count(p, 0, 0, 480, by - 40, is_wave), 20) << "nothing of them above it";
}

}  // namespace
