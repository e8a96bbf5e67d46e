// The harvester on OpenGL: its five arms spread out under the body, and the
// crystal's laser sweeping down the track toward the camera once they are gone.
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

// Pixels of the box (x0, y0)-(x1, y1) in game coordinates where two pictures differ.
i32 differing(const harness_picture_t& a, const harness_picture_t& b, i32 x0, i32 y0, i32 x1, i32 y1) {
  i32 n = 0;
  for (i32 y = y0; y < y1; ++y)
    for (i32 x = x0; x < x1; ++x) n += a.at_game((f32)x + 0.5f, (f32)y + 0.5f) != b.at_game((f32)x + 0.5f, (f32)y + 0.5f);
  return n;
}
// The laser's white-hot circles.
bool is_laser(u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; }

class HarvesterGl : public VehicleScenePictures {
 protected:
  // A harvester walking 1300 down the track with its arms spread.
  static i32 walking() {
    for (i32 c = 0; c < 2; ++c) s_mcam[c].y = -40000;
    s_mcam[0].x = 800;
    s_trovak[0].active = 1;
    s_trovak[0].x = 800;
    s_trovak[0].y = -40300;
    ss_xlimit_min = 0;
    ss_xlimit_max = 1600;
    const i32 body = mobj_spawn(313, 5, 800, -41300, 0, 0, 0, 0, 0);
    walk(1);  // the legs and the rotor spawned and set up
    mobj_t& b = s_mobj[body];
    b.state = 3, b.z = -550, b.vz = 0, b.misc2 = 1;
    mobj_t& rotor = s_mobj[b.misc1];
    rotor.fmisc2 = rotor.tx = 0.6f;  // the arms reach out
    return body;
  }
};

TEST_F(HarvesterGl, TheArmsSpreadUnderTheBodyAndAreGoneOnceBroken) {
  const i32 body = walking();
  walk(3);
  const mobj_t& b = s_mobj[body];
  ASSERT_EQ(s_mobj[b.misc1].misc6, 5) << "five arms drawn";
  const mcam_projection_t hub = mcam_project(0, b.x, b.y, b.z, 0);
  const i32 hx = (i32)hub.sx, hy = (i32)hub.sy;
  harness_picture_t p = picture("vehicle_harvester_arms");
  ASSERT_EQ(p.width, 960);
  for (i32 k = 0; k < 5; ++k) ss_part_health[k] = -1;
  walk(1);
  harness_picture_t gone = picture("vehicle_harvester_no_arms");
  // The arms cover the middle about the hub; far off to the sides the two pictures agree.
  EXPECT_GT(differing(p, gone, hx - 60, hy - 60, hx + 60, hy + 60), 2000) << "the arms about the hub";
  EXPECT_LT(differing(p, gone, 0, 0, 40, 270) + differing(p, gone, 440, 0, 480, 270), 20);
}

TEST_F(HarvesterGl, TheLaserSweepsDownTheTrackOnceTheArmsAreGone) {
  const i32 body = walking();
  mobj_t& rotor = s_mobj[s_mobj[body].misc1];
  rotor.misc3 = 1;  // the crystal is out
  rotor.tz = 800, rotor.fmisc1 = -40;
  ss_y_stop = -40600;  // the beam reaches to 400 behind the stop line
  walk(2);
  const mcam_projection_t end = mcam_project(0, rotor.tz, ss_y_stop + 400, rotor.fmisc1, 0);
  const mcam_projection_t crystal = mcam_project(0, 800, -41300, -550 + 240, 0);
  const i32 ey = (i32)end.sy, cy = (i32)crystal.sy;
  const i32 mid_y = (ey + cy) / 2, mid_x = (i32)((end.sx + crystal.sx) / 2);
  harness_picture_t armed = picture("vehicle_harvester_crystal");
  const i32 before = harness_picture_count(armed, mid_x - 60, mid_y - 20, mid_x + 60, mid_y + 20, is_laser);
  for (i32 k = 0; k < 5; ++k) ss_part_health[k] = -1;
  rotor.fmisc3 = 1;  // the laser at full power
  walk(2);
  ASSERT_EQ(rotor.misc6, 0);
  harness_picture_t p = picture("vehicle_harvester_laser");
  EXPECT_GT(harness_picture_count(p, mid_x - 60, mid_y - 20, mid_x + 60, mid_y + 20, is_laser), before + 150)
      << "the beam halfway along";
}

}  // namespace
