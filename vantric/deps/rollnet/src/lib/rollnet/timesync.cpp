#include "rollnet/timesync.h"

#include "rollnet/platform_vantric.h"

// Numbers the advice's diagnostic lines across every peer of the process.
static i32 s_timesync_calls;

TimeSync::TimeSync() : _local_advantages(), _remote_advantages() {}

TimeSync::~TimeSync() {}

void TimeSync::record_frame_advantage(const GameInput& input, i32 local_advantage, i32 remote_advantage) {
  i32 slot = ((input.frame % FRAME_WINDOW_SIZE) + FRAME_WINDOW_SIZE) % FRAME_WINDOW_SIZE;
  _local_advantages[slot] = local_advantage;
  _remote_advantages[slot] = remote_advantage;
}

i32 TimeSync::recommend_frame_wait_duration() {
  // Summed in 64 bits and kept to 32: a window of peer-reported bytes and
  // clamped estimates never comes near the limit, and nothing overflows if it did.
  i64 local_sum = 0, remote_sum = 0;
  for (i32 i = 0; i < FRAME_WINDOW_SIZE; i++) {
    local_sum += _local_advantages[i];
    remote_sum += _remote_advantages[i];
  }
  f32 local_avg = (f32)(i32)local_sum / 40.0f;
  f32 remote_avg = (f32)(i32)remote_sum / 40.0f;

  s_timesync_calls++;

  // Only the machine that is ahead waits.
  if (local_avg >= remote_avg) return 0;

  f32 half = (remote_avg - local_avg) * 0.5f;
  i32 sleep_frames = (i32)((f64)half + 0.5);
  Log("iteration %d:  sleep frames is %d\n", s_timesync_calls, sleep_frames);

  if (sleep_frames < MIN_FRAME_ADVANTAGE) return 0;
  return sleep_frames < MAX_FRAME_ADVANTAGE ? sleep_frames : MAX_FRAME_ADVANTAGE;
}
