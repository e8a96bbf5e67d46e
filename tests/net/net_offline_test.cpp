// The offline backend: a whole online life walked tick by tick through the
// frame step, the identities it makes, the loop-back of messages, the
// commands it leaves alone and the commands too short for their payloads.
#include "net/net_offline.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net_fixture.h"

namespace {

// A row of expectations, compared with what the recorder saw. The code is an i64 so that the whole
// u32 range stays usable beside two markers outside it: -1 for an event without data and -2 for a
// message, which the loop checks by type instead.
struct expected_event_t {
  u32 type;
  u32 arg;
  i64 code;  // the u32 of the event's data, -1 for an event without data
};

// A negative code demands that the event carried no data, and the word is then not looked at. So
// {3, 0, 0} matches an event 3 whose data word is 0, while {0, 0, -1} fails as soon as data is
// attached. A row marked -2 must not come here, since messages do have data.
bool operator==(const seen_event_t& seen, const expected_event_t& e) {
  return seen.type == e.type && seen.arg == e.arg && seen.has_data == (e.code >= 0) &&
         (e.code < 0 || seen.word == (u32)e.code);
}

const u32 FAILED = NET_ARG_FAILED;

// The payload of a create-lobby command without attributes: public, two members.
const u8 k_create_public_for_two[12] = {2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};

struct OfflineTest : NetTest {
  event_recorder_t recorder;
  // The base SetUp comes first because the lines after it write through ctx. The recorder is
  // registered by address; as a member it lives until the fixture is destroyed, which is after
  // TearDown.
  void SetUp() override {
    NetTest::SetUp();
    ctx->listeners.next_id = 1;
    net_add_listener(event_recorder_t::listen, &recorder);
  }
};

}  // namespace

