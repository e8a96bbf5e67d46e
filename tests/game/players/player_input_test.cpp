// The input frame: the input word from the keyboard and from a pad, the
// stick's directions, and a slot's held, pressed and released flags over
// ticks of the running game.
#include <gtest/gtest.h>

#include "harness.h"
#include "input/input.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

const u32 MODE_WITHOUT_UPDATE = GAME_MODE_COMBAT_TRAINING_PROMPT;

class PlayerInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    s_game.mode = MODE_WITHOUT_UPDATE;
    s_game.player_input_active = 1;
    players_reset();
  }
  void TearDown() override {
    for (u32 k = 0; k < INPUT_KEY_COUNT; ++k) harness_key(k, false);
    harness_window_in_front(true);
    if (pad >= 0) harness_pad_unplug(pad);
  }

  // Slot 0 on `device`, read each tick.
  player_t* slot(i32 device) {
    player_t* p = &s_players[0];
    p->device = device;
    p->input_active = 1;
    return p;
  }

  // A plugged pad that has shown activity, so that it has port 0.
  void plug_pad() {
    pad = harness_pad_plug();
    ASSERT_GE(pad, 0);
    harness_pad(pad, 1u << INPUT_BUTTON_BACK, 0, 0);
    harness_ticks(1);
    harness_pad(pad, 0, 0, 0);
    harness_ticks(1);
    ASSERT_EQ(s_input->activity[0], pad);
  }

  i32 pad = -1;
};

TEST_F(PlayerInput, KeyboardWord) {
  struct row_t {
    const char* what;
    u32 keys[2];
    u32 word;
  };
  const u32 none = INPUT_KEY_NONE;
  const row_t rows[] = {
      {"Space", {INPUT_KEY_SPACE, none}, 0x1},
      {"X", {INPUT_KEY_A + 23, none}, 0x2},
      {"C", {INPUT_KEY_A + 2, none}, 0x4},
      {"Z", {INPUT_KEY_Z, none}, 0x8},
      {"Backspace", {INPUT_KEY_BACKSPACE, none}, 0x10},
      {"Page Down", {INPUT_KEY_PAGE_DOWN, none}, 0x20},
      {"Tab", {INPUT_KEY_TAB, none}, 0x100},
      {"Escape", {INPUT_KEY_ESCAPE, none}, 0x200 | 0x2000000},
      {"[", {INPUT_KEY_LEFT_BRACKET, none}, 0x400},
      {"]", {INPUT_KEY_RIGHT_BRACKET, none}, 0x800},
      {"Up", {INPUT_KEY_UP, none}, 0x1000},
      {"Down", {INPUT_KEY_DOWN, none}, 0x2000},
      {"Left", {INPUT_KEY_LEFT, none}, 0x4000 | 0x40000},
      {"Right", {INPUT_KEY_RIGHT, none}, 0x8000 | 0x80000},
      {"Enter", {INPUT_KEY_ENTER, none}, 0x1000000},
      {"Alt with Enter", {INPUT_KEY_LEFT_ALT, INPUT_KEY_ENTER}, 0},
      {"right Alt with Enter", {INPUT_KEY_RIGHT_ALT, INPUT_KEY_ENTER}, 0},
      {"Alt with Space", {INPUT_KEY_LEFT_ALT, INPUT_KEY_SPACE}, 0x1},
      {"keypad Enter", {INPUT_KEY_KP_ENTER, none}, 0},
  };
  for (const row_t& row : rows) {
    for (u32 k : row.keys) {
      if (k != none) harness_key(k, true);
    }
    harness_ticks(1);
    EXPECT_EQ(input_word_from_keyboard(), row.word) << row.what;
    for (u32 k : row.keys) {
      if (k != none) harness_key(k, false);
    }
  }
  // No key sets a bit outside the word's layout.
  for (u32 k = 0; k < INPUT_KEY_COUNT; ++k) {
    harness_key(k, true);
    harness_ticks(1);
    EXPECT_EQ(input_word_from_keyboard() & ~INPUT_WORD_USED, 0u) << "key " << k;
    harness_key(k, false);
  }
}

