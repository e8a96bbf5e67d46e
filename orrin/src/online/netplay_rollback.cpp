// The game's side of the rollback session: its start, the packets it sends,
// this machine's frame input, the ring of saved states with their checksums
// and reports, the frames it runs again, its events, and the save-state
// header that every saved state and whole-state message begins with.
#include <math.h>
#include <string.h>

#include "core/hash.h"
#include "core/log.h"
#include "level/level_ids.h"
#include "online/netplay_session.h"
#include "props/prop_hazards.h"
#include "render2d/render2d.h"
#include "shell/app.h"
#include "shell/game_tick.h"
#include "shell/game_log.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/rewind.h"

// When set, netplay_rollnet_start runs the library's sync test instead of a networked session, and
// rollback_save_state hashes each frame it saves.
u8 s_netplay_sync_test;

// Guards the mode read from a stream before it reaches game_set_mode. The argument is unsigned, so
// a sub-mode of -1 arrives as 0xFFFFFFFF and fails both level bounds; modes other than these two
// accept any argument.
bool netplay_mode_ok(u32 mode, u32 arg) {
  if (mode >= GAME_MODE_COUNT) return false;
  if (mode == GAME_MODE_BRAWLER) return arg < (u32)LEVEL_BRAWLER_COUNT;
  if (mode == GAME_MODE_VEHICLE) return arg < (u32)LEVEL_VEHICLE_COUNT;
  return true;
}

namespace {

enum : i32 { SYNCTEST_CHECK_DISTANCE = 8, DISCONNECT_TIMEOUT_MS = 5000, DISCONNECT_NOTIFY_MS = 2000 };

netplay_session_t* session_of(void* user) { return (netplay_session_t*)user; }

bool return_true_begin(const char*, void*) { return true; }
bool return_true_log(const char*, const u8*, i32, void*) { return true; }
// Nothing to free: the buffers that rollback_save_state hands out are the session's own ring
// slots.
void noop_free(void*, void*) {}

// Needs s_net. The result is compared with the peers' id_hash values, so those have to be made in
// the same way from the same bytes.
u64 local_id_hash() { return (u64)hash_bytes(0, &s_net->own_id, (u32)sizeof(net_id_t)); }

// Whether a peer's colour byte is free, or in use with a colour of its word.
bool colour_byte_ok(u8 c, u32 word) {
  if (c == 0) return true;
  const u32 colour = c & NETPLAY_MAP_COLOUR;
  // Used with colour 3 passes only if bit 3 (0x08) is set in the word. The range test stands
  // before the shift, so a large colour never becomes a shift count.
  return (c & NETPLAY_MAP_USED) && colour < (u32)NETPLAY_COLOURS && (word >> colour & 1);
}

// The voice table's part of the header.
void voices_serialize(state_stream_t* s) {
  // Bits and voices pass through local copies, so a checking pass leaves the live table alone.
  // When reading, the loop follows the bits from the stream, which tell how many voice records
  // come next.
  u64 bits[ROLLBACK_VOICE_WORDS];
  memcpy(bits, s_rollback_voice_bits, sizeof bits);
  state_sync(s, bits, (i32)sizeof bits);
  for (i32 b = 0; b < ROLLBACK_VOICES; ++b) {
    if (!(bits[b / 64] >> (b % 64) & 1)) continue;
    // Starts from the live entry so that the fields that are not in the stream keep this machine's
    // values when the copy is written back.
    rollback_voice_t v = s_rollback_voices[b];
    state_sync(s, &v.end_frame, 4);
    state_sync(s, &v.expire_frame, 4);
    state_sync(s, &v.active, 1);
    state_sync(s, &v.volume, 4);
    state_sync(s, &v.speed, 4);
    state_sync(s, &v.pan, 4);
    if (!state_reading(s)) continue;
    // A NaN or an infinity in the volume, speed or pan refuses the whole state.
    if (!state_check(s, isfinite(v.volume) && isfinite(v.speed) && isfinite(v.pan))) return;
    if (state_committing(s)) s_rollback_voices[b] = v;  // the mixer voice is this machine's own
  }
  // The live bits are replaced only after the last voice has passed its check.
  if (state_committing(s) && !s->overflow) memcpy(s_rollback_voice_bits, bits, sizeof bits);
}

}  // namespace

