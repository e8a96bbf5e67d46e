// The lobby authority: users, lobbies, data, invitations and message routing.
#include "lobby_core.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "lobby_wire.h"

enum { LOBBY_CORE_INVITES = 64, LOBBY_CORE_SESSIONS = 64 };

struct lobby_core_user_t {
  bool used;
  bool greeted;
  uint64_t id;
  uint32_t app;
  std::string name;
  uint8_t token[LOBBY_TOKEN_SIZE];  // what its every request after the greeting carries
  std::string address;              // where its connection comes from
  uint64_t lobby;  // the lobby it is in, 0 for none
  std::vector<uint64_t> sessions;  // users it has exchanged peer messages with in a lobby, oldest first
  double budget_at;                // when the budget below was last refilled
  double budget_messages, budget_bytes;
};

struct lobby_core_lobby_t {
  uint32_t age;  // creation order
  lobby_snapshot_t s;
  std::vector<uint64_t> invited;
  std::string password;  // what a join must present; empty: none
};

struct lobby_core_t {
  lobby_emit_fn emit;
  void* emit_user;
  lobby_clock_fn clock;
  std::random_device random;  // the tokens
  lobby_core_user_t users[LOBBY_CORE_USERS];
  lobby_core_lobby_t* lobbies[LOBBY_CORE_LOBBIES];  // null: free
  uint32_t next_user;
  uint32_t next_lobby;
  uint32_t next_age;
};

lobby_core_t* lobby_core_create(lobby_emit_fn emit, void* user, lobby_clock_fn clock) {
  lobby_core_t* core = new lobby_core_t();
  core->emit = emit;
  core->emit_user = user;
  core->clock = clock;
  return core;
}

void lobby_core_destroy(lobby_core_t* core) {
  for (lobby_core_lobby_t* l : core->lobbies) delete l;
  delete core;
}

// ---- look-ups and sending ---------------------------------------------------------------

static int32_t core_slot_of(const lobby_core_t* core, uint64_t id) {
  for (int32_t i = 0; i < LOBBY_CORE_USERS; ++i) {
    if (core->users[i].used && core->users[i].greeted && core->users[i].id == id) return i;
  }
  return -1;
}

static lobby_core_lobby_t* core_lobby(lobby_core_t* core, uint64_t id) {
  for (lobby_core_lobby_t* l : core->lobbies) {
    if (l && l->s.id == id) return l;
  }
  return nullptr;
}

static bool core_is_member(const lobby_snapshot_t* s, uint64_t user) {
  return std::find(s->members, s->members + s->member_count, user) != s->members + s->member_count;
}

// Whether `given` is the lobby's join password (any, when it has none).
static bool core_password_passes(const lobby_core_lobby_t* l, const std::string& given) {
  if (l->password.empty()) return true;
  char want[LOBBY_PASSWORD_MAX + 1] = {}, have[LOBBY_PASSWORD_MAX + 1] = {};
  memcpy(want, l->password.data(), l->password.size());
  memcpy(have, given.data(), std::min(given.size(), (size_t)LOBBY_PASSWORD_MAX));
  return lobby_secret_equal(want, have, sizeof want) && given.size() == l->password.size();
}

static void core_send(lobby_core_t* core, int32_t slot, const lobby_writer_t* w) {
  if (slot >= 0 && !w->bytes.empty()) core->emit(core->emit_user, slot, (const uint8_t*)w->bytes.data(), (uint32_t)w->bytes.size());
}

// Sends `w` to every member of `s` but `except` (0: all of them).
static void core_send_members(lobby_core_t* core, const lobby_snapshot_t* s, const lobby_writer_t* w, uint64_t except) {
  for (uint32_t i = 0; i < s->member_count; ++i) {
    if (s->members[i] != except) core_send(core, core_slot_of(core, s->members[i]), w);
  }
}

static void put_lobby(lobby_writer_t* w, const lobby_snapshot_t* s) {
  lobby_frame_begin(w, LOBBY_S_LOBBY);
  lobby_put_snapshot(w, s);
  lobby_frame_end(w);
}

