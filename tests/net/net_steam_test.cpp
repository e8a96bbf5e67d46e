// The network module's Steam backend over the Steam stand-in's own lobby
// world, with the other users played by scripted clients in raw frames.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "lobby_peer.h"
#include "net/net.h"
#include "net/net_steam.h"
#include "temp_dir.h"

namespace {

// One event as a listener saw it, with a copy of its data.
struct seen_event_t {
  u32 type;
  u32 arg;
  u32 value;  // the u32 of events 3, 5, 12 and 13
  // Who this is depends on the type: the member who joined or left, the old owner in an owner
  // change, or the sender of a message.
  net_id_t id;
  net_id_t other;  // event 8: the new owner
  u32 reason;
  u8 channel;
  std::string bytes;  // event 16
};

// Copies what the tests need out of the event data during the call, so that it can still be
// examined many ticks later. The user pointer is the fixture's vector, and events are appended in
// the order of delivery.
void record_events(const net_event_t* events, i32 count, void* user) {
  auto* seen = (std::vector<seen_event_t>*)user;
  for (i32 i = 0; i < count; ++i) {
    const net_event_t& e = events[i];
    seen_event_t s = {};
    s.type = e.type;
    s.arg = e.arg;
    switch (e.type) {
      case NET_EVENT_LOBBY_RESULT:
      case NET_EVENT_LOBBY_CLOSED:
      case NET_EVENT_SESSION_RESULT:
      case NET_EVENT_SESSION_ENDED: memcpy(&s.value, e.data, 4); break;
      case NET_EVENT_MEMBER_JOINED:
      case NET_EVENT_SESSION_MEMBER_JOINED: s.id = ((const net_user_t*)e.data)->id; break;
      case NET_EVENT_MEMBER_LEFT:
      case NET_EVENT_SESSION_MEMBER_LEFT:
        s.id = ((const net_user_left_t*)e.data)->id;
        s.reason = ((const net_user_left_t*)e.data)->reason;
        break;
      case NET_EVENT_OWNER_CHANGED:
        s.id = ((const net_owner_change_t*)e.data)->old_owner;
        s.other = ((const net_owner_change_t*)e.data)->new_owner;
        break;
      case NET_EVENT_MESSAGE: {
        const net_message_t* m = (const net_message_t*)e.data;
        s.id = m->sender;
        s.channel = m->channel;
        // Built from pointer and size, so message bytes with the value 0 are kept.
        s.bytes.assign((const char*)m->data, m->size);
        break;
      }
      // The remaining types are recorded by type and argument alone; their other fields stay zero.
      default: break;
    }
    seen->push_back(s);
  }
}

class NetSteamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    steam_standin_settings_t s = {700010, nullptr, dir.root.c_str(), 0, nullptr, persona.c_str(), nullptr, nullptr, nullptr};
    steam_standin_configure(&s);
    ASSERT_TRUE(SteamAPI_Init());
    net_config_t config = {NET_BACKEND_STEAM};
    net_init(&config);
    // The cast of the backend pointer below is right only for this platform, so the test stops
    // here if another one was chosen.
    ASSERT_EQ(s_net->platform, NET_PLATFORM_STEAM);
    net_add_listener(record_events, &seen);
    holder = (net_steam_callbacks_t*)s_net->backend;
  }
  void TearDown() override {
    // The peers are destroyed while Steam and the network module are still running; both are then
    // shut down in the reverse order of their start.
    peers.clear();
    net_shutdown();
    SteamAPI_Shutdown();
    steam_standin_settings_t none = {700010, nullptr, dir.root.c_str(), 0, nullptr, nullptr, nullptr, nullptr, nullptr};
    steam_standin_configure(&none);
  }

  // One application tick: Steam's callbacks, then the network frame step.
  void tick(i32 n = 1) {
    for (i32 i = 0; i < n; ++i) {
      // The order matters: the callbacks put records into the holder's pending list, and the frame
      // step after them works that list off in the same tick.
      SteamAPI_RunCallbacks();
      net_frame_step(s_net, 1.0f / 60.0f);
    }
  }
  u64 own() const { return SteamAPI_ISteamUser_GetSteamID(net_steam_user()); }
  u64 lobby() const { return s_net->lobby.id.value; }
  // Returns the first match at or after `from`, or null. The pointer leads into `seen`, so it must
  // not be used after the vector is cleared or a further tick may have appended to it.
  const seen_event_t* find(u32 type, size_t from = 0) const {
    for (size_t i = from; i < seen.size(); ++i) {
      if (seen[i].type == type) return &seen[i];
    }
    return nullptr;
  }
  size_t count(u32 type) const {
    size_t n = 0;
    for (const seen_event_t& s : seen) n += s.type == type;
    return n;
  }

  lobby_peer_t* peer(const char* name) {
    // The peers are held by pointer, so the address returned here stays valid when the vector
    // grows.
    peers.emplace_back(new lobby_peer_t());
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(peers.back()->start(name));
    return peers.back().get();
  }

  void identify() {
    net_identify_t request = {};
    net_identify(&request);
    // The state is set by the test and not left to the game's code; the tick then brings it to
    // ready.
    s_net->net_state = NET_STATE_IDENTIFYING;
    tick();
  }

  // A lobby of ours with the session published and read back.
  void own_lobby_with_session(i32 limit = 6) {
    // Callers rely on the end state: lobby entered, session state in, the user as the only session
    // member. The ASSERTs end this helper alone, so after a failure the calling test still runs
    // on.
    identify();
    u8 payload[12] = {};
    const i32 type = 2;
    // The type goes to offset 0 and the member limit to offset 4; the word at offset 8 stays 0,
    // which means no attribute pairs.
    memcpy(payload, &type, 4);
    memcpy(payload + 4, &limit, 4);
    net_add_command_payload(s_net, NET_CMD_CREATE_LOBBY, payload, sizeof payload);
    s_net->lobby_state = NET_LOBBY_CREATING;
    // Two ticks, because the result of a creation arrives one tick after the command is carried
    // out.
    tick(2);
    ASSERT_EQ(s_net->lobby_state, NET_LOBBY_IN);
    net_publish_t publish = {1, 0, 0, nullptr};
    ASSERT_EQ(net_publish_session(&publish), 0);
    tick(3);
    ASSERT_EQ(s_net->session_state, NET_SESSION_IN);
  }

  // `p` enters our lobby and asks for the session.
  void join_session(lobby_peer_t* p) {
    // The lobby is entered before the request is sent, so the request comes from somebody who is
    // already a member. Nothing is waited for here: callers run some ticks before they look at the
    // session.
    p->send_raw(lobby_join(1, lobby()));
    const u8 request[2] = {1, 0};
    p->send_raw(lobby_send(own(), 9, 8, std::string((const char*)request, 2)));
  }

  temp_dir_t dir;
  std::string persona = "Tester with a persona name of forty chars";
  std::vector<seen_event_t> seen;
  std::vector<std::unique_ptr<lobby_peer_t>> peers;
  // Borrowed from the network module, which the fixture shuts down; it is not freed here.
  net_steam_callbacks_t* holder = nullptr;
};

