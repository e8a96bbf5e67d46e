// The sync test, started through the glue in the game's shape and ticked the
// way the game ticks, with the toy game in a temporary working folder.
#include "rollnet/backends/synctest.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rollnet/rollnet.h"
#include "rollnet_capture.h"
#include "temp_dir.h"
#include "toy_game.h"
#include "working_folder.h"

namespace {

// The game's sync test: two players of 28 bytes, check distance 8.
struct synctest_fixture_t {
  // Declared first, so the folder is set up before the session starts and goes away only after the
  // destructor body has shut the library down. The tests read logs by relative paths such as
  // synclogs/, which resolve inside it.
  working_folder_t folder;
  toy_game_t toy;
  SyncTestBackend* backend;

  // The order matters: both globals outlive a test, so they are reset before the session starts,
  // and the backend pointer and toy.sync can be taken only once rollnet_start_synctest has created
  // the session.
  explicit synctest_fixture_t(bool hidden = false) {
    s_platform.quit = 0;
    g_toy_hidden = 0;
    toy_init(&toy, 2, 28);
    toy.reads_hidden_global = hidden;
    rollnet_init();
    rollnet_synctest_params_t params = {"ORRIN", 2, 28, 8};
    rollnet_start_synctest(params, toy_game_callbacks(&toy));
    backend = static_cast<SyncTestBackend*>(rollnet_ctx->session);
    toy.sync = &backend->_sync;
  }
  ~synctest_fixture_t() {
    if (rollnet_ctx) rollnet_shutdown();
  }

  // Counts by the toy's own frame, not by ticks: a target that is already reached means no tick at
  // all.
  void run_to(i32 frame) {
    while (toy.state.frame < frame) toy_tick(&toy);
  }
};

// Runs `frames` frames of the toy without the library, each player's input
// as the game's tick reads it; the checksum of the state after each frame.
std::vector<i32> run_straight(toy_game_t* toy, i32 frames) {
  // Goes on from whatever state the toy is in and leaves it advanced, so two calls in a row cover
  // consecutive frames. Entry i is the checksum after i + 1 frames of this call. Player s has its
  // bytes at s * input_size: with 28 bytes each, player 1 fills 28 to 55.
  std::vector<i32> sums;
  u8 inputs[ROLLNET_MAX_INPUTS_SIZE];
  for (i32 i = 0; i < frames; i++) {
    for (i32 s = 0; s < toy->players; s++) toy_local_input(toy, s, inputs + s * toy->input_size, toy->input_size);
    toy_advance(toy, inputs, toy->players * toy->input_size);
    sums.push_back(toy_checksum(&toy->state));
  }
  return sums;
}

std::string match_line(i32 checksum, i32 frame) {
  char line[96];
  snprintf(line, sizeof line, "Checksum %08d for frame %d matches.\n", checksum, frame);
  return line;
}

std::string mismatch_line(i32 frame, i32 replayed, i32 saved) {
  char line[128];
  // The re-run's checksum comes first and the saved one second, both as plain decimals, unlike the
  // eight zero-padded digits of a match.
  snprintf(line, sizeof line, "Checksum for frame %d does not match saved (%d != %d)\n", frame, replayed, saved);
  return line;
}

std::string frame_log(i32 frame, i32 checksum) {
  char text[256];
  snprintf(text, sizeof text,
           "advancing frame at gs frame %d\n====== FRAME FINISHED ======\nChecksum: %d\nLength: %d\n"
           "Closing log file.\n",
           frame, checksum, (i32)sizeof(toy_state_t));
  return text;
}

}  // namespace

