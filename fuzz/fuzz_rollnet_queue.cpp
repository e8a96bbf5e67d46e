// Drives an input queue and a Sync over the toy game with operation sequences
// decoded from the bytes: stores of the next frame or of a frame of a peer's
// choice, frame delays, requests, discards, resets, whole frames, late remote
// inputs, checks for rollback, confirmations and disconnections. Failed
// checks of the library are allowed (they only report); an index outside its
// ring, a count above 128 or a saved-state slot outside the 18 is not.
#include <stdlib.h>
#include <string.h>

#include "../tests/rollnet/toy_game.h"
#include "rollnet/input_queue.h"
#include "rollnet/sync.h"

namespace {

struct fuzz_reader_t {
  const uint8_t* data;
  size_t size;
  size_t at;

  bool more() const { return at < size; }
  u8 byte() { return at < size ? data[at++] : 0; }
  i32 word() {
    u32 w = 0;
    for (int i = 0; i < 4; i++) w |= (u32)byte() << (8 * i);
    return (i32)w;
  }
  // A frame near `base`: -128 to 127 frames away.
  i32 near(i32 base) { return base + (i8)byte(); }
};

const i32 INPUT_SIZE = 4;

void check_queue(const InputQueue& q) {
  if (q._head < 0 || q._head >= INPUT_QUEUE_LENGTH || q._tail < 0 || q._tail >= INPUT_QUEUE_LENGTH) abort();
  if (q._length < 0 || q._length > INPUT_QUEUE_LENGTH) abort();
  if ((q._tail + q._length) % INPUT_QUEUE_LENGTH != q._head) abort();
  if (q._prediction.size != INPUT_SIZE) abort();
}

void check_sync(const Sync& s) {
  if (s._saved_head < 0 || s._saved_head >= SYNC_SAVED_STATES) abort();
  if (s.InRollback()) abort();
  for (i32 i = 0; i < s._config.num_players; i++) check_queue(s._input_queues[i]);
}

GameInput fuzz_input(fuzz_reader_t* r, i32 frame) {
  GameInput input;
  input.Init(nullptr, INPUT_SIZE);
  input.bits[0] = r->byte();
  input.frame = frame;
  return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_reader_t r = {data, size, 0};

  InputQueue queue;
  queue.Init(0, INPUT_SIZE);

  ConnectStatus status[ROLLNET_MAX_PLAYERS];
  for (ConnectStatus& s : status) s = {0, -1};
  toy_game_t toy;
  toy_init(&toy, 2, INPUT_SIZE);
  Sync sync(status);
  SyncConfig config = {};
  config.callbacks = toy_sync_callbacks(&toy, &sync);
  config.prediction_frames = 8;
  config.num_players = 2;
  config.input_size = INPUT_SIZE;
  sync.Init(config);
  i32 remote_frame = 0;

  while (r.more()) {
    switch (r.byte() % 12) {
      case 0: {  // the queue: the next user frame
        GameInput input = fuzz_input(&r, queue._last_user_added_frame + 1);
        queue.AddInput(input);
        break;
      }
      case 1: {  // the queue: a frame of the peer's choice
        i32 frame = r.word();
        GameInput input = fuzz_input(&r, frame);
        queue.AddInput(input);
        break;
      }
      case 2:
        queue.SetFrameDelay(r.byte() % 16);
        break;
      case 3: {
        GameInput input;
        queue.GetInput(r.near(queue._last_added_frame), &input);
        break;
      }
      case 4:
        queue.DiscardConfirmedFrames(r.near(queue._last_added_frame));
        break;
      case 5:
        queue.ResetPrediction(r.near(queue._last_added_frame));
        break;
      case 6: {
        GameInput input;
        queue.GetConfirmedInput(r.word(), &input);
        break;
      }
      case 7: {  // a whole local frame of the Sync
        GameInput input = fuzz_input(&r, 0);
        if (!sync.AddLocalInput(0, input)) break;
        u8 inputs[2 * INPUT_SIZE];
        sync.SynchronizeInputs(inputs, sizeof inputs);
        toy_advance(&toy, inputs, sizeof inputs);
        sync.IncrementFrame();
        break;
      }
      case 8: {  // the remote player's next input, or one of its choice
        u8 choice = r.byte();
        i32 frame = choice < 224 ? remote_frame : r.word();
        GameInput input = fuzz_input(&r, frame);
        sync.AddRemoteInput(1, input);
        if (input.frame != GameInput::NullFrame) remote_frame = input.frame + 1;
        break;
      }
      case 9:
        sync.CheckSimulation();
        break;
      case 10:
        sync.SetLastConfirmedFrame(r.near(sync.GetFrameCount()));
        break;
      case 11:
        status[1] = {1, r.near(sync.GetFrameCount())};
        break;
    }
    check_queue(queue);
    check_sync(sync);
  }
  return 0;
}