TEST_F(NetSteamTest, IdentifyGivesTheSteamIdAndTheNameCutTo31Characters) {
  identify();
  ASSERT_NE(find(NET_EVENT_IDENTIFIED), nullptr);
  EXPECT_EQ(s_net->own_id.kind, NET_ID_STEAM);
  EXPECT_EQ(s_net->own_id.value, 0x0110000100000001ull);
  // With the fixture's persona the stored name is "Tester with a persona name of f".
  EXPECT_EQ(std::string(s_net->own_name), persona.substr(0, 31));
  EXPECT_EQ(s_net->net_state, NET_STATE_READY);
}

TEST_F(NetSteamTest, ACreatedLobbyWritesTheOwnerKeysAndItsAttributesBeforeItsEvent) {
  identify();
  // Shows three rules at once: of two pairs with the same key the later one wins, so "_s3" becomes
  // 9, and the keys 8 and -1 lie outside 0 to 7 and are passed over.
  const i32 pairs[][2] = {{3, 7}, {3, 9}, {8, 1}, {-1, 4}};
  u8 payload[12 + sizeof pairs] = {};
  const i32 header[3] = {3, 4, 4};  // lobby type 3 asks for a private lobby
  memcpy(payload, header, sizeof header);
  memcpy(payload + 12, pairs, sizeof pairs);
  net_add_command_payload(s_net, NET_CMD_CREATE_LOBBY, payload, sizeof payload);
  tick();
  EXPECT_EQ(find(NET_EVENT_LOBBY_RESULT), nullptr);  // the result comes a tick later
  tick();
  const seen_event_t* entered = find(NET_EVENT_LOBBY_RESULT);
  ASSERT_NE(entered, nullptr);
  EXPECT_EQ(entered->arg, 0u);
  char text[17];
  snprintf(text, sizeof text, "%016llx", (unsigned long long)lobby());
  EXPECT_STREQ(s_net->lobby.text, text);
  EXPECT_EQ(s_net->member_count, 1);
  EXPECT_TRUE(net_id_equal(&s_net->owner_id, &s_net->own_id));
  tick();  // the echo of the keys
  ISteamMatchmaking* mm = net_steam_matchmaking();
  snprintf(text, sizeof text, "%016llx", (unsigned long long)own());
  EXPECT_STREQ(SteamAPI_ISteamMatchmaking_GetLobbyData(mm, lobby(), "_owner_id"), text);
  // The lobby data carry the whole persona name, although own_name holds just its first 31
  // characters.
  EXPECT_EQ(std::string(SteamAPI_ISteamMatchmaking_GetLobbyData(mm, lobby(), "_owner_name")), persona);
  EXPECT_STREQ(SteamAPI_ISteamMatchmaking_GetLobbyData(mm, lobby(), "_s3"), "9");
  // Steam returns an empty string for a key that is not set, so this covers both a key nobody gave
  // and the two out of range.
  for (const char* absent : {"_s0", "_s8", "_s-1"}) EXPECT_STREQ(SteamAPI_ISteamMatchmaking_GetLobbyData(mm, lobby(), absent), "");
  std::string world;
  steam_standin_local_world_dump(&world);
  EXPECT_NE(world.find("type 0 "), std::string::npos) << world;
}

