// The Steam stand-in's lobbies and peer messages, in this process's own
// world and through steam_lobby_service, with other users played in raw frames.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lobby_core.h"
#include "lobby_peer.h"
#include "steam_standin.h"
#include "temp_dir.h"

namespace {

const AppId_t k_app = 700010;

ISteamUser* user() { return (ISteamUser*)SteamInternal_FindOrCreateUserInterface(SteamAPI_GetHSteamUser(), STEAMUSER_INTERFACE_VERSION); }
ISteamFriends* friends() {
  return (ISteamFriends*)SteamInternal_FindOrCreateUserInterface(SteamAPI_GetHSteamUser(), STEAMFRIENDS_INTERFACE_VERSION);
}
ISteamMatchmaking* matchmaking() {
  return (ISteamMatchmaking*)SteamInternal_FindOrCreateUserInterface(SteamAPI_GetHSteamUser(),
                                                                     STEAMMATCHMAKING_INTERFACE_VERSION);
}
ISteamNetworkingMessages* messages() {
  return (ISteamNetworkingMessages*)SteamInternal_FindOrCreateUserInterface(SteamAPI_GetHSteamUser(),
                                                                            STEAMNETWORKINGMESSAGES_INTERFACE_VERSION);
}
uint64_t own() { return SteamAPI_ISteamUser_GetSteamID(user()); }

double s_test_now = 1000.0;
double test_clock() { return s_test_now; }

// Every callback of the lobby world that reached this client, in order.
struct seen_t {
  int32_t id;
  std::string payload;
  template <typename T>
  const T& as() const {
    return *(const T*)payload.data();
  }
};

struct callback_log_t {
  CCallbackBase objects[5] = {};
  std::vector<seen_t> seen;

  static void run(CCallbackBase* self, void* param) {
    callback_log_t* log = (callback_log_t*)self->user;
    static const uint32_t k_sizes[] = {sizeof(LobbyChatUpdate_t), sizeof(LobbyDataUpdate_t),
                                       sizeof(SteamNetworkingMessagesSessionRequest_t),
                                       sizeof(SteamNetworkingMessagesSessionFailed_t), sizeof(GameLobbyJoinRequested_t)};
    uint32_t index = (uint32_t)(self - log->objects);
    log->seen.push_back({self->m_iCallback, std::string((const char*)param, k_sizes[index])});
  }

  void start() {
    static const int32_t k_ids[] = {LobbyChatUpdate_t::k_iCallback, LobbyDataUpdate_t::k_iCallback,
                                    SteamNetworkingMessagesSessionRequest_t::k_iCallback,
                                    SteamNetworkingMessagesSessionFailed_t::k_iCallback,
                                    GameLobbyJoinRequested_t::k_iCallback};
    for (int i = 0; i < 5; ++i) {
      objects[i].run = run;
      objects[i].user = this;
      SteamAPI_RegisterCallback(&objects[i], k_ids[i]);
    }
  }
  void stop() {
    for (CCallbackBase& o : objects) SteamAPI_UnregisterCallback(&o);
  }

  // The first callback of `id` from index `from` on that `match` accepts, or null.
  const seen_t* find(int32_t id, const std::function<bool(const seen_t&)>& match = nullptr, size_t from = 0) const {
    for (size_t i = from; i < seen.size(); ++i) {
      if (seen[i].id == id && (!match || match(seen[i]))) return &seen[i];
    }
    return nullptr;
  }
  size_t count(int32_t id) const {
    size_t n = 0;
    for (const seen_t& s : seen) n += s.id == id;
    return n;
  }
};

// A call-result object that keeps the result it was handed.
struct result_t {
  CCallbackBase base = {};
  bool ran = false;
  std::string payload;

  static void run(CCallbackBase* self, void* param) {
    result_t* r = (result_t*)self->user;
    r->ran = true;
    uint32_t size = self->m_iCallback == LobbyCreated_t::k_iCallback ? sizeof(LobbyCreated_t)
                    : self->m_iCallback == LobbyEnter_t::k_iCallback ? sizeof(LobbyEnter_t)
                                                                      : sizeof(LobbyMatchList_t);
    r->payload.assign((const char*)param, size);
  }
  void follow(SteamAPICall_t call, int32_t id) {
    base.run = run;
    base.user = this;
    base.m_iCallback = id;
    SteamAPI_RegisterCallResult(&base, call);
  }
  template <typename T>
  const T& as() const {
    return *(const T*)payload.data();
  }
};

bool pump_until(const std::function<bool()>& condition, double seconds = 20) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    SteamAPI_RunCallbacks();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void configure(const std::string& folder, const char* service, const char* persona = nullptr, const char* faults = nullptr,
               const char* password = nullptr, const char* ice = nullptr) {
  steam_standin_settings_t s = {k_app, nullptr, folder.c_str(), 0, service, persona, faults, password, ice};
  steam_standin_configure(&s);
}

SteamNetworkingIdentity identity_of(uint64_t id) {
  SteamNetworkingIdentity identity = {};
  identity.m_eType = k_ESteamNetworkingIdentityType_SteamID;
  identity.m_cbSize = 8;
  identity.m_steamID64 = id;
  return identity;
}

// Every message waiting on `channel` as text, released.
std::vector<std::string> receive_all(int32_t channel) {
  std::vector<std::string> out;
  SteamNetworkingMessage_t* m = nullptr;
  while (SteamAPI_ISteamNetworkingMessages_ReceiveMessagesOnChannel(messages(), channel, &m, 1) == 1) {
    out.emplace_back((const char*)m->m_pData, (size_t)m->m_cbSize);
    m->m_pfnRelease(m);
  }
  return out;
}

// A public lobby of ours that each of `peers` joins, so that peer messages
// pass between us; its id.
uint64_t lobby_with(const std::vector<lobby_peer_t*>& peers) {
  result_t created;
  created.follow(SteamAPI_ISteamMatchmaking_CreateLobby(matchmaking(), k_ELobbyTypePublic, 8), LobbyCreated_t::k_iCallback);
  EXPECT_TRUE(pump_until([&] { return created.ran; }));
  const uint64_t lobby = created.ran ? created.as<LobbyCreated_t>().m_ulSteamIDLobby : 0;
  for (lobby_peer_t* p : peers) {
    p->send_raw(lobby_join(1, lobby));
    EXPECT_NE(p->wait_for(LOBBY_S_ENTER), nullptr);
  }
  return lobby;
}

// ---- both forms -------------------------------------------------------------------------

class SteamLobbyTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    s_test_now = 1000.0;
    steam_standin_set_clock(test_clock);
    std::string port;
    if (GetParam()) {
      ASSERT_TRUE(service.start());
      port = std::to_string(service.port);
    }
    configure(dir.root, port.c_str(), "Tester");
    ASSERT_TRUE(SteamAPI_Init());
    ASSERT_EQ(steam_standin_lobby_connected(), GetParam());
    log.start();
  }
  void TearDown() override {
    log.stop();
    SteamAPI_Shutdown();
    service.stop();
    configure(dir.root, nullptr);
    steam_standin_set_clock(nullptr);
  }
  uint16_t port() const { return GetParam() ? service.port : 0; }

  // A lobby of ours, created and entered.
  uint64_t create_lobby(int32_t type, int32_t limit) {
    result_t created;
    created.follow(SteamAPI_ISteamMatchmaking_CreateLobby(matchmaking(), type, limit), LobbyCreated_t::k_iCallback);
    EXPECT_TRUE(pump_until([&] { return created.ran; }));
    EXPECT_EQ(created.as<LobbyCreated_t>().m_eResult, k_EResultOK);
    return created.ran ? created.as<LobbyCreated_t>().m_ulSteamIDLobby : 0;
  }

  // The enter response a peer gets for `lobby`.
  uint32_t peer_join(lobby_peer_t* peer, uint64_t lobby, const std::string& password = "") {
    peer->send_raw(lobby_join(77, lobby, password));
    const lobby_received_t* enter = peer->wait_for(LOBBY_S_ENTER);
    if (!enter) return 0;
    lobby_reader_t r = enter->reader();
    lobby_get_u64(&r);
    lobby_get_u64(&r);
    return lobby_get_u32(&r);
  }

  temp_dir_t dir;
  lobby_service_process_t service;
  callback_log_t log;
};

