// The Steam stand-in's lobby client: the user, friends, matchmaking and
// networking-messages calls over a lobby world, either this process's own
// (a lobby_core_t here) or a steam_lobby_service's through a TCP socket.
//
// Every request after the greeting carries the token of the welcome. A lobby
// this user creates carries its join password setting, and its joins and
// lists present it; the password and the token never reach a log.
//
// Frames from the world wait in an inbox until SteamAPI_RunCallbacks pumps
// them: each is checked whole before it is used, then updates what the
// client knows (users, lobbies, the last list) or queues a callback, a call
// result or a received message. A barrier frame ends a pump. A bad frame, or
// an inbox above 8 MiB, closes the connection, which counts as the service
// lost. Received messages go through the fault layer (its own seeded
// generator; each message held to a uniformly drawn due time, a share of the
// unreliable ones dropped, reliable ones never and never due before the
// previous reliable one of their sender and channel), then wait for their
// session to be open. With ICE settings (Linux), each session also gets a
// UDP path (lobby_ice.cpp): unreliable messages of up to
// LOBBY_CLIENT_DATAGRAM_MAX bytes go over it once it is ready, as datagrams
// of their channel byte and their bytes, and arrive through the same fault
// layer and queues as the service's. A peer that lets more than
// LOBBY_CLIENT_PEER_QUEUED messages (or LOBBY_CLIENT_PEER_BYTES) wait is cut: what waits from it is
// dropped and so is all it sends after, until it leaves the world, so that to
// the game it falls silent and goes as a silent peer goes. Message records
// come from a pool and keep their buffers, so steady traffic allocates nothing.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "lobby_core.h"
#include "lobby_wire.h"
#include "standin_internal.h"

struct ISteamUser {
  uint8_t unused;
};
struct ISteamFriends {
  uint8_t unused;
};
struct ISteamMatchmaking {
  uint8_t unused;
};
struct ISteamNetworkingMessages {
  uint8_t unused;
};

static ISteamUser s_lobby_user;
static ISteamFriends s_lobby_friends;
static ISteamMatchmaking s_lobby_matchmaking;
static ISteamNetworkingMessages s_lobby_messages;

enum : uint32_t {
  LOBBY_CLIENT_INBOX_MAX = 8u << 20,  // bytes waiting before the connection is dropped
  LOBBY_CLIENT_USERS = 256,
  LOBBY_CLIENT_LOBBIES = 64,
  LOBBY_CLIENT_HELD = 64,  // messages held for sessions not yet open
  LOBBY_CLIENT_PEER_QUEUED = 4096,       // messages of one peer waiting to be received
  LOBBY_CLIENT_PEER_BYTES = 16u << 20,   // their bytes
  // The connection and then the welcome each, at most: over a lossy network a
  // lost packet of either waits for TCP to send it again, a second or more.
  LOBBY_CLIENT_WELCOME_MS = 5000,
  LOBBY_CLIENT_DATAGRAM_MAX = 1200,  // bytes of a message that goes over a UDP path, below any path's MTU
};

struct client_message_t {
  SteamNetworkingMessage_t m;  // first: the record handed out
  std::vector<uint8_t> bytes;
  uint64_t from;
  double due;
};

struct client_session_t {
  uint64_t peer;
  bool open;             // accepted or sent to
  double last_request;   // when SessionRequest_t was last raised for it
  uint32_t queued;       // its messages waiting in the channel queues
  uint64_t queued_bytes;
};

struct client_user_t {
  uint64_t id;
  uint32_t app;
  std::string name;
  uint64_t lobby;
};

struct client_filter_t {
  std::string key;
  int32_t value;
  int32_t comparison;
};

struct client_reliable_t {
  uint64_t from;
  int32_t channel;
  double due;
};

struct client_local_user_t {
  int32_t slot;  // -1: free
  std::string frames;
};

struct lobby_client_t {
  bool running;
  AppId_t app;

  // The world: a service's socket, or a core of our own with its other users.
  bool remote;
  bool lost;
  int fd = -1;
  lobby_core_t* core;
  int32_t core_slot = -1;
  std::vector<client_local_user_t> local_users;
  std::string inbox;

  // What the world told us.
  uint8_t token[LOBBY_TOKEN_SIZE];
  std::string password;       // the join password setting
  std::string signed_frames;  // the last request with its token, kept for its buffer
  bool ice;                   // UDP paths to peers
  std::vector<uint8_t> datagram;  // the last one sent, kept for its buffer
  uint64_t own;
  std::string own_name;
  std::vector<client_user_t> users;
  std::vector<lobby_snapshot_t*> lobbies;
  std::vector<uint64_t> list;
  std::vector<client_filter_t> filters;  // for the next list request
  uint64_t next_call;

  // Sessions and messages.
  std::vector<client_session_t> sessions;
  std::vector<client_message_t*> held;
  std::vector<client_message_t*> queues[LOBBY_CHANNELS];
  size_t heads[LOBBY_CHANNELS];
  std::vector<client_message_t*> pool;
  std::vector<uint64_t> cut;  // peers whose messages are dropped for overrunning their queue

  // The fault layer.
  bool faults;
  double loss;
  double delay_min, delay_max;  // seconds
  uint64_t random;
  std::vector<client_reliable_t> last_reliable;

  ~lobby_client_t() {
    for (client_message_t* m : pool) delete m;
  }
};

static lobby_client_t s_client;

#ifndef STEAM_STANDIN_ICE
// A build without libnice has no UDP paths: every message goes through the service.
bool standin_ice_start(const char*, uint64_t, standin_ice_signal_fn, standin_ice_receive_fn) { return false; }
void standin_ice_stop() {}
void standin_ice_pump() {}
void standin_ice_open(uint64_t, const char*) {}
void standin_ice_remote(uint64_t, const char*, const uint8_t*, uint32_t) {}
bool standin_ice_send(uint64_t, const void*, uint32_t) { return false; }
void standin_ice_close(uint64_t) {}
#endif

#ifndef STEAM_STANDIN_SOCKETS
// A build without the loopback socket never connects, so nothing reaches these.
int standin_socket_connect(const char*, uint16_t, int) { return -1; }
bool standin_socket_send(int, const void*, size_t) { return false; }
bool standin_socket_read(int, std::string*) { return false; }
bool standin_socket_wait(int, int) { return false; }
void standin_socket_close(int) {}
#endif

static double client_steady_clock() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
static double (*s_client_clock)() = client_steady_clock;

void steam_standin_set_clock(double (*clock)()) { s_client_clock = clock ? clock : client_steady_clock; }

// ---- messages ---------------------------------------------------------------------------

