// The lobby flow from identification to the game start, the session
// information every machine begins its game from, the join requests of
// machines that want to play (also into a running game), the players that
// join and leave through the frame input's command word, and the pings.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "core/hash.h"
#include "harness.h"
#include "hud/hud.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "menus/language.h"
#include "net/net.h"
#include "net/net_protocol.h"
#include "online/netplay_session.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/rewind.h"

namespace {

// The struct starts from zero because tests compare, send and hash all of its bytes: two calls
// with the same value must give identities that are equal everywhere, not only in the two fields
// set here.
net_id_t identity_of(u64 value) {
  net_id_t id = {};
  id.kind = NET_ID_OFFLINE;
  id.value = value;
  return id;
}

// One queued network command: its type and the bytes behind its header.
struct command_t {
  u32 type;
  std::vector<u8> payload;
  // A command 10's target and message.
  net_id_t target() const {
    // The target stands at the very start of the payload. It is copied out because a byte vector's
    // contents are not a net_id_t object to be read in place.
    net_id_t id;
    memcpy(&id, payload.data(), sizeof id);
    return id;
  }
  std::vector<u8> message() const {
    // Valid for NET_CMD_SEND only: the payload of a shorter command may end before
    // NET_SEND_FIXED_SIZE, and the iterator range would then be invalid.
    return std::vector<u8>(payload.begin() + NET_SEND_FIXED_SIZE, payload.end());
  }
};

// Walks the queue from header to header and then empties it, so each call returns what was queued
// since the last one. Tests also call it just to throw away what their setup queued. The payloads
// are copies and outlive both the queue and the session.
std::vector<command_t> take_commands() {
  std::vector<command_t> out;
  for (u32 at = 0; at < s_net->command_used;) {
    const net_command_t h = net_command_read(s_net->commands + at);
    const u8* p = s_net->commands + at + NET_COMMAND_HEADER_SIZE;
    // The size in a header counts the header too, so the payload is that much shorter, while the
    // step to the next command uses the whole size.
    out.push_back({h.type, std::vector<u8>(p, p + h.size - NET_COMMAND_HEADER_SIZE)});
    at += h.size;
  }
  s_net->command_used = 0;
  return out;
}

// Empties the whole queue like take_commands, so commands that are not sends are lost. A test that
// wants both has to call take_commands and pick the messages out itself.
std::vector<std::vector<u8>> take_messages() {
  std::vector<std::vector<u8>> out;
  for (const command_t& c : take_commands()) {
    if (c.type == NET_CMD_SEND) out.push_back(c.message());
  }
  return out;
}

// Drives a session without a network: the tests write the library's state into s_net, hand events
// and messages straight to the session's handlers and read the replies from the command queue.
// s_net is global, so SetUp keeps the five fields that in_lobby changes and TearDown puts them
// back for the next test.
class NetplayLobby : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    net_state = s_net->net_state, lobby_state = s_net->lobby_state, session_state = s_net->session_state;
    own = s_net->own_id, owner = s_net->owner_id;
    s_net->command_used = 0;
  }
  void TearDown() override {
    // Cleared before the session is destroyed, so that the global pointer does not outlive its
    // target. Some tests point it at this session.
    s_netplay = nullptr;
    if (session) netplay_session_destroy(session);
    session = nullptr;
    s_net->net_state = net_state, s_net->lobby_state = lobby_state, s_net->session_state = session_state;
    s_net->own_id = own, s_net->owner_id = owner;
    s_net->lobby_list_pending = 0;
    s_net->session_param = 0;
    s_net->command_used = 0;
  }
  // Overwrites the session pointer without freeing the old session, and TearDown destroys only the
  // last one. A test that makes a second session must destroy the first itself.
  void make(u32 kind) {
    const netplay_start_t start = {kind, (u32)PLAYER_DEVICE_KEYBOARD, -1, 8, nullptr};
    session = netplay_session_create(&start);
  }
  // In a lobby with its peer-to-peer session, this machine `me` and the owner `host`.
  void in_lobby(u64 me, u64 host) {
    // Writes the state that the network would reach by itself; no command is queued for it. With
    // `me` equal to `host` this machine is the lobby's owner. Tests that need an earlier stage set
    // single fields back afterwards.
    s_net->net_state = NET_STATE_READY, s_net->lobby_state = NET_LOBBY_IN, s_net->session_state = NET_SESSION_IN;
    s_net->own_id = identity_of(me);
    s_net->owner_id = identity_of(host);
  }
  // The event carries only its type, argument and data, so tests first write the matching s_net
  // fields, as the library would have done before reporting.
  void event(u32 type, u32 arg = 0, void* data = nullptr) {
    const net_event_t e = {type, arg, data};
    session_handle_net_events(&e, 1, session);
  }
  // The reader works on the caller's bytes, which only have to live until this call returns; a
  // temporary vector as argument is therefore fine.
  void deliver(const net_id_t& from, const std::vector<u8>& bytes) {
    state_stream_t s = state_stream_reader(bytes.data(), (i32)bytes.size());
    netplay_read_message(session, &from, &s);
  }
  // One update of a sixtieth of a second. Tests turn steps into time with it: 60 steps are one
  // second.
  void step() { netplay_lobby_update(session, 1.0f / 60.0f); }

  netplay_session_t* session = nullptr;
  u32 net_state, lobby_state, session_state;
  net_id_t own, owner;
};