// ---- the start ------------------------------------------------------------------------

void netplay_rollnet_start(netplay_session_t* session) {
  // The library takes 1 to 4 machines and stops the program otherwise. A real
  // owner's table always holds its own machine, but a restart or a session
  // information of no peers can come before any table: nothing starts then,
  // and the line counts as a refusal's.
  if (session->peer_count < 1 || session->peer_count > NETPLAY_MAX_MACHINES) {
    if (netplay_refusal_line_due()) {
      LOG_ERROR(g_log_rollnet, "No rollback session for a table of %d machines", session->peer_count);
    }
    return;
  }
  rollnet_callbacks_t cb = {};
  // Each callback gets this pointer back as its user argument, and session_of turns it into the
  // session again.
  cb.user = session;
  cb.send = netplay_send_packet;
  cb.read_local_input = netplay_read_local_inputs;
  cb.begin_game = return_true_begin;
  cb.save_game_state = rollback_save_state;
  cb.load_game_state = rollback_load_state;
  cb.log_game_state = return_true_log;
  cb.free_buffer = noop_free;
  cb.advance_frame = rollback_advance_frame;
  cb.on_event = rollback_on_event;
  cb.on_sync_error = nullptr;

  session->frames_ahead = 0;
  // A negative setting means the default of 2 frames and anything above 8 becomes 8, so -1 gives
  // 2, 5 stays 5 and 12 gives 8.
  session->effective_delay = session->frame_delay < 0 ? 2 : session->frame_delay > 8 ? 8 : session->frame_delay;

  if (s_netplay_sync_test) {
    const rollnet_synctest_params_t params = {"ORRIN", session->peer_count, NETPLAY_INPUT_BYTES,
                                              SYNCTEST_CHECK_DISTANCE};
    rollnet_start_synctest(params, cb);
    return;
  }

  u64 hashes[NETPLAY_MAX_PEERS] = {};
  const u64 local = local_id_hash();
  // Stays true only if each entry carries this machine's own hash, that is, if no other machine
  // takes part.
  bool all_local = true;
  for (i32 i = 0; i < netplay_peer_entries(session); ++i) {
    hashes[i] = session->peers[i].id_hash;
    all_local = all_local && hashes[i] == local;
  }
  rollnet_start_params_t params = {};
  params.game_name = "ORRIN";
  params.num_players = session->peer_count;
  params.input_size = NETPLAY_INPUT_BYTES;
  params.num_entries = session->peer_count;
  // The array is on this function's stack, so the pointer is good only while rollnet_start runs.
  params.id_hashes = hashes;
  params.local_id_hash = local;
  params.local_only = all_local;
  params.max_prediction = session->max_prediction;
  params.frame_delay = session->effective_delay;
  params.disconnect_timeout = DISCONNECT_TIMEOUT_MS;
  params.disconnect_notify_start = DISCONNECT_NOTIFY_MS;
  rollnet_start(params, cb);
}

// ---- packets and inputs -----------------------------------------------------------------

void netplay_send_packet(const u8* bytes, i32 length, u64 peer_hash, void* user) {
  netplay_session_t* session = session_of(user);
  if (length < 0) return;
  // The library knows a peer by its hash alone; the table turns the hash into an identity. The
  // first match takes the packet, and a hash that matches no entry, or a moment when sending is
  // not possible, drops it.
  for (i32 i = 0; i < netplay_peer_entries(session); ++i) {
    if (session->peers[i].id_hash != peer_hash) continue;
    if (netplay_can_send()) {
      net_add_send(s_net, &session->peers[i].identity, 0, NETPLAY_CHANNEL_ROLLBACK, bytes, (u32)length);
    }
    return;
  }
}

