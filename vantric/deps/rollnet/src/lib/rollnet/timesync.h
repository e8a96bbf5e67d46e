// Frame-wait advice for one peer: a window of the last 40 frame advantages as
// seen from both ends, and how many frames this machine should wait so that
// the peer, which is behind, catches up.
//
//     timesync.record_frame_advantage(input, local_advantage, remote_advantage);
//     i32 frames = timesync.recommend_frame_wait_duration();   // 0, or 3 to 9
//
// Both averages divide by 40 however many frames were recorded. Fixed size;
// nothing is allocated.
#pragma once

#include "core/types.h"
#include "rollnet/game_input.h"

#define FRAME_WINDOW_SIZE 40
#define MIN_FRAME_ADVANTAGE 3
#define MAX_FRAME_ADVANTAGE 9

class TimeSync {
 public:
  TimeSync();
  virtual ~TimeSync();

  // Stores both advantages under the input's frame (mod 40); a negative frame
  // is stored under its place in the window too.
  void record_frame_advantage(const GameInput& input, i32 local_advantage, i32 remote_advantage);
  i32 recommend_frame_wait_duration();

  i32 _local_advantages[FRAME_WINDOW_SIZE];
  i32 _remote_advantages[FRAME_WINDOW_SIZE];
};
