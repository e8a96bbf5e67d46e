// The coaster ride on OpenGL: a ride frame with the track's rails running
// away from the camera, the grell cars ahead on it and a rider's crosshair.
#include <gtest/gtest.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "harness.h"
#include "players/players.h"
#include "render2d/render_list.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_scene_pictures.h"

namespace {

// The red rider's crosshair ring.
bool is_crosshair(u32 c) { return red(c) > 180 && green(c) < 90 && blue(c) < 90; }
// The cars draw in the solid white material.
bool is_car(u32 c) { return red(c) > 240 && green(c) > 240 && blue(c) > 240; }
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

}  // namespace