static void client_message_release(SteamNetworkingMessage_t* message) {
  s_client.pool.push_back((client_message_t*)message);
}

static client_message_t* client_message_take() {
  client_message_t* m;
  if (s_client.pool.empty()) {
    m = new client_message_t();
  } else {
    m = s_client.pool.back();
    s_client.pool.pop_back();
  }
  return m;
}

static double client_random01() {
  s_client.random = s_client.random * 6364136223846793005ull + 1442695040888963407ull;
  return (double)(s_client.random >> 11) * (1.0 / 9007199254740992.0);
}

static client_session_t* client_session(uint64_t peer) {
  for (client_session_t& s : s_client.sessions) {
    if (s.peer == peer) return &s;
  }
  return nullptr;
}

// Into its channel's queue by due time, counted to its sender's open session.
static void client_enqueue(client_session_t* s, client_message_t* m) {
  std::vector<client_message_t*>& q = s_client.queues[m->m.m_nChannel];
  size_t& head = s_client.heads[m->m.m_nChannel];
  if (head > 1024 && head * 2 > q.size()) {  // what was received goes, so a queue never empty stays small
    q.erase(q.begin(), q.begin() + (ptrdiff_t)head);
    head = 0;
  }
  size_t at = q.size();
  while (at > head && q[at - 1]->due > m->due) --at;
  q.insert(q.begin() + (ptrdiff_t)at, m);
  s->queued += 1;
  s->queued_bytes += (uint32_t)m->m.m_cbSize;
}

// Opens the session with `peer` and lets its held messages through, in order.
static void client_session_open(uint64_t peer) {
  if (s_client.ice) standin_ice_open(peer, nullptr);
  client_session_t* s = client_session(peer);
  if (!s) {
    s_client.sessions.push_back({peer, true, -1e300, 0, 0});
  } else {
    s->open = true;
  }
  s = client_session(peer);
  auto from_peer = [peer](const client_message_t* m) { return m->from == peer; };
  for (client_message_t* m : s_client.held) {
    if (from_peer(m)) client_enqueue(s, m);
  }
  s_client.held.erase(std::remove_if(s_client.held.begin(), s_client.held.end(), from_peer), s_client.held.end());
}

// Drops what waits from `peer`: held and queued messages.
static void client_drop_messages_of(uint64_t peer) {
  auto from_peer = [peer](client_message_t* m) {
    if (m->from != peer) return false;
    s_client.pool.push_back(m);
    return true;
  };
  s_client.held.erase(std::remove_if(s_client.held.begin(), s_client.held.end(), from_peer), s_client.held.end());
  for (int32_t c = 0; c < (int32_t)LOBBY_CHANNELS; ++c) {
    std::vector<client_message_t*>& q = s_client.queues[c];
    q.erase(std::remove_if(q.begin() + (ptrdiff_t)s_client.heads[c], q.end(), from_peer), q.end());
  }
  if (client_session_t* s = client_session(peer)) {
    s->queued = 0;
    s->queued_bytes = 0;
  }
}

static bool client_is_cut(uint64_t peer) {
  return std::find(s_client.cut.begin(), s_client.cut.end(), peer) != s_client.cut.end();
}

// `peer` let more wait than a game ever sends: what waits from it goes, and
// all it sends from now on, until it leaves the world.
static void client_cut_peer(uint64_t peer) {
  fprintf(stderr, "steam_standin: user %016llx let more than %u messages or %u MiB wait; it is cut off\n",
          (unsigned long long)peer, (unsigned)LOBBY_CLIENT_PEER_QUEUED, (unsigned)(LOBBY_CLIENT_PEER_BYTES >> 20));
  client_drop_messages_of(peer);
  s_client.cut.push_back(peer);
}

static SteamNetworkingIdentity client_identity(uint64_t user) {
  SteamNetworkingIdentity identity = {};
  identity.m_eType = k_ESteamNetworkingIdentityType_SteamID;
  identity.m_cbSize = 8;
  identity.m_steamID64 = user;
  return identity;
}

static void client_receive_message(uint64_t from, uint32_t flags, int32_t channel, const uint8_t* data, uint32_t n) {
  if (client_is_cut(from)) return;
  const double now = s_client_clock();
  double due = now;
  const bool reliable = (flags & 8) != 0;
  if (s_client.faults) {
    if (!reliable && client_random01() < s_client.loss) return;
    due = now + s_client.delay_min + (s_client.delay_max - s_client.delay_min) * client_random01();
    if (reliable) {
      client_reliable_t* last = nullptr;
      for (client_reliable_t& r : s_client.last_reliable) {
        if (r.from == from && r.channel == channel) last = &r;
      }
      if (!last) {
        s_client.last_reliable.push_back({from, channel, due});
        last = &s_client.last_reliable.back();
      }
      due = std::max(due, last->due);
      last->due = due;
    }
  }
  client_message_t* m = client_message_take();
  m->bytes.assign(data, data + n);
  m->from = from;
  m->due = due;
  m->m.m_pData = m->bytes.data();
  m->m.m_cbSize = (int32_t)n;
  m->m.m_nChannel = channel;
  m->m.m_nFlags = (int32_t)flags;
  m->m.m_identityPeer = client_identity(from);
  m->m.m_pfnRelease = client_message_release;

  client_session_t* s = client_session(from);
  if (s && s->open) {
    client_enqueue(s, m);
    if (s->queued > LOBBY_CLIENT_PEER_QUEUED || s->queued_bytes > LOBBY_CLIENT_PEER_BYTES) client_cut_peer(from);
    return;
  }
  if (s_client.held.size() >= LOBBY_CLIENT_HELD) {
    s_client.pool.push_back(m);
  } else {
    s_client.held.push_back(m);
  }
  if (!s) {
    s_client.sessions.push_back({from, false, -1e300, 0, 0});
    s = &s_client.sessions.back();
  }
  if (now - s->last_request >= 1.0) {
    s->last_request = now;
    SteamNetworkingMessagesSessionRequest_t request = {};
    request.m_identityRemote = client_identity(from);
    steam_standin_post_callback(request.k_iCallback, &request, sizeof request);
  }
}

static void client_session_failed(uint64_t peer) {
  SteamNetworkingMessagesSessionFailed_t failed = {};
  failed.m_identityRemote = client_identity(peer);
  failed.m_eEndReason = 4000;  // the remote end went away
  steam_standin_post_callback(failed.k_iCallback, &failed, sizeof failed);
}

// ---- what the world told us -------------------------------------------------------------

static lobby_snapshot_t* client_lobby(uint64_t id) {
  for (lobby_snapshot_t* s : s_client.lobbies) {
    if (s->id == id) return s;
  }
  return nullptr;
}