INSTANTIATE_TEST_SUITE_P(Forms, SteamLobbyTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Service" : "InProcess"; });

TEST_P(SteamLobbyTest, UsersHaveIdsOfTheirConnectionAndTheirPersonas) {
  lobby_peer_t peer;
  ASSERT_TRUE(peer.start("", port()));
  EXPECT_TRUE(lobby_is_user_id(own()));
  EXPECT_EQ(own() & 0xFFFFFFFF00000000ull, 0x0110000100000000ull);
  EXPECT_NE(peer.id, own());
  if (!GetParam()) {
    EXPECT_EQ(own(), 0x0110000100000001ull);
  }
  EXPECT_STREQ(SteamAPI_ISteamFriends_GetFriendPersonaName(friends(), own()), "Tester");
  ASSERT_TRUE(pump_until([] { return SteamAPI_ISteamFriends_GetFriendCount(friends(), k_EFriendFlagImmediate) == 1; }));
  EXPECT_EQ(SteamAPI_ISteamFriends_GetFriendByIndex(friends(), 0, k_EFriendFlagImmediate), peer.id);
  EXPECT_EQ(SteamAPI_ISteamFriends_GetFriendPersonaName(friends(), peer.id),
            "Player " + std::to_string((uint32_t)peer.id));
  EXPECT_STREQ(SteamAPI_ISteamFriends_GetFriendPersonaName(friends(), 0x0110000100FFFFFFull), "[unknown]");
}

// Each case: the lobby we make, what happens to it, and what a peer's join answers.
TEST_P(SteamLobbyTest, JoinsAnswerByTypeLimitJoinableAndInvitation) {
  struct case_t {
    const char* name;
    int32_t type;
    int32_t limit;
    bool unjoinable;
    bool invite;
    uint32_t response;
  };
  const case_t cases[] = {
      {"public", k_ELobbyTypePublic, 4, false, false, k_EChatRoomEnterResponseSuccess},
      {"friends only", k_ELobbyTypeFriendsOnly, 4, false, false, k_EChatRoomEnterResponseSuccess},
      {"full", k_ELobbyTypePublic, 1, false, false, k_EChatRoomEnterResponseFull},
      {"limit 0 held to 1", k_ELobbyTypePublic, 0, false, false, k_EChatRoomEnterResponseFull},
      {"private uninvited", k_ELobbyTypePrivate, 4, false, false, k_EChatRoomEnterResponseNotAllowed},
      {"private invited", k_ELobbyTypePrivate, 4, false, true, k_EChatRoomEnterResponseSuccess},
      {"unjoinable", k_ELobbyTypePublic, 4, true, false, k_EChatRoomEnterResponseNotAllowed},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    lobby_peer_t peer;
    ASSERT_TRUE(peer.start("guest", port()));
    uint64_t lobby = create_lobby(c.type, c.limit);
    ASSERT_TRUE(lobby_is_lobby_id(lobby));
    EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetLobbyOwner(matchmaking(), lobby), own());
    EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetLobbyMemberLimit(matchmaking(), lobby), c.limit < 1 ? 1 : c.limit);
    if (c.unjoinable) {
      ASSERT_TRUE(SteamAPI_ISteamMatchmaking_SetLobbyJoinable(matchmaking(), lobby, false));
      ASSERT_TRUE(pump_until([&] { return log.find(LobbyDataUpdate_t::k_iCallback) != nullptr; }));
    }
    if (c.invite) {
      SteamAPI_ISteamFriends_ActivateGameOverlayInviteDialog(friends(), lobby);
      const lobby_received_t* invited = peer.wait_for(LOBBY_S_INVITED);
      ASSERT_NE(invited, nullptr);
      lobby_reader_t r = invited->reader();
      EXPECT_EQ(lobby_get_u64(&r), lobby);
      EXPECT_EQ(lobby_get_u64(&r), own());
    }
    EXPECT_EQ(peer_join(&peer, lobby), c.response);
    if (c.response == k_EChatRoomEnterResponseSuccess) {
      ASSERT_TRUE(pump_until([&] { return SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(matchmaking(), lobby) == 2; }));
      const seen_t* entered = log.find(LobbyChatUpdate_t::k_iCallback);
      ASSERT_NE(entered, nullptr);
      EXPECT_EQ(entered->as<LobbyChatUpdate_t>().m_ulSteamIDUserChanged, peer.id);
      EXPECT_EQ(entered->as<LobbyChatUpdate_t>().m_rgfChatMemberStateChange, k_EChatMemberStateChangeEntered);
      EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetLobbyMemberByIndex(matchmaking(), lobby, 1), peer.id);
      peer.send_raw(lobby_u64_request(LOBBY_C_LEAVE, lobby));
      ASSERT_TRUE(pump_until([&] {
        return log.find(LobbyChatUpdate_t::k_iCallback, [](const seen_t& s) {
                 return s.as<LobbyChatUpdate_t>().m_rgfChatMemberStateChange == k_EChatMemberStateChangeLeft;
               }) != nullptr;
      }));
      EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(matchmaking(), lobby), 1);
    }
    EXPECT_EQ(peer_join(&peer, 0x0184000000FFFFFFull), k_EChatRoomEnterResponseDoesntExist);
    SteamAPI_ISteamMatchmaking_LeaveLobby(matchmaking(), lobby);
    EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(matchmaking(), lobby), 0);
    log.seen.clear();
  }
}

