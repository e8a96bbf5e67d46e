// The online menu on OpenGL: the two rows over the console picture of the
// scene, the status of a session looking for players, and a host's quit.
#include <gtest/gtest.h>

#include "harness.h"
#include "menu_pictures.h"
#include "menus/menus.h"
#include "online/netplay_session.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

// White text pixels in a rectangle of the game screen.
i32 white(const harness_picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1) { return count_near(p, x0, y0, x1, y1, 0xFFFFFF, 24); }

TEST(OnlineMenuGl, TheRowsTheSearchAndTheHostsQuit) {
  ASSERT_TRUE(harness_start_pictures());
  game_set_mode(GAME_MODE_ONLINE_MENU, 0, TRANSITION_INSTANT, 0);
  harness_ticks(10);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "online_menu_rows");
  EXPECT_GT(white(p, 165, 28, 315, 58), 40) << "the title";
  EXPECT_GT(count_near(p, 165, 110, 315, 160, 0x00C8FF, 30), 15) << "quick match in orange under the cursor";
  EXPECT_GT(count_near(p, 165, 110, 315, 160, 0xC0C0C0, 20), 15) << "invite in grey";
  EXPECT_GT(white(p, 110, 219, 370, 242), 20) << "the hints";

  // A session searching: its status text across the wide panel.
  netplay_session_start(-2, NETPLAY_KIND_QUICK_MATCH);
  s_online_menu.phase = 1;
  ASSERT_NE(s_netplay, nullptr);
  s_netplay->lobby_state = NETPLAY_LOBBY_SEARCH;
  s_netplay->state_time = 1.0f;
  harness_ticks(1);
  s_netplay->lobby_state = NETPLAY_LOBBY_SEARCH;
  p = harness_draw_picture();
  harness_picture_dump(p, "online_menu_searching");
  EXPECT_GT(white(p, 60, 120, 420, 150), 60) << "the searching text";
  EXPECT_EQ(white(p, 110, 219, 370, 242), 0) << "no back hint before the lobby";
  netplay_session_destroy(s_netplay);
  s_netplay = nullptr;

  // The host quit: the error title and text, and the back hint.
  game_set_mode(GAME_MODE_ONLINE_MENU, NETPLAY_RESULT_HOST_QUIT, TRANSITION_INSTANT, 0);
  harness_ticks(3);
  p = harness_draw_picture();
  harness_picture_dump(p, "online_menu_host_quit");
  EXPECT_GT(white(p, 60, 120, 420, 150), 60) << "the host-quit text";
  EXPECT_GT(white(p, 240, 219, 370, 242), 10) << "the back hint at the right";
}

}  // namespace
