// The warp portal's phases by kind and mode: charging, running with its
// lightning, pausing, and closing across the level change it starts.
#include "draw/draw.h"
#include "fx_fixture.h"
#include "level/camera.h"
#include "particles/particles.h"

namespace {

class FxWarpPortal : public FxWorld {
 protected:
  void SetUp() override {
    FxWorld::SetUp();
    s_game.paused = 0;
    s_game.cutscene_active = 0;
    s_game.transition_active = 0;
  }
  static void start(u32 kind, i32 mode) {
    fx_warp_portal_desc_t d = {kind, mode, 2, mode == 1 ? 21u : 1u, 29900, vec3{240, 80, 123}, -1};
    fx_warp_portal_start(&d);
  }
  static void frames(u32 n) {
    for (u32 i = 0; i < n; ++i) {
      render_list_clear(render_queue_get(8));
      fx_warp_beam_update();
    }
  }
};

TEST_F(FxWarpPortal, AQuietPortalChargesForItsKindAndNeverFiresLightning) {
  start(1, 0);
  frames(1);
  EXPECT_EQ(s_warp_block.phase, (u32)FX_WARP_PHASE_CHARGING);
  EXPECT_EQ(s_warp_block.initialised, 1);
  frames(fx_warp_portal_charge(1));
  EXPECT_EQ(s_warp_block.phase, (u32)FX_WARP_PHASE_RUNNING);
  frames(100);
  EXPECT_EQ(s_burst_pool.count, 0u);
}

TEST_F(FxWarpPortal, TheRobotPortalWaitsChargesShakesAndFiresLightningOnlyWhileRunning) {
  for (u32 kind : {0u, 2u, 1u}) {
    fx_pool_empty(&s_burst_pool);
    start(kind, 1);
    frames(1);
    EXPECT_EQ(s_warp_block.phase, (u32)FX_WARP_PHASE_CHARGING) << kind;  // waiting ends with no cutscene running
    frames(50);
    EXPECT_EQ(s_burst_pool.count, 0u) << kind;
    s_camera.shake = {0, 0};
    s_warp_block.timer = (u32)((f32)fx_warp_portal_charge(kind) * 0.65f) + 1;
    frames(1);
    EXPECT_EQ(s_warp_block.phase, (u32)FX_WARP_PHASE_RUNNING) << kind;
    EXPECT_EQ(s_camera.shake.x, 5.0f) << kind;
    frames(120);
    EXPECT_EQ(s_burst_pool.count > 0, kind != 1) << kind;
  }
}

TEST_F(FxWarpPortal, APauseStopsTurningAndTimingButNotDrawing) {
  start(1, 0);
  frames(10);
  const u32 timer = s_warp_block.timer;
  const f32 angle = s_warp_block.angle;
  s_game.paused = 1;
  render_list_clear(render_queue_get(8));
  fx_warp_beam_update();
  EXPECT_EQ(s_warp_block.timer, timer);
  EXPECT_EQ(s_warp_block.angle, angle);
  s_game.paused = 0;
  fx_warp_beam_update();
  EXPECT_EQ(s_warp_block.timer, timer + 1);
  EXPECT_EQ(s_warp_block.angle, angle + 0.25f);
}

TEST_F(FxWarpPortal, AClosingPortalOutlivesTheLevelChangeAndStopsAt45) {
  start(0, 1);
  frames(5);
  fx_pools_reset();
  EXPECT_EQ(s_warp_block.enabled, 0);  // a reset ends a portal that is not closing
  start(0, 1);
  frames(5);
  fx_warp_portal_close();
  u32 n = 0;
  while (s_warp_block.enabled && n < 100) {
    if (n == 20) fx_pools_reset();  // the level change
    frames(1);
    ++n;
  }
  EXPECT_EQ(n, 46u);  // frames 0 to 44 draw, the one at 45 ends it
}

TEST_F(FxWarpPortal, DebrisIsPulledTowardsTheMouthAndHiddenInsideIt) {
  particle_t far = {}, near = {};
  far.x = 100, far.z = 43;   // 140 pixels left of the mouth
  near.x = 230, near.z = 43;  // 10 pixels left
  far.color_2 = near.color_2 = 0x80FFFFFF;
  fx_portal_debris_pull(&far);
  fx_portal_debris_pull(&near);
  EXPECT_FLOAT_EQ(far.base_vx, 0.002f * 0.99f);
  EXPECT_NEAR(far.base_vy, 0.0f, 1e-6f);
  EXPECT_EQ(far.color_2 >> 24, 255u);
  EXPECT_GT(near.base_vx, far.base_vx * 50);
  EXPECT_EQ(near.color_2 >> 24, 0u);
}

}  // namespace
