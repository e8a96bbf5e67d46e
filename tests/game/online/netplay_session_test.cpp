// The online session on one machine: its record and listener, this
// machine's frame input, the save ring with its checksums and checked loads,
// the per-tick step's roads and counters, the messages a peer may send, and
// the rollback library's sync test over the canyon stage in a lobby of this
// machine's own, with its checksum reports going round the network.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "actors/entity.h"
#include "core/hash.h"
#include "core/log.h"
#include "draw/draw.h"
#include "fx/fx_full_pools.h"
#include "harness.h"
#include "hud/hud.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "menus/menus.h"
#include "menus/pause_menu.h"
#include "net/net.h"
#include "net/net_protocol.h"
#include "netplay_test_session.h"
#include "online/netplay_session.h"
#include "platform/platform.h"
#include "players/players.h"
#include "props/prop_hazards.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"

namespace {

netplay_session_t* make_session(u32 kind, i32 frame_delay, i32 max_prediction, const netplay_callbacks_t* cb) {
  const netplay_start_t start = {kind, (u32)PLAYER_DEVICE_KEYBOARD, frame_delay, max_prediction, cb};
  return netplay_session_create(&start);
}

// This machine as peer 0 of a session with one local player of colour 0 on the keyboard.
void one_local_peer(netplay_session_t* s) {
  s->peer_count = 1;
  s->peers[0].identity = s_net->own_id;
  s->peers[0].id_hash = hash_bytes(0, &s_net->own_id, (u32)sizeof(net_id_t));
  s->peers[0].colour_bits = 1;
  s->peers[0].local_map[0] = {(u8)(NETPLAY_MAP_USED | 0), (i8)PLAYER_DEVICE_KEYBOARD};
  s->peers[0].connected = 1;
  s->colour_mask = 1;
}

net_id_t identity_of(u64 value) {
  net_id_t id = {};
  id.kind = NET_ID_OFFLINE;
  id.value = value;
  return id;
}

// The network module's words and identities as a test sets them, put back afterwards.
struct net_words_t {
  u32 net_state, lobby_state, session_state;
  net_id_t own, owner;
  net_lobby_t lobby;
  void save() {
    net_state = s_net->net_state, lobby_state = s_net->lobby_state, session_state = s_net->session_state;
    own = s_net->own_id, owner = s_net->owner_id, lobby = s_net->lobby;
  }
  void restore() const {
    s_net->net_state = net_state, s_net->lobby_state = lobby_state, s_net->session_state = session_state;
    s_net->own_id = own, s_net->owner_id = owner, s_net->lobby = lobby;
    s_net->command_used = 0;
  }
};

class NetplaySession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    words.save();
  }
  void TearDown() override {
    s_netplay = nullptr;
    if (session) netplay_session_destroy(session);
    session = nullptr;
    s_netplay_sync_test = 0;
    s_netplay_wait_ticks = 0;
    s_netplay_ping_ticks = 0;
    words.restore();
  }
  // Delivers one received message as the network module's event 16 does.
  void deliver(const net_id_t& from, u8 channel, const std::vector<u8>& bytes) {
    net_message_t m = {};
    m.sender = from;
    m.channel = channel;
    m.data = bytes.data();
    m.size = (u32)bytes.size();
    const net_event_t e = {NET_EVENT_MESSAGE, 0, &m};
    session_handle_net_events(&e, 1, session);
  }
  netplay_session_t* session = nullptr;
  net_words_t words;
};

// ---- the record ------------------------------------------------------------------------

TEST_F(NetplaySession, TheStartValuesAreHeldToTheirRanges) {
  struct row_t {
    i32 frame_delay, max_prediction, delay_after, prediction_after, effective;
  };
  for (const row_t& r : {row_t{-5, 0, -1, 1, 2}, row_t{0, 2, 0, 2, 0}, row_t{7, 8, 7, 8, 7}, row_t{12, 9, 8, 8, 8}}) {
    session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, r.frame_delay, r.max_prediction, nullptr);
    EXPECT_EQ(session->frame_delay, r.delay_after) << r.frame_delay;
    EXPECT_EQ(session->max_prediction, r.prediction_after) << r.max_prediction;
    EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_START);
    EXPECT_EQ(session->result, NETPLAY_RESULT_OK);
    ASSERT_NE(rollnet_ctx, nullptr);
    ASSERT_NE(session->transfer, nullptr);
    one_local_peer(session);
    netplay_rollnet_start(session);
    EXPECT_EQ(session->effective_delay, r.effective);
    EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_RUNNING) << "every player on this machine: running at once";
    netplay_session_destroy(session);
    session = nullptr;
    EXPECT_EQ(rollnet_ctx, nullptr);
  }
}

TEST_F(NetplaySession, ListenerIdsCountOnAndAFullTableEndsTheSessionAtItsFirstStep) {
  net_listener_table_t* table = net_listeners();
  const i32 before = table->count;
  session = make_session(NETPLAY_KIND_QUICK_MATCH, -1, 8, nullptr);
  const i32 first = session->listener_id;
  ASSERT_GE(first, 0);
  EXPECT_EQ(table->count, before + 1);
  netplay_session_destroy(session);
  EXPECT_EQ(table->count, before);
  session = make_session(NETPLAY_KIND_QUICK_MATCH, -1, 8, nullptr);
  EXPECT_EQ(session->listener_id, first + 1);
  netplay_session_destroy(session);
  session = nullptr;

  auto nothing = [](const net_event_t*, i32, void*) {};
  std::vector<i32> fillers;
  while (table->count < NET_LISTENER_CAPACITY) fillers.push_back(net_add_listener(nothing, nullptr));
  session = make_session(NETPLAY_KIND_QUICK_MATCH, -1, 8, nullptr);
  EXPECT_EQ(session->listener_id, -1);
  EXPECT_EQ(netplay_update(session, 1.0f / 60.0f), NETPLAY_RESULT_NETWORK_ERROR) << "it would hear nothing for ever";
  netplay_session_destroy(session);
  session = nullptr;
  EXPECT_EQ(table->count, NET_LISTENER_CAPACITY) << "the other four entries stay";
  for (i32 id : fillers) net_remove_listener(id);
}

// ---- this machine's input ------------------------------------------------------------------

TEST_F(NetplaySession, TheFrameInputHoldsEachLocalPlayersBytesAndTheCommandWord) {
  netplay_callbacks_t cb = {};
  cb.read_input = [](netplay_session_t*, i32 colour, i32 device, u8* out, void*) {
    const u32 word = 0x100u * (u32)colour + (u32)(device & 0xFF);
    memcpy(out, &word, 4);
    out[4] |= NETPLAY_EDGE_ACCEPT;
  };
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, &cb);
  one_local_peer(session);
  session->peers[0].colour_bits = 0x5;
  session->peers[0].local_map[1] = {(u8)(NETPLAY_MAP_USED | 2), 3};
  session->inputs[0].players[2] = {0xAAAAAAAAu, 0xBBBBBBBBu};  // an entry not in use keeps what it holds
  session->inputs[0].players[0].edges = 0x7700u;                // only the flag byte is cleared
  players_reset();
  s_players[0].device = PLAYER_DEVICE_ONLINE_FIRST;
  s_players[2].device = PLAYER_DEVICE_NONE;  // player 1 of this machine left its slot
  session->pending_command = 0x00030100u;

  u8 out[NETPLAY_INPUT_BYTES];
  netplay_read_local_inputs(0, out, NETPLAY_INPUT_BYTES, session);
  const u8 expected[NETPLAY_INPUT_BYTES] = {0xFE, 0x00, 0x00, 0x00, 0x01, 0x77, 0x00, 0x00,   // colour 0, keyboard
                                            0x03, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,   // colour 2, pad 3
                                            0xAA, 0xAA, 0xAA, 0xAA, 0xBB, 0xBB, 0xBB, 0xBB,   // not in use
                                            0x03, 0x01, 0x00, 0x00};                          // code 2 + 1
  EXPECT_EQ(memcmp(out, expected, sizeof out), 0);
  EXPECT_EQ(session->pending_command, 0u) << "a request goes out once";
  players_reset();
}

TEST_F(NetplaySession, APeersInputReachesItsPlayerHeldToTheDefinedBits) {
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, nullptr);
  one_local_peer(session);
  session->peer_count = 2;
  session->peers[1].identity = identity_of(77);
  session->peers[1].colour_bits = 1u << 4;
  session->peers[1].local_map[2] = {(u8)(NETPLAY_MAP_USED | 4), -1};
  session->inputs[1].players[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  netplay_local_input_t in = {};
  ASSERT_TRUE(netplay_player_input(session, 4, &in));
  EXPECT_EQ(in.buttons, (u32)INPUT_WORD_USED);
  EXPECT_EQ(in.edges, 7u);
  EXPECT_FALSE(netplay_player_input(session, 3, &in)) << "no peer holds colour 3";
  EXPECT_FALSE(netplay_player_input(session, 6, &in));
  EXPECT_EQ(netplay_local_device(session, 0), PLAYER_DEVICE_KEYBOARD);
  EXPECT_EQ(netplay_local_device(session, 4), PLAYER_DEVICE_NONE) << "another machine's player";
  EXPECT_TRUE(netplay_slot_is_local(session, 0));
  EXPECT_FALSE(netplay_slot_is_local(session, 4));
}

