// Which player belongs to which machine: the host's peer table at the game
// start, a further local pad or the keyboard asking to join, and the joins
// and leaves that the frame input's command word carries, applied by every
// machine in the advance of the same frame.
#include <string.h>

#include "actors/entity.h"
#include "heroes/hero.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "input/input.h"
#include "level/level.h"
#include "net/net_protocol.h"
#include "online/netplay_session.h"
#include "players/players.h"
#include "save/collectables.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

const net_id_t k_everyone = {};

// Gives the lowest colour whose bit is clear: a mask of 0x0B, with colours 0, 1 and 3 taken, gives
// 2. A full mask gives NETPLAY_COLOURS, which is no colour.
i32 lowest_free_colour(const netplay_session_t* session) {
  i32 c = 0;
  while (c < NETPLAY_COLOURS && (session->colour_mask >> c & 1)) ++c;
  return c;
}

bool plays_with(const netplay_peer_t* peer, i32 device) {
  for (const netplay_local_map_t& e : peer->local_map) {
    // A freed entry keeps its old device number, because removal clears only the colour byte, so
    // the used bit has to be tested as well.
    if ((e.colour & NETPLAY_MAP_USED) && e.device == device) return true;
  }
  return false;
}

// The code sits in the low byte and the device in the upper 16 bits; device -2 travels as 0xFFFE
// and comes back as -2 through the i16 cast in netplay_add_peer_player.
u32 join_command(i32 device) { return NETPLAY_COMMAND_JOIN | (u32)(u16)(i16)device << 16; }

// The port (the device number slots hold) of the pad at `index` of the connected-pad list; -1 none.
i32 port_of_pad(i32 index) {
  const i32 pad = s_input->allocated[index];
  for (i32 port = 0; port < INPUT_PAD_COUNT; ++port) {
    if (s_input->activity[port] == pad) return port;
  }
  return -1;
}

bool key_pressed(u32 key) { return s_input->keys[key] && !s_input->previous_keys[key]; }

}  // namespace

// Host only. Gives each member one entry with the lowest free colour, so three members get colours
// 0, 1 and 2 and the session mask becomes 7.
bool netplay_reset_peers(netplay_session_t* session) {
  if (!netplay_is_host()) return false;
  session->colour_mask = 0;
  memset(session->peers, 0, sizeof session->peers);
  // netplay_read_local_inputs keeps the upper bits of edges from frame to frame, so the old inputs
  // are wiped together with the old table.
  memset(session->inputs, 0, sizeof session->inputs);
  const i32 n = session->member_count < 0                     ? 0
                : session->member_count > NETPLAY_MAX_MACHINES ? NETPLAY_MAX_MACHINES
                                                               : session->member_count;
  session->peer_count = n;
  for (i32 i = 0; i < n; ++i) {
    netplay_peer_t& peer = session->peers[i];
    peer.identity = session->members[i].identity;
    peer.connected = 1;
    const i32 c = lowest_free_colour(session);
    // Device -1 means no device is bound here yet, and netplay_read_local_inputs passes over such
    // an entry.
    peer.local_map[0] = {(u8)(NETPLAY_MAP_USED | c), (i8)-1};
    peer.colour_bits |= 1u << c;
    session->colour_mask |= 1u << c;
  }
  const u32 kind = session->kind;
  if ((kind == NETPLAY_KIND_QUICK_MATCH || kind == NETPLAY_KIND_INVITE) && s_net->net_state == NET_STATE_READY &&
      s_net->lobby_state == NET_LOBBY_IN && net_is_lobby_owner()) {
    net_add_command(s_net, (i32)NET_CMD_SET_JOINABLE, 12);  // joinable 0
  }
  return netplay_send_session_info(session, &k_everyone, session->start_mode, session->start_sub_mode);
}

// Colour and entry are picked from session data alone, so machines that agree on it pick the same
// ones. Both searches finish before anything is written: a join that finds no colour or no entry
// changes nothing.
void netplay_add_peer_player(netplay_session_t* session, i32 i) {
  if (i < 0 || i >= netplay_peer_entries(session)) return;
  const i32 c = lowest_free_colour(session);
  if (c == NETPLAY_COLOURS) return;
  netplay_peer_t& peer = session->peers[i];
  i32 k = 0;
  while (k < NETPLAY_LOCAL_PLAYERS && (peer.local_map[k].colour & NETPLAY_MAP_USED)) ++k;
  if (k == NETPLAY_LOCAL_PLAYERS) return;
  peer.local_map[k] = {(u8)(NETPLAY_MAP_USED | c), (i8)-1};
  peer.colour_bits |= 1u << c;
  session->colour_mask |= 1u << c;
  const i32 slot = player_join((i32)PLAYER_DEVICE_ONLINE_FIRST + c);
  // Only the machine that asked binds its real device. The others keep -1, and so does this one if
  // the number is outside -2 to INPUT_PAD_COUNT - 1.
  if (s_net && net_id_equal(&peer.identity, &s_net->own_id)) {
    const i16 device = (i16)(session->inputs[i].command >> 16);
    peer.local_map[k].device = (i8)(device >= -2 && device < INPUT_PAD_COUNT ? device : -1);
  }
  if (slot >= 0) s_players[slot].input_active = 1;
}

