// Everything that reaches an online session from the network: the network
// module's events, which move the lobby flow, and the received messages,
// routed by channel (game messages, rollback packets, transfer fragments).
//
// Every message comes from another machine. A message is accepted only from
// the sender its type allows (the lobby owner for what only the host sends)
// and only by the receiver it is meant for (the host for what only the host
// reads); one whose fields do not fit the session's tables is refused whole,
// with one log line a tick, and changes nothing.
#include <string.h>

#include "core/hash.h"
#include "core/log.h"
#include "online/netplay_session.h"
#include "shell/app.h"
#include "state/game_state.h"

// Counts every call of refuse, including those whose log line was held back.
u32 s_netplay_refusals;

namespace {

const net_id_t k_everyone = {};

// Starts different from s_refusal_tick, which is 0, so a refusal before the first tick can still
// be logged.
u32 s_refusal_logged_tick = 0xFFFFFFFFu;
u32 s_refusal_tick;

// Behaves like the lobby file's go_to and must stay so: the zeroed state_time is what starts the
// entry work of the state set from an event.
void go_to(netplay_session_t* session, u32 state) {
  if (session->lobby_state == state) return;
  session->lobby_state = state;
  session->state_time = 0.0f;
}

void refuse(u32 type, const char* why) {
  ++s_netplay_refusals;
  if (netplay_refusal_line_due()) LOG_ERROR(g_log_rollnet, "Game message %u refused: %s", type, why);
}

// Without the network module nobody is the owner, so owner-only messages are dropped.
bool from_owner(const net_id_t* sender) { return s_net && net_id_equal(sender, &s_net->owner_id); }

// Sets `flags[i]` of every peer entry that is the sender.
void mark_sender(netplay_session_t* session, const net_id_t* sender, u8* flags) {
  // Does not stop at the first match, so each entry with this identity is marked; a sender that is
  // no peer marks nothing. The flags array needs an element for every peer entry.
  for (i32 i = 0; i < netplay_peer_entries(session); ++i) {
    if (net_id_equal(&session->peers[i].identity, sender)) flags[i] = 1;
  }
}

void member_left(netplay_session_t* session, const net_event_t* e) {
  if (!e->data) return;
  const net_id_t* who = (const net_id_t*)e->data;
  // Done before the state is tested, so transfers with the departed machine are forgotten in any
  // lobby state.
  net_transfer_forget_peer(session->transfer, who);
  if (session->lobby_state < NETPLAY_LOBBY_START || session->lobby_state > NETPLAY_LOBBY_RUNNING) return;
  // One machine leaving ends the session for those that remain. It counts as the host quitting
  // only if the owner left and this machine is not the lobby owner itself.
  if (s_net && net_id_equal(who, &s_net->owner_id)) {
    session->result = net_is_lobby_owner() ? NETPLAY_RESULT_NETWORK_ERROR : NETPLAY_RESULT_HOST_QUIT;
  } else {
    session->result = NETPLAY_RESULT_NETWORK_ERROR;
  }
  go_to(session, NETPLAY_LOBBY_ERROR);
}

// Takes the answer to a create or join. The range test relies on the order of the state values; an
// answer arriving in a state outside it is stale and ignored.
void lobby_result(netplay_session_t* session, const net_event_t* e) {
  const u32 state = session->lobby_state;
  if (state < NETPLAY_LOBBY_CREATE || state > NETPLAY_LOBBY_JOIN_INVITE) return;
  if (e->arg == 0) {
    go_to(session, state == NETPLAY_LOBBY_CREATE ? NETPLAY_LOBBY_CREATED : NETPLAY_LOBBY_JOINED);
    return;
  }
  // The code used when the event carries no data.
  u32 code = 2;
  if (e->data) memcpy(&code, e->data, 4);
  switch (session->kind) {
    case NETPLAY_KIND_QUICK_MATCH:
    case NETPLAY_KIND_DEBUG_ROLLBACK:
      if (state == NETPLAY_LOBBY_JOIN_NEXT) {
        session->lobby_index += 1;
        // Reset by hand because go_to does nothing for the state already current. The 0 makes
        // join_listed try the next entry on the next tick.
        session->state_time = 0.0f;
      } else {
        // The create failed, so the session goes back to searching.
        go_to(session, NETPLAY_LOBBY_SEARCH);
      }
      break;
    case NETPLAY_KIND_JOIN_INVITE:
      // Code 5 is the only one reported as the host having quit.
      session->result = code == 5 ? NETPLAY_RESULT_HOST_QUIT : NETPLAY_RESULT_NETWORK_ERROR;
      go_to(session, NETPLAY_LOBBY_ERROR);
      break;
    default:
      session->result = NETPLAY_RESULT_NETWORK_ERROR;
      go_to(session, NETPLAY_LOBBY_ERROR);
      break;
  }
}

// Continues what leave_unanswered and shut_down began. After LEAVING, a quick match guest tries
// the next listed lobby and the others shut down. In SHUTDOWN the leave command follows, and its
// event finishes the session.
void lobby_closed(netplay_session_t* session) {
  if (session->lobby_state == NETPLAY_LOBBY_LEAVING) {
    if (session->kind == NETPLAY_KIND_QUICK_MATCH && !netplay_is_host()) {
      session->lobby_index += 1;
      go_to(session, NETPLAY_LOBBY_JOIN_NEXT);
    } else {
      session->result = NETPLAY_RESULT_NETWORK_ERROR;
      go_to(session, NETPLAY_LOBBY_SHUTDOWN);
    }
  } else if (session->lobby_state == NETPLAY_LOBBY_SHUTDOWN) {
    if (s_net && s_net->net_state >= NET_STATE_READY) {
      net_add_command(s_net, (i32)NET_CMD_LEAVE_LOBBY, NET_COMMAND_HEADER_SIZE);
      s_net->net_state = NET_STATE_LEAVING;
    } else {
      session->finished = 1;
      session->result = net_result_to_session_result(-1);
    }
  }
}

void route_message(netplay_session_t* session, const net_message_t* m) {
  if (session->lobby_state < NETPLAY_LOBBY_START || session->lobby_state > NETPLAY_LOBBY_RUNNING) return;
  switch (m->channel) {
    case NETPLAY_CHANNEL_ROLLBACK: {
      // Only the machines of the session feed its rollback transport.
      const u64 hash = hash_bytes(0, &m->sender, (u32)sizeof(net_id_t));
      for (i32 i = 0; i < netplay_peer_entries(session); ++i) {
        // The hash has to be made as read_peer makes id_hash, with seed 0 over the whole identity,
        // or no packet would match its peer.
        if (session->peers[i].connected && session->peers[i].id_hash == hash) {
          // Packets are dropped while the rollback library has no context, for example between a
          // stop and a restart.
          if (rollnet_ctx) rollnet_inbox_push(hash, m->data, m->size);
          return;
        }
      }
      return;
    }
    case NETPLAY_CHANNEL_MESSAGES: {
      const net_id_t sender = m->sender;
      state_stream_t s = state_stream_reader(m->data, (i32)m->size);
      // Who may send which type is decided in there, because messages arriving as finished
      // transfers take the same way.
      netplay_read_message(session, &sender, &s);
      return;
    }
    case NETPLAY_CHANNEL_TRANSFER: net_transfer_on_message(session->transfer, m); return;
    default: return;
  }
}

// ---- the inline receivers ----------------------------------------------------------------

void read_member_list(netplay_session_t* session, state_stream_t* s) {
  // Looks at the count without moving the stream, since netplay_serialize_member_list reads it
  // again. The starting -1 makes a message too short for a count fail the test. With 40-byte
  // identities, a count of 2 needs 4 + 80 = 84 bytes.
  const i32 left = s->capacity - s->position;
  i32 n = -1;
  if (left >= 4) memcpy(&n, s->data + s->position, 4);
  if (n < 0 || n > NETPLAY_MAX_MACHINES || left < 4 + (i32)sizeof(net_id_t) * n) {
    refuse(NETPLAY_MSG_MEMBER_LIST, "a member count that does not fit");
    return;
  }
  netplay_serialize_member_list(s, session);
}

// Halts the rollback until read_restart starts it again. Setting stopped also makes read_checksum
// drop what still arrives.
void read_stop(netplay_session_t* session) {
  session->stopped = 1;
  rollback_sounds_clear_frame();
  session->ping_mask = 0;
  session->state_flags = 0;
  netplay_send_ping(&k_everyone);
  rollnet_stop();
}

// Tags are cleared with the values: a tag of 0 marks an empty place, because read_checksum stores
// the group plus 1.
void clear_checksums(netplay_session_t* session) {
  memset(session->own_checksums, 0, sizeof session->own_checksums);
  memset(session->own_checksum_tags, 0, sizeof session->own_checksum_tags);
  memset(session->peer_checksums, 0, sizeof session->peer_checksums);
  memset(session->peer_checksum_tags, 0, sizeof session->peer_checksum_tags);
}

void read_restart(netplay_session_t* session) {
  session->stopped = 0;
  session->resync_flags = 0;
  session->checksum_check_index = -1;
  // The restarted library counts its frames, and so its groups, from 0 again.
  clear_checksums(session);
  // The sound counters go on from the game's present frame, while confirmed_frame goes back to -1
  // along with the library's own count.
  session->sound_next_frame = session->sound_frame_base = (i32)s_game.frame;
  session->confirmed_frame = -1;
  // Stops first, so the start below does not meet a transport still running if no stop message
  // came before.
  rollnet_stop();
  netplay_rollnet_start(session);
}

// The state is all that follows the type byte. A failed one leaves the loaded flag unset and sets
// the timer so that the request is repeated.
void read_whole_state(netplay_session_t* session, state_stream_t* s) {
  const u8* bytes = s->data + s->position;
  const i32 length = s->capacity - s->position;
  if (!netplay_state_load(session, bytes, length, false, true)) {
    refuse(NETPLAY_MSG_STATE, "a whole state that failed its check; it is asked for again");
    session->state_request_timer = 1;  // the next waiting tick asks again
    return;
  }
  session->state_flags = NETPLAY_STATE_LOADED;
  // Read after the load, so it belongs to the new state: a state at frame 600 makes 599 the last
  // frame done.
  session->last_frame = (i32)s_game.frame - 1;
}

void read_checksum(netplay_session_t* session, const net_id_t* sender, state_stream_t* s) {
  // The type byte is already read, so 8 bytes remain of a full message of 9.
  if (s->capacity - s->position < 8) {
    refuse(NETPLAY_MSG_CHECKSUM, "shorter than 9 bytes");
    return;
  }
  u32 group = 0, checksum = 0;
  state_sync(s, &group, 4);
  state_sync(s, &checksum, 4);
  if (session->stopped) return;
  // Groups share a fixed number of places in rotation, and the tag tells which group a place holds
  // now. Group 0 is stored under tag 1, which keeps it apart from an empty place.
  const u32 h = group % NETPLAY_CHECKSUM_GROUPS;
  for (i32 i = 0; i < netplay_peer_entries(session); ++i) {
    if (!net_id_equal(&session->peers[i].identity, sender)) continue;
    session->peer_checksums[i][h] = checksum;
    session->peer_checksum_tags[i][h] = group + 1;
  }
}

void read_peer(netplay_session_t* session, state_stream_t* s) {
  // The type byte is already read: one byte each for peer, colour and slot, then the 40 of the
  // identity, make 43.
  if (s->capacity - s->position < (i32)NETPLAY_PEER_BYTES - 1) {
    refuse(NETPLAY_MSG_PEER, "shorter than 44 bytes");
    return;
  }
  u8 p = 0, c = 0, slot = 0;
  net_id_t identity;
  state_sync(s, &p, 1);
  state_sync(s, &c, 1);
  state_sync(s, &slot, 1);
  state_sync(s, &identity, (i32)sizeof identity);
  // Colours held by the other peers. Entry p is left out, so announcing a peer again with its own
  // colour passes. If peer 0 holds colour 2, others is 4, and peer 1 asking for 2 is refused
  // because 4 >> 2 & 1 is 1.
  u32 others = 0;
  for (i32 i = 0; i < netplay_peer_entries(session); ++i) {
    if (i != p) others |= session->peers[i].colour_bits;
  }
  // p may equal peer_count, which adds a peer at the end, but may not lie beyond it and leave a
  // gap. The colour's range is tested before the shift, which a byte as large as 255 would make
  // undefined. Nothing has been written up to here, so a refusal changes nothing.
  if ((i32)p > session->peer_count || p >= NETPLAY_MAX_MACHINES || c >= NETPLAY_COLOURS || (others >> c & 1) ||
      slot >= PLAYER_COUNT) {
    refuse(NETPLAY_MSG_PEER, "a peer, colour or slot that does not fit");
    return;
  }
  session->peer_count = p + 1;
  // Inputs left by an earlier holder of this entry must not count for the new peer.
  memset(&session->inputs[p], 0, sizeof session->inputs[p]);
  netplay_peer_t& peer = session->peers[p];
  peer.identity = identity;
  peer.id_hash = hash_bytes(0, &identity, (u32)sizeof identity);
  // The announced machine plays from the restart on: a machine that hears of
  // it only here must not count it as gone (code 5) at its next advance.
  peer.connected = 1;
  session->colour_mask |= 1u << c;
  peer.colour_bits = 1u << c;
  peer.local_map[0].colour = (u8)(NETPLAY_MAP_USED | c);
  // Another machine's player has no device here. If the identity is this machine's own, the device
  // already set stays.
  if (!s_net || !net_id_equal(&identity, &s_net->own_id)) peer.local_map[0].device = -1;
  s_players[slot].input_active = 1;
  // Each colour gets its own online device: colour 2 is the first one plus 2.
  s_players[slot].device = (i32)PLAYER_DEVICE_ONLINE_FIRST + c;
}

void read_resync_begin(netplay_session_t* session) {
  rollback_sounds_clear_frame();
  session->rewind_done = 0;
  // Assigned, not added, so flags from an earlier resynchronisation disappear. The host carries
  // one flag more than the others.
  session->resync_flags = NETPLAY_RESYNC_REWINDING | NETPLAY_RESYNC_AWAIT_STATE | NETPLAY_RESYNC_AWAIT_END;
  if (netplay_is_host()) session->resync_flags |= NETPLAY_RESYNC_HOST_REWINDING;
  rollnet_stop();
}

void read_resync_state(netplay_session_t* session, state_stream_t* s) {
  // The globals are taken only with a state that passes its check.
  state_stream_t globals = *s;
  globals.mode = STATE_CHECK;
  netplay_serialize_globals(&globals);
  const u8* bytes = globals.data + globals.position;
  // Globals that run past the end give -1 and are refused with the oversized ones. This bound also
  // protects the copy into resync_state below.
  const i32 length = globals.overflow ? -1 : globals.capacity - globals.position;
  if (length < 0 || length > (i32)STATE_STREAM_LIMIT) {
    LOG_ERROR(g_log_rollnet, "A resynchronisation state of %d bytes does not fit; the session ends",
              globals.capacity - 1);
    netplay_session_fail(session);
    return;
  }
  // Checked now: the rewind's end loads it when every machine has one.
  if (!netplay_state_check(session, bytes, length, false, false)) {
    LOG_ERROR(g_log_rollnet, "A resynchronisation state failed its check; the session ends");
    netplay_session_fail(session);
    return;
  }
  // The first lines that change the session: the globals are read for real and the state is kept
  // for later loading. The await-state flag gives way to the stored one, and the await-end flag
  // remains.
  netplay_serialize_globals(s);
  memcpy(session->resync_state.data, bytes, (size_t)length);
  session->resync_state.length = (u32)length;
  session->resync_flags = (session->resync_flags & ~NETPLAY_RESYNC_AWAIT_STATE) | NETPLAY_RESYNC_STATE_STORED;
}

}  // namespace

