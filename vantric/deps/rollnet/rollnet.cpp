// The session glue: the context, the starts and stops, the inbox, and the
// trampolines between the library and the game.
#include "rollnet/rollnet.h"

#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "rollnet/backends/p2p_vantric.h"
#include "rollnet/backends/synctest.h"

// Keeps one global context through which a rollback session and the game reach each other.
// rollnet_init creates it, a start call copies the game's callbacks into it and builds a
// peer-to-peer or sync-test session, and rollnet_stop or rollnet_shutdown deletes that session.
// Session callbacks carry no game pointer, so the trampolines read the game's functions and its
// user value from the context. Incoming messages are pushed into the context's inbox and read in
// place by the peer-to-peer session through its transport, while outgoing ones go straight to the
// game's send callback.
rollnet_ctx_t* rollnet_ctx;

// ---- the context ------------------------------------------------------------------------

void rollnet_init() {
  if (rollnet_ctx) LOG_FATAL(g_log_rollnet, "rollnet_ctx already initialized!");
  // Zeroed memory is the starting state the rest relies on: a null session makes rollnet_log
  // return at once, and zero offsets mean an empty inbox.
  rollnet_ctx_t* ctx = (rollnet_ctx_t*)calloc(1, sizeof(rollnet_ctx_t));
  if (!ctx) LOG_FATAL(g_log_rollnet, "rollnet_ctx failed to allocate memory!");
  rollnet_ctx = ctx;
}

// The session is deleted while rollnet_ctx is still set, so a callback made from its destructor
// can still reach the game through the trampolines. Deleting a null session does nothing, so a
// prior rollnet_stop is optional.
void rollnet_shutdown() {
  if (!rollnet_ctx) LOG_FATAL(g_log_rollnet, "rollnet_ctx not initialized!");
  delete rollnet_ctx->session;
  // Pairs with the calloc in rollnet_init. No destructor runs for the context, so a member that
  // needs one would not be cleaned up here.
  free(rollnet_ctx);
  rollnet_ctx = nullptr;
}

// Ends the session but keeps the context, so a start can follow without another rollnet_init.
// Callbacks, player slots and inbox contents stay as they were; rollnet_inbox_clear is what
// empties the inbox.
void rollnet_stop() {
  if (!rollnet_ctx) LOG_FATAL(g_log_rollnet, "rollnet_ctx not initialized!");
  if (rollnet_ctx->session) {
    delete rollnet_ctx->session;
    // Null is how rollnet_log and rollnet_cb_advance_frame recognise that no session is running.
    rollnet_ctx->session = nullptr;
  }
}

// ---- starts -------------------------------------------------------------------------------

// The context's player slots and input buffers hold no more than this.
static void rollnet_check_shape(const char* start, i32 num_players, i32 input_size) {
  // Both starts run this check before they touch the context themselves.
  if (!rollnet_ctx) LOG_FATAL(g_log_rollnet, "rollnet_ctx not initialized!");
  if (num_players < 1 || num_players > ROLLNET_MAX_PLAYERS) {
    LOG_FATAL(g_log_rollnet, "%s() failed: %d players, 1 to %d allowed!", start, num_players, ROLLNET_MAX_PLAYERS);
  }
  if (input_size < 1 || input_size > ROLLNET_MAX_INPUT_SIZE) {
    LOG_FATAL(g_log_rollnet, "%s() failed: input size %d, 1 to %d allowed!", start, input_size,
              ROLLNET_MAX_INPUT_SIZE);
  }
}

// The library's callbacks: the trampolines below.
static RollnetCallbacks rollnet_library_callbacks() {
  // Zeroed first, so on_sync_error stays null unless the sync-test start sets it.
  RollnetCallbacks cb = {};
  cb.begin_game = rollnet_cb_begin_game;
  cb.save_game_state = rollnet_cb_save_game_state;
  cb.load_game_state = rollnet_cb_load_game_state;
  cb.log_game_state = rollnet_cb_log_game_state;
  cb.free_buffer = rollnet_cb_free_buffer;
  cb.advance_frame = rollnet_cb_advance_frame;
  cb.on_event = rollnet_cb_on_event;
  return cb;
}

// AddPlayer receives the address of slot->handle; that handle is what later calls and events use
// to identify the player.
static void rollnet_add_player(rollnet_player_slot_t* slot) {
  RollnetResult result = rollnet_ctx->session ? rollnet_ctx->session->AddPlayer(&slot->info, &slot->handle)
                                              : ROLLNET_ERRORCODE_INVALID_SESSION;
  if (result != ROLLNET_OK) {
    LOG_FATAL(g_log_rollnet, "rollnet_add_player() failed with error [%d][%s]!", result, rollnet_error_name(result));
  }
}