static void put_data(lobby_writer_t* w, uint64_t lobby, uint64_t member, uint8_t success) {
  lobby_frame_begin(w, LOBBY_S_DATA);
  lobby_put_u64(w, lobby);
  lobby_put_u64(w, member);
  lobby_put_u8(w, success);
  lobby_frame_end(w);
}

static void put_user(lobby_writer_t* w, const lobby_core_user_t* u) {
  lobby_frame_begin(w, LOBBY_S_USER);
  lobby_put_u64(w, u->id);
  lobby_put_u32(w, u->app);
  lobby_put_text(w, u->name.data(), u->name.size());
  lobby_put_u64(w, u->lobby);
  lobby_frame_end(w);
}

// Tells every other greeted user what `slot` is and where it is.
static void core_announce(lobby_core_t* core, int32_t slot) {
  lobby_writer_t w = {};
  put_user(&w, &core->users[slot]);
  for (int32_t i = 0; i < LOBBY_CORE_USERS; ++i) {
    if (i != slot && core->users[i].used && core->users[i].greeted) core_send(core, i, &w);
  }
}

// ---- membership -------------------------------------------------------------------------

// Takes `user` out of its lobby with the state change `bits`; the lobby goes
// when it is empty, and passes to its earliest member when the owner left.
static void core_remove_member(lobby_core_t* core, int32_t slot, uint32_t bits) {
  lobby_core_user_t* u = &core->users[slot];
  lobby_core_lobby_t* l = core_lobby(core, u->lobby);
  u->lobby = 0;
  if (!l) return;
  lobby_snapshot_t* s = &l->s;
  uint64_t* end = std::remove(s->members, s->members + s->member_count, u->id);
  s->member_count = (uint32_t)(end - s->members);
  if (s->member_count == 0) {
    for (lobby_core_lobby_t*& slot_lobby : core->lobbies) {
      if (slot_lobby == l) slot_lobby = nullptr;
    }
    delete l;
  } else {
    lobby_writer_t w = {};
    put_lobby(&w, s);
    lobby_frame_begin(&w, LOBBY_S_CHAT);
    lobby_put_u64(&w, s->id);
    lobby_put_u64(&w, u->id);
    lobby_put_u64(&w, u->id);
    lobby_put_u32(&w, bits);
    lobby_frame_end(&w);
    if (s->owner == u->id) {
      s->owner = s->members[0];
      lobby_frame_begin(&w, LOBBY_S_BARRIER);
      lobby_frame_end(&w);
      put_lobby(&w, s);
      put_data(&w, s->id, s->id, 1);
    }
    core_send_members(core, s, &w, 0);
  }
  core_announce(core, slot);
}

// Puts `slot` into `l` (leaving its old lobby first) and tells everyone.
static void core_add_member(lobby_core_t* core, int32_t slot, lobby_core_lobby_t* l) {
  lobby_core_user_t* u = &core->users[slot];
  if (u->lobby && u->lobby != l->s.id) core_remove_member(core, slot, LOBBY_CHAT_LEFT);
  lobby_snapshot_t* s = &l->s;
  s->members[s->member_count++] = u->id;
  l->invited.erase(std::remove(l->invited.begin(), l->invited.end(), u->id), l->invited.end());
  u->lobby = s->id;
  lobby_writer_t w = {};
  put_lobby(&w, s);
  lobby_frame_begin(&w, LOBBY_S_CHAT);
  lobby_put_u64(&w, s->id);
  lobby_put_u64(&w, u->id);
  lobby_put_u64(&w, u->id);
  lobby_put_u32(&w, LOBBY_CHAT_ENTERED);
  lobby_frame_end(&w);
  core_send_members(core, s, &w, u->id);
  core_announce(core, slot);
}

// ---- requests ---------------------------------------------------------------------------

static bool core_hello(lobby_core_t* core, int32_t slot, lobby_reader_t* r) {
  lobby_core_user_t* u = &core->users[slot];
  u->app = lobby_get_u32(r);
  std::string name = lobby_get_text(r, LOBBY_NAME_MAX);
  if (!lobby_reader_done(r)) return false;
  u->name = name.empty() ? "Player " + std::to_string((uint32_t)u->id) : name;
  u->greeted = true;
  lobby_writer_t w = {};
  lobby_frame_begin(&w, LOBBY_S_WELCOME);
  lobby_put_u64(&w, u->id);
  lobby_put_text(&w, u->name.data(), u->name.size());
  lobby_put_bytes(&w, u->token, LOBBY_TOKEN_SIZE);
  lobby_frame_end(&w);
  for (int32_t i = 0; i < LOBBY_CORE_USERS; ++i) {
    if (i != slot && core->users[i].used && core->users[i].greeted) put_user(&w, &core->users[i]);
  }
  core_send(core, slot, &w);
  core_announce(core, slot);
  return true;
}

