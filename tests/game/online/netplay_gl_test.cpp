// The dots a stopped online machine shows while it waits, as a picture on
// OpenGL compared by pixels: one white dot or two at the screen's corner,
// changing every half second.
#include <gtest/gtest.h>

#include "harness.h"
#include "level/level_ids.h"
#include "netplay_test_session.h"
#include "platform/platform.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

bool white(u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; }

i64 half_seconds() { return (i64)(platform_clock() * 1000.0) / 500; }

// Whether game pixel (x, y) of the 10 x 4 dots image belongs to one of its `dots` dots (4 x 4, corners clear).
bool in_dot(i32 x, i32 y, i32 dots) {
  const i32 dot = x / 6, dx = x % 6;
  const bool corner = (y == 0 || y == 3) && (dx == 0 || dx == 3);
  return dot < dots && dx < 4 && !corner;
}

TEST(NetplayGl, AStoppedMachineShowsOneDotOrTwoAtTheScreensCorner) {
  ASSERT_TRUE(harness_start_pictures());
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  test_netplay_session_t online;
  s_netplay = online.session;
  online.session->stopped = 1;     // waiting for the host's state
  online.session->ready_sent = 1;  // in its stage
  const u32 frame = s_game.frame;
  // Two dots first, then one: a dot drawn into a picture that is not drawn
  // again would still show beside the one.
  bool seen[3] = {};
  for (i32 attempt = 0; attempt < 12 && !seen[1]; ++attempt) {
    const i64 before = half_seconds();
    const i32 dots = before % 2 == 0 ? 2 : 1;
    if (dots == (seen[2] ? 1 : 2)) {
      harness_ticks(1);
      if (half_seconds() == before) {  // the dot did not change during the tick
        const harness_picture_t p = harness_draw_picture();
        harness_picture_dump(p, dots == 2 ? "netplay_waiting_two_dots" : "netplay_waiting_one_dot");
        for (i32 y = -2; y < 6; ++y) {
          for (i32 x = -2; x < 10; ++x) {
            const bool dot = x >= 0 && y >= 0 && y < 4 && in_dot(x, y, dots);
            EXPECT_EQ(white(p.at_game(470.5f + (f32)x, 260.5f + (f32)y)), dot) << dots << " dots, " << x << ", " << y;
          }
        }
        seen[dots] = true;
      }
    }
    while (half_seconds() == before) platform_sleep(20);
  }
  EXPECT_TRUE(seen[1] && seen[2]);
  EXPECT_EQ(s_game.frame, frame) << "the game stands still";
  s_netplay = nullptr;
}

}  // namespace
