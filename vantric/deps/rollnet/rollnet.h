// The engine's side of the rollback session library: one context that holds
// the running session, the game's callbacks, the players as added, the
// per-frame input buffers and the inbox of received rollback messages.
//
//     rollnet_init();                                  // with the online session
//     rollnet_start_synctest(params, callbacks);       // or rollnet_start
//     each tick:  for each local slot: read_local_input, AddLocalInput;
//                 SyncInput, the game's frame, IncrementFrame;
//                 DoPoll(1); rollnet_inbox_clear();
//     rollnet_stop(); ... rollnet_shutdown();
//
// The game's net handler appends every rollback message it receives with
// rollnet_inbox_push; the session's poll takes them out in order through the
// transport; the tick empties the inbox after its poll. A message above
// ROLLNET_MAX_MESSAGE_BYTES, or one whose record does not fit the space left,
// is dropped and counted in `inbox_dropped` (the messages travel unreliably
// anyway).
//
// The library's callbacks are trampolines here that read rollnet_ctx and call
// the game's callbacks with its user pointer added; library events become the
// game's event records. A failure while creating the context or starting a
// session is a fatal stop on the "rollnet" channel, and so is a start beyond
// the context's limits: players outside 1 to 4, entries fewer than the players
// or above 36, an input size outside 1 to 36, a check distance outside 1 to 17.
// Main thread only.
#pragma once

#include <stdarg.h>

#include "core/types.h"
#include "rollnet/rollnet_session.h"

enum : i32 {
  ROLLNET_MAX_ENTRIES = (i32)ROLLNET_MAX_PLAYERS + (i32)ROLLNET_MAX_SPECTATORS,
  ROLLNET_MAX_INPUT_SIZE = 36,
  ROLLNET_MAX_INPUTS_SIZE = (i32)ROLLNET_MAX_PLAYERS * ROLLNET_MAX_INPUT_SIZE,  // every player's input of a frame
  ROLLNET_MAX_CHECK_DISTANCE = 17,
  ROLLNET_INBOX_CAPACITY = 262144,
  ROLLNET_MAX_MESSAGE_BYTES = 8225,  // the largest rollback message
};

// ---- the game's records ---------------------------------------------------------------

enum rollnet_event_type_t : i32 {
  ROLLNET_EVENT_CONNECTED = 0,
  ROLLNET_EVENT_SYNCHRONIZING = 1,
  ROLLNET_EVENT_SYNCHRONIZED = 2,
  ROLLNET_EVENT_RUNNING = 3,
  ROLLNET_EVENT_DISCONNECTED = 4,
  ROLLNET_EVENT_TIMESYNC = 5,
  ROLLNET_EVENT_INTERRUPTED = 6,
  ROLLNET_EVENT_RESUMED = 7,
  ROLLNET_EVENT_CONFIRMED_FRAME = 8,
};

// An event as the game receives it: `player` is a player number, -1 for a
// handle no player slot has (every spectator). Unused words are 0.
struct rollnet_event_t {
  i32 type;  // rollnet_event_type_t
  union {
    i32 player;
    i32 frames_ahead;
    i32 frame;
  };
  union {
    i32 count;
    i32 disconnect_timeout;
  };
  i32 total;
};

// The game's callbacks; every function gets `user` last.
struct rollnet_callbacks_t {
  void* user;
  void (*send)(const u8* message, i32 length, u64 destination, void* user);
  void (*read_local_input)(i32 slot, u8* out, i32 input_size, void* user);  // the game's own tick calls it
  bool (*begin_game)(const char* game, void* user);
  bool (*save_game_state)(u8** buffer, i32* length, i32* checksum, i32 frame, void* user);
  bool (*load_game_state)(const u8* buffer, i32 length, void* user);
  bool (*log_game_state)(const char* filename, const u8* buffer, i32 length, void* user);
  void (*free_buffer)(void* buffer, void* user);
  void (*advance_frame)(const u8* inputs, i32 length, i32 disconnect_flags, bool in_rollback, void* user);
  void (*on_event)(const rollnet_event_t* event, void* user);
  void (*on_sync_error)(const u8* saved, i32 saved_length, const u8* replayed, i32 replayed_length,
                        void* user);  // may be null
};

