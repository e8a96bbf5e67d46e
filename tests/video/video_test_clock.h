// The platform clock and sleep of the MPEG-1 video tests. The decoding thread
// reads the clock once per decode step, so a test moves it (s_now) and counts
// the reads (s_clock_calls) to know when a step has used it. A seek and an
// unpause read it too: a test waits until such a command has been carried out
// before it moves the clock. A gate in the sleep parks every thread but the
// test's own while it is closed, so commands can be queued before the
// decoding thread looks.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "core/types.h"
#include "platform/platform.h"
#include "video/video.h"
#include "video/video_mpeg.h"

#include "wait_until.h"

inline std::atomic<f64> s_now{0.0};
inline std::atomic<u64> s_clock_calls{0};
inline std::thread::id s_main_thread;
inline std::mutex s_gate_lock;
inline std::condition_variable s_gate_changed;
inline bool s_gate_closed = false;
inline std::atomic<bool> s_parked{false};
inline std::atomic<u64> s_main_sleeps{0};  // sleeps of the test's own thread, which never parks

inline f64 test_clock() {
  ++s_clock_calls;
  return s_now.load();
}

inline void test_sleep(u32 milliseconds) {
  if (std::this_thread::get_id() == s_main_thread) {
    ++s_main_sleeps;
  } else {
    std::unique_lock<std::mutex> lock(s_gate_lock);
    if (s_gate_closed) {
      s_parked = true;
      s_gate_changed.wait(lock, [] { return !s_gate_closed; });
      s_parked = false;
    }
  }
  std::this_thread::sleep_for(std::chrono::microseconds(milliseconds ? 200 : 20));
}

// A byte the decoding thread writes (the video's done, paused and loop).
inline u8 read_u8(const u8* field) { return std::atomic_ref<u8>(*const_cast<u8*>(field)).load(); }

// Installs the clock and sleep from the calling (test) thread, gate open.
inline void test_clock_install() {
  s_main_thread = std::this_thread::get_id();
  s_now = 0.0;
  s_gate_closed = false;
  platform_set_time_source(test_clock, test_sleep);
}

// Closes the gate and waits until the decoding thread is parked at it: it
// parks only in its sleep, between two looks at its queue.
inline void test_gate_close() {
  {
    std::lock_guard<std::mutex> lock(s_gate_lock);
    s_gate_closed = true;
  }
  ASSERT_TRUE(wait_until([] { return s_parked.load(); }));
}

// Opens the gate and waits until a parked thread has left it.
inline void test_gate_open() {
  {
    std::lock_guard<std::mutex> lock(s_gate_lock);
    s_gate_closed = false;
  }
  s_gate_changed.notify_all();
  EXPECT_TRUE(wait_until([] { return !s_parked.load(); }));
}

// Moves the clock on and waits until a decode step of `video` (an MPEG-1
// video) has used it, or its decoder reached the end.
inline void test_clock_advance(const video_t* video, f64 seconds) {
  s_now = s_now.load() + seconds;
  u64 seen = s_clock_calls.load();
  const u8* ended = &((const video_mpeg_t*)video)->ended;
  ASSERT_TRUE(wait_until([&] { return s_clock_calls.load() >= seen + 2 || read_u8(ended); }));
}

// Plays in decode steps of one picture until the clock reaches `time`.
inline void test_clock_play_to(const video_t* video, f64 time) {
  while (s_now.load() + 1.0 / 30 <= time + 1e-9) test_clock_advance(video, 1.0 / 30);
  test_clock_advance(video, time - s_now.load());
}
