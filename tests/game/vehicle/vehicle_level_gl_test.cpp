// Level 20 ("levels/playground.lua") on OpenGL at its start: the script's
// rows of scenery either side of the track; the "bunker" model drawn there at
// frames 0 and 30, its roof bobbing between them.
#include <gtest/gtest.h>

#include "harness.h"
#include "input/input.h"
#include "menus/fullscreen_video.h"
#include "shell/game_mode.h"
#include "vehicle/gltf_model.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"
#include "video/video.h"

namespace {

// Whether a pixel shows the scenery's tinted squares and checkers (purple
// greys, red and blue above green), over the empty sky.
bool scenery(u32 c) { return (c >> 24) != 0 && red(c) > green(c) + 5 && blue(c) > green(c) + 5; }

void start_playground() {
  harness_play_logos(true);
  ASSERT_TRUE(harness_start_pictures());
  harness_key(INPUT_KEY_ESCAPE, false);
  if (s_fullscreen_video.video) s_fullscreen_video.video->ops.destroy(s_fullscreen_video.video);
  s_fullscreen_video = fullscreen_video_t{};
  game_set_mode(GAME_MODE_VEHICLE, 20, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  ASSERT_EQ(ss_level_index, 20);
}

TEST(VehicleLevelGl, ThePlaygroundAtItsStart) {
  start_playground();
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "vehicle_playground_start");
  const i32 left = harness_picture_count(p, 0, 60, 200, 270, scenery);
  const i32 right = harness_picture_count(p, 280, 60, 480, 270, scenery);
  EXPECT_GT(left, 1000) << "the rows on the left";
  EXPECT_GT(right, 1000) << "the rows on the right";
  EXPECT_EQ(harness_picture_count(p, 225, 150, 255, 270, scenery), 0) << "the track between them is clear";
}

// The bunker alone in the playground at `frame`, 400 ahead of the camera.
harness_picture_t bunker_at(u32 frame) {
  msprite_lists_reset();
  const i32 bunker = gltf_model_load("bunker", "backgrounds");
  const f32 size[2] = {1, 1};
  EXPECT_TRUE(gltf_model_draw(0, gltf_model_get(bunker), frame, 13, {0, -400, 0}, {1, 1, 1}, size, 0xFFFFFFFFu));
  harness_ticks(1);  // the frame's scenery pass draws what was stored
  return harness_draw_picture();
}

// The first row from the top of columns x0..x1 holding a pixel that passes `keep`; 270 for none.
template <typename F>
i32 top_row(const harness_picture_t& p, i32 x0, i32 x1, F keep) {
  for (i32 y = 0; y < 270; ++y) {
    if (harness_picture_count(p, x0, y, x1, y + 1, keep) > 0) return y;
  }
  return 270;
}

bool wall(u32 c) { return green(c) > red(c) + 4 && green(c) > blue(c) + 10 && green(c) < 190; }
bool roof(u32 c) { return red(c) + green(c) + blue(c) < 300 && red(c) > blue(c) + 10 && red(c) >= green(c); }

TEST(VehicleLevelGl, TheBunkerAtFramesZeroAndThirty) {
  start_playground();
  const harness_picture_t first = bunker_at(0);
  harness_picture_dump(first, "vehicle_bunker_frame_0");
  const harness_picture_t later = bunker_at(30);
  harness_picture_dump(later, "vehicle_bunker_frame_30");
  EXPECT_GT(harness_picture_count(first, 180, 60, 300, 270, wall), 300) << "the wall";
  EXPECT_GT(harness_picture_count(later, 180, 60, 300, 270, wall), 300) << "the wall, partly behind the roof";
  const i32 roof_first = top_row(first, 180, 300, roof), roof_later = top_row(later, 180, 300, roof);
  EXPECT_LT(roof_first, 200) << "the roof";
  EXPECT_GT(roof_later, roof_first + 4) << "the roof sinks by frame 30";
  msprite_lists_reset();
}

}  // namespace
