// The library's clock in tests: a number the test moves, installed as the
// library's time source for the life of the record. Sleeps take no time.
//
//     test_clock_t clock(10000);
//     clock.now = 12001;
#pragma once

#include "core/types.h"
#include "rollnet/platform_vantric.h"

struct test_clock_t {
  explicit test_clock_t(u32 start = 1000) {
    now = start;
    Platform::SetTimeSource(read, sleep);
  }
  ~test_clock_t() { Platform::SetTimeSource(nullptr, nullptr); }

  static u32 read() { return now; }
  static void sleep(u32) {}

  static inline u32 now;
};
