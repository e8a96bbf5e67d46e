// A hostile lobby member for the online proof: a client of the lobby
// service's own protocol (no game inside) that sends the game's processes
// damaged, truncated and oversized messages of every game message type,
// messages with lying counts and indices, transfer messages whose sizes and
// fragments lie, and floods of the rollback channel.
//
//     online_hostile member FOLDER   joins the first lobby listed; attacks its
//                                    other members once FOLDER/go exists, then
//                                    leaves once FOLDER/leave exists
//     online_hostile owner FOLDER    makes a lobby of two that a quick match
//                                    finds, lets the joiner into its session and,
//                                    at the joiner's join request, attacks it and
//                                    leaves
//     online_hostile flood FOLDER    joins the first lobby listed, outside its
//                                    session; once FOLDER/go exists, floods the
//                                    owner with one-byte messages on channel 0,
//                                    9,500 a second (just within what the
//                                    service lets a sender send) for 10 s
//     online_hostile stranger FOLDER in no lobby; once FOLDER/go exists, floods
//                                    the user called B with one-byte messages,
//                                    20,000 a second, until the service cuts it
//                                    off (at most 20 s)
//
// The service's port comes from STEAM_STANDIN_LOBBY. It prints "joined",
// "lobby", "join request", "attack done", "flood done", "cut" and "left" as
// it goes, and ends with code 0 after leaving or being cut off; 1 when the
// service or a step fails it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "lobby_wire.h"
#include "standin_internal.h"