// Has to run once a tick, since this is what allows the next refusal line.
void netplay_messages_tick() { ++s_refusal_tick; }

// Asking uses up the tick's line: the first call returns true and later ones false until the tick
// moves on. Call it only when the line is then printed.
bool netplay_refusal_line_due() {
  if (s_refusal_logged_tick == s_refusal_tick) return false;
  s_refusal_logged_tick = s_refusal_tick;
  return true;
}

void session_handle_net_events(const net_event_t* events, i32 count, void* user) {
  netplay_session_t* session = (netplay_session_t*)user;
  for (i32 n = 0; n < count; ++n) {
    const net_event_t* e = &events[n];
    switch (e->type) {
      case NET_EVENT_IDENTIFIED:
        if (session->lobby_state != NETPLAY_LOBBY_START) break;
        if (e->arg == 0) {
          const u32 k = session->kind;
          // Quick match and debug rollback look for a lobby first, an accepted invitation goes
          // straight to its lobby, and the remaining kinds create one.
          go_to(session, k == NETPLAY_KIND_QUICK_MATCH || k == NETPLAY_KIND_DEBUG_ROLLBACK ? NETPLAY_LOBBY_SEARCH
                         : k == NETPLAY_KIND_JOIN_INVITE                                   ? NETPLAY_LOBBY_JOIN_INVITE
                                                                                           : NETPLAY_LOBBY_CREATE);
        } else {
          // A failed identification ends the session, so a waiting invitation is dropped with it.
          online_join_request_clear();
          session->finished = 1;
          session->result = net_result_to_session_result((i32)e->arg);
        }
        break;
      case NET_EVENT_LEFT_LOBBY:
        // Only in SHUTDOWN was this awaited, and the result set earlier stands. In other states
        // the loss itself is the error; the session finishes either way.
        if (session->lobby_state != NETPLAY_LOBBY_SHUTDOWN) session->result = NETPLAY_RESULT_NETWORK_ERROR;
        session->finished = 1;
        break;
      case NET_EVENT_LOBBY_RESULT: lobby_result(session, e); break;
      case NET_EVENT_LOBBY_CLOSED: lobby_closed(session); break;
      case NET_EVENT_MEMBER_LEFT:
      case NET_EVENT_SESSION_MEMBER_LEFT: member_left(session, e); break;
      case NET_EVENT_LOBBY_LIST:
        if (session->lobby_state != NETPLAY_LOBBY_SEARCH) break;
        session->lobby_index = 0;
        go_to(session, NETPLAY_LOBBY_JOIN_NEXT);
        break;
      case NET_EVENT_SESSION_RESULT: netplay_on_p2p_session_ready(session, e); break;
      case NET_EVENT_MESSAGE:
        if (e->data) route_message(session, (const net_message_t*)e->data);
        break;
      default: break;
    }
  }
}