static bool client_is_member(const lobby_snapshot_t* s, uint64_t user) {
  return std::find(s->members, s->members + s->member_count, user) != s->members + s->member_count;
}

static void client_forget_lobby(uint64_t id) {
  for (size_t i = 0; i < s_client.lobbies.size(); ++i) {
    if (s_client.lobbies[i]->id != id) continue;
    delete s_client.lobbies[i];
    s_client.lobbies.erase(s_client.lobbies.begin() + (ptrdiff_t)i);
    return;
  }
}

// Keeps `s`, replacing what was known of its lobby; when the table is full a
// lobby the user is not in makes room.
static void client_keep_lobby(const lobby_snapshot_t* s) {
  if (lobby_snapshot_t* known = client_lobby(s->id)) {
    *known = *s;
    return;
  }
  if (s_client.lobbies.size() >= LOBBY_CLIENT_LOBBIES) {
    auto stranger = std::find_if(s_client.lobbies.begin(), s_client.lobbies.end(),
                                 [](const lobby_snapshot_t* l) { return !client_is_member(l, s_client.own); });
    if (stranger == s_client.lobbies.end()) return;
    delete *stranger;
    s_client.lobbies.erase(stranger);
  }
  s_client.lobbies.push_back(new lobby_snapshot_t(*s));
}

static void client_forget_user(uint64_t id) {
  s_client.users.erase(std::remove_if(s_client.users.begin(), s_client.users.end(),
                                      [id](const client_user_t& u) { return u.id == id; }),
                       s_client.users.end());
}

// ---- the connection ---------------------------------------------------------------------

static void client_close_socket() {
  standin_socket_close(s_client.fd);
  s_client.fd = -1;
}

// The service is gone: every other member of our lobbies disconnected, every session failed.
static void client_lost(const char* why) {
  if (s_client.lost) return;
  fprintf(stderr, "steam_standin: lost the lobby service (%s); lobbies and sessions end\n", why);
  s_client.lost = true;
  standin_ice_stop();
  s_client.ice = false;
  client_close_socket();
  s_client.inbox.clear();
  for (lobby_snapshot_t* s : s_client.lobbies) {
    if (!client_is_member(s, s_client.own)) continue;
    for (uint32_t i = 0; i < s->member_count; ++i) {
      if (s->members[i] == s_client.own) continue;
      LobbyChatUpdate_t update = {s->id, s->members[i], s->members[i], k_EChatMemberStateChangeDisconnected};
      steam_standin_post_callback(update.k_iCallback, &update, sizeof update);
    }
    s->members[0] = s_client.own;
    s->member_count = 1;
    s->owner = s_client.own;
  }
  for (const client_session_t& s : s_client.sessions) {
    if (s.open) client_session_failed(s.peer);
  }
  s_client.sessions.clear();
  s_client.users.clear();
}

// Hands whole frames to the world; false when there is no world to hear them.
static bool client_request(const lobby_writer_t* w) {
  if (!s_client.running || s_client.lost) return false;
  std::string& frames = s_client.signed_frames;
  frames.clear();
  lobby_frames_sign(w->bytes.data(), w->bytes.size(), s_client.token, &frames);
  if (s_client.remote) {
    if (standin_socket_send(s_client.fd, frames.data(), frames.size())) return true;
    client_lost("a send failed");
    return false;
  }
  const uint8_t* stream = (const uint8_t*)frames.data();
  size_t left = frames.size();
  while (left > 0) {
    const uint8_t* body;
    uint32_t n;
    int64_t taken = lobby_frame_split(stream, left, &body, &n);
    if (taken <= 0) break;
    lobby_core_receive(s_client.core, s_client.core_slot, body, n);
    stream += taken;
    left -= (size_t)taken;
  }
  return true;
}

static void client_emit(void*, int32_t slot, const uint8_t* frames, uint32_t size) {
  if (slot == s_client.core_slot) {
    s_client.inbox.append((const char*)frames, size);
    return;
  }
  for (client_local_user_t& u : s_client.local_users) {
    if (u.slot == slot) u.frames.append((const char*)frames, size);
  }
}

// ---- the decoder ------------------------------------------------------------------------

