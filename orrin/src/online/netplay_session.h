// The online session record: everything the game keeps about a session of
// machines playing together, from the lobby to the rollback session's saved
// states, made once when the session starts and freed when it ends.
//
//     netplay_start_t start = {kind, device, frame_delay, max_prediction, &callbacks};
//     s_netplay = netplay_session_create(&start);   // the record, its transfer, rollnet_ctx, a listener
//     each tick:  result = netplay_update(s_netplay, 1.0f / 60.0f);
//     result != 0: netplay_session_destroy(s_netplay); s_netplay = nullptr;
//
// The record is one zero-filled allocation of over 35 MB (17 whole-state
// slots of 2 MiB), so saving a state, advancing a frame or receiving a message
// never allocates. Its companions: the rollback context (rollnet_init to
// rollnet_shutdown), the chunked transfer of whole states and an entry in the
// network module's listener table; when the table is full the session hears
// no network events and its first step ends it with result 2.
//
// Everything a peer sends is outside input: the peer table, the inputs and
// the saved-state headers are checked against the record's bounds before use
// (at most four machines take part, the rollback library's limit). Main
// thread only.
#pragma once

#include "core/types.h"
#include "net/net.h"
#include "online/net_transfer.h"
#include "online/netplay.h"
#include "online/rollback_sound.h"
#include "players/players.h"
#include "rollnet/rollnet.h"
#include "state/game_serialize.h"

enum : i32 {
  NETPLAY_MAX_MEMBERS = 6,
  NETPLAY_MAX_PEERS = 6,     // entries of the peer table
  NETPLAY_MAX_MACHINES = 4,  // peers a session may hold: the rollback library's players
  NETPLAY_LOCAL_PLAYERS = 3,
  NETPLAY_COLOURS = 6,
  NETPLAY_SAVE_SLOTS = 16,
  NETPLAY_CHECKSUM_GROUPS = 24,
  NETPLAY_INPUT_BYTES = 28,
  NETPLAY_STALL_LIMIT = 1200,  // ticks without an advanced frame before a session counts as lost
  NETPLAY_STATE_REQUEST_TICKS = 600,
};

// Network channels of the session's messages.
enum : u8 { NETPLAY_CHANNEL_MESSAGES = 4, NETPLAY_CHANNEL_ROLLBACK = 5, NETPLAY_CHANNEL_TRANSFER = 6 };

// Game message types: the first byte of every game message.
enum : u8 {
  NETPLAY_MSG_MEMBER_LIST = 1,
  NETPLAY_MSG_SESSION_INFO = 2,
  NETPLAY_MSG_READY = 3,
  NETPLAY_MSG_STOP = 5,
  NETPLAY_MSG_ACK = 6,
  NETPLAY_MSG_RESTART = 7,
  NETPLAY_MSG_STATE = 8,
  NETPLAY_MSG_STATE_REQUEST = 9,
  NETPLAY_MSG_PING = 10,
  NETPLAY_MSG_CHECKSUM = 11,
  NETPLAY_MSG_JOIN_REQUEST = 14,
  NETPLAY_MSG_PEER = 15,
  NETPLAY_MSG_RESYNC_BEGIN = 16,
  NETPLAY_MSG_RESYNC_STATE = 17,
  NETPLAY_MSG_RESYNC_STORED = 18,
  NETPLAY_MSG_REWIND_END = 19,
};

enum : u32 {
  NETPLAY_MEMBER_LIST_BYTES = 512,
  NETPLAY_CHECKSUM_BYTES = 9,
  NETPLAY_PEER_BYTES = 44,
};

// Lobby-flow states.
enum : u32 {
  NETPLAY_LOBBY_START = 1,
  NETPLAY_LOBBY_SEARCH = 2,
  NETPLAY_LOBBY_CREATE = 3,
  NETPLAY_LOBBY_JOIN_NEXT = 4,
  NETPLAY_LOBBY_JOIN_INVITE = 5,
  NETPLAY_LOBBY_CREATED = 6,
  NETPLAY_LOBBY_JOINED = 7,
  NETPLAY_LOBBY_WAIT_OWNER = 8,  // a joining machine waits for the owner's session information
  NETPLAY_LOBBY_WAITING = 9,  // in the lobby, the owner deciding when to start
  NETPLAY_LOBBY_SETUP = 10,
  NETPLAY_LOBBY_STARTING = 11,
  NETPLAY_LOBBY_RUNNING = 12,
  NETPLAY_LOBBY_LEAVING = 13,
  NETPLAY_LOBBY_SHUTDOWN = 14,
  NETPLAY_LOBBY_ERROR = 15,
};