// One tick per row: the frame step runs, delivering the answers to what the
// game queued in the row before; then the game queues the row's commands.
TEST_F(OfflineTest, AnOnlineLifeTickByTick) {
  // An identity that is not the user's own, used to show that a message addressed to somebody else
  // loops back to the user as well.
  const net_id_t other = net_id_make(NET_ID_STEAM, 0x0110000100000042ull);
  struct tick_t {
    const char* game;  // what the game does in this tick
    std::vector<expected_event_t> events;
    u32 net_state, lobby_state, session_state;
    std::function<void()> check;  // more of the module's state after the step
    std::function<void()> queue;
  };
  // Example of the shift between rows: the second row queues the create command and sets the lobby
  // state to creating; the third row expects the answer, event 3 with code 0, and lobby state 5.
  const tick_t ticks[] = {
      {"identify", {}, 1, 0, 0, nullptr,
       [&] {
         const net_identify_t request = {1, "me", 0, nullptr, 0};
         net_identify(&request);
         ctx->net_state = NET_STATE_IDENTIFYING;
       }},
      {"create a lobby", {{0, 0, -1}}, 4, 1, 1,
       [&] {
         EXPECT_EQ(ctx->own_id.kind, (u32)NET_ID_OFFLINE);
         EXPECT_EQ(ctx->own_name, std::to_string(ctx->own_id.value));
       },
       [&] {
         net_add_command_payload(ctx, NET_CMD_CREATE_LOBBY, k_create_public_for_two, 12);
         ctx->lobby_state = NET_LOBBY_CREATING;
       }},
      {"ask to join the session", {{3, 0, 0}}, 4, 5, 1,
       [&] {
         EXPECT_EQ(ctx->lobby.id.kind, (u32)NET_ID_OFFLINE);
         char text[128];
         // The lobby's text is 16 characters made from its identity, unlike the user's name, which
         // is the identity's value in decimal.
         net_id_format(text, sizeof text, &ctx->lobby.id);
         EXPECT_STREQ(ctx->lobby.text, text);
         EXPECT_EQ(strlen(ctx->lobby.text), 16u);
         EXPECT_TRUE(net_id_equal(&ctx->owner_id, &ctx->own_id));
         EXPECT_STREQ(ctx->owner_name, ctx->own_name);
         EXPECT_EQ(ctx->member_count, 1);
         EXPECT_TRUE(net_id_equal(&ctx->members[0].id, &ctx->own_id));
         EXPECT_STREQ(ctx->members[0].name, ctx->own_name);
         EXPECT_TRUE(net_is_lobby_owner());
       },
       [&] {
         net_add_command(ctx, NET_CMD_JOIN_SESSION, 8);
         ctx->session_state = NET_SESSION_JOINING;
       }},
      {"publish the session", {{12, FAILED, NET_SESSION_UNAVAILABLE}}, 4, 5, 1, nullptr,
       [&] {
         // The session was asked for before anything was published, so this row expects the join
         // to fail as unavailable and the session state to be back at 1. The publish queued here
         // is answered in the next row and brings the state to 5.
         const net_publish_t publish = {1, 0, 0, nullptr};
         ASSERT_EQ(net_publish_session(&publish), 0);
       }},
      {"send twice", {{12, 0, 0}}, 4, 5, 5,
       [&] {
         EXPECT_EQ(ctx->session_param, 1u);
         EXPECT_EQ(ctx->session_count, 1);
         EXPECT_TRUE(net_id_equal(&ctx->session_members[0].id, &ctx->own_id));
       },
       [&] {
         net_add_send(ctx, &ctx->own_id, 1, 4, "hello", 5);
         net_add_send(ctx, &other, 0, 6, nullptr, 0);
       }},
      {"close the lobby", {{16, 0, -2}, {16, 0, -2}}, 4, 5, 5,
       [&] {
         // Both indexes are in range because the loop has already asserted one listener call with
         // two events before it runs this check.
         const seen_event_t& first = recorder.events[0];
         const seen_event_t& second = recorder.events[1];
         EXPECT_TRUE(net_id_equal(&first.sender, &ctx->own_id));
         EXPECT_TRUE(net_id_equal(&second.sender, &ctx->own_id));
         EXPECT_EQ(first.channel, 4);
         EXPECT_EQ(second.channel, 6);
         EXPECT_EQ(first.bytes, "hello");
         EXPECT_EQ(second.bytes, "");
         EXPECT_TRUE(first.bytes_behind_record && second.bytes_behind_record);
         EXPECT_FALSE(first.releases || second.releases);
       },
       [&] {
         // The code travels through the command and comes back as the data of event 5 in the next
         // row, where the lobby and session states are both 1 again.
         const u32 code = 1;
         net_add_command_payload(ctx, NET_CMD_CLOSE_LOBBY, &code, sizeof code);
         ctx->lobby_state = NET_LOBBY_CLOSING;
       }},
      {"join a lobby", {{5, 0, 1}}, 4, 1, 1,
       [&] {
         EXPECT_EQ(ctx->lobby.id.kind, 0u);
         EXPECT_STREQ(ctx->lobby.text, "");
         EXPECT_EQ(ctx->owner_id.kind, 0u);
         EXPECT_EQ(ctx->member_count + ctx->session_count, 0);
         EXPECT_EQ(ctx->session_param, 0u);
         EXPECT_FALSE(net_is_lobby_owner());
       },
       [&] {
         // The call returns 0 although a Steam lobby cannot be entered offline: the failure
         // arrives a step later, as event 3 with the failed argument.
         const net_join_t join = {net_lobby_id_make(NET_ID_STEAM, 77), "a friend's lobby"};
         ASSERT_EQ(net_join_lobby(&join), 0);
       }},
      {"search lobbies and list friends", {{3, FAILED, NET_LOBBY_FAILED}}, 4, 1, 1, nullptr,
       [&] {
         // Eight zero bytes ask for a search without filters. The commands are queued directly
         // here, so the test sets the two pending flags itself; the next row expects them cleared
         // and both lists empty.
         const u8 no_filters[8] = {};
         net_add_command_payload(ctx, NET_CMD_SEARCH_LOBBIES, no_filters, sizeof no_filters);
         ctx->lobby_list_pending = 1;
         net_add_command(ctx, NET_CMD_LIST_FRIENDS, 8);
         ctx->friends_pending = 1;
       }},
      {"leave", {{9, 0, -1}, {10, 0, -1}}, 4, 1, 1,
       [&] {
         EXPECT_EQ(ctx->lobby_list, nullptr);
         EXPECT_EQ(ctx->lobby_list_count, 0u);
         EXPECT_EQ(ctx->lobby_list_pending, 0);
         EXPECT_EQ(ctx->friends, nullptr);
         EXPECT_EQ(ctx->friends_count, 0u);
         EXPECT_EQ(ctx->friends_pending, 0);
       },
       [&] {
         // Leaving ends more than the lobby: the next row expects event 2 and the three state
         // words at 1, 0 and 0, as before identifying, while the user's own identity is kept.
         net_add_command(ctx, NET_CMD_LEAVE_LOBBY, 8);
         ctx->net_state = NET_STATE_LEAVING;
       }},
      {"nothing", {{2, 0, -1}}, 1, 0, 0, [&] { EXPECT_EQ(ctx->own_id.kind, (u32)NET_ID_OFFLINE); }, nullptr},
      {"nothing", {}, 1, 0, 0, nullptr, nullptr},
  };

  i32 tick = 0;
  for (const tick_t& t : ticks) {
    SCOPED_TRACE(testing::Message() << "tick " << tick++ << ", before: " << t.game);
    recorder.clear();
    step();
    // The listener is expected to be called once per step with that step's events together, and
    // also when there are none: a row without events demands the counts {0}, not an empty vector.
    ASSERT_EQ(recorder.call_counts, std::vector<i32>{(i32)t.events.size()});
    for (size_t i = 0; i < t.events.size(); ++i) {
      // -2: a message, whose data is its record
      if (t.events[i].code == -2) {
        EXPECT_EQ(recorder.events[i].type, (u32)NET_EVENT_MESSAGE);
        EXPECT_TRUE(recorder.events[i].has_data);
      } else {
        EXPECT_EQ(recorder.events[i], t.events[i]) << "event " << i;
      }
    }
    EXPECT_EQ(ctx->net_state, t.net_state);
    EXPECT_EQ(ctx->lobby_state, t.lobby_state);
    EXPECT_EQ(ctx->session_state, t.session_state);
    EXPECT_EQ(ctx->event_count, 0);
    // The checks must come before queue, which overwrites state words for the next step. An ASSERT
    // inside either lambda ends that lambda alone, and the loop goes on.
    if (t.check) t.check();
    if (t.queue) t.queue();
  }
}