struct rollnet_start_params_t {
  const char* game_name;
  i32 num_players;      // machines, 1 to 4
  i32 input_size;       // bytes per player per frame, 1 to 36
  i32 num_entries;      // entries of id_hashes: the players, then the spectators
  const u64* id_hashes;  // entry i is player number i + 1
  u64 local_id_hash;
  bool local_only;      // every player is on this machine
  i32 max_prediction;   // frames the session may run ahead of the last confirmed one
  i32 frame_delay;      // input delay of this machine's player
  i32 disconnect_timeout;       // milliseconds
  i32 disconnect_notify_start;  // milliseconds
};

struct rollnet_synctest_params_t {
  const char* game_name;
  i32 num_players;
  i32 input_size;
  i32 check_distance;  // frames between two checks, and frames each re-runs; 1 to 17
};

// ---- the context ----------------------------------------------------------------------

struct rollnet_player_slot_t {
  RollnetPlayerInfo info;
  i32 handle;
};

struct rollnet_ctx_t {
  RollnetSession* session;  // the running session, or null; owned
  rollnet_callbacks_t callbacks;

  // The players of the last start, in entry order.
  rollnet_player_slot_t players[ROLLNET_MAX_ENTRIES];
  i32 num_players;
  i32 num_spectators;

  // Inputs: one local player's for the frame being built, and every player's
  // for the frame (input_size x num_players bytes in use).
  u8 local_input[ROLLNET_MAX_INPUT_SIZE];
  u8 inputs[ROLLNET_MAX_INPUTS_SIZE];
  i32 input_size;
  i32 inputs_size;

  // Received messages not yet taken: records {u64 sender, u32 length, bytes},
  // each at a multiple of 8.
  alignas(8) u8 inbox[ROLLNET_INBOX_CAPACITY];
  u32 inbox_read;
  u32 inbox_write;
  u32 inbox_dropped;  // messages that did not fit

  i32 frames_ahead;  // of the last time-sync event
  i32 last_result;   // of the game's last per-tick step
};

extern rollnet_ctx_t* rollnet_ctx;

// ---- the game's calls ---------------------------------------------------------------------

void rollnet_init();
// Deletes a running session first.
void rollnet_shutdown();
void rollnet_start(const rollnet_start_params_t& params, const rollnet_callbacks_t& callbacks);
void rollnet_start_synctest(const rollnet_synctest_params_t& params, const rollnet_callbacks_t& callbacks);
// Deletes the running session, if any; the rest of the context stays.
void rollnet_stop();
// "ROLLNET_OK", "ROLLNET_ERRORCODE_..."; "[UNKNOWN]" outside -1 to 11.
const char* rollnet_error_name(i32 code);
// A line into the running session's log (the sync test's frame log).
void rollnet_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void rollnet_inbox_push(u64 sender, const u8* bytes, u32 length);
void rollnet_inbox_clear();

// ---- the library's calls (its callbacks and transport) ----------------------------------

bool rollnet_cb_begin_game(const char* game);
bool rollnet_cb_save_game_state(u8** buffer, i32* length, i32* checksum, i32 frame);
bool rollnet_cb_load_game_state(const u8* buffer, i32 length);
bool rollnet_cb_log_game_state(const char* filename, const u8* buffer, i32 length);
void rollnet_cb_free_buffer(void* buffer);
// One re-simulated frame: SyncInput, the game's advance with in rollback set,
// IncrementFrame; false without a session or when either call fails.
bool rollnet_cb_advance_frame(i32 flags);
bool rollnet_cb_on_event(RollnetEvent* event);
void rollnet_cb_on_sync_error(const u8* saved, i32 saved_length, const u8* replayed, i32 replayed_length);
void rollnet_transport_send(const u8* message, i32 length, u64 destination, void* context);
bool rollnet_transport_receive(const u8** message, u32* length, u64* sender, void* context);