TEST(RollnetSyncTest, ADeterministicGamePrintsOneMatchPerReRunFrame) {
  stderr_capture_t err;
  testing::internal::CaptureStdout();
  synctest_fixture_t f;
  // Copied before the first tick, so the straight run and the session start from the same state.
  toy_game_t straight = f.toy;
  std::vector<i32> sums = run_straight(&straight, 1000);
  f.run_to(1000);
  std::string out = testing::internal::GetCapturedStdout();

  std::string expected;
  for (i32 frame = 1; frame <= 1000; frame++) expected += match_line(sums[frame - 1], frame);
  EXPECT_EQ(out, expected);

  // One running event, then one confirmed frame per check: 1000 frames at check distance 8 make
  // 125 checks, at frames 8, 16 and so on up to 1000. A target that is no multiple of 8 would
  // leave its last frames unchecked and without a match line.
  ASSERT_EQ(f.toy.events.size(), 1u + 125u);
  EXPECT_EQ(f.toy.events[0].type, ROLLNET_EVENT_RUNNING);
  for (i32 i = 1; i <= 125; i++) {
    EXPECT_EQ(f.toy.events[i].type, ROLLNET_EVENT_CONFIRMED_FRAME);
    EXPECT_EQ(f.toy.events[i].frame, 8 * i);
  }
  EXPECT_EQ(f.toy.rollback_advances, 1000);
  EXPECT_EQ(f.toy.bad_loads, 0);
  EXPECT_EQ(f.toy.sync_errors, 0);
  EXPECT_EQ(rollnet_ctx->last_result, ROLLNET_OK);
  EXPECT_EQ(s_platform.quit, 0);
  EXPECT_EQ(err.asserts(), 0);

  // Each run of a frame logged what the game wrote through rollnet_log.
  EXPECT_EQ(host_file_text("synclogs/log-0012-original.log"), frame_log(12, sums[12]));
  // A log is numbered by the frame its run starts from, while a match line names the frame it ends
  // in. sums[12] is the state after thirteen frames, so it belongs to log 12 and to the match line
  // of frame 13.
  EXPECT_EQ(host_file_text("synclogs/log-0012-replay.log"), frame_log(12, sums[12]));
  EXPECT_EQ(host_file_text("synclogs/log-0999-replay.log"), frame_log(999, sums[999]));
  EXPECT_FALSE(std::filesystem::exists("synclogs/state-0013-original.log"));
}

TEST(RollnetSyncTest, AGameReadingAHiddenGlobalIsCaughtAtFrameThirteen) {
  // The first run reads the counter as 0 to 3 in the frames that start at
  // 12 to 15; the check re-runs them from frame 8 and reads 4 to 7.
  toy_game_t reference;
  toy_init(&reference, 2, 28);
  reference.reads_hidden_global = true;
  g_toy_hidden = 0;
  std::vector<i32> first = run_straight(&reference, 12);
  // The copy holds the state at frame 12 but not the hidden counter, which is global and keeps
  // counting. The four frames in `rest` and the four in `again` therefore start from one state and
  // still end in different checksums.
  toy_game_t replay = reference;
  std::vector<i32> rest = run_straight(&reference, 4);
  first.insert(first.end(), rest.begin(), rest.end());
  std::vector<i32> again = run_straight(&replay, 4);

  testing::internal::CaptureStdout();
  // The fixture sets the counter back to 0 after the reference runs have moved it, so the
  // session's first run reads the same values as `first` did.
  synctest_fixture_t f(true);
  f.run_to(16);
  std::string out = testing::internal::GetCapturedStdout();

  std::string expected;
  for (i32 frame = 1; frame <= 12; frame++) expected += match_line(first[frame - 1], frame);
  // The index differs because `again` begins at frame 13 and `first` at frame 1: frame 13 compares
  // again[0], the re-run, with first[12], the saved sum.
  for (i32 frame = 13; frame <= 16; frame++) expected += mismatch_line(frame, again[frame - 13], first[frame - 1]);
  EXPECT_EQ(out, expected);

  EXPECT_EQ(f.toy.sync_errors, 4);
  ASSERT_GE(f.toy.state_logs.size(), 2u);
  EXPECT_EQ(f.toy.state_logs[0], "synclogs/state-0013-original.log");
  EXPECT_EQ(f.toy.state_logs[1], "synclogs/state-0013-replay.log");
  std::string original = host_file_text("synclogs/state-0013-original.log");
  std::string replayed = host_file_text("synclogs/state-0013-replay.log");
  // rfind with position 0 can match only at the start of the text, so this checks the prefix.
  EXPECT_EQ(original.rfind("frame 13\n", 0), 0u) << original;
  EXPECT_EQ(replayed.rfind("frame 13\n", 0), 0u) << replayed;
  EXPECT_NE(original, replayed);

  // It goes on from the re-run state, and the check still confirms its frames.
  testing::internal::CaptureStdout();
  // Frame 24 ends the next stretch of eight, so the last event has to come from a check made after
  // the mismatches.
  f.run_to(24);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.toy.events.back().type, ROLLNET_EVENT_CONFIRMED_FRAME);
  EXPECT_EQ(f.toy.events.back().frame, 24);
  EXPECT_EQ(s_platform.quit, 0);
}