TEST_F(PlayerInput, PadWordAndStick) {
  plug_pad();
  // Each of the sixteen buttons gives its own bit; the engine's menu copies and
  // stick bits never reach the word.
  for (u32 bit = 0; bit < 16; ++bit) {
    harness_pad(pad, 1u << bit, 0, 0);
    harness_ticks(1);
    EXPECT_EQ(input_word_from_pad(0), 1u << bit) << "button " << bit;
  }
  harness_pad(pad, 0xFFFF, 0, 0);
  harness_ticks(1);
  EXPECT_EQ(input_word_from_pad(0), 0xFFFFu);

  struct row_t {
    f32 x, y;
    u32 word;
  };
  const row_t sticks[] = {
      {0.86f, 0.1f, 0x8000 | 0x80000},  // right and hard right
      {0.8f, 0.1f, 0x8000},             // not far enough for hard right
      {0.9f, 0.3f, 0x8000},             // far enough but about 18 degrees off
      {0.4f, 0.0f, 0},                  // inside the dead zone
      {0.6f, 0.0f, 0x8000},             // the engine's own stick-right bit is not hard right
      {-0.6f, 0.0f, 0x4000},
      {-0.95f, -0.05f, 0x4000 | 0x40000},
      {-0.95f, 0.05f, 0x4000 | 0x40000},
      {0.0f, -0.9f, 0x1000},
      {0.0f, 0.9f, 0x2000},
      {0.7f, 0.7f, 0x8000 | 0x2000},
  };
  for (const row_t& s : sticks) {
    harness_pad(pad, 0, s.x, s.y);
    harness_ticks(1);
    EXPECT_EQ(input_word_from_pad(0), s.word) << "stick " << s.x << ", " << s.y;
    EXPECT_EQ(input_word_from_pad(0) & ~INPUT_WORD_USED, 0u);
  }
  // Indices that hold no pad.
  EXPECT_EQ(input_word_from_pad(1), 0u);
  EXPECT_EQ(input_word_from_pad(-1), 0u);
  EXPECT_EQ(input_word_from_pad(8), 0u);
}

TEST_F(PlayerInput, FlagsOverTicks) {
  player_t* p = slot(PLAYER_DEVICE_KEYBOARD);
  const u32 dodge_key = INPUT_KEY_A + 23;  // X: B, dodge
  harness_key(dodge_key, true);
  harness_ticks(1);
  EXPECT_TRUE(p->pressed[PLAYER_ACTION_B] && p->held[PLAYER_ACTION_B] && !p->released[PLAYER_ACTION_B]);
  harness_ticks(1);
  EXPECT_TRUE(!p->pressed[PLAYER_ACTION_B] && p->held[PLAYER_ACTION_B] && !p->released[PLAYER_ACTION_B]);
  harness_key(dodge_key, false);
  harness_ticks(1);
  EXPECT_TRUE(!p->pressed[PLAYER_ACTION_B] && !p->held[PLAYER_ACTION_B] && p->released[PLAYER_ACTION_B]);
  harness_ticks(1);
  EXPECT_FALSE(p->released[PLAYER_ACTION_B]);

  // Up pressed, then held for three more ticks.
  harness_key(INPUT_KEY_UP, true);
  for (i32 expected = 0; expected <= 3; ++expected) {
    harness_ticks(1);
    EXPECT_EQ(p->up_frames, expected);
  }
  harness_key(INPUT_KEY_UP, false);
  harness_ticks(1);
  EXPECT_EQ(p->up_frames, 0);

  // The arrows count as the hard directions as well.
  harness_key(INPUT_KEY_LEFT, true);
  harness_ticks(1);
  EXPECT_TRUE(p->pressed_left_any && p->held_left_any && p->pressed[PLAYER_ACTION_LEFT]);
  harness_key(INPUT_KEY_LEFT, false);
  harness_ticks(1);

  // Escape is back and pause; Space and Enter accept, but not Enter with Alt.
  harness_key(INPUT_KEY_ESCAPE, true);
  harness_ticks(1);
  EXPECT_TRUE(p->back_pressed && p->pause_pressed);
  harness_ticks(1);
  EXPECT_FALSE(p->back_pressed || p->pause_pressed);
  harness_key(INPUT_KEY_ESCAPE, false);
  harness_key(INPUT_KEY_ENTER, true);
  harness_ticks(1);
  EXPECT_TRUE(p->accept_pressed);
  harness_key(INPUT_KEY_ENTER, false);
  harness_key(INPUT_KEY_LEFT_ALT, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_ENTER, true);
  harness_ticks(1);
  EXPECT_FALSE(p->accept_pressed);
  EXPECT_EQ(p->input, 0u);
}

