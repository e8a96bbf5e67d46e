// The dragon battle machine's laser sweep drawn by the game on OpenGL: the
// hull shows only above the water line, the water in front of it, and the
// beam's slices from the hull down to the sweep point on the floor.
#include <gtest/gtest.h>

#include "anim/anim.h"
#include "brawler_pictures.h"
#include "level/camera.h"
#include "prop_fixture.h"

namespace {

using SerrakarGl = BrawlerPictures;

// The colour within 3 of (r, g, b) in each channel.
::testing::AssertionResult near(u32 c, u32 r, u32 g, u32 b) {
  const u32 want[3] = {r, g, b};
  for (u32 i = 0; i < 3; ++i) {
    const i32 d = (i32)channel(c, i) - (i32)want[i];
    if (d < -3 || d > 3) return ::testing::AssertionFailure() << std::hex << "colour " << rgb(c);
  }
  return ::testing::AssertionSuccess();
}

TEST_F(SerrakarGl, TheLaserSweep) {
  prop_t* p = spawn_prop("serrakar_machine", 240, 0, 100);
  harness_ticks(1);  // the first tick hides it
  serrakar_prop_set_phase(p, SERRAKAR_LASER);
  const u32 fire = (u32)anim_find_tag((i32)p->actor.anim, "fire");
  // On the beam's tick, unswayed, aiming straight down at the view's middle.
  p->actor.tick = fire + 10;
  p->actor.events_tick = (i32)p->actor.tick;
  p->frames_alive = 180;
  p->behavior_data.serrakar.sway_ticks = 0;
  const f32 x = s_camera.view_pos.x;
  harness_picture_t pic = step_and_draw();
  harness_picture_dump(pic, "serrakar_laser_sweep");
  ASSERT_EQ(pic.width, 960);

  // The hull (rows 62 to 152 of x - 50 .. x + 50) shows only above the water
  // line, row 110; its faint violet overlay, 0x32FF0096, covers its whole shape.
  EXPECT_TRUE(near(pic.at_game(x - 40.5f, 100.5f), 86, 88, 115)) << "the hull under the overlay";
  EXPECT_TRUE(near(pic.at_game(x - 40.5f, 145.5f), 132, 102, 153)) << "below the water: the floor under the overlay";
  EXPECT_TRUE(near(pic.at_game(x - 70.5f, 145.5f), 128, 128, 128));
  EXPECT_TRUE(near(pic.at_game(x + 100.5f, 120.5f), 40, 90, 170)) << "the water in front of the machine";

  // The beam: reddish slices around the column of the sweep point, nothing beside it.
  i32 red_rows = 0;
  for (f32 y = 160.5f; y < 226.0f; y += 4.0f) {
    bool red_here = false;
    for (f32 dx = -5.0f; dx <= 5.0f; dx += 1.0f) {
      const u32 c = pic.at_game(x + dx + 0.5f, y);
      red_here = red_here || (red(c) > 200 && green(c) + 40 < red(c));
    }
    red_rows += red_here ? 1 : 0;
  }
  EXPECT_EQ(red_rows, 17);
  EXPECT_TRUE(near(pic.at_game(x + 60.5f, 200.5f), 128, 128, 128));
}

}  // namespace