static bool client_frame(const uint8_t* body, uint32_t size, bool* barrier) {
  lobby_reader_t r = lobby_reader(body + 1, size - 1);
  switch (body[0]) {
    case LOBBY_S_WELCOME: {
      uint64_t id = lobby_get_u64(&r);
      std::string name = lobby_get_text(&r, LOBBY_NAME_MAX);
      uint32_t token_size = 0;
      const uint8_t* token = lobby_get_bytes(&r, LOBBY_TOKEN_SIZE, &token_size);
      if (!lobby_reader_done(&r) || !lobby_is_user_id(id) || s_client.own || token_size != LOBBY_TOKEN_SIZE) return false;
      s_client.own = id;
      s_client.own_name = name;
      memcpy(s_client.token, token, LOBBY_TOKEN_SIZE);
      return true;
    }
    case LOBBY_S_USER: {
      client_user_t u;
      u.id = lobby_get_u64(&r);
      u.app = lobby_get_u32(&r);
      u.name = lobby_get_text(&r, LOBBY_NAME_MAX);
      u.lobby = lobby_get_u64(&r);
      if (!lobby_reader_done(&r) || !lobby_is_user_id(u.id) || (u.lobby && !lobby_is_lobby_id(u.lobby))) return false;
      if (u.id == s_client.own) return true;
      for (client_user_t& known : s_client.users) {
        if (known.id == u.id) {
          known = u;
          return true;
        }
      }
      if (s_client.users.size() < LOBBY_CLIENT_USERS) s_client.users.push_back(u);
      return true;
    }
    case LOBBY_S_USER_GONE: {
      uint64_t id = lobby_get_u64(&r);
      if (!lobby_reader_done(&r)) return false;
      client_forget_user(id);
      client_session_t* s = client_session(id);
      if (s && s->open) client_session_failed(id);
      s_client.sessions.erase(std::remove_if(s_client.sessions.begin(), s_client.sessions.end(),
                                             [id](const client_session_t& x) { return x.peer == id; }),
                              s_client.sessions.end());
      client_drop_messages_of(id);
      s_client.cut.erase(std::remove(s_client.cut.begin(), s_client.cut.end(), id), s_client.cut.end());
      standin_ice_close(id);  // what it still sends over a path is not heard
      return true;
    }
    case LOBBY_S_LOBBY: {
      lobby_snapshot_t* s = new lobby_snapshot_t();
      lobby_get_snapshot(&r, s);
      bool ok = lobby_reader_done(&r);
      if (ok) client_keep_lobby(s);
      delete s;
      return ok;
    }
    case LOBBY_S_CREATED: {
      uint64_t call = lobby_get_u64(&r);
      LobbyCreated_t created = {};
      created.m_eResult = (EResult)lobby_get_u32(&r);
      created.m_ulSteamIDLobby = lobby_get_u64(&r);
      if (!lobby_reader_done(&r) || call == 0) return false;
      standin_post_call_result(call, created.k_iCallback, &created, sizeof created);
      return true;
    }
    case LOBBY_S_ENTER: {
      uint64_t call = lobby_get_u64(&r);
      LobbyEnter_t enter = {};
      enter.m_ulSteamIDLobby = lobby_get_u64(&r);
      enter.m_EChatRoomEnterResponse = lobby_get_u32(&r);
      if (!lobby_reader_done(&r) || call == 0) return false;
      standin_post_call_result(call, enter.k_iCallback, &enter, sizeof enter);
      return true;
    }
    case LOBBY_S_LIST: {
      uint64_t call = lobby_get_u64(&r);
      uint32_t n = lobby_get_u32(&r);
      if (call == 0 || n > LOBBY_LIST_MAX) return false;
      std::vector<lobby_snapshot_t> found(n);
      for (uint32_t i = 0; i < n; ++i) lobby_get_snapshot(&r, &found[i]);
      if (!lobby_reader_done(&r)) return false;
      // A new list replaces the lobbies known only from the last one.
      for (size_t i = s_client.lobbies.size(); i-- > 0;) {
        if (!client_is_member(s_client.lobbies[i], s_client.own)) client_forget_lobby(s_client.lobbies[i]->id);
      }
      s_client.list.clear();
      for (const lobby_snapshot_t& s : found) {
        client_keep_lobby(&s);
        s_client.list.push_back(s.id);
      }
      LobbyMatchList_t matched = {n};
      standin_post_call_result(call, matched.k_iCallback, &matched, sizeof matched);
      return true;
    }
    case LOBBY_S_CHAT: {
      LobbyChatUpdate_t update = {};
      update.m_ulSteamIDLobby = lobby_get_u64(&r);
      update.m_ulSteamIDUserChanged = lobby_get_u64(&r);
      update.m_ulSteamIDMakingChange = lobby_get_u64(&r);
      update.m_rgfChatMemberStateChange = lobby_get_u32(&r);
      if (!lobby_reader_done(&r)) return false;
      steam_standin_post_callback(update.k_iCallback, &update, sizeof update);
      return true;
    }
    case LOBBY_S_DATA: {
      LobbyDataUpdate_t update = {};
      update.m_ulSteamIDLobby = lobby_get_u64(&r);
      update.m_ulSteamIDMember = lobby_get_u64(&r);
      update.m_bSuccess = lobby_get_u8(&r);
      if (!lobby_reader_done(&r) || update.m_bSuccess > 1) return false;
      steam_standin_post_callback(update.k_iCallback, &update, sizeof update);
      return true;
    }
    case LOBBY_S_MESSAGE: {
      uint64_t from = lobby_get_u64(&r);
      uint32_t flags = lobby_get_u32(&r);
      uint32_t channel = lobby_get_u32(&r);
      uint32_t n = 0;
      const uint8_t* data = lobby_get_bytes(&r, LOBBY_MESSAGE_MAX, &n);
      if (!lobby_reader_done(&r) || !lobby_is_user_id(from) || (flags != 1 && flags != 9) || channel >= LOBBY_CHANNELS) {
        return false;
      }
      client_receive_message(from, flags, (int32_t)channel, data, n);
      return true;
    }
    case LOBBY_S_INVITED: {
      GameLobbyJoinRequested_t invited = {};
      invited.m_steamIDLobby = lobby_get_u64(&r);
      invited.m_steamIDFriend = lobby_get_u64(&r);
      if (!lobby_reader_done(&r)) return false;
      steam_standin_post_callback(invited.k_iCallback, &invited, sizeof invited);
      return true;
    }
    case LOBBY_S_BARRIER:
      *barrier = true;
      return lobby_reader_done(&r);
    case LOBBY_S_SIGNAL: {
      uint64_t from = lobby_get_u64(&r);
      std::string seen = lobby_get_text(&r, LOBBY_ADDRESS_MAX);
      uint32_t n = 0;
      const uint8_t* data = lobby_get_bytes(&r, LOBBY_SIGNAL_MAX, &n);
      if (!lobby_reader_done(&r) || !lobby_is_user_id(from)) return false;
      // Only a peer that has a session with us (open, or waiting for us to
      // accept it) gets a path: one in no session of ours is not heard.
      if (s_client.ice && client_session(from) && !client_is_cut(from)) standin_ice_remote(from, seen.c_str(), data, n);
      return true;
    }
    default:
      return false;
  }
}

// Handles the inbox's whole frames up to the first barrier; false on a bad one.
static bool client_handle_inbox() {
  size_t at = 0;
  bool ok = true;
  bool barrier = false;
  while (!barrier) {
    const uint8_t* body;
    uint32_t n;
    int64_t taken = lobby_frame_split((const uint8_t*)s_client.inbox.data() + at, s_client.inbox.size() - at, &body, &n);
    if (taken == 0) break;
    if (taken < 0 || !client_frame(body, n, &barrier)) {
      ok = false;
      break;
    }
    at += (size_t)taken;
  }
  s_client.inbox.erase(0, at);
  return ok;
}

void standin_lobby_pump() {
  if (!s_client.running || s_client.lost) return;
  standin_ice_pump();
  bool open = true;
  if (s_client.remote) open = standin_socket_read(s_client.fd, &s_client.inbox);
  if (s_client.inbox.size() > LOBBY_CLIENT_INBOX_MAX) {
    client_lost("more than 8 MiB waiting");
    return;
  }
  if (!client_handle_inbox()) {
    client_lost("a malformed frame");
    return;
  }
  if (!open) client_lost("the connection closed");
}

// ---- start and stop ---------------------------------------------------------------------

