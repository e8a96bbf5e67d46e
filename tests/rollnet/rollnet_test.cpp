// The session glue: the context's life and its fatal stops, the inbox, the
// translation of events and the names of results.
#include "rollnet/rollnet.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "fatal_trap.h"
#include "toy_game.h"
#include "working_folder.h"

namespace {

// Teardown shuts down only when a context is still there, because rollnet_shutdown without one is
// itself a fatal stop; a test may therefore shut down on its own.
struct glue_fixture_t : testing::Test {
  void SetUp() override { rollnet_init(); }
  void TearDown() override {
    if (rollnet_ctx) rollnet_shutdown();
  }
};

rollnet_synctest_params_t synctest_params(i32 players, i32 input_size, i32 distance) {
  return {"ORRIN", players, input_size, distance};
}

}  // namespace

using RollnetGlue = glue_fixture_t;

// A plain TEST, since it has to begin without the context the fixture would create. It walks the
// context's life in order: nothing there, one created, a second refused, then shutdown.
TEST(RollnetGlueLife, FatalStopsWithoutAContextOrWithTwo) {
  ASSERT_EQ(rollnet_ctx, nullptr);
  EXPECT_FATAL(rollnet_stop(), "[rollnet]");
  EXPECT_FATAL(rollnet_stop(), "rollnet_ctx not initialized!");
  EXPECT_FATAL(rollnet_shutdown(), "rollnet_ctx not initialized!");
  toy_game_t toy;
  toy_init(&toy, 2, 28);
  EXPECT_FATAL(rollnet_start_synctest(synctest_params(2, 28, 8), toy_game_callbacks(&toy)),
               "rollnet_ctx not initialized!");

  rollnet_init();
  EXPECT_FATAL(rollnet_init(), "rollnet_ctx already initialized!");
  ASSERT_NE(rollnet_ctx, nullptr);
  rollnet_stop();  // no session: nothing happens
  EXPECT_EQ(rollnet_ctx->session, nullptr);
  rollnet_log("nowhere %d\n", 1);
  EXPECT_FALSE(rollnet_cb_advance_frame(0));
  rollnet_shutdown();
  EXPECT_EQ(rollnet_ctx, nullptr);
}

TEST_F(RollnetGlue, StartsBeyondTheContextsLimitsAreFatal) {
  toy_game_t toy;
  toy_init(&toy, 4, 28);
  rollnet_callbacks_t cb = toy_game_callbacks(&toy);
  // Each row breaks a single limit by one step, such as 5 players of 4 or a check distance of 18
  // of 17, and keeps the other values valid, so the message shows which check stopped the start.
  struct {
    rollnet_synctest_params_t params;
    const char* message;
  } synctests[] = {
      {synctest_params(5, 28, 8), "rollnet_start_synctest() failed: 5 players, 1 to 4 allowed!"},
      {synctest_params(0, 28, 8), "rollnet_start_synctest() failed: 0 players, 1 to 4 allowed!"},
      {synctest_params(2, 37, 8), "rollnet_start_synctest() failed: input size 37, 1 to 36 allowed!"},
      {synctest_params(2, 0, 8), "rollnet_start_synctest() failed: input size 0, 1 to 36 allowed!"},
      {synctest_params(2, 28, 0), "rollnet_start_synctest() failed: check distance 0, 1 to 17 allowed!"},
      {synctest_params(2, 28, 18), "rollnet_start_synctest() failed: check distance 18, 1 to 17 allowed!"},
  };
  for (const auto& c : synctests) EXPECT_FATAL(rollnet_start_synctest(c.params, cb), c.message);

  // Room for 40 hashes, so that the row claiming 37 entries still points at real memory.
  u64 hashes[40] = {};
  rollnet_start_params_t base = {};
  base.game_name = "ORRIN";
  base.num_players = 2;
  base.input_size = 28;
  base.num_entries = 2;
  base.id_hashes = hashes;
  // The first row raises the entries to 5 along with the players, so that only the player count is
  // wrong. The last two rows show both ends of the entry check: 37 is over the maximum, 2 is fewer
  // than the 3 players.
  struct {
    i32 players, input_size, entries;
    const char* message;
  } starts[] = {
      {5, 28, 5, "rollnet_start() failed: 5 players, 1 to 4 allowed!"},
      {2, 37, 2, "rollnet_start() failed: input size 37, 1 to 36 allowed!"},
      {2, 28, 37, "rollnet_start() failed: 37 entries for 2 players, at most 36 allowed!"},
      {3, 28, 2, "rollnet_start() failed: 2 entries for 3 players, at most 36 allowed!"},
  };
  for (const auto& c : starts) {
    rollnet_start_params_t params = base;
    params.num_players = c.players;
    params.input_size = c.input_size;
    params.num_entries = c.entries;
    EXPECT_FATAL(rollnet_start(params, cb), c.message);
  }
  EXPECT_EQ(rollnet_ctx->session, nullptr);
}

