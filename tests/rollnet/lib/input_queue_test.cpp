// One player's input queue: frame delays, predictions, discards, the ring's
// wrap and the bound of 128 kept inputs.
#include <gtest/gtest.h>
#include <string.h>

#include "rollnet/input_queue.h"
#include "rollnet_capture.h"

namespace {

GameInput input_of(i32 frame, u8 value, i32 size = 4) {
  GameInput input;
  input.Init(nullptr, size);
  // Only the first `size` bytes get the value; the rest stay at the zeros Init put there.
  memset(input.bits, value, (size_t)size);
  input.frame = frame;
  return input;
}

// Adds user frame `frame` with every byte `value`; returns where it went.
i32 add(InputQueue& queue, i32 frame, u8 value) {
  // The size comes from the queue's own prediction record, so the input fits whatever size Init
  // was given. AddInput rewrites input.frame to the frame it was stored as, or to NullFrame when
  // it was dropped or refused.
  GameInput input = input_of(frame, value, queue._prediction.size);
  queue.AddInput(input);
  return input.frame;
}

// Adds user frames first..last, each with byte value frame + 1.
void add_frames(InputQueue& queue, i32 first, i32 last) {
  // The + 1 keeps frame 0 apart from zero padding.
  for (i32 f = first; f <= last; f++) add(queue, f, (u8)(f + 1));
}

// Asking is not a plain read: a request for a frame not stored yet starts predicting, and the
// latest request limits later discards. A predicted input carries the requested frame too, so only
// `confirmed` tells the two apart.
u8 byte_of(InputQueue& queue, i32 frame, bool* confirmed) {
  GameInput input;
  *confirmed = queue.GetInput(frame, &input);
  EXPECT_EQ(input.frame, frame);
  return input.bits[0];
}

}  // namespace

TEST(RollnetInputQueue, FreshQueuesPredictZeros) {
  stderr_capture_t err;
  InputQueue unset;
  EXPECT_EQ(unset._id, -1);
  EXPECT_EQ(unset._prediction.size, 4);

  struct {
    i32 requested;
  } cases[] = {{0}, {5}};
  for (const auto& c : cases) {
    InputQueue queue;
    queue.Init(0, 28);
    GameInput input;
    EXPECT_FALSE(queue.GetInput(c.requested, &input));
    EXPECT_EQ(input.frame, c.requested);
    EXPECT_EQ(input.size, 28);
    for (u8 b : input.bits) EXPECT_EQ(b, 0);
    EXPECT_EQ(queue._prediction.frame, 0);  // the next frame expected to be stored
  }
  EXPECT_EQ(err.asserts(), 0);
}

TEST(RollnetInputQueue, FrameDelayPadsAndDrops) {
  stderr_capture_t err;
  {
    InputQueue queue;
    queue.Init(0, 4);
    queue.SetFrameDelay(2);
    // With a delay of 2, user frame 0 is stored as frame 2. Frames 0 and 1 have no earlier input
    // to repeat, so they are padded with zeros.
    EXPECT_EQ(add(queue, 0, 7), 2);
    EXPECT_EQ(queue._inputs[0].frame, 0);
    EXPECT_EQ(queue._inputs[0].bits[0], 0);
    EXPECT_EQ(queue._inputs[1].frame, 1);
    EXPECT_EQ(queue._inputs[1].bits[0], 0);
    EXPECT_EQ(queue._inputs[2].bits[0], 7);
    EXPECT_EQ(queue._last_user_added_frame, 0);
    EXPECT_EQ(queue._last_added_frame, 2);
  }
  {
    // Raised from 2 to 4 between user frames 9 and 10.
    InputQueue queue;
    queue.Init(0, 4);
    queue.SetFrameDelay(2);
    add_frames(queue, 0, 9);  // stored as 2..11
    queue.SetFrameDelay(4);
    // User frame 9 went to 11 and user frame 10 now goes to 14, which leaves 12 and 13 open. They
    // are filled with copies, so that the stored frames have no gap.
    EXPECT_EQ(add(queue, 10, 50), 14);
    for (i32 f = 12; f <= 13; f++) {
      EXPECT_EQ(queue._inputs[f].frame, f);
      EXPECT_EQ(queue._inputs[f].bits[0], 10) << f;  // the input stored as frame 11
    }
    EXPECT_EQ(queue._inputs[14].bits[0], 50);
  }
  {
    // Lowered from 3 to 1 between user frames 9 and 10 (frame 12 the last stored).
    InputQueue queue;
    queue.Init(0, 4);
    queue.SetFrameDelay(3);
    add_frames(queue, 0, 9);
    queue.SetFrameDelay(1);
    // At delay 1, user frames 10 and 11 would become 11 and 12, which are already stored, so both
    // are dropped. User frame 12 becomes 13, the next free one.
    EXPECT_EQ(add(queue, 10, 50), GameInput::NullFrame);
    EXPECT_EQ(add(queue, 11, 51), GameInput::NullFrame);
    EXPECT_EQ(add(queue, 12, 52), 13);
    EXPECT_EQ(queue._inputs[13].bits[0], 52);
  }
  EXPECT_EQ(err.asserts(), 0);
}

