// The warp portal drawn by the game on OpenGL: the skeleton's quiet portal
// running, its four layers composed off-screen and waved into the stage over
// a grey floor, compared by pixels with the effects' numbers seeded.
#include <gtest/gtest.h>

#include <math.h>

#include "brawler_pictures.h"
#include "fx_fixture.h"

namespace {

class FxWarpPortalGl : public BrawlerPictures {
 protected:
  void SetUp() override {
    BrawlerPictures::SetUp();
    fx_pools_reset();
    fx_rand_seed(1);
    s_game.rng_state = 0x0BADC0DE;
    s_game.paused = s_game.cutscene_active = s_game.transition_active = 0;
  }
  void TearDown() override {
    BrawlerPictures::TearDown();
    fx_pools_reset();
  }
};

TEST_F(FxWarpPortalGl, TheComposedPortalRunning) {
  const fx_warp_portal_desc_t d = {1, 0, 2, 1, 29900, vec3{240, 0, 135}, -1};
  fx_warp_portal_start(&d);
  fx_warp_beam_update();  // looks the layers up and starts charging
  ASSERT_NE(s_warp_block.layers[0], nullptr);
  s_warp_block.phase = FX_WARP_PHASE_RUNNING;
  s_warp_block.angle = 0.0f;
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "fx_warp_portal_running");
  ASSERT_EQ(p.width, 960);

  // Around the screen point (240, 135), at 1.1 times the layers' size: the
  // outer ring (72 to 88 pixels out) with its two notches, upper right and
  // lower left; the core's three spokes over the soft disc.
  auto at = [&p](f32 degrees, f32 r) {
    const f32 a = degrees * 3.14159265f / 180.0f;
    return p.at_game(240.0f + cosf(a) * r + 0.5f, 135.0f + sinf(a) * r + 0.5f);
  };
  auto grey = [](u32 c) { return rgb(c) == 0x808080u; };
  auto ring = [](u32 c) { return green(c) > 220 && red(c) < 160 && blue(c) < 160; };
  for (f32 degrees : {22.5f, 90.0f, 202.5f, 270.0f}) EXPECT_TRUE(ring(at(degrees, 80))) << degrees << std::hex << " " << at(degrees, 80);
  for (f32 degrees : {-22.5f, 157.5f}) EXPECT_TRUE(grey(at(degrees, 80))) << degrees << " a notch";
  const u32 core = at(0, 0);
  EXPECT_TRUE(red(core) > 200 && green(core) > 230 && blue(core) < 200) << std::hex << core;
  for (f32 degrees : {180.0f, -60.0f, 60.0f}) {
    const u32 c = at(degrees, 30);
    EXPECT_TRUE(red(c) > 200 && green(c) > 230 && blue(c) < 200) << degrees << " a spoke " << std::hex << c;
  }
  EXPECT_TRUE(grey(at(0, 110))) << "nothing beyond the ring";
  EXPECT_TRUE(grey(p.at_game(40.5f, 40.5f)));
}

}  // namespace
