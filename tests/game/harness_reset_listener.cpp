// Every test of a program that starts the game begins on the game as start-up
// left it, whatever the tests before it in the same process changed.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

struct harness_reset_listener_t : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { harness_reset_game(); }
};

const bool s_reset_listener = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new harness_reset_listener_t);
  return true;
}();

}  // namespace