// A session information of `n` peers as the host writes it.
std::vector<u8> info_message(i16 mode, i16 sub_mode, std::initializer_list<std::pair<u64, u32>> peers,
                             bool tail = true, u8 all = 1, u8 headache = 0, i32 language = 1) {
  // The header takes 9 bytes: the type, two 16-bit modes and a 32-bit count. Each peer follows
  // with its identity, one byte that is 1 here and its 32-bit colour mask; the optional tail adds
  // 6 bytes. The 105 bytes expected elsewhere for two peers are 9 + 2 x 45 + 6, which puts the
  // tail at byte 99.
  std::vector<u8> m(9);
  m[0] = NETPLAY_MSG_SESSION_INFO;
  const i32 n = (i32)peers.size();
  memcpy(&m[1], &mode, 2);
  memcpy(&m[3], &sub_mode, 2);
  memcpy(&m[5], &n, 4);
  for (const auto& p : peers) {
    const net_id_t id = identity_of(p.first);
    const u8* b = (const u8*)&id;
    m.insert(m.end(), b, b + sizeof id);
    m.push_back(1);
    const u8* c = (const u8*)&p.second;
    m.insert(m.end(), c, c + 4);
  }
  if (tail) {
    m.push_back(all);
    m.push_back(headache);
    const u8* l = (const u8*)&language;
    m.insert(m.end(), l, l + 4);
  }
  return m;
}

// ---- the lobby flow -----------------------------------------------------------------------

TEST_F(NetplayLobby, NetworkResultCodesBecomeSessionResults) {
  // Only -10 to -7 and 0 have results of their own. The other rows sit just outside these codes
  // (-11, -6, -1 and 1) and show that everything around them falls to the general result 2.
  const i32 rows[][2] = {{-10, 6}, {-9, 5}, {-8, 7}, {-7, 3}, {0, 1}, {-11, 2}, {-6, 2}, {-1, 2}, {1, 2}};
  for (const auto& r : rows) EXPECT_EQ(net_result_to_session_result(r[0]), r[1]) << r[0];
}

// The first machine of a quick match: identified, a search that lists no
// lobby, its own public lobby of two, its peer-to-peer session, and the game
// start once the second member is in.
TEST_F(NetplayLobby, AQuickMatchOwnerGoesFromIdentifyingToTheGameStart) {
  make(NETPLAY_KIND_QUICK_MATCH);
  // The step that queues the identify command also moves the network state on to identifying. That
  // is what keeps the next step from queueing a second one.
  s_net->net_state = NET_STATE_STARTED;
  step();
  std::vector<command_t> c = take_commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].type, (u32)NET_CMD_IDENTIFY);
  EXPECT_EQ(s_net->net_state, (u32)NET_STATE_IDENTIFYING);
  step();
  EXPECT_TRUE(take_commands().empty()) << "identifying has no time limit and queues once";

  in_lobby(7, 7);
  // Only the identities and the ready network are wanted from in_lobby here. This machine is not
  // in a lobby yet, so both states go back to idle before the event arrives.
  s_net->lobby_state = NET_LOBBY_IDLE, s_net->session_state = NET_SESSION_IDLE;
  event(NET_EVENT_IDENTIFIED);
  ASSERT_EQ(session->lobby_state, NETPLAY_LOBBY_SEARCH);
  step();
  c = take_commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].type, (u32)NET_CMD_SEARCH_LOBBIES);
  EXPECT_EQ(c[0].payload, std::vector<u8>(8, 0)) << "public, without filters";
  EXPECT_EQ(s_net->lobby_list_pending, 1);

  // Plays the library's answer: the search is no longer pending and has found nothing. The event
  // then tells the session to look at the list.
  s_net->lobby_list_pending = 0;
  s_net->lobby_list_count = 0;
  event(NET_EVENT_LOBBY_LIST);
  ASSERT_EQ(session->lobby_state, NETPLAY_LOBBY_JOIN_NEXT);
  step();
  // Finding the list used up takes an update of its own: this step only changes the state, and the
  // create command follows in the next.
  EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_CREATE) << "an empty list: no join, its own lobby";
  EXPECT_TRUE(take_commands().empty());
  step();
  c = take_commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].type, (u32)NET_CMD_CREATE_LOBBY);
  const u32 create[3] = {2, 2, 0};
  EXPECT_EQ(memcmp(c[0].payload.data(), create, sizeof create), 0) << "public, two members, no data";

  s_net->lobby_state = NET_LOBBY_IN;
  event(NET_EVENT_LOBBY_RESULT);
  ASSERT_EQ(session->lobby_state, NETPLAY_LOBBY_CREATED);
  step();
  c = take_commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].type, (u32)NET_CMD_PUBLISH_SESSION);
  EXPECT_STREQ((const char*)c[0].payload.data() + 9, "EO EO EO EO EO");

  s_net->session_state = NET_SESSION_IN;
  // Has to be set before the event, because the owner enters itself as a member while handling it
  // and takes all_heroes from this count.
  s_game.num_unlocked_vigilors = 6;
  event(NET_EVENT_SESSION_RESULT);
  ASSERT_EQ(session->lobby_state, NETPLAY_LOBBY_WAITING);
  ASSERT_EQ(session->member_count, 1);
  EXPECT_TRUE(net_id_equal(&session->members[0].identity, &s_net->own_id));
  EXPECT_EQ(session->members[0].all_heroes, 1);
  EXPECT_EQ(session->members_dirty, 1);
  for (i32 i = 0; i < 3; ++i) step();
  EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_WAITING) << "alone, the owner waits";

  // The two bytes behind the type say whether the joiner has all heroes and the headache
  // difficulty. The owner has the heroes and the joiner does not, so the group's byte 99 below
  // must be 0: an unlock counts only if every member has it.
  const u8 join[3] = {NETPLAY_MSG_JOIN_REQUEST, 0, 1};
  deliver(identity_of(8), std::vector<u8>(join, join + 3));
  ASSERT_EQ(session->member_count, 2);
  EXPECT_TRUE(take_commands().empty()) << "before the game a join request only enters the member";
  step();
  EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_SETUP);
  // The time of the new state holds this one step only; the steps spent waiting before it are not
  // counted.
  EXPECT_EQ(session->state_time, 1.0f / 60.0f);
  EXPECT_EQ(session->peer_count, 2);
  EXPECT_EQ(session->colour_mask, 0x3u);
  c = take_commands();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].type, (u32)NET_CMD_SET_JOINABLE);
  EXPECT_EQ(c[0].payload[0], 0) << "nobody more enters once the game starts";
  ASSERT_EQ(c[1].type, (u32)NET_CMD_SEND);
  const std::vector<u8> info = c[1].message();
  EXPECT_EQ(info.size(), 105u) << "two peers";
  EXPECT_EQ(info[0], NETPLAY_MSG_SESSION_INFO);
  // Bytes 1 and 3 are the low halves of two 16-bit numbers, so comparing a single byte works for
  // values below 256 in little-endian order.
  EXPECT_EQ(info[1], GAME_MODE_VEHICLE);
  EXPECT_EQ(info[3], 5);
  EXPECT_EQ(info[99], 0) << "one member lacks the sixth hero";
  EXPECT_EQ(info[100], 0) << "and one the headache difficulty";
}