// Session results.
enum : i32 {
  NETPLAY_RESULT_OK = 1,
  NETPLAY_RESULT_NETWORK_ERROR = 2,
  NETPLAY_RESULT_HOST_QUIT = 4,
};

// `resync_flags`.
enum : u32 {
  NETPLAY_RESYNC_REWINDING = 1u << 0,       // the rewind playback runs
  NETPLAY_RESYNC_AWAIT_STATE = 1u << 1,     // waiting for the resynchronisation state
  NETPLAY_RESYNC_AWAIT_END = 1u << 2,       // waiting for the rewind end
  NETPLAY_RESYNC_STATE_STORED = 1u << 3,    // the state is stored and not yet reported
  NETPLAY_RESYNC_HOST_REWINDING = 1u << 4,  // the host's own playback runs
};

// `state_flags`.
enum : u8 { NETPLAY_STATE_LOADED = 1u << 0, NETPLAY_STATE_ACK_SENT = 1u << 1 };

// A local map entry's colour byte: in use, and the colour (the player slot).
enum : u8 { NETPLAY_MAP_USED = 0x80, NETPLAY_MAP_COLOUR = 0x7F };

// Command codes of a frame input's command word (byte 0).
enum : u32 {
  NETPLAY_COMMAND_NONE = 0,
  NETPLAY_COMMAND_JOIN = 1,
  NETPLAY_COMMAND_LEAVE_FIRST = 2,  // 2, 3, 4: local player 0, 1, 2 leaves
  NETPLAY_COMMAND_MACHINE_LEAVES = 5,
};

// Defined bits of a frame input: the button word as the pad input provider
// packs it and the three pressed-this-frame flags.
enum : u32 { NETPLAY_BUTTONS_USED = INPUT_WORD_USED, NETPLAY_EDGES_USED = 0x7 };

// The input of one machine for one frame: 28 bytes, the rollback session's unit.
struct netplay_input_t {
  netplay_local_input_t players[NETPLAY_LOCAL_PLAYERS];
  u32 command;  // byte 0 the code, byte 1 zero, bytes 2-3 the i16 device of a joining player
};
static_assert(sizeof(netplay_input_t) == NETPLAY_INPUT_BYTES, "netplay_input_t is the 28-byte frame input");

struct netplay_member_t {
  net_id_t identity;
  u8 all_heroes;
  u8 headache_unlocked;
};

struct netplay_local_map_t {
  u8 colour;  // NETPLAY_MAP_USED | colour, 0 when free
  i8 device;  // on the owning machine its input device, else -1
};

struct netplay_peer_t {
  net_id_t identity;
  u64 id_hash;      // hash_bytes(0) of the 40 identity bytes, zero-extended
  u32 colour_bits;  // bit c: hero colour c and player slot c belong to this peer
  netplay_local_map_t local_map[NETPLAY_LOCAL_PLAYERS];
  u8 connected;
};

struct netplay_state_slot_t {
  u32 frame;
  u32 length;
  // Of the header and the game state, not the counter behind them; only for
  // the frames peers compare (every tenth) and in the sync test, else 0.
  u32 checksum;
  u8 data[STATE_STREAM_LIMIT];
};

