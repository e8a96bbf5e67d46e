// The replay check of the game's state tests: a scripted run from the current
// state ends on one hash, again from a load of its start, and again from a
// state saved halfway and loaded back after the game played on past the end
// (the second half twice over), so that whatever the stream leaves out has
// drifted from its halfway value when the second half is replayed.
//
//     replay_check(300, [](u32 from, u32 to) { harness_ticks(to - from); });
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/hash.h"
#include "harness.h"
#include "state/game_state.h"

// `run(from, to)` plays ticks from..to-1 of the script.
inline void replay_check(u32 ticks, const std::function<void(u32, u32)>& run) {
  const std::vector<u8> start = harness_state_bytes();
  run(0, ticks);
  const u32 first = harness_state_hash();
  EXPECT_NE(first, hash_bytes(0, start.data(), (u32)start.size()));

  ASSERT_TRUE(harness_state_load(start));
  run(0, ticks);
  EXPECT_EQ(harness_state_hash(), first);

  ASSERT_TRUE(harness_state_load(start));
  run(0, ticks / 2);
  const std::vector<u8> middle = harness_state_bytes();
  run(ticks / 2, ticks);
  run(ticks / 2, ticks);  // on past the end
  s_game.rng_state ^= 0x5A5A;
  ASSERT_TRUE(harness_state_load(middle));
  run(ticks / 2, ticks);
  EXPECT_EQ(harness_state_hash(), first);
}