// Kinds 3 and 4 make lobbies of four, the library's limit.
TEST_F(NetplayLobby, DebugAndSyncTestLobbiesHoldFour) {
  for (u32 kind : {NETPLAY_KIND_DEBUG_ROLLBACK, NETPLAY_KIND_SYNC_TEST, NETPLAY_KIND_INVITE}) {
    make(kind);
    in_lobby(7, 7);
    s_net->lobby_state = NET_LOBBY_IDLE;
    // Entering the create state directly skips identification and search, so the single command of
    // the next step is the one to look at.
    session->lobby_state = NETPLAY_LOBBY_CREATE;
    step();
    const std::vector<command_t> c = take_commands();
    ASSERT_EQ(c.size(), 1u);
    // The first two words are the lobby's visibility and its member limit, as in the quick match
    // test, where 2 and 2 stand for public and two members. The invite kind is the counterexample
    // to the limit of four: it asks for two.
    u32 words[2];
    memcpy(words, c[0].payload.data(), 8);
    EXPECT_EQ(words[0], kind == NETPLAY_KIND_DEBUG_ROLLBACK ? 2u : kind == NETPLAY_KIND_INVITE ? 1u : 0u);
    EXPECT_EQ(words[1], kind == NETPLAY_KIND_INVITE ? 2u : 4u);
    netplay_session_destroy(session);
    session = nullptr;
  }
}

// A joining machine asks at 0, 1, 2, 3 and 4 seconds and gives the lobby up at 5.
TEST_F(NetplayLobby, AJoinerAsksFiveTimesAndGivesUpAfterFiveSeconds) {
  make(NETPLAY_KIND_QUICK_MATCH);
  in_lobby(8, 7);
  session->lobby_state = NETPLAY_LOBBY_JOINED;
  s_net->session_state = NET_SESSION_IDLE;
  step();
  EXPECT_TRUE(take_commands().empty()) << "nothing until the owner has published";
  EXPECT_EQ(session->state_time, 0.0f);
  // Stands for the owner having published its session. Until then the joiner neither joins nor
  // lets its state time run, so a slow owner does not use up the limit checked below.
  s_net->session_param = 1;
  step();
  std::vector<command_t> c = take_commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].type, (u32)NET_CMD_JOIN_SESSION);
  s_net->session_state = NET_SESSION_IN;
  event(NET_EVENT_SESSION_RESULT);
  ASSERT_EQ(session->lobby_state, NETPLAY_LOBBY_WAIT_OWNER);
  EXPECT_EQ(session->stopped, 1);

  std::vector<i32> asked;
  i32 tick = 0;
  // The bound of 400 only ends the loop if the lobby is never given up. A request in step n is
  // noted as n, so 60 means one second after the first. The step that leaves the state is number
  // 299, and the increment after it makes the count 300, which is five seconds.
  for (; tick < 400 && session->lobby_state == NETPLAY_LOBBY_WAIT_OWNER; ++tick) {
    step();
    for (const std::vector<u8>& m : take_messages()) {
      if (m[0] == NETPLAY_MSG_JOIN_REQUEST) asked.push_back(tick);
    }
  }
  EXPECT_EQ(asked, (std::vector<i32>{0, 60, 120, 180, 240}));
  EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_LEAVING);
  EXPECT_EQ(tick, 300);
  step();
  const std::vector<command_t> leave = take_commands();
  ASSERT_EQ(leave.size(), 1u);
  EXPECT_EQ(leave[0].type, (u32)NET_CMD_CLOSE_LOBBY);
}

