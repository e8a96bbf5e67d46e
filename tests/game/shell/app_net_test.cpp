// The network module inside the application tick: an answer reaches the
// game's listeners in the tick after its command, a message comes back from
// this machine, and an invitation accepted outside the game becomes the
// pending online join that takes the game to the online menu.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "core/hash.h"
#include "harness.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "net/net.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

std::vector<u32> s_seen;  // event types of the last tick's delivery

void listen(const net_event_t* events, i32 count, void* user) {
  (void)user;
  s_seen.clear();
  for (i32 i = 0; i < count; ++i) s_seen.push_back(events[i].type);
}

TEST(AppNet, TheModuleAnswersThroughTheApplicationTick) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  EXPECT_EQ(net_listeners()->next_id, 1u);
  const i32 listener = net_add_listener(listen, nullptr);
  ASSERT_GE(listener, 0);

  const net_identify_t request = {1, "me", 0, nullptr, 0};
  net_identify(&request);
  s_net->net_state = NET_STATE_IDENTIFYING;
  harness_ticks(1);  // the command is performed; its answer is the event of this tick
  EXPECT_EQ(s_seen, std::vector<u32>{NET_EVENT_IDENTIFIED});
  EXPECT_EQ(s_net->net_state, (u32)NET_STATE_READY);

  const char hello[] = "hi";
  net_add_send(s_net, &s_net->own_id, 1, 4, hello, 2);
  harness_ticks(1);
  EXPECT_EQ(s_seen, std::vector<u32>{NET_EVENT_MESSAGE});
  harness_ticks(1);
  EXPECT_TRUE(s_seen.empty());

  // An invitation taken outside the game: the game leaves for the online menu.
  s_game.mode = GAME_MODE_BRAWLER;
  net_invite_t invite = {};
  invite.lobby.id.kind = 1;
  strcpy(invite.lobby.text, "a lobby");
  net_push_event(s_net, NET_EVENT_INVITE, 0, &invite, sizeof invite);
  harness_ticks(1);
  EXPECT_TRUE(online_join_request_pending(net_pending_online_join()));
  EXPECT_STREQ(net_pending_online_join()->text, "a lobby");
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, GAME_MODE_ONLINE_MENU);
  online_join_request_clear();
  EXPECT_FALSE(online_join_request_pending(net_pending_online_join()));
  net_remove_listener(listener);
}

// Starts the network module again on configuration word `word`.
void restart_net(u32 word) {
  net_shutdown();
  const net_config_t config = {word};
  net_init(&config);
  net_listeners()->next_id = 1;
}

// The network module holds no game state: the canyon plays to the same state
// over the Steam backend (word 0, as the program starts) and the offline one.
TEST(AppNet, TheCanyonPlaysTheSameOverTheSteamAndTheOfflineBackend) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_EQ(s_net->platform, (u32)NET_PLATFORM_STEAM);
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  s_game.rng_state = 12345;
  const std::vector<u8> start = harness_state_bytes();
  auto play = []() -> u32 {
    const u32 keys[] = {INPUT_KEY_ENTER, INPUT_KEY_RIGHT, INPUT_KEY_RIGHT, INPUT_KEY_SPACE};
    for (u32 t = 0; t < 300; ++t) {
      const u32 key = keys[(t / 25) % 4];
      harness_key(key, t % 25 < 12);
      harness_ticks(1);
      harness_key(key, false);
    }
    return harness_state_hash();
  };
  const u32 over_steam = play();
  EXPECT_NE(over_steam, hash_bytes(0, start.data(), (u32)start.size()));

  restart_net(NET_BACKEND_OFFLINE);
  ASSERT_TRUE(harness_state_load(start));
  EXPECT_EQ(play(), over_steam);
  const std::vector<u8> saved = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(saved));
  EXPECT_EQ(harness_state_bytes(), saved);
  restart_net(NET_BACKEND_STEAM);
}

}  // namespace