TEST_F(NetSteamTest, JoinFailuresGiveTheirCodes) {
  identify();
  lobby_peer_t* host = peer("host");
  host->send_raw(lobby_create(1, LOBBY_TYPE_PUBLIC, 1));
  ASSERT_NE(host->wait_for(LOBBY_S_CREATED), nullptr);
  // The lobby was created for one member, and the host already fills it.
  const u64 full = LOBBY_LOBBY_BASE | 1;
  lobby_peer_t* other = peer("other");
  other->send_raw(lobby_create(2, LOBBY_TYPE_PRIVATE, 4));
  ASSERT_NE(other->wait_for(LOBBY_S_CREATED), nullptr);
  const u64 private_lobby = LOBBY_LOBBY_BASE | 2;
  struct case_t {
    u64 lobby;
    u32 code;
  };
  const case_t cases[] = {{full, NET_LOBBY_FULL},
                          {LOBBY_LOBBY_BASE | 99, NET_LOBBY_MISSING},
                          {private_lobby, NET_LOBBY_FAILED}};
  for (const case_t& c : cases) {
    seen.clear();
    net_join_t join = {net_lobby_id_make(NET_ID_STEAM, c.lobby), nullptr};
    // The join is accepted for processing in each case; the refusal comes through the event. A
    // failed join leaves the lobby state idle, from which the next case can start.
    ASSERT_EQ(net_join_lobby(&join), 0);
    tick(2);
    const seen_event_t* result = find(NET_EVENT_LOBBY_RESULT);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->arg, NET_ARG_FAILED);
    EXPECT_EQ(result->value, c.code);
    EXPECT_EQ(s_net->lobby_state, NET_LOBBY_IDLE);
  }
}

TEST_F(NetSteamTest, ASessionGrowsByRequestsToTheOwnerAndShrinksWhenAMemberGoes) {
  own_lobby_with_session();
  // The owner's own place in the session raises no event, though it is counted in session_count.
  EXPECT_EQ(count(NET_EVENT_SESSION_MEMBER_JOINED), 0u);
  EXPECT_EQ(s_net->session_count, 1);
  lobby_peer_t* a = peer("a");
  lobby_peer_t* b = peer("b");
  seen.clear();
  join_session(a);
  join_session(b);  // two requests in one tick: both end up listed
  tick(4);
  ASSERT_EQ(count(NET_EVENT_MEMBER_JOINED), 2u);
  ASSERT_EQ(count(NET_EVENT_SESSION_MEMBER_JOINED), 2u);
  // The second request must be added to the record the first one produced, not to the one last
  // read back, or one of the two members would be lost.
  ASSERT_EQ(holder->session_record.member_count, 3);
  // Members follow the order of their requests, behind the owner at index 0.
  EXPECT_EQ(holder->session_record.member_ids[1], a->id);
  EXPECT_EQ(holder->session_record.member_ids[2], b->id);
  EXPECT_EQ(s_net->session_count, 3);

  // A broadcast reaches both peers and comes back to the owner in the same tick.
  seen.clear();
  // An identity of zeros addresses everybody in the session.
  net_id_t everyone = {};
  net_add_send(s_net, &everyone, 1, 4, "all", 3);
  tick();
  ASSERT_EQ(count(NET_EVENT_MESSAGE), 1u);
  EXPECT_EQ(find(NET_EVENT_MESSAGE)->id.value, own());
  EXPECT_NE(a->wait_for(LOBBY_S_MESSAGE), nullptr);
  EXPECT_NE(b->wait_for(LOBBY_S_MESSAGE), nullptr);

  // A member's messages arrive as events 16; one of 9,000 bytes is dropped and counted.
  seen.clear();
  a->send_raw(lobby_send(own(), 1, 5, "ab") + lobby_send(own(), 9, 2, "c") + lobby_send(own(), 9, 5, std::string(9000, 'x')) +
              lobby_send(own(), 9, 5, "d"));
  tick();
  // Channels are read in ascending order and not by arrival: "c" on channel 2 comes before "ab",
  // which was sent first on channel 5. Within channel 5 the order is kept, with the dropped
  // message simply missing between "ab" and "d".
  ASSERT_EQ(count(NET_EVENT_MESSAGE), 3u);
  EXPECT_EQ(seen[0].channel, 2);
  EXPECT_EQ(seen[0].bytes, "c");
  EXPECT_EQ(seen[1].bytes, "ab");
  EXPECT_EQ(seen[2].bytes, "d");
  EXPECT_EQ(holder->oversized_messages, 1u);

  // b goes away: its lobby departure takes it out of the session.
  seen.clear();
  // Index 1 is b, the second peer created. The object stays in the vector after stop, so its id
  // can still be compared below.
  peers[1]->stop();
  tick(3);
  const seen_event_t* left = find(NET_EVENT_SESSION_MEMBER_LEFT);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->id.value, b->id);
  EXPECT_EQ(left->reason, NET_DISCONNECTED);
  EXPECT_EQ(holder->session_record.member_count, 2);
  EXPECT_EQ(s_net->member_count, 2);
}