TEST_F(NetplayLobby, ErrorsLastOneUpdateAndShutdownEndsAnUnidentifiedSession) {
  make(NETPLAY_KIND_QUICK_MATCH);
  in_lobby(7, 7);
  // Takes back the ready state that in_lobby set. The session must count as not identified, or the
  // shutdown step below would not end it at once.
  s_net->net_state = NET_STATE_STARTED;
  // The error state puts a network error in place of a result that is still OK and keeps one that
  // already names a reason. The shutdown of an unidentified session then reports the network error
  // in both rounds.
  for (i32 result : {NETPLAY_RESULT_OK, NETPLAY_RESULT_HOST_QUIT}) {
    session->finished = 0;
    session->result = result;
    session->lobby_state = NETPLAY_LOBBY_ERROR;
    step();
    EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_SHUTDOWN);
    EXPECT_EQ(session->result, result == NETPLAY_RESULT_OK ? NETPLAY_RESULT_NETWORK_ERROR : result);
    step();
    EXPECT_EQ(session->finished, 1);
    EXPECT_EQ(session->result, NETPLAY_RESULT_NETWORK_ERROR) << "not identified: the session ends at once";
  }
  // A peer-to-peer event outside states 6 and 7 changes nothing.
  session->lobby_state = NETPLAY_LOBBY_WAITING;
  event(NET_EVENT_SESSION_RESULT, NET_ARG_FAILED);
  EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_WAITING);
}

// A debug-rollback owner starts on a new press of B, not on one held from before.
TEST_F(NetplayLobby, ADebugOwnerStartsOnANewPressOfB) {
  make(NETPLAY_KIND_DEBUG_ROLLBACK);
  in_lobby(7, 7);
  session->lobby_state = NETPLAY_LOBBY_WAITING;
  session->member_count = 1;
  session->members[0].identity = s_net->own_id;
  // The key codes of the letters follow each other, so B is one after A.
  const u32 b = INPUT_KEY_A + 1;
  // A key that is down now and was down before is held; a new press needs the previous state
  // clear. No tick runs here to carry the keys over, so the test sets both arrays itself.
  s_input->keys[b] = 1, s_input->previous_keys[b] = 1;
  step();
  EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_WAITING);
  s_input->previous_keys[b] = 0;
  step();
  EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_SETUP);
  s_input->keys[b] = 0;
}

// ---- session information ------------------------------------------------------------------

// Two peers: this machine holds colours 1 and 3 on its first two local
// devices; every machine, the host's copy included, begins the same game.
TEST_F(NetplayLobby, TheSessionInformationBuildsThePeerTableAndBeginsTheGame) {
  make(NETPLAY_KIND_QUICK_MATCH);
  in_lobby(8, 7);
  // The order matters: the peer's colours are paired with these devices from the lowest colour up.
  session->local_devices[0] = 2, session->local_devices[1] = (i8)PLAYER_DEVICE_KEYBOARD;
  s_game.num_unlocked_vigilors = 6;
  players_reset();
  deliver(identity_of(9), info_message(GAME_MODE_VEHICLE, 5, {{7, 0x1}, {8, 0x0A}}));
  EXPECT_EQ(session->peer_count, 0) << "only the owner's information counts";

  deliver(identity_of(7), info_message(GAME_MODE_VEHICLE, 5, {{7, 0x1}, {8, 0x0A}}, true, 0, 1, 1));
  ASSERT_EQ(session->peer_count, 2);
  EXPECT_EQ(session->colour_mask, 0xBu);
  const netplay_peer_t& me = session->peers[1];
  // The mask 0x0A has bits 1 and 3, so the first two entries hold colours 1 and 3, each with the
  // mark 0x80 for a used entry. Entry 2 stays 0, which means free. Device -1 in the other peer's
  // entry says that its player sits at another machine.
  EXPECT_EQ(me.local_map[0].colour, 0x81);
  EXPECT_EQ(me.local_map[0].device, 2);
  EXPECT_EQ(me.local_map[1].colour, 0x83);
  EXPECT_EQ(me.local_map[1].device, (i8)PLAYER_DEVICE_KEYBOARD);
  EXPECT_EQ(me.local_map[2].colour, 0);
  EXPECT_EQ(session->peers[0].local_map[0].device, -1);
  const net_id_t host = identity_of(7);
  EXPECT_EQ(session->peers[0].id_hash, (u64)hash_bytes(0, &host, sizeof host));
  EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_STARTING);
  EXPECT_EQ(session->stopped, 1);
  EXPECT_EQ(s_game.frame, 0u);
  // One slot per colour, in peer and colour order; the slot reads its input by the colour's device.
  const i32 colours[] = {0, 1, 3};
  // Slots are filled without gaps while colours may skip: slot 2 belongs to colour 3. Code that
  // takes the slot number for the colour goes wrong from there on.
  for (i32 slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(s_players[slot].device, (i32)PLAYER_DEVICE_ONLINE_FIRST + colours[slot]) << slot;
    EXPECT_EQ(s_players[slot].input_active, 1) << slot;
  }
  EXPECT_EQ(s_player_count, 3u);
  EXPECT_EQ(s_game.save_slot, 3);
  EXPECT_EQ(s_game.num_unlocked_vigilors, 5) << "one member without the sixth hero";
  EXPECT_EQ(s_game.headache_unlocked, 1);
  EXPECT_EQ(s_game.host_language, 1);
  EXPECT_EQ(s_local_unlocks.heroes_unlocked, 6) << "this machine's own progress is kept aside";
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, GAME_MODE_VEHICLE);
  // The fixture does not restore this global, and the message changed it, so the test resets it
  // for those that follow.
  s_local_unlocks = local_unlocks_t{0, 5, 0};
  players_reset();
}