void rollnet_start(const rollnet_start_params_t& params, const rollnet_callbacks_t& callbacks) {
  rollnet_check_shape("rollnet_start", params.num_players, params.input_size);
  // Entries are the players followed by any spectators, so there must be at least as many entries
  // as players.
  if (params.num_entries < params.num_players || params.num_entries > ROLLNET_MAX_ENTRIES) {
    LOG_FATAL(g_log_rollnet, "rollnet_start() failed: %d entries for %d players, at most %d allowed!",
              params.num_entries, params.num_players, ROLLNET_MAX_ENTRIES);
  }
  rollnet_ctx_t* ctx = rollnet_ctx;
  // Copied before the session is built, so a callback raised during construction already reaches
  // the new game's functions. The caller's struct need not outlive this call, but whatever its
  // user pointer refers to must remain valid.
  ctx->callbacks = callbacks;

  RollnetCallbacks cb = rollnet_library_callbacks();
  RollnetTransport transport = {};
  transport.context = ctx;
  transport.send = rollnet_transport_send;
  transport.receive = rollnet_transport_receive;
  ctx->session = new Peer2PeerVantricBackend(&cb, params.game_name, params.num_players, params.input_size,
                                             params.max_prediction, params.local_only, transport);

  // The timeouts come before the players, so every endpoint starts with them.
  RollnetResult result = ctx->session ? ctx->session->SetDisconnectTimeout(params.disconnect_timeout)
                                      : ROLLNET_ERRORCODE_INVALID_SESSION;
  if (result != ROLLNET_OK) {
    LOG_FATAL(g_log_rollnet, "rollnet_set_disconnect_timeout() failed with error [%d]!", result);
  }
  result = ctx->session ? ctx->session->SetDisconnectNotifyStart(params.disconnect_notify_start)
                        : ROLLNET_ERRORCODE_INVALID_SESSION;
  if (result != ROLLNET_OK) {
    LOG_FATAL(g_log_rollnet, "rollnet_set_disconnect_notify_start() failed with error [%d]!", result);
  }

  for (i32 i = 0; i < params.num_entries; i++) {
    rollnet_player_slot_t* slot = &ctx->players[i];
    bool local = params.id_hashes[i] == params.local_id_hash;
    slot->info.size = (i32)sizeof(RollnetPlayerInfo);
    // Numbers start at 1, and rollnet_cb_on_event reports these rather than the session's handles.
    slot->info.player_number = i + 1;
    slot->info.peer_id_hash = params.id_hashes[i];
    // Position is tested before identity. With 2 players, 3 entries and the local hash at index 1,
    // entry 0 is remote, entry 1 local and entry 2 a spectator.
    slot->info.type = i >= params.num_players ? ROLLNET_PLAYER_SPECTATOR
                      : local                 ? ROLLNET_PLAYER_LOCAL
                                              : ROLLNET_PLAYER_REMOTE;
    rollnet_add_player(slot);
    // Must follow rollnet_add_player, which obtains the handle used here.
    if (local) ctx->session->SetFrameDelay(slot->handle, params.frame_delay);
  }

  // Stored after the players: an event raised while they are added sees the
  // previous start's values.
  ctx->num_players = params.num_players;
  ctx->num_spectators = params.num_entries > params.num_players ? params.num_entries - params.num_players : 0;
  ctx->input_size = params.input_size;
  // Size of one frame of input for all players together: 2 players with 8 bytes each give 16.
  // rollnet_cb_advance_frame passes it to SyncInput and to the game.
  ctx->inputs_size = params.input_size * params.num_players;
}

void rollnet_start_synctest(const rollnet_synctest_params_t& params, const rollnet_callbacks_t& callbacks) {
  rollnet_check_shape("rollnet_start_synctest", params.num_players, params.input_size);
  if (params.check_distance < 1 || params.check_distance > ROLLNET_MAX_CHECK_DISTANCE) {
    LOG_FATAL(g_log_rollnet, "rollnet_start_synctest() failed: check distance %d, 1 to %d allowed!",
              params.check_distance, ROLLNET_MAX_CHECK_DISTANCE);
  }
  rollnet_ctx_t* ctx = rollnet_ctx;
  ctx->callbacks = callbacks;

  RollnetCallbacks cb = rollnet_library_callbacks();
  cb.on_sync_error = rollnet_cb_on_sync_error;
  // No transport is passed: every player below is local, so the inbox and the send callback play
  // no part in this kind of session.
  ctx->session = new SyncTestBackend(&cb, params.game_name, params.num_players, params.check_distance);

  for (i32 i = 0; i < params.num_players; i++) {
    rollnet_player_slot_t* slot = &ctx->players[i];
    slot->info.size = (i32)sizeof(RollnetPlayerInfo);
    slot->info.type = ROLLNET_PLAYER_LOCAL;
    slot->info.player_number = i + 1;
    slot->info.peer_id_hash = 0;
    rollnet_add_player(slot);
  }

  ctx->input_size = params.input_size;
  ctx->num_players = params.num_players;
  ctx->num_spectators = 0;
  ctx->inputs_size = params.input_size * params.num_players;
}