TEST_F(PlayerInput, DoubleTapWithinTwentyFrames) {
  player_t* p = slot(PLAYER_DEVICE_KEYBOARD);
  struct row_t {
    u32 first, second;
    u32 gap;  // ticks from the first press to the second
    u32 result;
  };
  const row_t rows[] = {
      {INPUT_KEY_RIGHT, INPUT_KEY_RIGHT, 19, PLAYER_DOUBLE_TAP_RIGHT},
      {INPUT_KEY_RIGHT, INPUT_KEY_RIGHT, 20, 0},
      {INPUT_KEY_LEFT, INPUT_KEY_LEFT, 5, PLAYER_DOUBLE_TAP_LEFT},
      {INPUT_KEY_RIGHT, INPUT_KEY_LEFT, 5, 0},
  };
  for (const row_t& row : rows) {
    p->combo_ring = input_combo_ring_t{};
    harness_ticks(30);
    harness_key(row.first, true);
    harness_ticks(1);
    EXPECT_EQ(p->double_tap, 0u);
    harness_key(row.first, false);
    harness_ticks(row.gap - 1);
    harness_key(row.second, true);
    harness_ticks(1);
    EXPECT_EQ(p->double_tap, row.result) << row.gap << " frames apart";
    harness_ticks(1);
    EXPECT_EQ(p->double_tap, 0u) << "only on the tick of the second press";
    harness_key(row.second, false);
    harness_ticks(1);
  }
}

TEST_F(PlayerInput, PadSlotAndItsWindow) {
  plug_pad();
  player_t* p = slot(0);
  harness_pad(pad, 1u << INPUT_BUTTON_A | 1u << INPUT_BUTTON_START, 0.9f, 0.0f);
  harness_ticks(1);
  EXPECT_TRUE(p->accept_pressed && p->pause_pressed && !p->back_pressed);
  EXPECT_TRUE(p->held[PLAYER_ACTION_A] && p->held[PLAYER_ACTION_RIGHT] && p->held_right_any);
  harness_ticks(1);
  EXPECT_FALSE(p->accept_pressed || p->pause_pressed);
  EXPECT_TRUE(p->held[PLAYER_ACTION_A]);

  // Out of the window's focus the pad reads nothing: everything held is released.
  harness_window_in_front(false);
  p->buffered_move = 9;
  harness_ticks(1);
  EXPECT_EQ(p->input, 0u);
  EXPECT_TRUE(p->released[PLAYER_ACTION_A] && p->released[PLAYER_ACTION_RIGHT]);
  EXPECT_FALSE(p->held[PLAYER_ACTION_A]);
  EXPECT_EQ(p->buffered_move, 0u);
  harness_window_in_front(true);
  harness_ticks(1);
  EXPECT_TRUE(p->pressed[PLAYER_ACTION_A]);

  // A slot without a device keeps what its last update left.
  p->device = PLAYER_DEVICE_NONE;
  harness_pad(pad, 0, 0, 0);
  harness_ticks(2);
  EXPECT_TRUE(p->pressed[PLAYER_ACTION_A] && p->held[PLAYER_ACTION_A]);
  EXPECT_EQ(p->input_prev, 0u);

  // An unplugged pad gives the word 0 and clears the control flags.
  p->device = 0;
  harness_pad(pad, 1u << INPUT_BUTTON_B, 0, 0);
  harness_ticks(1);
  EXPECT_TRUE(p->back_pressed);
  harness_pad_unplug(pad);
  pad = -1;
  harness_ticks(1);
  EXPECT_EQ(p->input, 0u);
  EXPECT_FALSE(p->back_pressed);
  EXPECT_TRUE(p->released[PLAYER_ACTION_B]);
}

TEST_F(PlayerInput, ComputerSlotsAndResetReadNothing) {
  player_t* p = slot(PLAYER_DEVICE_COMPUTER);
  harness_key(INPUT_KEY_SPACE, true);
  harness_ticks(1);
  EXPECT_EQ(p->input, 0u);
  EXPECT_FALSE(p->held[PLAYER_ACTION_A]);

  p->device = PLAYER_DEVICE_KEYBOARD;
  harness_key(INPUT_KEY_SPACE, false);
  harness_ticks(1);
  harness_key(INPUT_KEY_SPACE, true);
  harness_ticks(1);
  p->buffered_move = 3;
  player_input_reset(p);
  EXPECT_FALSE(p->held[PLAYER_ACTION_A] || p->pressed[PLAYER_ACTION_A] || p->accept_pressed);
  EXPECT_EQ(p->buffered_move, 0u);
  EXPECT_EQ(p->input, INPUT_WORD_A);  // the words stay for the next comparison

  // Without player input the game frame reads no slot.
  s_game.player_input_active = 0;
  harness_key(INPUT_KEY_SPACE, false);
  harness_ticks(1);
  EXPECT_EQ(p->input, INPUT_WORD_A);
}

}  // namespace
