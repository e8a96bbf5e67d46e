// The host's session information (message 2), which makes every machine
// build the same peer table and begin the online game; the join request
// (message 14) with which a machine asks the host to play, also into a
// running game; and the restart after an online game over.
//
// A session information comes from another machine: it is checked whole
// (peer count, the peers present, their colour words, the mode) before the
// peer table is touched, and one that does not fit is refused unchanged.
#include <string.h>

#include "core/hash.h"
#include "core/log.h"
#include "hud/hud.h"
#include "level/level_ids.h"
#include "menus/language.h"
#include "online/netplay_session.h"
#include "players/players.h"
#include "save/settings.h"
#include "shell/game_log.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

const net_id_t k_everyone = {};

enum : i32 {
  INFO_HEADER_BYTES = 8,  // behind the type byte: mode, sub-mode, n
  INFO_PEER_BYTES = 45,
  INFO_BUFFER_BYTES = 512,
};

// Appends `size` bytes while they fit; after the first that does not, nothing more.
struct writer_t {
  u8 bytes[INFO_BUFFER_BYTES];
  u32 size;
  bool full;
  void put(const void* data, u32 n) {
    if (full || size + n > sizeof bytes) {
      full = true;
      return;
    }
    memcpy(bytes + size, data, n);
    size += n;
  }
};

void refuse_info(const char* why) {
  ++s_netplay_refusals;
  if (netplay_refusal_line_due()) LOG_WARN(g_log_netplay, "Game message 2 refused: %s", why);
}

// Whether the bytes behind the type byte hold a session information this
// session can take: the header, n peers (at most the library's four) with
// colour words of bits 0-5 that no two peers share, and a mode of the table.
bool info_fits(const state_stream_t* s) {
  const i32 left = s->capacity - s->position;
  if (left < INFO_HEADER_BYTES) return refuse_info("shorter than its header"), false;
  const u8* p = s->data + s->position;
  i16 mode = 0, sub_mode = 0;
  i32 n = 0;
  memcpy(&mode, p, 2);
  memcpy(&sub_mode, p + 2, 2);
  memcpy(&n, p + 4, 4);
  if (n < 0 || n > NETPLAY_MAX_MACHINES) return refuse_info("a peer count that does not fit"), false;
  if (left < INFO_HEADER_BYTES + INFO_PEER_BYTES * n) return refuse_info("fewer peers than it counts"), false;
  u32 held = 0;
  for (i32 k = 0; k < n; ++k) {
    u32 bits = 0;
    memcpy(&bits, p + INFO_HEADER_BYTES + INFO_PEER_BYTES * k + 41, 4);
    if ((bits & ~0x3Fu) != 0 || (bits & held) != 0) return refuse_info("colours that do not fit"), false;
    held |= bits;
  }
  if (mode < 0 || sub_mode < 0 || !netplay_mode_ok((u32)mode, (u32)sub_mode)) {
    return refuse_info("a mode the game does not have"), false;
  }
  return true;
}

// Joins a player slot for the session's player of colour `c`; -1 leaves every slot as it was.
i32 join_colour(i32 c) {
  const i32 slot = player_join((i32)PLAYER_DEVICE_ONLINE_FIRST + c);
  if (slot >= 0) s_players[slot].input_active = 1;
  return slot;
}

}  // namespace

bool netplay_send_session_info(netplay_session_t* session, const net_id_t* target, u16 mode, u16 sub_mode) {
  writer_t w = {};
  const u8 type = NETPLAY_MSG_SESSION_INFO;
  const i32 n = netplay_peer_entries(session);
  w.put(&type, 1);
  w.put(&mode, 2);
  w.put(&sub_mode, 2);
  w.put(&n, 4);
  for (i32 k = 0; k < n; ++k) {
    const netplay_peer_t& peer = session->peers[k];
    w.put(&peer.identity, (u32)sizeof peer.identity);
    w.put(&peer.connected, 1);
    w.put(&peer.colour_bits, 4);
  }
  u8 all_heroes = 1, headache = 1;
  for (i32 i = 0; i < session->member_count && i < NETPLAY_MAX_MEMBERS; ++i) {
    all_heroes &= session->members[i].all_heroes ? 1 : 0;
    headache &= session->members[i].headache_unlocked ? 1 : 0;
  }
  const i32 language = locale_get_language_index();
  w.put(&all_heroes, 1);
  w.put(&headache, 1);
  w.put(&language, 4);
  return netplay_send_message(target, w.bytes, w.size);
}

