// Waiting for a state that another thread brings about: the condition is
// polled until it holds, up to a bound that even a loaded machine meets long
// before (a test that ends there has failed, whatever the machine's load).
//
//     ASSERT_TRUE(wait_until([&] { return read_u8(&video->done) == 1; }));
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "core/types.h"

inline constexpr f64 TEST_WAIT_SECONDS = 120.0;

inline bool wait_until(const std::function<bool()>& condition, f64 seconds = TEST_WAIT_SECONDS) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<f64>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}