TEST_F(RollnetGlue, ASyncTestStartAddsLocalPlayersAndRecordsTheShape) {
  working_folder_t folder;
  toy_game_t toy;
  toy_init(&toy, 2, 28);
  rollnet_ctx->frames_ahead = 3;  // kept across starts
  rollnet_start_synctest(synctest_params(2, 28, 8), toy_game_callbacks(&toy));
  ASSERT_NE(rollnet_ctx->session, nullptr);
  EXPECT_EQ(rollnet_ctx->num_players, 2);
  EXPECT_EQ(rollnet_ctx->num_spectators, 0);
  EXPECT_EQ(rollnet_ctx->input_size, 28);
  EXPECT_EQ(rollnet_ctx->inputs_size, 56);
  EXPECT_EQ(rollnet_ctx->frames_ahead, 3);
  // Numbers count from 1 and handles from 0, so slot 1 holds player number 2 and handle 1.
  for (i32 i = 0; i < 2; i++) {
    const rollnet_player_slot_t& slot = rollnet_ctx->players[i];
    EXPECT_EQ(slot.info.size, (i32)sizeof(RollnetPlayerInfo));
    EXPECT_EQ(slot.info.type, ROLLNET_PLAYER_LOCAL);
    EXPECT_EQ(slot.info.player_number, i + 1);
    EXPECT_EQ(slot.info.peer_id_hash, 0u);
    EXPECT_EQ(slot.handle, i);
  }
  rollnet_stop();
  EXPECT_EQ(rollnet_ctx->session, nullptr);
  EXPECT_EQ(rollnet_ctx->num_players, 2);  // the rest of the context stays
}

TEST(RollnetGlueNames, ResultNames) {
  // The codes -2 and 12 lie just outside the named ones on either side and must give the fallback
  // text.
  struct {
    i32 code;
    const char* name;
  } cases[] = {
      {-1, "ROLLNET_ERRORCODE_GENERAL_FAILURE"},
      {0, "ROLLNET_OK"},
      {10, "ROLLNET_ERRORCODE_TOO_MANY_SPECTATORS"},
      {11, "ROLLNET_ERRORCODE_INVALID_REQUEST"},
      {-2, "[UNKNOWN]"},
      {12, "[UNKNOWN]"},
  };
  for (const auto& c : cases) EXPECT_STREQ(rollnet_error_name(c.code), c.name) << c.code;
}

// ---- the inbox ----------------------------------------------------------------------------