namespace {

// The game's message channels and types, as its processes read them.
enum : uint32_t { CHANNEL_MESSAGES = 4, CHANNEL_ROLLBACK = 5, CHANNEL_TRANSFER = 6, CHANNEL_CONTROL = 8 };
enum : uint8_t {
  MSG_MEMBER_LIST = 1,
  MSG_SESSION_INFO = 2,
  MSG_JOIN_REQUEST = 14,
  MSG_PEER = 15,
  MSG_RESYNC_STATE = 17,
  MSG_REWIND_END = 19,
};
enum : uint32_t { FLAGS_UNRELIABLE = 1, FLAGS_RELIABLE = 9 };
const uint32_t k_transfer_magic = 0xDEAFABBAu;

struct client_t {
  int fd = -1;
  std::string inbox;
  uint64_t own = 0, lobby = 0, call = 0;
  uint8_t token[LOBBY_TOKEN_SIZE] = {};  // the welcome's, in every request after the greeting
  std::map<uint64_t, uint64_t> owners;
  std::map<std::string, uint64_t> users;  // persona names of the world's other users
  std::map<uint64_t, std::vector<uint64_t>> lobby_members;
  std::vector<uint64_t> listed;
  bool listed_done = false;
  uint64_t control_from = 0;  // a member that asked to join this owner's session
  uint64_t join_from = 0;     // a member that sent the game's join request
  uint64_t sent = 0;
  uint32_t rng = 12345;
};

client_t s_c;

void say(const char* text) {
  printf("%s\n", text);
  fflush(stdout);
}

[[noreturn]] void die(const char* why) {
  fprintf(stderr, "online_hostile: %s\n", why);
  exit(1);
}

uint32_t next_random() {
  s_c.rng = s_c.rng * 1664525u + 1013904223u;
  return s_c.rng >> 8;
}

// Whole frames with the token put in; false once the service has closed the connection.
bool send_signed(const std::string& frames) {
  std::string with_token;
  lobby_frames_sign(frames.data(), frames.size(), s_c.token, &with_token);
  return standin_socket_send(s_c.fd, with_token.data(), with_token.size());
}

void send_frame(lobby_writer_t* w) {
  lobby_frame_end(w);
  if (!send_signed(w->bytes)) die("the service closed the connection");
}

void handle(const uint8_t* body, uint32_t n) {
  lobby_reader_t r = lobby_reader(body, n);
  const uint8_t kind = lobby_get_u8(&r);
  switch (kind) {
    case LOBBY_S_WELCOME: {
      const uint64_t own = lobby_get_u64(&r);
      lobby_get_text(&r, LOBBY_NAME_MAX);
      uint32_t size = 0;
      const uint8_t* token = lobby_get_bytes(&r, LOBBY_TOKEN_SIZE, &size);
      if (!token || size != LOBBY_TOKEN_SIZE) die("a welcome without a token");
      memcpy(s_c.token, token, LOBBY_TOKEN_SIZE);
      s_c.own = own;
      break;
    }
    case LOBBY_S_USER: {
      const uint64_t id = lobby_get_u64(&r);
      lobby_get_u32(&r);
      const std::string name = lobby_get_text(&r, LOBBY_NAME_MAX);
      if (!r.bad) s_c.users[name] = id;
      break;
    }
    case LOBBY_S_LOBBY: {
      // A snapshot may come before the enter that names its lobby: each lobby's last is kept.
      lobby_snapshot_t snapshot;
      lobby_get_snapshot(&r, &snapshot);
      if (r.bad) break;
      s_c.owners[snapshot.id] = snapshot.owner;
      s_c.lobby_members[snapshot.id].assign(snapshot.members, snapshot.members + snapshot.member_count);
      break;
    }
    case LOBBY_S_CREATED: {
      lobby_get_u64(&r);
      const uint32_t result = lobby_get_u32(&r);
      const uint64_t lobby = lobby_get_u64(&r);
      if (!r.bad && result == 1) s_c.lobby = lobby;
      break;
    }
    case LOBBY_S_ENTER: {
      lobby_get_u64(&r);
      const uint64_t lobby = lobby_get_u64(&r);
      const uint32_t response = lobby_get_u32(&r);
      if (!r.bad && response == LOBBY_ENTER_SUCCESS) s_c.lobby = lobby;
      break;
    }
    case LOBBY_S_LIST: {
      lobby_get_u64(&r);
      const uint32_t count = lobby_get_u32(&r);
      for (uint32_t i = 0; i < count && i < LOBBY_LIST_MAX && !r.bad; ++i) {
        lobby_snapshot_t snapshot;
        lobby_get_snapshot(&r, &snapshot);
        if (!r.bad) s_c.listed.push_back(snapshot.id);
      }
      s_c.listed_done = true;
      break;
    }
    case LOBBY_S_MESSAGE: {
      const uint64_t from = lobby_get_u64(&r);
      lobby_get_u32(&r);
      const uint32_t channel = lobby_get_u32(&r);
      uint32_t size = 0;
      const uint8_t* data = lobby_get_bytes(&r, LOBBY_MESSAGE_MAX, &size);
      if (r.bad || !data || size == 0) break;
      if (channel == CHANNEL_CONTROL && data[0] == 1) s_c.control_from = from;
      if (channel == CHANNEL_MESSAGES && data[0] == MSG_JOIN_REQUEST) s_c.join_from = from;
      break;
    }
    default: break;
  }
}

// Reads what the service sent, waiting at most `ms`; false once the service has closed the connection.
bool try_pump(int ms) {
  if (ms > 0) standin_socket_wait(s_c.fd, ms);
  if (!standin_socket_read(s_c.fd, &s_c.inbox)) return false;
  size_t at = 0;
  for (;;) {
    const uint8_t* body = nullptr;
    uint32_t n = 0;
    const int64_t used = lobby_frame_split((const uint8_t*)s_c.inbox.data() + at, s_c.inbox.size() - at, &body, &n);
    if (used < 0) die("a bad frame from the service");
    if (used == 0) break;
    handle(body, n);
    at += (size_t)used;
  }
  s_c.inbox.erase(0, at);
  return true;
}

void pump(int ms) {
  if (!try_pump(ms)) die("the service closed the connection");
}

template <typename Done>
void pump_until(Done done, int seconds, const char* what) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) die(what);
    pump(20);
  }
}

void send_to(uint64_t to, uint32_t channel, const std::vector<uint8_t>& bytes, bool reliable) {
  lobby_writer_t w;
  lobby_frame_begin(&w, LOBBY_C_SEND);
  lobby_put_u64(&w, to);
  lobby_put_u32(&w, reliable ? FLAGS_RELIABLE : FLAGS_UNRELIABLE);
  lobby_put_u32(&w, channel);
  lobby_put_bytes(&w, bytes.data(), (uint32_t)bytes.size());
  send_frame(&w);
  // Paced, so that the receivers' inboxes stay far below what the service allows.
  if (++s_c.sent % 40 == 0) pump(10);
}