TEST(RollnetSyncTest, InputsWaitForTheFirstPollAndCombinePerHandle) {
  synctest_fixture_t f;
  SyncTestBackend* b = f.backend;
  u8 ones[28], twos[28];
  memset(ones, 0x01, sizeof ones);
  memset(twos, 0x10, sizeof twos);

  EXPECT_EQ(b->AddLocalInput(1, ones, 28), ROLLNET_ERRORCODE_NOT_SYNCHRONIZED);
  // Byte 28 is the first of player 1; still 0, it shows that the refused call stored nothing.
  EXPECT_EQ(b->_current_input[28], 0);
  EXPECT_EQ(b->DoPoll(0), ROLLNET_OK);
  EXPECT_EQ(b->DoPoll(0), ROLLNET_OK);
  ASSERT_EQ(f.toy.events.size(), 1u);  // running, once
  EXPECT_EQ(f.toy.events[0].type, ROLLNET_EVENT_RUNNING);

  EXPECT_EQ(b->AddLocalInput(1, ones, 28), ROLLNET_OK);
  // 0x01 and 0x10 share no bit, so the 0x11 read back below can only come from both calls, not
  // from the later one replacing the earlier.
  EXPECT_EQ(b->AddLocalInput(1, twos, 28), ROLLNET_OK);
  EXPECT_EQ(b->AddLocalInput(0, ones, 0), ROLLNET_OK);
  EXPECT_EQ(b->AddLocalInput(4, ones, 28), ROLLNET_OK);  // bytes 112 to 139 still fit
  struct {
    i32 handle, size;
  } outside[] = {{5, 28}, {-1, 28}, {4, 36}, {0x40000000, 28}};
  // Taken as handle * size, 5 * 28 = 140 and 4 * 36 = 144 both start past byte 139. 0x40000000 *
  // 28 is 0x700000000, whose low 32 bits are 0, so a check on a 32-bit product would let it
  // through.
  for (const auto& c : outside) {
    EXPECT_EQ(b->AddLocalInput(c.handle, ones, c.size), ROLLNET_ERRORCODE_INVALID_PLAYER_HANDLE) << c.handle;
  }

  u8 values[60];
  // The filler shows where SyncInput writes: byte 0 must turn to 0, and byte 56, just past the
  // requested size, must keep 0xEE.
  memset(values, 0xEE, sizeof values);
  i32 flags = -1;
  EXPECT_EQ(b->SyncInput(values, 56, &flags), ROLLNET_OK);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[28], 0x11);
  EXPECT_EQ(values[55], 0x11);
  EXPECT_EQ(values[56], 0xEE);
  EXPECT_EQ(b->IncrementFrame(), ROLLNET_OK);
  EXPECT_EQ(b->_current_input[28], 0);  // cleared at the end of the frame
}

