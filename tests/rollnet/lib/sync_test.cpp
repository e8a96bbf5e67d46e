// Sync with the toy game: the prediction barrier, confirmed frames,
// disconnected players, the ring of saved states and a forced rollback.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>

#include "rollnet/sync.h"
#include "rollnet_capture.h"
#include "toy_game.h"

namespace {

// A Sync over the toy, driven the way a session drives it.
struct sync_fixture_t {
  // Declared before `sync`, so it is destroyed after it: the Sync frees its saved states through
  // the toy's callbacks while it is being destroyed.
  toy_game_t toy;
  // The Sync is built on this array and reads it later, so a test disconnects a player by writing
  // here.
  ConnectStatus status[ROLLNET_MAX_PLAYERS];
  std::unique_ptr<Sync> sync;

  sync_fixture_t(i32 players, i32 input_size, i32 prediction) {
    for (ConnectStatus& s : status) s = {0, -1};
    sync = std::make_unique<Sync>(status);
    toy_init(&toy, players, input_size);
    SyncConfig config = {};
    // The callbacks are given the Sync's own address, so the Sync has to exist before they are
    // made.
    config.callbacks = toy_sync_callbacks(&toy, sync.get());
    config.prediction_frames = prediction;
    config.num_players = players;
    config.input_size = input_size;
    sync->Init(config);
  }

  // The local input of queue 0 for the frame about to run.
  GameInput local_input() {
    GameInput input;
    input.Init(nullptr, toy.input_size);
    toy_local_input(&toy, 0, input.bits, toy.input_size);
    return input;
  }

  bool add_local() {
    GameInput input = local_input();
    return sync->AddLocalInput(0, input);
  }

  // The inputs, the toy's frame and its end.
  void run_frame() {
    u8 inputs[ROLLNET_MAX_INPUTS_SIZE];
    i32 length = toy.players * toy.input_size;
    sync->SynchronizeInputs(inputs, length);
    toy_advance(&toy, inputs, length);
    // Last, because this call saves the state of the frame just reached; before toy_advance it
    // would save the old state under the new frame's number.
    sync->IncrementFrame();
  }
};

GameInput remote_input(i32 frame, u8 value, i32 size) {
  GameInput input;
  input.Init(nullptr, size);
  memset(input.bits, value, (size_t)size);
  input.frame = frame;
  return input;
}

}  // namespace

TEST(RollnetSync, ConnectStatusIsOneWord) {
  ConnectStatus start = {0, -1};
  u32 word;
  memcpy(&word, &start, sizeof word);
  // The disconnect flag is bit 0 and the last frame the 31 bits above it: flag 0 and frame -1 give
  // 31 ones and a zero.
  EXPECT_EQ(word, 0xFFFFFFFEu);
}

TEST(RollnetSync, PredictionBarrierHoldsAtEightUntilAConfirmation) {
  stderr_capture_t err;
  sync_fixture_t f(1, 4, 8);
  for (i32 frame = 0; frame < 8; frame++) {
    ASSERT_TRUE(f.add_local()) << frame;
    f.run_frame();
  }
  // Frames 0 to 7 have run with nothing confirmed. The refused input for frame 8 must leave no
  // trace, neither a ninth queue entry nor another save.
  i32 saves = f.toy.saves_made;
  EXPECT_FALSE(f.add_local());
  EXPECT_EQ(f.sync->_input_queues[0]._length, 8);
  EXPECT_EQ(f.toy.saves_made, saves);

  // Now the present is 8 - 1 = 7 frames past the last confirmed one, under the limit of 8.
  f.sync->SetLastConfirmedFrame(1);
  EXPECT_TRUE(f.add_local());
  EXPECT_EQ(err.asserts(), 0);
}

TEST(RollnetSync, EachInputAtFrameZeroSavesTheStartingState) {
  sync_fixture_t f(2, 4, 8);
  GameInput a = f.local_input(), b = f.local_input();
  // IncrementFrame saves only the frames it reaches, from 1 on, so the state of frame 0 is saved
  // when an input is added there. Two local inputs make two saves of it, in slots 0 and 1, and the
  // next save goes to slot 2.
  f.sync->AddLocalInput(0, a);
  f.sync->AddLocalInput(1, b);
  EXPECT_EQ(f.toy.saves_made, 2);
  EXPECT_EQ(f.sync->_saved_states[0].frame, 0);
  EXPECT_EQ(f.sync->_saved_states[1].frame, 0);
  EXPECT_NE(f.sync->_saved_states[1].buf, nullptr);
  EXPECT_EQ(f.sync->_saved_head, 2);
}

