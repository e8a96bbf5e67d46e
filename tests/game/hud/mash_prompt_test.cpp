// The button-mash prompt: its durations by difficulty, the success rule, an
// early finish, a count of one, its stream and the refusals of a damaged one.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "harness.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "hud/mash_prompt.h"
#include "players/players.h"
#include "render2d/render_list.h"
#include "draw/draw.h"
#include "state/game_state.h"

namespace {

using bytes_t = std::vector<u8>;

struct callback_log_t {
  i32 calls, finals, last_completed, final_completed;
};
callback_log_t s_log;

void on_mash(i32 completed, u8 final) {
  ++s_log.calls;
  s_log.last_completed = completed;
  if (final) ++s_log.finals, s_log.final_completed = completed;
}

class MashPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    s_log = {};
    join(2);
  }
  static void join(i32 n) {
    for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) s_players[slot].joined = slot < n;
  }
  // Updates until the prompt mashes (or `limit` updates have run); the updates run.
  static u32 until_state(u32 state, u32 limit = 400) {
    u32 n = 0;
    while (s_mash.mash_count > 0 && s_mash.mash_state != state && n < limit) hud_mash_update(3), ++n;
    return n;
  }
  static void press_all(i32 slot, i32 times) {
    for (i32 k = 0; k < times; ++k) hud_mash_press(slot);
  }
};

bytes_t hud_section() {
  bytes_t b(2048);
  state_stream_t s = state_stream_writer(b.data(), (i32)b.size());
  hud_globals_serialize(&s);
  b.resize((size_t)s.position);
  return b;
}

bool load_hud(const bytes_t& b) {
  state_stream_t check = state_stream_reader(b.data(), (i32)b.size());
  check.mode = STATE_CHECK;
  hud_globals_serialize(&check);
  if (check.overflow || check.position != (i32)b.size()) return false;
  state_stream_t read = state_stream_reader(b.data(), (i32)b.size());
  hud_globals_serialize(&read);
  return !read.overflow;
}

TEST_F(MashPrompt, TheMashingTimeFollowsTheDifficulty) {
  const struct {
    i32 difficulty;
    u32 ticks;
  } rows[] = {{0, 300}, {1, 200}, {2, 140}, {3, 140}, {7, 300}};
  for (const auto& row : rows) {
    s_game.difficulty = row.difficulty;
    hud_mash_start(20, vec2{240, 200}, nullptr);
    EXPECT_EQ(s_mash.mash_duration, row.ticks) << row.difficulty;
    until_state(MASH_MASHING);
    ASSERT_EQ(s_mash.mash_state, (u32)MASH_MASHING);
    // The update that entered the state counted its first tick; the one that ends it draws nothing.
    EXPECT_EQ(until_state(MASH_RESULT), row.ticks) << row.difficulty;
    hud_mash_start(0, vec2{}, nullptr);
  }
}

TEST_F(MashPrompt, OnEasyOneFinishedPlayerIsEnoughOtherwiseAll) {
  const struct {
    i32 difficulty, finished;
    bool success;
  } rows[] = {{0, 1, true}, {0, 0, false}, {1, 1, false}, {1, 2, true}, {2, 1, false}, {3, 2, true}};
  for (const auto& row : rows) {
    s_game.difficulty = row.difficulty;
    hud_mash_start(20, vec2{240, 200}, on_mash);
    until_state(MASH_MASHING);
    for (i32 slot = 0; slot < row.finished; ++slot) press_all(slot, 20);
    press_all(row.finished, 19);  // one short; slot 2 is not joined
    EXPECT_EQ(hud_mash_completed(), row.finished);
    EXPECT_EQ(hud_mash_succeeded(), row.success) << row.difficulty << " " << row.finished;
    hud_mash_start(0, vec2{}, nullptr);
  }
}

