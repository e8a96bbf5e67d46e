// A transfer to oneself through the network module, as a host sends whole
// states to itself too: posts become send commands, the frame step carries
// them back as messages, and a listener hands each channel-6 message to the
// object, in the order of the application's tick. On the offline backend and
// on the Steam backend over the Steam stand-in's lobbies in this process.
#include <gtest/gtest.h>

#include "net/net.h"
#include "online/net_transfer.h"
#include "steam_standin.h"
#include "temp_dir.h"
#include "transfer_network.h"

namespace {

struct loopback_t {
  net_transfer_t* t = nullptr;
  std::vector<net_transfer_done_t> done;
  std::vector<u8> received;
  u32 most_commands = 0;  // the largest command buffer one update left

  static void listen(const net_event_t* events, i32 count, void* user) {
    loopback_t* self = (loopback_t*)user;
    for (i32 i = 0; i < count; ++i) {
      if (events[i].type != NET_EVENT_MESSAGE) continue;
      const net_message_t* message = (const net_message_t*)events[i].data;
      if (message->channel == NET_TRANSFER_CHANNEL) net_transfer_on_message(self->t, message);
    }
  }
  static void on_done(net_transfer_t*, const net_transfer_done_t* done, void* user) {
    loopback_t* self = (loopback_t*)user;
    self->done.push_back(*done);
    if (done->kind == NET_TRANSFER_DONE_RECEIVED) self->received.assign(done->data, done->data + done->size);
  }
};

// One application tick of the network: Steam's callbacks first, then the frame step.
void network_tick(bool steam) {
  if (steam) SteamAPI_RunCallbacks();
  net_frame_step(s_net, 1.0f / 60.0f);
}

// Ticks until `word` holds `value`, at most ten.
void tick_until(bool steam, const u32* word, u32 value) {
  for (i32 i = 0; i < 10 && *word != value; ++i) network_tick(steam);
  ASSERT_EQ(*word, value);
}

// Identified, in a lobby of its own and in a ready session (words 4, 5 and 5).
void enter_session(bool steam) {
  const net_identify_t request = {1, "me", 0, nullptr, 0};
  net_identify(&request);
  s_net->net_state = NET_STATE_IDENTIFYING;
  tick_until(steam, &s_net->net_state, NET_STATE_READY);
  const u8 public_for_two[12] = {2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  net_add_command_payload(s_net, NET_CMD_CREATE_LOBBY, public_for_two, 12);
  s_net->lobby_state = NET_LOBBY_CREATING;
  tick_until(steam, &s_net->lobby_state, NET_LOBBY_IN);
  const net_publish_t publish = {1, 0, 0, nullptr};
  ASSERT_EQ(net_publish_session(&publish), 0);
  tick_until(steam, &s_net->session_state, NET_SESSION_IN);
}

void transfer_to_oneself(u32 backend) {
  const bool steam = backend == NET_BACKEND_STEAM;
  const net_config_t config = {backend};
  net_init(&config);
  loopback_t loop;
  loop.t = net_transfer_create(2097152, loopback_t::on_done, &loop, nullptr);
  const i32 listener = net_add_listener(loopback_t::listen, &loop);
  enter_session(steam);

  const std::vector<u8> block = transfer_block(2097152, 11);
  const net_transfer_request_t request = {block.data(), (i32)block.size(), &s_net->own_id, 1};
  ASSERT_EQ(net_transfer_send(loop.t, &request), 0);
  i32 ticks = 0;
  for (; ticks < 600 && loop.done.size() < 2; ++ticks) {
    network_tick(steam);
    net_transfer_update(loop.t, 1.0f / 60.0f);
    if (s_net->command_used > loop.most_commands) loop.most_commands = s_net->command_used;
  }
  ASSERT_EQ(loop.done.size(), 2u);
  EXPECT_EQ(loop.done[0].kind, NET_TRANSFER_DONE_RECEIVED);  // the receiving slot hands over first
  EXPECT_EQ(loop.done[1].kind, NET_TRANSFER_DONE_SENT);
  EXPECT_EQ(loop.received, block);
  EXPECT_LT(ticks, 150);
  EXPECT_LE(loop.most_commands, 90000u);  // 74 fragments of 1,107 bytes and the answers
  for (const net_transfer_slot_t& slot : loop.t->slots) EXPECT_EQ(slot.state, (u32)NET_TRANSFER_FREE);

  net_remove_listener(listener);
  net_transfer_destroy(loop.t);
  net_shutdown();
}

TEST(NetTransferLoopback, ATransferToOneselfThroughTheOfflineBackendCompletes) {
  transfer_to_oneself(NET_BACKEND_OFFLINE);
}

TEST(NetTransferLoopback, ATransferToOneselfThroughTheInProcessSteamStandInCompletes) {
  temp_dir_t dir;
  steam_standin_settings_t settings = {700010, nullptr, dir.root.c_str(), 0, nullptr, "host", nullptr, nullptr, nullptr};
  steam_standin_configure(&settings);
  ASSERT_TRUE(SteamAPI_Init());
  transfer_to_oneself(NET_BACKEND_STEAM);
  SteamAPI_Shutdown();
  settings.persona = nullptr;
  steam_standin_configure(&settings);
}

}  // namespace