// ---- names and the session log ----------------------------------------------------------

const char* rollnet_error_name(i32 code) {
  // Ordered by code, starting at the general failure, so a new code needs its name at the matching
  // position.
  static const char* const names[] = {
      "ROLLNET_ERRORCODE_GENERAL_FAILURE",
      "ROLLNET_OK",
      "ROLLNET_ERRORCODE_INVALID_SESSION",
      "ROLLNET_ERRORCODE_INVALID_PLAYER_HANDLE",
      "ROLLNET_ERRORCODE_PLAYER_OUT_OF_RANGE",
      "ROLLNET_ERRORCODE_PREDICTION_THRESHOLD",
      "ROLLNET_ERRORCODE_UNSUPPORTED",
      "ROLLNET_ERRORCODE_NOT_SYNCHRONIZED",
      "ROLLNET_ERRORCODE_IN_ROLLBACK",
      "ROLLNET_ERRORCODE_INPUT_DROPPED",
      "ROLLNET_ERRORCODE_PLAYER_DISCONNECTED",
      "ROLLNET_ERRORCODE_TOO_MANY_SPECTATORS",
      "ROLLNET_ERRORCODE_INVALID_REQUEST",
  };
  // Shifts the lowest code to index 0. The 13 names cover indexes 0 to 12; anything outside that
  // yields the placeholder text.
  i32 index = code - ROLLNET_ERRORCODE_GENERAL_FAILURE;
  if (index < 0 || index >= (i32)(sizeof names / sizeof names[0])) return "[UNKNOWN]";
  return names[index];
}

void rollnet_log(const char* format, ...) {
  // Lines logged before rollnet_init or after rollnet_stop are dropped silently.
  if (!rollnet_ctx || !rollnet_ctx->session) return;
  va_list args;
  va_start(args, format);
  rollnet_ctx->session->Logv(format, args);
  va_end(args);
}

// ---- the inbox ----------------------------------------------------------------------------

enum { INBOX_HEADER_BYTES = 12 };

// Bytes of a record of `length` message bytes, padded to a multiple of 8.
static u32 rollnet_inbox_record_bytes(u32 length) { return (length + INBOX_HEADER_BYTES + 7) & ~7u; }

void rollnet_inbox_push(u64 sender, const u8* bytes, u32 length) {
  rollnet_ctx_t* ctx = rollnet_ctx;
  // The length limit is tested first, so a huge length cannot wrap the padding sum. Each push
  // stays within the remaining room, which keeps inbox_write at or below the capacity and the
  // subtraction from going negative. A message that does not fit is counted and dropped whole.
  if (length > ROLLNET_MAX_MESSAGE_BYTES ||
      rollnet_inbox_record_bytes(length) > ROLLNET_INBOX_CAPACITY - ctx->inbox_write) {
    ctx->inbox_dropped++;
    return;
  }
  u8* record = ctx->inbox + ctx->inbox_write;
  // A record is an 8-byte sender, a 4-byte length, the message, then padding. A 5-byte message
  // needs 17 bytes and takes 24, so the next record starts on a multiple of 8.
  memcpy(record, &sender, sizeof sender);
  memcpy(record + sizeof sender, &length, sizeof length);
  // An empty message may come with a null pointer, which memcpy does not allow even for zero
  // bytes.
  if (length) memcpy(record + INBOX_HEADER_BYTES, bytes, length);
  ctx->inbox_write += rollnet_inbox_record_bytes(length);
}

// Message pointers handed out earlier must no longer be in use, since the next push writes over
// them from the start.
void rollnet_inbox_clear() {
  rollnet_ctx->inbox_read = 0;
  rollnet_ctx->inbox_write = 0;
}

// Returns messages in arrival order, one per call. When nothing is left it returns false and
// leaves the outputs unset.
bool rollnet_transport_receive(const u8** message, u32* length, u64* sender, void* context) {
  (void)context;
  rollnet_ctx_t* ctx = rollnet_ctx;
  if (ctx->inbox_write == 0 || ctx->inbox_read >= ctx->inbox_write) return false;

  // Handed out in place: the bytes stay until the tick empties the inbox.
  const u8* record = ctx->inbox + ctx->inbox_read;
  memcpy(sender, record, sizeof *sender);
  memcpy(length, record + sizeof *sender, sizeof *length);
  *message = record + INBOX_HEADER_BYTES;
  // Uses the same rounding as rollnet_inbox_push, so the read offset lands exactly on the next
  // record's header.
  ctx->inbox_read += rollnet_inbox_record_bytes(*length);
  return true;
}

