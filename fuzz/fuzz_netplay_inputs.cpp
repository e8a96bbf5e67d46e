// Frame inputs from other machines: arbitrary 28-byte inputs for every peer
// of an online session on the canyon stage, through 200 advances of the
// game, each input from the same saved canyon state. The game runs headless
// through its own library as the tests' harness starts it, on the archive the
// build packs.
//
// The input: byte 0 the scenario (bits 0-1 the peer count less one, 1 to 4;
// bits 2-4 peers 1 to 3 that disconnect at the hundredth advance), then the
// peers' inputs, 28 bytes each, peer after peer and frame after frame; the
// bytes are read round again when they run out. Peer 0 is this machine.
//
// It fails when two peers share a colour, a colour lacks its player slot, a
// peer holds more than 3 entries or its entries differ from its colours, or
// the sanitizers report.
//
// Run with ORRIN_FUZZ_WRITE_SEEDS=<folder> it writes its seeds there: quiet
// inputs, joins of every peer until the colours run out, leaves of every
// entry, a machine's leave, codes above 5, and a join with a device out of range.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/hash.h"
#include "harness.h"
#include "level/level_ids.h"
#include "net/net.h"
#include "online/netplay_session.h"
#include "players/players.h"
#include "rollnet/platform_vantric.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

const i32 k_advances = 200;
const i32 k_disconnect_at = 100;

netplay_session_t* s_session;
std::vector<u8> s_canyon;  // the saved state every input starts from

net_id_t identity_of(u64 value) {
  net_id_t id = {};
  id.kind = NET_ID_OFFLINE;
  id.value = value;
  return id;
}

// `peers` machines of one player each, this one first, all connected.
void set_peers(netplay_session_t* s, i32 peers) {
  memset(s->peers, 0, sizeof s->peers);
  memset(s->inputs, 0, sizeof s->inputs);
  s->peer_count = peers;
  for (i32 i = 0; i < peers; ++i) {
    const net_id_t id = i == 0 ? s_net->own_id : identity_of(100 + (u64)i);
    s->peers[i].identity = id;
    s->peers[i].id_hash = hash_bytes(0, &id, (u32)sizeof id);
    s->peers[i].connected = 1;
  }
}

void check(netplay_session_t* s) {
  u32 owned = 0;
  for (i32 i = 0; i < s->peer_count; ++i) {
    const netplay_peer_t& p = s->peers[i];
    if (p.colour_bits & owned) abort();  // two peers share a colour
    owned |= p.colour_bits;
    if (__builtin_popcount(p.colour_bits) > NETPLAY_LOCAL_PLAYERS) abort();
    u32 entries = 0;
    for (const netplay_local_map_t& e : p.local_map) {
      if (!(e.colour & NETPLAY_MAP_USED)) continue;
      const u32 bit = 1u << (e.colour & NETPLAY_MAP_COLOUR);
      if (entries & bit) abort();  // one colour in two entries
      entries |= bit;
    }
    if (entries != p.colour_bits) abort();
  }
  if (owned != s->colour_mask) abort();
  for (i32 c = 0; c < (i32)PLAYER_COUNT; ++c) {
    if ((s->colour_mask >> c & 1) && s_players[c].device != (i32)PLAYER_DEVICE_ONLINE_FIRST + c) abort();
  }
}

void write_seed(const char* folder, const std::string& name, u8 scenario, const std::vector<netplay_input_t>& inputs) {
  std::vector<u8> seed = {scenario};
  seed.insert(seed.end(), (const u8*)inputs.data(), (const u8*)(inputs.data() + inputs.size()));
  FILE* f = fopen((std::string(folder) + "/" + name).c_str(), "wb");
  if (!f) return;
  fwrite(seed.data(), 1, seed.size(), f);
  fclose(f);
}

u32 join(i32 device) { return NETPLAY_COMMAND_JOIN | (u32)(u16)(i16)device << 16; }