TEST_F(RollnetGlue, InboxRecordsAreEightAligned) {
  const u8 bytes[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  struct {
    u32 length, record;
  } cases[] = {{0, 16}, {5, 24}, {20, 32}};
  for (const auto& c : cases) {
    rollnet_inbox_clear();
    rollnet_inbox_push(7, bytes, c.length);
    EXPECT_EQ(rollnet_ctx->inbox_write, c.record) << c.length;
  }

  rollnet_inbox_clear();
  rollnet_inbox_push(0x1122334455667788ull, bytes, 5);
  rollnet_inbox_push(42, bytes, 20);
  EXPECT_EQ(rollnet_ctx->inbox_write, 56u);
  u32 second_length;
  // The second record starts at 24 and its length follows the 8-byte sender, hence offset 32.
  memcpy(&second_length, rollnet_ctx->inbox + 32, sizeof second_length);
  EXPECT_EQ(second_length, 20u);

  const u8* message = nullptr;
  u32 length = 0;
  u64 sender = 0;
  // Messages come out in the order they were pushed. The pointer leads into the inbox, so it must
  // be used before a clear and a new push overwrite it.
  ASSERT_TRUE(rollnet_transport_receive(&message, &length, &sender, nullptr));
  EXPECT_EQ(sender, 0x1122334455667788ull);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(message, rollnet_ctx->inbox + 12);  // in place, not copied
  EXPECT_EQ(memcmp(message, bytes, 5), 0);
  ASSERT_TRUE(rollnet_transport_receive(&message, &length, &sender, nullptr));
  EXPECT_EQ(sender, 42u);
  EXPECT_EQ(length, 20u);
  EXPECT_EQ(memcmp(message, bytes, 20), 0);
  EXPECT_FALSE(rollnet_transport_receive(&message, &length, &sender, nullptr));

  rollnet_inbox_clear();
  EXPECT_FALSE(rollnet_transport_receive(&message, &length, &sender, nullptr));
}

TEST_F(RollnetGlue, AFullInboxDropsWithoutWritingPastItsEnd) {
  // One byte more than the largest message, so the oversized push at the end reads only real
  // memory.
  std::vector<u8> message(ROLLNET_MAX_MESSAGE_BYTES + 1, 0xAB);
  rollnet_ctx->inbox_read = 0;

  // The largest message takes 8,240 bytes: 31 fit, the 32nd does not.
  for (int i = 0; i < 31; i++) rollnet_inbox_push(1, message.data(), ROLLNET_MAX_MESSAGE_BYTES);
  EXPECT_EQ(rollnet_ctx->inbox_write, 31u * 8240u);
  EXPECT_EQ(rollnet_ctx->inbox_dropped, 0u);
  rollnet_inbox_push(1, message.data(), ROLLNET_MAX_MESSAGE_BYTES);
  EXPECT_EQ(rollnet_ctx->inbox_dropped, 1u);
  EXPECT_EQ(rollnet_ctx->inbox_write, 31u * 8240u);

  // A smaller one still fits the room left, to the last byte.
  u32 room = ROLLNET_INBOX_CAPACITY - rollnet_ctx->inbox_write;
  // The 12 bytes of sender and length come out of the room too, so this record ends exactly at the
  // capacity.
  rollnet_inbox_push(2, message.data(), room - 12);
  EXPECT_EQ(rollnet_ctx->inbox_write, (u32)ROLLNET_INBOX_CAPACITY);
  // An empty message still needs a 16-byte record, so a full inbox drops it too.
  rollnet_inbox_push(3, message.data(), 0);
  EXPECT_EQ(rollnet_ctx->inbox_dropped, 2u);
  EXPECT_EQ(rollnet_ctx->inbox_read, 0u);  // the field after the inbox is untouched

  rollnet_inbox_clear();
  // An oversized message is dropped even when the inbox is empty. Clearing does not reset the drop
  // count, which goes from 2 to 3 here.
  rollnet_inbox_push(4, message.data(), ROLLNET_MAX_MESSAGE_BYTES + 1);
  EXPECT_EQ(rollnet_ctx->inbox_dropped, 3u);
  EXPECT_EQ(rollnet_ctx->inbox_write, 0u);
}

// ---- events -------------------------------------------------------------------------------

namespace {

std::vector<rollnet_event_t> s_events;
std::vector<i32> s_frames_ahead_seen;

// Copies the event and reads frames_ahead during the call; looking at the context afterwards could
// not tell whether the value was stored before or after the game was told.
void record_event(const rollnet_event_t* event, void*) {
  s_events.push_back(*event);
  s_frames_ahead_seen.push_back(rollnet_ctx->frames_ahead);
}

// The words are written through player, count and total whatever the code is, so for a time sync
// the first word is the frames ahead, and for a confirmed frame it is the frame.
RollnetEvent library_event(i32 code, i32 word1, i32 word2 = 0, i32 word3 = 0) {
  RollnetEvent event = {};
  event.code = code;
  event.player = word1;
  event.count = word2;
  event.total = word3;
  return event;
}

}  // namespace

TEST_F(RollnetGlue, EventsReachTheGameWithPlayerNumbers) {
  // Two players with handles 1 and 2, then a spectator whose slot is not searched.
  rollnet_ctx->num_players = 2;
  rollnet_ctx->num_spectators = 1;
  for (i32 i = 0; i < 3; i++) {
    rollnet_ctx->players[i].handle = i + 1;
    rollnet_ctx->players[i].info.player_number = i + 1;
  }
  rollnet_ctx->callbacks.on_event = record_event;
  s_events.clear();
  s_frames_ahead_seen.clear();

  // Words an event has no use for must not come through: connected gets 9 and 9 and delivers 0 and
  // 0, interrupted keeps 3000 and loses 7. A handle that matches no searched slot becomes -1, as
  // with 1000 or the spectator's 3. Time sync and confirmed frame carry no handle, so 6 and 120
  // pass unchanged.
  struct {
    RollnetEvent in;
    rollnet_event_t out;
  } cases[] = {
      {library_event(ROLLNET_EVENTCODE_CONNECTED, 2, 9, 9), {ROLLNET_EVENT_CONNECTED, {2}, {0}, 0}},
      {library_event(ROLLNET_EVENTCODE_SYNCHRONIZING, 1, 3, 5), {ROLLNET_EVENT_SYNCHRONIZING, {1}, {3}, 5}},
      {library_event(ROLLNET_EVENTCODE_SYNCHRONIZED, 2), {ROLLNET_EVENT_SYNCHRONIZED, {2}, {0}, 0}},
      {library_event(ROLLNET_EVENTCODE_RUNNING, 4, 4, 4), {ROLLNET_EVENT_RUNNING, {0}, {0}, 0}},
      {library_event(ROLLNET_EVENTCODE_DISCONNECTED, 1000), {ROLLNET_EVENT_DISCONNECTED, {-1}, {0}, 0}},
      {library_event(ROLLNET_EVENTCODE_DISCONNECTED, 3), {ROLLNET_EVENT_DISCONNECTED, {-1}, {0}, 0}},
      {library_event(ROLLNET_EVENTCODE_TIMESYNC, 6, 1, 1), {ROLLNET_EVENT_TIMESYNC, {6}, {0}, 0}},
      {library_event(ROLLNET_EVENTCODE_INTERRUPTED, 1001, 3000, 7), {ROLLNET_EVENT_INTERRUPTED, {-1}, {3000}, 0}},
      {library_event(ROLLNET_EVENTCODE_RESUMED, 1), {ROLLNET_EVENT_RESUMED, {1}, {0}, 0}},
      {library_event(ROLLNET_EVENTCODE_CONFIRMED_FRAME, 120, 5, 5), {ROLLNET_EVENT_CONFIRMED_FRAME, {120}, {0}, 0}},
  };
  for (auto& c : cases) EXPECT_TRUE(rollnet_cb_on_event(&c.in));
  ASSERT_EQ(s_events.size(), sizeof cases / sizeof cases[0]);
  for (size_t i = 0; i < s_events.size(); i++) {
    // Compares whole records, so the fields an event leaves unused have to be zero as well.
    EXPECT_EQ(memcmp(&s_events[i], &cases[i].out, sizeof(rollnet_event_t)), 0)
        << "event " << i << ": " << s_events[i].type << " " << s_events[i].player << " " << s_events[i].count << " "
        << s_events[i].total;
  }
  EXPECT_EQ(s_frames_ahead_seen[6], 6);  // stored before the game heard of it
  EXPECT_EQ(rollnet_ctx->frames_ahead, 6);
}

// ---- the peer-to-peer start ---------------------------------------------------------------

#include "rollnet/backends/p2p_vantric.h"

TEST_F(RollnetGlue, APeerStartSetsTheTimeoutsBeforeThePlayersAndTheLocalDelay) {
  toy_game_t toy;
  toy_init(&toy, 2, 28);
  u64 hashes[2] = {0xAA, 0xBB};
  rollnet_start_params_t params = {};
  params.game_name = "ORRIN";
  params.num_players = 2;
  params.input_size = 28;
  params.num_entries = 2;
  params.id_hashes = hashes;
  // The local hash matches the second entry, which makes slot 1 local and slot 0 remote.
  params.local_id_hash = 0xBB;
  params.max_prediction = 8;
  params.frame_delay = 3;
  params.disconnect_timeout = 5000;
  params.disconnect_notify_start = 2000;
  rollnet_start(params, toy_game_callbacks(&toy));

  Peer2PeerVantricBackend* session = (Peer2PeerVantricBackend*)rollnet_ctx->session;
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(rollnet_ctx->players[0].info.type, ROLLNET_PLAYER_REMOTE);
  EXPECT_EQ(rollnet_ctx->players[1].info.type, ROLLNET_PLAYER_LOCAL);
  EXPECT_EQ(session->_endpoints[0]._disconnect_timeout, 5000u);
  EXPECT_EQ(session->_endpoints[0]._disconnect_notify_start, 2000u);
  EXPECT_EQ(session->_endpoints[0]._peer_addr, 0xAAu);
  EXPECT_FALSE(session->_endpoints[1].IsInitialized());
  // The delay of 3 goes to the local player's queue alone; the remote queue keeps 0.
  EXPECT_EQ(session->_sync._input_queues[1]._frame_delay, 3);
  EXPECT_EQ(session->_sync._input_queues[0]._frame_delay, 0);
  // The toy's send callback drops its packets, so the remote player cannot have answered yet.
  EXPECT_TRUE(session->_synchronizing);
  rollnet_stop();

  // Every player on this machine: running as soon as the first is added.
  params.local_id_hash = 0xAA;
  // params still points at this array, so the second start sees both entries with the local hash.
  hashes[1] = 0xAA;
  params.local_only = true;
  toy.events.clear();
  rollnet_start(params, toy_game_callbacks(&toy));
  ASSERT_FALSE(toy.events.empty());
  EXPECT_EQ(toy.events[0].type, ROLLNET_EVENT_RUNNING);
  EXPECT_FALSE(((Peer2PeerVantricBackend*)rollnet_ctx->session)->_synchronizing);
  rollnet_stop();
}

TEST_F(RollnetGlue, AThirtyThirdSpectatorStopsTheStart) {
  toy_game_t toy;
  toy_init(&toy, 1, 28);
  u64 hashes[34] = {};
  for (i32 i = 0; i < 34; i++) hashes[i] = 0x100 + (u64)i;
  rollnet_start_params_t params = {};
  params.game_name = "ORRIN";
  params.num_players = 1;
  params.input_size = 28;
  // 1 player and 33 spectators: 34 entries pass the limit of 36, so the stop comes from adding the
  // spectator beyond the 32nd rather than from the entry check.
  params.num_entries = 34;
  params.id_hashes = hashes;
  params.local_id_hash = 0x100;
  params.max_prediction = 8;
  EXPECT_FATAL(rollnet_start(params, toy_game_callbacks(&toy)),
               "rollnet_add_player() failed with error [10][ROLLNET_ERRORCODE_TOO_MANY_SPECTATORS]!");
  // The fixture's teardown would come too late: it runs after the locals of this body, the toy
  // among them, are destroyed.
  rollnet_stop();  // while the toy it calls back still lives
}