TEST_F(OfflineTest, IdentitiesComeFromTwoDrawsOfTheRuntimeGenerator) {
  // The seed is set twice, so the four numbers drawn here are the same ones the backend draws
  // during the step. Both commands run in that one step, user first, which fixes who gets which
  // pair.
  srand(12345);
  // Each draw is a statement of its own because C++ does not fix the order in which two calls
  // within one expression run.
  const u64 low = (u32)rand();
  const u64 high = (u32)rand();
  const u64 lobby_low = (u32)rand();
  const u64 lobby_high = (u32)rand();
  srand(12345);

  // Stale bytes in the records show if the identities are not made whole.
  memset(&ctx->own_id, 0xAB, sizeof ctx->own_id);
  memset(&ctx->lobby, 0xAB, sizeof ctx->lobby);
  memset(&ctx->owner_id, 0xAB, sizeof ctx->owner_id);
  memset(&ctx->members[0], 0xAB, sizeof ctx->members[0]);
  // Filled without a terminator, so that a name written without clearing the rest of the buffer
  // shows up in the loop over its tail.
  memset(ctx->own_name, 'x', sizeof ctx->own_name);
  net_add_command(ctx, NET_CMD_IDENTIFY, 160);
  net_add_command_payload(ctx, NET_CMD_CREATE_LOBBY, k_create_public_for_two, 12);
  step();

  // The first draw is the low half. With draws 5 and 2 the value is 0x0000000200000005: the user's
  // name would be "8589934597", a lobby's text "0000000200000005".
  const net_id_t expected_user = net_id_make(NET_ID_OFFLINE, (high << 32) | low);
  const net_lobby_id_t expected_lobby = net_lobby_id_make(NET_ID_OFFLINE, (lobby_high << 32) | lobby_low);
  // memcmp looks at the whole record, padding included, so a single byte left at 0xAB fails the
  // test.
  EXPECT_EQ(memcmp(&ctx->own_id, &expected_user, sizeof expected_user), 0);
  EXPECT_EQ(memcmp(&ctx->owner_id, &expected_user, sizeof expected_user), 0);
  EXPECT_EQ(memcmp(&ctx->members[0].id, &expected_user, sizeof expected_user), 0);
  EXPECT_EQ(memcmp(&ctx->lobby.id, &expected_lobby, sizeof expected_lobby), 0);
  EXPECT_EQ(ctx->own_name, std::to_string((high << 32) | low));
  for (size_t i = strlen(ctx->own_name); i < sizeof ctx->own_name; ++i) EXPECT_EQ(ctx->own_name[i], 0) << i;
  char lobby_text[32];
  snprintf(lobby_text, sizeof lobby_text, "%016llx", (unsigned long long)expected_lobby.value);
  EXPECT_STREQ(ctx->lobby.text, lobby_text);
}