TEST_F(NetSteamTest, AMemberJoinsTheOwnersSessionAndSeesTheOwnerLeave) {
  identify();
  lobby_peer_t* host = peer("host");
  host->send_raw(lobby_create(1, LOBBY_TYPE_PUBLIC, 4));
  ASSERT_NE(host->wait_for(LOBBY_S_CREATED), nullptr);
  const u64 lobby_id = LOBBY_LOBBY_BASE | 1;
  char session[128];
  // The fields are the version, the session's parameter, the member count and the ids. The
  // parameter reaches session_param as soon as the lobby is entered, before the session is joined.
  net_session_record_t record = {1, 1, 1, {host->id}};
  net_steam_format_session_info(&record, session);
  host->send_raw(lobby_set_data(lobby_id, "_p2p_session_info", session));
  net_join_t join = {net_lobby_id_make(NET_ID_STEAM, lobby_id), nullptr};
  ASSERT_EQ(net_join_lobby(&join), 0);
  tick(2);
  ASSERT_EQ(s_net->lobby_state, NET_LOBBY_IN);
  EXPECT_EQ(s_net->owner_id.value, host->id);
  EXPECT_EQ(s_net->session_param, 1u);

  // The join request goes to the owner on channel 8; the owner's record that lists us makes the session ready.
  net_add_command(s_net, NET_CMD_JOIN_SESSION, 8);
  s_net->session_state = NET_SESSION_JOINING;
  tick();
  const lobby_received_t* request = host->wait_for(LOBBY_S_MESSAGE);
  ASSERT_NE(request, nullptr);
  lobby_reader_t r = request->reader();
  // The frame starts with the sender's id, followed by the same two words that join_session passes
  // to lobby_send, 9 and channel 8.
  EXPECT_EQ(lobby_get_u64(&r), own());
  EXPECT_EQ(lobby_get_u32(&r), 9u);
  EXPECT_EQ(lobby_get_u32(&r), 8u);
  // A higher version with two ids, the user's among them: this is the owner's answer to the
  // request.
  record = {2, 1, 2, {host->id, own()}};
  net_steam_format_session_info(&record, session);
  host->send_raw(lobby_set_data(lobby_id, "_p2p_session_info", session));
  seen.clear();
  tick();
  ASSERT_NE(find(NET_EVENT_SESSION_RESULT), nullptr);
  EXPECT_EQ(find(NET_EVENT_SESSION_RESULT)->arg, 0u);
  EXPECT_EQ(s_net->session_state, NET_SESSION_IN);
  EXPECT_EQ(count(NET_EVENT_SESSION_MEMBER_JOINED), 0u);  // the owner was in the record read on entering

  // The owner leaves: first its departure, a tick later the lobby is ours.
  seen.clear();
  host->send_raw(lobby_u64_request(LOBBY_C_LEAVE, lobby_id));
  tick();
  ASSERT_NE(find(NET_EVENT_MEMBER_LEFT), nullptr);
  // The change of owner is not expected in the same tick as the departure, so listeners see the
  // member go before they hear of a new owner.
  EXPECT_EQ(find(NET_EVENT_OWNER_CHANGED), nullptr);
  tick();
  const seen_event_t* change = find(NET_EVENT_OWNER_CHANGED);
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(change->id.value, host->id);
  EXPECT_EQ(change->other.value, own());
  EXPECT_TRUE(net_is_lobby_owner());
  // One more tick lets the new owner's key be written and come back before it is read from the
  // lobby data.
  tick();
  char text[17];
  snprintf(text, sizeof text, "%016llx", (unsigned long long)own());
  EXPECT_STREQ(SteamAPI_ISteamMatchmaking_GetLobbyData(net_steam_matchmaking(), lobby_id, "_owner_id"), text);
}

TEST_F(NetSteamTest, The65thPendingRecordOfATickIsDroppedWithOneLine) {
  identify();
  // Two more than the 64 records that fit, so that a log line for each dropped record would show
  // as two lines instead of one.
  for (int i = 0; i < 66; ++i) {
    lobby_peer_t* p = peer("crowd");
    p->send_raw(lobby_create(1, LOBBY_TYPE_PUBLIC, 2));
    const lobby_received_t* created = p->wait_for(LOBBY_S_CREATED);
    ASSERT_NE(created, nullptr);
    lobby_reader_t r = created->reader();
    // The fields have to be read in order: a u64 and a u32 are passed over to reach the new
    // lobby's id.
    lobby_get_u64(&r);
    lobby_get_u32(&r);
    p->send_raw(lobby_u64_request(LOBBY_C_INVITE, lobby_get_u64(&r)));  // each invitation raises a request
  }
  testing::internal::CaptureStderr();
  // Just the callbacks run, without the frame step, so the full pending list can be seen before
  // the step empties it.
  SteamAPI_RunCallbacks();
  std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_EQ(holder->pending_count, NET_STEAM_PENDING_CAPACITY);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  net_frame_step(s_net, 1.0f / 60.0f);
  EXPECT_EQ(holder->pending_count, 0);
}