TEST(RollnetSyncTest, PlayersAndTheOperationsItLacks) {
  synctest_fixture_t f;
  SyncTestBackend* b = f.backend;
  EXPECT_EQ(rollnet_ctx->players[0].handle, 0);
  EXPECT_EQ(rollnet_ctx->players[1].handle, 1);

  RollnetPlayerInfo info = {};
  // A value no player gets, so that the refused calls can be seen to leave the handle alone.
  // Player numbers count from 1 and handles from 0.
  i32 handle = 77;
  info.player_number = 0;
  EXPECT_EQ(b->AddPlayer(&info, &handle), ROLLNET_ERRORCODE_PLAYER_OUT_OF_RANGE);
  info.player_number = 3;
  EXPECT_EQ(b->AddPlayer(&info, &handle), ROLLNET_ERRORCODE_PLAYER_OUT_OF_RANGE);
  EXPECT_EQ(handle, 77);
  info.player_number = 1;
  EXPECT_EQ(b->AddPlayer(&info, &handle), ROLLNET_OK);
  EXPECT_EQ(handle, 0);

  EXPECT_EQ(b->SetFrameDelay(0, 2), ROLLNET_ERRORCODE_UNSUPPORTED);
  EXPECT_EQ(b->SetDisconnectTimeout(5000), ROLLNET_ERRORCODE_UNSUPPORTED);
  EXPECT_EQ(b->SetDisconnectNotifyStart(2000), ROLLNET_ERRORCODE_UNSUPPORTED);
  RollnetNetStats stats;
  // The call reports success without filling in the stats: the pattern has to survive it.
  memset(&stats, 0x5A, sizeof stats);
  EXPECT_EQ(b->GetNetworkStats(&stats, 0), ROLLNET_OK);
  EXPECT_EQ(stats.ping, 0x5A5A5A5A);
  EXPECT_EQ(b->DisconnectPlayer(0), ROLLNET_OK);
  EXPECT_EQ(b->Reserved(), ROLLNET_OK);
}

TEST(RollnetSyncTest, StoppingBetweenChecksClosesTheLogAndFreesTheCopies) {
  synctest_fixture_t f;
  // Five frames stay below the check distance of 8, so no check has run and all five still wait in
  // _unverified_frames when the session stops.
  f.run_to(5);
  ASSERT_EQ(f.backend->_unverified_frames.Size(), 5);
  u8 values[56];
  f.backend->SyncInput(values, 56, nullptr);  // opens the log of frame 5
  rollnet_log("half a frame\n");
  rollnet_stop();
  EXPECT_EQ(host_file_text("synclogs/log-0005-original.log"), "half a frame\nClosing log file.\n");
  EXPECT_EQ(f.toy.frees, 18);
  // Nothing is compared here; the call only has to return with no session behind it.
  rollnet_log("no session, no log\n");
}

TEST(RollnetSyncTest, FrameNumbersOfFiveDigitsNameTheirLogs) {
  synctest_fixture_t f;
  // Jumps to the frame number without playing up to it. The test stops right after one SyncInput,
  // so nothing asks for the frames that were skipped.
  f.backend->_sync._framecount = 12345;
  u8 values[56];
  f.backend->SyncInput(values, 56, nullptr);
  rollnet_stop();
  EXPECT_TRUE(std::filesystem::exists("synclogs/log-12345-original.log"));
}

TEST(RollnetSyncTest, WithoutASyncErrorCallbackAMismatchIsOnlyPrinted) {
  // The game gives none: the glue's forwarder calls nothing.
  {
    testing::internal::CaptureStdout();
    synctest_fixture_t f(true);
    // Only the game's callback is cleared; the backend keeps its own, which leads to the
    // forwarder.
    rollnet_ctx->callbacks.on_sync_error = nullptr;
    f.run_to(16);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Checksum for frame 13 does not match saved ("), std::string::npos);
    EXPECT_EQ(f.toy.sync_errors, 0);
  }
  // The library has none: with no debugger attached nothing stops.
  {
    testing::internal::CaptureStdout();
    synctest_fixture_t f(true);
    // Here the backend's own pointer is cleared, so the mismatch has nowhere to go. Finding the
    // line of frame 16, the last of the check, shows that it ran on past frame 13.
    f.backend->_callbacks.on_sync_error = nullptr;
    f.run_to(16);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Checksum for frame 16 does not match saved ("), std::string::npos);
    EXPECT_EQ(f.toy.sync_errors, 0);
  }
}