void netplay_read_local_inputs(i32 player, u8* out, i32 size, void* user) {
  (void)size;
  netplay_session_t* session = session_of(user);
  if (player < 0 || player >= NETPLAY_MAX_PEERS) return;
  // Works on the stored input in place, not on a fresh one, so whatever is not reset below carries
  // over from the frame before.
  netplay_input_t& in = session->inputs[player];
  const netplay_peer_t& peer = session->peers[player];
  for (i32 k = 0; k < NETPLAY_LOCAL_PLAYERS; ++k) {
    const netplay_local_map_t& e = peer.local_map[k];
    // Device -1 marks an entry with no device bound on this machine, so there is nothing to read
    // for it.
    if (!(e.colour & NETPLAY_MAP_USED) || e.device == -1) continue;
    const i32 colour = e.colour & NETPLAY_MAP_COLOUR;
    in.players[k].buttons = 0;
    // Clears the low eight bits and keeps the rest: 0x0305 becomes 0x0300.
    in.players[k].edges &= ~0xFFu;
    // The player left this machine's slot: its leave goes out with the frame.
    if (colour < NETPLAY_COLOURS && s_players[colour].device == PLAYER_DEVICE_NONE) {
      // The low byte becomes the leave code of entry k, and the upper 16 bits, where a join keeps
      // its device, are dropped. A join still waiting therefore gives way to the leave.
      session->pending_command = (session->pending_command & 0xFF00u) | (NETPLAY_COMMAND_LEAVE_FIRST + (u32)k);
    }
    if (session->callbacks.read_input) {
      session->callbacks.read_input(session, colour, e.device, (u8*)&in.players[k], session->callbacks.user);
    }
  }
  in.command = session->pending_command;
  // Cleared once it is copied, so that a command goes out with one frame and is not applied again
  // by the next.
  session->pending_command = 0;
  memcpy(out, &in, sizeof in);
}

// ---- the save ring ------------------------------------------------------------------------

bool rollback_save_state(u8** buffer, i32* length, i32* checksum, i32 frame, void* user) {
  netplay_session_t* session = session_of(user);
  // Frames share slots by remainder, so a state lasts until the frame NETPLAY_SAVE_SLOTS later
  // overwrites it.
  netplay_state_slot_t& slot = session->save_states[(u32)frame % NETPLAY_SAVE_SLOTS];
  state_stream_t s = state_stream_writer(slot.data, (i32)STATE_STREAM_LIMIT);
  netplay_serialize_header(&s, session, nullptr, 0);
  slot.frame = (u32)frame;
  slot.length = (u32)s.position;
  // Peers compare the checksums of every tenth frame only, so the others
  // carry none; the sync test compares every frame it runs again.
  const bool reported = frame % 10 == 0;
  slot.checksum = reported || s_netplay_sync_test ? hash_bytes(0, slot.data, slot.length) : 0;
  // Written after the checksum is taken, so machines whose ticks differ still agree on the state.
  // The length is then set again to count these four bytes, which rollback_load_state expects.
  state_sync(&s, &s_snapshot_tick, 4);
  slot.length = (u32)s.position;
  if (s.overflow) {
    // A state that does not fit could never be loaded back whole.
    LOG_ERROR(g_log_rollnet, "The state of frame %d does not fit %u bytes; the session ends", frame,
              (u32)STATE_STREAM_LIMIT);
    netplay_session_fail(session);
  }
  *buffer = slot.data;
  *length = (i32)slot.length;
  *checksum = (i32)slot.checksum;

  if (reported) {
    // Frame 120 is group 12. Its checksum goes into entry 12 % NETPLAY_CHECKSUM_GROUPS with tag
    // 13; the added 1 keeps group 0 apart from an entry that was cleared to zero.
    const u32 g = (u32)frame / 10, h = g % NETPLAY_CHECKSUM_GROUPS;
    session->own_checksums[h] = slot.checksum;
    session->own_checksum_tags[h] = g + 1;
    // One byte of type, four of group number and four of checksum.
    u8 report[9] = {NETPLAY_MSG_CHECKSUM};
    memcpy(report + 1, &g, 4);
    memcpy(report + 5, &slot.checksum, 4);
    if (s_net) netplay_send_message(&s_net->owner_id, report, sizeof report);
    // The host checks six groups, or 60 frames, behind the newest: at frame 120 it points at group
    // 6. Up to group 6 there is nothing that old to check, so the index stays as it was.
    if (netplay_is_host() && g > 6) session->checksum_check_index = (i8)((g - 6) % NETPLAY_CHECKSUM_GROUPS);
  }
  rollnet_log("====== FRAME FINISHED ======\nChecksum: %i\nLength: %i\n", (i32)slot.checksum, (i32)slot.length);
  return true;
}