TEST_F(NetSteamTest, AFullSessionRecordAcceptsNobodyMore) {
  own_lobby_with_session(16);
  lobby_peer_t* late = peer("late");
  late->send_raw(lobby_join(1, lobby()));
  tick(2);
  ASSERT_EQ(s_net->member_count, 2);
  // The late peer is already in the lobby, so a missing place in the record is what keeps it out.
  // Index 0 is left as it is, and the loop fills the other places with made-up ids.
  net_session_record_t full = holder->session_record;
  full.member_count = NET_SESSION_MEMBER_CAPACITY;
  for (i32 i = 1; i < NET_SESSION_MEMBER_CAPACITY; ++i) full.member_ids[i] = 0x0110000100FF0000ull | (u32)i;
  holder->session_record = full;
  // Both copies are set alike, so a changed version in the written one could only come from
  // accepting the request.
  holder->written_record = full;
  const u8 request[2] = {1, 0};
  late->send_raw(lobby_send(own(), 9, 8, std::string((const char*)request, 2)));
  tick(3);
  EXPECT_EQ(holder->written_record.version, full.version);  // nothing was written
  EXPECT_EQ(count(NET_EVENT_SESSION_MEMBER_JOINED), 0u);
}

TEST_F(NetSteamTest, WaitingMessagesAboveOneTicksEventRoomArriveOverLaterTicksInOrder) {
  own_lobby_with_session();
  lobby_peer_t* a = peer("a");
  join_session(a);
  tick(4);
  ASSERT_EQ(holder->session_record.member_count, 2);
  std::string frames;
  for (int i = 0; i < 300; ++i) {
    std::string bytes(1000, 'm');
    // The first four bytes of each message hold its number, which the loop at the end uses to
    // prove the order.
    memcpy(&bytes[0], &i, sizeof i);
    frames += lobby_send(own(), 9, 5, bytes);
  }
  a->send_raw(frames);
  seen.clear();
  std::vector<size_t> per_tick;
  for (int t = 0; t < 6; ++t) {
    size_t before = count(NET_EVENT_MESSAGE);
    tick();
    per_tick.push_back(count(NET_EVENT_MESSAGE) - before);
  }
  ASSERT_EQ(count(NET_EVENT_MESSAGE), 300u);
  // With room for 128 events in a tick, 300 messages need at least three ticks: 128, 128 and 44.
  // Six are run.
  EXPECT_LE(per_tick[0], 128u);
  EXPECT_GT(per_tick[1], 0u);
  int expected = 0;
  for (const seen_event_t& s : seen) {
    if (s.type != NET_EVENT_MESSAGE) continue;
    int n;
    memcpy(&n, s.bytes.data(), sizeof n);
    EXPECT_EQ(n, expected++);
  }
}

// Messages of one session member: `n` of one byte on `channel`.
std::string tiny_messages(u64 to, u32 channel, int n) {
  std::string frames;
  // The byte repeats after 256 messages; the tests that use this count messages and do not read
  // them.
  for (int i = 0; i < n; ++i) frames += lobby_send(to, 1, channel, std::string(1, (char)i));
  return frames;
}

TEST_F(NetSteamTest, ABacklogOnChannelZeroLeavesEveryLaterChannelItsShareOfATick) {
  own_lobby_with_session();
  lobby_peer_t* a = peer("a");
  join_session(a);
  tick(4);
  a->send_raw(tiny_messages(own(), 0, 1000) + tiny_messages(own(), 5, 3) + tiny_messages(own(), 7, 20));
  seen.clear();
  tick();
  size_t per_channel[8] = {};
  // Events that are not messages have channel 0 here and add 0, so they do not disturb that
  // channel's count.
  for (const seen_event_t& e : seen) per_channel[e.channel] += e.type == NET_EVENT_MESSAGE;
  EXPECT_EQ(per_channel[5], 3u);
  EXPECT_EQ(per_channel[7], 16u);  // its share; the room left goes to the channels in order
  // The tick is filled to the last event. With room for 128, channel 0 gets 128 - 3 - 16 = 109,
  // its own share and what the others left over.
  EXPECT_EQ(per_channel[0] + per_channel[5] + per_channel[7], (size_t)NET_EVENT_CAPACITY);
  // 1,000 + 3 + 20 messages were sent. After a first tick of 128, the 895 left fit into seven more
  // ticks, so ten are enough.
  tick(10);
  EXPECT_EQ(count(NET_EVENT_MESSAGE), 1023u);  // the rest of both backlogs in later ticks
}

