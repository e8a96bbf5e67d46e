// The game state block's defaults, the game's random numbers and the time scale.
#include <gtest/gtest.h>

#include <set>

#include "harness.h"
#include "core/hash.h"
#include "level/level_table.h"
#include "shell/game_init.h"
#include "state/game_state.h"

namespace {

// Puts the block back as game_defaults left it after each test.
class GameState : public ::testing::Test {
 protected:
  // SetUp copies s_game before game_defaults overwrites it, and TearDown writes that copy back.
  // Only this block is kept: s_window_scale, s_language and the s_net values are separate globals,
  // so a test that changes one of them has to restore it itself.
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    saved = s_game;
    game_defaults();
  }
  void TearDown() override { s_game = saved; }
  game_state_t saved;
};

TEST_F(GameState, DefaultsAndTheFirstRandomNumbers) {
  EXPECT_EQ(s_game.mode, 3u);
  EXPECT_EQ(s_game.prev_scene_target, 3u);
  EXPECT_EQ(s_game.brawler_level, 34);
  EXPECT_EQ(s_game.resume_mode, 18);
  EXPECT_EQ(s_game.difficulty, 1);
  EXPECT_EQ(s_game.num_unlocked_vigilors, 5);
  EXPECT_EQ(s_game.save_slot, 0);
  EXPECT_EQ(s_game.frame, 0u);
  EXPECT_FLOAT_EQ(s_game.gravity, 0.4f);
  EXPECT_EQ(s_game.dt, 1.0f / 60.0f);
  EXPECT_EQ(s_game.rng_state, 0x0BADC0DEu);
  EXPECT_EQ(s_window_scale, 3);
  EXPECT_EQ(s_language, -1);
  EXPECT_EQ(s_net_frame_delay, 2);
  EXPECT_EQ(s_net_max_prediction, 8);
  EXPECT_EQ(s_button_glyph_style, 0);  // the Xbox pictures of glyph set 3

  // The default state 0x0BADC0DE laid out low byte first. Hashing these four bytes with 0xDEADBEEF
  // has to give the state after one draw, the same step later tests compute with hash_u32, which
  // takes the value first and the seed second.
  const u8 seed_bytes[4] = {0xDE, 0xC0, 0xAD, 0x0B};
  u32 first = hash_bytes(0xDEADBEEF, seed_bytes, 4);
  EXPECT_EQ(game_rand(), 11461);
  EXPECT_EQ(s_game.rng_state, first);  // the state holds the whole hash, the draw its low 15 bits
  EXPECT_EQ((u32)11461, first & 0x7FFF);
  // The expected draws form a chain from the default seed, so any extra draw placed before them
  // shifts them all.
  EXPECT_EQ(game_rand(), 21144);
  EXPECT_EQ(game_rand(), 5951);
}

TEST_F(GameState, EveryDrawStepsOnceWhateverItsRange) {
  struct draw_t {
    const char* what;
    i32 (*draw)();
    i32 lo, hi;
  };
  // The first two ranges hold a single value, so a shortcut that returned it without stepping the
  // generator would pass the range checks and fail only on the state.
  const draw_t draws[] = {
      {"upto 0", [] { return game_rand_upto(0); }, 0, 0},
      {"range 5..5", [] { return game_rand_range(5, 5); }, 5, 5},
      {"range -3..3", [] { return game_rand_range(-3, 3); }, -3, 3},
      {"upto 9", [] { return game_rand_upto(9); }, 0, 9},
  };
  for (const draw_t& d : draws) {
    std::set<i32> seen;
    for (i32 i = 0; i < 400; ++i) {
      u32 before = s_game.rng_state;
      i32 v = d.draw();
      EXPECT_EQ(s_game.rng_state, hash_u32(before, 0xDEADBEEF)) << d.what;
      EXPECT_GE(v, d.lo) << d.what;
      EXPECT_LE(v, d.hi) << d.what;
      seen.insert(v);
    }
    // For -3..3 this is 3 + 3 + 1 = 7 distinct values. SetUp resets the seed, so the 400 draws are
    // the same on each run and the check can't fail by chance.
    EXPECT_EQ(seen.size(), (size_t)(d.hi - d.lo + 1)) << d.what;  // every value of the range comes up
  }
}

TEST_F(GameState, FractionsReachBothEnds) {
  // Find states whose next low 15 bits are all ones and all zeros.
  u32 ones = 0, zeros = 0;
  bool found_ones = false, found_zeros = false;
  // Each candidate s is a state before a draw. The generator's own hash tells what that draw would
  // give, so the search leaves s_game untouched, and the limit ends the loop if no such state
  // turns up.
  for (u32 s = 1; !(found_ones && found_zeros) && s < 10000000; ++s) {
    u32 low = hash_u32(s, 0xDEADBEEF) & 0x7FFF;
    if (low == 0x7FFF && !found_ones) ones = s, found_ones = true;
    if (low == 0 && !found_zeros) zeros = s, found_zeros = true;
  }
  ASSERT_TRUE(found_ones && found_zeros);
  s_game.rng_state = ones;
  EXPECT_EQ(game_randf(), 1.0f);
  s_game.rng_state = zeros;
  EXPECT_EQ(game_randf(), 0.0f);
  // The earlier draws moved the state on, so it is set again. A fraction of 1 then gives -2 + 1 *
  // 8 = 6, the upper end itself.
  s_game.rng_state = ones;
  EXPECT_EQ(game_randf_range(-2.0f, 6.0f), 6.0f);
}

TEST_F(GameState, SlowMotionRunsOneWorldStepInFive) {
  s_game.time_scale = 0.2f;
  s_game.slowmo_frames = 20;
  i32 steps = 0;
  for (i32 frame = 0; frame < 20; ++frame) {
    game_time_scale_step();
    EXPECT_LE(s_game.world_steps, 1);
    steps += s_game.world_steps;
  }
  // 20 frames at a scale of 0.2 add up to 4 whole steps.
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(s_game.time_scale, 1.0f);  // the slow motion ran out
  EXPECT_EQ(s_game.slowmo_accum, 0.0f);
  game_time_scale_step();
  EXPECT_EQ(s_game.world_steps, 1);  // the next frame runs a full step
}

TEST_F(GameState, StoryLengthLeavesOutTheExtraEntries) {
  u32 entries = level_story_count(&s_level_table);
  ASSERT_GT(entries, 0u);
  u32 extra = 0;
  for (u32 i = 0; i < entries; ++i) {
    const level_record_t* record = level_record_find(&s_level_table, level_story_name(&s_level_table, i));
    ASSERT_NE(record, nullptr);
    extra += record->is_extra != 0;
  }
  // Without an extra entry the last check would hold even if the story length ignored the flag.
  EXPECT_GT(extra, 0u) << "the placeholder table marks an entry extra";
  EXPECT_EQ(s_game.story_length, entries - extra);
}

}  // namespace