static bool core_create(lobby_core_t* core, int32_t slot, lobby_reader_t* r) {
  uint64_t call = lobby_get_u64(r);
  uint32_t type = lobby_get_u32(r);
  int32_t limit = (int32_t)lobby_get_u32(r);
  std::string password = lobby_get_text(r, LOBBY_PASSWORD_MAX);
  if (!lobby_reader_done(r) || call == 0 || type > LOBBY_TYPE_PUBLIC) return false;
  if (core->users[slot].lobby) core_remove_member(core, slot, LOBBY_CHAT_LEFT);
  lobby_core_lobby_t* l = nullptr;
  for (lobby_core_lobby_t*& free_lobby : core->lobbies) {
    if (!free_lobby) {
      l = free_lobby = new lobby_core_lobby_t();
      break;
    }
  }
  lobby_writer_t w = {};
  if (l) {
    l->age = ++core->next_age;
    l->s.id = LOBBY_LOBBY_BASE | ++core->next_lobby;
    l->s.type = (uint8_t)type;
    l->s.joinable = 1;
    l->s.limit = std::min(std::max(limit, 1), (int32_t)LOBBY_MEMBERS_MAX);
    l->s.owner = core->users[slot].id;
    l->s.members[l->s.member_count++] = core->users[slot].id;
    l->password = password;
    core->users[slot].lobby = l->s.id;
    put_lobby(&w, &l->s);
  }
  lobby_frame_begin(&w, LOBBY_S_CREATED);
  lobby_put_u64(&w, call);
  lobby_put_u32(&w, l ? 1u : 2u);  // EResult: OK, or Fail when no lobby is free
  lobby_put_u64(&w, l ? l->s.id : 0);
  lobby_frame_end(&w);
  core_send(core, slot, &w);
  if (l) core_announce(core, slot);
  return true;
}

static uint32_t core_enter_response(const lobby_core_lobby_t* l, uint64_t user, const std::string& password) {
  if (!l) return LOBBY_ENTER_MISSING;
  if (core_is_member(&l->s, user)) return LOBBY_ENTER_SUCCESS;
  bool invited = std::find(l->invited.begin(), l->invited.end(), user) != l->invited.end();
  if (!l->s.joinable || (l->s.type == LOBBY_TYPE_PRIVATE && !invited) || !core_password_passes(l, password)) {
    return LOBBY_ENTER_NOT_ALLOWED;
  }
  if ((int32_t)l->s.member_count >= l->s.limit) return LOBBY_ENTER_FULL;
  return LOBBY_ENTER_SUCCESS;
}

static bool core_join(lobby_core_t* core, int32_t slot, lobby_reader_t* r) {
  uint64_t call = lobby_get_u64(r);
  uint64_t id = lobby_get_u64(r);
  std::string password = lobby_get_text(r, LOBBY_PASSWORD_MAX);
  if (!lobby_reader_done(r) || call == 0) return false;
  lobby_core_lobby_t* l = core_lobby(core, id);
  uint64_t user = core->users[slot].id;
  uint32_t response = core_enter_response(l, user, password);
  if (response == LOBBY_ENTER_SUCCESS && !core_is_member(&l->s, user)) core_add_member(core, slot, l);
  lobby_writer_t w = {};
  if (response == LOBBY_ENTER_SUCCESS) put_lobby(&w, &l->s);
  lobby_frame_begin(&w, LOBBY_S_ENTER);
  lobby_put_u64(&w, call);
  lobby_put_u64(&w, id);
  lobby_put_u32(&w, response);
  lobby_frame_end(&w);
  core_send(core, slot, &w);
  return true;
}