// Our lobby carries the password of our setting: only a peer that presents
// it sees the lobby listed and gets in. Our own lists and joins present it
// to the lobbies of others.
TEST_P(SteamLobbyTest, AJoinPasswordAdmitsAndListsOnlyThoseWhoPresentIt) {
  SteamAPI_Shutdown();
  const std::string where = GetParam() ? "127.0.0.1:" + std::to_string(service.port) : "";
  configure(dir.root, where.c_str(), "Tester", nullptr, "open sesame");
  ASSERT_TRUE(SteamAPI_Init());
  ASSERT_EQ(steam_standin_lobby_connected(), GetParam());
  const uint64_t ours = create_lobby(k_ELobbyTypePublic, 8);
  struct case_t {
    const char* password;
    uint32_t listed;
    uint32_t response;
  };
  const case_t cases[] = {
      {"", 0, k_EChatRoomEnterResponseNotAllowed},
      {"open sesamE", 0, k_EChatRoomEnterResponseNotAllowed},
      {"open", 0, k_EChatRoomEnterResponseNotAllowed},
      {"open sesame!", 0, k_EChatRoomEnterResponseNotAllowed},
      {"open sesame", 1, k_EChatRoomEnterResponseSuccess},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.password);
    lobby_peer_t peer;
    ASSERT_TRUE(peer.start("guest", port()));
    peer.send_raw(lobby_list(9, {}, c.password));
    const lobby_received_t* list = peer.wait_for(LOBBY_S_LIST);
    ASSERT_NE(list, nullptr);
    lobby_reader_t r = list->reader();
    lobby_get_u64(&r);
    EXPECT_EQ(lobby_get_u32(&r), c.listed);
    EXPECT_EQ(peer_join(&peer, ours, c.password), c.response);
  }
  SteamAPI_ISteamMatchmaking_LeaveLobby(matchmaking(), ours);

  // Two lobbies of others: ours presents its password to each.
  lobby_peer_t same, other;
  ASSERT_TRUE(same.start("same", port()));
  ASSERT_TRUE(other.start("other", port()));
  auto made = [](lobby_peer_t* p, const std::string& password) {
    p->send_raw(lobby_create(1, LOBBY_TYPE_PUBLIC, 4, password));
    if (!p->wait_for(LOBBY_S_CREATED)) return (uint64_t)0;
    lobby_reader_t r = p->last.reader();
    lobby_get_u64(&r);
    lobby_get_u32(&r);
    return lobby_get_u64(&r);
  };
  const uint64_t shared = made(&same, "open sesame"), foreign = made(&other, "another");
  result_t listed;
  listed.follow(SteamAPI_ISteamMatchmaking_RequestLobbyList(matchmaking()), LobbyMatchList_t::k_iCallback);
  ASSERT_TRUE(pump_until([&] { return listed.ran; }));
  ASSERT_EQ(listed.as<LobbyMatchList_t>().m_nLobbiesMatching, 1u);
  EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetLobbyByIndex(matchmaking(), 0), shared);
  for (const auto& [lobby, response] : {std::pair{foreign, (uint32_t)k_EChatRoomEnterResponseNotAllowed},
                                        std::pair{shared, (uint32_t)k_EChatRoomEnterResponseSuccess}}) {
    result_t entered;
    entered.follow(SteamAPI_ISteamMatchmaking_JoinLobby(matchmaking(), lobby), LobbyEnter_t::k_iCallback);
    ASSERT_TRUE(pump_until([&] { return entered.ran; }));
    EXPECT_EQ(entered.as<LobbyEnter_t>().m_EChatRoomEnterResponse, response);
  }
}

TEST_P(SteamLobbyTest, ListsHoldPublicJoinableLobbiesPassingTheFiltersOldestFirst) {
  lobby_peer_t a, b, c;
  ASSERT_TRUE(a.start("a", port()));
  ASSERT_TRUE(b.start("b", port()));
  ASSERT_TRUE(c.start("c", port()));
  a.send_raw(lobby_create(1, LOBBY_TYPE_PUBLIC, 4));
  ASSERT_NE(a.wait_for(LOBBY_S_CREATED), nullptr);
  lobby_reader_t r = a.last.reader();
  lobby_get_u64(&r);
  lobby_get_u32(&r);
  const uint64_t first = lobby_get_u64(&r);
  a.send_raw(lobby_set_data(first, "_s3", "5"));
  b.send_raw(lobby_create(2, LOBBY_TYPE_PRIVATE, 4));
  ASSERT_NE(b.wait_for(LOBBY_S_CREATED), nullptr);
  c.send_raw(lobby_create(3, LOBBY_TYPE_PUBLIC, 4));
  ASSERT_NE(c.wait_for(LOBBY_S_CREATED), nullptr);
  r = c.last.reader();
  lobby_get_u64(&r);
  lobby_get_u32(&r);
  const uint64_t third = lobby_get_u64(&r);
  c.send_raw(lobby_set_data(third, "_s3", "7"));
  ASSERT_NE(c.wait_for(LOBBY_S_DATA), nullptr);

  struct case_t {
    std::vector<std::pair<int32_t, int32_t>> filters;  // {value, comparison} on "_s3"
    std::vector<uint64_t> listed;
  };
  const case_t cases[] = {
      {{}, {first, third}},
      {{{5, k_ELobbyComparisonEqual}}, {first}},
      {{{5, k_ELobbyComparisonGreaterThan}}, {third}},
      {{{7, k_ELobbyComparisonEqualToOrLessThan}}, {first, third}},
      {{{7, k_ELobbyComparisonNotEqual}}, {first}},
      {{{5, k_ELobbyComparisonEqualToOrGreaterThan}, {7, k_ELobbyComparisonLessThan}}, {first}},
  };
  for (const case_t& k : cases) {
    for (auto [value, comparison] : k.filters) {
      SteamAPI_ISteamMatchmaking_AddRequestLobbyListNumericalFilter(matchmaking(), "_s3", value, comparison);
    }
    result_t list;
    list.follow(SteamAPI_ISteamMatchmaking_RequestLobbyList(matchmaking()), LobbyMatchList_t::k_iCallback);
    ASSERT_TRUE(pump_until([&] { return list.ran; }));
    ASSERT_EQ(list.as<LobbyMatchList_t>().m_nLobbiesMatching, k.listed.size());
    for (size_t i = 0; i < k.listed.size(); ++i) {
      EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetLobbyByIndex(matchmaking(), (int32_t)i), k.listed[i]);
    }
  }
  // The listed lobbies' data and counts are there for the getters.
  EXPECT_STREQ(SteamAPI_ISteamMatchmaking_GetLobbyData(matchmaking(), first, "_s3"), "5");
  EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(matchmaking(), first), 1);
  EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetLobbyMemberLimit(matchmaking(), first), 4);

  // Joining a listed lobby: its owner is the peer.
  result_t enter;
  enter.follow(SteamAPI_ISteamMatchmaking_JoinLobby(matchmaking(), first), LobbyEnter_t::k_iCallback);
  ASSERT_TRUE(pump_until([&] { return enter.ran; }));
  EXPECT_EQ(enter.as<LobbyEnter_t>().m_EChatRoomEnterResponse, k_EChatRoomEnterResponseSuccess);
  EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetLobbyOwner(matchmaking(), first), a.id);
  EXPECT_FALSE(SteamAPI_ISteamMatchmaking_SetLobbyData(matchmaking(), first, "k", "v"));  // not the owner
}

TEST_P(SteamLobbyTest, AResultRunsOnlyForItsHandleAndNeverInItsCallsTick) {
  result_t created, dropped;
  SteamAPICall_t call = SteamAPI_ISteamMatchmaking_CreateLobby(matchmaking(), k_ELobbyTypePublic, 2);
  SteamAPICall_t other = SteamAPI_ISteamMatchmaking_JoinLobby(matchmaking(), 0x0184000000FFFFFFull);
  ASSERT_NE(call, 0u);
  ASSERT_NE(other, 0u);
  ASSERT_NE(call, other);
  created.follow(call, LobbyCreated_t::k_iCallback);
  dropped.follow(other, LobbyEnter_t::k_iCallback);
  SteamAPI_UnregisterCallResult(&dropped.base, other);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(created.ran);  // the world may have answered; the tick of the call is not over
  ASSERT_TRUE(pump_until([&] { return created.ran; }));
  EXPECT_TRUE(lobby_is_lobby_id(created.as<LobbyCreated_t>().m_ulSteamIDLobby));
  for (int i = 0; i < 20; ++i) SteamAPI_RunCallbacks();
  EXPECT_FALSE(dropped.ran);
}