void rollnet_transport_send(const u8* message, i32 length, u64 destination, void* context) {
  (void)context;
  rollnet_ctx->callbacks.send(message, length, destination, rollnet_ctx->callbacks.user);
}

// ---- trampolines --------------------------------------------------------------------------

bool rollnet_cb_begin_game(const char* game) {
  return rollnet_ctx->callbacks.begin_game(game, rollnet_ctx->callbacks.user);
}

bool rollnet_cb_save_game_state(u8** buffer, i32* length, i32* checksum, i32 frame) {
  return rollnet_ctx->callbacks.save_game_state(buffer, length, checksum, frame, rollnet_ctx->callbacks.user);
}

bool rollnet_cb_load_game_state(const u8* buffer, i32 length) {
  return rollnet_ctx->callbacks.load_game_state(buffer, length, rollnet_ctx->callbacks.user);
}

bool rollnet_cb_log_game_state(const char* filename, const u8* buffer, i32 length) {
  return rollnet_ctx->callbacks.log_game_state(filename, buffer, length, rollnet_ctx->callbacks.user);
}

void rollnet_cb_free_buffer(void* buffer) { rollnet_ctx->callbacks.free_buffer(buffer, rollnet_ctx->callbacks.user); }

bool rollnet_cb_advance_frame(i32 flags) {
  (void)flags;  // the library's flags are not the game's
  rollnet_ctx_t* ctx = rollnet_ctx;
  if (!ctx->session) return false;

  i32 disconnect_flags = 0;
  // A refused input ends the step before the game runs, so the game does not advance a frame the
  // session has not counted.
  if (ctx->session->SyncInput(ctx->inputs, ctx->inputs_size, &disconnect_flags) != ROLLNET_OK) return false;
  ctx->callbacks.advance_frame(ctx->inputs, ctx->inputs_size, disconnect_flags, true, ctx->callbacks.user);
  // The game's callback may have called rollnet_stop, which clears the pointer, so it is read
  // again before the frame is counted.
  if (!ctx->session) return false;
  return ctx->session->IncrementFrame() == ROLLNET_OK;
}

// The player number of the first player slot with `handle`; -1 when none
// has it (spectators' slots are not searched).
static i32 rollnet_player_number(i32 handle) {
  // During the first start num_players is still 0 while players are added, so an event raised then
  // reports -1.
  for (i32 i = 0; i < rollnet_ctx->num_players; i++) {
    if (rollnet_ctx->players[i].handle == handle) return rollnet_ctx->players[i].info.player_number;
  }
  return -1;
}

bool rollnet_cb_on_event(RollnetEvent* event) {
  rollnet_ctx_t* ctx = rollnet_ctx;
  // Fields that do not belong to the event stay 0. A player of 0 therefore means not filled in, as
  // real numbers start at 1 and an unmatched handle gives -1.
  rollnet_event_t record = {};
  // The game sees types counted from the connected event, which is 0.
  record.type = event->code - ROLLNET_EVENTCODE_CONNECTED;
  switch (event->code) {
    case ROLLNET_EVENTCODE_CONNECTED:
    case ROLLNET_EVENTCODE_SYNCHRONIZED:
    case ROLLNET_EVENTCODE_DISCONNECTED:
    case ROLLNET_EVENTCODE_RESUMED:
      record.player = rollnet_player_number(event->player);
      break;
    case ROLLNET_EVENTCODE_SYNCHRONIZING:
      record.player = rollnet_player_number(event->player);
      record.count = event->count;
      record.total = event->total;
      break;
    case ROLLNET_EVENTCODE_TIMESYNC:
      // Stored first: the game's handler may read the context.
      ctx->frames_ahead = event->frames_ahead;
      record.frames_ahead = event->frames_ahead;
      break;
    case ROLLNET_EVENTCODE_INTERRUPTED:
      record.player = rollnet_player_number(event->player);
      record.disconnect_timeout = event->disconnect_timeout;
      break;
    case ROLLNET_EVENTCODE_CONFIRMED_FRAME:
      record.frame = event->frame;
      break;
    // An unlisted code still reaches the game, with only its type set.
    default:
      break;
  }
  // The record lives on this stack frame, so a handler that needs it later must copy it.
  ctx->callbacks.on_event(&record, ctx->callbacks.user);
  return true;
}

void rollnet_cb_on_sync_error(const u8* saved, i32 saved_length, const u8* replayed, i32 replayed_length) {
  rollnet_callbacks_t* cb = &rollnet_ctx->callbacks;
  // This callback may be left null, unlike the ones the other trampolines call without a test.
  if (cb->on_sync_error) cb->on_sync_error(saved, saved_length, replayed, replayed_length, cb->user);
}
