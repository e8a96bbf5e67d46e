// The vehicle mode's developer window on OpenGL (llvmpipe) with the
// harness's real window: drawn over the running playground while the debug
// level is set, gone when it is cleared.
#include <gtest/gtest.h>
#include <imgui.h>

#include "harness.h"
#include "players/players.h"
#include "shell/crt.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

bool near(u32 colour, u32 r, u32 g, u32 b) {
  auto close = [](u32 a, u32 e) { return a + 4 >= e && a <= e + 4; };
  return close(red(colour), r) && close(green(colour), g) && close(blue(colour), b);
}

// Window pixels of [x0, x1) x [y0, y1) whose colour passes `keep`.
template <typename F>
i32 count(const harness_picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1, F keep) {
  i32 n = 0;
  for (i32 y = y0; y < y1; ++y)
    for (i32 x = x0; x < x1; ++x) n += keep(p.at(x, y)) ? 1 : 0;
  return n;
}

class DebugWindowGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    s_crt_setting = 0;
    crt_apply_preset(0);
    players_reset();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_players[0].lives = 2;
    s_players[0].health = 100;
  }
  void TearDown() override {
    ss_debug_level = 0;
    harness_reset_game();
    vehicle_state_init();
    players_reset();
  }
};

TEST_F(DebugWindowGl, TheWindowOverThePlaygroundWhileTheDebugLevelIsSet) {
  game_set_mode(GAME_MODE_VEHICLE, 20, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(super_scaler_current_level(), 20);
  ss_freeze = 0;
  ss_debug_level = 1;
  harness_ticks(3, true);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "vehicle_debug_window");
  ASSERT_GT(p.width, 0);
  // A new window stands at (60, 60): its title bar, then its dark body with lines of white text.
  // The body is nearly opaque: the world shows through only faintly.
  auto window_colour = [](u32 c) { return red(c) < 40 && green(c) < 40 && blue(c) < 40; };
  auto title_colour = [](u32 c) { return near(c, 41, 74, 122) || near(c, 10, 10, 10); };
  auto text = [](u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; };
  EXPECT_GT(count(p, 62, 61, 300, 75, title_colour), 1500) << "the title bar";
  EXPECT_GT(count(p, 62, 61, 160, 75, text), 20) << "the title";
  EXPECT_GT(count(p, 62, 90, 400, 400, window_colour), 20000) << "the body";
  EXPECT_GT(count(p, 62, 90, 400, 400, text), 1000) << "its figures";
  EXPECT_LT(count(p, 0, 0, 58, 58, window_colour), 100) << "nothing of it above or left of (60, 60)";

  ss_debug_level = 0;
  harness_ticks(2, true);
  harness_picture_t off = harness_draw_picture();
  EXPECT_LT(count(off, 62, 61, 300, 75, title_colour), 100) << "gone";
}

}  // namespace
