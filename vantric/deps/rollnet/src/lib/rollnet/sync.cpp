#include "rollnet/sync.h"

#include <string.h>

#include "rollnet/platform_vantric.h"

Sync::Sync(const ConnectStatus* connect_status)
    : _callbacks(),
      _saved_states(),
      _saved_head(0),
      _config(),
      _rolling_back(false),
      _last_confirmed_frame(-1),
      _framecount(0),
      _max_prediction_frames(0),
      _input_queues(nullptr),
      _local_connect_status(connect_status) {}

Sync::~Sync() {
  for (i32 i = 0; _input_queues && i < _config.num_players; i++) _input_queues[i].ReportRefusals();
  // Every slot goes back to the game, the empty ones too.
  for (SavedState& state : _saved_states) {
    if (_callbacks.free_buffer) _callbacks.free_buffer(state.buf);
  }
  delete[] _input_queues;
}

void Sync::Init(const SyncConfig& config) {
  _config = config;
  _callbacks = config.callbacks;
  _framecount = 0;
  _rolling_back = false;
  _max_prediction_frames = config.prediction_frames;

  delete[] _input_queues;
  _input_queues = nullptr;
  if (_config.num_players > 0) {
    _input_queues = new InputQueue[_config.num_players];
    for (i32 i = 0; i < _config.num_players; i++) _input_queues[i].Init(i, _config.input_size);
  }
}

void Sync::SetLastConfirmedFrame(i32 frame) {
  _last_confirmed_frame = frame;
  // The confirmed frame itself stays: it may still be loaded.
  if (_last_confirmed_frame > 0) {
    for (i32 i = 0; i < _config.num_players; i++) _input_queues[i].DiscardConfirmedFrames(frame - 1);
  }
}

bool Sync::AddLocalInput(i32 queue, GameInput& input) {
  i32 frames_behind = _framecount - _last_confirmed_frame;
  if (_framecount >= _max_prediction_frames && frames_behind >= _max_prediction_frames) {
    Log("Rejecting input from emulator: reached prediction barrier.\n");
    return false;
  }

  // The state before the first frame.
  if (_framecount == 0) SaveCurrentFrame();

  Log("Sending undelayed local frame %d to queue %d.\n", _framecount, queue);
  input.frame = _framecount;
  _input_queues[queue].AddInput(input);
  return true;
}

// ---- inputs of a frame ------------------------------------------------------------------

// Copies one player's input to its place in `values`, never past `size` bytes.
static void sync_put_input(u8* values, i32 size, i32 player, i32 input_size, const GameInput& input) {
  i64 offset = (i64)player * input_size;
  i64 room = size - offset;
  if (room <= 0) return;
  i64 length = input_size < room ? input_size : room;
  if (length > (i64)sizeof input.bits) length = (i64)sizeof input.bits;
  memcpy(values + offset, input.bits, (size_t)length);
}

// Whether player i is disconnected at `frame`: it plays its real inputs up
// to and including its last frame, and zeros after it.
static bool sync_player_gone(const ConnectStatus* status, i32 player, i32 frame) {
  return status && status[player].disconnected && frame > status[player].last_frame;
}

i32 Sync::SynchronizeInputs(void* values, i32 size) {
  i32 disconnect_flags = 0;
  u8* output = (u8*)values;

  ASSERT(size >= _config.num_players * _config.input_size);

  if (size > 0) memset(output, 0, (size_t)size);
  for (i32 i = 0; i < _config.num_players; i++) {
    GameInput input = {};
    if (sync_player_gone(_local_connect_status, i, _framecount)) {
      disconnect_flags |= (1 << i);
      input.Erase();
    } else {
      _input_queues[i].GetInput(_framecount, &input);
    }
    sync_put_input(output, size, i, _config.input_size, input);
  }
  return disconnect_flags;
}