TEST(RollnetSync, ConfirmedFramesAboveZeroDiscardTheFramesBefore) {
  sync_fixture_t f(1, 4, 8);
  for (i32 frame = 0; frame < 3; frame++) {
    f.add_local();
    f.run_frame();
  }
  InputQueue& queue = f.sync->_input_queues[0];
  f.sync->SetLastConfirmedFrame(0);
  EXPECT_EQ(f.sync->_last_confirmed_frame, 0);
  EXPECT_EQ(queue._length, 3);
  // Confirming frame 1 drops only frame 0: the queue goes from three entries to two and its tail
  // moves to slot 1. Frame 1 itself is kept.
  f.sync->SetLastConfirmedFrame(1);
  EXPECT_EQ(queue._length, 2);
  EXPECT_EQ(queue._tail, 1);
}

TEST(RollnetSync, DisconnectedPlayerPlaysZerosAfterItsLastFrame) {
  stderr_capture_t err;
  const i32 size = 28, last_frame = 3;
  sync_fixture_t f(4, size, 8);
  for (i32 frame = 0; frame < 8; frame++) {
    for (i32 q = 1; q < 4; q++) {
      // Each byte tells its queue and frame: queue 2 holds 32 + frame and queue 3 holds 48 +
      // frame, so a mixed-up player or frame shows.
      GameInput input = remote_input(frame, (u8)(q * 16 + frame), size);
      f.sync->AddRemoteInput(q, input);
    }
  }
  // Inputs up to frame 7 are already queued for this player, but those after frame 3 must not be
  // played.
  f.status[2] = {1, last_frame};

  for (i32 frame = 0; frame < 6; frame++) {
    f.add_local();
    u8 inputs[112 + 4];
    memset(inputs, 0xEE, sizeof inputs);
    i32 flags = f.sync->SynchronizeInputs(inputs, 112);
    bool gone = frame > last_frame;
    EXPECT_EQ(flags, gone ? 1 << 2 : 0) << frame;
    // Queue q owns bytes 28q to 28q + 27, so queue 2 has 56 to 83 and queue 3 starts at 84. At
    // frame 3 these bytes are 35, at frame 4 they are 0 and flag 1 << 2 is set.
    for (i32 i = 56; i < 84; i++) EXPECT_EQ(inputs[i], gone ? 0 : 32 + frame) << frame << " byte " << i;
    EXPECT_EQ(inputs[84], 48 + frame);  // player 4 plays on
    EXPECT_EQ(inputs[112], 0xEE);       // nothing past the size

    u8 confirmed[112];
    EXPECT_EQ(f.sync->GetConfirmedInputs(confirmed, 112, frame), flags);
    // Compares the 84 bytes of the three remote players; the local player's first 28 are left out.
    EXPECT_EQ(memcmp(confirmed + 28, inputs + 28, 84), 0) << frame;
    toy_advance(&f.toy, inputs, 112);
    f.sync->IncrementFrame();
  }
  EXPECT_EQ(err.asserts(), 0);
}

TEST(RollnetSync, AShortBufferIsReportedAndNeverOverrun) {
  sync_fixture_t f(2, 4, 8);
  f.add_local();
  GameInput remote = remote_input(0, 9, 4);
  f.sync->AddRemoteInput(1, remote);
  u8 inputs[10];
  memset(inputs, 0xEE, sizeof inputs);
  stderr_capture_t err;
  // Two players of 4 bytes need 8. With room for 6, the second player's input is cut to the two
  // bytes that fit, and byte 6 keeps its filler.
  f.sync->SynchronizeInputs(inputs, 6);
  EXPECT_TRUE(err.asserted("size >= _config.num_players * _config.input_size"));
  EXPECT_EQ(inputs[4], 9);
  EXPECT_EQ(inputs[5], 9);
  EXPECT_EQ(inputs[6], 0xEE);
  s_platform.quit = 0;
}