// ---- the save ring ---------------------------------------------------------------------------

TEST_F(NetplaySession, FrameSeventeenGoesToSlotOneWithItsCounterOutsideTheChecksum) {
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, nullptr);
  one_local_peer(session);
  s_snapshot_tick = 0x01020304u;
  u8* buffer = nullptr;
  i32 length = 0, checksum = 0;
  ASSERT_TRUE(rollback_save_state(&buffer, &length, &checksum, 17, session));
  const netplay_state_slot_t& slot = session->save_states[1];
  EXPECT_EQ(buffer, slot.data);
  EXPECT_EQ(slot.frame, 17u);
  const std::vector<u8> state = harness_state_bytes();
  const i32 header = 4 + 1 + 4 + 4 + 4 + 4 + 7 + 32;  // one peer, no virtual voice
  EXPECT_EQ(length, header + (i32)state.size() + 4);
  EXPECT_EQ(checksum, 0) << "no peer compares frame 17";
  EXPECT_EQ(memcmp(slot.data + header, state.data(), state.size()), 0);
  u32 counter = 0;
  memcpy(&counter, slot.data + length - 4, 4);
  EXPECT_EQ(counter, 0x01020304u);

  // Frame 20 is compared, and so is every frame in the sync test.
  ASSERT_TRUE(rollback_save_state(&buffer, &length, &checksum, 20, session));
  EXPECT_EQ((u32)checksum, hash_bytes(0, buffer, (u32)length - 4));
  s_netplay_sync_test = 1;
  ASSERT_TRUE(rollback_save_state(&buffer, &length, &checksum, 17, session));
  s_netplay_sync_test = 0;
  EXPECT_EQ((u32)checksum, hash_bytes(0, buffer, (u32)length - 4));
  EXPECT_EQ(session->save_states[1].checksum, (u32)checksum);
  s_snapshot_tick = 0;
}

TEST_F(NetplaySession, EveryTenthFrameIsAChecksumGroupAndTheHostComparesTheOneSixtyFramesBack) {
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, nullptr);
  one_local_peer(session);
  s_net->owner_id = s_net->own_id;  // the host
  u8* buffer;
  i32 length, checksum;
  rollback_save_state(&buffer, &length, &checksum, 0, session);
  EXPECT_EQ(session->own_checksums[0], (u32)checksum);
  EXPECT_EQ(session->checksum_check_index, -1);
  for (i32 f : {10, 60}) {
    rollback_save_state(&buffer, &length, &checksum, f, session);
    EXPECT_EQ(session->checksum_check_index, -1) << f;
  }
  rollback_save_state(&buffer, &length, &checksum, 250, session);
  EXPECT_EQ(session->own_checksums[1], (u32)checksum) << "group 25";
  EXPECT_EQ(session->checksum_check_index, 19);
}

// The report of a checksum group goes to the lobby owner as 9 bytes on channel 4, reliably.
TEST_F(NetplaySession, AChecksumReportIsNineBytesToTheOwner) {
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, nullptr);
  one_local_peer(session);
  s_net->net_state = NET_STATE_READY, s_net->lobby_state = NET_LOBBY_IN, s_net->session_state = NET_SESSION_IN;
  s_net->owner_id = identity_of(0x1122334455667788ull);
  s_net->command_used = 0;
  u8* buffer;
  i32 length, checksum;
  rollback_save_state(&buffer, &length, &checksum, 30, session);
  ASSERT_EQ(s_net->command_used, (u32)NET_SEND_SIZE + 9);
  const u8* c = s_net->commands;
  const net_command_t header = net_command_read(c);
  EXPECT_EQ(header.type, (u32)NET_CMD_SEND);
  net_send_t send;
  memcpy(&send, c + NET_COMMAND_HEADER_SIZE, NET_SEND_FIXED_SIZE);
  EXPECT_TRUE(net_id_equal(&send.target, &s_net->owner_id));
  EXPECT_EQ(send.reliable, 1u);
  EXPECT_EQ(send.channel, NETPLAY_CHANNEL_MESSAGES);
  EXPECT_EQ(send.size, 9u);
  u8 expected[9] = {NETPLAY_MSG_CHECKSUM, 3, 0, 0, 0};
  memcpy(expected + 5, &checksum, 4);
  EXPECT_EQ(memcmp(c + NET_SEND_SIZE, expected, 9), 0);
  s_net->command_used = 0;
}

// A ring slot saved, loaded and saved again gives the same bytes in a brawler and a vehicle stage.
TEST_F(NetplaySession, ASlotsSaveLoadSaveIsByteEqualInBothPlayModes) {
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, nullptr);
  one_local_peer(session);
  struct row_t {
    u32 mode;
    i32 arg;
  };
  for (const row_t& r : {row_t{GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON}, row_t{GAME_MODE_VEHICLE, LEVEL_VEHICLE_MENTOR}}) {
    game_set_mode(r.mode, r.arg, TRANSITION_INSTANT, 0);
    harness_ticks(30);
    ASSERT_EQ(s_game.mode, r.mode);
    s_rollback_voice_bits[0] = 0x5;  // two virtual voices travel in the header
    s_rollback_voices[2] = {120, 150, 1, 0.5f, 1.25f, -0.5f, 0};
    u8* buffer;
    i32 length, checksum;
    rollback_save_state(&buffer, &length, &checksum, 3, session);
    const std::vector<u8> first(buffer, buffer + length);
    harness_ticks(5);
    s_rollback_voices[2].volume = 0.0f;
    EXPECT_TRUE(rollback_load_state(first.data(), (i32)first.size(), session));
    EXPECT_EQ(s_rollback_voices[2].volume, 0.5f);
    rollback_save_state(&buffer, &length, &checksum, 4, session);
    ASSERT_EQ((size_t)length, first.size()) << r.mode;
    EXPECT_EQ(memcmp(buffer, first.data(), first.size()), 0) << r.mode;
    EXPECT_EQ(session->result, NETPLAY_RESULT_OK);
    memset(s_rollback_voice_bits, 0, sizeof s_rollback_voice_bits);
  }
}

// A damaged ring slot changes nothing and ends the session with a network error.
TEST_F(NetplaySession, ADamagedSlotIsRefusedWholeAndEndsTheSession) {
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, nullptr);
  one_local_peer(session);
  session->peer_count = 2;
  session->peers[1].colour_bits = 0x2;
  session->peers[1].local_map[0].colour = NETPLAY_MAP_USED | 1;
  s_rollback_voice_bits[0] = 0x1;
  u8* buffer;
  i32 length, checksum;
  rollback_save_state(&buffer, &length, &checksum, 5, session);
  const std::vector<u8> good(buffer, buffer + length);
  memset(s_rollback_voice_bits, 0, sizeof s_rollback_voice_bits);
  const f32 nan = NAN;
  struct row_t {
    const char* what;
    i32 offset;
    std::vector<u8> bytes;
  };
  const std::vector<row_t> rows = {
      {"five peers", 17, {5, 0, 0, 0}},
      {"a colour word past bit 5", 21, {0x40, 0, 0, 0}},
      {"a colour held twice", 28, {0x1, 0, 0, 0}},
      {"a colour byte outside its word", 25, {NETPLAY_MAP_USED | 3}},
      {"a colour byte without its use bit", 25, {0x01}},
      {"an unknown mode", 9, {99, 0, 0, 0}},
      {"a stage that does not exist", 9, {GAME_MODE_BRAWLER, 0, 0, 0, 200, 0, 0, 0}},
      {"a voice volume that is not a number", 35 + 32 + 9, {}},
      {"a shorter stream", -1, {}},
      {"a longer stream", -2, {}},
  };
  const u32 hash = harness_state_hash();
  const u32 mask = session->colour_mask;
  for (const row_t& r : rows) {
    std::vector<u8> bad = good;
    if (r.offset == -1) {
      bad.pop_back();
    } else if (r.offset == -2) {
      bad.push_back(0);
    } else if (r.bytes.empty()) {
      memcpy(bad.data() + r.offset, &nan, 4);
    } else {
      memcpy(bad.data() + r.offset, r.bytes.data(), r.bytes.size());
    }
    session->result = NETPLAY_RESULT_OK;
    session->lobby_state = NETPLAY_LOBBY_RUNNING;
    EXPECT_TRUE(rollback_load_state(bad.data(), (i32)bad.size(), session)) << "the library never hears a failure";
    EXPECT_EQ(harness_state_hash(), hash) << r.what;
    EXPECT_EQ(session->colour_mask, mask) << r.what;
    EXPECT_EQ(s_rollback_voice_bits[0], 0u) << r.what;
    EXPECT_EQ(session->result, NETPLAY_RESULT_NETWORK_ERROR) << r.what;
    EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_ERROR) << r.what;
  }
  session->result = NETPLAY_RESULT_OK;
  EXPECT_TRUE(rollback_load_state(good.data(), (i32)good.size(), session));
  EXPECT_EQ(session->result, NETPLAY_RESULT_OK) << "the slot as saved loads";
  memset(s_rollback_voice_bits, 0, sizeof s_rollback_voice_bits);
}

