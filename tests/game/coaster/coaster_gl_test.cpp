// The rollercoaster drawn on OpenGL: in a loop's view, turned a quarter, a
// grell's bunch hangs toward the view's own up, which lies to the right of
// the screen; the eye shows as a black silhouette in its reveal and in its
// own colours in the fight, its tendrils behind it.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "coaster/coaster.h"
#include "draw/draw.h"
#include "enemies/enemies.h"
#include "harness.h"
#include "level/camera.h"
#include "players/players.h"
#include "render2d/render_list.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "coaster_gl.h"

namespace {

bool balloon_red(u32 c) { return red(c) > 200 && green(c) < 100 && blue(c) < 100; }
bool eye_white(u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) > 190; }
bool black(u32 c) { return red(c) < 20 && green(c) < 20 && blue(c) < 20; }
bool tendril(u32 c) { return red(c) > 70 && red(c) < 110 && green(c) < 60 && blue(c) > 90 && blue(c) < 130; }

void clear_queues() {
  for (u32 q = 0; q < 8; ++q) {
    if (render_list_t* list = render_queue_get(q)) render_list_clear(list);
  }
}

TEST(CoasterGl, BalloonsHangTowardTheTurnedViewsUp) {
  ASSERT_TRUE(harness_start_pictures());
  coaster_enter_for_picture();
  ASSERT_TRUE(s_coaster_active);

  ASSERT_TRUE(coaster_grell_spawn(240.0f, 150.0f, 240.0f, 150.0f));
  s_coaster.grells.walk([](enemy_t* g) { g->boss_float = 0.0f; });  // held at its centre
  for (u32 q = 0; q < 8; ++q) {
    if (render_list_t* list = render_queue_get(q)) render_list_clear(list);
  }
  s_camera.rotation = 1.5707964f;  // a quarter turn
  coaster_grells_update();
  coaster_balloons_update();
  const harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "coaster_balloons_turned");
  ASSERT_EQ(p.width, 960);
  // The red balloon's middle lies 32 px up and 9.5 left of the knot: turned, 32 right and 9.5 up.
  EXPECT_GT(harness_picture_count(p, 269, 137, 275, 143, balloon_red), 20) << "the turned bunch";
  EXPECT_EQ(harness_picture_count(p, 227, 115, 233, 121, balloon_red), 0) << "not where an unturned one hangs";
}

TEST(CoasterGl, TheEyeIsASilhouetteInItsRevealAndItselfInTheFight) {
  ASSERT_TRUE(harness_start_pictures());
  coaster_enter_for_picture();
  ASSERT_TRUE(s_coaster_active);
  s_camera.rotation = 0.0f;
  coaster_eye_reveal_start();
  coaster_eye_update();  // the first tick flashes white
  clear_queues();
  coaster_eye_update();
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "coaster_eye_reveal");
  EXPECT_GT(harness_picture_count(p, 226, 121, 254, 149, black), 600) << "the eye, black";
  EXPECT_EQ(harness_picture_count(p, 226, 121, 254, 149, eye_white), 0);
  EXPECT_GT(harness_picture_count(p, 268, 131, 282, 139, black), 10) << "its tendrils, black";

  // In the fight, on its figure at its right end (365, 90), clear of the reveal's picture.
  enemy_t& eye = s_coaster.eye;
  eye.state = COASTER_EYE_FIGHT;
  eye.state_frames = COASTER_EYE_EASE_TICKS + 10;
  eye.actor.flash_colour = 0;
  s_coaster.motion_clock = 89;
  s_coaster.wave_pattern = 0;
  s_game.frame = 7;
  clear_queues();
  coaster_eye_update();
  ASSERT_NEAR(eye.actor.pos.x, 365.0f, 1e-3f);
  ASSERT_NEAR(eye.actor.pos.y, 90.0f, 1e-3f);
  p = harness_draw_picture();
  harness_picture_dump(p, "coaster_eye_fight");
  EXPECT_GT(harness_picture_count(p, 347, 72, 383, 108, eye_white), 500) << "the eye's white";
  EXPECT_GT(harness_picture_count(p, 362, 87, 368, 93, black), 20) << "its pupil";
  EXPECT_GT(harness_picture_count(p, 393, 86, 407, 94, tendril), 10) << "a tendril to its right";
  EXPECT_EQ(harness_picture_count(p, 353, 78, 377, 102, tendril), 0) << "behind the eye, hidden";
}

// The stage from its start through the first loop and the long climb after
// it, a picture every 30 ticks of the ride (the opening cutscene left out):
// wherever the view is turned a good way the four corners of the picture
// show the sky, never the black behind it.
TEST(CoasterGl, ATurnedViewShowsTheSkyInItsCornersAllTheWayUp) {
  ASSERT_TRUE(harness_start_pictures());
  coaster_enter_for_picture();
  i32 turned = 0;
  for (i32 t = 1; t <= 900; ++t) {
    harness_ticks(1);
    if (t % 30 != 0 || s_game.cutscene_active || fabsf(sinf(s_camera.rotation)) < 0.3f) continue;
    const harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, "coaster_turned_" + std::to_string(t));
    SCOPED_TRACE(t);
    const i32 corners[4][2] = {{0, 0}, {456, 0}, {0, 246}, {456, 246}};
    for (const auto& c : corners) {
      EXPECT_EQ(harness_picture_count(p, c[0], c[1], c[0] + 24, c[1] + 24, black), 0)
          << "the corner at " << c[0] << ", " << c[1];
    }
    ++turned;
  }
  EXPECT_GE(turned, 10) << "the ride turns the view";
}

}  // namespace
