// The action glyphs over the running game's input updates: which device's
// glyphs the fonts' aliases name after a key or a pad was used, with
// following on and off, and what each pad set aliases.
#include <gtest/gtest.h>

#include <vector>

#include "core/hash.h"
#include "draw/draw.h"
#include "harness.h"
#include "hud/action_glyphs.h"
#include "input/input.h"
#include "render2d/render2d.h"
#include "state/game_state.h"
#include "text/font.h"

namespace {

const u32 PAD_A = 1u << INPUT_BUTTON_A;

// The glyph a name draws in the hint font: its own, an alias's, or the fallback (id 127).
u32 glyph_of(const char* name) {
  return font_find_glyph_by_name(font_get(s_draw.renderer, 10), hash_name(name))->id;
}

bool draws(const char* name, const char* glyph) {
  return glyph_of(glyph) != 127 && glyph_of(name) == glyph_of(glyph);
}

// One input update as the platform loop runs it. The harness writes its pads
// into the snapshot after the input module's own update (and its callback),
// so the callback runs once more on the snapshot the tick saw.
void input_step() {
  harness_ticks(1);
  input_device_changed(&s_glyph_state);
}

class ActionGlyphs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    glyph_tracker_init();
    input_step();  // the pending registration: keyboard glyphs
  }
  void TearDown() override {
    for (u32 k = 0; k < INPUT_KEY_COUNT; ++k) harness_key(k, false);
    for (i32 pad : pads_) harness_pad_unplug(pad);
    action_glyphs_set_pad_set(GLYPH_SET_XBOX);
  }
  i32 plug() {
    const i32 pad = harness_pad_plug();
    EXPECT_GE(pad, 0);
    pads_.push_back(pad);
    return pad;
  }
  std::vector<i32> pads_;
};

TEST_F(ActionGlyphs, FollowTheDeviceUsedLast) {
  ASSERT_EQ(s_glyph_state.keyboard, 1);
  EXPECT_TRUE(draws("game_jump", "kb_space"));
  EXPECT_TRUE(draws("menu_accept", "kb_enter"));

  // A pad's button: the pad's glyphs at once.
  const i32 pad = plug();
  harness_pad(pad, PAD_A, 0, 0);
  input_step();
  EXPECT_EQ(s_glyph_state.keyboard, 0);
  EXPECT_TRUE(draws("game_jump", "xboxone_button_a"));
  EXPECT_EQ(s_glyph_state.any_pad_active, 1);

  // A key held while the pad stays active flips the device on every update.
  harness_key(INPUT_KEY_Z, true);
  input_step();
  for (i32 update = 0; update < 3; ++update) {
    const u8 before = s_glyph_state.keyboard;
    input_device_changed(&s_glyph_state);
    EXPECT_NE(s_glyph_state.keyboard, before) << update;
    EXPECT_TRUE(draws("game_super", s_glyph_state.keyboard ? "kb_z" : "xboxone_button_y")) << update;
  }
  harness_key(INPUT_KEY_Z, false);
  harness_pad(pad, 0, 0, 0);
  input_step();
  const u8 in_use = s_glyph_state.keyboard;
  input_step();
  EXPECT_EQ(s_glyph_state.keyboard, in_use) << "an idle pad and no key keep the device in use";

  // No pad connected: back to the keyboard without a key.
  harness_pad_unplug(pad);
  pads_.clear();
  input_step();
  EXPECT_EQ(s_glyph_state.keyboard, 1);
  EXPECT_TRUE(draws("game_jump", "kb_space"));
}

TEST_F(ActionGlyphs, WithoutFollowingTheAliasesWaitForARefresh) {
  plug();  // connected and idle
  glyph_tracker_reset_to_pad();  // a game started from the save slots
  input_step();
  EXPECT_TRUE(draws("menu_accept", "xboxone_button_a")) << "pad glyphs although the keyboard was used";
  harness_key(INPUT_KEY_Z, true);
  input_step();
  EXPECT_EQ(s_glyph_state.keyboard, 1) << "the device in use still switches";
  EXPECT_TRUE(draws("menu_accept", "xboxone_button_a")) << "the aliases stay";
  glyph_refresh_hold();  // the main menu
  s_glyph_state.refresh = 1;
  input_step();
  EXPECT_TRUE(draws("menu_accept", "kb_enter"));
}

TEST_F(ActionGlyphs, EachPadSetsAliases) {
  const struct {
    i32 set;
    const char* accept;
    const char* face_down;
    const char* dpad_up;
  } rows[] = {
      {GLYPH_SET_XBOX, "xboxone_button_a", "xboxone_button_a", "xboxone_dpad_up"},
      {GLYPH_SET_PLAYSTATION, "ps5_button_cross", "ps5_button_cross", "ps5_dpad_up"},
      {GLYPH_SET_SWITCH, "switch_button_a", "switch_button_b", "switch_dpad_up"},
  };
  const i32 pad = plug();
  harness_pad(pad, PAD_A, 0, 0);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.set);
    action_glyphs_set_pad_set(row.set);
    input_step();
    EXPECT_TRUE(draws("menu_accept", row.accept));
    EXPECT_TRUE(draws("gp_button_face_down", row.face_down));
    EXPECT_TRUE(draws("menu_up", row.dpad_up));
  }
  // The settings keep the set as its number: 0 Switch, 2 PlayStation, 3 Xbox.
  EXPECT_EQ(s_glyph_set, 0);
}

// A font that lacks a pad glyph keeps the fallback glyph for the tokens that
// would alias it; its other aliases work all the same.
TEST_F(ActionGlyphs, AFontWithoutPadGlyphs) {
  font_t* font = font_get(s_draw.renderer, 10);
  ASSERT_NE(font, nullptr);
  // Hide the glyph's name from the font's own table for this test.
  const u32 capacity = font->name_capacity;
  std::vector<u32> keys(font->name_keys, font->name_keys + capacity);
  for (u32 i = 0; i < capacity; ++i) {
    if (keys[i] == hash_name("xboxone_button_a")) font->name_keys[i] = 0xFFFFFFFFu;
  }
  const i32 pad = plug();
  harness_pad(pad, PAD_A, 0, 0);
  input_step();
  EXPECT_EQ(glyph_of("menu_accept"), 127u) << "no alias without its target";
  EXPECT_EQ(glyph_of("gp_button_face_down"), 127u);
  EXPECT_TRUE(draws("gp_button_face_right", "xboxone_button_b"));
  std::copy(keys.begin(), keys.end(), font->name_keys);
}

}  // namespace