// "loss=0.05,delay=60-100,seed=7" (any of the three, in any order); false when malformed.
static bool client_parse_faults(const char* text) {
  double loss = 0, low = 0, high = 0;
  uint64_t seed = 1;
  std::string all(text);
  size_t at = 0;
  while (at <= all.size()) {
    size_t end = all.find(',', at);
    if (end == std::string::npos) end = all.size();
    std::string item = all.substr(at, end - at);
    at = end + 1;
    size_t equals = item.find('=');
    if (equals == std::string::npos) return false;
    std::string key = item.substr(0, equals);
    const char* value = item.c_str() + equals + 1;
    char* rest = nullptr;
    if (key == "loss") {
      loss = strtod(value, &rest);
      if (rest == value || *rest || !(loss >= 0 && loss <= 1)) return false;
    } else if (key == "delay") {
      low = high = strtod(value, &rest);
      if (rest != value && *rest == '-') {
        const char* second = rest + 1;
        high = strtod(second, &rest);
        if (rest == second) return false;
      }
      if (rest == value || *rest || !(low >= 0 && low <= high && high <= 60000)) return false;
    } else if (key == "seed") {
      seed = strtoull(value, &rest, 10);
      if (rest == value || *rest) return false;
    } else {
      return false;
    }
  }
  s_client.faults = true;
  s_client.loss = loss;
  s_client.delay_min = low / 1000.0;
  s_client.delay_max = high / 1000.0;
  s_client.random = seed;
  return true;
}

static void client_put_hello(lobby_writer_t* w, AppId_t app, const char* persona) {
  lobby_frame_begin(w, LOBBY_C_HELLO);
  lobby_put_u32(w, app);
  lobby_put_text(w, persona, strnlen(persona, LOBBY_NAME_MAX));
  lobby_frame_end(w);
}

// Connects to the service at `host`:`port` and waits for its welcome; false when there is none.
static bool client_connect(const char* host, uint16_t port, AppId_t app, const char* persona) {
#ifdef STEAM_STANDIN_SOCKETS
  s_client.fd = standin_socket_connect(host, port, LOBBY_CLIENT_WELCOME_MS);
  if (s_client.fd < 0) return false;
  s_client.remote = true;
  lobby_writer_t w = {};
  client_put_hello(&w, app, persona);
  if (!standin_socket_send(s_client.fd, w.bytes.data(), w.bytes.size())) return false;
  const double give_up = client_steady_clock() + (double)LOBBY_CLIENT_WELCOME_MS / 1000.0;
  while (!s_client.own) {
    double left = give_up - client_steady_clock();
    if (left <= 0 || !standin_socket_wait(s_client.fd, (int)(left * 1000) + 1)) return false;
    if (!standin_socket_read(s_client.fd, &s_client.inbox) && s_client.inbox.empty()) return false;
    const uint8_t* body;
    uint32_t n;
    int64_t taken = lobby_frame_split((const uint8_t*)s_client.inbox.data(), s_client.inbox.size(), &body, &n);
    if (taken < 0) return false;
    if (taken == 0) continue;
    bool barrier = false;
    if (body[0] != LOBBY_S_WELCOME || !client_frame(body, n, &barrier)) return false;
    s_client.inbox.erase(0, (size_t)taken);
  }
  return true;
#else
  (void)host, (void)port, (void)app, (void)persona;
  fprintf(stderr, "steam_standin: this build has no lobby service connection\n");
  return false;
#endif
}

static void client_start_own_world(AppId_t app, const char* persona) {
  s_client.remote = false;
  s_client.core = lobby_core_create(client_emit, nullptr, [] { return s_client_clock(); });
  s_client.core_slot = lobby_core_connect(s_client.core);
  lobby_writer_t w = {};
  client_put_hello(&w, app, persona);
  client_request(&w);
  client_handle_inbox();
}

// The lobbies still known when the process ends without a shutdown (as test
// programs do) are given back before the client's table goes.
static void client_free_lobbies_at_exit() {
  for (lobby_snapshot_t* s : s_client.lobbies) delete s;
  s_client.lobbies.clear();
}

// "40123" (127.0.0.1), "host:40123" or "[v6 address]:40123" into `host` and
// `port`; false when it is none of them.
static bool client_parse_service(const char* service, std::string* host, uint16_t* port) {
  std::string text(service);
  const char* digits = service;
  *host = "127.0.0.1";
  const size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    *host = text.substr(0, colon);
    if (host->size() >= 2 && (*host)[0] == '[' && host->back() == ']') *host = host->substr(1, host->size() - 2);
    if (host->empty() || host->find_first_of("[]") != std::string::npos) return false;
    digits = service + colon + 1;
  }
  if (*digits < '0' || *digits > '9') return false;
  char* rest = nullptr;
  unsigned long number = strtoul(digits, &rest, 10);
  if (*rest != '\0' || number < 1 || number > 65535) return false;
  *port = (uint16_t)number;
  return true;
}

// Sends `peer`, through the service, what our agent for it gathered.
static void client_ice_signal(uint64_t peer, const void* data, uint32_t size) {
  lobby_writer_t w = {};
  lobby_frame_begin(&w, LOBBY_C_SIGNAL);
  lobby_put_u64(&w, peer);
  lobby_put_bytes(&w, data, size);
  lobby_frame_end(&w);
  client_request(&w);
}

// A datagram from `peer` over its path: its channel byte, then the message.
static void client_ice_receive(uint64_t peer, const uint8_t* data, uint32_t size) {
  if (size < 1 || data[0] >= LOBBY_CHANNELS || size - 1 > LOBBY_CLIENT_DATAGRAM_MAX) return;
  client_receive_message(peer, k_nSteamNetworkingSend_Unreliable, data[0], data + 1, size - 1);
}

void standin_lobby_start(AppId_t app, const char* service, const char* persona, const char* faults,
                         const char* password, const char* ice) {
  static const bool freed_at_exit = atexit(client_free_lobbies_at_exit) == 0;
  (void)freed_at_exit;
  standin_lobby_stop();
  s_client.running = true;
  s_client.app = app;
  s_client.next_call = 0;
  const size_t password_size = password ? strnlen(password, LOBBY_PASSWORD_MAX + 1) : 0;
  s_client.password.assign(password ? password : "", std::min(password_size, (size_t)LOBBY_PASSWORD_MAX));
  if (faults && faults[0] && !client_parse_faults(faults)) {
    fprintf(stderr, "steam_standin: STEAM_STANDIN_FAULTS \"%s\" is not like \"loss=0.05,delay=60-100,seed=7\"; no faults\n",
            faults);
    s_client.faults = false;
  }
  if (password_size > LOBBY_PASSWORD_MAX) {
    fprintf(stderr, "steam_standin: STEAM_STANDIN_LOBBY_PASSWORD is longer than %u bytes; lobbies of this process alone\n",
            (unsigned)LOBBY_PASSWORD_MAX);
  } else if (service && service[0]) {
    std::string host;
    uint16_t port = 0;
    if (!client_parse_service(service, &host, &port)) {
      fprintf(stderr, "steam_standin: STEAM_STANDIN_LOBBY \"%s\" is neither a port nor host:port; lobbies of this process alone\n",
              service);
    } else if (client_connect(host.c_str(), port, app, persona ? persona : "")) {
      if (ice && ice[0]) {
        s_client.ice = standin_ice_start(ice, s_client.own, client_ice_signal, client_ice_receive);
        // Never the setting itself: it holds the relay's credentials.
        if (!s_client.ice) {
          fprintf(stderr, "steam_standin: STEAM_STANDIN_ICE is malformed or this build has no UDP paths; "
                          "every message goes through the lobby service\n");
        }
      }
      return;
    } else {
      fprintf(stderr, "steam_standin: no lobby service at %s:%u; lobbies of this process alone\n", host.c_str(), (unsigned)port);
    }
    client_close_socket();
    s_client.inbox.clear();
    s_client.own = 0;
  }
  client_start_own_world(app, persona ? persona : "");
}

