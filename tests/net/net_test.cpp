// The network module's core: backend choice, command sizes and the full
// buffer, the event queue's limits and rounding, the entry points'
// preconditions, the listeners and the frame step.
#include "net/net.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "fatal_trap.h"
#include "net/net_offline.h"
#include "net/net_steam.h"
#include "net_fixture.h"

namespace {

// The offset counts bytes from the start of the buffer. Commands lie back to back, so the second
// header sits at the first command's size.
net_command_t header_at(const net_ctx_t* ctx, u32 offset) { return net_command_read(ctx->commands + offset); }

}  // namespace

// ---- start-up -------------------------------------------------------------------

TEST_F(NetTest, OfflineWordStartsTheOfflineBackend) {
  EXPECT_EQ(ctx->ops, &g_net_offline_backend);
  EXPECT_NE(ctx->backend, nullptr);
  EXPECT_EQ(ctx->platform, (u32)NET_PLATFORM_OFFLINE);
  EXPECT_EQ(ctx->net_state, (u32)NET_STATE_STARTED);
  EXPECT_EQ(ctx->lobby_state, (u32)NET_LOBBY_NONE);
  EXPECT_EQ(ctx->session_state, (u32)NET_SESSION_NONE);
  EXPECT_EQ(ctx->own_id.kind, (u32)NET_ID_EMPTY);
  EXPECT_EQ(ctx->lobby_list, nullptr);
  EXPECT_EQ(ctx->command_used, 0u);
  // The counter is still 0 after start-up, so the test below that expects ids 1 to 4 first sets it
  // to 1 itself.
  EXPECT_EQ(ctx->listeners.next_id, 0u);
}

TEST(NetInit, WordsZeroAndOneStartTheSteamBackend) {
  for (u32 word : {0u, 1u}) {
    const net_config_t config = {word};
    net_init(&config);
    EXPECT_EQ(s_net->ops, &g_net_steam_backend);
    EXPECT_EQ(s_net->platform, (u32)NET_PLATFORM_STEAM);
    EXPECT_EQ(s_net->net_state, (u32)NET_STATE_STARTED);
    // Shutting down inside the loop lets the second word go through a full start of its own
    // instead of meeting the module left by the first.
    net_shutdown();
  }
}

TEST(NetInit, WordsWithoutABackendAreFatal) {
  for (u32 word : {2u, 6u, 8u, 0xFFFFFFFFu}) {
    const net_config_t config = {word};
    // The fatal line is caught as text, which lets one process try several words. The test after
    // this one covers how the process really ends.
    const std::string line = fatal_line_of([&] { net_init(&config); });
    EXPECT_EQ(line.rfind("[net] ", 0), 0u) << line;
    EXPECT_NE(line.find("net_init() : failed to create a backend!"), std::string::npos) << line;
    net_shutdown();
  }
}

TEST(NetInitDeath, AnUnknownWordAborts) {
  // EXPECT_EXIT runs the block in a child process, so neither the cleared handler nor the abort
  // touches the other tests. With the handler set to null, the fatal path ends the process with
  // SIGABRT.
  EXPECT_EXIT(
      {
        log_set_fatal_handler(nullptr);
        const net_config_t config = {2};
        net_init(&config);
      },
      testing::KilledBySignal(SIGABRT), "failed to create a backend!");
}

// ---- commands -------------------------------------------------------------------

