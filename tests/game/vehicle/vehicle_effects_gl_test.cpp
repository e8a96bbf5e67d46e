// The vehicle mode's shared effects on OpenGL: a lightning bolt through the
// level camera, shown through the vehicle scene's target over a dark
// backdrop, and the mega ring's spiral through the brawler scene's target
// (its render queue), over the grey floor of the brawler picture fixture.
#include <gtest/gtest.h>

#include "brawler_pictures.h"
#include "draw/draw_calls.h"
#include "harness.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 k_backdrop = 0xFF202020u;  // dark grey

bool is_backdrop(u32 c) { return rgb(c) == (k_backdrop & 0xFFFFFF); }

TEST(VehicleEffectsGl, ALightningBoltThroughTheLevelCamera) {
  ASSERT_TRUE(harness_start_pictures());
  const game_state_t saved = s_game;
  vehicle_state_init();
  s_game.mode = GAME_MODE_VEHICLE;
  s_game.scene_target = s_game.prev_scene_target = SCENE_TARGET_VEHICLE;
  s_mcam[0].pitch = -135;
  ss_draw_distance = 4000;

  const mcam_t camera = s_mcam[0];
  harness_ticks(1);
  s_mcam[0] = camera;  // the tick's camera placement moved it: the bolt is drawn through the camera the tick drew with
  draw_rect_outline(4, 1, 60000, 0, 0, 480, 270, 1, k_backdrop);
  // Across the track from 300 to 200 ahead: on screen from about x 195 to 305, along row 135.
  const ss_point3_t a = {-100, -300, 0}, b = {100, -200, 0};
  const mcam_projection_t pa = mcam_project(0, a.x, a.y, a.z, 0), pb = mcam_project(0, b.x, b.y, b.z, 0);
  ss_draw_lightning(&a, &b, 12, 5, 0.5f, 1.0f, 0xFFFFFFFFu);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "vehicle_lightning");
  s_game.mode = saved.mode;
  s_game.scene_target = saved.scene_target;
  s_game.prev_scene_target = saved.prev_scene_target;
  vehicle_state_init();
  ASSERT_EQ(p.width, 960);

  const i32 x0 = (i32)pa.sx, x1 = (i32)pb.sx;
  ASSERT_LT(x0, 200);
  ASSERT_GT(x1, 300);
  const i32 white = harness_picture_count(p, x0, 125, x1, 146, [](u32 c) { return red(c) > 230 && blue(c) > 230; });
  const i32 glow = harness_picture_count(p, x0, 120, x1, 151, [](u32 c) {
    return blue(c) > red(c) + 12 && red(c) < 200;  // the grey backdrop tinted blue
  });
  EXPECT_GT(white, x1 - x0) << "a white core along the whole bolt";
  EXPECT_GT(glow, 2 * (x1 - x0)) << "a blue glow at its sides";
  // Every row of the bolt's length holds some of the core.
  for (i32 x = x0 + 1; x < x1 - 1; x += 4) {
    EXPECT_GT(harness_picture_count(p, x, 125, x + 4, 146, [](u32 c) { return red(c) > 200; }), 0) << x;
  }
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 110, [](u32 c) { return !is_backdrop(c); }), 0) << "nothing above";
  EXPECT_EQ(harness_picture_count(p, 0, 160, 480, 270, [](u32 c) { return !is_backdrop(c); }), 0) << "nothing below";
}

class VehicleMegaRingGl : public BrawlerPictures {};

TEST_F(VehicleMegaRingGl, TheMegaRingSpiralsFromStartToEnd) {
  s_game.frame = 10;  // piece 35 is the bright one
  harness_ticks(1);
  s_game.rng_state = 4321;  // after the tick, whose camera shake draws random numbers
  draw_rect_outline(2, 1, 60050, 0, 0, 480, 270, 1, 0xFF808080);
  const ss_point2_t start = {80, 200};
  ss_draw_mega_ring({400, 60}, &start, 1, 3);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "vehicle_mega_ring");
  ASSERT_EQ(p.width, 960);

  // Added light over the grey floor, along the line from the start toward the end.
  auto lit = [](u32 c) { return red(c) > 0x80 + 16 || green(c) > 0x80 + 16 || blue(c) > 0x80 + 16; };
  i32 total = 0;
  for (i32 i = 0; i < 75; i += 15) {
    const f32 x = 80 + i * (400 - 80) / 75.0f, y = 200 + i * (60 + 20 - 200) / 75.0f;
    const i32 n = harness_picture_count(p, (i32)x - 12, (i32)y - 12, (i32)x + 12, (i32)y + 12, lit);
    EXPECT_GT(n, 0) << "piece " << i;
    total += n;
  }
  EXPECT_GT(total, 40);
  // The bright piece's ring in the blue hero colour, near piece 35.
  const f32 bx = 80 + 35 * 320 / 75.0f, by = 200 + 35 * -120 / 75.0f;
  EXPECT_GT(harness_picture_count(p, (i32)bx - 20, (i32)by - 20, (i32)bx + 20, (i32)by + 20,
                                  [](u32 c) { return blue(c) > red(c) + 40; }),
            4);
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, 30, lit), 0) << "nothing far above the line";
  EXPECT_EQ(harness_picture_count(p, 0, 240, 480, 270, lit), 0) << "nothing far below it";
}

}  // namespace