void standin_lobby_stop() {
  if (!s_client.running) return;
  standin_ice_stop();
  client_close_socket();
  if (s_client.core) lobby_core_destroy(s_client.core);
  for (lobby_snapshot_t* s : s_client.lobbies) delete s;
  for (client_message_t* m : s_client.held) s_client.pool.push_back(m);
  for (int32_t c = 0; c < (int32_t)LOBBY_CHANNELS; ++c) {
    for (size_t i = s_client.heads[c]; i < s_client.queues[c].size(); ++i) s_client.pool.push_back(s_client.queues[c][i]);
  }
  std::vector<client_message_t*> pool;
  pool.swap(s_client.pool);
  s_client = lobby_client_t();
  s_client.pool.swap(pool);
}

uint64_t standin_lobby_own_id() { return s_client.own; }

bool steam_standin_lobby_connected() { return s_client.running && s_client.remote && !s_client.lost; }

void* standin_lobby_interface(const char* version) {
  if (strcmp(version, STEAMUSER_INTERFACE_VERSION) == 0) return &s_lobby_user;
  if (strcmp(version, STEAMFRIENDS_INTERFACE_VERSION) == 0) return &s_lobby_friends;
  if (strcmp(version, STEAMMATCHMAKING_INTERFACE_VERSION) == 0) return &s_lobby_matchmaking;
  if (strcmp(version, STEAMNETWORKINGMESSAGES_INTERFACE_VERSION) == 0) return &s_lobby_messages;
  return nullptr;
}

// ---- ISteamUser and ISteamFriends -------------------------------------------------------

uint64_t SteamAPI_ISteamUser_GetSteamID(ISteamUser* self) {
  return s_client.running && self == &s_lobby_user ? s_client.own : 0;
}

static const client_user_t* client_user(uint64_t id) {
  for (const client_user_t& u : s_client.users) {
    if (u.id == id) return &u;
  }
  return nullptr;
}

int32_t SteamAPI_ISteamFriends_GetFriendCount(ISteamFriends* self, int32_t flags) {
  if (!s_client.running || self != &s_lobby_friends || !(flags & k_EFriendFlagImmediate)) return 0;
  return (int32_t)s_client.users.size();
}

uint64_t SteamAPI_ISteamFriends_GetFriendByIndex(ISteamFriends* self, int32_t index, int32_t flags) {
  if (SteamAPI_ISteamFriends_GetFriendCount(self, flags) <= index || index < 0) return 0;
  return s_client.users[(size_t)index].id;
}

const char* SteamAPI_ISteamFriends_GetFriendPersonaName(ISteamFriends* self, uint64_t user) {
  if (!s_client.running || self != &s_lobby_friends) return "";
  if (user == s_client.own) return s_client.own_name.c_str();
  const client_user_t* u = client_user(user);
  return u ? u->name.c_str() : "[unknown]";
}

bool SteamAPI_ISteamFriends_GetFriendGamePlayed(ISteamFriends* self, uint64_t user, FriendGameInfo_t* out) {
  const client_user_t* u = s_client.running && self == &s_lobby_friends ? client_user(user) : nullptr;
  if (!u || !out) return false;
  *out = {};
  out->m_gameID = u->app & 0xFFFFFFu;
  out->m_steamIDLobby = u->lobby;
  return true;
}

static void client_put_u64_request(uint8_t kind, uint64_t value) {
  lobby_writer_t w = {};
  lobby_frame_begin(&w, kind);
  lobby_put_u64(&w, value);
  lobby_frame_end(&w);
  client_request(&w);
}

void SteamAPI_ISteamFriends_ActivateGameOverlayInviteDialog(ISteamFriends* self, uint64_t lobby) {
  if (s_client.running && self == &s_lobby_friends) client_put_u64_request(LOBBY_C_INVITE, lobby);
}

// ---- ISteamMatchmaking ------------------------------------------------------------------

static bool client_matchmaking(const ISteamMatchmaking* self) { return s_client.running && self == &s_lobby_matchmaking; }

// Sends the request `w` holds with its call handle in place; the handle, or 0 when nobody heard it.
static SteamAPICall_t client_call(lobby_writer_t* w, SteamAPICall_t call) {
  return client_request(w) ? call : 0;
}

SteamAPICall_t SteamAPI_ISteamMatchmaking_CreateLobby(ISteamMatchmaking* self, int32_t type, int32_t max_members) {
  if (!client_matchmaking(self)) return 0;
  SteamAPICall_t call = ++s_client.next_call;
  lobby_writer_t w = {};
  lobby_frame_begin(&w, LOBBY_C_CREATE);
  lobby_put_u64(&w, call);
  lobby_put_u32(&w, type >= k_ELobbyTypePrivate && type <= k_ELobbyTypePublic ? (uint32_t)type : 0u);
  lobby_put_u32(&w, (uint32_t)max_members);
  lobby_put_text(&w, s_client.password.data(), s_client.password.size());
  lobby_frame_end(&w);
  return client_call(&w, call);
}

SteamAPICall_t SteamAPI_ISteamMatchmaking_JoinLobby(ISteamMatchmaking* self, uint64_t lobby) {
  if (!client_matchmaking(self)) return 0;
  SteamAPICall_t call = ++s_client.next_call;
  lobby_writer_t w = {};
  lobby_frame_begin(&w, LOBBY_C_JOIN);
  lobby_put_u64(&w, call);
  lobby_put_u64(&w, lobby);
  lobby_put_text(&w, s_client.password.data(), s_client.password.size());
  lobby_frame_end(&w);
  return client_call(&w, call);
}

