// Messages from other machines to an online session: arbitrary game
// messages, rollback packets and transfer fragments on channels 4 to 6, and
// whole blocks as a completed transfer hands them over, from the lobby owner
// or another member, to a session in lobby state 8, 9, 11 (stopped) or 12,
// as the host or not. Every input starts from the menus' game state with one
// peer; a whole state that passes its check takes the game into its mode.
// The pools and tables a state is read into are made once, with the prop
// type a stage's props name and the cutscene's sprites, as the game has them.
//
// The input: byte 0 the scenario (bits 0-1 the lobby state 8, 9, 11 or 12,
// bit 2 this machine is the host), then records {u8 route, u16 n, n bytes}:
// route bits 0-1 channel 4, 5, 6 or the transfer's completion, bit 2 from the
// lobby owner, else from a member, bit 3 a third length byte (n up to 24
// bits: whole states of a stage).
//
// It fails on a sanitizer report, more than four peers or members, or a
// refused message (one that logged its refusal) that changed the game state
// or the session's written fields.
//
// Run with ORRIN_FUZZ_WRITE_SEEDS=<folder> it writes its seeds there: one
// message of each type from the owner, whole states and resynchronisation
// states of the menus, of a brawler stage (heroes, enemies with a hit list
// and a free chain, a prop) and of the vehicle mode (vehicles, objects,
// bullets, waypoints), with truncations, a session information of two peers,
// join requests to the host in the lobby and in play, a ping and its reply,
// and ends.
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_actors.h"
#include "actors/actors.h"
#include "actors/entity.h"
#include "core/hash.h"
#include "cutscene/cutscene.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "level/level_ids.h"
#include "net/net.h"
#include "online/netplay_session.h"
#include "props/props.h"
#include "rollnet/platform_vantric.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"

