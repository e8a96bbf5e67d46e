// The inputs of one player, frame by frame, in a fixed ring of 128 slots.
//
// The queue stores every input of its player under its frame number shifted
// by the player's frame delay (padding or dropping frames when the delay
// changes), answers a request for a frame with the stored input or, when it
// has not arrived, a prediction (the last stored input repeated, or zeros),
// remembers the first stored frame that differed from its prediction (where
// the session rolls back to) and forgets inputs once every peer has confirmed
// them.
//
//     queue.Init(1, 28);
//     input.frame = remote_frame;
//     queue.AddInput(input);                  // input.frame: where it went, or NullFrame
//     bool confirmed = queue.GetInput(frame, &input);
//
// Frame numbers may come from a peer, so a store that would keep more than
// 128 inputs (its padding included) is refused whole: nothing is stored and
// the input comes back with NullFrame. A peer can send such inputs by the
// thousand, so the log hears of them once a frame: the first refusal since
// the last report is logged on "rollnet" at once, and ReportRefusals, which
// the session calls as each frame ends, logs how many more followed. Slot
// indices stay inside the ring whatever a failed check found. The fields are
// open for inspection; only the operations write them. Nothing is allocated.
#pragma once

#include "core/types.h"
#include "rollnet/game_input.h"

#define INPUT_QUEUE_LENGTH 128

class InputQueue {
 public:
  InputQueue() { Init(-1, 4); }

  void Init(i32 id, i32 input_size);
  i32 GetFirstIncorrectFrame() const { return _first_incorrect_frame; }
  void SetFrameDelay(i32 delay) { _frame_delay = delay; }
  // Ends prediction after a rollback to `frame`.
  void ResetPrediction(i32 frame);
  // Forgets the inputs up to `frame`, but none the game has not asked for yet.
  void DiscardConfirmedFrames(i32 frame);
  // The stored input of a frame, never a prediction; false when its slot
  // holds another frame.
  bool GetConfirmedInput(i32 requested_frame, GameInput* input) const;
  // The confirmed input (true) or the prediction (false) for a frame.
  bool GetInput(i32 requested_frame, GameInput* input);
  // Stores a user input; rewrites input.frame with the frame it was stored
  // under, or NullFrame when it was dropped or refused.
  void AddInput(GameInput& input);
  // Logs, in one line, the refusals after the first since the last report,
  // and starts counting afresh.
  void ReportRefusals();

  i32 _id;                     // queue number; only shown in diagnostics
  i32 _head;                   // slot of the next store
  i32 _tail;                   // slot of the oldest kept input
  i32 _length;                 // inputs kept, 0 to 128
  bool _first_frame;           // nothing stored yet
  i32 _last_user_added_frame;  // before the delay
  i32 _last_added_frame;       // after the delay, padding included
  i32 _first_incorrect_frame;
  i32 _last_requested_frame;
  i32 _frame_delay;
  i32 _refused;        // refusals since the last report
  i32 _refused_frame;  // the frame of the latest of them
  GameInput _inputs[INPUT_QUEUE_LENGTH];
  // The prediction's bits answer requests for frames not yet stored; its
  // frame is the next one expected, or NullFrame when not predicting.
  GameInput _prediction;

 private:
  bool HasRoomFor(i32 frame) const;
  i32 AdvanceQueueHead(i32 frame);
  void AddDelayedInputToQueue(const GameInput& input, i32 frame_number);
  __attribute__((format(printf, 2, 3))) void Log(const char* fmt, ...) const { (void)fmt; }
};
