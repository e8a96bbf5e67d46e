// The online session's step, once per tick in place of the local game frame:
// the host's member list, the ready message, the host's checksum comparison,
// one of three roads (the rewind resynchronisation, stopped, running), the
// chunked transfers, the sounds of confirmed frames, the watchdog and the
// lobby flow. And the dots a stopped machine shows while it waits.
#include <string.h>

#include "core/hash.h"
#include "core/log.h"
#include "draw/draw.h"
#include "online/netplay_session.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "shell/game_tick.h"
#include "state/game_state.h"

// Drives one online session per tick through netplay_update, which the game calls with a session
// and gets 0 from until that session has finished. Below the shutdown states it picks one road:
// resync_flags goes before stopped, and running_road is what remains. A road reports through
// session fields, so compare_checksums can set stopped and have stopped_road run in the same call.
// Outgoing messages written here pass through netplay_send_message, which drops them unless
// network, lobby and session are all up; senders that must not lose one test that state before
// they set their latch. Sounds, watchdog and lobby flow run in any lobby state.
i32 s_netplay_wait_ticks;
// Ticks left until stopped_road pings again. It is set to 3 and lowered in the same tick, so pings
// go out on every third tick while an answer is missing.
i32 s_netplay_ping_ticks;

namespace {

const net_id_t k_everyone = {};

void send_byte(const net_id_t* target, u8 type) { netplay_send_message(target, &type, 1); }

// state_time restarts on a real change alone, so asking for the same state on several ticks in a
// row does not hold its timer at zero.
void set_lobby_state(netplay_session_t* session, u32 state) {
  if (session->lobby_state == state) return;
  session->lobby_state = state;
  session->state_time = 0.0f;
}

// Whether every connected peer entry has its byte set in `flags`.
bool every_connected(const netplay_session_t* session, const u8* flags) {
  // An entry that is not connected counts as done, so a peer that dropped out cannot hold up the
  // others; with nobody connected the answer is true.
  for (i32 i = 0; i < netplay_peer_entries(session); ++i) {
    if (session->peers[i].connected && !flags[i]) return false;
  }
  return true;
}

void send_member_list(netplay_session_t* session) {
  if (!s_net || s_net->lobby_state != NET_LOBBY_IN || !netplay_is_host() || !session->members_dirty) return;
  u8 message[NETPLAY_MEMBER_LIST_BYTES];
  // Layout: the type in byte 0, the member count in bytes 1 to 4, then the identities packed from
  // byte 5.
  message[0] = NETPLAY_MSG_MEMBER_LIST;
  memcpy(message + 1, &session->member_count, 4);
  u32 size = 5;
  for (i32 i = 0; i < session->member_count && i < NETPLAY_MAX_MEMBERS; ++i) {
    if (size + sizeof(net_id_t) > sizeof message) break;
    memcpy(message + size, &session->members[i].identity, sizeof(net_id_t));
    size += (u32)sizeof(net_id_t);
  }
  // With the lobby test above, this is the condition netplay_can_send checks. The dirty mark is
  // cleared only when it holds, so a list that could not go out is tried again next tick.
  if (s_net->net_state == NET_STATE_READY && s_net->session_state == NET_SESSION_IN) {
    netplay_send_message(&k_everyone, message, size);
    session->members_dirty = 0;
  }
}

// Sent once per latch, and not while a mode transition is active. stopped_road reads ready_sent
// too: until it is set, the game keeps running its own frames there.
void send_ready(netplay_session_t* session) {
  if (session->ready_sent || s_game.transition_active || !s_net || s_net->lobby.id.kind == NET_ID_EMPTY ||
      s_net->session_state != NET_SESSION_IN) {
    return;
  }
  if (s_net->net_state == NET_STATE_READY && s_net->lobby_state == NET_LOBBY_IN) {
    send_byte(&s_net->owner_id, NETPLAY_MSG_READY);
    session->ready_sent = 1;
  }
}

// The host compares the group 60 frames back. Each checksum keeps its group
// beside it: a peer whose report for the group has not arrived (its entry
// still holds an older group) is not a mismatch.
void compare_checksums(netplay_session_t* session) {
  if (!netplay_is_host() || session->checksum_check_index < 0) return;
  const i32 h = session->checksum_check_index % NETPLAY_CHECKSUM_GROUPS;
  // A tag is the group number plus one, as the log line below shows by taking one off; 0 therefore
  // means that no group is stored in this place.
  const u32 tag = session->own_checksum_tags[h];
  for (i32 i = 0; tag != 0 && i < netplay_peer_entries(session); ++i) {
    if (!session->peers[i].connected || session->peer_checksum_tags[i][h] != tag) continue;
    if (session->peer_checksums[i][h] != session->own_checksums[h]) {
      LOG_ERROR(g_log_rollnet, "Peer %d's checksum of group %u differs; every machine stops", i, tag - 1);
      // The loop goes on after a mismatch so that each differing peer is logged. resync_pending
      // makes the host's stopped_road wait for ready peers and then send its state.
      session->stopped = 1;
      session->resync_pending = 1;
    }
  }
  // The request is used up, so one group is compared once and later ticks return at the top until
  // a new index is set.
  session->checksum_check_index = -1;
}

void rewind_road(netplay_session_t* session, f32 dt) {
  render2d_reset_lists(s_app.renderer);
  // Once the rewind is done the game must not step further; the picture is still composed so the
  // window keeps being drawn.
  if (!session->rewind_done) game_frame(dt);
  game_frame_compose();
  u32& flags = session->resync_flags;
  // Reported after the state has been stored and is no longer awaited; clearing the flag keeps it
  // to a single report.
  if ((flags & NETPLAY_RESYNC_STATE_STORED) && !(flags & NETPLAY_RESYNC_AWAIT_STATE)) {
    send_byte(&k_everyone, NETPLAY_MSG_RESYNC_STORED);
    flags &= ~NETPLAY_RESYNC_STATE_STORED;
  }
  // The host ends the rewind when its own is over and every connected peer has acknowledged.
  // Dropping the await flag stops the end message from going out again next tick.
  if (netplay_is_host() && (flags & NETPLAY_RESYNC_AWAIT_END) && !(flags & NETPLAY_RESYNC_HOST_REWINDING) &&
      every_connected(session, session->acked)) {
    flags &= ~NETPLAY_RESYNC_AWAIT_END;
    send_byte(&k_everyone, NETPLAY_MSG_REWIND_END);
    session->resync_pending = 0;
  }
}

void stopped_road(netplay_session_t* session, f32 dt) {
  const bool in_play = s_game.mode == GAME_MODE_BRAWLER || s_game.mode == GAME_MODE_VEHICLE;
  // A machine outside the two play modes, or one that has not reported ready, still has to run
  // frames to get there. It marks a resync as due, and holds the frame counter at 0 before each
  // frame until ready is sent.
  if (!in_play || !session->ready_sent) {
    session->resync_pending = 1;
    if (!session->ready_sent) s_game.frame = 0;
    game_frame(dt);
    return;
  }
  render2d_reset_lists(s_app.renderer);

  // Each peer owns two bits, i and i + 8, and both must be set. With two entries the mask is 0x101
  // | 0x202 = 0x303.
  u32 mask = 0;
  for (i32 i = 0; i < netplay_peer_entries(session); ++i) mask |= 0x101u << i;
  const bool pinged = (session->ping_mask & mask) == mask;
  if (!pinged) {
    if (s_netplay_ping_ticks <= 0) {
      s_netplay_ping_ticks = 3;
      for (i32 i = 0; i < netplay_peer_entries(session); ++i) {
        const u16 both = (u16)(0x101u << i);
        if ((session->ping_mask & both) == both) continue;
        // An absent peer will not answer, so its two bits are filled in here and the check passes
        // without it from the next tick on.
        if (!session->peers[i].connected) {
          session->ping_mask |= both;
        } else {
          netplay_send_ping(&session->peers[i].identity);
        }
      }
    }
    --s_netplay_ping_ticks;
  }

  // The timer runs down only while no state has come in, and the request is repeated each time it
  // reaches zero.
  if (session->state_flags == 0 && --session->state_request_timer <= 0) {
    session->state_request_timer = NETPLAY_STATE_REQUEST_TICKS;
    if (s_net) send_byte(&s_net->owner_id, NETPLAY_MSG_STATE_REQUEST);
  }
  // The acknowledgement needs both the state and the completed pings, and the flag keeps it to
  // one.
  if (session->state_flags != 0 && pinged && !(session->state_flags & NETPLAY_STATE_ACK_SENT)) {
    if (s_net) send_byte(&s_net->owner_id, NETPLAY_MSG_ACK);
    session->state_flags |= NETPLAY_STATE_ACK_SENT;
  }

  if (netplay_is_host()) {
    if (session->resync_pending) {
      if (every_connected(session, session->ready)) {
        session->resync_pending = 0;
        netplay_send_stop(&k_everyone);
        // Acks and checksums from before the stop belong to the old run. They are wiped before the
        // new state goes out, so an old ack cannot trigger the restart and an old tag cannot match
        // a new group.
        memset(session->acked, 0, sizeof session->acked);
        memset(session->peer_checksums, 0, sizeof session->peer_checksums);
        memset(session->peer_checksum_tags, 0, sizeof session->peer_checksum_tags);
        memset(session->own_checksums, 0, sizeof session->own_checksums);
        memset(session->own_checksum_tags, 0, sizeof session->own_checksum_tags);
        netplay_send_state(session, &k_everyone);
        netplay_draw_waiting_dots();
        game_frame_compose();
        return;
      }
    } else if (every_connected(session, session->acked)) {
      // Reached on each tick that the host is still stopped with all acks in, so the restart
      // message repeats until stopped is cleared.
      send_byte(&k_everyone, NETPLAY_MSG_RESTART);
    }
  }
  netplay_draw_waiting_dots();
  game_frame_compose();
}

void running_road(netplay_session_t* session) {
  netplay_local_join_update(session);

  const i32 n = session->frames_ahead;
  if (n >= 1) {
    // Slows a machine that runs ahead by giving up single ticks, spaced wider the smaller the
    // lead. With n = 3 one tick is dropped, the lead becomes 2 and 16 ticks pass before the next
    // drop; from 7 up, a tick is dropped at once. A dropped tick also skips the poll and the inbox
    // clear below.
    if (s_netplay_wait_ticks <= 0 || n >= 7) {
      s_netplay_wait_ticks = (7 - n) * 4;
      session->frames_ahead = n - 1 < 0 ? 0 : n - 1;
      return;  // this tick's frame is given up
    }
    --s_netplay_wait_ticks;
  }

  rollnet_ctx_t* ctx = rollnet_ctx;
  if (!ctx || !ctx->session) return;
  const rollnet_callbacks_t& cb = ctx->callbacks;
  bool advance = true;
  for (i32 i = 0; i < ctx->num_players && advance; ++i) {
    if (ctx->players[i].info.type != ROLLNET_PLAYER_LOCAL) continue;
    cb.read_local_input(i, ctx->local_input, ctx->input_size, cb.user);
    // A refused input ends the loop and skips both SyncInput and the frame, but DoPoll still runs,
    // so the session can catch up and accept input later.
    advance = ctx->session->AddLocalInput(ctx->players[i].handle, ctx->local_input, ctx->input_size) == ROLLNET_OK;
  }
  i32 disconnect_flags = 0;
  if (advance) advance = ctx->session->SyncInput(ctx->inputs, ctx->inputs_size, &disconnect_flags) == ROLLNET_OK;
  if (advance) {
    cb.advance_frame(ctx->inputs, ctx->inputs_size, disconnect_flags, false, cb.user);
    // advance_frame runs the game's callback, so the session pointer is tested again before each
    // later use.
    if (ctx->session) ctx->session->IncrementFrame();
  }
  if (ctx->session) ctx->session->DoPoll(1);
  rollnet_inbox_clear();
}

// The recorded sounds of every frame confirmed by now; none while no frame is.
void play_confirmed_sounds(netplay_session_t* session) {
  if (session->confirmed_frame < 0) return;
  const i32 confirmed = session->sound_frame_base + session->confirmed_frame;
  // confirmed_frame counts from the session's start and the base turns it into a game frame. With
  // base 1000, confirmed 20 and current frame 1015 the limit is 1015, not 1020, because frames not
  // simulated yet have no recorded sounds.
  const i32 limit = session->current_frame < confirmed ? session->current_frame : confirmed;
  while (session->sound_next_frame <= limit) {
    netplay_sound_frame_t* slot = &session->sound_frames[(u32)session->sound_next_frame % NETPLAY_SAVE_SLOTS];
    rollback_sounds_execute(slot);
    // Emptying the slot and moving on keeps a frame from being heard twice.
    slot->count = 0;
    ++session->sound_next_frame;
  }
}

void watchdog(netplay_session_t* session) {
  const u32 state = session->lobby_state;
  if (state < NETPLAY_LOBBY_SETUP || state > NETPLAY_LOBBY_RUNNING) return;
  // The kind tests come first, so the two test kinds never count stalled ticks and may stand still
  // for as long as they like.
  if (session->kind != NETPLAY_KIND_DEBUG_ROLLBACK && session->kind != NETPLAY_KIND_SYNC_TEST &&
      ++session->stall_ticks >= NETPLAY_STALL_LIMIT) {
    LOG_ERROR(g_log_rollnet, "No frame advanced for %d ticks; the session ends", NETPLAY_STALL_LIMIT);
    netplay_session_fail(session);
    session->stall_ticks = 0;
  }
  // Losing the lobby fails a session of any kind at once, without waiting for the stall limit.
  if (!s_net || s_net->lobby_state != NET_LOBBY_IN) netplay_session_fail(session);
}

}  // namespace