bool rollback_load_state(const u8* buffer, i32 length, void* user) {
  netplay_session_t* session = session_of(user);
  // The counter flag is set because rollback_save_state appends the tick, and the globals flag is
  // clear because ring states do not hold them. A refusal is reported by failing the session, not
  // by the return value.
  if (!netplay_state_load(session, buffer, length, true, false)) {
    LOG_ERROR(g_log_rollnet, "A saved state of %d bytes was refused; the session ends", length);
    netplay_session_fail(session);
  }
  return true;
}

namespace {

// One pass over a saved-state stream; true when it passed and ended exactly at `length`.
bool state_pass(netplay_session_t* session, const u8* buffer, i32 length, bool counter, bool globals, u8 mode) {
  state_stream_t s = state_stream_reader(buffer, length);
  s.mode = mode;
  netplay_serialize_header(&s, session, nullptr, 0);
  // Read into a local, so that s_snapshot_tick changes only in a read pass that reached the exact
  // end.
  u32 tick = s_snapshot_tick;
  if (counter) state_sync(&s, &tick, 4);
  if (globals) netplay_serialize_globals(&s);
  // Leftover bytes are refused just like missing ones, so the flags have to match what the writer
  // put in.
  if (s.overflow || s.position != length) return false;
  if (mode == STATE_READ && counter) s_snapshot_tick = tick;
  return true;
}

}  // namespace

bool netplay_state_check(netplay_session_t* session, const u8* buffer, i32 length, bool counter, bool globals) {
  return buffer && length > 0 && state_pass(session, buffer, length, counter, globals, STATE_CHECK);
}

// Walks the bytes twice: a bad value near the end is found by the checking pass, before the read
// pass has replaced anything.
bool netplay_state_load(netplay_session_t* session, const u8* buffer, i32 length, bool counter, bool globals) {
  if (!netplay_state_check(session, buffer, length, counter, globals)) return false;
  if (!state_pass(session, buffer, length, counter, globals, STATE_READ)) {
    LOG_ERROR(g_log_rollnet, "A checked state failed its read");
    return false;
  }
  return true;
}

// ---- frames and events ----------------------------------------------------------------