void set_data(const char* key, const std::string& value) {
  lobby_writer_t w;
  lobby_frame_begin(&w, LOBBY_C_SET_DATA);
  lobby_put_u64(&w, s_c.lobby);
  lobby_put_text(&w, key, strlen(key));
  lobby_put_text(&w, value.data(), value.size());
  send_frame(&w);
}

void put_u32(std::vector<uint8_t>* v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v->push_back((uint8_t)(x >> (8 * i)));
}
void put_u16(std::vector<uint8_t>* v, uint16_t x) {
  v->push_back((uint8_t)x);
  v->push_back((uint8_t)(x >> 8));
}

std::vector<uint8_t> random_bytes(uint8_t first, size_t n) {
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = (uint8_t)next_random();
  if (n) v[0] = first;
  return v;
}

// The game's message types, damaged, truncated and oversized. Left out: the
// join request from a member (any join request is a real one) and, from the
// owner, the resynchronisation state and the rewind end, whose damaged forms
// end the session by design (the owner's leaving is to end it here).
void damaged_messages(uint64_t to, bool as_owner) {
  for (int type = 0; type < 24; ++type) {
    if (!as_owner && type == MSG_JOIN_REQUEST) continue;
    if (as_owner && (type == MSG_RESYNC_STATE || type == MSG_REWIND_END)) continue;
    send_to(to, CHANNEL_MESSAGES, {(uint8_t)type}, true);
    for (size_t n : {2u, 3u, 5u, 9u, 13u, 44u, 45u, 105u, 300u}) {
      send_to(to, CHANNEL_MESSAGES, random_bytes((uint8_t)type, n), true);
    }
    send_to(to, CHANNEL_MESSAGES, random_bytes((uint8_t)type, 8225), true);   // the largest a receiver takes
    send_to(to, CHANNEL_MESSAGES, random_bytes((uint8_t)type, 8226), true);   // one more
    send_to(to, CHANNEL_MESSAGES, random_bytes((uint8_t)type, 60000), false);  // far more
  }
}