// A message that does not fit is refused whole: the table and the game stay.
TEST_F(NetplayLobby, ASessionInformationThatDoesNotFitChangesNothing) {
  make(NETPLAY_KIND_DEBUG_ROLLBACK);
  in_lobby(8, 7);
  // A small table of a running game, filled by hand. Each refused message has to leave exactly
  // these values behind.
  session->peer_count = 1;
  session->peers[0].identity = identity_of(7);
  session->peers[0].colour_bits = 1;
  session->colour_mask = 1;
  session->lobby_state = NETPLAY_LOBBY_RUNNING;
  // The five colours are distinct and in range, so the number of peers is the only thing wrong
  // with this message.
  std::vector<u8> five = info_message(GAME_MODE_VEHICLE, 5, {{1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 16}});
  std::vector<u8> short_peers = info_message(GAME_MODE_VEHICLE, 5, {{7, 1}, {8, 2}}, false);
  // Without a tail the message ends in the last peer's 32-bit colour mask; taking off 3 bytes
  // leaves one of its four.
  short_peers.resize(short_peers.size() - 3);
  struct row_t {
    const char* what;
    std::vector<u8> bytes;
  };
  // Each row breaks one rule and would otherwise begin a game. In the colour rows, masks 0x3 and
  // 0x2 both claim bit 1, and 0x40 is bit 6, one past the six colours.
  const row_t rows[] = {
      {"five peers", five},
      {"a count of -1", [] {
         std::vector<u8> m = info_message(GAME_MODE_VEHICLE, 5, {});
         memset(&m[5], 0xFF, 4);
         return m;
       }()},
      {"peers cut short", short_peers},
      {"a header cut short", std::vector<u8>{NETPLAY_MSG_SESSION_INFO, 18, 0, 5}},
      {"a shared colour", info_message(GAME_MODE_VEHICLE, 5, {{7, 0x3}, {8, 0x2}})},
      {"a seventh colour", info_message(GAME_MODE_VEHICLE, 5, {{7, 0x40}})},
      {"mode 0xFFFF", info_message(-1, 5, {{7, 1}})},
      {"a level the vehicle mode lacks", info_message(GAME_MODE_VEHICLE, 999, {{7, 1}})},
  };
  // The hash covers the game state as a whole and so also catches a message that was partly
  // applied before its fault was found. It is taken once, so a change made by one row shows in the
  // later rows too.
  const u32 hash = harness_state_hash();
  // The counter is global and may already have counted, so only its growth is compared: one
  // refusal for each row.
  const u32 refusals = s_netplay_refusals;
  for (const row_t& r : rows) {
    deliver(identity_of(7), r.bytes);
    EXPECT_EQ(harness_state_hash(), hash) << r.what;
    EXPECT_EQ(session->peer_count, 1) << r.what;
    EXPECT_EQ(session->colour_mask, 1u) << r.what;
    EXPECT_EQ(session->lobby_state, NETPLAY_LOBBY_RUNNING) << r.what;
  }
  EXPECT_EQ(s_netplay_refusals, refusals + (u32)(sizeof rows / sizeof rows[0]));
}

// A missing tail keeps the defaults: no group unlocks and this machine's language.
TEST_F(NetplayLobby, AMissingTailOrALanguageOutsideTheTableKeepsTheDefaults) {
  // The value -1 stands for a message without a tail, while 9 is sent in a tail but lies outside
  // the language table.
  for (i32 language : {-1, 9}) {
    make(NETPLAY_KIND_QUICK_MATCH);
    in_lobby(8, 7);
    // A value that is no language: if the message left the field alone, the comparison with this
    // machine's language would fail.
    s_game.host_language = 77;
    const bool tail = language != -1;
    deliver(identity_of(7), info_message(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, {{7, 1}}, tail, 1, 1, language));
    ASSERT_EQ(session->lobby_state, NETPLAY_LOBBY_STARTING) << language;
    EXPECT_EQ(s_game.host_language, locale_get_language_index()) << language;
    // A bad language does not spoil the rest of the tail: its unlock byte of 1 still gives six
    // heroes. Without a tail the group falls back to five.
    EXPECT_EQ(s_game.num_unlocked_vigilors, tail ? 6 : 5) << language;
    netplay_session_destroy(session);
    session = nullptr;
    players_reset();
  }
  s_local_unlocks = local_unlocks_t{0, 5, 0};
}

// ---- join requests --------------------------------------------------------------------------