TEST(RollnetSync, TheNineteenthSaveFreesTheOldestAndDestructionFreesEighteen) {
  {
    sync_fixture_t fresh(1, 4, 8);
    fresh.sync.reset();
    // Nothing was saved, yet the free callback runs once for each of the 18 slots, so it has to
    // accept null.
    EXPECT_EQ(fresh.toy.frees, 18);
    for (void* buffer : fresh.toy.freed) EXPECT_EQ(buffer, nullptr);
  }
  sync_fixture_t f(1, 4, 8);
  // No input was added, so frame 0 is not saved: frames 1 to 18 fill slots 0 to 17, and the next
  // save comes round to slot 0.
  for (i32 i = 0; i < 18; i++) f.sync->IncrementFrame();
  EXPECT_EQ(f.toy.frees, 0);
  u8* oldest = f.sync->_saved_states[0].buf;
  f.sync->IncrementFrame();
  ASSERT_EQ(f.toy.frees, 1);
  EXPECT_EQ(f.toy.freed[0], oldest);
  EXPECT_EQ(f.sync->_saved_states[0].frame, 19);
  f.sync.reset();
  // One buffer freed when it was replaced and 18 at the end account for all 19 saves.
  EXPECT_EQ(f.toy.frees, 1 + 18);
}

TEST(RollnetSync, LoadsOfTheCurrentOrOfAMissingFrameLoadNothing) {
  sync_fixture_t f(1, 4, 8);
  f.sync->IncrementFrame();  // saves frame 1 into slot 0
  f.sync->IncrementFrame();  // and frame 2 into slot 1; frame 0 was never saved
  {
    stderr_capture_t err;
    // The present frame needs no load: the call succeeds, and the save position stays where it
    // was.
    EXPECT_TRUE(f.sync->LoadFrame(2));
    f.sync->AdjustSimulation(2);
    EXPECT_EQ(f.sync->_saved_head, 2);
    EXPECT_EQ(f.toy.loads, 0);
    EXPECT_EQ(f.toy.advances, 0);
    EXPECT_EQ(err.asserts(), 0);
  }
  {
    // Slot 2 holds frame 0 without bytes.
    stderr_capture_t err;
    EXPECT_FALSE(f.sync->LoadFrame(0));
    EXPECT_TRUE(err.asserted("state->buf && state->cbuf"));
    EXPECT_EQ(f.toy.loads, 0);
  }
  {
    stderr_capture_t err;
    // No slot holds frame -5. The failure is reported, the frame count stays at 2 and the rollback
    // flag is cleared again, so the session can go on.
    f.sync->AdjustSimulation(-5);
    EXPECT_TRUE(err.asserted("0"));
    EXPECT_EQ(f.toy.loads, 0);
    EXPECT_EQ(f.toy.advances, 0);  // nothing re-run past the present
    EXPECT_EQ(f.sync->GetFrameCount(), 2);
    EXPECT_FALSE(f.sync->InRollback());
  }
  s_platform.quit = 0;
}

// The remote player's true inputs: frame 10 repeats frame 9 (as predicted),
// frame 11 differs, frame 12 repeats frame 11.
static u8 true_remote_value(i32 frame) {
  if (frame <= 9) return (u8)(frame + 1);
  return frame == 10 ? 10 : 77;
}