struct netplay_session_t {
  u32 kind;         // NETPLAY_KIND_*
  u32 lobby_state;  // NETPLAY_LOBBY_*
  f32 state_time;   // seconds in the current lobby state
  netplay_callbacks_t callbacks;
  i32 lobby_index;
  i32 listener_id;  // -1 when the listener table was full
  i32 peer_count;
  net_transfer_t* transfer;
  u8 members_dirty;
  i32 member_count;
  netplay_member_t members[NETPLAY_MAX_MEMBERS];
  u32 colour_mask;
  netplay_peer_t peers[NETPLAY_MAX_PEERS];
  netplay_input_t inputs[NETPLAY_MAX_PEERS];
  u32 pending_command;
  netplay_state_slot_t save_states[NETPLAY_SAVE_SLOTS];
  netplay_state_slot_t resync_state;
  u32 own_checksums[NETPLAY_CHECKSUM_GROUPS];
  u32 peer_checksums[NETPLAY_MAX_PEERS][NETPLAY_CHECKSUM_GROUPS];
  // The group of each checksum above plus one (0: none), so that a report
  // that has not arrived is told from one that differs.
  u32 own_checksum_tags[NETPLAY_CHECKSUM_GROUPS];
  u32 peer_checksum_tags[NETPLAY_MAX_PEERS][NETPLAY_CHECKSUM_GROUPS];
  i8 checksum_check_index;  // host: the group entry to compare next, -1 none
  i8 local_devices[NETPLAY_MAX_PEERS];
  u8 finished;
  i32 result;  // NETPLAY_RESULT_*
  u32 resync_flags;  // NETPLAY_RESYNC_*
  u8 rewind_done;    // this machine's rewind playback is over
  u8 rewind_announced;  // host: this rewind's 16 and 17 are sent; cleared by its end
  u8 stopped;
  u8 resync_pending;
  u8 acked[NETPLAY_MAX_PEERS];
  u8 ready[NETPLAY_MAX_PEERS];
  u8 ready_sent;
  u8 state_flags;  // NETPLAY_STATE_*
  i32 state_request_timer;
  i32 stall_ticks;
  i32 frames_ahead;
  u16 ping_mask;
  i32 effective_delay;
  i32 sound_frame_base;
  i32 confirmed_frame;
  i32 current_frame;
  i32 last_frame;  // the highest game frame advanced; re-runs below it push no rewind snapshot
  i32 sound_next_frame;
  netplay_sound_frame_t sound_frames[NETPLAY_SAVE_SLOTS];
  u32 frames_advanced;  // frames advanced in this tick, re-runs included
  u8 advancing;         // a game frame runs inside the advance callback
  i32 frame_delay;      // -1 automatic, to 8
  i32 max_prediction;   // 1 to 8
  u16 start_mode;       // the game the host starts: creation sets the vehicle stage 5
  u16 start_sub_mode;
};

// ---- the record ---------------------------------------------------------------------

// The entries of the peer table in use: peer_count held to the table.
static inline i32 netplay_peer_entries(const netplay_session_t* s) {
  return s->peer_count < 0 ? 0 : s->peer_count > NETPLAY_MAX_PEERS ? NETPLAY_MAX_PEERS : s->peer_count;
}

// Whether this machine's identity is the lobby owner's (also outside a lobby).
bool netplay_is_host();

// The peer entry of this machine among all six, whatever peer_count says; null without a session.
netplay_peer_t* netplay_find_local_peer(netplay_session_t* session);

// ---- the rollback session and its callbacks (netplay_rollback.cpp) ------------------

// The sync-test flag: the online menu's sync-test item sets it for the rest of the run.
extern u8 s_netplay_sync_test;

// Whether a state or a session information may name `mode` with `arg`: a
// mode of the table, and for the play modes a level id of theirs.
bool netplay_mode_ok(u32 mode, u32 arg);

// Starts (or restarts) the rollback session of the session's peers, or the sync test.
void netplay_rollnet_start(netplay_session_t* session);

void netplay_send_packet(const u8* bytes, i32 length, u64 peer_hash, void* user);
void netplay_read_local_inputs(i32 player, u8* out, i32 size, void* user);
bool rollback_save_state(u8** buffer, i32* length, i32* checksum, i32 frame, void* user);
bool rollback_load_state(const u8* buffer, i32 length, void* user);
void rollback_advance_frame(const u8* inputs, i32 size, i32 flags, bool rerun, void* user);
void rollback_on_event(const rollnet_event_t* event, void* user);

// The save-state header in the stream's direction, then the whole game state
// (no block) or `block_size` bytes of `block`. A reading stream writes as it
// goes: loads go through netplay_state_load.
void netplay_serialize_header(state_stream_t* s, netplay_session_t* session, u8* block, i32 block_size);

// The time-device globals that travel beside a whole state.
void netplay_serialize_globals(state_stream_t* s);

// Loads a saved-state stream (header and game state, then `counter` more
// bytes: 4 with a ring slot's rewind counter, 0 for a whole-state message,
// after which `globals` reads the time-device globals when set): a check pass
// over all of it, then the read. False, with nothing changed, when a value is
// refused or the stream does not end exactly at `length`.
bool netplay_state_load(netplay_session_t* session, const u8* buffer, i32 length, bool counter, bool globals);

// The check pass of netplay_state_load alone: nothing is read.
bool netplay_state_check(netplay_session_t* session, const u8* buffer, i32 length, bool counter, bool globals);

// Ends the session with a network error: result 2 and the error state.
void netplay_session_fail(netplay_session_t* session);

// ---- the step (netplay_update.cpp) ------------------------------------------------------

extern i32 s_netplay_wait_ticks;
extern i32 s_netplay_ping_ticks;