TEST_P(SteamLobbyTest, OwnerDataIsEchoedToEveryMemberACallbackRunLater) {
  lobby_peer_t peer;
  ASSERT_TRUE(peer.start("guest", port()));
  const uint64_t lobby = create_lobby(k_ELobbyTypePublic, 4);
  ASSERT_EQ(peer_join(&peer, lobby), k_EChatRoomEnterResponseSuccess);
  ASSERT_TRUE(pump_until([&] { return SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(matchmaking(), lobby) == 2; }));
  log.seen.clear();

  ASSERT_TRUE(SteamAPI_ISteamMatchmaking_SetLobbyData(matchmaking(), lobby, "_owner_name", "Tester"));
  EXPECT_STREQ(SteamAPI_ISteamMatchmaking_GetLobbyData(matchmaking(), lobby, "_owner_name"), "");
  EXPECT_EQ(log.count(LobbyDataUpdate_t::k_iCallback), 0u);
  ASSERT_TRUE(pump_until([&] { return log.count(LobbyDataUpdate_t::k_iCallback) == 1; }));
  const LobbyDataUpdate_t& update = log.find(LobbyDataUpdate_t::k_iCallback)->as<LobbyDataUpdate_t>();
  EXPECT_EQ(update.m_ulSteamIDLobby, lobby);
  EXPECT_EQ(update.m_ulSteamIDMember, lobby);
  EXPECT_EQ(update.m_bSuccess, 1);
  EXPECT_STREQ(SteamAPI_ISteamMatchmaking_GetLobbyData(matchmaking(), lobby, "_owner_name"), "Tester");
  EXPECT_NE(peer.wait_for(LOBBY_S_DATA), nullptr);

  // The limits: keys of 1-255 bytes, values up to 8,192 bytes, 64 keys.
  EXPECT_FALSE(SteamAPI_ISteamMatchmaking_SetLobbyData(matchmaking(), lobby, std::string(256, 'k').c_str(), "v"));
  EXPECT_FALSE(SteamAPI_ISteamMatchmaking_SetLobbyData(matchmaking(), lobby, "", "v"));
  EXPECT_FALSE(SteamAPI_ISteamMatchmaking_SetLobbyData(matchmaking(), lobby, "k", std::string(8193, 'v').c_str()));
  EXPECT_TRUE(SteamAPI_ISteamMatchmaking_SetLobbyData(matchmaking(), lobby, std::string(255, 'k').c_str(),
                                                      std::string(8192, 'v').c_str()));
  for (int i = 2; i < 64; ++i) {
    ASSERT_TRUE(SteamAPI_ISteamMatchmaking_SetLobbyData(matchmaking(), lobby, ("key" + std::to_string(i)).c_str(), "1"));
  }
  ASSERT_TRUE(pump_until([&] { return log.count(LobbyDataUpdate_t::k_iCallback) == 64; }));
  EXPECT_FALSE(SteamAPI_ISteamMatchmaking_SetLobbyData(matchmaking(), lobby, "one more", "1"));
  EXPECT_TRUE(SteamAPI_ISteamMatchmaking_SetLobbyData(matchmaking(), lobby, "key2", "2"));  // a known key
}

TEST_P(SteamLobbyTest, ADepartedOwnersLobbyPassesToTheEarliestMemberACallbackRunAfterItsDeparture) {
  lobby_peer_t host, late;
  ASSERT_TRUE(host.start("host", port()));
  ASSERT_TRUE(late.start("late", port()));
  host.send_raw(lobby_create(1, LOBBY_TYPE_PUBLIC, 4));
  ASSERT_NE(host.wait_for(LOBBY_S_CREATED), nullptr);
  lobby_reader_t r = host.last.reader();
  lobby_get_u64(&r);
  lobby_get_u32(&r);
  const uint64_t lobby = lobby_get_u64(&r);
  result_t enter;
  enter.follow(SteamAPI_ISteamMatchmaking_JoinLobby(matchmaking(), lobby), LobbyEnter_t::k_iCallback);
  ASSERT_TRUE(pump_until([&] { return enter.ran; }));
  ASSERT_EQ(peer_join(&late, lobby), k_EChatRoomEnterResponseSuccess);
  ASSERT_TRUE(pump_until([&] { return SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(matchmaking(), lobby) == 3; }));
  log.seen.clear();

  host.send_raw(lobby_u64_request(LOBBY_C_LEAVE, lobby));
  ASSERT_TRUE(pump_until([&] { return log.find(LobbyChatUpdate_t::k_iCallback) != nullptr; }));
  EXPECT_EQ(log.find(LobbyChatUpdate_t::k_iCallback)->as<LobbyChatUpdate_t>().m_ulSteamIDUserChanged, host.id);
  EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetLobbyOwner(matchmaking(), lobby), host.id);
  EXPECT_EQ(log.count(LobbyDataUpdate_t::k_iCallback), 0u);
  ASSERT_TRUE(pump_until([&] { return log.count(LobbyDataUpdate_t::k_iCallback) == 1; }));
  EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetLobbyOwner(matchmaking(), lobby), own());
  EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(matchmaking(), lobby), 2);
}