// A machine joins a running game: it becomes a peer with the lowest free
// colour and a player slot; the host sends it the session information, then
// stops everybody, then announces it, and every machine that hears the
// announcement counts the new peer as connected.
TEST_F(NetplayLobby, AJoinIntoARunningGameMakesANewPeerAndAnnouncesIt) {
  make(NETPLAY_KIND_DEBUG_ROLLBACK);
  in_lobby(7, 7);
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  players_reset();
  session->member_count = 1;
  session->members[0].identity = s_net->own_id;
  // Builds the peer table from the members, so this machine becomes peer 0 with colour 0. The
  // commands this may queue are dropped in the next line, which keeps the counts below to the join
  // alone.
  netplay_reset_peers(session);
  take_commands();
  // The host's own player needs its slot before the request arrives; otherwise the joiner would
  // take slot 0 instead of 1.
  player_join((i32)PLAYER_DEVICE_ONLINE_FIRST);
  session->lobby_state = NETPLAY_LOBBY_RUNNING;

  const net_id_t joiner = identity_of(9);
  const u8 join[3] = {NETPLAY_MSG_JOIN_REQUEST, 1, 0};
  deliver(joiner, std::vector<u8>(join, join + 3));
  ASSERT_EQ(session->peer_count, 2);
  EXPECT_EQ(session->member_count, 2);
  EXPECT_EQ(session->peers[1].colour_bits, 0x2u);
  EXPECT_EQ(session->peers[1].connected, 1);
  EXPECT_EQ(s_players[1].device, (i32)PLAYER_DEVICE_ONLINE_FIRST + 1);
  EXPECT_EQ(session->stopped, 1);
  EXPECT_EQ(session->resync_pending, 1);
  std::vector<command_t> c = take_commands();
  ASSERT_EQ(c.size(), 3u);
  const net_id_t target = c[0].target();
  EXPECT_TRUE(net_id_equal(&target, &joiner));
  EXPECT_EQ(c[0].message()[0], NETPLAY_MSG_SESSION_INFO);
  EXPECT_EQ(c[0].message()[1], GAME_MODE_BRAWLER) << "the host's current game";
  EXPECT_EQ(c[1].message(), std::vector<u8>{NETPLAY_MSG_STOP});
  const std::vector<u8> announce = c[2].message();
  ASSERT_EQ(announce.size(), 44u);
  EXPECT_EQ(announce[0], NETPLAY_MSG_PEER);
  EXPECT_EQ(announce[1], 1);
  EXPECT_EQ(announce[2], 1);
  EXPECT_EQ(announce[3], 1);

  // Asked again: no second slot, the information and the stop again.
  deliver(joiner, std::vector<u8>(join, join + 3));
  EXPECT_EQ(session->peer_count, 2);
  EXPECT_EQ(s_player_count, 2u);
  c = take_commands();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].message()[0], NETPLAY_MSG_SESSION_INFO);
  EXPECT_EQ(c[1].message(), std::vector<u8>{NETPLAY_MSG_STOP});

  // Another machine hears only the announcement: the new peer is connected
  // there too, so its next advance does not remove its players.
  netplay_session_destroy(session);
  make(NETPLAY_KIND_DEBUG_ROLLBACK);
  in_lobby(8, 7);
  session->peer_count = 1;
  session->peers[0].identity = identity_of(7);
  session->peers[0].colour_bits = 1;
  session->peers[0].local_map[0].colour = NETPLAY_MAP_USED;
  session->peers[0].connected = 1;
  session->colour_mask = 1;
  session->lobby_state = NETPLAY_LOBBY_RUNNING;
  deliver(identity_of(7), announce);
  ASSERT_EQ(session->peer_count, 2);
  EXPECT_EQ(session->peers[1].connected, 1);
  netplay_input_t inputs[2] = {};
  // One frame without any input or command. An advance removes the players of peers that are not
  // connected, so this would take the new player out again if the announcement had not marked its
  // peer.
  rollback_advance_frame((const u8*)inputs, (i32)sizeof inputs, 0, false, session);
  EXPECT_EQ(session->colour_mask, 0x3u) << "the announced player stays";
  EXPECT_EQ(s_players[1].device, (i32)PLAYER_DEVICE_ONLINE_FIRST + 1);
  players_reset();
}

// ---- players joining and leaving --------------------------------------------------------------

TEST_F(NetplayLobby, CommandWordsJoinAndLeavePlayersInTheAdvance) {
  make(NETPLAY_KIND_DEBUG_ROLLBACK);
  in_lobby(8, 7);
  game_set_mode(GAME_MODE_VEHICLE, LEVEL_VEHICLE_MENTOR, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  players_reset();
  session->member_count = 3;
  for (i32 i = 0; i < 3; ++i) session->members[i].identity = identity_of(7 + (u64)i);
  // The table is built in the role of the owner, 7. Only afterwards does this machine become 8,
  // which makes it peer 1 for the commands below.
  s_net->own_id = identity_of(7);
  netplay_reset_peers(session);
  take_commands();
  s_net->own_id = identity_of(8);
  EXPECT_EQ(session->colour_mask, 0x7u);
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_EQ(session->peers[i].local_map[0].colour, NETPLAY_MAP_USED | i);
    EXPECT_EQ(session->peers[i].local_map[0].device, -1);
  }
  for (i32 c = 0; c < 3; ++c) player_join((i32)PLAYER_DEVICE_ONLINE_FIRST + c);

  // Runs one frame in which a single peer sends a command and the other inputs are zero. The index
  // into the inputs is the index in the peer table.
  auto advance = [&](i32 peer, u32 command) {
    netplay_input_t inputs[3] = {};
    inputs[peer].command = command;
    rollback_advance_frame((const u8*)inputs, (i32)sizeof inputs, 0, false, session);
  };
  // The low half of the word is the command and the high half the device. Casting the device to 16
  // bits first keeps a negative one from spilling into other bits: -2 would become 0xFFFE. The
  // join takes the lowest free colour, here 3.
  advance(1, NETPLAY_COMMAND_JOIN | (u32)(u16)3 << 16);  // a second pad of this machine (peer 1)
  EXPECT_EQ(session->peers[1].local_map[1].colour, NETPLAY_MAP_USED | 3);
  EXPECT_EQ(session->peers[1].local_map[1].device, 3) << "on its own machine the pad's device";
  EXPECT_EQ(s_players[3].device, (i32)PLAYER_DEVICE_ONLINE_FIRST + 3);
  EXPECT_EQ(s_players[3].input_active, 1);

  // A leave command names an entry of the sender's own map, not a colour. Entry 0 of peer 1 holds
  // colour 1, so the mask goes from 0xF to 0xD.
  advance(1, NETPLAY_COMMAND_LEAVE_FIRST);  // blue leaves
  EXPECT_EQ(session->colour_mask, 0xDu);
  EXPECT_EQ(s_players[1].device, (i32)PLAYER_DEVICE_NONE) << "a vehicle stage clears the slot";
  advance(1, NETPLAY_COMMAND_LEAVE_FIRST + 2);  // entry 2 is free: nothing
  EXPECT_EQ(session->colour_mask, 0xDu);
  advance(2, 6);  // unknown codes are ignored
  EXPECT_EQ(session->colour_mask, 0xDu);
  // The same rule of the lowest free colour applies to a different peer: colour 1, just given back
  // by peer 1, now goes to the second entry of peer 0.
  advance(0, NETPLAY_COMMAND_JOIN);
  EXPECT_EQ(session->peers[0].local_map[1].colour, NETPLAY_MAP_USED | 1) << "blue again, slot 1";
  EXPECT_EQ(s_players[1].device, (i32)PLAYER_DEVICE_ONLINE_FIRST + 1);

  session->peers[2].connected = 0;  // a machine that disconnected loses all its players
  advance(2, 0);
  EXPECT_EQ(session->peers[2].colour_bits, 0u);
  EXPECT_EQ(s_players[2].device, (i32)PLAYER_DEVICE_NONE);
  players_reset();
}