void write_seeds(const char* folder) {
  write_seed(folder, "quiet_one_peer", 0, std::vector<netplay_input_t>(1));
  // Four peers, each asking to join every frame of the first round: the colours run out.
  std::vector<netplay_input_t> joins(4);
  for (i32 i = 0; i < 4; ++i) {
    joins[(size_t)i].command = join(i);
    joins[(size_t)i].players[0] = {0x10u << i, 1};
  }
  write_seed(folder, "joins_four_peers", 3, joins);
  // Two peers: a join, then every entry leaves, round after round.
  std::vector<netplay_input_t> leaves(8);
  leaves[0].command = join(2);
  leaves[3].command = join(-2);
  leaves[4].command = NETPLAY_COMMAND_LEAVE_FIRST;
  leaves[5].command = NETPLAY_COMMAND_LEAVE_FIRST + 2;
  leaves[7].command = NETPLAY_COMMAND_LEAVE_FIRST + 1;
  write_seed(folder, "joins_and_leaves_two_peers", 1, leaves);
  // Three peers, peer 2 leaving whole and peers 1 and 2 disconnecting halfway.
  std::vector<netplay_input_t> machine(6);
  machine[1].command = join(1);
  machine[2].command = join(3);
  machine[5].command = NETPLAY_COMMAND_MACHINE_LEAVES;
  write_seed(folder, "machine_leaves_and_disconnects", 2 | 1 << 2 | 1 << 3, machine);
  // Codes above 5, a join with a device no pad has, buttons everywhere.
  std::vector<netplay_input_t> odd(4);
  odd[0].command = 6;
  odd[1].command = 0xFFFFFFFFu;
  odd[2].command = join(0x7FFF);
  odd[3].command = join(-32768);
  for (netplay_input_t& in : odd) in.players[0] = in.players[1] = in.players[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  write_seed(folder, "odd_codes_and_devices", 3, odd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc, (void)argv;
  if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) abort();
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(30);
  if (s_game.mode != GAME_MODE_BRAWLER) abort();
  if (const char* folder = getenv("ORRIN_FUZZ_WRITE_SEEDS")) {
    write_seeds(folder);
    exit(0);
  }
  // One player of colour 0 on this machine, as the session information leaves it.
  const netplay_start_t start = {NETPLAY_KIND_DEBUG_ROLLBACK, (u32)PLAYER_DEVICE_KEYBOARD, -1, 8, nullptr};
  s_session = netplay_session_create(&start);
  s_netplay = s_session;
  players_reset();
  set_peers(s_session, 1);
  netplay_add_peer_player(s_session, 0);
  s_session->peers[0].local_map[0].device = (i8)PLAYER_DEVICE_KEYBOARD;
  player_set_joined(0, 1);
  player_set_color(0, 0);
  // A few quiet frames bring the player's hero into the stage.
  const netplay_input_t quiet = {};
  for (i32 i = 0; i < 10; ++i) rollback_advance_frame((const u8*)&quiet, (i32)sizeof quiet, 0, false, s_session);
  u8* buffer;
  i32 length, checksum;
  if (!rollback_save_state(&buffer, &length, &checksum, 0, s_session)) abort();
  s_canyon.assign(buffer, buffer + length);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size < 2) return 0;
  netplay_session_t* s = s_session;
  const u8 scenario = data[0];
  const i32 peers = 1 + (scenario & 3);
  const u8* bytes = data + 1;
  const size_t n = size - 1;

  set_peers(s, 1);
  if (!rollback_load_state(s_canyon.data(), (i32)s_canyon.size(), s)) abort();
  // The canyon's one player belongs to peer 0; the others come with empty entries.
  const netplay_peer_t own = s->peers[0];
  set_peers(s, peers);
  s->peers[0] = own;
  s->result = NETPLAY_RESULT_OK;
  check(s);

  size_t at = 0;
  std::vector<u8> inputs((size_t)peers * NETPLAY_INPUT_BYTES);
  for (i32 frame = 0; frame < k_advances; ++frame) {
    if (frame == k_disconnect_at) {
      for (i32 i = 1; i < peers; ++i) {
        if (scenario >> (1 + i) & 1) s->peers[i].connected = 0;
      }
    }
    for (u8& b : inputs) {
      b = bytes[at];
      at = at + 1 < n ? at + 1 : 0;
    }
    rollback_advance_frame(inputs.data(), (i32)inputs.size(), 0, false, s);
    check(s);
  }
  return 0;
}