TEST_P(SteamLobbyTest, MessagesOfAnUnopenedSessionAreHeldAndRaiseARequestEachSecond) {
  lobby_peer_t stranger, friend_peer;
  ASSERT_TRUE(stranger.start("stranger", port()));
  ASSERT_TRUE(friend_peer.start("friend", port()));
  lobby_with({&stranger, &friend_peer});
  for (int i = 0; i < 3; ++i) stranger.send_raw(lobby_send(own(), 9, 4, "m" + std::to_string(i)));
  ASSERT_TRUE(pump_until([&] { return log.count(SteamNetworkingMessagesSessionRequest_t::k_iCallback) == 1; }));
  const auto& request = log.find(SteamNetworkingMessagesSessionRequest_t::k_iCallback)->as<SteamNetworkingMessagesSessionRequest_t>();
  EXPECT_EQ(request.m_identityRemote.m_eType, k_ESteamNetworkingIdentityType_SteamID);
  EXPECT_EQ(request.m_identityRemote.m_steamID64, stranger.id);
  EXPECT_TRUE(receive_all(4).empty());

  s_test_now += 0.5;
  stranger.send_raw(lobby_send(own(), 9, 4, "m3"));
  for (int i = 0; i < 50; ++i) SteamAPI_RunCallbacks();
  EXPECT_EQ(log.count(SteamNetworkingMessagesSessionRequest_t::k_iCallback), 1u);
  s_test_now += 0.5;
  stranger.send_raw(lobby_send(own(), 9, 4, "m4"));
  ASSERT_TRUE(pump_until([&] { return log.count(SteamNetworkingMessagesSessionRequest_t::k_iCallback) == 2; }));

  SteamNetworkingIdentity id = identity_of(stranger.id);
  ASSERT_TRUE(SteamAPI_ISteamNetworkingMessages_AcceptSessionWithUser(messages(), &id));
  EXPECT_EQ(receive_all(4), (std::vector<std::string>{"m0", "m1", "m2", "m3", "m4"}));

  // Sending first opens the session: no request, the answer comes through.
  SteamNetworkingIdentity to = identity_of(friend_peer.id);
  EXPECT_EQ(SteamAPI_ISteamNetworkingMessages_SendMessageToUser(messages(), &to, "hi", 2, 1, 7), k_EResultOK);
  const lobby_received_t* got = friend_peer.wait_for(LOBBY_S_MESSAGE);
  ASSERT_NE(got, nullptr);
  friend_peer.send_raw(lobby_send(own(), 1, 7, "hello"));
  std::vector<std::string> answers;
  ASSERT_TRUE(pump_until([&] {
    answers = receive_all(7);
    return !answers.empty();
  }));
  EXPECT_EQ(answers, std::vector<std::string>{"hello"});
  EXPECT_EQ(log.count(SteamNetworkingMessagesSessionRequest_t::k_iCallback), 2u);

  // Refused sends: flags other than 1 and 9, channels beyond 8, more than 64 KiB.
  std::string big(64 * 1024 + 1, 'x');
  EXPECT_EQ(SteamAPI_ISteamNetworkingMessages_SendMessageToUser(messages(), &to, "x", 1, 3, 1), k_EResultInvalidParam);
  EXPECT_EQ(SteamAPI_ISteamNetworkingMessages_SendMessageToUser(messages(), &to, "x", 1, 9, 9), k_EResultInvalidParam);
  EXPECT_EQ(SteamAPI_ISteamNetworkingMessages_SendMessageToUser(messages(), &to, big.data(), (uint32_t)big.size(), 9, 1),
            k_EResultInvalidParam);
  EXPECT_EQ(SteamAPI_ISteamNetworkingMessages_SendMessageToUser(messages(), &to, big.data(), 64 * 1024, 9, 8),
            k_EResultOK);
}

TEST_P(SteamLobbyTest, AtMost64MessagesAreHeldForAnUnopenedSession) {
  lobby_peer_t stranger;
  ASSERT_TRUE(stranger.start("stranger", port()));
  lobby_with({&stranger});
  for (int i = 0; i < 70; ++i) stranger.send_raw(lobby_send(own(), 9, 2, std::to_string(i)));
  stranger.send_raw(lobby_send(0x0110000100FFFFFFull, 9, 2, "to nobody"));
  stranger.send_raw(lobby_u64_request(LOBBY_C_REQUEST_DATA, 0x0184000000FFFFFFull));
  ASSERT_NE(stranger.wait_for(LOBBY_S_DATA), nullptr);  // everything before it has reached us too
  ASSERT_TRUE(pump_until([&] { return log.count(SteamNetworkingMessagesSessionRequest_t::k_iCallback) == 1; }));
  for (int i = 0; i < 10; ++i) SteamAPI_RunCallbacks();
  SteamNetworkingIdentity id = identity_of(stranger.id);
  ASSERT_TRUE(SteamAPI_ISteamNetworkingMessages_AcceptSessionWithUser(messages(), &id));
  std::vector<std::string> got = receive_all(2);
  ASSERT_EQ(got.size(), 64u);
  EXPECT_EQ(got.front(), "0");
  EXPECT_EQ(got.back(), "63");
}

TEST_P(SteamLobbyTest, PeerMessagesPassWithinALobbyOrAnOpenSessionAndASenderOverItsBudgetIsCutOff) {
  lobby_peer_t member, stranger, watcher;
  ASSERT_TRUE(member.start("member", port()));
  ASSERT_TRUE(stranger.start("stranger", port()));
  ASSERT_TRUE(watcher.start("watcher", port()));
  const uint64_t lobby = lobby_with({&member});
  for (lobby_peer_t* p : {&member, &stranger}) {
    SteamNetworkingIdentity id = identity_of(p->id);
    ASSERT_TRUE(SteamAPI_ISteamNetworkingMessages_AcceptSessionWithUser(messages(), &id));
  }
  // The barrier after each: what came before it has reached us too.
  auto barrier = [&](lobby_peer_t* p) {
    p->send_raw(lobby_u64_request(LOBBY_C_REQUEST_DATA, lobby));
    ASSERT_NE(p->wait_for(LOBBY_S_DATA), nullptr);
    for (int i = 0; i < 10; ++i) SteamAPI_RunCallbacks();
  };
  stranger.send_raw(lobby_send(own(), 9, 4, "from a stranger"));
  member.send_raw(lobby_send(own(), 9, 4, "in the lobby"));
  barrier(&stranger);
  barrier(&member);
  EXPECT_EQ(receive_all(4), std::vector<std::string>{"in the lobby"});

  // Once a lobby held both, their session stays open when one leaves it.
  member.send_raw(lobby_u64_request(LOBBY_C_LEAVE, lobby));
  member.send_raw(lobby_send(own(), 9, 4, "after leaving"));
  barrier(&member);
  EXPECT_EQ(receive_all(4), std::vector<std::string>{"after leaving"});

  // Far more than a second's budget at once: the sender is cut off, and
  // everybody learns that it is gone. Not a message reached us.
  std::string flood;
  for (uint32_t i = 0; i < LOBBY_CORE_SEND_MESSAGES * 3; ++i) flood += lobby_send(watcher.id, 1, 0, "x");
  stranger.send_raw(flood);
  auto gone = [&] {
    watcher.poll_frames();
    return std::any_of(watcher.frames.begin(), watcher.frames.end(), [&](const lobby_received_t& f) {
      lobby_reader_t r = f.reader();
      return f.kind == LOBBY_S_USER_GONE && lobby_get_u64(&r) == stranger.id;
    });
  };
  ASSERT_TRUE(pump_until(gone));
  EXPECT_TRUE(std::none_of(watcher.frames.begin(), watcher.frames.end(),
                           [](const lobby_received_t& f) { return f.kind == LOBBY_S_MESSAGE; }));
}

// ---- through the service only -----------------------------------------------------------

class SteamLobbyServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    configure(dir.root, std::to_string(service.port).c_str());
    ASSERT_TRUE(SteamAPI_Init());
    ASSERT_TRUE(steam_standin_lobby_connected());
    log.start();
  }
  void TearDown() override {
    log.stop();
    SteamAPI_Shutdown();
    service.stop();
    configure(dir.root, nullptr);
  }
  temp_dir_t dir;
  lobby_service_process_t service;
  callback_log_t log;
};