i32 Sync::GetConfirmedInputs(void* values, i32 size, i32 frame) {
  i32 disconnect_flags = 0;
  u8* output = (u8*)values;

  ASSERT(size >= _config.num_players * _config.input_size);

  if (size > 0) memset(output, 0, (size_t)size);
  for (i32 i = 0; i < _config.num_players; i++) {
    GameInput input = {};
    if (sync_player_gone(_local_connect_status, i, frame)) {
      disconnect_flags |= (1 << i);
      input.Erase();
    } else if (!_input_queues[i].GetConfirmedInput(frame, &input)) {
      // Not (or no longer) held: the player's bytes stay zero.
      input.Erase();
    }
    sync_put_input(output, size, i, _config.input_size, input);
  }
  return disconnect_flags;
}

// ---- rollback ---------------------------------------------------------------------------

void Sync::CheckSimulation() {
  i32 seek_to = GameInput::NullFrame;
  for (i32 i = 0; i < _config.num_players; i++) {
    i32 incorrect = _input_queues[i].GetFirstIncorrectFrame();
    Log("considering incorrect frame %d reported by queue %d.\n", incorrect, i);
    if (incorrect != GameInput::NullFrame && (seek_to == GameInput::NullFrame || incorrect < seek_to)) {
      seek_to = incorrect;
    }
  }
  if (seek_to == GameInput::NullFrame) {
    Log("prediction ok.  proceeding.\n");
    return;
  }
  AdjustSimulation(seek_to);
}

void Sync::IncrementFrame() {
  for (i32 i = 0; i < _config.num_players; i++) _input_queues[i].ReportRefusals();
  _framecount++;
  SaveCurrentFrame();
}

void Sync::AdjustSimulation(i32 seek_to) {
  i32 framecount = _framecount;
  i32 count = _framecount - seek_to;

  Log("Catching up\n");
  _rolling_back = true;

  // Re-running from a state that was not loaded would carry the game past
  // the present, so a failed load re-runs nothing.
  if (!LoadFrame(seek_to)) count = 0;
  ASSERT(_framecount == seek_to);

  // The error that caused the rollback is not reported again.
  for (i32 i = 0; i < _config.num_players; i++) _input_queues[i].ResetPrediction(_framecount);

  for (i32 i = 0; i < count; i++) _callbacks.advance_frame(0);
  ASSERT(_framecount == framecount);

  _rolling_back = false;
  Log("---\n");
}

// ---- saved states -----------------------------------------------------------------------

bool Sync::LoadFrame(i32 frame) {
  if (frame == _framecount) {
    Log("Skipping NOP.\n");
    return true;
  }

  i32 index = FindSavedFrameIndex(frame);
  if (index < 0) return false;
  SavedState* state = _saved_states + index;

  Log("=== Loading frame info %d (size: %d  checksum: %08x).\n", state->frame, state->cbuf, state->checksum);
  ASSERT(state->buf && state->cbuf);
  if (!state->buf || !state->cbuf) return false;
  _callbacks.load_game_state(state->buf, state->cbuf);

  // The next save overwrites the slot after the loaded one: a re-run saves
  // every later frame again, in order, over its old slot.
  _framecount = state->frame;
  _saved_head = (index + 1) % SYNC_SAVED_STATES;
  return true;
}

void Sync::SaveCurrentFrame() {
  SavedState* state = _saved_states + _saved_head;
  if (state->buf) {
    _callbacks.free_buffer(state->buf);
    state->buf = nullptr;
  }
  state->frame = _framecount;
  _callbacks.save_game_state(&state->buf, &state->cbuf, &state->checksum, state->frame);

  Log("=== Saved frame info %d (size: %d  checksum: %08x).\n", state->frame, state->cbuf, state->checksum);
  _saved_head = (_saved_head + 1) % SYNC_SAVED_STATES;
}

SavedState& Sync::GetLastSavedFrame() {
  i32 i = _saved_head - 1;
  if (i < 0) i = SYNC_SAVED_STATES - 1;
  return _saved_states[i];
}

i32 Sync::FindSavedFrameIndex(i32 frame) {
  for (i32 i = 0; i < SYNC_SAVED_STATES; i++) {
    if (_saved_states[i].frame == frame) return i;
  }
  ASSERT(0);
  return -1;
}