void rollback_advance_frame(const u8* inputs, i32 size, i32 flags, bool rerun, void* user) {
  (void)flags, (void)rerun;  // a first run and a re-run do the same work
  netplay_session_t* session = session_of(user);
  rollnet_log("advancing frame at gs frame %i\n", (i32)s_game.frame);
  session->stall_ticks = 0;

  // The library hands over one input per peer; no more than the table holds.
  const i32 peers = netplay_peer_entries(session);
  // Bounds the copy by the table: with two peers at most 2 * NETPLAY_INPUT_BYTES are taken, and a
  // negative size copies nothing.
  const i32 bytes = size < 0 ? 0 : size > peers * NETPLAY_INPUT_BYTES ? peers * NETPLAY_INPUT_BYTES : size;
  memcpy(session->inputs, inputs, (size_t)bytes);

  // The slot may still hold sounds from an earlier run of this frame or from an older frame that
  // shares it.
  memset(&session->sound_frames[s_game.frame % NETPLAY_SAVE_SLOTS], 0, sizeof(netplay_sound_frame_t));
  rollback_sounds_flush((i32)s_game.frame);
  // Returns before the commands and before the frame number rises, so the game stands still on
  // this machine.
  if (session->rewind_done) return;  // waits for the host's end of the rewind

  // Commands run in table order before the game frame. If peers 0 and 2 join in the same frame,
  // peer 0 takes the lower free colour on each machine.
  for (i32 i = 0; i < peers; ++i) {
    u32& command = session->inputs[i].command;
    // A lost peer's own command is overridden, so its players leave here. On later frames its
    // entries are already free and nothing more happens.
    if (!session->peers[i].connected) command = NETPLAY_COMMAND_MACHINE_LEAVES;
    const u32 code = command & 0xFF;
    if (code == NETPLAY_COMMAND_JOIN) {
      netplay_add_peer_player(session, i);
    } else if (code >= NETPLAY_COMMAND_LEAVE_FIRST && code < NETPLAY_COMMAND_MACHINE_LEAVES) {
      netplay_remove_peer_player(session, i, (i32)(code - NETPLAY_COMMAND_LEAVE_FIRST));
    } else if (code == NETPLAY_COMMAND_MACHINE_LEAVES) {
      for (i32 k = 0; k < NETPLAY_LOCAL_PLAYERS; ++k) {
        if (session->peers[i].local_map[k].colour & NETPLAY_MAP_USED) netplay_remove_peer_player(session, i, k);
      }
    }
    // Cleared only now, because netplay_add_peer_player reads the joining device from the upper
    // half.
    command = 0;
  }

  render2d_reset_lists(s_app.renderer);
  // last_frame only rises, while current_frame steps back when frames are run again.
  if ((i32)s_game.frame > session->last_frame) session->last_frame = (i32)s_game.frame;
  session->current_frame = (i32)s_game.frame;
  session->advancing = 1;
  // A fixed step instead of measured time, so that a frame run again gets the same step as the
  // first time.
  game_frame(1.0f / 60.0f);
  netplay_free_colours_without_slots(session);
  game_frame_compose();
  session->frames_advanced += 1;
  // Raised only at the end, since the work above files its sounds and frame marks under the old
  // number.
  s_game.frame += 1;
  session->advancing = 0;
}

void rollback_on_event(const rollnet_event_t* event, void* user) {
  netplay_session_t* session = session_of(user);
  switch (event->type) {
    case ROLLNET_EVENT_RUNNING:
      // Only the change into the running state resets the timer; a repeated event leaves it going.
      if (session->lobby_state != NETPLAY_LOBBY_RUNNING) {
        session->lobby_state = NETPLAY_LOBBY_RUNNING;
        session->state_time = 0.0f;
      }
      break;
    case ROLLNET_EVENT_DISCONNECTED:
      // Players are numbered from 1, one per peer.
      if (event->player >= 1 && event->player <= session->peer_count && event->player <= NETPLAY_MAX_PEERS) {
        // Only marks the peer, for example player 1 as entry 0. Its players are removed in the
        // next rollback_advance_frame, at a fixed point of the frame.
        session->peers[event->player - 1].connected = 0;
      }
      break;
    case ROLLNET_EVENT_TIMESYNC: session->frames_ahead = event->frames_ahead; break;
    case ROLLNET_EVENT_CONFIRMED_FRAME: session->confirmed_frame = event->frame; break;
    default: break;
  }
}

// ---- the header -------------------------------------------------------------------------