TEST_F(SteamLobbyServiceTest, AKilledClientLeavesItsLobbyAndEndsItsSessionsWithinASecond) {
  result_t created;
  created.follow(SteamAPI_ISteamMatchmaking_CreateLobby(matchmaking(), k_ELobbyTypePublic, 4), LobbyCreated_t::k_iCallback);
  ASSERT_TRUE(pump_until([&] { return created.ran; }));
  const uint64_t lobby = created.as<LobbyCreated_t>().m_ulSteamIDLobby;
  const uint64_t me = own();

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    lobby_peer_t peer;
    if (!peer.start("doomed", service.port)) _exit(1);
    peer.send_raw(lobby_join(1, lobby));
    peer.wait_for(LOBBY_S_ENTER);
    peer.send_raw(lobby_send(me, 9, 4, "hello"));
    uint64_t id = peer.id;
    if (write(ready[1], &id, sizeof id) != sizeof id) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  uint64_t doomed = 0;
  ASSERT_EQ(read(ready[0], &doomed, sizeof doomed), (ssize_t)sizeof doomed);
  close(ready[0]);
  ASSERT_TRUE(pump_until([&] { return log.count(SteamNetworkingMessagesSessionRequest_t::k_iCallback) == 1; }));
  SteamNetworkingIdentity id = identity_of(doomed);
  ASSERT_TRUE(SteamAPI_ISteamNetworkingMessages_AcceptSessionWithUser(messages(), &id));
  ASSERT_EQ(SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(matchmaking(), lobby), 2);

  auto killed = std::chrono::steady_clock::now();
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(pump_until([&] {
    return log.find(LobbyChatUpdate_t::k_iCallback, [&](const seen_t& s) {
             const auto& u = s.as<LobbyChatUpdate_t>();
             return u.m_ulSteamIDUserChanged == doomed && u.m_rgfChatMemberStateChange == k_EChatMemberStateChangeDisconnected;
           }) && log.find(SteamNetworkingMessagesSessionFailed_t::k_iCallback);
  }));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count(), 1.0);
  EXPECT_EQ(log.find(SteamNetworkingMessagesSessionFailed_t::k_iCallback)
                ->as<SteamNetworkingMessagesSessionFailed_t>()
                .m_identityRemote.m_steamID64,
            doomed);
  EXPECT_EQ(SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(matchmaking(), lobby), 1);
}

TEST_F(SteamLobbyServiceTest, HostileFramesCloseTheirConnectionAndLeaveOtherLobbiesAsTheyWere) {
  result_t created;
  created.follow(SteamAPI_ISteamMatchmaking_CreateLobby(matchmaking(), k_ELobbyTypePrivate, 4), LobbyCreated_t::k_iCallback);
  ASSERT_TRUE(pump_until([&] { return created.ran; }));
  const uint64_t lobby = created.as<LobbyCreated_t>().m_ulSteamIDLobby;
  ASSERT_TRUE(SteamAPI_ISteamMatchmaking_SetLobbyData(matchmaking(), lobby, "_owner_name", "owner"));
  ASSERT_TRUE(pump_until([&] { return log.count(LobbyDataUpdate_t::k_iCallback) == 1; }));
  std::string before;
  steam_standin_known_lobbies_dump(&before);

  auto raw = [](std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); };
  std::string length_zero = raw({0, 0, 0, 0});
  std::string length_huge = raw({0, 0, 0x20, 0});
  std::string nul_key = lobby_set_data(lobby, std::string("a\0b", 3), "v");
  std::vector<lobby_filter_t> seventeen(17, {"_s1", 1, 0});
  const uint8_t another_token[LOBBY_TOKEN_SIZE] = {1, 2, 3};
  std::string with_another_token;
  lobby_frames_sign(lobby_create(1, 2, 4).data(), lobby_create(1, 2, 4).size(), another_token, &with_another_token);
  struct case_t {
    const char* name;
    std::string frames;
    bool greet;
    bool as_they_stand = false;  // sent without the user's token
  };
  const case_t cases[] = {
      {"a first frame that is no greeting", lobby_create(1, 2, 4), false},
      {"a request without the token", lobby_create(1, 2, 4), true, true},
      {"a request with another user's token", with_another_token, true, true},
      {"a token cut short", lobby_frame(LOBBY_C_LEAVE, [](lobby_writer_t* w) { lobby_put_u64(w, 1); }), true, true},
      {"a second greeting", lobby_hello("again"), true},
      {"an unknown kind", lobby_frame(200), true},
      {"a truncated create", lobby_frame(LOBBY_C_CREATE, [](lobby_writer_t* w) { lobby_put_u32(w, 1); }), true},
      {"bytes left over", lobby_frame(LOBBY_C_LEAVE, [&](lobby_writer_t* w) {
         lobby_put_u64(w, lobby);
         lobby_put_u8(w, 0);
       }), true},
      {"a lobby type of 3", lobby_create(1, 3, 4), true},
      {"a call handle of 0", lobby_join(0, lobby), true},
      {"a key holding a NUL", nul_key, true},
      {"a value above 8,192 bytes", lobby_set_data(lobby, "k", std::string(8193, 'v')), true},
      {"17 filters", lobby_list(1, seventeen), true},
      {"comparison 4", lobby_list(1, {{"_s1", 1, 4}}), true},
      {"send flags 3", lobby_send(0x0110000100000001ull, 3, 1, "x"), true},
      {"channel 9", lobby_send(0x0110000100000001ull, 9, 9, "x"), true},
      {"a message above 64 KiB", lobby_send(0x0110000100000001ull, 9, 1, std::string(65537, 'x')), true},
      {"a frame length of 0", length_zero, true},
      {"a frame length above 1 MiB", length_huge, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    lobby_peer_t hostile;
    if (c.greet) {
      ASSERT_TRUE(hostile.start("hostile", service.port));
    } else {
      hostile.remote = true;
      hostile.fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address = {};
      address.sin_family = AF_INET;
      address.sin_port = htons(service.port);
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ASSERT_EQ(connect(hostile.fd, (const sockaddr*)&address, sizeof address), 0);
    }
    // What it may try within the rules changes nothing of a lobby it does not own.
    hostile.send_raw(lobby_set_data(lobby, "_owner_name", "mine") + lobby_join(5, lobby) +
                     lobby_frame(LOBBY_C_SET_JOINABLE, [&](lobby_writer_t* w) {
                       lobby_put_u64(w, lobby);
                       lobby_put_u8(w, 0);
                     }) +
                     lobby_u64_request(LOBBY_C_LEAVE, lobby) + lobby_u64_request(LOBBY_C_INVITE, lobby));
    hostile.send_raw(c.frames, !c.as_they_stand);
    EXPECT_TRUE(hostile.closed_by_world());
  }
  log.seen.clear();
  ASSERT_TRUE(SteamAPI_ISteamMatchmaking_RequestLobbyData(matchmaking(), lobby));
  ASSERT_TRUE(pump_until([&] { return log.count(LobbyDataUpdate_t::k_iCallback) == 1; }));
  std::string after;
  steam_standin_known_lobbies_dump(&after);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(steam_standin_lobby_connected());
}

