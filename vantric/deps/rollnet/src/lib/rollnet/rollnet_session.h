// The rollback session interface: what a session type offers the engine glue,
// its result codes, the player, event and statistics records, the callbacks
// through which a session reaches the game, and the message transport of a
// peer-to-peer session.
//
// Once per tick the game hands each local player's input to AddLocalInput,
// takes every player's input for the frame from SyncInput, advances its
// simulation by one frame, ends the frame with IncrementFrame and polls with
// DoPoll. Inside those calls the session saves and loads the game's states and
// re-runs frames through the callbacks. Every operation reports failure only
// by its result; a refused call changes nothing. A session is always deleted
// through a RollnetSession pointer.
#pragma once

#include <stdarg.h>

#include "core/types.h"

// The library's limits: players (machines) and spectators of one session.
enum {
  ROLLNET_MAX_PLAYERS = 4,
  ROLLNET_MAX_SPECTATORS = 32,
};

// ---- results ----------------------------------------------------------------------

typedef i32 RollnetResult;

enum : i32 {
  ROLLNET_ERRORCODE_GENERAL_FAILURE = -1,
  ROLLNET_OK = 0,
  ROLLNET_ERRORCODE_INVALID_SESSION = 1,
  ROLLNET_ERRORCODE_INVALID_PLAYER_HANDLE = 2,
  ROLLNET_ERRORCODE_PLAYER_OUT_OF_RANGE = 3,
  ROLLNET_ERRORCODE_PREDICTION_THRESHOLD = 4,
  ROLLNET_ERRORCODE_UNSUPPORTED = 5,
  ROLLNET_ERRORCODE_NOT_SYNCHRONIZED = 6,
  ROLLNET_ERRORCODE_IN_ROLLBACK = 7,
  ROLLNET_ERRORCODE_INPUT_DROPPED = 8,
  ROLLNET_ERRORCODE_PLAYER_DISCONNECTED = 9,
  ROLLNET_ERRORCODE_TOO_MANY_SPECTATORS = 10,
  ROLLNET_ERRORCODE_INVALID_REQUEST = 11,
};

// ---- players ----------------------------------------------------------------------

enum RollnetPlayerKind : i32 {
  ROLLNET_PLAYER_LOCAL = 0,
  ROLLNET_PLAYER_REMOTE = 1,
  ROLLNET_PLAYER_SPECTATOR = 2,
};

struct RollnetPlayerInfo {
  i32 size;            // bytes of this record; set by the glue, not checked
  i32 type;            // RollnetPlayerKind
  i32 player_number;   // from 1; read for local and remote players
  u64 peer_id_hash;    // the machine behind a remote player or spectator
};

// ---- events -----------------------------------------------------------------------

enum RollnetEventCode : i32 {
  ROLLNET_EVENTCODE_CONNECTED = 1000,
  ROLLNET_EVENTCODE_SYNCHRONIZING = 1001,
  ROLLNET_EVENTCODE_SYNCHRONIZED = 1002,
  ROLLNET_EVENTCODE_RUNNING = 1003,
  ROLLNET_EVENTCODE_DISCONNECTED = 1004,
  ROLLNET_EVENTCODE_TIMESYNC = 1005,
  ROLLNET_EVENTCODE_INTERRUPTED = 1006,
  ROLLNET_EVENTCODE_RESUMED = 1007,
  ROLLNET_EVENTCODE_CONFIRMED_FRAME = 1008,
};

// An event: the code and three words whose meaning depends on it. `player` is
// a player handle, or 1000 + the index of a spectator's endpoint.
struct RollnetEvent {
  i32 code;  // RollnetEventCode
  union {
    i32 player;        // connected, synchronizing, synchronized, disconnected, interrupted, resumed
    i32 frames_ahead;  // time sync
    i32 frame;         // confirmed frame
  };
  union {
    i32 count;               // synchronizing: round trips done
    i32 disconnect_timeout;  // interrupted: milliseconds until the peer counts as disconnected
  };
  i32 total;  // synchronizing: round trips needed
};

// What GetNetworkStats fills in from a player's endpoint.
struct RollnetNetStats {
  i32 send_queue_len;  // inputs sent and not yet acknowledged
  i32 reserved;        // always 0
  i32 ping;            // round-trip time, milliseconds
  i32 kbps_sent;       // units of 1,024 bytes per second
  i32 local_frame_advantage;
  i32 remote_frame_advantage;
};

// ---- callbacks ----------------------------------------------------------------------

// How a session reaches the game. The results are never used.
struct RollnetCallbacks {
  bool (*begin_game)(const char* game);
  // Stores the game's current state and hands out its bytes (valid until
  // free_buffer gives them back), their length and their checksum.
  bool (*save_game_state)(u8** buffer, i32* length, i32* checksum, i32 frame);
  bool (*load_game_state)(const u8* buffer, i32 length);
  bool (*log_game_state)(const char* filename, const u8* buffer, i32 length);
  void (*free_buffer)(void* buffer);
  // Runs exactly one frame through the session: SyncInput, the game's frame,
  // IncrementFrame. `flags` is always 0.
  bool (*advance_frame)(i32 flags);
  bool (*on_event)(RollnetEvent* event);
  // The sync test's report of a mismatch; may be null.
  void (*on_sync_error)(const u8* saved, i32 saved_length, const u8* replayed, i32 replayed_length);
};

// The message transport of a peer-to-peer session. `context` is handed back
// unchanged to both functions. The caller of `send` frees the message right
// after; `receive` returns false when no message waits, and the bytes it hands
// out stay valid until the transport's owner empties its inbox.
struct RollnetTransport {
  void* context;
  void (*send)(const u8* message, i32 length, u64 destination, void* context);
  bool (*receive)(const u8** message, u32* length, u64* sender, void* context);
};

// ---- the session ------------------------------------------------------------------

class RollnetSession {
 public:
  virtual ~RollnetSession() {}
  virtual RollnetResult DoPoll(i32 timeout) {
    (void)timeout;
    return ROLLNET_OK;
  }
  virtual RollnetResult AddPlayer(const RollnetPlayerInfo* player, i32* handle) = 0;
  virtual RollnetResult AddLocalInput(i32 handle, const void* values, i32 size) = 0;
  // Writes every player's input for the current frame, `input_size` bytes per
  // player in player order; bit (player number - 1) of the flags marks a
  // disconnected player, whose bytes are zero.
  virtual RollnetResult SyncInput(void* values, i32 size, i32* disconnect_flags) = 0;
  virtual RollnetResult IncrementFrame() { return ROLLNET_OK; }
  virtual RollnetResult Reserved() { return ROLLNET_OK; }
  virtual RollnetResult DisconnectPlayer(i32 handle) {
    (void)handle;
    return ROLLNET_OK;
  }
  virtual RollnetResult GetNetworkStats(RollnetNetStats* stats, i32 handle) {
    (void)stats;
    (void)handle;
    return ROLLNET_OK;
  }
  virtual RollnetResult Logv(const char* fmt, va_list args) {
    (void)fmt;
    (void)args;
    return ROLLNET_OK;
  }
  virtual RollnetResult SetFrameDelay(i32 handle, i32 frame_delay) {
    (void)handle;
    (void)frame_delay;
    return Unsupported();
  }
  virtual RollnetResult SetDisconnectTimeout(i32 timeout) {
    (void)timeout;
    return Unsupported();
  }
  virtual RollnetResult SetDisconnectNotifyStart(i32 timeout) {
    (void)timeout;
    return Unsupported();
  }

 protected:
  static RollnetResult Unsupported() { return ROLLNET_ERRORCODE_UNSUPPORTED; }
};