// The fullest state there is: the canyon in a transition from the vehicle
// mode (both worlds streamed), every actor, effect and vehicle table full.
void fill_past_the_stream_limit() {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  actor_pools_clear();
  const u32 pools[3][2] = {{ENTITY_HERO, HERO_POOL_CAPACITY}, {ENTITY_ENEMY, ENEMY_POOL_CAPACITY},
                           {ENTITY_PROP, PROP_POOL_CAPACITY}};
  for (const auto& pool : pools) {
    for (u32 n = 0; n < pool[1]; ++n) {
      const u32 kind = pool[0];
      const entity_handle_t handle = entity_alloc(kind);
      actor_t* a = entity_from_handle(handle);
      a->kind = kind;
      a->handle = (u32)(handle >> 32);
      a->anim = 0xFFFFFFFF;
      for (u32& anim : a->state_anims) anim = 0xFFFFFFFF;
      a->overlay_anim = -1;
      for (u32 i = 0; i < ATTACK_HITS_CAPACITY; ++i) a->attack.hits[i] = a->hit_in.hits[i] = handle;
      a->attack.hit_count = a->hit_in.hit_count = ATTACK_HITS_CAPACITY;
      if (world_entities_has_room()) world_entities_append(handle);
    }
  }
  fx_fill_streamed_pools();
  vehicle_state_init();
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) mobj_spawn(i % MOBJ_TYPE_COUNT, i, (f32)i, -(f32)i, 0, 1, 2, 3, 0.5f);
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) {
    s_bullets[i] = bullet_t{1 + i % 3, i % BULLET_TYPE_COUNT, i, 1, 2, 3, 4, 5, 6, (f32)(i % MOBJ_CAPACITY), 1, i % 6,
                            -1, -1, 0};
  }
  ss_last_bullet = BULLET_CAPACITY - 1;
  const f32 pos[3] = {1, 2, 3}, bez[3] = {0, 4, 0};
  for (i32 i = 0; i < WAYPOINT_CAPACITY; ++i) waypoint_define(i, i % 3, i, 1.0f, pos, bez);
  for (i32 i = 0; i < WAYPOINT_SET_CAPACITY; ++i) waypoint_set_define(i, i * 10, i * 10 + 9);
  s_game.transition_active = 1;
  s_game.transition_style = TRANSITION_CROSS_FADE;
  s_game.transition_from_mode = GAME_MODE_VEHICLE;
}

// A state that does not fit its slot could never be loaded back whole: the
// save keeps what fitted, without the counter, and ends the session with a
// network error and a line in the log.
TEST_F(NetplaySession, AStateThatDoesNotFitItsSlotEndsTheSession) {
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, nullptr);
  one_local_peer(session);
  session->lobby_state = NETPLAY_LOBBY_RUNNING;
  fill_past_the_stream_limit();
  std::vector<u8> whole(2 * STATE_STREAM_LIMIT);
  ASSERT_GT(game_state_write(whole.data(), (i32)whole.size()), (i32)STATE_STREAM_LIMIT);

  testing::internal::CaptureStderr();
  u8* buffer = nullptr;
  i32 length = 0, checksum = 0;
  EXPECT_TRUE(rollback_save_state(&buffer, &length, &checksum, 40, session)) << "the library never hears a failure";
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("The state of frame 40 does not fit"), std::string::npos) << log;
  EXPECT_EQ(session->result, NETPLAY_RESULT_NETWORK_ERROR);
  EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_ERROR);
  const netplay_state_slot_t& slot = session->save_states[40 % NETPLAY_SAVE_SLOTS];
  EXPECT_EQ(buffer, slot.data);
  EXPECT_LE(slot.length, (u32)STATE_STREAM_LIMIT);
  EXPECT_EQ((u32)length, slot.length);
  EXPECT_EQ(slot.checksum, hash_bytes(0, slot.data, slot.length)) << "over the bytes that fitted; no counter after them";
  EXPECT_FALSE(netplay_state_check(session, slot.data, (i32)slot.length, true, false)) << "it cannot be loaded whole";

  s_game.transition_active = 0;
  vehicle_state_init();
  fx_fill_streamed_pools(0, 0);
  actor_pools_clear();
}

// A frame run again after a rollback took its rewind snapshot when it first ran.
TEST_F(NetplaySession, ReRunFramesPushNoRewindSnapshot) {
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, nullptr);
  s_netplay = session;
  s_snapshot_tick = 5;
  session->last_frame = (i32)s_game.frame + 3;
  rewind_push_snapshot(REWIND_SNAPSHOT_LIMIT, false);
  EXPECT_EQ(s_snapshot_tick, 5u) << "below the highest frame advanced";
  session->last_frame = (i32)s_game.frame;
  rewind_push_snapshot(REWIND_SNAPSHOT_LIMIT, false);
  EXPECT_EQ(s_snapshot_tick, 6u) << "the first run of a frame counts";
  s_snapshot_tick = 0;
}

// An advance while this machine's rewind is over runs no frame but empties the frame's sound slot.
TEST_F(NetplaySession, AnAdvanceAfterTheRewindEndsOnlyEmptiesTheSoundSlot) {
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, nullptr);
  one_local_peer(session);
  s_netplay = session;
  session->rewind_done = 1;
  const u32 frame = s_game.frame;
  session->sound_frames[frame % NETPLAY_SAVE_SLOTS].count = 7;
  netplay_input_t in = {};
  in.command = NETPLAY_COMMAND_JOIN;
  rollback_advance_frame((const u8*)&in, (i32)sizeof in, 0, false, session);
  EXPECT_EQ(s_game.frame, frame);
  EXPECT_EQ(session->frames_advanced, 0u);
  EXPECT_EQ(session->sound_frames[frame % NETPLAY_SAVE_SLOTS].count, 0);
  EXPECT_EQ(session->inputs[0].command, (u32)NETPLAY_COMMAND_JOIN) << "no command is applied";
}

// The rollback session's events and the network module's lobby events move only their own fields.
TEST_F(NetplaySession, EventsActOnlyWithinTheirBounds) {
  session = make_session(NETPLAY_KIND_QUICK_MATCH, -1, 8, nullptr);
  one_local_peer(session);
  session->peer_count = 2;
  session->peers[1].connected = 1;
  for (i32 player : {0, 3, 7, -1}) {
    rollnet_event_t e = {};
    e.type = ROLLNET_EVENT_DISCONNECTED;
    e.player = player;
    rollback_on_event(&e, session);
  }
  EXPECT_EQ(session->peers[0].connected, 1);
  EXPECT_EQ(session->peers[1].connected, 1);
  rollnet_event_t e = {};
  e.type = ROLLNET_EVENT_DISCONNECTED;
  e.player = 2;
  rollback_on_event(&e, session);
  EXPECT_EQ(session->peers[1].connected, 0);

  // Leaving the lobby while shutting down keeps the result; in any other state it is a network error.
  for (u32 state : {NETPLAY_LOBBY_SHUTDOWN, NETPLAY_LOBBY_RUNNING}) {
    session->lobby_state = state;
    session->result = NETPLAY_RESULT_OK;
    session->finished = 0;
    const net_event_t left = {NET_EVENT_LEFT_LOBBY, 0, nullptr};
    session_handle_net_events(&left, 1, session);
    EXPECT_EQ(session->finished, 1);
    EXPECT_EQ(session->result, state == NETPLAY_LOBBY_SHUTDOWN ? NETPLAY_RESULT_OK : NETPLAY_RESULT_NETWORK_ERROR);
  }
  // The owner leaving: the host quit, seen by a member.
  s_net->own_id = identity_of(3);
  s_net->owner_id = identity_of(1);
  session->lobby_state = NETPLAY_LOBBY_RUNNING;
  alignas(8) u8 data[48] = {};
  memcpy(data, &s_net->owner_id, sizeof(net_id_t));
  const net_event_t gone = {NET_EVENT_MEMBER_LEFT, 0, data};
  session_handle_net_events(&gone, 1, session);
  EXPECT_EQ(session->result, NETPLAY_RESULT_HOST_QUIT);
  EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_ERROR);
}

