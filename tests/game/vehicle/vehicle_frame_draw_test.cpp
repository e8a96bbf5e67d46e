// What the vehicle frame draws into render queue 4: the background first,
// slid by the drawing camera's pitch and height and turned by its roll, and
// the scenery, both through camera 1 while its x is not 0, whatever the
// level's own camera index.
#include <math.h>

#include "vehicle/vehicle.h"
#include "vehicle_draw_fixture.h"

namespace {

TEST_F(VehicleDraw, TheFrameDrawsTheBackgroundAndTheSceneryThroughCamera1WhileItsXIsSet) {
  ss_background_sprite = square;
  ss_active_cam_index = 0;
  s_mcam[0].y = 0;
  s_mcam[1] = s_mcam[0];
  s_mcam[1].y = 10000;
  s_mcam[1].pitch = -125;
  s_mcam[1].z = -100;
  s_mcam[1].r = 0.5f;
  ASSERT_TRUE(world_sprite(square, 0, 0, 9000));  // 1000 ahead of camera 1, behind camera 0
  const struct {
    f32 cam1_x;
    f32 pitch, z, r;
    i32 scenery_drawn;
  } cases[] = {{5, -125, -100, 0.5f, 1}, {0, -135, 0, 0, 0}};
  const mcam_t cam0 = s_mcam[0];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cam1_x);
    s_mcam[0] = cam0;  // the last frame's camera placement moved it
    s_mcam[1].x = c.cam1_x;
    world_clear();
    super_scaler_frame();
    ASSERT_GE(world_count(), 1u);
    const sprite_cmd_t* bg = queued(world_queue(), 0);
    EXPECT_TRUE(shows(bg, square));
    EXPECT_FLOAT_EQ(bg->position.x, 240);
    EXPECT_FLOAT_EQ(bg->position.y, (f32)(135 - (c.pitch + 135) - 0.05 * (f64)c.z));
    EXPECT_EQ(queued_depth(world_queue(), 0), (u32)(16384 - 0.2 * 4000));
    EXPECT_NEAR(bg->angle, -c.r * 57.2958f * (f32)M_PI / 180, 1e-4f) << "the roll, in radians the other way";
    EXPECT_EQ(ss_msprite_drawn, c.scenery_drawn);
    u32 speed_lines = 0;  // the frame's end draws two or three
    for (u32 k = 0; k < world_count(); ++k) speed_lines += shows(queued(world_queue(), k), bank_sprite("speed_line"));
    EXPECT_EQ(world_count() - speed_lines, 1u + (u32)c.scenery_drawn);
  }
}

}  // namespace
