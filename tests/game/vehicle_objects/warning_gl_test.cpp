// The boss warning on OpenGL: once its row has slid in, the warning signs
// scroll across the middle of the screen between two white bars, with their
// black shadow; later the bars fly apart and the banner leaves nothing on the
// screen.
#include <gtest/gtest.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "harness.h"
#include "render2d/render_list.h"
#include "vehicle_scene_pictures.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

// The sign's placeholder: yellow inside a red frame.
bool is_sign(u32 c) { return red(c) > 200 && green(c) > 170 && blue(c) < 90; }
bool is_white(u32 c) { return red(c) > 230 && green(c) > 230 && blue(c) > 230; }

class WarningGl : public VehicleScenePictures {
 protected:
  // n walks of the object loop that empty the world queue alone; the picture shows what the last one drew.
  static void walk(i32 n) {
    for (i32 k = 0; k < n; ++k) {
      render_list_clear(render_queue_get(4));  // the banner draws into the world queue
      mobj_update_all(0);
      s_game.frame += 1;
    }
  }
};

TEST_F(WarningGl, TheSignsScrollBetweenTwoBarsAndTheBannerLeavesNothingBehind) {
  const i32 slot = mobj_spawn(246, 0, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_GE(slot, 0);
  walk(60);
  const mobj_t& m = s_mobj[slot];
  ASSERT_EQ(m.state, 2);
  ASSERT_LT(m.vy, 5) << "the row has slid in";
  const harness_picture_t p = picture("vehicle_warning_banner");
  ASSERT_EQ(p.width, 960);
  const i32 row = 135 + (i32)m.vy;
  EXPECT_GT(harness_picture_count(p, 0, row - 10, 480, row + 10, is_sign), 200) << "signs across the middle";
  EXPECT_EQ(harness_picture_count(p, 0, 0, 480, row - 40, is_sign), 0);
  EXPECT_EQ(harness_picture_count(p, 0, row + 40, 480, 270, is_sign), 0);
  const i32 low = (i32)(160 + 1.3f * m.ty + m.tr), high = (i32)(110 - 1.3f * m.ty - m.tr);
  EXPECT_GT(harness_picture_count(p, 0, low - 1, 480, low + 2, is_white), 400) << "the lower bar";
  EXPECT_GT(harness_picture_count(p, 0, high - 1, 480, high + 2, is_white), 400) << "the upper bar";
  EXPECT_GT(harness_picture_count(p, 0, low + 2, 480, low + 4, [](u32 c) { return rgb(c) == 0; }), 200)
      << "the bar's shadow below it";

  for (i32 k = 0; k < 400 && m.state > 0; ++k) walk(1);
  ASSERT_EQ(m.state, 0) << "the bars flew apart and the banner ended";
  walk(1);
  const harness_picture_t after = picture("vehicle_warning_gone");
  EXPECT_EQ(harness_picture_count(after, 0, 0, 480, 270, is_sign) + harness_picture_count(after, 0, 0, 480, 270, is_white),
            0);
}

}  // namespace