// Another machine's player who backs out of the colour selection gives his
// colour back in that frame, on every machine alike: the next join takes the
// colour together with its slot.
TEST_F(NetplayLobby, APlayerWhoBacksOutOfTheColourSelectionGivesHisColourBackInTheFrame) {
  make(NETPLAY_KIND_DEBUG_ROLLBACK);
  in_lobby(8, 7);
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(30);  // the stage's player frames are up
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  players_reset();
  session->member_count = 2;
  for (i32 i = 0; i < 2; ++i) session->members[i].identity = identity_of(7 + (u64)i);
  s_net->own_id = identity_of(7);
  netplay_reset_peers(session);
  take_commands();
  s_net->own_id = identity_of(8);
  s_game.player_input_active = 1;
  for (i32 c = 0; c < 2; ++c) s_players[player_join((i32)PLAYER_DEVICE_ONLINE_FIRST + c)].input_active = 1;
  // TearDown clears this pointer again, also when an assertion ends the test early.
  s_netplay = session;  // the players' inputs come from the session

  netplay_input_t inputs[2] = {};
  i32 frames = 0;
  // The loop stops right after the advance that freed the slot. No further frame runs before the
  // checks below, which is how they show that the colour came back in that same frame. The bound
  // of 60 turns a selection that never lets go into a failed assertion.
  for (; frames < 60 && s_players[0].device != (i32)PLAYER_DEVICE_NONE; ++frames) {
    inputs[0].players[0].edges = frames % 2 ? (u32)NETPLAY_EDGE_BACK : 0u;  // the host's player presses back
    rollback_advance_frame((const u8*)inputs, (i32)sizeof inputs, 0, false, session);
  }
  ASSERT_EQ(s_players[0].device, (i32)PLAYER_DEVICE_NONE) << "the colour selection let him go";
  EXPECT_EQ(session->colour_mask, 0x2u) << "in the same frame";
  EXPECT_EQ(session->peers[0].colour_bits, 0u);
  EXPECT_EQ(session->peers[0].local_map[0].colour, 0);
  // The host's last input may still hold the back press and would be played again in the next
  // advance.
  inputs[0] = {};
  inputs[1].command = NETPLAY_COMMAND_JOIN | (u32)(u16)2 << 16;  // a pad of this machine
  rollback_advance_frame((const u8*)inputs, (i32)sizeof inputs, 0, false, session);
  EXPECT_EQ(session->peers[1].local_map[1].colour, NETPLAY_MAP_USED | 0) << "red, with slot 0";
  EXPECT_EQ(s_players[0].device, (i32)PLAYER_DEVICE_ONLINE_FIRST);
  players_reset();
}

TEST_F(NetplayLobby, AnotherLocalPadOrTheKeyboardAsksToJoin) {
  make(NETPLAY_KIND_DEBUG_ROLLBACK);
  in_lobby(8, 7);
  auto allow = [](netplay_session_t*, void*) { return true; };
  session->callbacks.can_join = allow;
  session->peer_count = 1;
  session->peers[0].identity = s_net->own_id;
  // The peer's identity is this machine's own, so its map lists the devices that already play
  // here. A device found in it must not ask a second time.
  session->peers[0].local_map[0] = {NETPLAY_MAP_USED, (i8)PLAYER_DEVICE_KEYBOARD};
  s_input->keys[INPUT_KEY_SPACE] = 1, s_input->previous_keys[INPUT_KEY_SPACE] = 0;
  netplay_local_join_update(session);
  EXPECT_EQ(session->pending_command, 0u) << "the keyboard already plays here";
  session->peers[0].local_map[0].device = 0;
  netplay_local_join_update(session);
  // The keyboard's device number is -2, which as 16 bits is 0xFFFE in the upper half of the
  // command word.
  EXPECT_EQ(session->pending_command, NETPLAY_COMMAND_JOIN | 0xFFFEu << 16) << "the keyboard, device -2";
  s_input->keys[INPUT_KEY_SPACE] = 0;
  // Cleared by hand, as no frame input is built here to take the command; otherwise the last check
  // would see the old request.
  session->pending_command = 0;
  session->callbacks.can_join = [](netplay_session_t*, void*) { return false; };
  s_input->keys[INPUT_KEY_ENTER] = 1;
  netplay_local_join_update(session);
  EXPECT_EQ(session->pending_command, 0u) << "refused while joining is not allowed";
  s_input->keys[INPUT_KEY_ENTER] = 0;
}