// The first switch decides whether the sender and this machine suit the type, the second does the
// work. A new type limited to the owner or the host must be named in both, because the first lets
// unnamed types through. A wrong sender is dropped without a count or log line.
void netplay_read_message(netplay_session_t* session, const net_id_t* sender, state_stream_t* s) {
  u8 type = 0;
  state_sync(s, &type, 1);
  const bool owner = from_owner(sender), host = netplay_is_host();
  switch (type) {
    case NETPLAY_MSG_MEMBER_LIST:
    case NETPLAY_MSG_STOP:
    case NETPLAY_MSG_RESTART:
    case NETPLAY_MSG_STATE:
    case NETPLAY_MSG_PEER:
    case NETPLAY_MSG_RESYNC_BEGIN:
    case NETPLAY_MSG_RESYNC_STATE:
      if (!owner) return;
      break;
    case NETPLAY_MSG_STATE_REQUEST:
    case NETPLAY_MSG_CHECKSUM:
    case NETPLAY_MSG_JOIN_REQUEST:
    case NETPLAY_MSG_RESYNC_STORED:
      if (!host) return;
      break;
    default: break;
  }
  switch (type) {
    case NETPLAY_MSG_MEMBER_LIST:
      // The host passes the owner test for its own messages, but keeps its list as it is.
      if (!host) read_member_list(session, s);
      break;
    case NETPLAY_MSG_SESSION_INFO: netplay_read_session_info(session, sender, s); break;
    case NETPLAY_MSG_READY: mark_sender(session, sender, session->ready); break;
    case NETPLAY_MSG_STOP: read_stop(session); break;
    case NETPLAY_MSG_ACK: mark_sender(session, sender, session->acked); break;
    case NETPLAY_MSG_RESTART: read_restart(session); break;
    case NETPLAY_MSG_STATE: read_whole_state(session, s); break;
    case NETPLAY_MSG_STATE_REQUEST: netplay_send_state(session, sender); break;
    case NETPLAY_MSG_PING: netplay_read_ping(session, sender, s); break;
    case NETPLAY_MSG_CHECKSUM: read_checksum(session, sender, s); break;
    case NETPLAY_MSG_JOIN_REQUEST: netplay_read_join_request(session, sender, s); break;
    case NETPLAY_MSG_PEER: read_peer(session, s); break;
    case NETPLAY_MSG_RESYNC_BEGIN: read_resync_begin(session); break;
    case NETPLAY_MSG_RESYNC_STATE: read_resync_state(session, s); break;
    case NETPLAY_MSG_RESYNC_STORED: mark_sender(session, sender, session->acked); break;
    case NETPLAY_MSG_REWIND_END: netplay_read_rewind_end(session, sender, s); break;
    default: break;  // 0, 4, 12, 13 and above 19
  }
}

// A message too large for one packet arrives here whole and is read like a direct one, type byte
// first, with the transfer's peer as its sender.
void netplay_on_transfer_done(net_transfer_t* transfer, const net_transfer_done_t* done, void* user) {
  (void)transfer;
  if (done->kind != NET_TRANSFER_DONE_RECEIVED || !done->data || done->size < 0) return;
  const net_id_t sender = done->peer;
  state_stream_t s = state_stream_reader(done->data, done->size);
  netplay_read_message((netplay_session_t*)user, &sender, &s);
}

// One function writes, checks and reads the list, depending on the stream's mode. The count is
// stored only when the stream commits and has not overflowed. The loop repeats the bound because
// the count is tested only when reading.
void netplay_serialize_member_list(state_stream_t* s, netplay_session_t* session) {
  i32 n = session->member_count;
  state_sync(s, &n, 4);
  if (state_reading(s) && !state_check(s, n >= 0 && n <= NETPLAY_MAX_MEMBERS)) return;
  if (state_committing(s) && !s->overflow) session->member_count = n;
  for (i32 i = 0; i < n && i < NETPLAY_MAX_MEMBERS; ++i) state_sync(s, &session->members[i].identity, 40);
}
