// The sync test: a session on one machine that proves the game's simulation
// deterministic. It is driven like a peer-to-peer session, every player
// local; behind that, every `check_distance` frames it loads the state saved
// that many frames earlier, re-runs those frames through the game's advance
// callback with the inputs of their first run and compares each re-run
// frame's checksum with the first run's.
//
// What it writes, all under "synclogs" in the working directory:
// log-NNNN-original.log and log-NNNN-replay.log hold what the game logs
// (rollnet_log) during the first run and the re-run of the frame that starts
// at frame count NNNN; on a checksum mismatch log_game_state is asked for
// state-NNNN-original.log and state-NNNN-replay.log (NNNN the frame count
// after the frame). Standard output gets "Checksum %08d for frame %d
// matches." for every re-run frame that matches, or the mismatch's message;
// then on_sync_error is called (or, without one, a debugger attached to the
// process is stopped) and the test goes on from the re-run state.
//
// The inputs of all players lie side by side, handle h from byte h x size, in
// ROLLNET_MAX_PLAYERS x 36 bytes; an input that would fall outside is refused.
// The player handle is the player number - 1.
#pragma once

#include <stdio.h>

#include "core/types.h"
#include "rollnet/game_input.h"
#include "rollnet/ring_buffer.h"
#include "rollnet/rollnet_session.h"
#include "rollnet/sync.h"

enum {
  SYNCTEST_INPUT_BYTES = ROLLNET_MAX_PLAYERS * GAMEINPUT_MAX_BYTES,
  SYNCTEST_FRAME_RING = 32,
  SYNCTEST_GAME_NAME_CAPACITY = 128,
};

// The first run of one frame.
struct SyncTestFrame {
  i32 frame;     // the frame count after the frame ran
  i32 checksum;  // of the state saved then
  u8* buf;       // the backend's copy of that state; null when it could not be made
  i32 cbuf;
  u8 input[SYNCTEST_INPUT_BYTES];  // the inputs it ran with
};

class SyncTestBackend : public RollnetSession {
 public:
  SyncTestBackend(const RollnetCallbacks* callbacks, const char* gamename, i32 num_players, i32 check_distance);
  ~SyncTestBackend() override;

  RollnetResult DoPoll(i32 timeout) override;
  RollnetResult AddPlayer(const RollnetPlayerInfo* player, i32* handle) override;
  RollnetResult AddLocalInput(i32 handle, const void* values, i32 size) override;
  RollnetResult SyncInput(void* values, i32 size, i32* disconnect_flags) override;
  RollnetResult IncrementFrame() override;
  RollnetResult Logv(const char* fmt, va_list list) override;

  RollnetCallbacks _callbacks;
  Sync _sync;
  i32 _num_players;
  i32 _check_distance;
  i32 _last_verified_frame;  // frame count at which the last check ended
  bool _replaying;           // a check is re-running frames
  bool _running;             // the running event has been raised
  FILE* _log_file;           // the log of the frame being run, or null
  char _game_name[SYNCTEST_GAME_NAME_CAPACITY];
  u8 _current_input[SYNCTEST_INPUT_BYTES];  // gathered by AddLocalInput for this frame
  u8 _last_input[SYNCTEST_INPUT_BYTES];     // handed out by the last SyncInput
  RingBuffer<SyncTestFrame, SYNCTEST_FRAME_RING> _unverified_frames;

 private:
  void RaiseSyncError(const SyncTestFrame& saved, const SavedState& replayed, const char* fmt, ...)
      __attribute__((format(printf, 4, 5)));
  void Check();
  void BeginLog();
  void EndLog();
};