void SteamAPI_ISteamMatchmaking_AddRequestLobbyListNumericalFilter(ISteamMatchmaking* self, const char* key,
                                                                   int32_t value, int32_t comparison) {
  if (!client_matchmaking(self) || !key) return;
  size_t n = strnlen(key, LOBBY_KEY_MAX + 1);
  if (n == 0 || n > LOBBY_KEY_MAX || comparison < -2 || comparison > 3 || s_client.filters.size() >= LOBBY_FILTERS_MAX) return;
  s_client.filters.push_back({std::string(key, n), value, comparison});
}

SteamAPICall_t SteamAPI_ISteamMatchmaking_RequestLobbyList(ISteamMatchmaking* self) {
  if (!client_matchmaking(self)) return 0;
  SteamAPICall_t call = ++s_client.next_call;
  lobby_writer_t w = {};
  lobby_frame_begin(&w, LOBBY_C_LIST);
  lobby_put_u64(&w, call);
  lobby_put_text(&w, s_client.password.data(), s_client.password.size());
  lobby_put_u32(&w, (uint32_t)s_client.filters.size());
  for (const client_filter_t& f : s_client.filters) {
    lobby_put_text(&w, f.key.data(), f.key.size());
    lobby_put_u32(&w, (uint32_t)f.value);
    lobby_put_u32(&w, (uint32_t)f.comparison);
  }
  lobby_frame_end(&w);
  s_client.filters.clear();
  return client_call(&w, call);
}

uint64_t SteamAPI_ISteamMatchmaking_GetLobbyByIndex(ISteamMatchmaking* self, int32_t index) {
  if (!client_matchmaking(self) || index < 0 || (size_t)index >= s_client.list.size()) return 0;
  return s_client.list[(size_t)index];
}

void SteamAPI_ISteamMatchmaking_LeaveLobby(ISteamMatchmaking* self, uint64_t lobby) {
  if (!client_matchmaking(self)) return;
  const lobby_snapshot_t* s = client_lobby(lobby);
  if (!s || !client_is_member(s, s_client.own)) return;
  client_put_u64_request(LOBBY_C_LEAVE, lobby);
  client_forget_lobby(lobby);
}

// The lobby `id` when this user owns it, else null.
static const lobby_snapshot_t* client_owned(const ISteamMatchmaking* self, uint64_t id) {
  const lobby_snapshot_t* s = client_matchmaking(self) ? client_lobby(id) : nullptr;
  return s && s->owner == s_client.own ? s : nullptr;
}

bool SteamAPI_ISteamMatchmaking_SetLobbyJoinable(ISteamMatchmaking* self, uint64_t lobby, bool joinable) {
  if (!client_owned(self, lobby)) return false;
  lobby_writer_t w = {};
  lobby_frame_begin(&w, LOBBY_C_SET_JOINABLE);
  lobby_put_u64(&w, lobby);
  lobby_put_u8(&w, joinable ? 1 : 0);
  lobby_frame_end(&w);
  return client_request(&w);
}

uint64_t SteamAPI_ISteamMatchmaking_GetLobbyOwner(ISteamMatchmaking* self, uint64_t lobby) {
  const lobby_snapshot_t* s = client_matchmaking(self) ? client_lobby(lobby) : nullptr;
  return s ? s->owner : 0;
}

int32_t SteamAPI_ISteamMatchmaking_GetNumLobbyMembers(ISteamMatchmaking* self, uint64_t lobby) {
  const lobby_snapshot_t* s = client_matchmaking(self) ? client_lobby(lobby) : nullptr;
  return s ? (int32_t)s->member_count : 0;
}

uint64_t SteamAPI_ISteamMatchmaking_GetLobbyMemberByIndex(ISteamMatchmaking* self, uint64_t lobby, int32_t index) {
  const lobby_snapshot_t* s = client_matchmaking(self) ? client_lobby(lobby) : nullptr;
  return s && index >= 0 && (uint32_t)index < s->member_count ? s->members[index] : 0;
}

int32_t SteamAPI_ISteamMatchmaking_GetLobbyMemberLimit(ISteamMatchmaking* self, uint64_t lobby) {
  const lobby_snapshot_t* s = client_matchmaking(self) ? client_lobby(lobby) : nullptr;
  return s ? s->limit : 0;
}

const char* SteamAPI_ISteamMatchmaking_GetLobbyData(ISteamMatchmaking* self, uint64_t lobby, const char* key) {
  const lobby_snapshot_t* s = client_matchmaking(self) && key ? client_lobby(lobby) : nullptr;
  for (uint32_t i = 0; s && i < s->data_count; ++i) {
    if (s->keys[i] == key) return s->values[i].c_str();
  }
  return "";
}

bool SteamAPI_ISteamMatchmaking_SetLobbyData(ISteamMatchmaking* self, uint64_t lobby, const char* key,
                                             const char* value) {
  const lobby_snapshot_t* s = client_owned(self, lobby);
  if (!s || !key || !value) return false;
  size_t key_size = strnlen(key, LOBBY_KEY_MAX + 1);
  size_t value_size = strnlen(value, LOBBY_VALUE_MAX + 1);
  if (key_size == 0 || key_size > LOBBY_KEY_MAX || value_size > LOBBY_VALUE_MAX) return false;
  bool known = std::find(s->keys, s->keys + s->data_count, std::string(key, key_size)) != s->keys + s->data_count;
  if (!known && s->data_count >= LOBBY_DATA_KEYS_MAX) return false;
  lobby_writer_t w = {};
  lobby_frame_begin(&w, LOBBY_C_SET_DATA);
  lobby_put_u64(&w, lobby);
  lobby_put_text(&w, key, key_size);
  lobby_put_text(&w, value, value_size);
  lobby_frame_end(&w);
  return client_request(&w);
}

bool SteamAPI_ISteamMatchmaking_RequestLobbyData(ISteamMatchmaking* self, uint64_t lobby) {
  if (!client_matchmaking(self) || !lobby_is_lobby_id(lobby)) return false;
  client_put_u64_request(LOBBY_C_REQUEST_DATA, lobby);
  return !s_client.lost;
}

// ---- ISteamNetworkingMessages -----------------------------------------------------------

// The user a networking identity names, or 0.
static uint64_t client_identity_user(const ISteamNetworkingMessages* self, const SteamNetworkingIdentity* identity) {
  if (!s_client.running || self != &s_lobby_messages || !identity) return 0;
  if (identity->m_eType != k_ESteamNetworkingIdentityType_SteamID || !lobby_is_user_id(identity->m_steamID64)) return 0;
  return identity->m_steamID64;
}