static bool core_leave(lobby_core_t* core, int32_t slot, lobby_reader_t* r) {
  uint64_t id = lobby_get_u64(r);
  if (!lobby_reader_done(r)) return false;
  if (id && core->users[slot].lobby == id) core_remove_member(core, slot, LOBBY_CHAT_LEFT);
  return true;
}

// Whether `value` (the lobby's) compares with `against` as Steam's comparison `cmp` asks.
static bool core_compare(int32_t value, int32_t against, int32_t cmp) {
  switch (cmp) {
    case -2: return value <= against;
    case -1: return value < against;
    case 0: return value == against;
    case 1: return value > against;
    case 2: return value >= against;
    default: return value != against;  // 3
  }
}

static bool core_list(lobby_core_t* core, int32_t slot, lobby_reader_t* r) {
  struct filter_t {
    std::string key;
    int32_t value;
    int32_t cmp;
  };
  uint64_t call = lobby_get_u64(r);
  std::string password = lobby_get_text(r, LOBBY_PASSWORD_MAX);
  uint32_t n = lobby_get_u32(r);
  if (call == 0 || n > LOBBY_FILTERS_MAX) return false;
  filter_t filters[LOBBY_FILTERS_MAX];
  for (uint32_t i = 0; i < n && !r->bad; ++i) {
    filters[i].key = lobby_get_text(r, LOBBY_KEY_MAX);
    filters[i].value = (int32_t)lobby_get_u32(r);
    filters[i].cmp = (int32_t)lobby_get_u32(r);
    if (filters[i].key.empty() || filters[i].cmp < -2 || filters[i].cmp > 3) return false;
  }
  if (!lobby_reader_done(r)) return false;

  std::vector<const lobby_core_lobby_t*> found;
  for (const lobby_core_lobby_t* lobby : core->lobbies) {
    // A lobby with a join password is listed only to those who present it.
    if (!lobby || lobby->s.type != LOBBY_TYPE_PUBLIC || !lobby->s.joinable || !core_password_passes(lobby, password)) continue;
    const lobby_core_lobby_t& l = *lobby;
    bool pass = true;
    for (uint32_t i = 0; i < n && pass; ++i) {
      const std::string* value = nullptr;
      for (uint32_t k = 0; k < l.s.data_count; ++k) {
        if (l.s.keys[k] == filters[i].key) value = &l.s.values[k];
      }
      char* end = nullptr;
      long number = value && !value->empty() ? strtol(value->c_str(), &end, 10) : 0;
      pass = end && *end == '\0' && number >= INT32_MIN && number <= INT32_MAX &&
             core_compare((int32_t)number, filters[i].value, filters[i].cmp);
    }
    if (pass) found.push_back(&l);
  }
  std::sort(found.begin(), found.end(), [](const lobby_core_lobby_t* a, const lobby_core_lobby_t* b) { return a->age < b->age; });
  if (found.size() > LOBBY_LIST_MAX) found.resize(LOBBY_LIST_MAX);

  lobby_writer_t w = {};
  lobby_frame_begin(&w, LOBBY_S_LIST);
  lobby_put_u64(&w, call);
  lobby_put_u32(&w, (uint32_t)found.size());
  for (const lobby_core_lobby_t* l : found) lobby_put_snapshot(&w, &l->s);
  lobby_frame_end(&w);
  core_send(core, slot, &w);
  return true;
}

// The lobby `id` when `slot` owns it, else null.
static lobby_core_lobby_t* core_owned(lobby_core_t* core, int32_t slot, uint64_t id) {
  lobby_core_lobby_t* l = core_lobby(core, id);
  return l && l->s.owner == core->users[slot].id ? l : nullptr;
}

// Every member learns the lobby's new state and that its data changed.
static void core_echo(lobby_core_t* core, const lobby_snapshot_t* s) {
  lobby_writer_t w = {};
  put_lobby(&w, s);
  put_data(&w, s->id, s->id, 1);
  core_send_members(core, s, &w, 0);
}