TEST(RollnetInputQueue, RightPredictionsEndPredicting) {
  stderr_capture_t err;
  InputQueue queue;
  queue.Init(0, 4);
  add_frames(queue, 0, 9);
  bool confirmed = true;
  for (i32 f = 10; f <= 12; f++) {
    EXPECT_EQ(byte_of(queue, f, &confirmed), 10) << f;  // frame 9's input
    EXPECT_FALSE(confirmed);
  }
  // Prediction ends only when the inputs have caught up with the last requested frame, 12, and all
  // of them matched.
  for (i32 f = 10; f <= 12; f++) add(queue, f, 10);
  EXPECT_EQ(queue._prediction.frame, GameInput::NullFrame);
  EXPECT_EQ(queue.GetFirstIncorrectFrame(), GameInput::NullFrame);

  add(queue, 13, 33);  // stored before it is asked for: confirmed
  EXPECT_EQ(byte_of(queue, 13, &confirmed), 33);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(byte_of(queue, 14, &confirmed), 33);  // predicted from frame 13
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(queue._prediction.frame, 14);
  EXPECT_EQ(err.asserts(), 0);
}

TEST(RollnetInputQueue, WrongPredictionMarksTheFirstErrorUntilReset) {
  stderr_capture_t err;
  InputQueue queue;
  queue.Init(0, 4);
  add_frames(queue, 0, 9);
  bool confirmed = true;
  for (i32 f = 10; f <= 12; f++) byte_of(queue, f, &confirmed);
  add(queue, 10, 10);  // as predicted
  add(queue, 11, 99);
  EXPECT_EQ(queue.GetFirstIncorrectFrame(), 11);
  // Frame 12 was predicted wrongly as well, but the mark has to stay at 11: a rollback must start
  // from the earliest wrong frame.
  add(queue, 12, 98);
  EXPECT_EQ(queue.GetFirstIncorrectFrame(), 11);
  EXPECT_NE(queue._prediction.frame, GameInput::NullFrame);

  // Until this call the queue goes on predicting, although the real inputs are stored. After it,
  // frame 11 is read from the ring.
  queue.ResetPrediction(11);
  EXPECT_EQ(queue.GetFirstIncorrectFrame(), GameInput::NullFrame);
  EXPECT_EQ(byte_of(queue, 11, &confirmed), 99);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(err.asserts(), 0);
}

TEST(RollnetInputQueue, DiscardsKeepWhatTheGameHasNotAskedFor) {
  struct {
    i32 requested;
    i32 discard;
    i32 tail;
    i32 length;
  } cases[] = {
      {9, 7, 8, 2},
      {5, 7, 6, 4},
      {9, 9, 10, 0},
  };
  stderr_capture_t err;
  for (const auto& c : cases) {
    InputQueue queue;
    queue.Init(0, 4);
    add_frames(queue, 0, 9);
    bool confirmed = false;
    byte_of(queue, c.requested, &confirmed);
    EXPECT_TRUE(confirmed);
    // The discard stops at the last requested frame. With 5 requested and 7 discarded, frames 0 to
    // 5 go, which leaves the tail at 6 and the four frames 6 to 9. With 9 and 9 nothing is left
    // and the tail meets the head at 10.
    queue.DiscardConfirmedFrames(c.discard);
    EXPECT_EQ(queue._tail, c.tail) << c.requested << "/" << c.discard;
    EXPECT_EQ(queue._length, c.length) << c.requested << "/" << c.discard;
    EXPECT_EQ(queue._head, 10);
    if (c.length == 0) {
      // Even an emptied queue predicts from its last stored input, so that slot must keep its
      // content after the discard.
      EXPECT_EQ(byte_of(queue, 10, &confirmed), 10);  // predicted from frame 9
      EXPECT_FALSE(confirmed);
    }
  }
  EXPECT_EQ(err.asserts(), 0);
}

