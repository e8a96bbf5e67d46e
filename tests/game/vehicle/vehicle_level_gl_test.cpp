// Level 20 ("levels/playground.lua") on OpenGL at its start: the script's
// rows of scenery either side of the track.
#include <gtest/gtest.h>

#include "harness.h"
#include "input/input.h"
#include "menus/fullscreen_video.h"
#include "shell/game_mode.h"
#include "vehicle/vehicle_state.h"
#include "video/video.h"

namespace {

// Whether a pixel shows the scenery's tinted squares and checkers (purple
// greys, red and blue above green), over the empty sky.
bool scenery(u32 c) { return (c >> 24) != 0 && red(c) > green(c) + 5 && blue(c) > green(c) + 5; }

TEST(VehicleLevelGl, ThePlaygroundAtItsStart) {
  harness_play_logos(true);
  ASSERT_TRUE(harness_start_pictures());
  harness_key(INPUT_KEY_ESCAPE, false);
  if (s_fullscreen_video.video) s_fullscreen_video.video->ops.destroy(s_fullscreen_video.video);
  s_fullscreen_video = fullscreen_video_t{};
  game_set_mode(GAME_MODE_VEHICLE, 20, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  ASSERT_EQ(ss_level_index, 20);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "vehicle_playground_start");
  const i32 left = harness_picture_count(p, 0, 60, 200, 270, scenery);
  const i32 right = harness_picture_count(p, 280, 60, 480, 270, scenery);
  EXPECT_GT(left, 1000) << "the rows on the left";
  EXPECT_GT(right, 1000) << "the rows on the right";
  EXPECT_EQ(harness_picture_count(p, 225, 150, 255, 270, scenery), 0) << "the track between them is clear";
}

}  // namespace
