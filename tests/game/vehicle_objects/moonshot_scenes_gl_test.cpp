// The moonshot and the moon on OpenGL: a flight frame of six rockets in their
// riders' colours under the sky blue, and the moon's iris closing, its dark
// ring all round the screen and the view still open in its middle.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "harness.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_scene_pictures.h"

namespace {

bool near(u32 c, u32 r, u32 g, u32 b, u32 within) {
  return (u32)abs((i32)red(c) - (i32)r) <= within && (u32)abs((i32)green(c) - (i32)g) <= within &&
         (u32)abs((i32)blue(c) - (i32)b) <= within;
}
bool is_sky(u32 c) { return near(c, 112, 130, 187, 6); }
bool is_iris(u32 c) { return near(c, 32, 0, 8, 6); }
// The red rider's rocket: red well above the other channels.
bool is_blade(u32 c) { return near(c, 170, 170, 180, 12); }
bool is_red_rocket(u32 c) { return red(c) > 180 && green(c) < 150 && blue(c) < 150; }

class MoonshotScenesGl : public VehicleScenePictures {
 protected:
  void TearDown() override {
    s_game.num_unlocked_vigilors = 6;
    VehicleScenePictures::TearDown();
  }
};

TEST_F(MoonshotScenesGl, AFlightFrameOfSixRocketsUnderTheSky) {
  s_game.num_unlocked_vigilors = 6;
  for (i32 k = 0; k < 6; ++k) s_trovak[k].type = k;
  const i32 slot = mobj_spawn(343, 0, 840, -1200, -240, 0, 0, 0, 0);
  ASSERT_GE(slot, 0);
  for (i32 k = 0; k < 400 && s_mobj[slot].state != 3; ++k) walk(1);
  ASSERT_EQ(s_mobj[slot].state, 3);
  walk(520);  // the rockets have risen to the camera and the mist has faded
  harness_picture_t p = picture("vehicle_moonshot_flight");
  ASSERT_EQ(p.width, 960);
  EXPECT_GT(harness_picture_count(p, 0, 0, 480, 270, is_sky), 480 * 270 / 3) << "the sky behind the rockets";
  EXPECT_GT(harness_picture_count(p, 0, 0, 480, 270, is_red_rocket), 40) << "the red rider's rocket";
}

TEST_F(MoonshotScenesGl, TheMoonsIrisClosesRoundTheView) {
  for (mcam_t& c : s_mcam) c.y = 32100;
  s_mcam[0].pitch = 0;  // looking straight along the track, the ring round the screen's middle
  const i32 slot = mobj_spawn(358, 0, 0, 30000, -1500, 0, 0, 0, 8);
  ASSERT_GE(slot, 0);
  walk(200);  // the ring 400 further off and the camera 100 back: still before the fade
  ASSERT_LT(s_mcam[0].y, 32300.0f);
  harness_picture_t p = picture("vehicle_moon_iris");
  const mcam_projection_t centre = mcam_project(0, s_mcam[0].x, s_mobj[slot].vy + 32000, s_mcam[0].z, 0);
  const i32 cx = (i32)centre.sx, cy = (i32)centre.sy;
  // The ring's middle stands at the screen's top edge: the hole's box reaches above the screen, which holds none.
  ASSERT_TRUE(cx >= 30 && cx <= 450 && cy >= 0 && cy <= 240) << "the ring's middle on screen: " << cx << ", " << cy;
  EXPECT_EQ(harness_picture_count(p, cx - 30, cy - 30, cx + 30, cy + 30, is_iris), 0) << "the view open in the middle";
  const struct {
    i32 x, y;
  } corners[] = {{0, 230}, {440, 230}};  // the ring's middle stands high on the screen
  for (const auto& c : corners) {
    EXPECT_GT(harness_picture_count(p, c.x, c.y, c.x + 40, c.y + 40, is_iris), 1200) << "the dark ring at " << c.x
                                                                                       << ", " << c.y;
  }
  EXPECT_GT(harness_picture_count(p, 0, 0, 480, 270, is_blade), 480 * 270 / 6) << "the blades round the hole";
}

}  // namespace