TEST_F(OfflineTest, IdentifyingAgainKeepsTheLobbyButResetsItsState) {
  net_add_command(ctx, NET_CMD_IDENTIFY, 160);
  net_add_command_payload(ctx, NET_CMD_CREATE_LOBBY, k_create_public_for_two, 12);
  step();
  const net_id_t first = ctx->own_id;
  const net_lobby_id_t lobby = ctx->lobby.id;
  net_add_command(ctx, NET_CMD_IDENTIFY, 160);
  step();
  // The second identification takes fresh draws, so the user's identity changes while the lobby's
  // identity stays byte for byte the same.
  EXPECT_FALSE(net_id_equal(&first, &ctx->own_id));
  EXPECT_EQ(memcmp(&ctx->lobby.id, &lobby, sizeof lobby), 0);
  EXPECT_EQ(ctx->lobby_state, (u32)NET_LOBBY_IDLE);

  // Creating while in a lobby makes a new one, with the user alone in it.
  ctx->member_count = 3;
  net_add_command_payload(ctx, NET_CMD_CREATE_LOBBY, k_create_public_for_two, 12);
  step();
  EXPECT_NE(ctx->lobby.id.value, lobby.value);
  // The count was raised to 3 by hand, so 1 can only come from the creation having reset it.
  EXPECT_EQ(ctx->member_count, 1);
  EXPECT_TRUE(net_id_equal(&ctx->owner_id, &ctx->own_id));
}

TEST_F(OfflineTest, CommandsItDoesNotPerformLeaveNoTrace) {
  net_add_command(ctx, NET_CMD_IDENTIFY, 160);
  step();
  recorder.clear();
  // The copy is taken after the identification has been answered, so a difference found later
  // comes from the commands queued below.
  const std::unique_ptr<net_ctx_t> before = std::make_unique<net_ctx_t>(*ctx);
  for (u32 type : {5u, 6u, 13u, 14u, 99u, 0x80000000u}) net_add_command(ctx, (i32)type, 12);
  testing::internal::CaptureStderr();
  step();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(ctx->net_state, before->net_state);
  EXPECT_EQ(ctx->lobby_state, before->lobby_state);
  EXPECT_EQ(ctx->session_state, before->session_state);
  // Compares the context from own_id up to, but not including, events. The range follows the order
  // in which the fields are declared, so moving a field across either end changes what is checked.
  EXPECT_EQ(memcmp(&ctx->own_id, &before->own_id, offsetof(net_ctx_t, events) - offsetof(net_ctx_t, own_id)), 0);
}