// Counts and indices that lie: member lists of 6 and 9 (with and without the
// identities), session information claiming 9 peers, a peer at index 9.
void lying_counts(uint64_t to) {
  for (uint32_t n : {6u, 9u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    std::vector<uint8_t> list = {MSG_MEMBER_LIST};
    put_u32(&list, n);
    send_to(to, CHANNEL_MESSAGES, list, true);
    for (uint32_t i = 0; i < 6 * 40; ++i) list.push_back((uint8_t)next_random());
    send_to(to, CHANNEL_MESSAGES, list, true);
  }
  for (uint32_t n : {5u, 9u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> info = {MSG_SESSION_INFO};
    put_u32(&info, n);
    for (uint32_t i = 0; i < 100; ++i) info.push_back((uint8_t)next_random());
    send_to(to, CHANNEL_MESSAGES, info, true);
    info.resize(5);
    send_to(to, CHANNEL_MESSAGES, info, true);
  }
  for (uint8_t p : {(uint8_t)4, (uint8_t)9, (uint8_t)255}) {
    std::vector<uint8_t> peer = {MSG_PEER, p, 0, 0};
    for (int i = 0; i < 40; ++i) peer.push_back((uint8_t)next_random());
    send_to(to, CHANNEL_MESSAGES, peer, true);
  }
  std::vector<uint8_t> colour = {MSG_PEER, 0, 9, 9};
  colour.resize(44);
  send_to(to, CHANNEL_MESSAGES, colour, true);
}

std::vector<uint8_t> transfer_head(uint32_t id, uint8_t kind) {
  std::vector<uint8_t> v;
  put_u32(&v, k_transfer_magic);
  put_u32(&v, id);
  v.push_back(kind);
  return v;
}

// Transfer messages whose sizes disagree with their counts, fragments that
// are short, long or out of place, and bitmaps that claim more than they hold.
void lying_transfers(uint64_t to) {
  const uint32_t sizes[][2] = {{1000, 7}, {5000000, 20}, {0, 0}, {262145, 1}, {262144, 1}, {0xFFFFFFFFu, 0xFFFF}};
  uint32_t id = 900;
  for (const auto& s : sizes) {
    std::vector<uint8_t> begin = transfer_head(++id, 1);
    put_u32(&begin, s[0]);
    put_u16(&begin, (uint16_t)s[1]);
    send_to(to, CHANNEL_TRANSFER, begin, true);
    const uint32_t counts[][3] = {{0, 1, 10}, {0, 256, 1024}, {300, 256, 1024}, {0, 1, 0xFFFFFFFFu}, {5, 2, 1024}};
    for (const auto& c : counts) {
      std::vector<uint8_t> fragment = transfer_head(id, 3);
      put_u16(&fragment, 0);
      put_u32(&fragment, c[0]);
      put_u32(&fragment, c[1]);
      put_u32(&fragment, c[2]);
      for (int i = 0; i < 17; ++i) fragment.push_back((uint8_t)next_random());  // short of what n says
      send_to(to, CHANNEL_TRANSFER, fragment, false);
    }
    std::vector<uint8_t> bitmap = transfer_head(id, 4);
    put_u16(&bitmap, 0);
    put_u32(&bitmap, 0xFFFFu);
    send_to(to, CHANNEL_TRANSFER, bitmap, true);
    std::vector<uint8_t> next = transfer_head(id, 5);
    put_u16(&next, 9);
    put_u32(&next, 0xFFFFFFFFu);
    send_to(to, CHANNEL_TRANSFER, next, true);
  }
  for (uint8_t kind = 0; kind < 10; ++kind) {
    std::vector<uint8_t> head = transfer_head(7, kind);
    send_to(to, CHANNEL_TRANSFER, head, true);
    head.resize(5);
    send_to(to, CHANNEL_TRANSFER, head, true);
  }
}

// The rollback channel flooded with short and long nonsense, and the other channels too.
void floods(uint64_t to) {
  for (int i = 0; i < 3000; ++i) {
    send_to(to, CHANNEL_ROLLBACK, random_bytes((uint8_t)next_random(), 1 + next_random() % 200), false);
  }
  for (uint32_t channel : {0u, 1u, 2u, 3u, 7u}) {
    for (int i = 0; i < 20; ++i) send_to(to, channel, random_bytes((uint8_t)i, 1 + next_random() % 100), false);
  }
}

void attack(uint64_t to, bool as_owner) {
  damaged_messages(to, as_owner);
  lying_counts(to);
  lying_transfers(to);
  floods(to);
}

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

void hello() {
  const char* service = getenv("STEAM_STANDIN_LOBBY");
  if (!service) die("no STEAM_STANDIN_LOBBY");
  const char* colon = strrchr(service, ':');
  const std::string host = colon ? std::string(service, (size_t)(colon - service)) : "127.0.0.1";
  s_c.fd = standin_socket_connect(host.c_str(), (uint16_t)atoi(colon ? colon + 1 : service), 5000);
  if (s_c.fd < 0) die("no lobby service answers");
  lobby_writer_t w;
  lobby_frame_begin(&w, LOBBY_C_HELLO);
  lobby_put_u32(&w, ORRIN_STEAM_APP_ID);
  lobby_put_text(&w, "Hostile", 7);
  send_frame(&w);
  pump_until([] { return s_c.own != 0; }, 10, "no welcome");
}

void leave() {
  lobby_writer_t w;
  lobby_frame_begin(&w, LOBBY_C_LEAVE);
  lobby_put_u64(&w, s_c.lobby);
  send_frame(&w);
  pump(200);
  say("left");
}

// The first lobby listed, joined.
void join_listed() {
  lobby_writer_t w;
  lobby_frame_begin(&w, LOBBY_C_LIST);
  lobby_put_u64(&w, ++s_c.call);
  lobby_put_text(&w, "", 0);
  lobby_put_u32(&w, 0);
  send_frame(&w);
  pump_until([] { return s_c.listed_done; }, 10, "no lobby list");
  if (s_c.listed.empty()) die("no lobby to join");
  lobby_frame_begin(&w, LOBBY_C_JOIN);
  lobby_put_u64(&w, ++s_c.call);
  lobby_put_u64(&w, s_c.listed[0]);
  lobby_put_text(&w, "", 0);
  send_frame(&w);
  pump_until([] { return s_c.lobby != 0 && s_c.owners[s_c.lobby] != 0; }, 10, "the join failed");
}

void run_member(const std::string& folder) {
  join_listed();
  // Into the owner's peer-to-peer session, as a member's network module asks.
  send_to(s_c.owners[s_c.lobby], CHANNEL_CONTROL, {1, 0}, true);
  say("joined");
  pump_until([&] { return file_exists(folder + "/go"); }, 170, "no go");
  for (int round = 0; round < 2; ++round) {
    for (uint64_t m : std::vector<uint64_t>(s_c.lobby_members[s_c.lobby])) {
      if (m != s_c.own) attack(m, false);
    }
  }
  say("attack done");
  pump_until([&] { return file_exists(folder + "/leave"); }, 170, "no leave");
  leave();
}

// One-byte messages to `to` on channel 0, `rate` a second, for at most
// `seconds`; false once the service has closed the connection.
bool flood(uint64_t to, double rate, int seconds) {
  lobby_writer_t w;
  lobby_frame_begin(&w, LOBBY_C_SEND);
  lobby_put_u64(&w, to);
  lobby_put_u32(&w, FLAGS_UNRELIABLE);
  lobby_put_u32(&w, 0);
  const uint8_t byte = 0x5A;
  lobby_put_bytes(&w, &byte, 1);
  lobby_frame_end(&w);
  const std::string frame = w.bytes;
  const auto start = std::chrono::steady_clock::now();
  uint64_t sent = 0;
  for (;;) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed >= seconds) return true;
    std::string batch;
    for (; (double)sent < rate * elapsed; ++sent) batch += frame;
    if ((!batch.empty() && !send_signed(batch)) || !try_pump(1)) return false;
  }
}