// ---- the step ----------------------------------------------------------------------------------

// A machine n frames ahead gives up n ticks, the waits between them growing.
TEST_F(NetplaySession, TimeSyncSkipsTicksWithGrowingWaits) {
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, nullptr);
  struct row_t {
    i32 ahead;
    std::vector<i32> gaps;  // normal ticks between the skips
  };
  for (const row_t& r : {row_t{3, {16, 20}}, row_t{9, {0, 0, 0, 4, 8, 12, 16, 20}}}) {
    s_netplay_wait_ticks = 0;
    session->frames_ahead = r.ahead;
    std::vector<i32> skips;
    for (i32 tick = 0; tick < 200; ++tick) {
      const i32 before = session->frames_ahead;
      netplay_update(session, 1.0f / 60.0f);
      if (session->frames_ahead != before) skips.push_back(tick);
    }
    ASSERT_EQ(skips.size(), (size_t)r.ahead) << r.ahead;
    for (size_t i = 1; i < skips.size(); ++i) EXPECT_EQ(skips[i] - skips[i - 1] - 1, r.gaps[i - 1]) << r.ahead;
    EXPECT_EQ(s_netplay_wait_ticks, 24) << "the wait stays until the next time sync";
  }
}

TEST_F(NetplaySession, TheWatchdogEndsAStalledSessionButNotADebugOne) {
  for (u32 kind : {NETPLAY_KIND_QUICK_MATCH, NETPLAY_KIND_DEBUG_ROLLBACK}) {
    session = make_session(kind, -1, 8, nullptr);
    s_net->lobby_state = NET_LOBBY_IN;
    session->lobby_state = NETPLAY_LOBBY_STARTING;
    i32 ended_at = -1;
    testing::internal::CaptureStderr();
    for (i32 tick = 1; tick <= 1300 && ended_at < 0; ++tick) {
      netplay_update(session, 1.0f / 60.0f);
      // The error state lasts one update: the lobby flow's, at the end of the same tick.
      if (session->lobby_state == NETPLAY_LOBBY_SHUTDOWN) ended_at = tick;
    }
    const bool logged = testing::internal::GetCapturedStderr().find("No frame advanced for 1200 ticks") !=
                        std::string::npos;
    if (kind == NETPLAY_KIND_QUICK_MATCH) {
      EXPECT_EQ(ended_at, 1200);
      EXPECT_EQ(session->result, NETPLAY_RESULT_NETWORK_ERROR);
      EXPECT_TRUE(logged);
    } else {
      EXPECT_EQ(ended_at, -1);
      EXPECT_FALSE(logged);
    }
    s_net->lobby_state = NET_LOBBY_NONE;
    session->lobby_state = NETPLAY_LOBBY_RUNNING;
    netplay_update(session, 1.0f / 60.0f);
    EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_SHUTDOWN) << "out of the lobby, the session ends";
    EXPECT_EQ(session->result, NETPLAY_RESULT_NETWORK_ERROR);
    netplay_session_destroy(session);
    session = nullptr;
  }
}

// Sounds of confirmed frames play up to the confirmed frame; none while no frame is confirmed.
TEST_F(NetplaySession, OnlyConfirmedFramesPlayTheirSounds) {
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, nullptr);
  struct row_t {
    i32 next, current, base, confirmed, next_after;
  };
  for (const row_t& r : {row_t{10, 20, 0, 15, 16}, row_t{10, 12, 0, 15, 13}, row_t{500, 520, 500, -1, 500},
                         row_t{0, 3, 0, -1, 0}}) {
    session->sound_next_frame = r.next;
    session->current_frame = r.current;
    session->sound_frame_base = r.base;
    session->confirmed_frame = r.confirmed;
    netplay_update(session, 1.0f / 60.0f);
    EXPECT_EQ(session->sound_next_frame, r.next_after) << r.next << " " << r.confirmed;
  }
}

// The stopped road in play: the host, once every connected peer is ready,
// stops everybody and sends its state with the checksums cleared; a machine
// with a state and its ping replies acknowledges once. The rewind road
// reports a stored state once and, on the host, ends the rewind when every
// connected peer has reported.
TEST_F(NetplaySession, TheStoppedAndRewindRoadsMoveTheirFlagsOnce) {
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, nullptr);
  one_local_peer(session);
  s_net->owner_id = s_net->own_id;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  const u32 frame = s_game.frame;
  session->stopped = 1;
  session->ready_sent = 1;
  session->resync_pending = 1;
  session->own_checksums[3] = session->peer_checksums[0][3] = 5;
  netplay_update(session, 1.0f / 60.0f);
  EXPECT_EQ(session->resync_pending, 1) << "peer 0 is not ready yet";
  session->ready[0] = 1;
  netplay_update(session, 1.0f / 60.0f);
  EXPECT_EQ(session->resync_pending, 0);
  EXPECT_EQ(session->own_checksums[3], 0u);
  EXPECT_EQ(session->peer_checksums[0][3], 0u);
  EXPECT_EQ(s_game.frame, frame) << "the game stands still";

  session->state_flags = NETPLAY_STATE_LOADED;
  session->ping_mask = 0x0101;
  netplay_update(session, 1.0f / 60.0f);
  EXPECT_EQ(session->state_flags, NETPLAY_STATE_LOADED | NETPLAY_STATE_ACK_SENT);

  session->stopped = 0;
  session->resync_flags = NETPLAY_RESYNC_STATE_STORED | NETPLAY_RESYNC_AWAIT_END;
  session->rewind_done = 1;
  session->resync_pending = 1;
  netplay_update(session, 1.0f / 60.0f);
  EXPECT_EQ(session->resync_flags, (u32)NETPLAY_RESYNC_AWAIT_END) << "reported, whether or not it went out";
  EXPECT_EQ(session->resync_pending, 1) << "peer 0 has not reported";
  EXPECT_EQ(s_game.frame, frame) << "a machine whose playback is over runs no frame";
  session->acked[0] = 1;
  netplay_update(session, 1.0f / 60.0f);
  EXPECT_EQ(session->resync_flags, 0u);
  EXPECT_EQ(session->resync_pending, 0);
}

// The host compares a group only with the reports of that group: a late one is not a mismatch.
TEST_F(NetplaySession, ALateReportIsNotComparedADifferentOneStopsEverybody) {
  session = make_session(NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, nullptr);
  one_local_peer(session);
  session->peer_count = 2;
  session->peers[1].identity = identity_of(9);
  session->peers[1].connected = 1;
  s_net->owner_id = s_net->own_id;
  struct row_t {
    const char* what;
    u32 peer_group;  // the group peer 1 last reported in entry 1 (0: none)
    u32 peer_value;
    u8 stops;
  };
  for (const row_t& r : {row_t{"not yet reported", 0, 0, 0}, row_t{"24 groups old", 1, 99, 0},
                         row_t{"the same", 25, 1234, 0}, row_t{"different", 25, 4321, 1}}) {
    session->stopped = session->resync_pending = 0;
    session->own_checksums[1] = 1234;
    session->own_checksum_tags[1] = 26;  // group 25
    session->peer_checksums[0][1] = 1234;
    session->peer_checksum_tags[0][1] = 26;
    session->peer_checksums[1][1] = r.peer_value;
    session->peer_checksum_tags[1][1] = r.peer_group ? r.peer_group + 1 : 0;
    session->checksum_check_index = 1;
    netplay_update(session, 1.0f / 60.0f);
    EXPECT_EQ(session->stopped, r.stops) << r.what;
    EXPECT_EQ(session->resync_pending, r.stops) << r.what;
    EXPECT_EQ(session->checksum_check_index, -1) << r.what;
  }
}

// The waiting dots: one sprite into the window's queue, the dot changing every 500 ms.
TEST_F(NetplaySession, TheWaitingDotsDrawOneOfTheTwoDotsAtTheScreensCorner) {
  const sprite_t* dots[2];
  for (i32 i = 0; i < 2; ++i) {
    const std::string name = "icon_dot_" + std::to_string(i);
    dots[i] = sprite_find_by_hash(s_app.renderer, hash_bytes(0, name.data(), (u32)name.size()));
    ASSERT_NE(dots[i], nullptr) << name;
  }
  render_list_t* list = render_queue_get(NETPLAY_DOTS_QUEUE);
  for (i32 attempt = 0; attempt < 3; ++attempt) {
    render_list_clear(list);
    const i64 before = (i64)(platform_clock() * 1000.0) / 500;
    netplay_draw_waiting_dots();
    const i64 after = (i64)(platform_clock() * 1000.0) / 500;
    if (before != after) continue;  // the dot changed during the call
    ASSERT_EQ(list->count, 1u);
    EXPECT_EQ(0xFFFF - (u32)(list->keys[0] >> 48), (u32)NETPLAY_DOTS_DEPTH);
    const u8* at = list->data + render_key_offset(list->keys[0]);
    const auto* c = (const sprite_cmd_t*)(at + sizeof(render_cmd_fn));
    EXPECT_EQ(c->position.x, 470.0f);
    EXPECT_EQ(c->position.y, 260.0f);
    EXPECT_EQ(c->colour, 0xFFFFFFFFu);
    const sprite_t* expected = dots[before % 2 == 0 ? 1 : 0];
    EXPECT_EQ(c->rect_size.x, (f32)expected->width);
    EXPECT_EQ(c->atlas_position.x, (f32)expected->x);
    EXPECT_EQ(c->atlas_position.y, (f32)expected->y);
    render_list_clear(list);
    return;
  }
  FAIL() << "the clock crossed a half second on every attempt";
}

