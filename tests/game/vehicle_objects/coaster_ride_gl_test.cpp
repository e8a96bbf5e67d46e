// The coaster ride on OpenGL: a ride frame with the track's rails running
// away from the camera, the grell cars ahead on it and a rider's crosshair.
#include <gtest/gtest.h>

#include <string>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "render2d/render_list.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_scene_pictures.h"

namespace {

// The red rider's crosshair ring.
bool is_crosshair(u32 c) { return red(c) > 180 && green(c) < 90 && blue(c) < 90; }
// The cars in their own colours: green while idle, orange while they throw.
bool is_car(u32 c) {
  const bool idle = red(c) > 100 && red(c) < 140 && green(c) > 160 && blue(c) > 70 && blue(c) < 110;
  const bool throwing = red(c) > 200 && green(c) > 140 && green(c) < 230 && blue(c) < 80;
  return idle || throwing;
}
// The first carriage's yellow.
bool is_carriage(u32 c) { return red(c) > 180 && green(c) > 150 && blue(c) < 110; }
// The rails, white and grey.
bool is_rail(u32 c) { return red(c) > 90 && abs((i32)red(c) - (i32)blue(c)) < 30 && abs((i32)red(c) - (i32)green(c)) < 30; }

class CoasterRideGl : public VehicleScenePictures {
 protected:
  void TearDown() override {
    players_reset();
    VehicleScenePictures::TearDown();
  }
};

TEST_F(CoasterRideGl, ARideFrameWithTheTrackTheCarsAndACrosshair) {
  ss_player_type = 6;
  s_players[0].joined = 1;
  s_players[0].health = 100;
  s_players[0].colour = 0;
  s_trovak[0].active = 1;
  s_mcam[0].z = -180;  // the ride's camera, as its level places it
  ss_background_sprite = -1;  // no sky panorama behind the track
  mobj_spawn(87, 0, 0, 0, 0, 0, 0, 0, 0);
  walk(200);  // the train eases into view
  const trovak_t& t = s_trovak[0];
  ASSERT_EQ(t.x, 240.0f) << "a rider without a kept crosshair starts in the middle";
  harness_picture_t p = picture("vehicle_coaster_ride");
  ASSERT_EQ(p.width, 960);
  const i32 cx = (i32)t.x, cy = (i32)t.y;
  EXPECT_GT(harness_picture_count(p, cx - 12, cy - 12, cx + 12, cy + 12, is_crosshair), 30) << "the crosshair";
  EXPECT_GT(harness_picture_count(p, 0, 0, 480, 270, is_carriage), 8) << "the train's first carriage";
  // The cars stand on the train above the track's far end, right of the middle this frame.
  EXPECT_GT(harness_picture_count(p, 260, 140, 330, 200, is_car), 400) << "the cars on the track ahead";
  EXPECT_GT(harness_picture_count(p, 0, 135, 480, 270, is_rail), 300) << "the rails below the horizon";
}

// A pie a grell throws, alone over the backdrop: a round pie, the corners of
// its picture's square showing the backdrop behind it.
TEST_F(CoasterRideGl, AThrownPieIsRoundOverWhatLiesBehindIt) {
  mobj_spawn(93, 0, 240, 135, 0, 2, 5000, 0, 0);  // at (240, 135), 3.84 times its 16 pixels
  walk(1);
  harness_picture_t p = picture("vehicle_coaster_pie");
  auto backdrop = [](u32 c) {
    return red(c) > 20 && red(c) < 44 && green(c) > 20 && green(c) < 44 && blue(c) > 20 && blue(c) < 44;
  };
  auto pie = [](u32 c) { return red(c) > 230 && green(c) > 210 && blue(c) > 170; };
  EXPECT_GT(harness_picture_count(p, 230, 125, 250, 145, pie), 300) << "the pie's filling";
  // The picture's square spans (209, 104) to (271, 166): 5 pixels square in each corner.
  const i32 corners[4][2] = {{209, 104}, {266, 104}, {209, 161}, {266, 161}};
  for (const auto& c : corners) {
    EXPECT_EQ(harness_picture_count(p, c[0], c[1], c[0] + 5, c[1] + 5, backdrop), 25)
        << "the square's corner at " << c[0] << ", " << c[1];
  }
}

// The ride level as the story plays it, its script's objects and all, with
// one rider: a picture every 100 ticks from the start to the switch back into
// the brawler's coaster. In every picture the rails show in the middle of the
// view's bottom (no gate of the track's brown run, car or grell covers them),
// and the cars and the balloon grells draw in their own colours, not as white
// shapes: white stays a small part of the view.
TEST(CoasterRideLevelGl, TheRailsShowAllTheWayAndNothingCoversTheViewInWhite) {
  ASSERT_TRUE(harness_start_pictures());
  sandbox_scene_t scene;
  scene.level = 28;
  scene.player_type = 6;
  scene.script_objects = true;
  ASSERT_TRUE(sandbox_enter(scene));
  s_player_count = 1;
  auto grey_rail = [](u32 c) { return is_rail(c) && red(c) < 235; };
  auto white = [](u32 c) { return red(c) > 245 && green(c) > 245 && blue(c) > 245; };
  i32 pictures = 0;
  for (i32 k = 0; k < 60; ++k) {
    sandbox_run(100);
    if (s_game.mode != GAME_MODE_VEHICLE || s_game.transition_active) break;  // the switch back has begun
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, "vehicle_coaster_ride_" + std::to_string(k));
    SCOPED_TRACE(k);
    EXPECT_GT(harness_picture_count(p, 200, 250, 280, 270, grey_rail), 1200) << "the rails at the bottom";
    EXPECT_LT(harness_picture_count(p, 0, 0, 480, 270, white), 480 * 270 / 4) << "white a small part";
    ++pictures;
  }
  EXPECT_GE(pictures, 30) << "the ride lasts its length";
}


}  // namespace