TEST_F(NetTest, CommandSizes) {
  const net_lobby_id_t lobby = net_lobby_id_make(NET_ID_OFFLINE, 5);
  const net_id_t target = net_id_make(NET_ID_OFFLINE, 3);
  // Create payloads: public, limit 2, then n and n pairs {key slot, value}.
  const u32 create_none[3] = {2, 2, 0};
  // Seven words make 28 bytes of payload, and the 8-byte header brings the command to the 36 bytes
  // expected below. The three words above give 12 + 8 = 20.
  const u32 create_two[7] = {2, 2, 2, 1, 9, 2, 8};
  // Each size is the whole command, header included. A join is 8 bytes of header, 72 of lobby
  // identity and the text with its NUL: 81 for a null text, which is queued as an empty one, and
  // 84 for "abc". A send is 8 + 52 fixed bytes + the data, so 61 for one byte. A publish has 17
  // bytes before its text, so 18 with the NUL alone.
  const struct {
    const char* name;
    u32 type;
    u32 size;
    std::function<void()> queue;
  } cases[] = {
      {"join, null text", NET_CMD_JOIN_LOBBY, 81,
       [&] {
         const net_join_t join = {lobby, nullptr};
         ASSERT_EQ(net_join_lobby(&join), 0);
       }},
      {"join, three characters", NET_CMD_JOIN_LOBBY, 84,
       [&] {
         const net_join_t join = {lobby, "abc"};
         ASSERT_EQ(net_join_lobby(&join), 0);
       }},
      {"create, n 0", NET_CMD_CREATE_LOBBY, 20,
       [&] { net_add_command_payload(ctx, NET_CMD_CREATE_LOBBY, create_none, sizeof create_none); }},
      {"create, n 2", NET_CMD_CREATE_LOBBY, 36,
       [&] { net_add_command_payload(ctx, NET_CMD_CREATE_LOBBY, create_two, sizeof create_two); }},
      {"send, 1 byte", NET_CMD_SEND, 61, [&] { net_add_send(ctx, &target, 1, 4, "x", 1); }},
      {"search, no filters", NET_CMD_SEARCH_LOBBIES, 16, [&] { net_add_command(ctx, NET_CMD_SEARCH_LOBBIES, 16); }},
      {"identify", NET_CMD_IDENTIFY, 160,
       [&] {
         const net_identify_t request = {};
         net_identify(&request);
       }},
      {"publish, null text", NET_CMD_PUBLISH_SESSION, 18,
       [&] {
         // The loop puts the lobby in its idle state, where a publish is refused, so this case
         // moves it on before asking.
         ctx->lobby_state = NET_LOBBY_IN;
         const net_publish_t publish = {1, 0, 0, nullptr};
         ASSERT_EQ(net_publish_session(&publish), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A successful join or publish moves the state words on, which would make the next case's call
    // be refused. Every case therefore starts from the same states, and from an empty buffer so
    // that its header lies at offset 0.
    ctx->net_state = NET_STATE_READY;
    ctx->lobby_state = NET_LOBBY_IDLE;
    ctx->session_state = NET_SESSION_IDLE;
    ctx->command_used = 0;
    c.queue();
    // An ASSERT that fails inside one of the lambdas returns from that lambda only. This check is
    // the one that ends the test when nothing was queued, before a stale header is read.
    ASSERT_EQ(ctx->command_used, c.size);
    EXPECT_EQ(header_at(ctx, 0).type, c.type);
    EXPECT_EQ(header_at(ctx, 0).size, c.size);
  }
}

TEST_F(NetTest, CommandsPackWithoutPaddingAndCarryTheirPayloads) {
  ctx->net_state = NET_STATE_READY;
  ctx->lobby_state = NET_LOBBY_IDLE;
  net_join_t join = {net_lobby_id_make(NET_ID_STEAM, 0x1122334455667788ull), "abc"};
  ASSERT_EQ(net_join_lobby(&join), 0);
  EXPECT_EQ(ctx->lobby_state, (u32)NET_LOBBY_JOINING);
  const net_id_t target = net_id_make(NET_ID_OFFLINE, 77);
  net_add_send(ctx, &target, 1, 6, "hi", 2);

  // The join: the lobby identity whole, then the text with its NUL.
  EXPECT_EQ(memcmp(ctx->commands + 8, &join.lobby, sizeof join.lobby), 0);
  // The text starts at 80: 8 bytes of header and 72 of lobby identity. With the four bytes of
  // "abc" and its NUL the join ends at 84, which is where the next command begins.
  EXPECT_STREQ((const char*)ctx->commands + 80, "abc");
  // The send starts 84 bytes in, at no multiple of 8.
  const net_command_t send = header_at(ctx, 84);
  EXPECT_EQ(send.type, (u32)NET_CMD_SEND);
  EXPECT_EQ(send.size, 62u);
  net_send_t fixed;
  // The fixed part is copied out because it starts at byte 92, which is no multiple of 8, so a
  // net_send_t pointer into the buffer could be misaligned. The copy uses the packed size and not
  // sizeof, since the data follows directly at byte 60 of the command.
  memcpy(&fixed, ctx->commands + 84 + 8, NET_SEND_FIXED_SIZE);
  EXPECT_TRUE(net_id_equal(&fixed.target, &target));
  EXPECT_EQ(fixed.reliable, 1u);
  EXPECT_EQ(fixed.channel, 6);
  EXPECT_EQ(fixed.size, 2u);
  EXPECT_EQ(memcmp(ctx->commands + 84 + 60, "hi", 2), 0);
  EXPECT_EQ(ctx->command_used, 84u + 62u);
}

TEST_F(NetTest, IdentifyPayload) {
  const net_identify_t request = {0x01020304, "a name that is longer than thirty-one characters", 0x1122334455667788ull,
                                  "common", 1};
  // The payload is a fixed record of 152 bytes: the number at 0, its text in the 32 bytes from 4,
  // the common number at 104, the common text at 112 and a flag byte at 144. Its size does not
  // depend on how long the texts are.
  net_identify(&request);
  const u8* payload = ctx->commands + 8;
  u32 number;
  memcpy(&number, payload, 4);
  EXPECT_EQ(number, 0x01020304u);
  // Of the long name 31 characters survive. The string is built up to the first NUL, so this also
  // proves that the cut text is terminated.
  EXPECT_EQ(std::string((const char*)payload + 4), std::string(request.text, 31));
  u64 common_number;
  memcpy(&common_number, payload + 104, 8);
  EXPECT_EQ(common_number, 0x1122334455667788ull);
  EXPECT_STREQ((const char*)payload + 112, "common");
  EXPECT_EQ(payload[144], 1);

  // Only the offline platform stores the number and its text; null texts are empty.
  ctx->command_used = 0;
  // Only the platform word changes here. The choice of which fields to store follows that word,
  // not the backend in use.
  ctx->platform = NET_PLATFORM_STEAM;
  const net_identify_t bare = {7, "x", 9, nullptr, 0};
  net_identify(&bare);
  // The second request lands on the same bytes as the first, which left a number and a text there.
  // Reading zeros shows that the call clears the fields it does not store, instead of leaving the
  // old command's contents. The 36 bytes are the 4 of the number and the 32 of its text.
  for (i32 i = 0; i < 36; ++i) EXPECT_EQ(payload[i], 0) << i;
  EXPECT_EQ(payload[112], 0);
}

TEST_F(NetTest, CommandBufferFillsExactlyAndOneMoreByteIsFatal) {
  net_add_command(ctx, 1, NET_COMMAND_BYTES - 9);
  net_add_command(ctx, 1, 9);
  EXPECT_EQ(ctx->command_used, (u32)NET_COMMAND_BYTES);

  // Moving the count directly leaves exactly 8 bytes free, so a command of 9 is one too many while
  // a command of 8 still fits.
  ctx->command_used = NET_COMMAND_BYTES - 8;
  const std::string line = fatal_line_of([&] { net_add_command(ctx, 1, 9); });
  // This message carries the default tag, whereas the module's other fatal messages checked here
  // start with "[net] ".
  EXPECT_EQ(line.rfind("[DEFAULT] ", 0), 0u) << line;
  EXPECT_NE(line.find("net_add_command(1, 9) : command buffer overflow!"), std::string::npos) << line;
  EXPECT_EQ(ctx->command_used, (u32)NET_COMMAND_BYTES - 8);  // nothing was queued
  net_add_command(ctx, 1, 8);
  EXPECT_EQ(ctx->command_used, (u32)NET_COMMAND_BYTES);
}

TEST_F(NetTest, SizesBelowTheHeaderAreRefusedLikeAnOverflow) {
  // A command's size includes its 8-byte header, so 7 is the largest size that cannot hold even
  // that. Zero and negative sizes take the same path, and the count stays where it was.
  for (i32 size : {7, 1, 0, -1, -100}) {
    EXPECT_FATAL(net_add_command(ctx, 10, size), "command buffer overflow!");
  }
  EXPECT_EQ(ctx->command_used, 0u);
}

TEST(NetCommandDeath, AFullBufferEndsWithExitStatusOne) {
  // A full command buffer ends the process by exit with status 1, while a full event queue aborts.
  // The first command takes the whole buffer, so even the smallest possible one overflows. The
  // parentheses are escaped because the expected text is a regular expression.
  EXPECT_EXIT(
      {
        log_set_fatal_handler(nullptr);
        const net_config_t config = {NET_BACKEND_OFFLINE};
        net_init(&config);
        net_add_command(s_net, 1, NET_COMMAND_BYTES);
        net_add_command(s_net, 1, 8);
      },
      testing::ExitedWithCode(1), "net_add_command\\(1, 8\\) : command buffer overflow!");
}

// ---- events ---------------------------------------------------------------------

TEST_F(NetTest, TheEventQueueHolds128EventsAndAbortsOnThe129th) {
  for (i32 i = 0; i < NET_EVENT_CAPACITY; ++i) net_push_event(ctx, (u32)i, 0, nullptr, 0);
  EXPECT_EQ(ctx->event_count, NET_EVENT_CAPACITY);
  const std::string line = fatal_line_of([&] { net_push_event(ctx, 0, 0, nullptr, 0); });
  EXPECT_EQ(line.rfind("[net] ", 0), 0u) << line;
  EXPECT_NE(line.find("net_push_event() : too many events!"), std::string::npos) << line;
  // The refused push leaves the count at the capacity, so the limit is checked before anything is
  // recorded.
  EXPECT_EQ(ctx->event_count, NET_EVENT_CAPACITY);
}

TEST_F(NetTest, EventDataIsRoundedToEightAndFillsExactly) {
  const u8 bytes[24] = {1, 2, 3};
  // Sizes round up to the next multiple of 8: 1 takes 8 and 17 takes 24. A null pointer with a
  // size still uses up the space, yet the event's data stays null. A size of zero or below takes
  // nothing, even when a pointer is given.
  const struct {
    const char* name;
    const void* data;
    i32 size;
    i32 takes;
    bool points;
  } cases[] = {
      {"1 byte", bytes, 1, 8, true},
      {"null with 16", nullptr, 16, 16, false},
      {"8 bytes", bytes, 8, 8, true},
      {"17 bytes", bytes, 17, 24, true},
      {"no data", bytes, 0, 0, false},
      {"negative size", bytes, -5, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are not reset in between, so each block must begin where the last one ended: at 0,
    // 8, 24 and 32 for the first four.
    const i32 before = ctx->event_data_used;
    void* data = net_push_event(ctx, 3, 0, c.data, c.size);
    EXPECT_EQ(ctx->event_data_used - before, c.takes);
    EXPECT_EQ(ctx->events[ctx->event_count - 1].data, data);
    if (c.points) {
      EXPECT_EQ(data, ctx->event_data + before);
      EXPECT_EQ(memcmp(data, c.data, (size_t)c.size), 0);
    } else {
      EXPECT_EQ(data, nullptr);
    }
  }

  // A 100-byte received message takes 80 + 100 rounded up: 184 bytes, at a multiple of 8.
  ctx->event_data_used = 0;
  // This small message takes 8 bytes, so the next one does not start at the beginning of the area
  // and its position and alignment are really tested.
  net_push_message(ctx, 4);
  u8* message = (u8*)net_push_message(ctx, (i32)sizeof(net_message_t) + 100);
  EXPECT_EQ(message, ctx->event_data + 8);
  EXPECT_EQ((uintptr_t)message % 8, 0u);
  EXPECT_EQ(ctx->event_data_used, 8 + 184);
  // A message of zero bytes yields null, so a caller must not write through the result without
  // knowing its size is positive.
  EXPECT_EQ(net_push_message(ctx, 0), nullptr);

  // The area fills to the last byte; one byte more aborts.
  ctx->event_count = 0;
  ctx->event_data_used = 0;
  // A null pointer with a size uses up the space without needing a source buffer that large. That
  // leaves exactly 8 bytes for the next push.
  net_push_event(ctx, 16, 0, nullptr, NET_EVENT_DATA_BYTES - 8);
  net_push_event(ctx, 16, 0, bytes, 8);
  EXPECT_EQ(ctx->event_data_used, (i32)NET_EVENT_DATA_BYTES);
  // Even a single byte needs a rounded block of 8, and none is left.
  EXPECT_FATAL(net_push_event(ctx, 16, 0, bytes, 1), "net_push_event() : too much data used for events!");
  EXPECT_EQ(ctx->event_count, 2);
}

TEST(NetEventDeath, AFullEventQueueAborts) {
  EXPECT_EXIT(
      {
        log_set_fatal_handler(nullptr);
        const net_config_t config = {NET_BACKEND_OFFLINE};
        net_init(&config);
        for (i32 i = 0; i <= NET_EVENT_CAPACITY; ++i) net_push_event(s_net, 0, 0, nullptr, 0);
      },
      testing::KilledBySignal(SIGABRT), "too many events!");
}

TEST_F(NetTest, TypedPushesSetTheirStateWordsAndCodes) {
  // The state words are not reset between rows, so a row's expected states include what the rows
  // before it left behind. "Session ready", for example, expects lobby state 1 after "lobby
  // failed" has taken it back from 5. Leaving comes last because it drops the net state to 1 and
  // the other two to 0. Reordering the rows can change the expected numbers.
  const struct {
    const char* name;
    // A plain function pointer takes the one-argument pushes directly. Those that need a code are
    // wrapped in lambdas without captures, which convert to the same type.
    void (*push)(net_ctx_t*);
    u32 type;
    u32 arg;
    bool has_code;
    u32 code;
    u32 net_state, lobby_state, session_state;
  } cases[] = {
      {"identified", net_push_identified, 0, 0, false, 0, 4, 1, 1},
      {"lobby entered", net_push_lobby_entered, 3, 0, true, 0, 4, 5, 1},
      {"lobby failed", [](net_ctx_t* c) { net_push_lobby_failed(c, 3); }, 3, NET_ARG_FAILED, true, 3, 4, 1, 1},
      {"session ready", net_push_session_ready, 12, 0, true, 0, 4, 1, 5},
      {"session failed", [](net_ctx_t* c) { net_push_session_failed(c, 2); }, 12, NET_ARG_FAILED, true, 2, 4, 1, 1},
      {"session ended", [](net_ctx_t* c) { net_push_session_ended(c, 2); }, 13, 0, true, 2, 4, 1, 1},
      {"lobby closed", [](net_ctx_t* c) { net_reset_lobby_info(c, 7); }, 5, 0, true, 7, 4, 1, 1},
      {"left lobby", net_leave_lobby_reset, 2, 0, false, 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ctx->event_count = 0;
    ctx->event_data_used = 0;
    c.push(ctx);
    ASSERT_EQ(ctx->event_count, 1);
    const net_event_t& e = ctx->events[0];
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.arg, c.arg);
    // This must be an ASSERT: the code is read through the pointer just below, and a null one
    // would crash the test.
    ASSERT_EQ(e.data != nullptr, c.has_code);
    if (c.has_code) {
      EXPECT_EQ(*(const u32*)e.data, c.code);
      EXPECT_EQ(ctx->event_data_used, 8);  // a u32 takes 8 bytes
    }
    EXPECT_EQ(ctx->net_state, c.net_state);
    EXPECT_EQ(ctx->lobby_state, c.lobby_state);
    EXPECT_EQ(ctx->session_state, c.session_state);
  }
}

TEST_F(NetTest, ListsAreReplacedWholeAndFreedOnLeaving) {
  ctx->lobby_list_pending = 1;
  // The context takes ownership of the list, so it has to be a heap block of its own. It is freed
  // when a later list replaces it or when the lobby is left.
  net_push_lobby_list(ctx, (net_lobby_info_t*)calloc(2, sizeof(net_lobby_info_t)), 2);
  EXPECT_EQ(ctx->lobby_list_count, 2u);
  EXPECT_EQ(ctx->lobby_list_pending, 0);
  net_push_lobby_list(ctx, (net_lobby_info_t*)calloc(1, sizeof(net_lobby_info_t)), 1);  // frees the first
  EXPECT_EQ(ctx->lobby_list_count, 1u);
  ctx->friends_pending = 1;
  net_push_friends(ctx, (net_user_t*)calloc(3, sizeof(net_user_t)), 3);
  EXPECT_EQ(ctx->friends_count, 3u);
  EXPECT_EQ(ctx->friends_pending, 0);
  EXPECT_EQ(ctx->events[0].type, (u32)NET_EVENT_LOBBY_LIST);
  // The list event carries no data. The new list is found in the context, not in the event.
  EXPECT_EQ(ctx->events[0].data, nullptr);
  // Index 2 because both lobby lists pushed an event, although the second list replaced the first.
  EXPECT_EQ(ctx->events[2].type, (u32)NET_EVENT_FRIENDS);

  // These fields are given non-zero values first, so the checks after leaving prove a reset and
  // not just the state from start-up.
  ctx->lobby.id = net_lobby_id_make(NET_ID_OFFLINE, 9);
  strcpy(ctx->lobby.text, "kept");
  ctx->owner_id = net_id_make(NET_ID_OFFLINE, 9);
  strcpy(ctx->owner_name, "owner");
  ctx->member_count = 2;
  ctx->session_count = 1;
  ctx->session_param = 4;
  net_leave_lobby_reset(ctx);
  EXPECT_EQ(ctx->lobby_list, nullptr);
  EXPECT_EQ(ctx->friends, nullptr);
  EXPECT_EQ(ctx->lobby_list_count + ctx->friends_count, 0u);
  EXPECT_EQ(ctx->lobby.id.kind, 0u);
  EXPECT_STREQ(ctx->lobby.text, "kept");  // leaving forgets the identity only; closing empties the text too
  EXPECT_EQ(ctx->owner_id.kind, 0u);
  EXPECT_STREQ(ctx->owner_name, "");
  EXPECT_EQ(ctx->member_count + ctx->session_count, 0);
  EXPECT_EQ(ctx->session_param, 0u);
}

// ---- entry points ---------------------------------------------------------------

TEST_F(NetTest, JoinAndPublishRefuseOutsideTheirStates) {
  // Among these rows join is accepted only at 4/1/1 and publish only at 4/5/1. The others change
  // one or more of the three words, so 3/5/1 shows that the net state alone is enough to refuse a
  // publish. A refusal returns -1, leaves the states as they were, queues no command and pushes no
  // event.
  const struct {
    u32 net_state, lobby_state, session_state;
    i32 join, publish;
  } cases[] = {
      {4, 1, 1, 0, -1},  {4, 5, 1, -1, 0},  {4, 5, 2, -1, -1}, {4, 5, 5, -1, -1}, {4, 3, 1, -1, -1},
      {2, 1, 1, -1, -1}, {3, 5, 1, -1, -1}, {1, 0, 0, -1, -1}, {4, 4, 1, -1, -1}, {4, 5, 0, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.net_state << "/" << c.lobby_state << "/" << c.session_state);
    const net_join_t join = {net_lobby_id_make(NET_ID_STEAM, 1), "x"};
    const net_publish_t publish = {1, 2, 3, "y"};

    ctx->net_state = c.net_state, ctx->lobby_state = c.lobby_state, ctx->session_state = c.session_state;
    ctx->command_used = 0;
    EXPECT_EQ(net_join_lobby(&join), c.join);
    EXPECT_EQ(ctx->lobby_state, c.join == 0 ? (u32)NET_LOBBY_JOINING : c.lobby_state);
    // The join takes 80 bytes and then "x" with its NUL, 82 in total. The publish below takes 17
    // and then "y" with its NUL, 19 in total.
    EXPECT_EQ(ctx->command_used, c.join == 0 ? 82u : 0u);

    // The states are set again because an accepted join has just changed the lobby state, which
    // would spoil the publish half of the row.
    ctx->net_state = c.net_state, ctx->lobby_state = c.lobby_state, ctx->session_state = c.session_state;
    ctx->command_used = 0;
    EXPECT_EQ(net_publish_session(&publish), c.publish);
    EXPECT_EQ(ctx->session_state, c.publish == 0 ? (u32)NET_SESSION_PUBLISHING : c.session_state);
    EXPECT_EQ(ctx->command_used, c.publish == 0 ? 19u : 0u);
  }
  EXPECT_EQ(ctx->event_count, 0);
}

TEST_F(NetTest, LobbyOwnershipNeedsTheLobbyState) {
  const net_id_t me = net_id_make(NET_ID_OFFLINE, 1);
  const net_id_t other = net_id_make(NET_ID_OFFLINE, 2);
  const net_id_t empty = {};
  // Two empty identities compare equal, so comparing ids is not enough to tell who owns a lobby.
  // The last row shows the lobby state turning that match down when there is no lobby, while in
  // state 5 the same match counts as ownership.
  const struct {
    u32 lobby_state;
    net_id_t own, owner;
    bool owner_is_me;
  } cases[] = {
      {5, me, me, true},  {5, me, other, false}, {5, empty, empty, true},
      {4, me, me, false}, {3, me, me, false},    {1, empty, empty, false},
  };
  for (const auto& c : cases) {
    ctx->lobby_state = c.lobby_state;
    ctx->own_id = c.own;
    ctx->owner_id = c.owner;
    EXPECT_EQ(net_is_lobby_owner(), c.owner_is_me) << c.lobby_state;
  }
}

// ---- listeners ------------------------------------------------------------------

TEST_F(NetTest, FourListenersAndRemovalKeepsOrder) {
  auto fn = [](const net_event_t*, i32, void*) {};
  ctx->listeners.next_id = 1;
  // Only the addresses of these ints matter, to tell the listeners apart. Their values are not
  // read.
  int users[5];
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(net_add_listener(fn, &users[i]), i + 1);
  // The table holds four. The refused call uses up no id, which is why the successful add at the
  // end of the test gets 5.
  EXPECT_EQ(net_add_listener(fn, &users[4]), -1);
  EXPECT_EQ(ctx->listeners.count, 4);

  net_remove_listener(2);
  net_remove_listener(99);  // no such id
  ASSERT_EQ(ctx->listeners.count, 3);
  const u32 ids[] = {1, 3, 4};
  for (i32 i = 0; i < 3; ++i) EXPECT_EQ(ctx->listeners.entries[i].id, ids[i]);
  // The third listener's user pointer moved down together with its id, so entries shift as a whole
  // and the delivery order is kept.
  EXPECT_EQ(ctx->listeners.entries[1].user, &users[2]);
  // The slot freed at the end is cleared, so no stale callback remains behind the count.
  EXPECT_EQ(ctx->listeners.entries[3].fn, nullptr);
  // The new listener takes the next number, not the removed 2, so an old id does not come to mean
  // another listener.
  EXPECT_EQ(net_add_listener(fn, &users[4]), 5);
}

TEST_F(NetTest, TheListenerIdCounterSkipsZeroWhenItWraps) {
  auto fn = [](const net_event_t*, i32, void*) {};
  // Starting two below the wrap gives 0xFFFFFFFE, then 0xFFFFFFFF, and then 1 where plain addition
  // would give 0.
  ctx->listeners.next_id = 0xFFFFFFFEu;
  EXPECT_EQ((u32)net_add_listener(fn, nullptr), 0xFFFFFFFEu);
  EXPECT_EQ((u32)net_add_listener(fn, nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(ctx->listeners.next_id, 1u);
  EXPECT_EQ(net_add_listener(fn, nullptr), 1);
}

namespace {

// Two listeners in one table: the first removes itself, the second counts.
struct self_removal_t {
  i32 first_id = 0;
  i32 first_calls = 0;
  i32 second_calls = 0;
};

// Runs during delivery, so it changes the listener table while the frame step is still going
// through it.
void remove_self(const net_event_t*, i32, void* user) {
  self_removal_t* s = (self_removal_t*)user;
  s->first_calls += 1;
  net_remove_listener(s->first_id);
}

void count_calls(const net_event_t*, i32, void* user) { ((self_removal_t*)user)->second_calls += 1; }

}  // namespace

TEST_F(NetTest, AListenerThatRemovesItselfDoesNotStopTheOthers) {
  self_removal_t s;
  // The id is stored before the first step because the callback reads it from there to remove
  // itself.
  s.first_id = net_add_listener(remove_self, &s);
  net_add_listener(count_calls, &s);
  // No event is queued, yet the listeners are called: each step calls them once, even with a count
  // of 0.
  step();
  EXPECT_EQ(s.first_calls, 1);
  // Removal shifts later entries down. A delivery that walked the live table by index would move
  // on to slot 1 after the first call and miss this listener, which by then sits in slot 0.
  EXPECT_EQ(s.second_calls, 1);
  EXPECT_EQ(ctx->listeners.count, 1);
  step();
  EXPECT_EQ(s.first_calls, 1);
  EXPECT_EQ(s.second_calls, 2);
}

// ---- the frame step ---------------------------------------------------------------

namespace {

// A backend that records what the frame step asks of it, and pushes one
// event per command whose arg is the command's type.
std::vector<std::string> s_calls;

i32 recording_update(net_ctx_t*, f32 dt) {
  // std::to_string prints six decimals, so a dt of 0.5 is recorded as "update 0.500000".
  s_calls.push_back("update " + std::to_string(dt));
  return 0;
}

i32 recording_execute(net_ctx_t* ctx, const u8* command) {
  const net_command_t header = net_command_read(command);
  s_calls.push_back("execute " + std::to_string(header.type) + "/" + std::to_string(header.size));
  // The pushed event makes a command's effect visible in the same tick: it raises the count the
  // listeners receive.
  net_push_event(ctx, 99, header.type, nullptr, 0);
  return 0;
}

const net_backend_t k_recording_backend = {recording_update, recording_execute};

void release_message(const void* data, void* handle) {
  // Both pointers are read as C strings, so a test using this callback must give it NUL-terminated
  // data and handle.
  s_calls.push_back(std::string("release ") + (const char*)data + " " + (const char*)handle);
}

// Queues a command 13 during delivery and notes the call.
void queue_during_delivery(const net_event_t*, i32 count, void*) {
  s_calls.push_back("listener " + std::to_string(count));
  // The size of 8 is the header alone, without a payload. The command goes through s_net because a
  // listener is not handed the context.
  net_add_command(s_net, NET_CMD_INVITE_OVERLAY, 8);
}

}  // namespace

TEST_F(NetTest, FrameStepRunsCommandsUpdatesDeliversReleasesAndEmpties) {
  // The record is shared by the tests in this file, so each one that uses it empties it first.
  s_calls.clear();
  ctx->ops = &k_recording_backend;
  net_add_listener(queue_during_delivery, nullptr);
  net_add_command(ctx, 3, 9);
  net_add_command(ctx, 1, 8);
  // A received message whose platform object is given back after the listeners.
  static const char bytes[] = "payload";
  static char handle[] = "handle";
  net_message_t* message = (net_message_t*)net_push_message(ctx, sizeof(net_message_t));
  // Zeroing first gives the fields not set below a known value before the step reads the record.
  memset(message, 0, sizeof *message);
  message->data = (const u8*)bytes;
  message->size = sizeof bytes;
  message->release = release_message;
  message->handle = handle;

  // The order matters. Commands run first, so the two events they push join the message already
  // queued and the listener sees 3. The release comes after the listeners because they may still
  // read the message's data, and only then are the events emptied.
  net_frame_step(ctx, 0.5f);
  const std::vector<std::string> expected = {"execute 3/9", "execute 1/8", "update 0.500000", "listener 3",
                                             "release payload handle"};
  EXPECT_EQ(s_calls, expected);
  EXPECT_EQ(ctx->event_count, 0);
  EXPECT_EQ(ctx->event_data_used, 0);
  // The command the listener queued waits for the next tick.
  EXPECT_EQ(ctx->command_used, 8u);
  s_calls.clear();
  // The second tick runs the queued command, whose event makes a count of 1. The message is gone
  // by now, so it is not delivered again.
  net_frame_step(ctx, 0.5f);
  EXPECT_EQ(s_calls[0], "execute 13/8");
  EXPECT_EQ(s_calls[2], "listener 1");
}

TEST_F(NetTest, FrameStepStopsAtAHeaderThatCannotBeRun) {
  s_calls.clear();
  ctx->ops = &k_recording_backend;
  // Each size would mislead a loop that steps from header to header: 0 would not advance, 7 would
  // land inside the current header, and 200 would run past the 24 bytes that remain from byte 8.
  const struct {
    const char* name;
    net_command_t bad;
  } cases[] = {
      {"size 0", {5, 0}},
      {"size below the header", {5, 7}},
      {"size past the queued bytes", {5, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s_calls.clear();
    net_add_command(ctx, 1, 8);
    // The returned pointer is the start of the command, header included, so the copy below
    // replaces type and size while the buffer's count still holds 16 for it.
    u8* bad = net_add_command(ctx, 2, 16);
    memcpy(bad, &c.bad, sizeof c.bad);  // a header overwritten after it was queued
    net_add_command(ctx, 3, 8);
    testing::internal::CaptureStderr();
    step();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s_calls.front(), "execute 1/8");
    // Command 3 is intact but is dropped, since its position can only be found through the bad
    // size before it. The backend update still runs, and the whole buffer is emptied so that the
    // bad header is not met again next tick.
    EXPECT_EQ(s_calls.size(), 2u);  // the first command and the update
    EXPECT_NE(log.find("[net]"), std::string::npos) << log;
    EXPECT_NE(log.find("command at byte 8 of 32"), std::string::npos) << log;
    EXPECT_EQ(ctx->command_used, 0u);
  }
}

TEST_F(NetTest, FrameStepTakesTheLastInvitationOfTheTick) {
  const auto invite = [&](u64 value, const char* text) {
    net_invite_t invite;
    memset(&invite, 0, sizeof invite);
    invite.from = net_id_make(NET_ID_STEAM, 1);
    invite.lobby.id = net_lobby_id_make(NET_ID_STEAM, value);
    memset(invite.lobby.text, 'z', sizeof invite.lobby.text);  // no NUL: the copy keeps 127 characters
    // The copy overwrites only the start of the text, so the letters after its NUL stay in the
    // record. "second" is therefore followed by a NUL and then more z's.
    if (text) strcpy(invite.lobby.text, text);
    // The record is a local, which works because the push copies its bytes into the event data
    // area.
    net_push_event(ctx, NET_EVENT_INVITE, 0, &invite, sizeof invite);
  };
  invite(10, "first");
  invite(11, nullptr);
  step();
  // The pointer is fetched once and used again after later steps, so it refers to a lasting record
  // that each new invitation overwrites.
  const net_lobby_t* join = net_pending_online_join();
  EXPECT_EQ(join->id.kind, (u32)NET_ID_STEAM);
  EXPECT_EQ(join->id.value, 11u);
  EXPECT_EQ(strlen(join->text), 127u);

  invite(12, "second");
  step();
  EXPECT_EQ(join->id.value, 12u);
  EXPECT_STREQ(join->text, "second");
  // The invitation held a 'z' at this index, and so did the text kept before it. Zero here shows
  // that the text is copied up to its NUL and the remainder cleared, not copied byte for byte.
  EXPECT_EQ(join->text[100], 0);  // the rest of the record is zero
  step();
  EXPECT_EQ(join->id.value, 12u);  // kept until the game clears it
}

TEST_F(NetTest, EventsAreDeliveredOnceWithTheCountOfTheTick) {
  event_recorder_t recorder;
  net_add_listener(event_recorder_t::listen, &recorder);
  net_push_event(ctx, 0, 0, nullptr, 0);
  net_push_event(ctx, 9, 0, nullptr, 0);
  step();
  step();
  // The listener is called on the empty second tick too, with a count of 0, and the two events of
  // the first tick are not handed over again.
  EXPECT_EQ(recorder.call_counts, (std::vector<i32>{2, 0}));
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events[1].type, 9u);
}
