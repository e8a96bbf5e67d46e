// The headquarters' props in the sandbox: the glare's size by its place on
// the screen and its turn by its distance across from the camera, the
// console light's blinking and colours, and the mentor's head with its column
// of light.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 { HEAD = 14, GLARE = 15, GLOW_RING = 16 };

constexpr u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

class HeadquartersProps : public SandboxTest {
 protected:
  // The draws of `name` (bank 5) in the last tick.
  static std::vector<sandbox_draw_t> last(const char* name) {
    return sandbox_sprite_draws(name, sandbox_tick() - 1, 0, 0, -1, ss_sprite_bank);
  }
};

TEST_F(HeadquartersProps, AGlareIsLargestAtTheScreenCentreAndGoneAtTheEdges) {
  const f32 y = s_mcam[0].y - 3000;
  const i32 centre = sandbox_add({.type = GLARE, .x = s_mcam[0].x, .y = y, .z = -200, .vx = 2});
  sandbox_run(1);
  const mcam_projection_t at = sandbox_project(s_mobj[centre].x, y, -200);
  ASSERT_NEAR(at.sx, 240, 1) << "a glare straight ahead of the camera lies at the centre";
  std::vector<sandbox_draw_t> d = last("vfx/glare");
  ASSERT_EQ(d.size(), 1u);
  const f32 full = d[0].scale_x;
  EXPECT_NEAR(full * 32, 128 * 2 * at.scale * (1 - fabsf(240 - at.sx) / 240), 0.5f) << "128 vx units square";
  mobj_clear(centre);

  // Half way to the right edge: half the size.
  f32 x = s_mcam[0].x;
  while (sandbox_project(x, y, -200).sx < 360) x += 1;
  sandbox_add({.type = GLARE, .x = x, .y = y, .z = -200, .vx = 2});
  sandbox_run(1);
  d = last("vfx/glare");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NEAR(d[0].scale_x / full, 0.5f, 0.02f);

  // Its middle beyond the right edge: size 0, nothing to see.
  while (sandbox_project(x, y, -200).sx <= 480) x += 1;
  sandbox_add({.type = GLARE, .x = x + 10, .y = y, .z = -200, .vx = 2});
  sandbox_run(1);
  for (const sandbox_draw_t& g : last("vfx/glare")) EXPECT_TRUE(g.scale_x == 0 || g.x < 480) << g.x;
}

TEST_F(HeadquartersProps, AGlareTurnsByItsWholeDistanceAcrossFromTheCameraInDegrees) {
  // Beside each glare one 720 across, a whole number of turns: the two lie at
  // almost one point of the view, so what parts their angles is the glares' own turn.
  const f32 y = s_mcam[0].y - 0.9f * ss_draw_distance;  // far enough ahead that 725 across stays on screen
  f32 turn[2] = {};
  for (i32 side = 0; side < 2; ++side) {
    const f32 sign = side == 0 ? 1.0f : -1.0f;
    ASSERT_TRUE(sandbox_project(s_mcam[0].x + 725 * sign, y, -200).sx > 0 &&
                sandbox_project(s_mcam[0].x + 725 * sign, y, -200).sx < 480);
    const i32 a = sandbox_add({.type = GLARE, .x = s_mcam[0].x + 725 * sign, .y = y, .z = -200, .vx = 1});
    const i32 b = sandbox_add({.type = GLARE, .x = s_mcam[0].x + 720 * sign, .y = y, .z = -200, .vx = 1});
    sandbox_run(1);
    const std::vector<sandbox_draw_t> d = last("vfx/glare");
    ASSERT_EQ(d.size(), 2u);
    turn[side] = d[0].angle - d[1].angle;  // a spawned before b: drawn first
    mobj_clear(a);
    mobj_clear(b);
  }
  EXPECT_NEAR(fabsf(turn[0]), 5 * 0.0174533f, 0.002f) << "5 degrees";
  EXPECT_NEAR(turn[0], -turn[1], 0.002f) << "and the other way on the other side";
}

TEST_F(HeadquartersProps, TheConsoleLightAlternatesTwentyDarkAndTwentyLitFramesInTheColourLastDrawn) {
  const i32 g = sandbox_add({.type = GLOW_RING, .x = 0, .y = s_mcam[0].y - 1500, .z = -300});
  sandbox_run(1);
  ASSERT_TRUE(s_mobj[g].state >= 2 && s_mobj[g].state <= 4);
  s_mobj[g].misc5 = 19;
  s_mobj[g].state = 3;
  const u32 lit[3] = {rgba(64, 242, 47, 255), rgba(15, 173, 239, 255), rgba(255, 255, 255, 255)};
  const u32 dark = rgba(55, 55, 55, 255);
  for (i32 k = 0; k < 80; ++k) {
    const i32 picked = s_mobj[g].state;
    sandbox_run(1);
    const std::vector<sandbox_draw_t> d = last("backgrounds/halvex_11");
    ASSERT_EQ(d.size(), 1u) << k;
    const bool on = (k / 20) % 2 == 0;  // 20 lit frames first: the count stood at 19
    EXPECT_EQ(d[0].colour, on ? lit[picked - 2] : dark) << k;
    if (on) {
      EXPECT_EQ(s_mobj[g].state, picked) << "a lit spell keeps its colour";
    }
  }
}

TEST_F(HeadquartersProps, TheHeadFloatsInItsColumnOfThirtySixRowsEitherSide) {
  sandbox_scene_t scene;
  scene.camera_y = 5000;
  ASSERT_TRUE(sandbox_enter(scene));
  const i32 head = sandbox_add({.type = HEAD, .x = 800, .y = 4900, .z = -60});
  sandbox_run(1);
  const std::vector<sandbox_draw_t> strips = last("backgrounds/halvex_08");
  EXPECT_EQ(strips.size(), 72u);
  // The lowest row's left strip, with the width term grown by (5100 - 5000) / 48.
  const f32 d = fabsf(s_mobj[head].fmisc2 - s_mcam[0].y) / 20;
  const f32 w = sqrtf(22500 - 22 * 22) + 100.0f / 48;
  const mcam_projection_t at = sandbox_project(800 - 1.45f * w + d, 4921, 16 + d);
  EXPECT_EQ(sandbox_sprite_draws("backgrounds/halvex_08", sandbox_tick() - 1, at.sx, at.sy, 0.6f, ss_sprite_bank).size(),
            1u);
  const std::vector<sandbox_draw_t> faces = sandbox_shape_draws(SANDBOX_DRAW_SPRITE, sandbox_tick() - 1,
                                                                rgba(155, 155, 155, 200));
  ASSERT_EQ(faces.size(), 1u) << "the head, dimmed and a little see-through";
  EXPECT_EQ(faces[0].material, 31);
  EXPECT_EQ(faces[0].atlas_w, 96 - 20) << "its ten-pixel margin cropped";
}

TEST_F(HeadquartersProps, AHeadquartersSceneReplaysToOneHashAndSavesAgainToTheSameBytes) {
  sandbox_scene_t scene;
  scene.camera_y = 5000;
  ASSERT_TRUE(sandbox_enter(scene));
  sandbox_add({.type = HEAD, .x = 800, .y = 4900, .z = -60});
  sandbox_add({.type = GLARE, .x = 300, .y = 3000, .z = -200, .vx = 1.5f});
  for (i32 k = 0; k < 4; ++k) sandbox_add({.type = GLOW_RING, .x = -200 + 100 * (f32)k, .y = 4200, .z = -100});
  replay_check(200, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
