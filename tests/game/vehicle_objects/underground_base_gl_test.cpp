// The underground base on OpenGL: the hall the vehicles fight in, with the
// energy core at its middle and the hall's wall behind it.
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

// The core's sphere and beam, drawn additive in pale blue.
bool is_core(u32 c) { return blue(c) > 200 && blue(c) > red(c) + 40; }
// The wall's grey panels.
bool is_wall(u32 c) {
  return red(c) > 60 && red(c) < 200 && blue(c) >= red(c) && blue(c) < red(c) + 30 && green(c) <= blue(c);
}

class UndergroundBaseGl : public VehicleScenePictures {};

TEST_F(UndergroundBaseGl, TheHallWithItsCoreAndWall) {
  for (i32 c = 0; c < 2; ++c) s_mcam[c].y = -20000;
  s_mcam[0].x = 800;
  s_mcam[0].z = -300;  // the camera up above the floor
  ss_xlimit_min = 0;
  ss_xlimit_max = 1600;
  s_trovak[0].active = 1;
  s_trovak[0].x = 800;
  s_trovak[0].y = -20300;  // on the platform for the set-up
  const i32 base = mobj_spawn(327, 0, 800, -20800, 0, 0, 0, 0, 0);
  walk(1);
  mobj_t& b = s_mobj[base];
  ASSERT_EQ(b.state, 2);
  // Landed and fighting: the hall up at the surface, the vehicle at its stop line.
  b.tz = 1, b.z = -9720, b.misc2 = 2;
  s_trovak[0].y = -22320;
  ss_y_stop = -22330;
  walk(3);
  harness_picture_t p = picture("vehicle_underground_hall");
  ASSERT_EQ(p.width, 960);
  const mcam_projection_t core = mcam_project(0, b.x, b.y - 1800, b.z + 9720 - 650 + 117, 0);
  const i32 cx = (i32)core.sx, cy = (i32)core.sy;
  EXPECT_GT(harness_picture_count(p, cx - 20, cy - 20, cx + 20, cy + 20, is_core), 100)
      << "the core at the hall's middle";
  EXPECT_GT(harness_picture_count(p, 0, 0, 480, cy, is_wall), 500) << "the wall behind the core";
}

}  // namespace