void netplay_remove_peer_player(netplay_session_t* session, i32 i, i32 k) {
  if (i < 0 || i >= NETPLAY_MAX_PEERS || k < 0 || k >= NETPLAY_LOCAL_PLAYERS) return;
  netplay_peer_t& peer = session->peers[i];
  netplay_local_map_t& entry = peer.local_map[k];
  if (!(entry.colour & NETPLAY_MAP_USED)) return;
  const i32 c = entry.colour & NETPLAY_MAP_COLOUR;
  if (c >= NETPLAY_COLOURS) return;
  // s_players is indexed by colour here. The hero goes first, because his handle is in the slot
  // that is wiped further down.
  if (s_game.mode == GAME_MODE_BRAWLER) {
    if (hero_t* h = s_hero_pool.lookup(s_players[c].hero)) {
      const actor_t& a = h->actor;
      if (s_level.level_hub) hero_spawn_civilian_npc((i32)a.type, a.pos.x, a.pos.y, a.pos.z, a.facing);
      // The entity leaves the world list before the pool takes the hero back, or the list would
      // still name a freed hero.
      handle_list_remove(&s_world_entities, actor_entity(&h->actor));
      s_hero_pool.free(h);
    }
  }
  // A slot that is already empty skips this block, so a call from
  // netplay_free_colours_without_slots leaves the player count alone and only gives the colour and
  // entry back.
  if ((s_game.mode == GAME_MODE_BRAWLER || s_game.mode == GAME_MODE_VEHICLE) &&
      s_players[c].device != PLAYER_DEVICE_NONE) {
    s_player_count = s_player_count == 0 ? 0 : s_player_count - 1 > PLAYER_COUNT ? PLAYER_COUNT : s_player_count - 1;
    memset(&s_players[c], 0, sizeof s_players[c]);
    s_players[c].device = PLAYER_DEVICE_NONE;
    s_players[c].reserved_flag = 1;
    hud_slot_clear(c);
  }
  // The mask, the peer's bits and the entry change together: colour_byte_ok refuses a state whose
  // entry names a colour missing from the peer's bits.
  session->colour_mask &= ~(1u << c);
  peer.colour_bits &= ~(1u << c);
  entry.colour = 0;
}

// A player the game let go inside the frame (a back press in the colour
// selection, a join cancelled) gives his colour and entry back in that same
// frame on every machine: a colour never stays without its player slot, where
// the next join would put a player of another colour.
void netplay_free_colours_without_slots(netplay_session_t* session) {
  if (s_game.mode != GAME_MODE_BRAWLER && s_game.mode != GAME_MODE_VEHICLE) return;
  for (i32 i = 0; i < netplay_peer_entries(session); ++i) {
    for (i32 k = 0; k < NETPLAY_LOCAL_PLAYERS; ++k) {
      const u8 colour = session->peers[i].local_map[k].colour;
      const i32 c = colour & NETPLAY_MAP_COLOUR;
      if ((colour & NETPLAY_MAP_USED) && c < NETPLAY_COLOURS && s_players[c].device == PLAYER_DEVICE_NONE) {
        netplay_remove_peer_player(session, i, k);
      }
    }
  }
}

// Changes no table itself. It leaves a join in pending_command, which netplay_read_local_inputs
// puts into this machine's next frame input.
void netplay_local_join_update(netplay_session_t* session) {
  if (!s_input || !session->callbacks.can_join) return;
  if (!session->callbacks.can_join(session, session->callbacks.user) || s_player_count >= PLAYER_COUNT) return;
  const netplay_peer_t* own = netplay_find_local_peer(session);
  const u32 accept = 1u << INPUT_BUTTON_MENU_ACCEPT;
  for (i32 index = 0; index < s_input->allocated_count && index < INPUT_PAD_COUNT; ++index) {
    const i32 pad = s_input->allocated[index];
    if (pad < 0 || pad >= INPUT_PAD_COUNT) continue;
    const input_pad_t* p = &s_input->pads[pad];
    if (!(p->current.buttons & accept) || (p->previous.buttons & accept)) continue;
    const i32 device = port_of_pad(index);
    if (device < 0) continue;
    if (!own || !plays_with(own, device)) {
      session->pending_command = join_command(device);
      break;
    }
  }
  if (key_pressed(INPUT_KEY_ENTER) || key_pressed(INPUT_KEY_SPACE)) {
    // The word holds one command, so a keyboard press replaces a pad's join found just above.
    if (!own || !plays_with(own, PLAYER_DEVICE_KEYBOARD)) session->pending_command = join_command(PLAYER_DEVICE_KEYBOARD);
  }
}