void netplay_read_session_info(netplay_session_t* session, const net_id_t* sender, state_stream_t* s) {
  if (!s_net || !net_id_equal(sender, &s_net->owner_id)) return;
  if (!info_fits(s)) return;
  memset(session->peers, 0, sizeof session->peers);
  memset(session->inputs, 0, sizeof session->inputs);
  session->colour_mask = 0;

  i16 mode = 0, sub_mode = 0;
  i32 n = 0;
  state_sync(s, &mode, 2);
  state_sync(s, &sub_mode, 2);
  state_sync(s, &n, 4);
  i32 j = 0;
  for (i32 k = 0; k < n; ++k) {
    netplay_peer_t& peer = session->peers[k];
    state_sync(s, &peer.identity, (i32)sizeof peer.identity);
    state_sync(s, &peer.connected, 1);
    state_sync(s, &peer.colour_bits, 4);
    session->colour_mask |= peer.colour_bits;
    peer.id_hash = hash_bytes(0, &peer.identity, (u32)sizeof peer.identity);
    const bool own = net_id_equal(&peer.identity, &s_net->own_id);
    i32 entry = 0;
    for (i32 c = 0; c < NETPLAY_COLOURS && entry < NETPLAY_LOCAL_PLAYERS; ++c) {
      if (!(peer.colour_bits >> c & 1)) continue;
      peer.local_map[entry].colour = (u8)(NETPLAY_MAP_USED | c);
      peer.local_map[entry].device = own && j < NETPLAY_MAX_PEERS ? session->local_devices[j++] : (i8)-1;
      ++entry;
    }
  }
  session->peer_count = n;
  session->ready_sent = 0;
  session->state_request_timer = NETPLAY_STATE_REQUEST_TICKS;
  session->stall_ticks = 0;

  // The tail may be missing: the group flags then count as unset and the
  // language as this machine's own.
  u8 all_heroes = 0, headache = 0;
  i32 language = -1;
  state_sync(s, &all_heroes, 1);
  state_sync(s, &headache, 1);
  state_sync(s, &language, 4);
  if (s->overflow || language < 0 || language >= LANGUAGE_COUNT) language = locale_get_language_index();

  const netplay_session_info_t info = {mode, sub_mode, language, all_heroes ? (u8)1 : (u8)0,
                                       headache ? (u8)1 : (u8)0};
  netplay_session_begin_game(session, &info);
}

void netplay_session_begin_game(netplay_session_t* session, const netplay_session_info_t* info) {
  if (session->lobby_state == NETPLAY_LOBBY_RUNNING) rollnet_stop();
  if (session->lobby_state != NETPLAY_LOBBY_STARTING) {
    session->lobby_state = NETPLAY_LOBBY_STARTING;
    session->state_time = 0.0f;
  }
  for (i32 k = 0; k < netplay_peer_entries(session); ++k) {
    for (i32 c = 0; c < NETPLAY_COLOURS; ++c) {
      if (session->peers[k].colour_bits >> c & 1) join_colour(c);
    }
  }
  const u32 kind = session->kind;
  if (kind == NETPLAY_KIND_QUICK_MATCH || kind == NETPLAY_KIND_INVITE || kind == NETPLAY_KIND_JOIN_INVITE) {
    s_local_unlocks.arcade_parts = s_game.found_arcade_parts;
    s_local_unlocks.headache_unlocked = s_game.headache_unlocked;
    s_local_unlocks.heroes_unlocked = s_game.num_unlocked_vigilors;
    s_game.save_slot = 3;
    save_slot_erase(3);
    save_slot_load(3);
    s_game.headache_unlocked = info->headache_unlocked;
    s_game.rewind_allowed = 0;
    s_game.found_arcade_parts = 0;
    s_game.num_unlocked_vigilors = info->all_heroes ? 6 : 5;
    s_game.host_language = info->language;
    game_set_mode((u32)info->mode, info->sub_mode, 0, 60);
  } else {
    game_set_mode((u32)info->mode, info->sub_mode, 0, 30);
  }
  session->stopped = 1;
  session->resync_pending = 0;
  s_game.frame = 0;
  netplay_rollnet_start(session);
}

