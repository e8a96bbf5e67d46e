// The credits scroller: the text file's lines, the roll of mode 22, the menu's
// faster scroll and its place in the state stream.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "credits/credits.h"
#include "harness.h"
#include "input/input.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"

namespace {

// Feeds short texts to credits_parse to check the line layout, and rolls the game's own credits in
// the harness to check their scroll, their end and their saved state. The parser cases share
// g_lines, which the next parse overwrites, so results are read before parsing again. The roll
// cases work on the global s_credits, moved by whole ticks or by direct credits_update calls.
credits_line_t g_lines[CREDITS_MAX_LINES];

// The size passed leaves out the closing zero added here. The static buffer outlives the call, so
// a text pointer kept in g_lines stays valid until the next parse.
i32 parse(std::string text) {
  std::vector<char> bytes(text.begin(), text.end());
  bytes.push_back(0);
  static std::vector<char> keep;
  keep = bytes;
  return credits_parse(keep.data(), text.size(), CREDITS_FONT, 16, g_lines);
}

TEST(CreditsParse, DirectivesTakeNoSpaceAndEmptyLinesLeaveAGap) {
  ASSERT_EQ(parse("one\n@font big two\ntwo\n\nthree"), 3);
  EXPECT_STREQ(g_lines[0].text, "one");
  EXPECT_EQ(g_lines[0].y, 0.0f);
  EXPECT_STREQ(g_lines[1].text, "two");
  EXPECT_EQ(g_lines[1].y, 16.0f) << "the directive between them takes no space";
  EXPECT_STREQ(g_lines[2].text, "three");
  EXPECT_EQ(g_lines[2].y, 48.0f) << "the empty line leaves one line height";
  EXPECT_EQ(g_lines[2].font, (u32)CREDITS_FONT);
}

// 8095 breaks make 8096 lines of text, more than are stored, and the answer stops at
// CREDITS_MAX_LINES. One break more is refused with -1. Without a break the unfinished last line
// still counts as one.
TEST(CreditsParse, LineBreakLimitAndStoredLineLimit) {
  struct {
    i32 breaks;
    i32 expected;
  } cases[] = {{8095, CREDITS_MAX_LINES}, {8096, -1}, {0, 1}};
  for (const auto& c : cases) {
    std::string text;
    for (i32 i = 0; i < c.breaks; ++i) text += "x\n";
    text += "end";
    EXPECT_EQ(parse(text), c.expected) << c.breaks << " line breaks";
  }
  EXPECT_EQ(parse(""), 0);
}

class CreditsRoll : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_NE(s_credits, nullptr);
    ASSERT_GT(s_credits->credits_loaded, 9) << "the placeholder credits are long enough to roll";
  }
};

TEST_F(CreditsRoll, ModeTwentyTwoEndsEightLinesBeforeTheEndWithoutSpeedUp) {
  game_set_mode(GAME_MODE_CREDITS, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(s_game.mode, (u32)GAME_MODE_CREDITS);
  ASSERT_TRUE(s_credits->active);
  harness_key(INPUT_KEY_DOWN, true);  // held down does not speed the roll up in mode 22
  const i32 count = s_credits->credits_count;
  const f32 last_off = s_credits->credits_lines[count - 9].y;
  const f32 start_top = s_credits->top;
  i32 ticks = 0;
  while (s_credits->active && ticks < 100000) {
    harness_ticks(1);
    ++ticks;
  }
  EXPECT_FALSE(s_credits->active);
  EXPECT_EQ(s_credits->first_line, count - 8);
  EXPECT_EQ(s_credits->hint_timer, 0);
  // 0.5 pixel a tick until line count - 9 passes y -128, then one more update finishes.
  const i32 expected = (i32)floorf(2.0f * (last_off + start_top + 128.0f)) + 1;
  // Each pixel takes two ticks, so a line at y 1000 with the top at 270 needs 2 * 1398 + 1 = 2797
  // ticks. An eightfold speed-up would end near 350, far outside the tolerance.
  EXPECT_NEAR(ticks, expected, 2);
  EXPECT_TRUE(s_game.transition_active || s_game.mode != (u32)GAME_MODE_CREDITS)
      << "the completion callback goes on to the hub";
}

// A state saved during the roll and loaded back keeps the roll's end: the
// credits lead on to the hub when they finish.
TEST_F(CreditsRoll, ARollLoadedFromAStateStillLeadsOnAtItsEnd) {
  game_set_mode(GAME_MODE_CREDITS, 0, TRANSITION_INSTANT, 0);
  harness_ticks(200);
  const std::vector<u8> saved = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(saved));
  ASSERT_NE(s_credits->on_finish, nullptr) << "the roll's end came back from the state";
  for (i32 ticks = 0; s_credits->active && ticks < 100000; ++ticks) harness_ticks(1);
  ASSERT_FALSE(s_credits->active);
  EXPECT_TRUE(s_game.transition_active || s_game.mode != (u32)GAME_MODE_CREDITS);
}

