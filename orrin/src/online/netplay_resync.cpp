// Whole states between the machines of a session: the host's state that
// replaces every machine's after a mismatch or a join (message 8), its
// checkpoint handed out when the time device rewinds (message 17), the stop
// that precedes them, the pings that show every peer still answers, and the
// end of the rewind on every machine (message 19).
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "online/netplay_session.h"
#include "platform/platform.h"
#include "players/players.h"
#include "hud/hud.h"
#include "shell/crt.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"

namespace {

// One byte of message type, one reply flag and eight bytes of time.
enum : u32 { PING_BYTES = 10 };

bool is_everyone(const net_id_t* target) {
  const net_id_t zero = {};
  return net_id_equal(target, &zero);
}

// Writes a state message into a work buffer; the message, or null (with a
// line) when it does not fit the bound every whole state shares.
struct state_message_t {
  u8* bytes;
  state_stream_t s;
  // Without a buffer the writer gets a capacity of 0, and send_state_message then refuses the
  // message.
  explicit state_message_t(u8 type) {
    bytes = (u8*)malloc(STATE_STREAM_LIMIT);
    s = state_stream_writer(bytes, bytes ? (i32)STATE_STREAM_LIMIT : 0);
    state_sync(&s, &type, 1);
  }
  ~state_message_t() { free(bytes); }
  // The destructor frees the bytes, so a copy would free them a second time.
  state_message_t(const state_message_t&) = delete;
  state_message_t& operator=(const state_message_t&) = delete;
};

// A state that cannot be sent whole ends the session. The bytes live only until the caller's
// message goes out of scope.
void send_state_message(netplay_session_t* session, const net_id_t* target, state_message_t* m) {
  if (!m->bytes || m->s.overflow) {
    LOG_ERROR(g_log_rollnet, "A whole state does not fit its %u bytes; it is not sent", (u32)STATE_STREAM_LIMIT);
    netplay_session_fail(session);
    return;
  }
  if (is_everyone(target)) {
    netplay_transfer_to_peers(session, m->bytes, m->s.position);
    return;
  }
  const net_transfer_request_t r = {m->bytes, m->s.position, target, 1};
  net_transfer_send(session->transfer, &r);
}

}  // namespace

void netplay_send_stop(const net_id_t* target) {
  const u8 type = NETPLAY_MSG_STOP;
  netplay_send_message(target, &type, 1);
}

void netplay_send_ping(const net_id_t* target) {
  if (!netplay_can_send()) return;
  u8 message[PING_BYTES] = {NETPLAY_MSG_PING, 0};
  const i64 ms = (i64)(platform_clock() * 1000.0);
  memcpy(message + 2, &ms, 8);
  net_add_send(s_net, target, 0, NETPLAY_CHANNEL_MESSAGES, message, sizeof message);
}

void netplay_read_ping(netplay_session_t* session, const net_id_t* sender, state_stream_t* s) {
  // The type byte is already read, so nine bytes must remain: the flag and the time.
  if (s->capacity - s->position < (i32)PING_BYTES - 1) return;  // shorter than a ping: nothing to answer
  u8 reply = 0;
  u8 time[8];
  state_sync(s, &reply, 1);
  state_sync(s, time, 8);
  if (reply == 0) {
    if (!netplay_can_send()) return;
    u8 message[PING_BYTES] = {NETPLAY_MSG_PING, 1};
    memcpy(message + 2, time, 8);
    net_add_send(s_net, sender, 0, NETPLAY_CHANNEL_MESSAGES, message, sizeof message);
    return;
  }
  for (i32 i = 0; i < netplay_peer_entries(session); ++i) {
    if (!net_id_equal(&session->peers[i].identity, sender)) continue;
    // The low byte marks a first answer and the high byte a second: peer 2 gives 0x0004, then
    // 0x0404. The test has to come before the low bit is set, or one answer would count as two.
    if (session->ping_mask >> i & 1) session->ping_mask |= (u16)(1u << (8 + i));
    session->ping_mask |= (u16)(1u << i);
    return;
  }
}

// Lists the connected entries' identities, each one once even if several entries share it. This
// machine's own entry is not left out.
void netplay_transfer_to_peers(netplay_session_t* session, const u8* data, i32 size) {
  net_id_t list[NETPLAY_MAX_MACHINES];
  i32 n = 0;
  for (i32 i = 0; i < netplay_peer_entries(session) && n < NETPLAY_MAX_MACHINES; ++i) {
    const netplay_peer_t& peer = session->peers[i];
    if (!peer.connected) continue;
    bool seen = false;
    for (i32 j = 0; j < n && !seen; ++j) seen = net_id_equal(&list[j], &peer.identity);
    if (!seen) list[n++] = peer.identity;
  }
  const net_transfer_request_t r = {data, size, list, n};
  net_transfer_send(session->transfer, &r);
}