bool netplay_send_join_request() {
  if (!s_net) return false;
  const u8 message[3] = {NETPLAY_MSG_JOIN_REQUEST, (u8)(s_game.num_unlocked_vigilors == 6 ? 1 : 0),
                         (u8)(s_game.headache_unlocked ? 1 : 0)};
  return netplay_send_message(&s_net->owner_id, message, sizeof message);
}

void netplay_read_join_request(netplay_session_t* session, const net_id_t* sender, state_stream_t* s) {
  if (!netplay_is_host()) return;
  u8 all_heroes = 0, headache = 0;
  state_sync(s, &all_heroes, 1);
  state_sync(s, &headache, 1);
  if (s->overflow) all_heroes = headache = 0;

  i32 m = 0;
  while (m < session->member_count && !net_id_equal(&session->members[m].identity, sender)) ++m;
  if (m == session->member_count) {
    // A lobby holds the library's four machines; a fifth asker plays no part.
    if (m >= NETPLAY_MAX_MACHINES) return;
    session->members[m] = netplay_member_t{};
    session->members[m].identity = *sender;
    session->member_count = m + 1;
    session->members_dirty = 1;
  }
  session->members[m].all_heroes = all_heroes ? 1 : 0;
  session->members[m].headache_unlocked = headache ? 1 : 0;
  if (session->lobby_state < NETPLAY_LOBBY_RUNNING) return;

  const u16 mode = (u16)s_game.mode, sub_mode = (u16)s_game.mode_arg;
  session->stopped = 1;
  session->resync_pending = 1;
  for (i32 i = 0; i < NETPLAY_MAX_PEERS; ++i) {
    if (!net_id_equal(&session->peers[i].identity, sender)) continue;
    netplay_send_session_info(session, sender, mode, sub_mode);
    netplay_send_stop(&k_everyone);
    return;
  }
  session->checksum_check_index = -1;
  const i32 p = session->peer_count;
  if (p < 0 || p >= NETPLAY_MAX_MACHINES) return;
  netplay_peer_t& peer = session->peers[p];
  peer = netplay_peer_t{};
  memset(&session->inputs[p], 0, sizeof session->inputs[p]);
  peer.identity = *sender;
  peer.id_hash = hash_bytes(0, sender, (u32)sizeof *sender);
  peer.connected = 1;
  i32 c = 0;
  while (c < NETPLAY_COLOURS && (session->colour_mask >> c & 1)) ++c;
  if (c == NETPLAY_COLOURS) return;
  // A colour without a free player slot counts as no free colour.
  const i32 slot = join_colour(c);
  if (slot < 0) return;
  peer.local_map[0] = {(u8)(NETPLAY_MAP_USED | c), (i8)-1};
  peer.colour_bits |= 1u << c;
  session->colour_mask |= 1u << c;
  session->peer_count = p + 1;
  session->ready[p] = 0;

  netplay_send_session_info(session, sender, mode, sub_mode);
  netplay_send_stop(&k_everyone);
  u8 announce[NETPLAY_PEER_BYTES] = {NETPLAY_MSG_PEER, (u8)p, (u8)c, (u8)slot};
  memcpy(announce + 4, sender, sizeof *sender);
  netplay_send_message(&k_everyone, announce, sizeof announce);
}

void online_game_restart() {
  s_game.save_slot = 3;
  save_slot_erase(3);
  save_slot_load(3);
  for (u32 i = 0; i < s_player_count && i < (u32)PLAYER_COUNT; ++i) {
    player_t& p = s_players[i];
    p.out = 0;
    p.super = 0.0f;
    p.hero = 0;
    if (p.lives > 2) hud_lives_flash_start((i32)i, 180);
    p.lives = 2;
    p.health = 100.0f;
    p.joined = 0;
  }
  game_set_mode(GAME_MODE_VEHICLE, 5, 0, 30);
}
