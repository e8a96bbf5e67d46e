// The online session record: its creation with the rollback context, the
// chunked transfer and the listener entry, its destruction, the host test,
// this machine's peer and the players' inputs the game frame reads.
#include "online/netplay_session.h"

#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "shell/game_mode.h"

netplay_session_t* s_netplay;

netplay_session_t* netplay_session_create(const netplay_start_t* start) {
  // The zero fill is relied on: fields not set below, such as peer_count, colour_mask and the
  // checksum tags, start at 0, which means empty or none for them.
  netplay_session_t* session = (netplay_session_t*)calloc(1, sizeof(netplay_session_t));
  if (!session) LOG_FATAL(g_log_rollnet, "netplay_session_create() failed to allocate memory!");
  session->kind = start->kind;
  session->lobby_state = NETPLAY_LOBBY_START;
  session->state_time = 0.0f;
  // The listener table keeps the record's address as its user pointer, so the record must not move
  // or be freed while the entry exists.
  session->listener_id = net_add_listener(session_handle_net_events, session);
  session->local_devices[0] = (i8)start->device;
  session->finished = 0;
  session->result = NETPLAY_RESULT_OK;
  session->advancing = 0;
  if (start->callbacks) session->callbacks = *start->callbacks;
  session->frames_advanced = 0;
  // Out-of-range requests are clamped rather than refused: -5 becomes -1 (automatic), 12 becomes
  // 8. The prediction window below has no automatic value, so its floor is 1.
  session->frame_delay = start->frame_delay < -1 ? -1 : start->frame_delay > 8 ? 8 : start->frame_delay;
  session->max_prediction = start->max_prediction < 1 ? 1 : start->max_prediction > 8 ? 8 : start->max_prediction;
  session->start_mode = GAME_MODE_VEHICLE;
  session->start_sub_mode = 5;
  session->member_count = 0;
  // Zero would name a real group entry here and a real frame below, so both need -1 for "none
  // yet".
  session->checksum_check_index = -1;
  session->confirmed_frame = -1;
  session->transfer = net_transfer_create((i32)STATE_STREAM_LIMIT, netplay_on_transfer_done, session, nullptr);
  if (!session->transfer) LOG_FATAL(g_log_rollnet, "netplay_session_create() failed to allocate the transfer!");
  rollnet_init();
  return session;
}

// The listener entry and the transfer both hold the session pointer, so they go before the free.
// s_netplay is not cleared here; the caller does that.
void netplay_session_destroy(netplay_session_t* session) {
  if (!rollnet_ctx) LOG_FATAL(g_log_rollnet, "rollnet_ctx not initialized!");
  rollnet_shutdown();
  if (session->listener_id >= 0) net_remove_listener(session->listener_id);
  net_transfer_destroy(session->transfer);
  free(session);
}

bool netplay_is_host() { return s_net && net_id_equal(&s_net->own_id, &s_net->owner_id); }

netplay_peer_t* netplay_find_local_peer(netplay_session_t* session) {
  if (!session || !s_net) return nullptr;
  for (netplay_peer_t& peer : session->peers) {
    if (net_id_equal(&peer.identity, &s_net->own_id)) return &peer;
  }
  return nullptr;
}

// Frees nothing, so callers up the stack can go on using the record. A repeated failure leaves
// state_time running instead of restarting it.
void netplay_session_fail(netplay_session_t* session) {
  session->result = NETPLAY_RESULT_NETWORK_ERROR;
  if (session->lobby_state != NETPLAY_LOBBY_ERROR) {
    session->lobby_state = NETPLAY_LOBBY_ERROR;
    session->state_time = 0.0f;
  }
}

// ---- the players' inputs --------------------------------------------------------------

namespace {

// The local map entry of `peer` in use with `colour`, or -1.
i32 local_entry_of(const netplay_peer_t* peer, i32 colour) {
  if (!(peer->colour_bits >> colour & 1)) return -1;
  for (i32 k = 0; k < NETPLAY_LOCAL_PLAYERS; ++k) {
    const u8 c = peer->local_map[k].colour;
    // The used bit is tested first because a free entry is 0 and would otherwise pass for colour
    // 0. Colour 2 in use is stored as 0x82.
    if ((c & NETPLAY_MAP_USED) && (c & NETPLAY_MAP_COLOUR) == colour) return k;
  }
  return -1;
}

}  // namespace

// On false `out` is left unwritten. Peer index i selects both the table entry and its input, and
// map entry k is also the index of the player within that input.
bool netplay_player_input(netplay_session_t* session, i32 colour, netplay_local_input_t* out) {
  if (!session || colour < 0 || colour >= NETPLAY_COLOURS) return false;
  for (i32 i = 0; i < netplay_peer_entries(session); ++i) {
    const i32 k = local_entry_of(&session->peers[i], colour);
    if (k < 0) continue;
    // A peer's input is outside input: only the bits the game defines reach a player.
    const netplay_local_input_t& in = session->inputs[i].players[k];
    out->buttons = in.buttons & NETPLAY_BUTTONS_USED;
    out->edges = in.edges & NETPLAY_EDGES_USED;
    return true;
  }
  return false;
}

i32 netplay_local_device(netplay_session_t* session, i32 slot) {
  const netplay_peer_t* peer = netplay_find_local_peer(session);
  if (!peer || slot < 0 || slot >= NETPLAY_COLOURS) return PLAYER_DEVICE_NONE;
  const i32 k = local_entry_of(peer, slot);
  return k < 0 ? (i32)PLAYER_DEVICE_NONE : (i32)peer->local_map[k].device;
}

// Goes by the colour bits alone, without needing a local map entry, so a slot can be local while
// netplay_local_device gives PLAYER_DEVICE_NONE.
bool netplay_slot_is_local(netplay_session_t* session, i32 slot) {
  const netplay_peer_t* peer = netplay_find_local_peer(session);
  return peer && slot >= 0 && slot < NETPLAY_COLOURS && (peer->colour_bits >> slot & 1);
}