void netplay_serialize_header(state_stream_t* s, netplay_session_t* session, u8* block, i32 block_size) {
  // One function both writes and reads: the values pass through locals, which hold the live state
  // when writing and the stream's values when reading. They reach the live state only after the
  // checks, in a committing pass.
  u32 frame = s_game.frame, colour_mask = session->colour_mask, mode = s_game.mode, sub_mode = (u32)s_game.mode_arg;
  u8 rewind_done = session->rewind_done;
  state_sync(s, &frame, 4);
  state_sync(s, &rewind_done, 1);
  state_sync(s, &colour_mask, 4);
  state_sync(s, &mode, 4);
  state_sync(s, &sub_mode, 4);
  if (state_reading(s)) {
    // Colours use bits 0 to 5, so a mask of 0x40 or more is refused.
    state_check(s, (colour_mask & ~0x3Fu) == 0 && netplay_mode_ok(mode, sub_mode));
    if (state_committing(s) && !s->overflow) {
      s_game.frame = frame;
      session->rewind_done = rewind_done;
      session->colour_mask = colour_mask;
      // Skipped when mode and argument are unchanged, so going back a few frames within a level
      // does not set the mode anew.
      if (mode != s_game.mode || sub_mode != (u32)s_game.mode_arg) game_set_mode(mode, (i32)sub_mode, 0, 0);
    }
  }

  // The count stays local: loading a state never changes how many peers the session has.
  i32 n = session->peer_count;
  state_sync(s, &n, 4);
  if (state_reading(s) && !state_check(s, n >= 0 && n <= NETPLAY_MAX_MACHINES)) return;
  if (n > NETPLAY_MAX_PEERS) n = NETPLAY_MAX_PEERS;  // a writer emits what its table holds
  // Collects the colours of the peers already read. If peer 0 holds 0x05, a peer 1 with 0x04 is
  // refused, since two peers cannot share colour 2.
  u32 held = 0;
  for (i32 i = 0; i < n; ++i) {
    netplay_peer_t& peer = session->peers[i];
    u32 bits = peer.colour_bits;
    // Names three entries by hand, so a change of NETPLAY_LOCAL_PLAYERS has to be carried over
    // here.
    u8 colours[NETPLAY_LOCAL_PLAYERS] = {peer.local_map[0].colour, peer.local_map[1].colour, peer.local_map[2].colour};
    state_sync(s, &bits, 4);
    state_sync(s, colours, NETPLAY_LOCAL_PLAYERS);
    if (!state_reading(s)) continue;
    bool ok = (bits & ~0x3Fu) == 0 && (bits & held) == 0;
    for (u8 c : colours) ok = ok && colour_byte_ok(c, bits);
    held |= bits;
    if (!state_check(s, ok)) return;
    if (state_committing(s)) {
      peer.colour_bits = bits;
      // Only the colour is taken over; the device beside it is this machine's own binding and is
      // not in the stream.
      for (i32 k = 0; k < NETPLAY_LOCAL_PLAYERS; ++k) peer.local_map[k].colour = colours[k];
    }
  }

  voices_serialize(s);

  // With a block, its bytes stand where the live game state would go, as when the host hands out
  // its checkpoint.
  if (!block) {
    game_state_serialize(s);
  } else {
    state_sync_plain(s, block, block_size);
  }
}

void netplay_serialize_globals(state_stream_t* s) {
  i32 health = s_crystal_health_saved, start_health = s_crystal_health_max_saved;
  u8 rewound = s_rewind_used;
  state_sync(s, &health, 4);
  state_sync(s, &start_health, 4);
  state_sync(s, &rewound, 1);
  // A writing or checking pass ends here, and so does a read that ran over, which leaves all three
  // values as they were.
  if (!state_committing(s) || s->overflow) return;
  s_crystal_health_saved = health;
  s_crystal_health_max_saved = start_health;
  s_rewind_used = rewound != 0 ? 1 : 0;
}