namespace {

std::vector<u8> s_state_before(STATE_STREAM_LIMIT), s_state_after(STATE_STREAM_LIMIT);

net_id_t identity_of(u64 value) {
  net_id_t id = {};
  id.kind = NET_ID_OFFLINE;
  id.value = value;
  return id;
}

const net_id_t k_owner = identity_of(1), k_member = identity_of(2), k_self = identity_of(3);

// The fields a refused message must leave alone, as one hash.
u32 written(const netplay_session_t* s) {
  u32 h = hash_bytes(0, &s->member_count, sizeof s->member_count);
  h = hash_bytes(h, s->members, sizeof s->members);
  h = hash_bytes(h, &s->peer_count, sizeof s->peer_count);
  h = hash_bytes(h, s->peers, sizeof s->peers);
  h = hash_bytes(h, &s->colour_mask, sizeof s->colour_mask);
  h = hash_bytes(h, &s->resync_flags, sizeof s->resync_flags);
  h = hash_bytes(h, s->ready, sizeof s->ready);
  h = hash_bytes(h, s->acked, sizeof s->acked);
  h = hash_bytes(h, &s->stopped, sizeof s->stopped);
  h = hash_bytes(h, &s->state_flags, sizeof s->state_flags);
  h = hash_bytes(h, s->peer_checksums, sizeof s->peer_checksums);
  return hash_bytes(h, &s->result, sizeof s->result);
}

netplay_session_t* s_session;
game_state_t s_menus;  // the game block every input starts from

// The one session, as made afresh for `scenario`: the record (over 35 MB) is
// made once; each input clears it but for the ring of saved states, which
// messages never reach, and gets a fresh transfer and no rollback session.
netplay_session_t* session_for(u8 scenario) {
  static const u32 states[4] = {NETPLAY_LOBBY_WAIT_OWNER, NETPLAY_LOBBY_WAITING, NETPLAY_LOBBY_STARTING,
                                NETPLAY_LOBBY_RUNNING};
  const netplay_start_t start = {NETPLAY_KIND_QUICK_MATCH, (u32)PLAYER_DEVICE_KEYBOARD, -1, 8, nullptr};
  if (!s_session) s_session = netplay_session_create(&start);
  netplay_session_t* s = s_session;
  const i32 listener = s->listener_id;
  net_transfer_destroy(s->transfer);
  if (rollnet_ctx->session) rollnet_stop();
  rollnet_inbox_clear();
  memset((void*)s, 0, offsetof(netplay_session_t, save_states));
  s->resync_state.frame = s->resync_state.length = s->resync_state.checksum = 0;
  memset((void*)&s->own_checksums, 0, sizeof *s - offsetof(netplay_session_t, own_checksums));
  s->listener_id = listener;
  s->result = NETPLAY_RESULT_OK;
  s->checksum_check_index = -1;
  s->confirmed_frame = -1;
  s->frame_delay = -1;
  s->max_prediction = 8;
  s->transfer = net_transfer_create((i32)STATE_STREAM_LIMIT, netplay_on_transfer_done, s, nullptr);
  s_net->own_id = (scenario & 4) ? k_owner : k_self;
  s_net->owner_id = k_owner;
  s->lobby_state = states[scenario & 3];
  s->stopped = s->lobby_state == NETPLAY_LOBBY_STARTING;
  s->peer_count = 2;
  s->peers[0].identity = k_owner;
  s->peers[0].id_hash = hash_bytes(0, &k_owner, sizeof k_owner);
  s->peers[0].colour_bits = 1;
  s->peers[0].local_map[0].colour = NETPLAY_MAP_USED | 0;
  s->peers[0].connected = 1;
  s->peers[1].identity = s_net->own_id;
  s->peers[1].id_hash = hash_bytes(0, &s_net->own_id, sizeof s_net->own_id);
  s->peers[1].colour_bits = 2;
  s->peers[1].local_map[0].colour = NETPLAY_MAP_USED | 1;
  s->peers[1].connected = 1;
  s->colour_mask = 3;
  return s;
}

void deliver(netplay_session_t* s, u8 route, const u8* bytes, u32 n) {
  const net_id_t from = (route & 4) ? k_owner : k_member;
  if ((route & 3) == 3) {
    const net_transfer_done_t done = {NET_TRANSFER_DONE_RECEIVED, 0, from, bytes, (i32)n};
    netplay_on_transfer_done(s->transfer, &done, s);
    return;
  }
  net_message_t m = {};
  m.sender = from;
  m.channel = (u8)(NETPLAY_CHANNEL_MESSAGES + (route & 3));
  m.data = bytes;
  m.size = n;
  const net_event_t e = {NET_EVENT_MESSAGE, 0, &m};
  session_handle_net_events(&e, 1, s);
}

void write_seed(const char* folder, const std::string& name, u8 scenario, u8 route, const std::vector<u8>& m) {
  const bool long_length = m.size() > 0xFFFF;
  std::vector<u8> seed = {scenario, (u8)(route | (long_length ? 8 : 0)), (u8)(m.size() & 0xFF),
                          (u8)(m.size() >> 8 & 0xFF)};
  if (long_length) seed.push_back((u8)(m.size() >> 16 & 0xFF));
  seed.insert(seed.end(), m.begin(), m.end());
  const std::string path = std::string(folder) + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  fwrite(seed.data(), 1, seed.size(), f);
  fclose(f);
}

// The prop type that a stage's props name: a state whose props name no
// loaded type is refused, and no type file is read here.
void prop_type_init() {
  if (s_prop_types.count != 0) return;
  s_prop_types.rows[0] = prop_type_t{};
  snprintf(s_prop_types.rows[0].name, PROP_TYPE_TEXT_CAPACITY, "%s", "fuzz_crate");
  s_prop_types.count = 1;
}

// The canyon's world: two heroes, enemies with a hit list and a free chain, a prop.
void build_brawler() {
  s_game.mode = GAME_MODE_BRAWLER;
  s_game.mode_arg = LEVEL_BRAWLER_CANYON;
  s_game.brawler_level = LEVEL_BRAWLER_CANYON;
  actor_pools_clear();
  for (i32 i = 0; i < 2; ++i) {
    hero_t* h = (hero_t*)fuzz_spawn_actor(ENTITY_HERO, 100.0f + 20.0f * (f32)i);
    h->actor.type = (u32)i;
    h->slot = i;
  }
  actor_t* enemies[3];
  for (i32 i = 0; i < 3; ++i) enemies[i] = fuzz_spawn_actor(ENTITY_ENEMY, 200.0f + 20.0f * (f32)i);
  enemies[2]->attack.hits[0] = actor_entity(enemies[0]);
  enemies[2]->attack.hit_count = 1;
  handle_list_remove(&s_world_entities, actor_entity(enemies[1]));
  s_enemy_pool.free((enemy_t*)enemies[1]);
  fuzz_spawn_actor(ENTITY_PROP, 300.0f);
}

// The vehicle mode: two vehicles, one mid-jump, objects, bullets and a waypoint set.
void build_vehicle() {
  s_game.mode = GAME_MODE_VEHICLE;
  s_game.mode_arg = LEVEL_VEHICLE_MENTOR;
  actor_pools_clear();
  vehicle_state_init();
  for (i32 i = 0; i < 2; ++i) {
    s_trovak[i].active = 1;
    s_trovak[i].type = i;
    s_trovak[i].y = -300;
  }
  s_trovak[1].z = -60, s_trovak[1].mj = -12.5f, s_trovak[1].jump_lock = 1;
  for (i32 i = 0; i < 8; ++i) mobj_spawn(i % MOBJ_TYPE_COUNT, i, (f32)i, -(f32)i, 0, 1, 2, 3, 0.5f);
  for (i32 i = 0; i < 4; ++i) s_bullets[i] = bullet_t{1, i % BULLET_TYPE_COUNT, i, 1, 2, 3, 4, 5, 6, 0, 1, 0, -1, -1, 0};
  ss_last_bullet = 3;
  const f32 pos[3] = {1, 2, 3}, bez[3] = {0, 4, 0};
  for (i32 i = 0; i < 4; ++i) waypoint_define(i, 0, i, 1.0f, pos, bez);
  waypoint_set_define(0, 0, 3);
}

// A whole state (8: the header and the game state, then the globals) and a
// resynchronisation state (17: the globals first) of the game as it stands,
// each with truncations: into the header, into the game state, and by a byte.
void write_state_seeds(const char* folder, netplay_session_t* s, const std::string& name) {
  std::vector<u8> state(STATE_STREAM_LIMIT);
  state_stream_t w = state_stream_writer(state.data(), (i32)state.size());
  netplay_serialize_header(&w, s, nullptr, 0);
  if (w.overflow) abort();
  const std::vector<u8> body(state.begin(), state.begin() + w.position);
  // A seed that fails its check reaches nothing behind it.
  if (!netplay_state_check(s, body.data(), (i32)body.size(), false, false)) abort();
  std::vector<u8> globals(9);
  state_stream_t g = state_stream_writer(globals.data(), 9);
  netplay_serialize_globals(&g);
  std::vector<u8> whole = {NETPLAY_MSG_STATE};
  whole.insert(whole.end(), body.begin(), body.end());
  whole.insert(whole.end(), globals.begin(), globals.end());
  std::vector<u8> resync = {NETPLAY_MSG_RESYNC_STATE};
  resync.insert(resync.end(), globals.begin(), globals.end());
  resync.insert(resync.end(), body.begin(), body.end());
  write_seed(folder, "whole_state" + name, 2, 7, whole);
  write_seed(folder, "resync_state" + name, 3, 7, resync);
  for (size_t cut : {(size_t)5, (size_t)30, whole.size() / 2, whole.size() - 1}) {
    write_seed(folder, "whole_state" + name + "_cut_" + std::to_string(cut), 2, 7,
               std::vector<u8>(whole.begin(), whole.begin() + (long)cut));
  }
  write_seed(folder, "resync_state" + name + "_cut_" + std::to_string(resync.size() / 2), 3, 7,
             std::vector<u8>(resync.begin(), resync.begin() + (long)(resync.size() / 2)));
}

void write_seeds(const char* folder) {
  netplay_session_t* s = session_for(3);
  for (u8 type = 1; type <= 19; ++type) {
    std::vector<u8> m = {type};
    if (type == NETPLAY_MSG_MEMBER_LIST) {
      m.insert(m.end(), {2, 0, 0, 0});
      m.insert(m.end(), (const u8*)&k_owner, (const u8*)&k_owner + 40);
      m.insert(m.end(), (const u8*)&k_self, (const u8*)&k_self + 40);
    } else if (type == NETPLAY_MSG_CHECKSUM) {
      m.insert(m.end(), {3, 0, 0, 0, 0x78, 0x56, 0x34, 0x12});
    } else if (type == NETPLAY_MSG_PEER) {
      m.insert(m.end(), {2, 3, 3});
      m.insert(m.end(), (const u8*)&k_member, (const u8*)&k_member + 40);
    }
    write_seed(folder, "type_" + std::to_string(type), 3, 4, m);
  }
  write_state_seeds(folder, s, "");
  const game_state_t menus = s_game;
  build_brawler();
  write_state_seeds(folder, s, "_brawler");
  build_vehicle();
  write_state_seeds(folder, s, "_vehicle");
  s_game = menus;
  actor_pools_clear();
  vehicle_state_init();
  write_seed(folder, "rollback_packet", 3, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9});

