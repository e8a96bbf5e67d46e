#include "rollnet/input_queue.h"

#include "core/log.h"
#include "rollnet/platform_vantric.h"

#define PREVIOUS_FRAME(offset) ((((offset) == 0) ? INPUT_QUEUE_LENGTH : (offset)) - 1)

void InputQueue::Init(i32 id, i32 input_size) {
  _id = id;
  _head = 0;
  _tail = 0;
  _length = 0;
  _frame_delay = 0;
  _refused = 0;
  _refused_frame = GameInput::NullFrame;
  _first_frame = true;
  _last_user_added_frame = GameInput::NullFrame;
  _first_incorrect_frame = GameInput::NullFrame;
  _last_requested_frame = GameInput::NullFrame;
  _last_added_frame = GameInput::NullFrame;

  _prediction.Init(nullptr, input_size);

  // Every slot holds frame 0 of the queue's size, all zero, so padding before
  // the first store repeats an all-zero input.
  for (GameInput& slot : _inputs) {
    slot = _prediction;
    slot.frame = 0;
  }
}

// ---- requests ---------------------------------------------------------------------------

bool InputQueue::GetConfirmedInput(i32 requested_frame, GameInput* input) const {
  ASSERT(_first_incorrect_frame == GameInput::NullFrame || requested_frame < _first_incorrect_frame);
  if (requested_frame < 0) return false;
  i32 offset = requested_frame % INPUT_QUEUE_LENGTH;
  if (_inputs[offset].frame != requested_frame) return false;
  *input = _inputs[offset];
  return true;
}

bool InputQueue::GetInput(i32 requested_frame, GameInput* input) {
  Log("requesting input frame %d.\n", requested_frame);

  // A request while an error is known would hand out the wrong prediction:
  // the session must roll back and reset the prediction first.
  ASSERT(_first_incorrect_frame == GameInput::NullFrame);

  // Remembered so that discards keep what the game has not seen yet.
  _last_requested_frame = requested_frame;

  ASSERT(requested_frame >= _inputs[_tail].frame);

  if (_prediction.frame == GameInput::NullFrame) {
    i32 offset = requested_frame - _inputs[_tail].frame;
    if (offset >= 0 && offset < _length) {
      offset = (offset + _tail) % INPUT_QUEUE_LENGTH;
      ASSERT(_inputs[offset].frame == requested_frame);
      *input = _inputs[offset];
      Log("returning confirmed frame number %d.\n", input->frame);
      return true;
    }

    // The input has not arrived: start predicting.
    if (requested_frame == 0) {
      Log("basing new prediction frame from nothing, you're client wants frame 0.\n");
      _prediction.Erase();
    } else if (_last_added_frame == GameInput::NullFrame) {
      Log("basing new prediction frame from nothing, since we have no frames yet.\n");
      _prediction.Erase();
    } else {
      Log("basing new prediction frame from previously added frame (queue entry:%d, frame:%d).\n",
          PREVIOUS_FRAME(_head), _inputs[PREVIOUS_FRAME(_head)].frame);
      _prediction = _inputs[PREVIOUS_FRAME(_head)];
    }
    _prediction.frame++;
  }

  ASSERT(_prediction.frame >= 0);

  // While predicting every request gets the prediction, whatever has been
  // stored since; only its frame number changes.
  *input = _prediction;
  input->frame = requested_frame;
  Log("returning prediction frame number %d (%d).\n", input->frame, _prediction.frame);
  return false;
}

// ---- discards and resets ----------------------------------------------------------------

void InputQueue::DiscardConfirmedFrames(i32 frame) {
  ASSERT(frame >= 0);

  if (_last_requested_frame != GameInput::NullFrame && _last_requested_frame < frame) {
    frame = _last_requested_frame;
  }

  Log("discarding confirmed frames up to %d (last_added:%d length:%d [head:%d tail:%d]).\n", frame,
      _last_added_frame, _length, _head, _tail);
  if (frame >= _last_added_frame) {
    _tail = _head;
    _length = 0;
  } else {
    i32 offset = frame - _inputs[_tail].frame + 1;
    Log("difference of %d frames.\n", offset);
    ASSERT(offset >= 0);
    // The tail never moves backwards, nor past the head.
    if (offset < 0) offset = 0;
    if (offset > _length) offset = _length;
    _tail = (_tail + offset) % INPUT_QUEUE_LENGTH;
    _length -= offset;
  }

  Log("after discarding, new tail is %d (frame:%d).\n", _tail, _inputs[_tail].frame);
  ASSERT(_length >= 0);
}

void InputQueue::ResetPrediction(i32 frame) {
  ASSERT(_first_incorrect_frame == GameInput::NullFrame || frame <= _first_incorrect_frame);
  Log("resetting all prediction errors back to frame %d.\n", frame);

  // The stored inputs stay: a request for a stored frame now gets it confirmed.
  _prediction.frame = GameInput::NullFrame;
  _first_incorrect_frame = GameInput::NullFrame;
  _last_requested_frame = GameInput::NullFrame;
}

