// The vehicle mode's test scene on OpenGL: trees stored along the track and a
// road of depth strips streaming toward the horizon, fogging into the fog
// colour with distance; through the level camera, through a rolled and bent
// camera, and with the fog brought nearer.
#include <gtest/gtest.h>

#include "draw/draw_lookup.h"
#include "harness.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_scene.h"

namespace {

const u32 k_green = 0x3CAA28, k_road = 0x5A5A5A;

// Channel by channel: the sprite's colour overlaid with the fog at opacity o.
u32 fogged(u32 rgb_colour, u32 o) {
  u32 out = 0;
  for (u32 i = 0; i < 3; ++i) {
    const f32 c = (f32)channel(rgb_colour, i), f = (f32)channel(VEHICLE_SCENE_FOG, i), a = (f32)o / 255.0f;
    out |= (u32)(c + (f - c) * a + 0.5f) << (8 * i);
  }
  return out;
}

::testing::AssertionResult near_rgb(u32 got, u32 want, u32 tolerance) {
  for (u32 i = 0; i < 3; ++i) {
    const i32 d = (i32)channel(got, i) - (i32)channel(want, i);
    if (d > (i32)tolerance || d < -(i32)tolerance) {
      return ::testing::AssertionFailure() << std::hex << "got " << rgb(got) << ", want " << want;
    }
  }
  return ::testing::AssertionSuccess();
}

bool greenish(u32 c) { return green(c) > red(c) + 60 && green(c) > blue(c) + 40; }

// A tree alone in the middle of the road 42.5 % of the draw distance ahead: its fog is known.
const f32 k_probe_y = -1700;

class VehicleGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    // The vehicle mode's picture on screen, without the mode's entry rerouting the other views.
    saved_ = s_game;
    s_game.mode = GAME_MODE_VEHICLE;
    s_game.scene_target = s_game.prev_scene_target = SCENE_TARGET_VEHICLE;
    harness_ticks(1);
    ASSERT_TRUE(vehicle_scene_start());
    vehicle_scene_store(240, 50);
    const i32 tree = (i32)sprite_bank_find(ss_sprite_bank, "tree");
    ASSERT_TRUE(ss_draw_scaled_sprite(ss_sprite_bank, tree, 0, 0, 0, k_probe_y, 0, 30, 120, 60, 120, 0xFFFFFFFFu,
                                      SS_EFFECT_FOG, 0, 0, 0));
  }
  void TearDown() override {
    vehicle_state_init();
    scenery_init();
    s_game.mode = saved_.mode;
    s_game.scene_target = saved_.scene_target;
    s_game.prev_scene_target = saved_.prev_scene_target;
  }
  static harness_picture_t picture(const char* name) {
    vehicle_scene_frame();
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, name);
    return p;
  }
  static u32 at_world(const harness_picture_t& p, f32 x, f32 y, f32 z) {
    const mcam_projection_t q = mcam_project(0, x, y, z, 0);
    return p.at_game(q.sx, q.sy);
  }
  game_state_t saved_ = {};
};

TEST_F(VehicleGl, TheSceneThroughTheLevelCamera) {
  harness_picture_t p = picture("vehicle_scene_level");
  ASSERT_EQ(p.width, 960);
  EXPECT_GT(ss_msprite_drawn, 100) << "the trees within the draw distance";
  EXPECT_TRUE(near_rgb(at_world(p, 0, k_probe_y, -70), fogged(k_green, 127), 6)) << "half fogged at 42.5 %";
  EXPECT_TRUE(near_rgb(at_world(p, 60, -300, 0), k_road, 2)) << "the road is not fogged";
  EXPECT_TRUE(greenish(at_world(p, -340, -500, -70))) << "a near tree on the left";
  EXPECT_TRUE(greenish(at_world(p, 340, -500, -70))) << "and on the right";
  const i32 sky = harness_picture_count(p, 0, 0, 480, 100, [](u32 c) { return rgb(c) == VEHICLE_SCENE_SKY; });
  EXPECT_EQ(sky, 480 * 100) << "nothing stands that high";
  // Far down the rows the trees (the nearest of those in front there) are all but fog.
  EXPECT_TRUE(near_rgb(at_world(p, 250, -3600, -70), VEHICLE_SCENE_FOG, 40));
  EXPECT_TRUE(near_rgb(at_world(p, -250, -3600, -70), VEHICLE_SCENE_FOG, 40));
}

TEST_F(VehicleGl, TheSceneThroughARolledAndBentCamera) {
  s_mcam[0].r = 0.15f;
  s_mcam[0].twist = 0.1f;
  s_mcam[0].hbend = 200;
  s_mcam[0].vbend = 30;
  harness_picture_t p = picture("vehicle_scene_rolled_bent");
  // The road lies where the bent projection puts it.
  const f32 road_points[][2] = {{100, -600}, {-100, -600}, {100, -1200}, {-100, -1200}};
  for (const auto& q : road_points) {
    EXPECT_TRUE(near_rgb(at_world(p, q[0], q[1], 0), k_road, 2)) << q[0] << " " << q[1];
  }
  EXPECT_LT(mcam_project(0, 0, -2000, 0, 0).sx, 150) << "bent to the left";
  // Rolled clockwise: the ground rises to the left of the screen and falls to the right.
  const i32 left = harness_picture_count(p, 0, 80, 120, 135, [](u32 c) { return rgb(c) != VEHICLE_SCENE_SKY; });
  const i32 right = harness_picture_count(p, 360, 80, 480, 135, [](u32 c) { return rgb(c) != VEHICLE_SCENE_SKY; });
  EXPECT_GT(left, 2 * right) << left << " " << right;
}

TEST_F(VehicleGl, TheSceneWithTheFogBroughtNearer) {
  ss_fog_scale = 0.5f;
  harness_picture_t p = picture("vehicle_scene_fog_half");
  EXPECT_TRUE(near_rgb(at_world(p, 0, k_probe_y, -70), fogged(k_green, 213), 6));
  EXPECT_TRUE(near_rgb(at_world(p, 60, -300, 0), k_road, 2));
}

}  // namespace