TEST_F(NetSteamTest, AMemberThatLetsMoreWaitThanItsQueueHoldsIsCutOffWhileTheOthersGoOn) {
  own_lobby_with_session();
  lobby_peer_t* flooder = peer("flooder");
  lobby_peer_t* player = peer("player");
  join_session(flooder);
  join_session(player);
  tick(4);
  // Counts the messages of one sender since `seen` was last cleared, comparing by Steam id.
  auto from = [&](const lobby_peer_t* p) {
    size_t n = 0;
    for (const seen_event_t& e : seen) n += e.type == NET_EVENT_MESSAGE && e.id.value == p->id;
    return n;
  };
  flooder->send_raw(tiny_messages(own(), 5, 100));
  tick(2);
  EXPECT_EQ(from(flooder), 100u);  // a burst the queue holds arrives whole
  seen.clear();
  flooder->send_raw(tiny_messages(own(), 0, 5000));
  player->send_raw(tiny_messages(own(), 5, 2));
  tick(2);
  flooder->send_raw(tiny_messages(own(), 5, 10));
  player->send_raw(tiny_messages(own(), 5, 2));
  tick(60);
  // Being cut off loses everything: neither a part of the 5,000 nor the ten sent afterwards
  // arrive, while the other member's two pairs of messages do.
  EXPECT_EQ(from(flooder), 0u);
  EXPECT_EQ(from(player), 4u);
}

// A peer's lobby with the owner keys a lister checks, and `extra` data keys.
u64 peer_lobby(lobby_peer_t* p, u64 call, u32 type, i32 limit, const std::vector<std::pair<std::string, std::string>>& extra,
               bool owner_keys = true) {
  p->send_raw(lobby_create(call, type, limit));
  const lobby_received_t* created = p->wait_for(LOBBY_S_CREATED);
  // A return value of 0 means that the lobby was not created.
  if (!created) return 0;
  lobby_reader_t r = created->reader();
  lobby_get_u64(&r);
  lobby_get_u32(&r);
  const u64 id = lobby_get_u64(&r);
  char owner[17];
  snprintf(owner, sizeof owner, "%016llx", (unsigned long long)p->id);
  // The keys can be set only now, because the lobby's id comes with the answer. The owner key is
  // the peer's id as 16 hex digits.
  if (owner_keys) p->send_raw(lobby_set_data(id, "_owner_id", owner) + lobby_set_data(id, "_owner_name", "peer"));
  for (const auto& [key, value] : extra) p->send_raw(lobby_set_data(id, key, value));
  return id;
}

TEST_F(NetSteamTest, ListsKeepLobbiesWithValidOwnerKeysRoomAndPassingFilters) {
  identify();
  lobby_peer_t* a = peer("a");
  lobby_peer_t* b = peer("b");
  lobby_peer_t* c = peer("c");
  lobby_peer_t* d = peer("d");
  const u64 listed = peer_lobby(a, 1, LOBBY_TYPE_PUBLIC, 4, {{"_s3", "5"}});
  // A limit of one is used up by the lobby's owner.
  peer_lobby(b, 1, LOBBY_TYPE_PUBLIC, 1, {{"_s3", "5"}});          // full
  peer_lobby(c, 1, LOBBY_TYPE_PUBLIC, 4, {{"_s3", "5"}}, false);   // no owner keys
  const u64 other = peer_lobby(d, 1, LOBBY_TYPE_PUBLIC, 4, {{"_s3", "x"}});  // an attribute that is no number
  struct case_t {
    std::vector<net_steam_filter_t> filters;
    std::vector<u64> lobbies;
  };
  // A filter is a key number, a value and a comparison. {3, 5, 0} keeps the lobby whose "_s3" is 5
  // and drops the one with "x". {9, 5, 3} changes nothing, although the same value and comparison
  // on key 3 leave no lobby at all.
  const case_t cases[] = {
      {{}, {listed, other}},
      {{{3, 5, 0}}, {listed}},
      {{{3, 5, 3}}, {}},
      {{{3, 5, 6}}, {}},  // an unknown comparison never holds
      {{{9, 5, 3}}, {listed, other}},  // a key number beyond 7 is passed over
  };
  for (const case_t& k : cases) {
    std::vector<u8> payload(8 + 12 * k.filters.size());
    const i32 n = (i32)k.filters.size();
    memcpy(&payload[4], &n, 4);
    // Without filters the payload is exactly 8 bytes, so there is no element 8 whose address could
    // be taken.
    if (n) memcpy(&payload[8], k.filters.data(), 12 * k.filters.size());
    net_add_command_payload(s_net, NET_CMD_SEARCH_LOBBIES, payload.data(), (i32)payload.size());
    seen.clear();
    tick(2);
    ASSERT_NE(find(NET_EVENT_LOBBY_LIST), nullptr);
    // Asserted before the loop, which indexes the list up to the expected count.
    ASSERT_EQ(s_net->lobby_list_count, k.lobbies.size());
    for (size_t i = 0; i < k.lobbies.size(); ++i) {
      EXPECT_EQ(s_net->lobby_list[i].lobby.value, k.lobbies[i]);
      EXPECT_STREQ(s_net->lobby_list[i].owner_name, "peer");
      EXPECT_EQ(s_net->lobby_list[i].member_limit, 4);
    }
  }
  EXPECT_EQ(s_net->lobby_list[0].owner.value, a->id);
}

