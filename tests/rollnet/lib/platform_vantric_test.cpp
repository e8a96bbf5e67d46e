// The library's platform: the report of a failed check, its clock and sleep,
// and its random numbers.
#include "rollnet/platform_vantric.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "rollnet_capture.h"

TEST(RollnetAssert, ReportsOnTheDefaultChannelAsksToQuitAndGoesOn) {
  stderr_capture_t err;
  int after = 0;
  // A zero held in a variable makes the condition false at run time, and the checks below find its
  // source text, "zero == 1", in the report.
  int zero = 0;
  ASSERT(zero == 1);
  after = 1;

  EXPECT_EQ(after, 1);
  EXPECT_EQ(s_platform.quit, 1);
  const std::string& line = err.text();
  EXPECT_EQ(line.rfind("[DEFAULT] ", 0), 0u) << line;
  EXPECT_NE(line.find(" FATAL platform_vantric.cpp:"), std::string::npos) << line;
  std::string pid = "(pid:" + std::to_string(getpid()) + ")]\n";
  EXPECT_NE(line.find("ROLLNET ASSERT: [Assertion: zero == 1 @ "), std::string::npos) << line;
  EXPECT_NE(line.find("platform_vantric_test.cpp:"), std::string::npos) << line;
  EXPECT_EQ(line.substr(line.size() - pid.size()), pid) << line;
  EXPECT_EQ(err.count("\n"), 1);
  // The quit flag is global and outlives this test, and other tests expect it to be 0 or set it
  // themselves, so it is put back.
  s_platform.quit = 0;
}

namespace {

f64 s_engine_seconds;
f64 engine_clock() { return s_engine_seconds; }

std::vector<u32> s_slept;
// Above 2^31, so a time that passed through a signed 32-bit value would show.
u32 simulated_clock() { return 4000000000u; }
void simulated_sleep(u32 milliseconds) { s_slept.push_back(milliseconds); }

}  // namespace

TEST(RollnetPlatform, TheClockIsTheEnginesInWholeMillisecondsUnlessReplaced) {
  platform_set_time_source(engine_clock, nullptr);
  // 12.3459 s is 12345.9 ms, and the fraction is cut off, not rounded up to 12346.
  s_engine_seconds = 12.3459;
  EXPECT_EQ(Platform::GetCurrentTimeMS(), 12345u);
  s_engine_seconds = 4294967.2965;  // past 2^32 ms: the clock wraps
  EXPECT_EQ(Platform::GetCurrentTimeMS(), 0u);

  Platform::SetTimeSource(simulated_clock, simulated_sleep);
  EXPECT_EQ(Platform::GetCurrentTimeMS(), 4000000000u);
  Platform::SleepMS(1);
  EXPECT_EQ(s_slept, std::vector<u32>{1});

  // Null hands the clock back to the engine's source, which still stands at 4294967.2965 s:
  // 4294967296 ms, or 0 after the wrap.
  Platform::SetTimeSource(nullptr, nullptr);
  EXPECT_EQ(Platform::GetCurrentTimeMS(), 0u);
  platform_set_time_source(nullptr, nullptr);
}

TEST(RollnetPlatform, RandomNumbersFollowTheSeed) {
  std::vector<u32> first, again, other;
  Platform::SeedRandom(5);
  for (int i = 0; i < 8; i++) first.push_back(Platform::Random());
  Platform::SeedRandom(5);
  for (int i = 0; i < 8; i++) again.push_back(Platform::Random());
  Platform::SeedRandom(6);
  for (int i = 0; i < 8; i++) other.push_back(Platform::Random());
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  // Gathers the low 16 bits of all eight numbers, so a generator that fills only the upper half
  // fails.
  u32 low_bits = 0;
  for (u32 value : first) low_bits |= value & 0xFFFF;
  EXPECT_NE(low_bits, 0u);
}