static bool core_set_data(lobby_core_t* core, int32_t slot, lobby_reader_t* r) {
  uint64_t id = lobby_get_u64(r);
  std::string key = lobby_get_text(r, LOBBY_KEY_MAX);
  std::string value = lobby_get_text(r, LOBBY_VALUE_MAX);
  if (!lobby_reader_done(r) || key.empty()) return false;
  lobby_core_lobby_t* l = core_owned(core, slot, id);
  if (!l) return true;  // not the owner: refused, as Steam refuses it
  lobby_snapshot_t* s = &l->s;
  uint32_t k = 0;
  while (k < s->data_count && s->keys[k] != key) ++k;
  if (k == s->data_count) {
    if (k == LOBBY_DATA_KEYS_MAX) return true;  // no room for another key
    s->keys[s->data_count++] = key;
  }
  s->values[k] = value;
  core_echo(core, s);
  return true;
}

static bool core_set_joinable(lobby_core_t* core, int32_t slot, lobby_reader_t* r) {
  uint64_t id = lobby_get_u64(r);
  uint8_t joinable = lobby_get_u8(r);
  if (!lobby_reader_done(r) || joinable > 1) return false;
  if (lobby_core_lobby_t* l = core_owned(core, slot, id)) {
    l->s.joinable = joinable;
    core_echo(core, &l->s);
  }
  return true;
}

static bool core_request_data(lobby_core_t* core, int32_t slot, lobby_reader_t* r) {
  uint64_t id = lobby_get_u64(r);
  if (!lobby_reader_done(r)) return false;
  const lobby_core_lobby_t* l = core_lobby(core, id);
  bool visible = l && (l->s.type != LOBBY_TYPE_PRIVATE || core_is_member(&l->s, core->users[slot].id));
  lobby_writer_t w = {};
  if (visible) put_lobby(&w, &l->s);
  put_data(&w, id, id, visible ? 1 : 0);
  core_send(core, slot, &w);
  return true;
}

// Charges one message of `n` bytes to the budget of `u`; false when it has
// not that much left.
static bool core_charge(lobby_core_t* core, lobby_core_user_t* u, uint32_t n) {
  const double now = core->clock();
  const double elapsed = now > u->budget_at ? now - u->budget_at : 0;
  u->budget_at = now;
  u->budget_messages = std::min((double)LOBBY_CORE_SEND_MESSAGES, u->budget_messages + elapsed * (double)LOBBY_CORE_SEND_MESSAGES);
  u->budget_bytes = std::min((double)LOBBY_CORE_SEND_BYTES, u->budget_bytes + elapsed * (double)LOBBY_CORE_SEND_BYTES);
  if (u->budget_messages < 1 || u->budget_bytes < n) return false;
  u->budget_messages -= 1;
  u->budget_bytes -= n;
  return true;
}

static void core_open_session(lobby_core_user_t* u, uint64_t peer) {
  if (std::find(u->sessions.begin(), u->sessions.end(), peer) != u->sessions.end()) return;
  if (u->sessions.size() >= LOBBY_CORE_SESSIONS) u->sessions.erase(u->sessions.begin());
  u->sessions.push_back(peer);
}

// Whether a peer message may pass from `from` to `to`: one lobby holds both,
// which opens their session, or their session is open.
static bool core_may_message(lobby_core_user_t* from, lobby_core_user_t* to) {
  if (from->lobby && from->lobby == to->lobby) {
    core_open_session(from, to->id);
    core_open_session(to, from->id);
    return true;
  }
  return std::find(from->sessions.begin(), from->sessions.end(), to->id) != from->sessions.end();
}

static bool core_send_message(lobby_core_t* core, int32_t slot, lobby_reader_t* r) {
  uint64_t to = lobby_get_u64(r);
  uint32_t flags = lobby_get_u32(r);
  uint32_t channel = lobby_get_u32(r);
  uint32_t n = 0;
  const uint8_t* data = lobby_get_bytes(r, LOBBY_MESSAGE_MAX, &n);
  if (!lobby_reader_done(r) || (flags != 1 && flags != 9) || channel >= LOBBY_CHANNELS) return false;
  lobby_core_user_t* u = &core->users[slot];
  if (!core_charge(core, u, n)) {
    fprintf(stderr, "lobby: user %016llx sends more than %u messages or %u MiB a second; cut off\n",
            (unsigned long long)u->id, (unsigned)LOBBY_CORE_SEND_MESSAGES, (unsigned)(LOBBY_CORE_SEND_BYTES >> 20));
    return false;
  }
  int32_t target = core_slot_of(core, to);
  // Nobody of that id, or nobody it may reach: the message is lost, as on a network.
  if (target < 0 || !core_may_message(u, &core->users[target])) return true;
  lobby_writer_t w = {};
  lobby_frame_begin(&w, LOBBY_S_MESSAGE);
  lobby_put_u64(&w, u->id);
  lobby_put_u32(&w, flags);
  lobby_put_u32(&w, channel);
  lobby_put_bytes(&w, data, n);
  lobby_frame_end(&w);
  core_send(core, target, &w);
  return true;
}