TEST(RollnetSync, ALateWrongInputRollsBackToWhereTheTrueInputsLead) {
  const i32 size = 4, frames = 13;

  // The run that had every input from the start.
  toy_game_t straight;
  toy_init(&straight, 2, size);
  for (i32 frame = 0; frame < frames; frame++) {
    // The same layout the Sync hands out: the local player's 4 bytes first, then the remote
    // player's.
    u8 inputs[2 * size];
    toy_local_input(&straight, 0, inputs, size);
    memset(inputs + size, true_remote_value(frame), size);
    toy_advance(&straight, inputs, 2 * size);
  }

  stderr_capture_t err;
  sync_fixture_t f(2, size, 8);
  for (i32 frame = 0; frame <= 9; frame++) {
    GameInput input = remote_input(frame, true_remote_value(frame), size);
    f.sync->AddRemoteInput(1, input);
  }
  for (i32 frame = 0; frame < frames; frame++) {
    ASSERT_TRUE(f.add_local());
    f.run_frame();  // frames 10 to 12 predicted from frame 9
    f.sync->CheckSimulation();
    // With frame 9 confirmed, the furthest frame is only 3 ahead, so the barrier does not stop the
    // loop.
    f.sync->SetLastConfirmedFrame(9);
  }
  EXPECT_EQ(f.sync->_input_queues[1]._prediction.frame, 10);

  // Counts so far, so that the checks below measure the rollback alone.
  i32 loads = f.toy.loads, advances = f.toy.advances, saves = f.toy.saves_made;
  for (i32 frame = 10; frame <= 11; frame++) {
    GameInput input = remote_input(frame, true_remote_value(frame), size);
    f.sync->AddRemoteInput(1, input);
  }
  // Frame 10 was predicted as 10 and is 10; frame 11 was predicted as 10 and is 77. The rollback
  // therefore starts at 11, not at the first predicted frame.
  EXPECT_EQ(f.sync->_input_queues[1].GetFirstIncorrectFrame(), 11);
  f.sync->CheckSimulation();

  EXPECT_EQ(f.toy.loads - loads, 1);
  EXPECT_EQ(f.toy.advances - advances, 2);  // frames 11 and 12
  EXPECT_EQ(f.toy.saves_made - saves, 2);
  EXPECT_EQ(f.toy.bad_loads, 0);
  EXPECT_EQ(f.sync->GetFrameCount(), frames);
  EXPECT_FALSE(f.sync->InRollback());
  // After the rollback the state must equal, byte for byte, that of the run that never predicted.
  EXPECT_EQ(memcmp(&f.toy.state, &straight.state, sizeof straight.state), 0);

  // Frame 12's true input is what the re-run predicted: no second rollback.
  GameInput input = remote_input(12, true_remote_value(12), size);
  f.sync->AddRemoteInput(1, input);
  f.sync->CheckSimulation();
  EXPECT_EQ(f.toy.loads - loads, 1);
  EXPECT_EQ(err.asserts(), 0);
}

// A peer flooding refused inputs is heard of once a frame: the first refusal
// at once, the rest as one count when the frame ends; a frame without
// refusals logs nothing, and the next refusal is logged again.
TEST(RollnetSync, AFloodOfRefusedInputsLogsOnceAFrameWithACount) {
  sync_fixture_t f(2, 4, 8);
  {
    stderr_capture_t err;
    ASSERT_TRUE(f.add_local());
    for (i32 i = 0; i < 1000; i++) {
      // The queue still waits for this player's first input, so a frame this far on is refused,
      // and AddRemoteInput marks the refusal by setting the input's frame to NullFrame.
      GameInput input = remote_input(1000000 + i, 1, 4);
      f.sync->AddRemoteInput(1, input);
      ASSERT_EQ(input.frame, GameInput::NullFrame);
    }
    EXPECT_EQ(err.count("[rollnet]"), 1);
    EXPECT_EQ(err.count("input q1 | refusing input frame 1000000"), 1);
  }
  {
    stderr_capture_t err;
    f.run_frame();
    EXPECT_EQ(err.count("[rollnet]"), 1);
    // The first of the 1000 was logged at once, which leaves 999, and the last is 1000000 + 999.
    EXPECT_EQ(err.count("input q1 | refused 999 more inputs this frame, the last for frame 1000999"), 1);
  }
  {
    stderr_capture_t err;
    ASSERT_TRUE(f.add_local());
    f.run_frame();
    GameInput late = remote_input(5000000, 1, 4);
    f.sync->AddRemoteInput(1, late);
    f.run_frame();
    // One line for the whole block: the quiet frame logs nothing, and a lone refusal brings no
    // count when its frame ends.
    EXPECT_EQ(err.count("[rollnet]"), 1);
    EXPECT_EQ(err.count("input q1 | refusing input frame 5000000"), 1);
    EXPECT_EQ(err.asserts(), 0);
  }
}