  // A session information of the owner (colour 0) and this machine (colour 1)
  // for a machine waiting for it, and the join requests and pings the host reads.
  std::vector<u8> info = {NETPLAY_MSG_SESSION_INFO, 18, 0, 5, 0, 2, 0, 0, 0};
  for (const net_id_t* id : {&k_owner, &k_self}) {
    info.insert(info.end(), (const u8*)id, (const u8*)id + 40);
    info.insert(info.end(), {1, (u8)(id == &k_owner ? 1 : 2), 0, 0, 0});
  }
  info.insert(info.end(), {1, 0, 0, 0, 0, 0});
  write_seed(folder, "session_info", 0, 4, info);
  write_seed(folder, "join_request_in_lobby", 5, 0, {NETPLAY_MSG_JOIN_REQUEST, 1, 1});
  write_seed(folder, "join_request_in_play", 7, 0, {NETPLAY_MSG_JOIN_REQUEST, 0, 1});
  write_seed(folder, "ping_request", 3, 0, {NETPLAY_MSG_PING, 0, 1, 2, 3, 4, 5, 6, 7, 8});
  write_seed(folder, "ping_reply", 3, 4, {NETPLAY_MSG_PING, 1, 1, 2, 3, 4, 5, 6, 7, 8});
  write_seed(folder, "state_request", 7, 0, {NETPLAY_MSG_STATE_REQUEST});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc, (void)argv;
  // No platform runs here: the rollback session a restart starts keeps a clock that stands still.
  Platform::SetTimeSource([]() -> u32 { return 0; }, [](u32) {});
  net_config_t config = {NET_BACKEND_OFFLINE};
  net_init(&config);
  // The pools and tables a stage's or the vehicle mode's state is read into.
  actor_pools_init();
  fx_pools_init();
  vehicle_state_init();
  prop_type_init();
  cutscene_load_sprites();
  s_menus = s_game;
  if (const char* folder = getenv("ORRIN_FUZZ_WRITE_SEEDS")) {
    write_seeds(folder);
    exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size < 1) return 0;
  // Every input starts from the menus, whatever state an earlier one loaded.
  s_game = s_menus;
  actor_pools_clear();
  fx_pools_reset();
  vehicle_state_init();
  netplay_session_t* s = session_for(data[0]);
  size_t at = 1;
  while (at + 3 <= size) {
    const u8 route = data[at];
    const size_t length_bytes = route & 8 ? 3 : 2;
    if (at + 1 + length_bytes > size) break;
    u32 n = (u32)data[at + 1] | (u32)data[at + 2] << 8;
    if (route & 8) n |= (u32)data[at + 3] << 16;
    at += 1 + length_bytes;
    if (n > size - at) break;
    // A copy of exactly the message's size, so that a read past it is seen.
    u8* bytes = (u8*)malloc(n ? n : 1);
    if (n) memcpy(bytes, data + at, n);
    at += n;

    const u32 refusals = s_netplay_refusals;
    const u32 before = written(s);
    const i32 state_before = game_state_write(s_state_before.data(), (i32)s_state_before.size());
    deliver(s, route, bytes, n);
    free(bytes);
    if (s->peer_count < 0 || s->peer_count > NETPLAY_MAX_MACHINES) abort();
    if (s->member_count < 0 || s->member_count > NETPLAY_MAX_MACHINES) abort();
    if (s_netplay_refusals != refusals) {
      const i32 state_after = game_state_write(s_state_after.data(), (i32)s_state_after.size());
      if (written(s) != before || state_before != state_after ||
          memcmp(s_state_before.data(), s_state_after.data(), (size_t)(state_before > 0 ? state_before : 0)) != 0) {
        abort();
      }
    }
  }
  return 0;
}
