/*
 * Tests the game's determinism on one machine by running frames twice. SyncInput and
 * IncrementFrame record the inputs and a copy of the state of each first run in
 * _unverified_frames; after _check_distance frames Check goes back to the last verified frame,
 * re-runs them through the advance_frame callback and compares checksums. _replaying switches
 * SyncInput and IncrementFrame between recording and re-running. DoPoll has to be called once
 * before inputs are accepted.
 */
#include "rollnet/backends/synctest.h"

#include <stdlib.h>
#include <string.h>

#include "rollnet/platform_vantric.h"

enum { SYNCTEST_PATH_CAPACITY = 260, SYNCTEST_MESSAGE_CAPACITY = 1024 };

static const char SYNCTEST_FOLDER[] = "synclogs";

SyncTestBackend::SyncTestBackend(const RollnetCallbacks* callbacks, const char* gamename, i32 num_players,
                                 i32 check_distance)
    : _callbacks(*callbacks),
      _sync(nullptr),
      _num_players(num_players),
      _check_distance(check_distance),
      _last_verified_frame(0),
      _replaying(false),
      _running(false),
      _log_file(nullptr),
      _game_name(),
      _current_input(),
      _last_input() {
  if (gamename) {
    strncpy(_game_name, gamename, sizeof _game_name - 1);
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand.
    _game_name[sizeof _game_name - 1] = '\0';
  }

  // Sync keeps the saved states; this session has no input queues of its own.
  SyncConfig config = {};
  config.callbacks = _callbacks;
  config.prediction_frames = 16;
  config.num_players = 0;
  config.input_size = 0;
  _sync.Init(config);

  _callbacks.begin_game(gamename);
}

SyncTestBackend::~SyncTestBackend() {
  EndLog();
  // The recorded states are heap copies owned by the queue; those that no check has consumed are
  // freed here.
  while (!_unverified_frames.Empty()) {
    free(_unverified_frames.Front().buf);
    _unverified_frames.Pop();
  }
}

RollnetResult SyncTestBackend::DoPoll(i32 timeout) {
  (void)timeout;
  // The first poll reports the session as running; until then AddLocalInput refuses.
  if (!_running) {
    RollnetEvent info = {};
    info.code = ROLLNET_EVENTCODE_RUNNING;
    _callbacks.on_event(&info);
    _running = true;
  }
  return ROLLNET_OK;
}

// Handles count from 0 here, not from 1 as in the peer-to-peer session, because AddLocalInput
// multiplies them by the input size to find the offset.
RollnetResult SyncTestBackend::AddPlayer(const RollnetPlayerInfo* player, i32* handle) {
  if (player->player_number < 1 || player->player_number > _num_players) {
    return ROLLNET_ERRORCODE_PLAYER_OUT_OF_RANGE;
  }
  *handle = player->player_number - 1;
  return ROLLNET_OK;
}

RollnetResult SyncTestBackend::AddLocalInput(i32 handle, const void* values, i32 size) {
  if (!_running) return ROLLNET_ERRORCODE_NOT_SYNCHRONIZED;
  if (size < 1) return ROLLNET_OK;

  // Handle 1 with 28 bytes covers bytes 28 to 55. The 64-bit product cannot overflow before the
  // range test.
  i64 start = (i64)handle * size;
  if (start < 0 || start + size > SYNCTEST_INPUT_BYTES) return ROLLNET_ERRORCODE_INVALID_PLAYER_HANDLE;

  // Two inputs for one handle in one frame combine bit by bit.
  const u8* bytes = (const u8*)values;
  for (i32 i = 0; i < size; i++) _current_input[start + i] |= bytes[i];
  return ROLLNET_OK;
}

RollnetResult SyncTestBackend::SyncInput(void* values, i32 size, i32* disconnect_flags) {
  BeginLog();
  if (_replaying) {
    // A re-run gets the inputs of the frame's first run.
    memcpy(_last_input, _unverified_frames.Front().input, sizeof _last_input);
  } else {
    // The first check needs the state before frame 1.
    if (_sync.GetFrameCount() == 0) _sync.SaveCurrentFrame();
    memcpy(_last_input, _current_input, sizeof _last_input);
  }

  if (size > 0) {
    // A caller asking for more than the recorded bytes gets zeros for the rest.
    size_t copied = (size_t)size < sizeof _last_input ? (size_t)size : sizeof _last_input;
    memcpy(values, _last_input, copied);
    memset((u8*)values + copied, 0, (size_t)size - copied);
  }
  if (disconnect_flags) *disconnect_flags = 0;
  return ROLLNET_OK;
}

