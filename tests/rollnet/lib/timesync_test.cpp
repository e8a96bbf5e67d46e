// Frame-wait advice from the two windows of frame advantages.
#include "rollnet/timesync.h"

#include <gtest/gtest.h>

namespace {

GameInput frame_input(i32 frame) {
  GameInput input;
  input.Init(nullptr, 1);
  input.frame = frame;
  return input;
}

}  // namespace

TEST(RollnetTimeSync, AdviceFromTheAveragedViews) {
  // {frames recorded, local advantage, remote advantage, extra remote sum, advice}
  struct {
    i32 frames, local, remote, remote_extra, advice;
  } cases[] = {
      {0, 0, 0, 0, 0},     // fresh: both averages 0
      {40, 2, 2, 0, 0},    // equal averages
      {40, -2, 3, 0, 3},   // half of 5.0 is 2.5, rounded up
      {40, 0, 5, -1, 0},   // a gap of 4.975 rounds to 2
      {40, 0, 17, 0, 9},   // half 8.5, plus 0.5: 9
      {40, 0, 17, -4, 8},  // a gap of 16.9
      {40, 0, 20, 0, 9},   // 10, capped
      {10, -4, 4, 0, 0},   // the 30 frames never recorded count as 0: averages -1 and 1
      {40, 3, -3, 0, 0},   // this machine is behind: the peer waits, not it
  };
  for (const auto& c : cases) {
    TimeSync timesync;
    for (i32 f = 0; f < c.frames; f++) timesync.record_frame_advantage(frame_input(f), c.local, c.remote);
    timesync._remote_advantages[0] += c.remote_extra;
    EXPECT_EQ(timesync.recommend_frame_wait_duration(), c.advice)
        << c.frames << " frames of " << c.local << " / " << c.remote;
  }
}

TEST(RollnetTimeSync, FramesShareTheirPlaceInTheWindow) {
  TimeSync timesync;
  timesync.record_frame_advantage(frame_input(5), 1, 2);
  timesync.record_frame_advantage(frame_input(45), 7, 8);
  EXPECT_EQ(timesync._local_advantages[5], 7);
  EXPECT_EQ(timesync._remote_advantages[5], 8);
}