TEST(RollnetInputQueue, WrapsAroundTheRing) {
  stderr_capture_t err;
  InputQueue queue;
  queue.Init(0, 4);
  for (i32 f = 0; f <= 199; f++) {
    add(queue, f, (u8)f);
    bool confirmed = false;
    EXPECT_EQ(byte_of(queue, f, &confirmed), (u8)f);
    EXPECT_TRUE(confirmed);
    // Leaves only frame f in the queue, so 200 frames pass through 128 slots without filling them.
    if (f > 0) queue.DiscardConfirmedFrames(f - 1);
  }
  // A frame's slot is its number modulo 128: 199 - 128 = 71.
  EXPECT_EQ(queue._inputs[71].frame, 199);
  EXPECT_EQ(queue._head, 72);
  add(queue, 200, 200);
  EXPECT_EQ(queue._inputs[72].frame, 200);

  GameInput input = input_of(-1, 0);
  EXPECT_TRUE(queue.GetConfirmedInput(150, &input));  // discarded, its slot not yet reused
  EXPECT_EQ(input.bits[0], 150);
  EXPECT_FALSE(queue.GetConfirmedInput(10, &input));  // slot 10 holds frame 138
  EXPECT_FALSE(queue.GetConfirmedInput(-5, &input));
  EXPECT_EQ(err.asserts(), 0);
}

TEST(RollnetInputQueue, RefusesAStoreThatWouldKeepMoreThan128) {
  {
    InputQueue queue;
    queue.Init(3, 4);
    add_frames(queue, 0, 127);
    stderr_capture_t err;
    EXPECT_EQ(add(queue, 128, 1), GameInput::NullFrame);
    EXPECT_EQ(queue._length, 128);
    // The head has wrapped onto the tail, as in an empty queue, so only _length tells full from
    // empty.
    EXPECT_EQ(queue._head, 0);
    EXPECT_EQ(queue._inputs[0].frame, 0);  // the oldest kept input is untouched
    // The refused input is not recorded as added, which is what lets the same frame be offered
    // again below.
    EXPECT_EQ(queue._last_user_added_frame, 127);
    EXPECT_EQ(err.count("[rollnet]"), 1);
    EXPECT_EQ(err.count("input q3 | refusing input frame 128"), 1);
    EXPECT_EQ(err.asserts(), 0);

    // Once confirmed frames are gone the same input fits.
    queue.DiscardConfirmedFrames(63);
    EXPECT_EQ(add(queue, 128, 1), 128);
  }
  {
    // Padding counts: 120 kept and the delay raised by 10 would store 11.
    InputQueue queue;
    queue.Init(0, 4);
    add_frames(queue, 0, 119);
    queue.SetFrameDelay(10);
    stderr_capture_t err;
    // User frame 120 would be stored as 130, after ten padded frames 120 to 129, and 120 + 11 is
    // 131. The refusal comes before any padding is written, so the length and the last added frame
    // stay as they were.
    EXPECT_EQ(add(queue, 120, 1), GameInput::NullFrame);
    EXPECT_EQ(queue._length, 120);
    EXPECT_EQ(queue._last_added_frame, 119);
    EXPECT_EQ(err.count("[rollnet]"), 1);
  }
  {
    // A peer's first input may carry any frame.
    InputQueue queue;
    queue.Init(0, 4);
    stderr_capture_t err;
    // Padding from frame 0 up to this one would take a million slots. The refusal leaves
    // _first_frame set, so the queue still counts as unused.
    EXPECT_EQ(add(queue, 1000000, 1), GameInput::NullFrame);
    EXPECT_EQ(queue._length, 0);
    EXPECT_TRUE(queue._first_frame);
    EXPECT_EQ(queue._last_user_added_frame, GameInput::NullFrame);
    EXPECT_EQ(err.count("[rollnet]"), 1);
    EXPECT_EQ(err.asserts(), 0);
  }
}

TEST(RollnetInputQueue, RequestsAndDiscardsBehindTheTailStayInTheRing) {
  InputQueue queue;
  queue.Init(0, 4);
  add_frames(queue, 0, 9);
  bool confirmed = false;
  byte_of(queue, 9, &confirmed);
  queue.DiscardConfirmedFrames(7);  // tail at frame 8

  {
    stderr_capture_t err;
    // Frame 2 is already gone, with the tail at 8. The check reports it, and the tail and length
    // must not move backwards.
    queue.DiscardConfirmedFrames(2);
    EXPECT_TRUE(err.asserted("offset >= 0"));
    EXPECT_EQ(queue._tail, 8);
    EXPECT_EQ(queue._length, 2);
  }
  {
    stderr_capture_t err;
    // The 10 is the value of frame 9, the last one stored; frame 3 itself held 4.
    EXPECT_EQ(byte_of(queue, 3, &confirmed), 10);  // a prediction, not a slot before the tail
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(err.asserted("requested_frame >= _inputs[_tail].frame"));
  }
  s_platform.quit = 0;
}