TEST_F(OfflineTest, CommandsTooShortForWhatIsReadAreDroppedWithOneLine) {
  net_add_command(ctx, NET_CMD_IDENTIFY, 160);
  step();
  ctx->lobby_state = NET_LOBBY_IN;
  recorder.clear();

  // A send whose n runs past its command, a send shorter than its fixed part,
  // a publish without its first word; a good send behind them still arrives.
  u8* lying = net_add_send(ctx, &ctx->own_id, 0, 4, "abcd", 4);
  // The command is 8 bytes of header, 48 up to n, 4 for n and 4 of data: 64 in all. With n raised
  // from 4 to 5 it would need 65.
  const u32 too_many = 5;
  memcpy(lying + 8 + 48, &too_many, sizeof too_many);
  // One byte short of the fixed part, which ends behind n at 8 + 48 + 4 = 60.
  net_add_command(ctx, NET_CMD_SEND, 59);
  // One byte short of the header and the first payload word, 8 + 4 = 12.
  net_add_command(ctx, NET_CMD_PUBLISH_SESSION, 11);
  net_add_send(ctx, &ctx->own_id, 0, 5, "ok", 2);
  testing::internal::CaptureStderr();
  step();
  const std::string log = testing::internal::GetCapturedStderr();

  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0].bytes, "ok");
  EXPECT_EQ(recorder.events[0].channel, 5);
  EXPECT_EQ(ctx->session_state, (u32)NET_SESSION_IDLE);
  EXPECT_EQ(ctx->session_param, 0u);
  size_t lines = 0;
  // Counts log lines by their tag, one for each dropped command.
  for (size_t at = log.find("[net]"); at != std::string::npos; at = log.find("[net]", at + 1)) ++lines;
  EXPECT_EQ(lines, 3u) << log;
  EXPECT_NE(log.find("command 10 of 64 bytes is too short for its payload"), std::string::npos) << log;
  EXPECT_NE(log.find("command 10 of 59 bytes"), std::string::npos) << log;
  EXPECT_NE(log.find("command 7 of 11 bytes"), std::string::npos) << log;
}

TEST_F(OfflineTest, LeavingTheSessionAndLeavingFreeWhatTheyHold) {
  net_add_command(ctx, NET_CMD_IDENTIFY, 160);
  net_add_command_payload(ctx, NET_CMD_CREATE_LOBBY, k_create_public_for_two, 12);
  step();
  const net_publish_t publish = {9, 0, 0, "text"};
  ASSERT_EQ(net_publish_session(&publish), 0);
  step();
  ASSERT_EQ(ctx->session_param, 9u);
  net_add_command(ctx, NET_CMD_LEAVE_SESSION, 8);
  recorder.clear();
  step();
  ASSERT_EQ(recorder.events.size(), 1u);
  // Leaving the session is reported with its own code, and the lobby stays entered.
  EXPECT_EQ(recorder.events[0], (expected_event_t{13, 0, NET_SESSION_LEFT}));
  EXPECT_EQ(ctx->session_state, (u32)NET_SESSION_IDLE);
  EXPECT_EQ(ctx->session_param, 0u);
  EXPECT_EQ(ctx->session_count, 0);
  EXPECT_EQ(ctx->session_members[0].id.kind, 0u);
  EXPECT_EQ(ctx->lobby_state, (u32)NET_LOBBY_IN);

  // Lists from an earlier search are freed when the user leaves.
  net_push_lobby_list(ctx, (net_lobby_info_t*)calloc(4, sizeof(net_lobby_info_t)), 4);
  // The calloc'd arrays are handed over to the context: the test keeps no pointer to them and
  // frees nothing itself.
  net_push_friends(ctx, (net_user_t*)calloc(2, sizeof(net_user_t)), 2);
  net_add_command(ctx, NET_CMD_LEAVE_LOBBY, 8);
  step();
  EXPECT_EQ(ctx->lobby_list, nullptr);
  EXPECT_EQ(ctx->friends, nullptr);
  EXPECT_EQ(ctx->members[0].id.kind, 0u);
  EXPECT_STREQ(ctx->lobby.text, "");
}