// ---- pings ----------------------------------------------------------------------------------

TEST_F(NetplayLobby, APingIsAnsweredAndTwoRepliesMarkThePeer) {
  make(NETPLAY_KIND_DEBUG_ROLLBACK);
  in_lobby(8, 7);
  session->peer_count = 2;
  session->peers[1].identity = identity_of(7);
  // Byte 1 tells a request (0) from a reply (1). The eight bytes after it must come back
  // unchanged.
  std::vector<u8> ping = {NETPLAY_MSG_PING, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  deliver(identity_of(42), ping);
  std::vector<command_t> c = take_commands();
  ASSERT_EQ(c.size(), 1u) << "a requester need not be a peer";
  std::vector<u8> reply = ping;
  reply[1] = 1;
  EXPECT_EQ(c[0].message(), reply);
  net_send_t send;
  memcpy(&send, c[0].payload.data(), NET_SEND_FIXED_SIZE);
  EXPECT_EQ(send.reliable, 0u);

  deliver(identity_of(7), std::vector<u8>(reply.begin(), reply.end() - 1));
  EXPECT_EQ(session->ping_mask, 0u) << "shorter than a ping: ignored";
  deliver(identity_of(7), reply);
  EXPECT_EQ(session->ping_mask, 0x2u);
  deliver(identity_of(7), reply);
  // Bit 1 marks the first reply of peer 1 and bit 9, eight places higher, the second: 0x2 becomes
  // 0x202. The reply from 42 afterwards changes nothing, since that machine is not in the peer
  // table.
  EXPECT_EQ(session->ping_mask, 0x202u);
  deliver(identity_of(42), reply);
  EXPECT_EQ(session->ping_mask, 0x202u);
  // A request cut to five bytes gets no answer either, so the length is checked in both
  // directions.
  ping.resize(5);
  deliver(identity_of(42), ping);
  EXPECT_TRUE(take_commands().empty());
}

// ---- the time device's rewind ------------------------------------------------------------

// The rewind starts inside an advanced frame, which may run again: the host
// announces it and sends its checkpoint once; any other machine waits.
TEST_F(NetplayLobby, TheHostAnnouncesARewindOnceAndOthersWaitForItsEnd) {
  make(NETPLAY_KIND_DEBUG_ROLLBACK);
  in_lobby(7, 7);
  session->peer_count = 1;
  session->peers[0].identity = s_net->own_id;
  session->peers[0].connected = 1;
  // Set beforehand so that the check below can see the announcement clear it.
  session->acked[0] = 1;
  netplay_rewind_started(session);
  // The second call stands for the same frame being run again; it must not announce a second time.
  netplay_rewind_started(session);
  i32 begins = 0;
  for (const std::vector<u8>& m : take_messages()) begins += m == std::vector<u8>{NETPLAY_MSG_RESYNC_BEGIN};
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(session->acked[0], 0);
  EXPECT_EQ(session->rewind_done, 0);
  const u8 end = NETPLAY_MSG_REWIND_END;
  deliver(identity_of(9), std::vector<u8>{end});
  EXPECT_EQ(session->rewind_announced, 1) << "only the owner ends a rewind";

  // The same session goes on in the role of a machine that is not the owner. It marks its own
  // rewind as done and sends nothing.
  s_net->own_id = identity_of(8);
  netplay_rewind_started(session);
  EXPECT_EQ(session->rewind_done, 1);
  EXPECT_TRUE(take_messages().empty());
}

// A machine told to rewind whose confirmed inputs undid its own rewind ends
// the playback at once and reports, so that the host's end still comes.
TEST_F(NetplayLobby, ARewindThatTheConfirmedInputsUndidEndsAtOnce) {
  make(NETPLAY_KIND_DEBUG_ROLLBACK);
  in_lobby(8, 7);
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(3);
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  session->peer_count = 1;
  session->peers[0].identity = identity_of(7);
  session->peers[0].connected = 1;
  session->lobby_state = NETPLAY_LOBBY_RUNNING;
  deliver(identity_of(7), std::vector<u8>{NETPLAY_MSG_RESYNC_BEGIN});
  // A set bit stands for something still outstanding. The checks at the end rely on this: the
  // rewinding bit is gone, while the stored bit remains until the host's state has arrived.
  ASSERT_EQ(session->resync_flags, 7u);
  // Puts the game where the confirmed inputs would have left it: the session was told to rewind,
  // but no rewind is running.
  s_rewinding = 0;
  take_commands();
  s_netplay = session;
  netplay_update(session, 1.0f / 60.0f);
  EXPECT_EQ(session->rewind_done, 1);
  EXPECT_EQ(session->resync_flags & NETPLAY_RESYNC_REWINDING, 0u);
  bool stored = false;
  for (const std::vector<u8>& m : take_messages()) stored = stored || m == std::vector<u8>{NETPLAY_MSG_RESYNC_STORED};
  EXPECT_FALSE(stored) << "the stored report waits for the host's state";
  EXPECT_NE(session->resync_flags & NETPLAY_RESYNC_STATE_STORED, 0u);
}

}  // namespace