TEST_F(NetSteamTest, AFriendsOnlySearchAsksEachFriendsLobbyInTurn) {
  identify();
  lobby_peer_t* a = peer("a");
  lobby_peer_t* b = peer("b");
  peer("in no lobby");
  const u64 first = peer_lobby(a, 1, LOBBY_TYPE_FRIENDS, 4, {});
  const u64 second = peer_lobby(b, 1, LOBBY_TYPE_FRIENDS, 4, {});
  tick();
  // The first word set to 1 restricts the search to friends; the filter count behind it is 0.
  const u8 search[8] = {1};
  net_add_command_payload(s_net, NET_CMD_SEARCH_LOBBIES, search, sizeof search);
  seen.clear();
  tick();
  // The friend who is in no lobby is not counted. After the first tick the request under way is
  // the one with index 0, and the other lobby is still to be asked for.
  EXPECT_EQ(holder->friend_lobby_count, 2);
  EXPECT_EQ(holder->friend_lobby_requested, 0);
  tick(4);
  ASSERT_NE(find(NET_EVENT_LOBBY_LIST), nullptr);
  ASSERT_EQ(s_net->lobby_list_count, 2u);
  EXPECT_EQ(s_net->lobby_list[0].lobby.value, first);
  EXPECT_EQ(s_net->lobby_list[1].lobby.value, second);
  // The working list is given up once the result has been delivered.
  EXPECT_EQ(holder->friend_lobbies, nullptr);
}

TEST_F(NetSteamTest, FriendsInvitationsAndTheSessionCommandsOfTheWrongParty) {
  identify();
  lobby_peer_t* a = peer("Alfred with a persona name of forty chars!");
  peer("");
  steam_standin_local_user_add("[unknown]");
  tick();
  net_add_command(s_net, NET_CMD_LIST_FRIENDS, 8);
  tick();
  ASSERT_EQ(s_net->friends_count, 2u);  // "[unknown]" is left out
  EXPECT_EQ(s_net->friends[0].id.value, a->id);
  // A friend's name is cut to 31 characters like the user's own.
  EXPECT_EQ(std::string(s_net->friends[0].name), std::string("Alfred with a persona name of forty chars!").substr(0, 31));

  // An invitation to a lobby of a's.
  const u64 lobby_id = peer_lobby(a, 1, LOBBY_TYPE_PRIVATE, 4, {});
  a->send_raw(lobby_u64_request(LOBBY_C_INVITE, lobby_id));
  seen.clear();
  tick();
  const seen_event_t* invited = find(NET_EVENT_INVITE);
  ASSERT_NE(invited, nullptr);
  EXPECT_EQ(net_pending_online_join()->id.value, lobby_id);
  EXPECT_STREQ(net_pending_online_join()->text, "");

  // Joined there: publishing is the owner's, and the owner's join request is refused at once.
  net_join_t join = {net_lobby_id_make(NET_ID_STEAM, lobby_id), nullptr};
  ASSERT_EQ(net_join_lobby(&join), 0);
  tick(2);
  ASSERT_EQ(s_net->lobby_state, NET_LOBBY_IN);
  net_publish_t publish = {1, 0, 0, nullptr};
  // Returning 0 does not mean that the session was published: the refusal of a member who is not
  // the owner comes with the next tick as a failed session result.
  ASSERT_EQ(net_publish_session(&publish), 0);
  seen.clear();
  tick();
  ASSERT_NE(find(NET_EVENT_SESSION_RESULT), nullptr);
  EXPECT_EQ(find(NET_EVENT_SESSION_RESULT)->arg, NET_ARG_FAILED);
  EXPECT_EQ(find(NET_EVENT_SESSION_RESULT)->value, NET_SESSION_FAILED);
  EXPECT_EQ(s_net->session_state, NET_SESSION_IDLE);

  // Leaving: event 2 and every state word back at the start.
  net_add_command(s_net, NET_CMD_LEAVE_LOBBY, 8);
  seen.clear();
  tick();
  EXPECT_NE(find(NET_EVENT_LEFT_LOBBY), nullptr);
  EXPECT_EQ(s_net->lobby_state, NET_LOBBY_NONE);
  // Asks Steam itself, to show that the lobby was really left and not just forgotten by the
  // module.
  EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(net_steam_matchmaking(), lobby_id), 0);
  EXPECT_EQ(holder->session_record.version, 0u);
}

TEST_F(NetSteamTest, ClosingTheOwnersLobbyMakesItUnjoinableAndReportsItsCode) {
  own_lobby_with_session();
  // The id is copied before closing, because lobby() reads whatever the module holds at the time
  // of the call.
  const u64 closed = lobby();
  const u8 code[4] = {7, 0, 0, 0};
  net_add_command_payload(s_net, NET_CMD_CLOSE_LOBBY, code, sizeof code);
  seen.clear();
  tick();
  const seen_event_t* event = find(NET_EVENT_LOBBY_CLOSED);
  ASSERT_NE(event, nullptr);
  // The bytes 7, 0, 0, 0 are the little-endian u32 7, returned unchanged in the event.
  EXPECT_EQ(event->value, 7u);
  EXPECT_EQ(s_net->lobby_state, NET_LOBBY_IDLE);
  EXPECT_EQ(s_net->session_state, NET_SESSION_IDLE);
  lobby_peer_t* late = peer("late");
  late->send_raw(lobby_join(1, closed));
  const lobby_received_t* enter = late->wait_for(LOBBY_S_ENTER);
  ASSERT_NE(enter, nullptr);
  lobby_reader_t r = enter->reader();
  lobby_get_u64(&r);
  lobby_get_u64(&r);
  EXPECT_EQ(lobby_get_u32(&r), (u32)LOBBY_ENTER_MISSING);  // the owner was its only member
}

