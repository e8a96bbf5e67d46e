// The main menu over its headquarters on OpenGL: the night sky over the top,
// the headquarters' dome and lit block in the middle with the city's lights
// beside it, under the menu's items. The scene behind the menu shows at
// three quarters of its colours.
#include <gtest/gtest.h>

#include "harness.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

bool near_rgb(u32 c, u32 r, u32 g, u32 b, i32 tolerance) {
  const i32 d[3] = {(i32)red(c) - (i32)r, (i32)green(c) - (i32)g, (i32)blue(c) - (i32)b};
  for (i32 v : d) {
    if (v > tolerance || v < -tolerance) return false;
  }
  return true;
}

i32 count_near(const harness_picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1, u32 r, u32 g, u32 b) {
  return harness_picture_count(p, x0, y0, x1, y1, [&](u32 c) { return near_rgb(c, r, g, b, 12); });
}

TEST(HeadquartersPictures, TheMainMenuOverItsHeadquarters) {
  ASSERT_TRUE(harness_start_pictures());
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  harness_ticks(200);
  const harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "headquarters_main_menu");
  EXPECT_GT(count_near(p, 0, 35, 200, 75, 15, 18, 52), 6000) << "the night sky over the top";
  EXPECT_GT(count_near(p, 215, 113, 265, 121, 67, 75, 90), 300) << "the headquarters' dome below the sky's fade";
  EXPECT_GT(harness_picture_count(p, 100, 125, 200, 150, [](u32 c) { return red(c) > 120 && red(c) > blue(c) + 50; }),
            200)
      << "lit windows of the block and the city";
  EXPECT_GT(count_near(p, 300, 120, 460, 222, 0xC8, 0xC8, 0xC8), 300) << "the menu's items over it";
}

}  // namespace
