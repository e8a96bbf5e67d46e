// The rollercoaster eye's destruction and the super laser's beam drawn on
// OpenGL: half way through the destruction the two triangles of cloud stand
// at the view's centre at their widest, the inner one red; the beam is a
// string of shots from the gun to the crosshair.
#include <gtest/gtest.h>

#include "coaster/coaster.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "fx/fx_random.h"
#include "harness.h"
#include "players/players.h"
#include "render2d/render_list.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "coaster_gl.h"

namespace {

// The queues emptied, and the view queue given a black sky behind
// everything, as the ride's backgrounds give it: the effects add their light.
void clear_queues() {
  for (u32 q = 0; q < 8; ++q) {
    if (render_list_t* list = render_queue_get(q)) render_list_clear(list);
  }
  draw_rect_outline(3, 1, 65000, 0.0f, 0.0f, 480.0f, 270.0f, 1, 0xFF000000);
}

void enter_ride() {
  ASSERT_TRUE(harness_start_pictures());
  coaster_enter_for_picture();
  ASSERT_TRUE(s_coaster_active);
}

bool dark(u32 c) { return red(c) < 24 && green(c) < 24 && blue(c) < 24; }
bool reddish(u32 c) { return red(c) > 200 && red(c) > green(c) + 60; }
bool lit(u32 c) { return !dark(c); }
bool bright(u32 c) { return red(c) > 150 && green(c) > 150 && blue(c) > 150; }
bool orange(u32 c) { return red(c) > 200 && blue(c) < 100; }

TEST(CoasterFinisherGl, TheDestructionStandsAtTheViewsCentreHalfWay) {
  enter_ride();
  enemy_t& eye = s_coaster.eye;
  eye.actor.alive = 1;
  eye.state = COASTER_EYE_BEATEN;
  eye.actor.pos = vec3{300.0f, 80.0f, 0.0f};
  s_game.rng_state = GAME_RNG_SEED;
  coaster_eye_mash_done(1, 1);
  ASSERT_EQ(s_coaster.finisher_result, 1u);
  // Half way: the centre (240, 135), the radius 150; the spin then stands at -6, the first corner at 354 degrees.
  s_coaster.finisher_timer = 150;
  clear_queues();
  coaster_eye_finisher_update();
  ASSERT_EQ(s_coaster.finisher_spin, -6.0f);
  const harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "coaster_destruction");
  ASSERT_EQ(p.width, 960);
  EXPECT_EQ(harness_picture_count(p, 234, 129, 246, 141, bright), 144) << "both clouds add up at the centre";
  EXPECT_GT(harness_picture_count(p, 225, 160, 275, 200, reddish), 300) << "the inner triangle's red";
  EXPECT_GT(harness_picture_count(p, 168, 40, 178, 50, lit), 50) << "the outer triangle's cloud";
  EXPECT_EQ(harness_picture_count(p, 168, 40, 178, 50, reddish), 0) << "not the inner one's colour";
  EXPECT_EQ(harness_picture_count(p, 325, 200, 335, 210, lit), 0) << "beyond the outer triangle's edge";
  EXPECT_GT(harness_picture_count(p, 95, 130, 105, 140, orange), 20) << "the fire ring at radius 150";
  EXPECT_EQ(harness_picture_count(p, 10, 10, 40, 40, lit), 0) << "nothing beyond the ring";
  EXPECT_EQ(harness_picture_count(p, 440, 230, 470, 262, lit), 0) << "nothing beyond the ring";
}

TEST(CoasterFinisherGl, TheLaserBeamJoinsTheGunToTheCrosshair) {
  enter_ride();
  fx_rand_seed(1);
  clear_queues();
  // From a gun low on the left to a crosshair high on the right, in blue.
  coaster_mega_beam_draw(100.0f, 230.0f, 380.0f, 60.0f, 1);
  const harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "coaster_laser_beam");
  ASSERT_EQ(p.width, 960);
  // The middle of the beam, (240, 145), and its thicker gun end.
  EXPECT_GT(harness_picture_count(p, 234, 139, 246, 151, lit), 6) << "the beam's middle";
  EXPECT_GT(harness_picture_count(p, 100, 224, 116, 236, lit), 6) << "the beam near the gun";
  EXPECT_EQ(harness_picture_count(p, 300, 200, 360, 260, lit), 0) << "nothing off the line";
  EXPECT_EQ(harness_picture_count(p, 100, 40, 180, 100, lit), 0) << "nothing off the line";
}

}  // namespace
