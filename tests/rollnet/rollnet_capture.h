// What the rollback library reports while a test runs: its failed checks
// (FATAL lines on "DEFAULT", which also set the platform quit flag) and its
// log lines arrive on standard error, the sync test's lines on standard output.
//
//     stderr_capture_t err;
//     queue.AddInput(input);
//     EXPECT_EQ(err.asserts(), 0);
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

// Captures standard error from construction to the first look at it (text(),
// count(), asserts(), asserted()); the quit flag is cleared at the start.
struct stderr_capture_t {
  stderr_capture_t() {
    s_platform.quit = 0;
    testing::internal::CaptureStderr();
  }
  ~stderr_capture_t() { text(); }

  const std::string& text() {
    if (!done) {
      captured = testing::internal::GetCapturedStderr();
      done = true;
    }
    return captured;
  }

  // Occurrences of `needle` in what was captured.
  int count(const std::string& needle) {
    int n = 0;
    for (size_t at = text().find(needle); at != std::string::npos; at = text().find(needle, at + 1)) n++;
    return n;
  }

  int asserts() { return count("ROLLNET ASSERT: [Assertion: "); }
  bool asserted(const std::string& expression) { return count("[Assertion: " + expression + " @ ") > 0; }

  std::string captured;
  bool done = false;
};