TEST_F(SteamLobbyServiceTest, ALostServiceEndsEveryOtherMemberAndEverySession) {
  lobby_peer_t peer;
  ASSERT_TRUE(peer.start("guest", service.port));
  result_t created;
  created.follow(SteamAPI_ISteamMatchmaking_CreateLobby(matchmaking(), k_ELobbyTypePublic, 4), LobbyCreated_t::k_iCallback);
  ASSERT_TRUE(pump_until([&] { return created.ran; }));
  const uint64_t lobby = created.as<LobbyCreated_t>().m_ulSteamIDLobby;
  peer.send_raw(lobby_join(1, lobby));
  ASSERT_TRUE(pump_until([&] { return SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(matchmaking(), lobby) == 2; }));
  SteamNetworkingIdentity to = identity_of(peer.id);
  ASSERT_EQ(SteamAPI_ISteamNetworkingMessages_SendMessageToUser(messages(), &to, "x", 1, 9, 4), k_EResultOK);
  log.seen.clear();

  service.stop();
  ASSERT_TRUE(pump_until([&] {
    return log.find(LobbyChatUpdate_t::k_iCallback) && log.find(SteamNetworkingMessagesSessionFailed_t::k_iCallback);
  }));
  const auto& left = log.find(LobbyChatUpdate_t::k_iCallback)->as<LobbyChatUpdate_t>();
  EXPECT_EQ(left.m_ulSteamIDUserChanged, peer.id);
  EXPECT_EQ(left.m_rgfChatMemberStateChange, k_EChatMemberStateChangeDisconnected);
  EXPECT_FALSE(steam_standin_lobby_connected());
  EXPECT_EQ(SteamAPI_ISteamMatchmaking_CreateLobby(matchmaking(), k_ELobbyTypePublic, 2), 0u);
}

TEST_F(SteamLobbyServiceTest, ConnectionsThatNeverGreetAreClosedWithinSecondsAndFreeTheirUserSlots) {
  std::vector<int> silent;
  for (int i = 0; i < LOBBY_CORE_USERS + 4; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(service.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, (const sockaddr*)&address, sizeof address), 0);
    silent.push_back(fd);
  }
  // Every one of them is closed, those that took a slot once their time is up.
  const auto opened = std::chrono::steady_clock::now();
  for (int fd : silent) {
    char byte;
    pollfd p = {fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 20000), 1);
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
    close(fd);
  }
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(), 1.0);
  lobby_peer_t late;
  EXPECT_TRUE(late.start("late", service.port));
  for (int i = 0; i < 10; ++i) SteamAPI_RunCallbacks();
  EXPECT_TRUE(steam_standin_lobby_connected());  // a greeted user stays
}

TEST(SteamLobbyStartTest, AnUnreachableServiceGivesOneLineAndTheProcesssOwnLobbies) {
  temp_dir_t dir;
  lobby_service_process_t service;
  ASSERT_TRUE(service.start());
  const std::string port = std::to_string(service.port);
  service.stop();  // nobody listens there now
  configure(dir.root, port.c_str());
  testing::internal::CaptureStderr();
  ASSERT_TRUE(SteamAPI_Init());
  std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_NE(lines.find(port), std::string::npos);
  EXPECT_FALSE(steam_standin_lobby_connected());
  EXPECT_EQ(own(), 0x0110000100000001ull);
  EXPECT_STREQ(SteamAPI_ISteamFriends_GetFriendPersonaName(friends(), own()), "Player 1");
  result_t created;
  created.follow(SteamAPI_ISteamMatchmaking_CreateLobby(matchmaking(), k_ELobbyTypePublic, 2), LobbyCreated_t::k_iCallback);
  EXPECT_TRUE(pump_until([&] { return created.ran; }));
  SteamAPI_Shutdown();
  configure(dir.root, nullptr);
}

// The service on the address --listen names, found by host and port; a
// setting that is neither a port nor host:port gives one line and the
// process's own lobbies.
TEST(SteamLobbyStartTest, TheServiceListensWhereToldAndClientsFindItByHostAndPort) {
  temp_dir_t dir;
  lobby_service_process_t service;
  ASSERT_TRUE(service.start({"--listen", "127.0.0.2:0"}));
  const std::string port = std::to_string(service.port);
  struct case_t {
    std::string setting;
    bool connected;
  };
  const case_t cases[] = {
      {"127.0.0.2:" + port, true},
      {"[127.0.0.2]:" + port, true},
      {"127.0.0.1:" + port, false},  // it listens on 127.0.0.2 alone
      {port, false},                 // a port alone is 127.0.0.1's
      {"127.0.0.2:", false},
      {"127.0.0.2:x" + port, false},
      {":" + port, false},
      {"127.0.0.2:70000", false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.setting);
    configure(dir.root, c.setting.c_str());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(SteamAPI_Init());
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(steam_standin_lobby_connected(), c.connected);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), c.connected ? 0 : 1) << lines;
    SteamAPI_Shutdown();
  }
  configure(dir.root, nullptr);

  for (std::vector<std::string> usage : std::vector<std::vector<std::string>>{
           {"--listen", "5"}, {"--listen", "127.0.0.1"}, {"--listen", "127.0.0.1:65536"}, {"--listen"},
           {"--listen", "127.0.0.1:0", "5"}, {"x"}}) {
    lobby_service_process_t refused;
    EXPECT_FALSE(refused.start(usage));
    EXPECT_EQ(refused.exit_code(), 2);
  }
  lobby_service_process_t unresolved;
  EXPECT_FALSE(unresolved.start({"--listen", "example.invalid:0"}));  // a numeric address only: no look-up
  EXPECT_EQ(unresolved.exit_code(), 1);
}

// ---- UDP paths --------------------------------------------------------------------------

// An ICE setting the client cannot use gives one line, never the setting
// itself (it holds the relay's password), and every message goes through the
// service; one it can use gives none.
TEST(SteamLobbyIceTest, AMalformedSettingGivesOneLineWithoutTheRelaysPassword) {
  temp_dir_t dir;
  lobby_service_process_t service;
  ASSERT_TRUE(service.start());
  const std::string where = "127.0.0.1:" + std::to_string(service.port);
  struct case_t {
    const char* setting;
    bool usable;
  };
  const case_t cases[] = {
      {"stun=127.0.0.1:9,turn=u:secret-word@127.0.0.1:3478,relay=only,host=127.0.0.1", true},
      {"turn=u:secret-word@relay.example:3478", false},  // numeric addresses only: no look-up
      {"turn=:secret-word@127.0.0.1:3478", false},
      {"turn=u:secret-word@127.0.0.1", false},
      {"stun=127.0.0.1:0", false},
      {"relay=only,stun=127.0.0.1:9", false},  // relay only, without a relay
      {"host=localhost,stun=127.0.0.1:9", false},
      {"secret-word", false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.setting);
    configure(dir.root, where.c_str(), nullptr, nullptr, nullptr, c.setting);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(SteamAPI_Init());
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(steam_standin_lobby_connected());
    EXPECT_EQ(lines.find("secret-word"), std::string::npos) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), c.usable ? 0 : 1) << lines;
    EXPECT_EQ(lines.find("STEAM_STANDIN_ICE is malformed") != std::string::npos, !c.usable) << lines;
    SteamAPI_Shutdown();
  }
  configure(dir.root, nullptr);
}

// A UDP socket on `address` and a free port, which *port names.
int udp_socket_on(const char* address, uint16_t* port) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, address, &a.sin_addr);
  socklen_t size = sizeof a;
  if (fd < 0 || bind(fd, (const sockaddr*)&a, sizeof a) != 0 || getsockname(fd, (sockaddr*)&a, &size) != 0) return -1;
  *port = ntohs(a.sin_port);
  return fd;
}

// How many datagrams wait on `fd`.
int datagrams_on(int fd) {
  int n = 0;
  uint8_t datagram[2048];
  while (recv(fd, datagram, sizeof datagram, 0) >= 0) ++n;
  return n;
}