TEST_F(CreditsRoll, MenuUseScrollsEightTimesAsFastWithDownHeld) {
  ASSERT_NE(s_game.mode, (u32)GAME_MODE_CREDITS);
  credits_roll_start(nullptr);
  f32 before = s_credits->top;
  credits_update(1.0f / 60.0f);
  const f32 slow = before - s_credits->top;
  harness_key(INPUT_KEY_DOWN, true);
  // The tick lets the game read the held key. It may also move the roll, so the starting top is
  // taken again after it.
  harness_ticks(1);
  before = s_credits->top;
  credits_update(1.0f / 60.0f);
  const f32 fast = before - s_credits->top;
  EXPECT_NEAR(slow, 0.5f, 1e-4f);
  EXPECT_NEAR(fast, 8.0f * slow, 1e-4f);
}

TEST_F(CreditsRoll, StateStreamRestoresTheScrollAndRefusesHostileFields) {
  game_set_mode(GAME_MODE_CREDITS, 0, TRANSITION_INSTANT, 0);
  harness_ticks(200);
  std::vector<u8> saved = harness_state_bytes();
  const f32 top = s_credits->top;
  const i32 first = s_credits->first_line;
  harness_ticks(300);
  // The scroll must have moved on, or the load below would have nothing to restore.
  ASSERT_NE(s_credits->top, top);
  ASSERT_TRUE(game_state_load(saved.data(), (i32)saved.size()));
  EXPECT_EQ(s_credits->top, top);
  EXPECT_EQ(s_credits->first_line, first);
  EXPECT_EQ(harness_state_bytes(), saved);

  // The section alone: font slot, counts and first line out of range are refused.
  u8 section[64];
  state_stream_t w = state_stream_writer(section, sizeof section);
  credits_serialize(&w);
  ASSERT_FALSE(w.overflow);
  struct {
    i32 offset;
    i32 value;
    const char* what;
  } hostile[] = {{1, STATE_CALLBACK_BRANNOC_THINK, "an enemy's callback as the roll's end"},
                 {21, -1, "first line"}, {25, 4097, "credits count"}, {29, 4097, "licences count"},
                 {33, 32, "font slot"},   {33, -1, "font slot"}};
  // Each turn patches four bytes in a fresh copy, so a refusal can only come from that one field.
  // The offsets follow the order in which credits_serialize writes its fields and must change with
  // it.
  for (const auto& h : hostile) {
    u8 bytes[64];
    memcpy(bytes, section, sizeof bytes);
    memcpy(bytes + h.offset, &h.value, 4);
    state_stream_t r = state_stream_reader(bytes, w.position);
    r.mode = STATE_CHECK;
    credits_serialize(&r);
    EXPECT_TRUE(r.overflow) << h.what << " " << h.value;
  }
  // The unpatched section must pass and be read to its exact end, which shows that the refusals
  // above come from the patched values.
  state_stream_t r = state_stream_reader(section, w.position);
  r.mode = STATE_CHECK;
  credits_serialize(&r);
  EXPECT_FALSE(r.overflow);
  EXPECT_EQ(r.position, w.position);
}

}  // namespace