// An ICE signal passes where a peer message may, charged to the same budget,
// with the address its sender's connection comes from.
static bool core_signal(lobby_core_t* core, int32_t slot, lobby_reader_t* r) {
  uint64_t to = lobby_get_u64(r);
  uint32_t n = 0;
  const uint8_t* data = lobby_get_bytes(r, LOBBY_SIGNAL_MAX, &n);
  if (!lobby_reader_done(r)) return false;
  lobby_core_user_t* u = &core->users[slot];
  if (!core_charge(core, u, n)) return false;
  int32_t target = core_slot_of(core, to);
  if (target < 0 || !core_may_message(u, &core->users[target])) return true;
  lobby_writer_t w = {};
  lobby_frame_begin(&w, LOBBY_S_SIGNAL);
  lobby_put_u64(&w, u->id);
  lobby_put_text(&w, u->address.data(), u->address.size());
  lobby_put_bytes(&w, data, n);
  lobby_frame_end(&w);
  core_send(core, target, &w);
  return true;
}

static bool core_invite(lobby_core_t* core, int32_t slot, lobby_reader_t* r) {
  uint64_t id = lobby_get_u64(r);
  if (!lobby_reader_done(r)) return false;
  lobby_core_lobby_t* l = core_lobby(core, id);
  const uint64_t me = core->users[slot].id;
  if (!l || !core_is_member(&l->s, me)) return true;
  lobby_writer_t w = {};
  lobby_frame_begin(&w, LOBBY_S_INVITED);
  lobby_put_u64(&w, id);
  lobby_put_u64(&w, me);
  lobby_frame_end(&w);
  for (int32_t i = 0; i < LOBBY_CORE_USERS; ++i) {
    const lobby_core_user_t* u = &core->users[i];
    if (i == slot || !u->used || !u->greeted || u->lobby) continue;
    if (std::find(l->invited.begin(), l->invited.end(), u->id) == l->invited.end()) {
      if (l->invited.size() >= LOBBY_CORE_INVITES) l->invited.erase(l->invited.begin());
      l->invited.push_back(u->id);
    }
    core_send(core, i, &w);
  }
  return true;
}

// ---- connections ------------------------------------------------------------------------

int32_t lobby_core_connect(lobby_core_t* core) {
  for (int32_t i = 0; i < LOBBY_CORE_USERS; ++i) {
    if (core->users[i].used) continue;
    core->users[i] = lobby_core_user_t();
    core->users[i].used = true;
    core->users[i].id = LOBBY_USER_BASE | ++core->next_user;
    for (uint32_t k = 0; k < LOBBY_TOKEN_SIZE; k += 4) {
      const uint32_t word = core->random();
      memcpy(core->users[i].token + k, &word, 4);
    }
    core->users[i].budget_at = core->clock();
    core->users[i].budget_messages = LOBBY_CORE_SEND_MESSAGES;
    core->users[i].budget_bytes = LOBBY_CORE_SEND_BYTES;
    return i;
  }
  return -1;
}