// ---- the session record's text ------------------------------------------------

TEST(NetSteamKeysTest, SessionInfoTextsReadAsTheirRules) {
  struct case_t {
    const char* text;
    bool ok;
    i32 member_count;  // what `out` holds afterwards (-99: untouched)
  };
  const std::string long_text(200, '1');
  // A failure may come before or after the output is written. "1 1 2" with one id fails untouched,
  // but with "zz" as second id the count 2 is already stored, so `out` must not be used after
  // false. A doubled space makes an empty field, which is no number; "12x" is read up to the x; a
  // count of -1 is accepted and reads no ids.
  const case_t cases[] = {
      {"1 1 1 0110000100000001", true, 1},
      {"0 0 0", true, 0},
      {"1 1 2 0110000100000001", false, -99},
      {"1 1 1 0110000100000001 extra", true, 1},
      {"1  1 0", false, -99},
      {"5 1 -1", true, -1},
      {"1 1 17 1 2 3 4 5 6 7 8 9 a b c d e f 10 11", false, -99},
      {"1 1 2 0110000100000001 zz", false, 2},
      {"12x 1 0", true, 0},
      {"", false, -99},
      {"1 1", false, -99},
      {long_text.c_str(), false, -99},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.text);
    net_session_record_t out = {};
    out.member_count = -99;
    EXPECT_EQ(net_steam_parse_session_info(c.text, &out), c.ok);
    EXPECT_EQ(out.member_count, c.member_count);
  }
  // The text "1 1 0" has two spaces itself. Cutting two from the 63 adds 61 and gives 63 spaces;
  // cutting one gives 64, a token too many.
  std::string spaces(63, ' ');
  net_session_record_t out = {};
  EXPECT_TRUE(net_steam_parse_session_info(("1 1 0" + spaces.substr(2)).c_str(), &out));  // 63 spaces: 64 tokens
  EXPECT_FALSE(net_steam_parse_session_info(("1 1 0" + spaces.substr(1)).c_str(), &out));  // a 64th space
}

TEST(NetSteamKeysTest, RecordsWriteAsTextAndEightMembersAreCutAt127Characters) {
  net_session_record_t one = {1, 1, 1, {0x0110000100000001ull}};
  char text[128];
  net_steam_format_session_info(&one, text);
  EXPECT_STREQ(text, "1 1 1 0110000100000001");
  net_session_record_t back = {};
  EXPECT_TRUE(net_steam_parse_session_info(text, &back));
  EXPECT_EQ(back.member_ids[0], one.member_ids[0]);

  net_session_record_t cleared = {};
  net_steam_format_session_info(&cleared, text);
  EXPECT_STREQ(text, "0 0 0");

  net_session_record_t eight = {1, 1, 8, {}};
  for (i32 i = 0; i < 8; ++i) eight.member_ids[i] = 0x0110000100000000ull | (u32)(i + 1);
  net_steam_format_session_info(&eight, text);
  // The full text would have 5 + 8 * 17 = 141 characters. "1 1 8" and seven ids take 5 + 7 * 17 =
  // 124, which leaves three of the 127 for the eighth id: a space and "01".
  EXPECT_EQ(strlen(text), 127u);
  EXPECT_TRUE(net_steam_parse_session_info(text, &back));
  EXPECT_EQ(back.member_count, 8);
  // The shortened id still parses, so the text reads back with eight members, the last of them as
  // 1.
  EXPECT_EQ(back.member_ids[7], 0x01ull);
}

TEST(NetSteamIdTest, ValidityAndLobbyTests) {
  // From the top, a Steam id has 8 bits of universe, 4 of account type, 20 of instance and 32 of
  // account number. This one is universe 1, type 1, instance 1, account 1.
  EXPECT_TRUE(net_steam_id_valid(0x0110000100000001ull));
  EXPECT_FALSE(net_steam_id_valid(0x0110000100000000ull));  // account 0
  EXPECT_FALSE(net_steam_id_valid(0x0110000200000001ull));  // instance 2
  EXPECT_FALSE(net_steam_id_valid(0));
  // Account 1, but with universe, type and instance all 0.
  EXPECT_FALSE(net_steam_id_valid(1));
  EXPECT_TRUE(net_steam_id_valid(0x0184000000000001ull));
  // Type 8 is a chat, and the instance bits 0x40000 mark the chat as a lobby; the next value has
  // the same type without that bit.
  EXPECT_TRUE(net_steam_id_is_lobby(0x0184000000000001ull));
  EXPECT_FALSE(net_steam_id_is_lobby(0x0180000000000001ull));  // no lobby flag
  EXPECT_FALSE(net_steam_id_is_lobby(0x0110000100000001ull));
}

}  // namespace
