// The online overlays on OpenGL: the shutdown notice, and the player list
// without a session (two empty rows in a panel 246 wide) and with a persona
// name wider than 200 pixels, which widens the panel.
#include <gtest/gtest.h>

#include <string.h>

#include "harness.h"
#include "menu_pictures.h"
#include "menus/menu_draw.h"
#include "menus/menus.h"
#include "net/net.h"
#include "netplay_test_session.h"
#include "online/netplay_session.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

constexpr u32 k_purple = 0x531133;  // the panel's fill, red in the lowest byte

// The purple fill's left and right edges on row `y`: the first and last purple pixel.
void fill_edges(const harness_picture_t& p, i32 y, i32* left, i32* right) {
  *left = -1, *right = -1;
  for (i32 x = 0; x < 480; ++x) {
    if (!near_colour(p.at_game((f32)x + 0.5f, (f32)y + 0.5f), k_purple, 10)) continue;
    if (*left < 0) *left = x;
    *right = x;
  }
}

TEST(OnlineOverlaysGl, TheNoticeAndThePlayerListWithAndWithoutNames) {
  ASSERT_TRUE(harness_start_pictures());
  game_set_mode(GAME_MODE_ONLINE_MENU, 0, TRANSITION_INSTANT, 0);
  harness_ticks(3);
  s_online_menu.active = 0;  // the overlays alone over the scene

  online_shutdown_notice_open();
  harness_ticks(2);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "online_shutdown_notice");
  EXPECT_GT(count_near(p, 140, 110, 340, 160, 0xFFFFFF, 24), 60) << "the shutting-down text";
  i32 left, right;
  fill_edges(p, 135, &left, &right);
  EXPECT_GT(right - left, 60);
  online_shutdown_notice_close();

  online_player_list_open(-1);
  ASSERT_EQ(s_online_player_list.count, 2);
  harness_ticks(2);
  p = harness_draw_picture();
  harness_picture_dump(p, "online_player_list_empty");
  fill_edges(p, 135, &left, &right);
  EXPECT_EQ(right - left + 1, 240) << "a panel 246 wide: the purple fill is 6 narrower";
  EXPECT_GT(count_near(p, 300, 150, 362, 175, 0xFFFFFF, 24), 10) << "P1 and P2 at the right";
  online_player_list_close();

  // A long persona name for the machine holding slot 0.
  {
    test_netplay_session_t online;
    s_netplay = online.session;
    const net_id_t id = net_id_make(NET_ID_OFFLINE, 4242);
    online.session->peer_count = 1;
    online.session->peers[0].identity = id;
    online.session->peers[0].colour_bits = 1;
    online.session->peers[0].local_map[0].colour = NETPLAY_MAP_USED;
    const i32 members = s_net->member_count;
    const net_member_t first = s_net->members[0];
    s_net->member_count = 1;
    s_net->members[0].id = id;
    snprintf(s_net->members[0].name, sizeof s_net->members[0].name, "%s", "AVeryLongPersonaNameOfThisPlayer");
    online_player_list_open(-1);
    EXPECT_STREQ(s_online_player_list.names[0], "AVeryLongPersonaNameOfThisPlayer");
    EXPECT_STREQ(s_online_player_list.names[1], "");
    const f32 w = menu_text_width(MENU_FONT_HINT, s_online_player_list.names[0]);
    ASSERT_GT(w, 200.0f);
    harness_ticks(2);
    p = harness_draw_picture();
    harness_picture_dump(p, "online_player_list_long_name");
    fill_edges(p, 135, &left, &right);
    EXPECT_NEAR(right - left + 1, (i32)w + 40, 1) << "the name's width plus 46, less the frame";
    online_player_list_close();
    s_net->member_count = members;
    s_net->members[0] = first;
    s_netplay = nullptr;
  }
}

}  // namespace