// The waiting dots: the window's queue, above the finished picture (depth 10)
// and the screen effect's (depth 2).
enum : u32 { NETPLAY_DOTS_QUEUE = 0, NETPLAY_DOTS_DEPTH = 1 };
void netplay_draw_waiting_dots();

// Whether the network module can send now: identified, in a lobby, its
// peer-to-peer session established.
bool netplay_can_send();

// Queues a game message on channel 4 when the network module can send (identified,
// in a lobby, its peer-to-peer session established); false when it was dropped.
bool netplay_send_message(const net_id_t* target, const void* bytes, u32 size);

// ---- network events and game messages (netplay_messages.cpp) -----------------------------

void session_handle_net_events(const net_event_t* events, i32 count, void* user);
void netplay_read_message(netplay_session_t* session, const net_id_t* sender, state_stream_t* s);
void netplay_on_transfer_done(net_transfer_t* transfer, const net_transfer_done_t* done, void* user);
void netplay_serialize_member_list(state_stream_t* s, netplay_session_t* session);
// Messages refused so far (whole, for fields that do not fit).
extern u32 s_netplay_refusals;
// Starts the next tick for the refusal lines (one a tick); the step calls it.
void netplay_messages_tick();
// Whether a refusal may log its line now: once a tick, for every refusal together.
bool netplay_refusal_line_due();

// ---- the lobby flow (netplay_lobby.cpp) -------------------------------------------------

// One step of the lobby flow, once a tick at the end of the online step.
void netplay_lobby_update(netplay_session_t* session, f32 dt);
// Network event 12: the peer-to-peer session is ready (arg 0) or failed.
void netplay_on_p2p_session_ready(netplay_session_t* session, const net_event_t* event);
// A network result code as a session result (NETPLAY_RESULT_* and 3, 5, 6, 7).
i32 net_result_to_session_result(i32 code);
// The flow's status texts: each new one is logged once.
void netplay_status_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- session information, join requests and game start (netplay_session_info.cpp) ------

struct netplay_session_info_t {
  i32 mode;
  i32 sub_mode;
  i32 language;  // 0-4
  u8 all_heroes;
  u8 headache_unlocked;
};

// Message 2 to `target` (the zero identity: every member); false when the network was not ready.
bool netplay_send_session_info(netplay_session_t* session, const net_id_t* target, u16 mode, u16 sub_mode);
void netplay_session_begin_game(netplay_session_t* session, const netplay_session_info_t* info);
// Message 14 to the lobby owner; false when the network was not ready.
bool netplay_send_join_request();

// ---- players joining and leaving (netplay_players.cpp) ----------------------------------

// The host's game start: one peer and one colour per lobby member, then the
// session information to everybody. False on a machine that is not the host
// or when the information could not be sent.
bool netplay_reset_peers(netplay_session_t* session);

// A further local player asks to join: the join command in pending_command.
void netplay_local_join_update(netplay_session_t* session);
// The command word's join and leave for peer `peer` (its local player `local`), inside the advance.
void netplay_add_peer_player(netplay_session_t* session, i32 peer);
void netplay_remove_peer_player(netplay_session_t* session, i32 peer, i32 local);
void netplay_free_colours_without_slots(netplay_session_t* session);

// ---- stops, pings and whole states (netplay_resync.cpp) ---------------------------------

void netplay_send_stop(const net_id_t* target);
void netplay_send_ping(const net_id_t* target);
// Message 8 to `target`, or to every connected peer for the zero identity. A
// state that does not fit is not sent and ends the session with result 2.
void netplay_send_state(netplay_session_t* session, const net_id_t* target);
// The host's message 17: `block` (a whole game state) or the live state behind the header.
void netplay_send_full_state(netplay_session_t* session, const net_id_t* target, u8* block, i32 block_size);
// Starts a transfer of `size` bytes to every connected peer of the table (at most four).
void netplay_transfer_to_peers(netplay_session_t* session, const u8* data, i32 size);
void netplay_read_session_info(netplay_session_t* session, const net_id_t* sender, state_stream_t* s);
void netplay_read_ping(netplay_session_t* session, const net_id_t* sender, state_stream_t* s);
void netplay_read_join_request(netplay_session_t* session, const net_id_t* sender, state_stream_t* s);
void netplay_read_rewind_end(netplay_session_t* session, const net_id_t* sender, state_stream_t* s);
// A time-device rewind starts inside an advanced frame: a machine other than
// the host waits for the host's end; the host announces it (16) and sends its
// checkpoint (17), once per rewind although the frame may run again.
void netplay_rewind_started(netplay_session_t* session);