bool netplay_can_send() {
  return s_net && s_net->net_state == NET_STATE_READY && s_net->lobby_state == NET_LOBBY_IN &&
         s_net->session_state == NET_SESSION_IN;
}

// True means the message was handed to the network layer, not that it arrived; false means nothing
// was sent.
bool netplay_send_message(const net_id_t* target, const void* bytes, u32 size) {
  if (!netplay_can_send()) return false;
  net_add_send(s_net, target, 1, NETPLAY_CHANNEL_MESSAGES, bytes, size);
  return true;
}

i32 netplay_update(netplay_session_t* session, f32 dt) {
  if (!session) return 0;
  session->frames_advanced = 0;
  netplay_messages_tick();
  if (session->listener_id < 0 && !session->finished) {
    // Without a listener the session never hears its lobby: it would wait for ever.
    LOG_ERROR(g_log_rollnet, "The session has no net-event listener; it ends");
    session->result = NETPLAY_RESULT_NETWORK_ERROR;
    session->finished = 1;
  }

  send_member_list(session);
  if (session->lobby_state <= NETPLAY_LOBBY_RUNNING) {
    send_ready(session);
    compare_checksums(session);
    if (session->resync_flags != 0) {
      rewind_road(session, dt);
    } else if (session->stopped) {
      stopped_road(session, dt);
    } else {
      running_road(session);
    }
    net_transfer_update(session->transfer, dt);
    if (s_net && s_net->lobby_state == NET_LOBBY_IN && online_join_request_pending(net_pending_online_join())) {
      set_lobby_state(session, NETPLAY_LOBBY_SHUTDOWN);
    }
  }
  // After the road, so frames it confirmed in this tick are heard in this tick.
  play_confirmed_sounds(session);
  watchdog(session);
  netplay_lobby_update(session, dt);
  return session->finished ? session->result : 0;
}

// The dots go over the finished picture in the window's queue, which is drawn
// afresh every frame: the stage's picture is not drawn again while the game
// stands still, so a dot drawn into it would stay there and the two dots
// would no longer take turns.
void netplay_draw_waiting_dots() {
  // Real time, since the game's frame counter stands still here. At 1300 ms the quotient is 2 and
  // icon_dot_1 shows; at 1700 ms it is 3 and icon_dot_0 shows.
  const i64 ms = (i64)(platform_clock() * 1000.0);
  const char* name = (ms / 500) % 2 == 0 ? "icon_dot_1" : "icon_dot_0";
  const sprite_t* sprite = sprite_find_by_hash(s_app.renderer, hash_bytes(0, name, (u32)strlen(name)));
  render_list_t* list = render_queue_get(NETPLAY_DOTS_QUEUE);
  if (!sprite || !list) return;
  sprite_draw_push(list, 1, NETPLAY_DOTS_DEPTH, sprite, vec2{470.0f, 260.0f}, vec2{0.0f, 0.0f}, vec2{1.0f, 1.0f}, 0.0f,
                   0, 0, 0.0f, 0xFFFFFFFFu);
}
