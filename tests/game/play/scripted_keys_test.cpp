// The keys the scripted player presses in a real program's run give the game
// the input word its pad buttons give in the harness's runs: each key read as
// the keyboard hero's, each button as a pad's.
#include <gtest/gtest.h>

#include "harness.h"
#include "players/players.h"
#include "scripted_keys.h"

namespace {

TEST(ScriptedKeys, EachButtonsKeyGivesTheWordThatTheButtonGives) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  const i32 pad = harness_pad_plug();
  ASSERT_GE(pad, 0);
  for (const scripted_key_t& k : k_scripted_keys) {
    harness_key(k.key, true);
    harness_pad(pad, k.button, 0.0f, 0.0f);
    harness_ticks(1);
    const u32 from_pad = input_word_from_pad(input_pad_index_of_port(s_input->pads[pad].activity_slot));
    EXPECT_EQ(input_word_from_keyboard() & INPUT_WORD_PAD_BUTTONS, k.button) << "key " << k.key;
    EXPECT_EQ(from_pad, k.button) << "key " << k.key;
    harness_key(k.key, false);
    harness_pad(pad, 0, 0.0f, 0.0f);
    harness_ticks(1);
    EXPECT_EQ(input_word_from_keyboard(), 0u);
  }
  harness_pad_unplug(pad);
}

}  // namespace