int32_t SteamAPI_ISteamNetworkingMessages_SendMessageToUser(ISteamNetworkingMessages* self,
                                                            const SteamNetworkingIdentity* identity,
                                                            const void* data, uint32_t size, int32_t flags,
                                                            int32_t channel) {
  uint64_t to = client_identity_user(self, identity);
  if (!to || (size && !data) || size > LOBBY_MESSAGE_MAX || channel < 0 || channel >= (int32_t)LOBBY_CHANNELS ||
      (flags != k_nSteamNetworkingSend_Reliable && flags != k_nSteamNetworkingSend_Unreliable)) {
    return k_EResultInvalidParam;
  }
  client_session_open(to);
  if (s_client.ice && flags == k_nSteamNetworkingSend_Unreliable && size <= LOBBY_CLIENT_DATAGRAM_MAX) {
    std::vector<uint8_t>& d = s_client.datagram;
    d.resize(1 + (size_t)size);
    d[0] = (uint8_t)channel;
    if (size) memcpy(d.data() + 1, data, size);
    if (standin_ice_send(to, d.data(), (uint32_t)d.size())) return k_EResultOK;
  }
  lobby_writer_t w = {};
  lobby_frame_begin(&w, LOBBY_C_SEND);
  lobby_put_u64(&w, to);
  lobby_put_u32(&w, (uint32_t)flags);
  lobby_put_u32(&w, (uint32_t)channel);
  lobby_put_bytes(&w, data, size);
  lobby_frame_end(&w);
  return client_request(&w) ? (int32_t)k_EResultOK : (int32_t)k_EResultNoConnection;
}

int32_t SteamAPI_ISteamNetworkingMessages_ReceiveMessagesOnChannel(ISteamNetworkingMessages* self, int32_t channel,
                                                                   SteamNetworkingMessage_t** out, int32_t max) {
  if (!s_client.running || self != &s_lobby_messages || !out || channel < 0 || channel >= (int32_t)LOBBY_CHANNELS) return 0;
  std::vector<client_message_t*>& q = s_client.queues[channel];
  size_t& head = s_client.heads[channel];
  const double now = s_client_clock();
  int32_t n = 0;
  while (n < max && head < q.size() && q[head]->due <= now) {
    client_message_t* m = q[head++];
    if (client_session_t* s = client_session(m->from); s && s->queued) {
      s->queued -= 1;
      s->queued_bytes -= (uint32_t)m->m.m_cbSize;
    }
    out[n++] = &m->m;
  }
  if (head == q.size()) {
    q.clear();
    head = 0;
  }
  return n;
}

bool SteamAPI_ISteamNetworkingMessages_AcceptSessionWithUser(ISteamNetworkingMessages* self,
                                                             const SteamNetworkingIdentity* identity) {
  uint64_t peer = client_identity_user(self, identity);
  if (!peer) return false;
  client_session_open(peer);
  return true;
}

bool SteamAPI_ISteamNetworkingMessages_CloseSessionWithUser(ISteamNetworkingMessages* self,
                                                            const SteamNetworkingIdentity* identity) {
  uint64_t peer = client_identity_user(self, identity);
  client_session_t* s = peer ? client_session(peer) : nullptr;
  if (!s) return false;
  s_client.sessions.erase(s_client.sessions.begin() + (s - s_client.sessions.data()));
  client_drop_messages_of(peer);
  standin_ice_close(peer);
  return true;
}

// ---- the local world's other users (tests) ----------------------------------------------

int32_t steam_standin_local_user_add(const char* persona) {
  if (!s_client.running || !s_client.core) return -1;
  int32_t slot = lobby_core_connect(s_client.core);
  if (slot < 0) return -1;
  int32_t index = -1;
  for (size_t i = 0; i < s_client.local_users.size(); ++i) {
    if (s_client.local_users[i].slot < 0) index = (int32_t)i;
  }
  if (index < 0) {
    index = (int32_t)s_client.local_users.size();
    s_client.local_users.push_back({-1, std::string()});
  }
  s_client.local_users[(size_t)index] = {slot, std::string()};
  lobby_writer_t w = {};
  client_put_hello(&w, s_client.app, persona ? persona : "");
  steam_standin_local_user_send(index, w.bytes.data(), (uint32_t)w.bytes.size());
  return index;
}

static client_local_user_t* client_local_user(int32_t user) {
  if (!s_client.core || user < 0 || (size_t)user >= s_client.local_users.size()) return nullptr;
  client_local_user_t* u = &s_client.local_users[(size_t)user];
  return u->slot >= 0 ? u : nullptr;
}

bool steam_standin_local_user_send(int32_t user, const void* frames, uint32_t size) {
  client_local_user_t* u = client_local_user(user);
  if (!u) return false;
  std::string with_token;
  lobby_frames_sign((const char*)frames, size, lobby_core_token(s_client.core, u->slot), &with_token);
  const uint8_t* stream = (const uint8_t*)with_token.data();
  size_t left = with_token.size();
  while (left > 0) {
    const uint8_t* body;
    uint32_t n;
    int64_t taken = lobby_frame_split(stream, left, &body, &n);
    if (taken <= 0 || !lobby_core_receive(s_client.core, u->slot, body, n)) {
      steam_standin_local_user_remove(user);
      return false;
    }
    stream += taken;
    left -= (size_t)taken;
  }
  return true;
}

uint64_t steam_standin_local_user_id(int32_t user) {
  client_local_user_t* u = client_local_user(user);
  return u ? lobby_core_user_id(s_client.core, u->slot) : 0;
}

void steam_standin_local_user_take(int32_t user, std::string* frames) {
  frames->clear();
  if (client_local_user_t* u = client_local_user(user)) frames->swap(u->frames);
}

void steam_standin_local_user_remove(int32_t user) {
  client_local_user_t* u = client_local_user(user);
  if (!u) return;
  int32_t slot = u->slot;
  u->slot = -1;
  u->frames.clear();
  lobby_core_disconnect(s_client.core, slot);
}

void steam_standin_local_world_inject(const void* frames, uint32_t size) {
  if (s_client.running && s_client.core && !s_client.lost) s_client.inbox.append((const char*)frames, size);
}

void steam_standin_local_world_dump(std::string* out) {
  out->clear();
  if (s_client.core) lobby_core_dump(s_client.core, out);
}

void steam_standin_known_lobbies_dump(std::string* out) {
  out->clear();
  char line[160];
  for (const lobby_snapshot_t* s : s_client.lobbies) {
    snprintf(line, sizeof line, "lobby %016llx type %u joinable %u limit %d owner %016llx members %u\n",
             (unsigned long long)s->id, s->type, s->joinable, s->limit, (unsigned long long)s->owner, s->member_count);
    *out += line;
    for (uint32_t i = 0; i < s->data_count; ++i) *out += "  " + s->keys[i] + " = " + s->values[i] + "\n";
  }
}