// ---- stores -----------------------------------------------------------------------------

// Whether the input of user frame `frame` fits: its frame after the delay
// stays a frame number, and the stores it makes (padding included) keep at
// most 128 inputs. An input that will be dropped stores nothing and fits.
bool InputQueue::HasRoomFor(i32 frame) const {
  i64 delayed = (i64)frame + _frame_delay;
  if (delayed < INT32_MIN || delayed > INT32_MAX) return false;
  i64 expected = _first_frame ? 0 : (i64)_inputs[PREVIOUS_FRAME(_head)].frame + 1;
  if (delayed < expected) return true;
  return _length + (delayed - expected + 1) <= INPUT_QUEUE_LENGTH;
}

void InputQueue::AddInput(GameInput& input) {
  Log("adding input frame number %d to queue.\n", input.frame);

  // User frames come in order, one after another.
  ASSERT(_last_user_added_frame == GameInput::NullFrame || input.frame == _last_user_added_frame + 1);

  if (!HasRoomFor(input.frame)) {
    if (_refused++ == 0) {
      LOG_ERROR(g_log_rollnet, "input q%d | refusing input frame %d: the queue keeps %d of %d inputs", _id,
                input.frame, _length, INPUT_QUEUE_LENGTH);
    }
    _refused_frame = input.frame;
    input.frame = GameInput::NullFrame;
    return;
  }
  _last_user_added_frame = input.frame;

  i32 new_frame = AdvanceQueueHead(input.frame);
  if (new_frame != GameInput::NullFrame) AddDelayedInputToQueue(input, new_frame);

  // The caller learns the frame the input went to (after the delay), or that
  // it was dropped.
  input.frame = new_frame;
}

void InputQueue::ReportRefusals() {
  if (_refused > 1) {
    LOG_ERROR(g_log_rollnet, "input q%d | refused %d more inputs this frame, the last for frame %d", _id,
              _refused - 1, _refused_frame);
  }
  _refused = 0;
}

// Applies the frame delay to user frame `frame`: pads with the last stored
// input when the delay has grown, and returns NullFrame (the input is
// dropped) when it has shrunk.
i32 InputQueue::AdvanceQueueHead(i32 frame) {
  Log("advancing queue head to frame %d.\n", frame);

  i32 expected_frame = _first_frame ? 0 : _inputs[PREVIOUS_FRAME(_head)].frame + 1;

  frame += _frame_delay;

  if (expected_frame > frame) {
    Log("Dropping input frame %d (expected next frame to be %d).\n", frame, expected_frame);
    return GameInput::NullFrame;
  }

  while (expected_frame < frame) {
    Log("Adding padding frame %d to account for change in frame delay.\n", expected_frame);
    GameInput& last_frame = _inputs[PREVIOUS_FRAME(_head)];
    AddDelayedInputToQueue(last_frame, expected_frame);
    expected_frame++;
  }

  ASSERT(frame == 0 || frame == _inputs[PREVIOUS_FRAME(_head)].frame + 1);
  return frame;
}

void InputQueue::AddDelayedInputToQueue(const GameInput& input, i32 frame_number) {
  Log("adding delayed input frame number %d to queue.\n", frame_number);

  ASSERT(input.size == _prediction.size);
  ASSERT(_last_added_frame == GameInput::NullFrame || frame_number == _last_added_frame + 1);
  ASSERT(frame_number == 0 || _inputs[PREVIOUS_FRAME(_head)].frame == frame_number - 1);

  // Copied before the store: a padding input is read from the ring itself.
  GameInput stored = input;
  stored.frame = frame_number;
  _inputs[_head] = stored;
  _head = (_head + 1) % INPUT_QUEUE_LENGTH;
  _length++;
  _first_frame = false;
  _last_added_frame = frame_number;

  if (_prediction.frame != GameInput::NullFrame) {
    ASSERT(frame_number == _prediction.frame);

    // Remember the first frame the prediction got wrong: the session rolls
    // back to it.
    if (_first_incorrect_frame == GameInput::NullFrame && !_prediction.Equals(input)) {
      Log("frame %d does not match prediction.  marking error.\n", frame_number);
      _first_incorrect_frame = frame_number;
    }

    // The inputs have caught up with the requests and every prediction was
    // right: stop predicting. Otherwise the next frame is predicted.
    if (_prediction.frame == _last_requested_frame && _first_incorrect_frame == GameInput::NullFrame) {
      Log("prediction is correct!  dumping out of prediction mode.\n");
      _prediction.frame = GameInput::NullFrame;
    } else {
      _prediction.frame++;
    }
  }
  ASSERT(_length <= INPUT_QUEUE_LENGTH);
}