void run_flood(const std::string& folder) {
  join_listed();
  say("joined");
  pump_until([&] { return file_exists(folder + "/go"); }, 170, "no go");
  if (!flood(s_c.owners[s_c.lobby], 9500, 10)) die("the service cut the member off");
  say("flood done");
  pump_until([&] { return file_exists(folder + "/leave"); }, 170, "no leave");
  leave();
}

void run_stranger(const std::string& folder) {
  pump_until([] { return s_c.users.count("B") != 0; }, 30, "nobody called B");
  say("found B");
  pump_until([&] { return file_exists(folder + "/go"); }, 170, "no go");
  if (flood(s_c.users["B"], 20000, 20)) die("the service never cut the stranger off");
  say("cut");
}

void run_owner() {
  lobby_writer_t w;
  lobby_frame_begin(&w, LOBBY_C_CREATE);
  lobby_put_u64(&w, ++s_c.call);
  lobby_put_u32(&w, LOBBY_TYPE_PUBLIC);
  lobby_put_u32(&w, 2);
  lobby_put_text(&w, "", 0);
  send_frame(&w);
  pump_until([] { return s_c.lobby != 0; }, 10, "no lobby made");
  char own[32];
  snprintf(own, sizeof own, "%016llx", (unsigned long long)s_c.own);
  set_data("_owner_id", own);
  set_data("_owner_name", "Hostile");
  set_data("_p2p_session_info", std::string("1 6 1 ") + own);
  say("lobby");
  pump_until([] { return s_c.control_from != 0; }, 120, "nobody asked into the session");
  char joiner[32];
  snprintf(joiner, sizeof joiner, "%016llx", (unsigned long long)s_c.control_from);
  set_data("_p2p_session_info", std::string("2 6 2 ") + own + " " + joiner);
  pump_until([] { return s_c.join_from != 0; }, 30, "no join request");
  say("join request");
  // A lone damaged session information first: its refusal has a tick of the joiner's to itself.
  send_to(s_c.join_from, CHANNEL_MESSAGES, {MSG_SESSION_INFO}, true);
  pump(300);
  attack(s_c.join_from, true);
  say("attack done");
  leave();
}

}  // namespace

int main(int argc, char** argv) {
  static const struct {
    const char* mode;
    void (*run)(const std::string& folder);
  } k_modes[] = {
      {"member", run_member},
      {"owner", [](const std::string&) { run_owner(); }},
      {"flood", run_flood},
      {"stranger", run_stranger},
  };
  void (*run)(const std::string&) = nullptr;
  for (const auto& m : k_modes) {
    if (argc == 3 && strcmp(argv[1], m.mode) == 0) run = m.run;
  }
  if (!run) {
    fprintf(stderr, "usage: online_hostile member|owner|flood|stranger FOLDER\n");
    return 2;
  }
  hello();
  run(argv[2]);
  standin_socket_close(s_c.fd);
  return 0;
}