// A peer in our lobby names candidates where the service saw it, elsewhere,
// on a relay we have none of and over TCP: all but the first are refused,
// with a line, and nothing reaches the place the others name. Ours reach
// the peer with the address the service sees us at. (The checks of a taken
// candidate, and the paths they open, are the test hosts' rows: on one
// machine the candidates of our interfaces never reach a loopback address.)
TEST(SteamLobbyIceTest, CandidatesWhereThePeerWasNotSeenAreRefusedAndNeverChecked) {
  temp_dir_t dir;
  lobby_service_process_t service;
  ASSERT_TRUE(service.start());
  uint16_t seen_port = 0, elsewhere_port = 0;
  const int seen = udp_socket_on("127.0.0.1", &seen_port), elsewhere = udp_socket_on("127.0.0.2", &elsewhere_port);
  ASSERT_GE(seen, 0);
  ASSERT_GE(elsewhere, 0);
  uint16_t stun_port = 0;
  const int stun = udp_socket_on("127.0.0.1", &stun_port);  // a STUN server that never answers
  const std::string ice = "stun=127.0.0.1:" + std::to_string(stun_port);
  configure(dir.root, ("127.0.0.1:" + std::to_string(service.port)).c_str(), "Tester", nullptr, nullptr, ice.c_str());
  ASSERT_TRUE(SteamAPI_Init());
  ASSERT_TRUE(steam_standin_lobby_connected());
  lobby_peer_t peer;
  ASSERT_TRUE(peer.start("hostile", service.port));
  lobby_with({&peer});
  peer.send_raw(lobby_send(own(), 1, 1, "hello"));  // its session, waiting for us
  pump_until([] { return false; }, 0.3);

  const std::string s = std::to_string(seen_port), e = std::to_string(elsewhere_port);
  const std::string signal = "ufragpeer passwordpeerpasswordpeer00\n"
                             "a=candidate:1 1 UDP 2130706431 127.0.0.1 " + s + " typ host\n"
                             "a=candidate:2 1 UDP 2130706431 127.0.0.2 " + e + " typ host\n"
                             "a=candidate:3 1 UDP 1694498815 127.0.0.2 " + e + " typ srflx raddr 0.0.0.0 rport 0\n"
                             "a=candidate:4 1 UDP 16777215 127.0.0.2 " + e + " typ relay raddr 0.0.0.0 rport 0\n"
                             "a=candidate:5 1 TCP 2105458943 127.0.0.1 " + s + " typ host tcptype passive\n";
  testing::internal::CaptureStderr();
  peer.send_raw(lobby_frame(LOBBY_C_SIGNAL, [&](lobby_writer_t* w) {
    lobby_put_u64(w, own());
    lobby_put_bytes(w, signal.data(), (uint32_t)signal.size());
  }));
  pump_until([] { return false; }, 3.0);
  const std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_EQ(datagrams_on(elsewhere), 0);
  EXPECT_NE(lines.find(": 4 of its candidates refused, at addresses it was not seen at"), std::string::npos) << lines;

  const lobby_received_t* ours = peer.wait_for(LOBBY_S_SIGNAL);
  ASSERT_NE(ours, nullptr);
  lobby_reader_t r = ours->reader();
  EXPECT_EQ(lobby_get_u64(&r), own());
  EXPECT_EQ(lobby_get_text(&r, LOBBY_ADDRESS_MAX), "127.0.0.1");
  SteamAPI_Shutdown();
  configure(dir.root, nullptr);
  for (int fd : {seen, elsewhere, stun}) close(fd);
}

// ---- the fault layer --------------------------------------------------------------------

// Ten thousand unreliable and a thousand reliable messages through the faults
// of `seed`: what arrived, in arrival order.
std::vector<std::string> faulted_run(const std::string& folder, uint64_t seed) {
  configure(folder, nullptr, nullptr, ("loss=0.05,delay=60-100,seed=" + std::to_string(seed)).c_str());
  s_test_now = 1000.0;
  steam_standin_set_clock(test_clock);
  EXPECT_TRUE(SteamAPI_Init());
  lobby_peer_t peer;
  EXPECT_TRUE(peer.start("sender"));
  lobby_with({&peer});
  SteamNetworkingIdentity id = identity_of(peer.id);
  SteamAPI_ISteamNetworkingMessages_AcceptSessionWithUser(messages(), &id);
  std::vector<std::string> got;
  int reliable = 0;
  for (int i = 0; i < 10000; ++i) {
    char text[16];
    snprintf(text, sizeof text, "u%d", i);
    std::string frames = lobby_send(own(), 1, 5, text);
    if (i % 10 == 0) {
      snprintf(text, sizeof text, "r%d", reliable++);
      frames += lobby_send(own(), 9, 4, text);
    }
    peer.send_raw(frames);
    SteamAPI_RunCallbacks();
    if (i == 0) {
      EXPECT_TRUE(receive_all(5).empty() && receive_all(4).empty());  // nothing is due before 60 ms
    }
    s_test_now += 0.001;
    for (int channel : {4, 5}) {
      for (std::string& m : receive_all(channel)) got.push_back(std::move(m));
    }
  }
  s_test_now += 0.1;  // everything is due by now
  for (int channel : {4, 5}) {
    for (std::string& m : receive_all(channel)) got.push_back(std::move(m));
  }
  peer.stop();
  SteamAPI_Shutdown();
  steam_standin_set_clock(nullptr);
  configure(folder, nullptr);
  return got;
}

TEST(SteamLobbyFaultTest, UnreliableLossIsNearTheShareReliableOrderIsKeptAndRunsRepeatPerSeed) {
  temp_dir_t dir;
  std::vector<std::string> first = faulted_run(dir.root, 7);
  size_t unreliable = 0;
  std::vector<int> reliable;
  for (const std::string& m : first) {
    if (m[0] == 'u') ++unreliable;
    if (m[0] == 'r') reliable.push_back(std::stoi(m.substr(1)));
  }
  EXPECT_GE(unreliable, 9400u);
  EXPECT_LE(unreliable, 9600u);
  ASSERT_EQ(reliable.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(reliable[(size_t)i], i);
  EXPECT_EQ(faulted_run(dir.root, 7), first);
  EXPECT_NE(faulted_run(dir.root, 8), first);
}

TEST(SteamLobbyFaultTest, MalformedFaultsGiveOneLineAndNoFaults) {
  temp_dir_t dir;
  configure(dir.root, nullptr, nullptr, "loss=2");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(SteamAPI_Init());
  std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_NE(lines.find("loss=2"), std::string::npos);
  lobby_peer_t peer;
  ASSERT_TRUE(peer.start("sender"));
  lobby_with({&peer});
  SteamNetworkingIdentity id = identity_of(peer.id);
  SteamAPI_ISteamNetworkingMessages_AcceptSessionWithUser(messages(), &id);
  peer.send_raw(lobby_send(own(), 1, 3, "now"));
  SteamAPI_RunCallbacks();
  EXPECT_EQ(receive_all(3), std::vector<std::string>{"now"});
  peer.stop();
  SteamAPI_Shutdown();
  configure(dir.root, nullptr);
}

}  // namespace
