// The skeleton head's eye laser drawn by the game on OpenGL: a red beam from
// the eye to the screen edge the head faces, at the eye's row, with its black
// shadow on the floor below; nothing of it above the beam or behind the head.
#include <gtest/gtest.h>

#include "../brawler_pictures.h"
#include "../enemies/enemy_fixture.h"
#include "bosses/boss_common.h"
#include "bosses/boss_ossvek.h"
#include "enemies/grell_common.h"
#include "level/camera.h"
#include "level/walkable.h"

#include <math.h>

namespace {

using BossGl = BrawlerPictures;

// The reddest pixel of the three rows around `row` at column x: red above green and blue.
i32 redness(const harness_picture_t& p, f32 x, f32 row) {
  i32 best = -255;
  for (f32 dy = -1.0f; dy <= 1.0f; dy += 1.0f) {
    const u32 c = p.at_game(x, row + dy);
    const i32 r = (i32)red(c) - (i32)(green(c) > blue(c) ? green(c) : blue(c));
    if (r > best) best = r;
  }
  return best;
}

TEST_F(BossGl, TheEyeLaserRunsFromTheEyeToTheEdgeWithItsShadowBelow) {
  s_game.frame = 80;  // the picture falls at 2.5 seconds, with the hover path at the screen's middle
  s_level.waves_enabled = 1;
  const f32 band[8] = {0, 150, 480, 150, 480, 265, 0, 265};
  ASSERT_GE(walkable_area_set_points(band, 4), 0);
  enemy_t* e = enemy_fixture_spawn(BOSS_OSSVEK_PHASE_3, 300, 215, ENEMY_IDLE, 20.0f);
  ASSERT_NE(e, nullptr);
  e->controls.device = PLAYER_DEVICE_NONE;  // no attack of its own: the test starts the laser
  enemy_controls_clear(&e->controls);
  e->phase = 0;
  enemy_set_state(e, ENEMY_ATTACK_1);
  harness_ticks(69);
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "ossvek_eye_laser");
  ASSERT_EQ(e->state, (u32)ENEMY_ATTACK_1);
  vec3 eye;
  ASSERT_TRUE(grell_anchor_world(e, "eye", &eye));
  const f32 row = eye.z - eye.y;
  const f32 dir = e->actor.facing ? -1.0f : 1.0f;
  const f32 edge = camera_x() + 240.0f * dir;
  u32 lit = 0, samples = 0;
  for (f32 s = 20.0f; s < fabsf(edge - eye.x) - 5.0f; s += 20.0f) {
    ++samples;
    lit += redness(p, eye.x + dir * s, row) > 80;
  }
  ASSERT_GT(samples, 4u);
  EXPECT_EQ(lit, samples);
  // Above the beam and behind the head the grey floor shows.
  EXPECT_LT(redness(p, eye.x + dir * 60.0f, row - 12.0f), 20);
  EXPECT_LT(redness(p, eye.x - dir * 60.0f, row), 20);
  // The shadow darkens the floor under the beam.
  const u32 shadow = p.at_game(eye.x + dir * 60.0f, eye.z), floor = p.at_game(eye.x + dir * 60.0f, eye.z + 8.0f);
  EXPECT_LT(green(shadow) + 30, green(floor)) << std::hex << shadow << " " << floor;
}

}  // namespace
