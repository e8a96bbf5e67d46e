// The online menu of mode 7 through key presses: quick match starts a
// session, the status follows its lobby state, back leaves the lobby once it
// is reached and ends on the main menu, and an ended session's error shows
// until back.
#include <gtest/gtest.h>

#include "harness.h"
#include "input/input.h"
#include "menus/menus.h"
#include "net/net.h"
#include "online/netplay_session.h"
#include "opt/locale/locale.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

// Plays the online menu through simulated keys and whole game ticks, so input, menu, session and
// mode changes run together as in the game. A press on a row creates the global session s_netplay,
// and the menu's phase then tells how far things are: 1 while the session runs, 2 while it shuts
// down, 3 for an error. The tests read that phase, the status key derived from it and the
// transition that leads back to the main menu. Teardown destroys a session that a test leaves
// behind.
class OnlineMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    game_set_mode(GAME_MODE_ONLINE_MENU, 0, TRANSITION_INSTANT, 0);
    harness_ticks(7);  // the first updates ignore input
    ASSERT_TRUE(s_online_menu.active);
  }
  void TearDown() override {
    if (s_netplay) netplay_session_destroy(s_netplay);
    s_netplay = nullptr;
  }
  // Takes two ticks, one with the key down and one with it up, so that a following press of the
  // same key counts as a new one.
  static void press(u32 key) {
    harness_key(key, true);
    harness_ticks(1);
    harness_key(key, false);
    harness_ticks(1);
  }
};

TEST_F(OnlineMenu, AQuickMatchWaitsInItsLobbyAndBackLeavesItForTheMainMenu) {
  EXPECT_EQ(s_online_menu.visible_count, 2);
  press(INPUT_KEY_DOWN);
  EXPECT_EQ(s_online_menu.selected, 1);
  press(INPUT_KEY_DOWN);
  EXPECT_EQ(s_online_menu.selected, 1) << "the debug rows stay hidden";
  press(INPUT_KEY_UP);
  EXPECT_EQ(s_online_menu.selected, 0);
  press(INPUT_KEY_ENTER);
  ASSERT_NE(s_netplay, nullptr);
  EXPECT_EQ(s_netplay->kind, NETPLAY_KIND_QUICK_MATCH);
  EXPECT_EQ(s_online_menu.phase, 1);
  EXPECT_EQ(s_online_menu.accept_device, -2) << "the keyboard accepted";

  press(INPUT_KEY_ESCAPE);
  EXPECT_EQ(s_online_menu.phase, 1) << "back does nothing before the lobby";
  // The session pointer is tested first because the condition runs again on later ticks, and the
  // game itself can clear the pointer, as the wait further down relies on.
  ASSERT_TRUE(harness_ticks_until([] { return s_netplay && s_netplay->lobby_state == NETPLAY_LOBBY_WAITING; }));
  EXPECT_STREQ(online_menu_status_key(1, 0), "str_online_waiting_for_players");
  press(INPUT_KEY_ESCAPE);
  EXPECT_EQ(s_online_menu.phase, 2);
  EXPECT_STREQ(online_menu_status_key(2, 0), "str_online_shutting_down");
  ASSERT_TRUE(harness_ticks_until([] { return s_netplay == nullptr; }));
  // No tick runs between the wait and this check, so the transition must have begun by the time
  // the session is gone.
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, GAME_MODE_MAIN_MENU) << "an orderly leave";
}

TEST_F(OnlineMenu, TheStatusFollowsTheLobbyStateAndAnInviteStartsUp) {
  press(INPUT_KEY_DOWN);
  press(INPUT_KEY_ENTER);
  ASSERT_NE(s_netplay, nullptr);
  EXPECT_EQ(s_netplay->kind, NETPLAY_KIND_INVITE);
  struct row_t {
    u32 state, kind;
    const char* key;
  };
  const row_t rows[] = {
      {NETPLAY_LOBBY_START, 0, "str_online_starting_up"},
      {NETPLAY_LOBBY_JOIN_INVITE, 2, "str_online_starting_up"},
      {NETPLAY_LOBBY_SEARCH, 0, "str_online_searching_for_players"},
      {NETPLAY_LOBBY_SEARCH, 1, "str_online_starting_up"},
      {NETPLAY_LOBBY_WAIT_OWNER, 0, "str_online_searching_for_players"},
      {NETPLAY_LOBBY_STARTING, 0, "str_online_waiting_for_players"},
      {NETPLAY_LOBBY_RUNNING, 0, nullptr},
      {NETPLAY_LOBBY_LEAVING, 0, "str_online_shutting_down"},
      {NETPLAY_LOBBY_ERROR, 0, nullptr},
  };
  // The loop overwrites the live session's state and kind, so both are kept here and put back
  // afterwards. No tick runs in between, so the session never acts on the borrowed values.
  const u32 kind = s_netplay->kind, state = s_netplay->lobby_state;
  for (const row_t& r : rows) {
    s_netplay->lobby_state = r.state;
    s_netplay->kind = r.kind;
    // Phase and error stay at 1 and 0 throughout, so the differing results come from the session's
    // fields. The search state shows that the kind matters too: kind 0 is searching, kind 1 still
    // starting up.
    const char* key = online_menu_status_key(1, 0);
    if (r.key) {
      EXPECT_STREQ(key, r.key) << r.state << " " << r.kind;
    } else {
      EXPECT_EQ(key, nullptr) << r.state;
    }
  }
  s_netplay->lobby_state = state;
  s_netplay->kind = kind;
  // In phase 3 the second argument picks the text: 4 has a message, while 9 has none and gives
  // null.
  EXPECT_STREQ(online_menu_status_key(3, 4), "str_error_online_host_quit");
  EXPECT_EQ(online_menu_status_key(3, 9), nullptr);
}

TEST_F(OnlineMenu, AnErrorShowsUntilBackReturnsToTheMainMenu) {
  // The mode's second argument carries the error code into the menu, which then opens in phase 3
  // without any session.
  game_set_mode(GAME_MODE_ONLINE_MENU, 4, TRANSITION_INSTANT, 0);
  harness_ticks(7);
  EXPECT_EQ(s_online_menu.phase, 3);
  EXPECT_EQ(s_online_menu.error, 4);
  press(INPUT_KEY_ESCAPE);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, GAME_MODE_MAIN_MENU);
  EXPECT_EQ(s_game.transition_frames, 30);
}

}  // namespace