bool lobby_core_receive(lobby_core_t* core, int32_t slot, const uint8_t* body, uint32_t size) {
  if (slot < 0 || slot >= LOBBY_CORE_USERS || !core->users[slot].used || size < 1) return false;
  const uint8_t kind = body[0];
  if (!core->users[slot].greeted) {
    lobby_reader_t r = lobby_reader(body + 1, size - 1);
    return kind == LOBBY_C_HELLO && core_hello(core, slot, &r);
  }
  if (size < 1 + LOBBY_TOKEN_SIZE || !lobby_secret_equal(body + 1, core->users[slot].token, LOBBY_TOKEN_SIZE)) return false;
  lobby_reader_t r = lobby_reader(body + 1 + LOBBY_TOKEN_SIZE, size - 1 - LOBBY_TOKEN_SIZE);
  switch (kind) {
    case LOBBY_C_CREATE: return core_create(core, slot, &r);
    case LOBBY_C_JOIN: return core_join(core, slot, &r);
    case LOBBY_C_LEAVE: return core_leave(core, slot, &r);
    case LOBBY_C_LIST: return core_list(core, slot, &r);
    case LOBBY_C_SET_DATA: return core_set_data(core, slot, &r);
    case LOBBY_C_SET_JOINABLE: return core_set_joinable(core, slot, &r);
    case LOBBY_C_REQUEST_DATA: return core_request_data(core, slot, &r);
    case LOBBY_C_SEND: return core_send_message(core, slot, &r);
    case LOBBY_C_INVITE: return core_invite(core, slot, &r);
    case LOBBY_C_SIGNAL: return core_signal(core, slot, &r);
    default: return false;  // a second greeting or an unknown kind
  }
}

void lobby_core_disconnect(lobby_core_t* core, int32_t slot) {
  if (slot < 0 || slot >= LOBBY_CORE_USERS || !core->users[slot].used) return;
  lobby_core_user_t* u = &core->users[slot];
  if (u->greeted) {
    if (u->lobby) core_remove_member(core, slot, LOBBY_CHAT_DISCONNECTED);
    lobby_writer_t w = {};
    lobby_frame_begin(&w, LOBBY_S_USER_GONE);
    lobby_put_u64(&w, u->id);
    lobby_frame_end(&w);
    for (int32_t i = 0; i < LOBBY_CORE_USERS; ++i) {
      if (i != slot && core->users[i].used && core->users[i].greeted) core_send(core, i, &w);
    }
  }
  *u = lobby_core_user_t();
}

uint64_t lobby_core_user_id(const lobby_core_t* core, int32_t slot) {
  return slot >= 0 && slot < LOBBY_CORE_USERS && core->users[slot].used ? core->users[slot].id : 0;
}

void lobby_core_set_address(lobby_core_t* core, int32_t slot, const char* address) {
  if (slot >= 0 && slot < LOBBY_CORE_USERS && core->users[slot].used) {
    core->users[slot].address.assign(address, strnlen(address, LOBBY_ADDRESS_MAX));
  }
}

const uint8_t* lobby_core_token(const lobby_core_t* core, int32_t slot) {
  return slot >= 0 && slot < LOBBY_CORE_USERS && core->users[slot].used ? core->users[slot].token : nullptr;
}

bool lobby_core_greeted(const lobby_core_t* core, int32_t slot) {
  return slot >= 0 && slot < LOBBY_CORE_USERS && core->users[slot].used && core->users[slot].greeted;
}

void lobby_core_dump(const lobby_core_t* core, std::string* out) {
  std::vector<const lobby_core_lobby_t*> all;
  for (const lobby_core_lobby_t* l : core->lobbies) {
    if (l) all.push_back(l);
  }
  std::sort(all.begin(), all.end(), [](const lobby_core_lobby_t* a, const lobby_core_lobby_t* b) { return a->age < b->age; });
  char line[128];
  for (const lobby_core_lobby_t* l : all) {
    snprintf(line, sizeof line, "lobby %016llx type %u joinable %u limit %d owner %016llx\n", (unsigned long long)l->s.id,
             l->s.type, l->s.joinable, l->s.limit, (unsigned long long)l->s.owner);
    *out += line;
    for (uint32_t i = 0; i < l->s.member_count; ++i) {
      snprintf(line, sizeof line, "  member %016llx\n", (unsigned long long)l->s.members[i]);
      *out += line;
    }
    for (uint32_t i = 0; i < l->s.data_count; ++i) *out += "  key " + l->s.keys[i] + " = " + l->s.values[i] + "\n";
    for (uint64_t id : l->invited) {
      snprintf(line, sizeof line, "  invited %016llx\n", (unsigned long long)id);
      *out += line;
    }
  }
}