// ---- messages from peers ------------------------------------------------------------------

// What a hostile message may change: with every one below, none of it.
struct written_t {
  u32 hash;
  i32 member_count, peer_count;
  u32 colour_mask;
  u8 stopped, state_flags;
  u32 resync_flags;
  std::vector<u8> checksums;
  bool operator==(const written_t& o) const {
    return hash == o.hash && member_count == o.member_count && peer_count == o.peer_count &&
           colour_mask == o.colour_mask && stopped == o.stopped && state_flags == o.state_flags &&
           resync_flags == o.resync_flags && checksums == o.checksums;
  }
};

written_t written(const netplay_session_t* s) {
  written_t w = {harness_state_hash(), s->member_count, s->peer_count, s->colour_mask, s->stopped,
                 s->state_flags, s->resync_flags, {}};
  const u8* c = (const u8*)s->peer_checksums;
  w.checksums.assign(c, c + sizeof s->peer_checksums);
  return w;
}

std::vector<u8> message(u8 type, std::initializer_list<u8> rest = {}) {
  std::vector<u8> m(1 + rest.size());
  m[0] = type;
  size_t i = 1;
  for (u8 b : rest) m[i++] = b;
  return m;
}

TEST_F(NetplaySession, HostileMessagesAreRefusedWholeAndChangeNothing) {
  session = make_session(NETPLAY_KIND_QUICK_MATCH, -1, 8, nullptr);
  one_local_peer(session);
  const net_id_t owner = identity_of(1), stranger = identity_of(2);
  s_net->own_id = identity_of(3);
  session->peers[0].identity = s_net->own_id;
  session->peer_count = 2;
  session->peers[1].identity = owner;
  session->peers[1].colour_bits = 0x2;
  session->peers[1].local_map[0].colour = NETPLAY_MAP_USED | 1;
  session->peers[1].connected = 1;
  session->colour_mask = 0x3;
  session->lobby_state = NETPLAY_LOBBY_RUNNING;

  auto peer = [&](u8 p, u8 c, u8 slot, size_t size) {
    std::vector<u8> m(4 + sizeof(net_id_t));
    m[0] = NETPLAY_MSG_PEER, m[1] = p, m[2] = c, m[3] = slot;
    const net_id_t id = identity_of(50);
    memcpy(m.data() + 4, &id, sizeof id);
    m.resize(size);
    return m;
  };
  std::vector<u8> members_too_many = message(NETPLAY_MSG_MEMBER_LIST, {7, 0, 0, 0});
  std::vector<u8> members_short = message(NETPLAY_MSG_MEMBER_LIST, {2, 0, 0, 0});
  members_short.resize(5 + 40 + 39);
  struct row_t {
    const char* what;
    bool as_host;
    net_id_t from;
    std::vector<u8> bytes;
  };
  const std::vector<row_t> rows = {
      {"a member list of 7", false, owner, members_too_many},
      {"a member list shorter than its count", false, owner, members_short},
      {"a member list from another member", false, stranger, message(NETPLAY_MSG_MEMBER_LIST, {0, 0, 0, 0})},
      {"a stop from another member", false, stranger, message(NETPLAY_MSG_STOP)},
      {"a resynchronisation begin from another member", false, stranger, message(NETPLAY_MSG_RESYNC_BEGIN)},
      {"a checksum report of 8 bytes", true, owner, message(NETPLAY_MSG_CHECKSUM, {1, 0, 0, 0, 2, 0, 0})},
      {"a checksum report at a machine that is not the host", false, owner,
       message(NETPLAY_MSG_CHECKSUM, {1, 0, 0, 0, 2, 0, 0, 0})},
      {"a peer announcement of 43 bytes", false, owner, peer(2, 3, 3, 43)},
      {"a peer index above the peer count", false, owner, peer(3, 3, 3, 44)},
      {"a fifth machine", false, owner, peer(4, 3, 3, 44)},
      {"colour 6", false, owner, peer(2, 6, 3, 44)},
      {"another peer's colour", false, owner, peer(2, 1, 3, 44)},
      {"slot 6", false, owner, peer(2, 3, 6, 44)},
      {"a colour of 255", false, owner, peer(2, 255, 3, 44)},
      {"a peer announcement from another member", false, stranger, peer(2, 3, 3, 44)},
      {"a whole state of nonsense", false, owner, message(NETPLAY_MSG_STATE, {1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"an empty message", false, owner, {}},
      {"type 200", false, owner, message(200, {1, 2, 3})},
  };
  netplay_messages_tick();
  testing::internal::CaptureStderr();
  for (const row_t& r : rows) {
    s_net->owner_id = r.as_host ? s_net->own_id : owner;
    const written_t before = written(session);
    deliver(r.from, NETPLAY_CHANNEL_MESSAGES, r.bytes);
    EXPECT_TRUE(written(session) == before) << r.what;
  }
  netplay_messages_tick();
  deliver(owner, NETPLAY_CHANNEL_MESSAGES, members_too_many);
  const std::string log = testing::internal::GetCapturedStderr();
  size_t lines = 0;
  for (size_t at = log.find("refused"); at != std::string::npos; at = log.find("refused", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << "a line a tick: " << log;
  EXPECT_EQ(session->state_request_timer, 1) << "a refused whole state is asked for again at the next waiting tick";

  // The same announcement within bounds is taken.
  s_net->owner_id = owner;
  deliver(owner, NETPLAY_CHANNEL_MESSAGES, peer(2, 3, 4, 44));
  EXPECT_EQ(session->peer_count, 3);
  EXPECT_EQ(session->colour_mask, 0xBu);
  EXPECT_EQ(session->peers[2].local_map[0].device, -1);
  EXPECT_EQ(s_players[4].device, (i32)PLAYER_DEVICE_ONLINE_FIRST + 3);
  players_reset();
}

// A machine waiting for its owner has no peer table yet: the owner's restart
// and a session information of no peers must not start the rollback library,
// which would stop the program for a session of 0 machines.
TEST_F(NetplaySession, AnOwnersRestartOrEmptyTableBeforeAnyPeerStartsNoRollbackSession) {
  session = make_session(NETPLAY_KIND_QUICK_MATCH, -1, 8, nullptr);
  const net_id_t owner = identity_of(1);
  s_net->own_id = identity_of(3);
  s_net->owner_id = owner;
  session->lobby_state = NETPLAY_LOBBY_WAIT_OWNER;
  session->stopped = 1;
  ASSERT_EQ(session->peer_count, 0);
  std::vector<u8> no_peers = message(NETPLAY_MSG_SESSION_INFO, {GAME_MODE_BRAWLER, 0, 2, 0, 0, 0, 0, 0});
  log_fatal_handler_fn previous = log_set_fatal_handler([](const char* line) { throw std::string(line); });
  std::string fatal;
  netplay_messages_tick();
  testing::internal::CaptureStderr();
  try {
    deliver(owner, NETPLAY_CHANNEL_MESSAGES, message(NETPLAY_MSG_RESTART));
    EXPECT_FALSE(rollnet_ctx && rollnet_ctx->session) << "the restart";
    deliver(owner, NETPLAY_CHANNEL_MESSAGES, no_peers);
    EXPECT_FALSE(rollnet_ctx && rollnet_ctx->session) << "the session information of no peers";
  } catch (const std::string& line) {
    fatal = line;
  }
  const std::string log = testing::internal::GetCapturedStderr();
  log_set_fatal_handler(previous);
  EXPECT_EQ(fatal, "");
  EXPECT_NE(log.find("No rollback session for a table of 0 machines"), std::string::npos) << log;
  EXPECT_EQ(session->lobby_state, (u32)NETPLAY_LOBBY_STARTING) << "the information itself is taken";
  harness_reset_game();
}

TEST_F(NetplaySession, AResynchronisationStateTooLargeOrDamagedEndsTheSession) {
  const net_id_t owner = identity_of(1);
  std::vector<u8> good = {NETPLAY_MSG_RESYNC_STATE, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  session = make_session(NETPLAY_KIND_QUICK_MATCH, -1, 8, nullptr);
  one_local_peer(session);
  u8* buffer;
  i32 length, checksum;
  rollback_save_state(&buffer, &length, &checksum, 1, session);
  good.insert(good.end(), buffer, buffer + length - 4);  // the header and the state, no counter
  struct row_t {
    const char* what;
    i32 size;  // of the state part; -1 as saved
    bool ends;
  };
  for (const row_t& r : {row_t{"as saved", -1, false}, row_t{"damaged", 100, true},
                         row_t{"2,097,153 bytes", (i32)STATE_STREAM_LIMIT + 1, true}}) {
    session->lobby_state = NETPLAY_LOBBY_RUNNING;
    session->result = NETPLAY_RESULT_OK;
    session->resync_flags = 7;
    s_net->owner_id = owner;
    std::vector<u8> m = good;
    if (r.size >= 0) m.resize(10 + (size_t)r.size, 0xEE);
    s_crystal_health_saved = 77;
    const u32 hash = harness_state_hash();
    net_transfer_done_t done = {NET_TRANSFER_DONE_RECEIVED, 0, owner, m.data(), (i32)m.size()};
    netplay_on_transfer_done(session->transfer, &done, session);
    EXPECT_EQ(s_crystal_health_saved, r.ends ? 77 : 0) << r.what << ": the globals come only with a good state";
    if (r.ends) {
      EXPECT_EQ(harness_state_hash(), hash) << r.what << ": a refused state reaches nothing of the game";
    }
    EXPECT_EQ(session->result, r.ends ? NETPLAY_RESULT_NETWORK_ERROR : NETPLAY_RESULT_OK) << r.what;
    EXPECT_EQ(session->resync_flags, r.ends ? 7u : 13u) << r.what;
    if (!r.ends) {
      EXPECT_EQ(session->resync_state.length, (u32)(good.size() - 10));
    }
  }
  s_crystal_health_saved = 0;
}

TEST_F(NetplaySession, RollbackPacketsFromTheSessionsMachinesLandOnEightByteBoundaries) {
  session = make_session(NETPLAY_KIND_QUICK_MATCH, -1, 8, nullptr);
  one_local_peer(session);
  session->peer_count = 2;
  session->peers[1].identity = identity_of(9);
  session->peers[1].id_hash = hash_bytes(0, &session->peers[1].identity, 40);
  session->peers[1].connected = 1;
  session->lobby_state = NETPLAY_LOBBY_RUNNING;
  deliver(identity_of(9), NETPLAY_CHANNEL_ROLLBACK, std::vector<u8>(1, 0x11));
  EXPECT_EQ(rollnet_ctx->inbox_write, 16u);
  deliver(identity_of(9), NETPLAY_CHANNEL_ROLLBACK, std::vector<u8>(9, 0x22));
  EXPECT_EQ(rollnet_ctx->inbox_write, 40u);
  deliver(identity_of(10), NETPLAY_CHANNEL_ROLLBACK, std::vector<u8>(9, 0x33));
  EXPECT_EQ(rollnet_ctx->inbox_write, 40u) << "a machine outside the session";
  session->peers[1].connected = 0;
  deliver(identity_of(9), NETPLAY_CHANNEL_ROLLBACK, std::vector<u8>(9, 0x22));
  EXPECT_EQ(rollnet_ctx->inbox_write, 40u) << "a machine that has disconnected";
  u64 sender = 0;
  memcpy(&sender, rollnet_ctx->inbox + 16, 8);
  EXPECT_EQ(sender, session->peers[1].id_hash);
  session->lobby_state = NETPLAY_LOBBY_SHUTDOWN;
  session->peers[1].connected = 1;
  deliver(identity_of(9), NETPLAY_CHANNEL_ROLLBACK, std::vector<u8>(9, 0x22));
  EXPECT_EQ(rollnet_ctx->inbox_write, 40u) << "nothing while shutting down";
}

// ---- the sync test over the canyon -----------------------------------------------------------

u64 s_seed;
i32 s_sync_errors;
i32 s_tamper_frame = -1;

// Seeded presses of the keyboard player's buttons and directions. A player
// who joined later never presses back, which would take him out of the game.
void seeded_input(netplay_session_t*, i32 colour, i32, u8* out, void*) {
  s_seed ^= s_seed << 13, s_seed ^= s_seed >> 7, s_seed ^= s_seed << 17;
  const u32 word = (u32)s_seed & (INPUT_WORD_PAD_BUTTONS & ~(u32)(INPUT_WORD_START | INPUT_WORD_BACK));
  memcpy(out, &word, 4);
  const u8 edges = colour == 0 ? NETPLAY_EDGE_ACCEPT | NETPLAY_EDGE_BACK : NETPLAY_EDGE_ACCEPT;
  out[4] = (u8)(s_seed >> 40) & edges;
}

void count_sync_error(const u8*, i32, const u8*, i32, void*) { ++s_sync_errors; }

// A re-run of one chosen frame draws one game random number more than its first run did.
void tampering_advance(const u8* inputs, i32 size, i32 flags, bool rerun, void* user) {
  const bool tamper = rerun && (i32)s_game.frame == s_tamper_frame;
  rollback_advance_frame(inputs, size, flags, rerun, user);
  if (tamper) game_rand();
}

// Ticks the application until a word holds `value`, at most `limit` ticks.
bool ticks_until_word(const u32* word, u32 value, i32 limit = 30) {
  for (i32 i = 0; i < limit && *word != value; ++i) harness_ticks(1);
  return *word == value;
}

// The render lists' commands: their count and a hash of their keys and bytes.
struct drawn_t {
  u32 count = 0, hash = 0;
  bool operator==(const drawn_t& o) const { return count == o.count && hash == o.hash; }
};

// Leaves out the newest `tail` commands of queue 0.
drawn_t drawn(u32 tail = 0) {
  drawn_t d;
  const render2d_t* r = s_app.renderer;
  for (u32 i = 0; i < r->list_count; ++i) {
    const render_list_t* list = r->lists[i];
    u32 count = list->count, used = list->data_used;
    if (list == render_queue_get(0) && tail > 0) {
      if (tail > count) return drawn_t{};
      count -= tail;
      used = render_key_offset(list->keys[count]);
    }
    d.count += count;
    d.hash = hash_bytes(d.hash, list->keys, count * (u32)sizeof(u64));
    d.hash = hash_bytes(d.hash, list->data, used);
  }
  return d;
}

// A command that stands for the drawing of a frame run earlier in the same tick.
void earlier_frame_exec(render_batch_t*, const void*) {}

u32 earlier_frame_commands() {
  u32 n = 0;
  const render2d_t* r = s_app.renderer;
  for (u32 i = 0; i < r->list_count; ++i) {
    const render_list_t* list = r->lists[i];
    for (u32 k = 0; k < list->count; ++k) {
      render_cmd_fn fn;
      memcpy(&fn, list->data + render_key_offset(list->keys[k]), sizeof fn);
      n += fn == earlier_frame_exec ? 1 : 0;
    }
  }
  return n;
}

// Each frame the session runs, first or again, follows a command that stands
// for an earlier frame's drawing; what the frame leaves drawn is kept.
drawn_t s_after_last_frame;
void drawing_advance(const u8* inputs, i32 size, i32 flags, bool rerun, void* user) {
  render_list_push(render_queue_get(3), earlier_frame_exec, 16, render_key_make(90, 1, 0, 0));
  rollback_advance_frame(inputs, size, flags, rerun, user);
  s_after_last_frame = drawn();
}

// Whether what the tick leaves to be drawn is the drawing of its last frame alone.
::testing::AssertionResult last_frame_drawn() {
  if (earlier_frame_commands() != 0) return ::testing::AssertionFailure() << "an earlier frame's drawing is kept";
  // The running lobby puts the game's picture on the screen once a tick, after its frames.
  const drawn_t now = drawn(s_netplay && s_netplay->lobby_state == NETPLAY_LOBBY_RUNNING ? 1 : 0);
  if (now.count == 0) return ::testing::AssertionFailure() << "nothing is drawn";
  if (!(now == s_after_last_frame)) {
    return ::testing::AssertionFailure() << now.count << " commands drawn, " << s_after_last_frame.count
                                         << " after the last frame";
  }
  return ::testing::AssertionSuccess();
}

class NetplaySyncTest : public NetplaySession {
 protected:
  void SetUp() override {
    NetplaySession::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "orrin-netplay-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);  // the library's frame logs
  }
  void TearDown() override {
    if (rollnet_ctx) rollnet_stop();
    s_netplay = nullptr;
    EXPECT_TRUE(test_net_leave_lobby());
    NetplaySession::TearDown();
    players_reset();
    game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(folder, ignored);
  }
  // A one-machine session, in the sync test unless `sync_test` is false,
  // made by the lobby flow through the application's ticks: this machine
  // identified on the Steam backend, with no lobby listed making and owning
  // one of its own, publishing the peer-to-peer session in it, starting (a
  // debug session when the host presses B) and sending itself the session
  // information for the canyon, which joins one player of colour 0.
  void start(bool sync_test = true) {
    static const netplay_callbacks_t cb = {nullptr, seeded_input, nullptr};
    session = make_session(sync_test ? NETPLAY_KIND_SYNC_TEST : NETPLAY_KIND_DEBUG_ROLLBACK, -1, 8, &cb);
    s_netplay = session;
    ASSERT_EQ(s_net->platform, (u32)NET_PLATFORM_STEAM);
    players_reset();
    s_game.player_input_active = 1;
    s_game.rng_state = GAME_RNG_SEED;
    s_seed = 0x9E3779B97F4A7C15ull;
    s_sync_errors = 0;
    s_netplay_sync_test = sync_test ? 1 : 0;
    session->start_mode = GAME_MODE_BRAWLER;
    session->start_sub_mode = LEVEL_BRAWLER_CANYON;
    if (!sync_test) {
      ASSERT_TRUE(ticks_until_word(&session->lobby_state, NETPLAY_LOBBY_WAITING, 60));
      harness_key(INPUT_KEY_A + 1, true);  // the host starts a debug session with B
      harness_ticks(1);
      harness_key(INPUT_KEY_A + 1, false);
    }
    for (i32 i = 0; i < 60 && session->lobby_state < NETPLAY_LOBBY_STARTING; ++i) harness_ticks(1);
    ASSERT_TRUE(session->lobby_state == NETPLAY_LOBBY_STARTING || session->lobby_state == NETPLAY_LOBBY_RUNNING);
    ASSERT_EQ(session->stopped, 1);
    // The session information joined colour 0's player; before the first frame it
    // comes into the stage as a hero, in place of the stage's own join prompt.
    ASSERT_EQ(s_players[0].device, (i32)PLAYER_DEVICE_ONLINE_FIRST);
    ASSERT_EQ(s_players[1].device, (i32)PLAYER_DEVICE_NONE);
    ASSERT_EQ(s_game.frame, 0u);
    player_set_joined(0, 1);
    player_set_color(0, 0);
    ASSERT_TRUE(ticks_until_word(&session->lobby_state, NETPLAY_LOBBY_RUNNING, 60));
    // The session begins stopped, while the stage is entered and every machine says it is ready.
    for (i32 i = 0; i < 120 && session->stopped; ++i) harness_ticks(1);
    ASSERT_EQ(session->stopped, 0);
    ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
    EXPECT_TRUE(netplay_is_host()) << "no lobby was listed: this machine made its own";
    rollnet_ctx->callbacks.on_sync_error = count_sync_error;
    rollnet_ctx->callbacks.advance_frame = drawing_advance;
  }
  std::filesystem::path folder, previous;
};

// In a published lobby the checksum reports go to the host, this machine,
// and come back through the network; the host compares each group 60 frames
// later with the report that came back for it.
TEST_F(NetplaySyncTest, ACanyonRunOfAThousandSeededFramesMatchesEveryReRun) {
  start();
  const u32 frame = s_game.frame;
  std::set<u32> compared;  // groups, each compared again when a re-run saves its frame again
  u32 reruns = 0;
  for (u32 t = 1; t <= 1000; ++t) {
    const i32 due = session->checksum_check_index;  // compared at the start of the tick's step
    if (due >= 0 && session->own_checksum_tags[due] != 0 &&
        session->peer_checksum_tags[0][due] == session->own_checksum_tags[due]) {
      compared.insert(session->own_checksum_tags[due] - 1);
    }
    harness_ticks(1);
    reruns += session->frames_advanced > 1 ? 1 : 0;
    if (session->frames_advanced > 0) {
      ASSERT_TRUE(last_frame_drawn()) << t;
    }
    ASSERT_EQ(session->stopped, 0) << t;
  }
  EXPECT_EQ(s_game.frame, frame + 1000) << "one frame a tick";
  EXPECT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  EXPECT_EQ(s_game.brawler_level, LEVEL_BRAWLER_CANYON);
  EXPECT_NE(s_players[0].hero, 0u);
  EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_RUNNING);
  EXPECT_EQ(session->result, NETPLAY_RESULT_OK);
  EXPECT_EQ(s_sync_errors, 0);
  EXPECT_GE(reruns, 120u) << "ticks that ran frames again, every eighth";
  EXPECT_NE(session->own_checksum_tags[99 % NETPLAY_CHECKSUM_GROUPS], 0u) << "frame 990's group";
  ASSERT_EQ(compared.size(), 93u) << "groups 1 to 93, each against the report that came back";
  EXPECT_EQ(*compared.begin(), 1u);
  EXPECT_EQ(*compared.rbegin(), 93u) << "frame 990's group compares group 93";
  i32 back = 0;
  for (i32 h = 0; h < NETPLAY_CHECKSUM_GROUPS; ++h) {
    if (session->peer_checksum_tags[0][h] != session->own_checksum_tags[h]) continue;
    EXPECT_EQ(session->peer_checksums[0][h], session->own_checksums[h]) << h;
    ++back;
  }
  EXPECT_GE(back, NETPLAY_CHECKSUM_GROUPS - 1) << "the reports of the last 24 groups came back, but the newest";
}

// A report that differs from the host's own checksum stops every machine:
// here a made-up one for a group that no re-run saves again, sent to the
// host through the lobby as a peer's report is.
TEST_F(NetplaySyncTest, AMadeUpReportThatDiffersStopsEverybody) {
  start();
  harness_ticks(200);
  ASSERT_EQ(session->stopped, 0);
  u32 newest = 0;
  for (u32 tag : session->own_checksum_tags) newest = tag > newest ? tag : newest;
  ASSERT_GE(newest, 3u);
  const u32 group = newest - 2, h = group % NETPLAY_CHECKSUM_GROUPS;  // 10 to 19 frames back
  ASSERT_EQ(session->peer_checksum_tags[0][h], group + 1) << "its own report came back";
  const u32 wrong = session->own_checksums[h] + 1;
  u8 report[NETPLAY_CHECKSUM_BYTES] = {NETPLAY_MSG_CHECKSUM};
  memcpy(report + 1, &group, 4);
  memcpy(report + 5, &wrong, 4);
  ASSERT_TRUE(netplay_send_message(&s_net->owner_id, report, sizeof report));

  testing::internal::CaptureStderr();
  i32 ticks = 0;
  while (ticks < 100 && !session->stopped) {
    harness_ticks(1);
    ++ticks;
  }
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(session->stopped, 1);
  EXPECT_GE(ticks, 40) << "compared 60 frames after its group";
  EXPECT_NE(log.find("checksum of group " + std::to_string(group) + " differs"), std::string::npos) << log;
  EXPECT_EQ(session->resync_pending, 0) << "the host, ready, has stopped everybody";
  EXPECT_EQ(session->own_checksum_tags[h], 0u) << "the checksums are cleared for the state sent";
  // The host's whole state goes round and every machine restarts from it.
  const u32 frame = s_game.frame;
  for (ticks = 0; ticks < 60 && session->stopped; ++ticks) {
    harness_ticks(1);
    ASSERT_EQ(s_game.frame, frame) << "the game stands still while stopped, " << ticks;
  }
  ASSERT_EQ(session->stopped, 0) << "the state came back and play restarted";
  EXPECT_NE(session->state_flags & NETPLAY_STATE_ACK_SENT, 0) << "this machine took the state and said so";
  harness_ticks(30);
  EXPECT_EQ(s_game.frame, frame + 30) << "from the frame it stopped at, one a tick";
  EXPECT_EQ(session->stopped, 0);
  EXPECT_EQ(session->result, NETPLAY_RESULT_OK);
}

// Every player on this machine: the session runs at once, a frame a tick
// through the game tick, and what each tick leaves drawn is that frame.
TEST_F(NetplaySyncTest, AnAllLocalSessionAdvancesOneFrameEachTick) {
  start(false);
  EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_RUNNING);
  const u32 frame = s_game.frame;
  for (u32 t = 1; t <= 600; ++t) {
    harness_ticks(1);
    ASSERT_EQ(session->frames_advanced, 1u) << t;
    ASSERT_EQ(s_game.frame, frame + t);
    ASSERT_EQ(session->current_frame, (i32)(frame + t - 1));
    ASSERT_EQ(session->last_frame, session->current_frame);
    ASSERT_EQ(session->advancing, 0);
    ASSERT_TRUE(last_frame_drawn()) << t;
  }
  EXPECT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  EXPECT_EQ(session->result, NETPLAY_RESULT_OK);
  EXPECT_EQ(session->stopped, 0);
  EXPECT_GE(session->confirmed_frame, 590) << "every input is this machine's own";
}

// Players join and leave through this machine's command words while the
// sync test runs every frame again: the joins and leaves, and the sounds they
// and the fights play on virtual voices, come out the same in every re-run,
// and a ring slot's save, load, save is then byte-equal.
TEST_F(NetplaySyncTest, JoinsLeavesAndSoundsMatchInEveryReRunAndASlotSavesAsItLoads) {
  start();
  struct step_t {
    u32 tick, command;
  };
  const u32 join = NETPLAY_COMMAND_JOIN;
  const step_t steps[] = {
      {40, join | 3u << 16},                    // pad 3: colour 1 in entry 1
      {90, join | 4u << 16},                    // pad 4: colour 2 in entry 2
      {140, join | 5u << 16},                   // all three entries in use: nothing
      {200, NETPLAY_COMMAND_LEAVE_FIRST + 1},   // entry 1 leaves, colour 1 comes free
      {260, join | 5u << 16},                   // pad 5 takes colour 1 again, in entry 1
      {330, NETPLAY_COMMAND_LEAVE_FIRST + 2},   // entry 2 leaves
  };
  u32 voiced_ticks = 0;
  size_t next = 0;
  for (u32 t = 1; t <= 450; ++t) {
    if (next < sizeof steps / sizeof steps[0] && steps[next].tick == t) session->pending_command = steps[next++].command;
    harness_ticks(1);
    bool voiced = false;
    for (u64 w : s_rollback_voice_bits) voiced = voiced || w != 0;
    voiced_ticks += voiced ? 1 : 0;
    ASSERT_EQ(session->stopped, 0) << t;
    if (t == 100) {
      EXPECT_EQ(session->colour_mask, 7u);
      EXPECT_EQ(s_players[1].device, (i32)PLAYER_DEVICE_ONLINE_FIRST + 1);
      EXPECT_EQ(s_players[2].device, (i32)PLAYER_DEVICE_ONLINE_FIRST + 2);
      EXPECT_EQ(session->peers[0].local_map[1].device, 3);
    }
    if (t == 150) {
      EXPECT_EQ(session->colour_mask, 7u) << "a fourth local player takes no colour";
    }
    if (t == 210) {
      EXPECT_EQ(session->colour_mask, 5u);
      EXPECT_EQ(s_players[1].device, (i32)PLAYER_DEVICE_NONE);
    }
  }
  EXPECT_EQ(s_sync_errors, 0) << "every re-run of every frame saved the first run's checksum";
  EXPECT_EQ(session->result, NETPLAY_RESULT_OK);
  EXPECT_EQ(session->colour_mask, 3u);
  EXPECT_EQ(session->peers[0].colour_bits, 3u);
  EXPECT_EQ(session->peers[0].local_map[1].colour, NETPLAY_MAP_USED | 1);
  EXPECT_EQ(session->peers[0].local_map[1].device, 5);
  EXPECT_EQ(session->peers[0].local_map[2].colour, 0);
  EXPECT_EQ(s_players[1].device, (i32)PLAYER_DEVICE_ONLINE_FIRST + 1);
  EXPECT_EQ(s_players[2].device, (i32)PLAYER_DEVICE_NONE);
  EXPECT_GT(voiced_ticks, 0u) << "the joins' sounds went through the layer";

  u8* buffer;
  i32 length, checksum;
  rollback_save_state(&buffer, &length, &checksum, (i32)s_game.frame, session);
  const std::vector<u8> first(buffer, buffer + length);
  harness_ticks(20);
  ASSERT_TRUE(rollback_load_state(first.data(), (i32)first.size(), session));
  rollback_save_state(&buffer, &length, &checksum, (i32)s_game.frame, session);
  ASSERT_EQ((size_t)length, first.size());
  EXPECT_EQ(memcmp(buffer, first.data(), first.size()), 0);
}

// Escape pauses this machine alone: the menu opens over a game that runs on,
// no saved frame holds the pause (the sync test re-runs every frame), the
// pause step counts one tick per tick, and Escape again closes the menu.
TEST_F(NetplaySyncTest, EscapeOpensTheMenuOverAGameThatRunsOnAndEscapeClosesIt) {
  start();
  session->callbacks.read_input = netplay_read_pad_input;  // the keyboard as the game reads it
  const u32 frame = s_game.frame, ticks = s_pause_menu.app_ticks;
  harness_key(INPUT_KEY_ESCAPE, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_ESCAPE, false);
  ASSERT_EQ(s_pause_menu.open, 1);
  EXPECT_EQ(s_pause_menu.owner, 0);
  EXPECT_TRUE(game_is_paused());
  EXPECT_EQ(s_game.paused, 0) << "the game state's flag stays clear online";
  u32 reruns = 0;
  for (i32 t = 0; t < 40; ++t) {
    harness_ticks(1);
    reruns += session->frames_advanced > 1 ? 1 : 0;
  }
  EXPECT_GT(reruns, 0u);
  EXPECT_EQ(s_game.frame, frame + 41) << "a frame a tick under the menu";
  EXPECT_EQ(s_pause_menu.app_ticks, ticks + 41) << "a tick, not a frame run again";
  EXPECT_TRUE(game_is_paused());
  EXPECT_EQ(s_sync_errors, 0);
  EXPECT_EQ(session->stopped, 0);

  harness_key(INPUT_KEY_ESCAPE, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_ESCAPE, false);
  EXPECT_EQ(s_pause_menu.close_requested, 1);
  harness_ticks(1);
  EXPECT_FALSE(game_is_paused());
  EXPECT_EQ(s_pause_menu.open, 0);
  EXPECT_EQ(s_pause_menu.close_requested, 0);
  harness_ticks(30);
  EXPECT_FALSE(game_is_paused()) << "the released key opens nothing";
  EXPECT_EQ(s_sync_errors, 0);
}

// The time device's rewind in a session of this machine alone: the host's
// begin (16), its checkpoint (17), its own report (18) and its end (19) all
// come back through the network; the playback runs as plain frames and the
// rollback session then runs again from the host's checkpoint.
TEST_F(NetplaySyncTest, AnAllLocalSessionRewindsThroughTheHostsMessagesAndResumes) {
  start(false);
  session->callbacks.read_input = netplay_read_pad_input;  // no key is down: nobody starts a rewind of his own
  harness_ticks(120);
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  ASSERT_GT(checkpoint_save(), 0u);
  const u32 checkpoint_frame = s_game.frame;
  harness_ticks(90);
  rewind_start();
  ASSERT_EQ(s_rewinding, 1);
  bool began = false, stored = false, reported = false;
  i32 t = 0;
  for (; t < 600; ++t) {
    harness_ticks(1);
    began = began || session->resync_flags == 23;
    stored = stored || session->resync_state.length > 0;
    reported = reported || session->acked[0] != 0;
    if (began && !s_rewinding) break;
  }
  EXPECT_TRUE(began) << "message 16 came back to the host";
  EXPECT_TRUE(stored) << "message 17 came back with the checkpoint";
  EXPECT_TRUE(reported) << "message 18 came back";
  ASSERT_LT(t, 600) << "message 19 came back";
  // The host's checkpoint was loaded, 90 frames back; the restarted session
  // may have run its first frame in the same tick.
  EXPECT_GE(s_game.frame, checkpoint_frame);
  EXPECT_LE(s_game.frame, checkpoint_frame + 1);
  EXPECT_EQ(s_rewinding, 0);
  EXPECT_EQ(session->stopped, 0);
  EXPECT_EQ(session->result, NETPLAY_RESULT_OK);
  EXPECT_EQ(session->rewind_announced, 0);
  const u32 frame = s_game.frame;
  for (i32 i = 0; i < 60 && session->lobby_state != NETPLAY_LOBBY_RUNNING; ++i) harness_ticks(1);
  harness_ticks(60);
  EXPECT_GE(s_game.frame, frame + 50) << "the session runs again";
  EXPECT_EQ(session->frames_advanced, 1u);
  EXPECT_EQ(session->stopped, 0);
  EXPECT_EQ(session->resync_flags, 0u);
  EXPECT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  EXPECT_EQ(session->result, NETPLAY_RESULT_OK);
}

TEST_F(NetplaySyncTest, AChangeOnlyTheReRunMakesIsCaught) {
  start();
  rollnet_ctx->callbacks.advance_frame = tampering_advance;
  s_tamper_frame = (i32)s_game.frame + 100;
  harness_ticks(120);
  s_tamper_frame = -1;
  EXPECT_GE(s_sync_errors, 1);
}

}  // namespace