TEST_F(MashPrompt, AnEarlyFinishGivesTheFinalCallbackSixtyTicksLater) {
  s_game.difficulty = 1;
  hud_mash_start(20, vec2{240, 200}, on_mash);
  until_state(MASH_MASHING);
  hud_mash_update(3);
  press_all(0, 25);  // presses past the count are ignored
  press_all(1, 20);
  EXPECT_EQ(s_mash.mash_presses[0], 20);
  hud_mash_update(3);  // both finish: the result starts at once
  EXPECT_EQ(s_mash.mash_state, (u32)MASH_RESULT);
  EXPECT_EQ(s_mash.mash_ticks, 0u);
  EXPECT_EQ(s_mash.mash_done_order[0], 1);
  EXPECT_EQ(s_mash.mash_done_order[1], 2);
  u32 ticks = 0;
  while (s_log.finals == 0 && ticks < 100) hud_mash_update(3), ++ticks;
  EXPECT_EQ(ticks, 61u);
  EXPECT_EQ(s_log.final_completed, 2);
  EXPECT_EQ(s_mash.mash_state, (u32)MASH_OUTRO);
  until_state(99);
  EXPECT_EQ(s_mash.mash_count, 0);
  EXPECT_EQ(s_mash.mash_callback, nullptr);
}

TEST_F(MashPrompt, ACountOfOneFinishesWithOnePress) {
  join(1);
  hud_mash_start(1, vec2{240, 200}, on_mash);
  until_state(MASH_MASHING);
  hud_mash_update(3);
  hud_mash_press(0);
  hud_mash_press(0);
  EXPECT_EQ(s_mash.mash_presses[0], 1);
  hud_mash_update(3);
  EXPECT_EQ(s_mash.mash_state, (u32)MASH_RESULT);
  EXPECT_TRUE(hud_mash_succeeded());
}

TEST_F(MashPrompt, NoPlayersEndsThePromptAndAStreamedDurationOfZeroEndsTheMashing) {
  hud_mash_start(20, vec2{240, 200}, on_mash);
  until_state(MASH_MASHING);
  s_mash.mash_duration = 0;
  s_mash.mash_ticks = 5;
  hud_mash_update(3);
  EXPECT_EQ(s_mash.mash_state, (u32)MASH_RESULT);
  join(0);
  hud_mash_update(3);
  EXPECT_EQ(s_mash.mash_count, 0);
}

TEST_F(MashPrompt, ThePromptTravelsWithTheHudAndDamagedRecordsAreRefused) {
  hud_mash_start(20, vec2{240, 200}, nullptr);
  until_state(MASH_MASHING);
  press_all(1, 7);
  const bytes_t good = hud_section();
  ASSERT_EQ(good.size(), (size_t)HUD_STREAM_BYTES);
  const mash_prompt_t kept = s_mash;
  s_mash = mash_prompt_t{};
  ASSERT_TRUE(load_hud(good));
  EXPECT_EQ(hud_section(), good);
  EXPECT_EQ(0, memcmp(&s_mash.mash_presses, &kept.mash_presses, sizeof kept.mash_presses));

  // The record is the section's last 136 bytes: centre, sprites, voice, shake, state, ticks, duration, the three
  // counted arrays, the count, the reserved word and the callback.
  const size_t at = good.size() - 136, state = at + 28, presses = at + 40;
  const struct {
    const char* what;
    size_t offset;
    u32 value;
  } rows[] = {
      {"a state above 4", state, 5},
      {"a presses count word of 5", presses, 5},
      {"a done-order count word of 7", presses + 28, 7},
      {"presses above the count", presses + 4 + 4, 21},
      {"negative presses", presses + 4, 0xFFFFFFFF},
  };
  for (const auto& row : rows) {
    bytes_t bad = good;
    memcpy(bad.data() + row.offset, &row.value, 4);
    EXPECT_FALSE(load_hud(bad)) << row.what;
    EXPECT_EQ(hud_section(), good) << row.what;
  }
}

TEST_F(MashPrompt, ItDrawsIntoItsQueueAndDrawsTheSameRandomNumbersEachRun) {
  auto run = [] {
    s_game.rng_state = GAME_RNG_SEED;
    hud_mash_start(20, vec2{240, 200}, nullptr);
    until_state(MASH_MASHING);
    render_list_clear(render_queue_get(3));
    hud_mash_update(3);
    const u32 drawn = render_queue_get(3)->count;
    press_all(0, 20);
    for (u32 k = 0; k < 30; ++k) hud_mash_update(3);
    hud_mash_start(0, vec2{}, nullptr);
    return std::pair<u32, u32>{drawn, s_game.rng_state};
  };
  const auto first = run(), second = run();
  EXPECT_GT(first.first, 10u);  // the darkening, the countdown, the aim mark and two sectors
  EXPECT_EQ(first, second);
}

}  // namespace