// The header goes before the globals, which is the order state_pass reads them in when globals is
// set and counter is not.
void netplay_send_state(netplay_session_t* session, const net_id_t* target) {
  state_message_t m(NETPLAY_MSG_STATE);
  netplay_serialize_header(&m.s, session, nullptr, 0);
  netplay_serialize_globals(&m.s);
  send_state_message(session, target, &m);
}

// Here the globals go first and the header closes the message, the reverse of netplay_send_state.
// A non-null block takes the place of the live game state inside the header.
void netplay_send_full_state(netplay_session_t* session, const net_id_t* target, u8* block, i32 block_size) {
  if (!netplay_is_host()) return;
  state_message_t m(NETPLAY_MSG_RESYNC_STATE);
  netplay_serialize_globals(&m.s);
  netplay_serialize_header(&m.s, session, block, block_size);
  send_state_message(session, target, &m);
}

// Only the host sends anything. On the other machines rewind_done makes rollback_advance_frame
// return before the game runs, until the header of a loaded state replaces the flag.
void netplay_rewind_started(netplay_session_t* session) {
  if (!netplay_is_host()) {
    session->rewind_done = 1;
    return;
  }
  // A rewind is announced once; netplay_read_rewind_end clears the flag for the next one.
  if (session->rewind_announced) return;
  session->rewind_announced = 1;
  // Checksums from before the rewind must not be compared with those of the frames played after
  // it. A tag of 0 marks a group as empty.
  memset(session->acked, 0, sizeof session->acked);
  memset(session->own_checksums, 0, sizeof session->own_checksums);
  memset(session->own_checksum_tags, 0, sizeof session->own_checksum_tags);
  memset(session->peer_checksums, 0, sizeof session->peer_checksums);
  memset(session->peer_checksum_tags, 0, sizeof session->peer_checksum_tags);
  const net_id_t everyone = {};
  const u8 begin = NETPLAY_MSG_RESYNC_BEGIN;
  netplay_send_message(&everyone, &begin, 1);
  netplay_send_full_state(session, &everyone, s_checkpoint.data, (i32)s_checkpoint.length);
}

// Acts only on a message from the owner. The body is not read: the state comes from resync_state,
// which has to be filled by then.
void netplay_read_rewind_end(netplay_session_t* session, const net_id_t* sender, state_stream_t* s) {
  (void)s;
  if (!s_net || !net_id_equal(sender, &s_net->owner_id)) return;
  session->rewind_announced = 0;
  session->stopped = 0;
  session->checksum_check_index = -1;
  session->resync_flags = 0;
  s_rewind_used = s_rewinding;
  s_rewinding = 0;
  if (s_game.mode == GAME_MODE_BRAWLER) {
    sound_play(sound_find("sfx_time_device_end"), nullptr);
    netplay_remove_departed_players();
  }
  checkpoint_save();
  crt_rewind_look_set(false);
  // With both flags false the stored bytes must be one header with its game state and nothing
  // after it.
  if (!netplay_state_load(session, session->resync_state.data, (i32)session->resync_state.length, false, false)) {
    LOG_ERROR(g_log_rollnet, "The stored resynchronisation state failed its load; the session ends");
    netplay_session_fail(session);
    return;
  }
  // Set after the load, because the load replaces s_game.frame.
  session->sound_next_frame = session->sound_frame_base = (i32)s_game.frame;
  session->confirmed_frame = -1;
  for (i32 i = 0; i < netplay_peer_entries(session); ++i) {
    for (const netplay_local_map_t& e : session->peers[i].local_map) {
      if (!(e.colour & NETPLAY_MAP_USED)) continue;
      const i32 c = e.colour & NETPLAY_MAP_COLOUR;
      if (c >= NETPLAY_COLOURS || !(session->colour_mask >> c & 1)) continue;
      const i32 device = (i32)PLAYER_DEVICE_ONLINE_FIRST + c;
      bool held = false;
      // Looks through all slots for this colour's online device, so a player who came with the
      // loaded state is kept and only a missing one is joined.
      for (const player_t& p : s_players) held = held || p.device == device;
      if (held) continue;
      const i32 slot = player_join(device);
      if (slot >= 0) {
        s_players[slot].input_active = 1;
        s_players[slot].device = device;
      }
    }
  }
  // Comes last, so that the new rollback session begins from the loaded state with its player
  // slots filled.
  netplay_rollnet_start(session);
}