RollnetResult SyncTestBackend::IncrementFrame() {
  _sync.IncrementFrame();
  // Inputs are combined with OR, so without this clearing a button would stay pressed in later
  // frames.
  memset(_current_input, 0, sizeof _current_input);
  EndLog();

  // A frame that a check is re-running.
  if (_replaying) return ROLLNET_OK;

  // Record the first run of the frame: its state is copied, because the
  // saved slots get reused.
  const SavedState& last = _sync.GetLastSavedFrame();
  SyncTestFrame info;
  info.frame = _sync.GetFrameCount();
  info.checksum = last.checksum;
  info.cbuf = last.cbuf;
  info.buf = last.buf && last.cbuf > 0 ? (u8*)malloc((size_t)last.cbuf) : nullptr;
  if (info.buf) memcpy(info.buf, last.buf, (size_t)last.cbuf);
  memcpy(info.input, _last_input, sizeof info.input);
  // The queue owns the copy once it is pushed; if the push fails, it is freed here.
  if (!_unverified_frames.Push(info)) free(info.buf);

  // With a distance of 5, frames 1 to 5 are checked after frame 5, and frames 6 to 10 after frame
  // 10.
  if (info.frame - _last_verified_frame == _check_distance) Check();
  return ROLLNET_OK;
}

// Loads the last verified frame, re-runs every frame since with its recorded
// inputs and compares each re-run state with the first run's.
void SyncTestBackend::Check() {
  // Read before LoadFrame, which winds the frame count back.
  i32 frame = _sync.GetFrameCount();
  _sync.LoadFrame(_last_verified_frame);

  // Makes SyncInput hand out recorded inputs and IncrementFrame return early, so the re-run
  // neither records frames nor starts another check.
  _replaying = true;
  while (!_unverified_frames.Empty()) {
    // The frame is popped only after this call, because SyncInput reads its inputs from the front
    // of the queue meanwhile.
    _callbacks.advance_frame(0);

    SyncTestFrame info = _unverified_frames.Front();
    _unverified_frames.Pop();

    SavedState replayed = _sync.GetLastSavedFrame();
    if (info.frame != _sync.GetFrameCount()) {
      RaiseSyncError(info, replayed, "Frame number %d does not match saved frame number %d", info.frame, frame);
    }
    if (info.checksum != replayed.checksum) {
      char filename[SYNCTEST_PATH_CAPACITY];
      // Both states are written out before the error is raised; frame 7 gives
      // synclogs/state-0007-original.log and its replay counterpart.
      snprintf(filename, sizeof filename, "%s/state-%04d-original.log", SYNCTEST_FOLDER, _sync.GetFrameCount());
      _callbacks.log_game_state(filename, info.buf, info.cbuf);
      snprintf(filename, sizeof filename, "%s/state-%04d-replay.log", SYNCTEST_FOLDER, _sync.GetFrameCount());
      _callbacks.log_game_state(filename, replayed.buf, replayed.cbuf);
      RaiseSyncError(info, replayed, "Checksum for frame %d does not match saved (%d != %d)", info.frame,
                     replayed.checksum, info.checksum);
    } else {
      printf("Checksum %08d for frame %d matches.\n", replayed.checksum, info.frame);
    }
    // Freed only here, after the log and error callbacks have used the buffer.
    free(info.buf);
  }
  _last_verified_frame = frame;
  _replaying = false;

  RollnetEvent confirmed = {};
  confirmed.code = ROLLNET_EVENTCODE_CONFIRMED_FRAME;
  confirmed.frame = frame;
  _callbacks.on_event(&confirmed);
}

void SyncTestBackend::RaiseSyncError(const SyncTestFrame& saved, const SavedState& replayed, const char* fmt, ...) {
  char message[SYNCTEST_MESSAGE_CAPACITY];
  va_list args;
  va_start(args, fmt);
  vsnprintf(message, sizeof message, fmt, args);
  va_end(args);

  printf("%s\n", message);
  // Closing the log first puts its lines in the file even if the handler or the debugger stops the
  // program.
  EndLog();

  if (_callbacks.on_sync_error) {
    _callbacks.on_sync_error(saved.buf, saved.cbuf, replayed.buf, replayed.cbuf);
  } else {
    Platform::BreakIntoDebugger();
  }
}

RollnetResult SyncTestBackend::Logv(const char* fmt, va_list list) {
  // Lines logged outside a frame, when no file is open, are dropped.
  if (_log_file) vfprintf(_log_file, fmt, list);
  return ROLLNET_OK;
}

// ---- the log of a frame -----------------------------------------------------------------

// Opens the log of the run of the frame about to start; a log that cannot be
// opened leaves the frame unlogged.
void SyncTestBackend::BeginLog() {
  // Closes a log still open from a run that never reached IncrementFrame.
  EndLog();
  Platform::MakeFolder(SYNCTEST_FOLDER);

  char filename[SYNCTEST_PATH_CAPACITY];
  // First run and re-run get separate files, such as log-0007-original.log and
  // log-0007-replay.log, so they can be compared.
  snprintf(filename, sizeof filename, "%s/%s-%04d-%s.log", SYNCTEST_FOLDER, "log", _sync.GetFrameCount(),
           _replaying ? "replay" : "original");
  _log_file = fopen(filename, "w");
}

void SyncTestBackend::EndLog() {
  if (!_log_file) return;
  fprintf(_log_file, "Closing log file.\n");
  fclose(_log_file);
  // The null makes a second call harmless, which the several callers rely on.
  _log_file = nullptr;
}
