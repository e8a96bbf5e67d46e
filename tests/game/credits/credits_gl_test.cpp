// Frames of the credits scroller and of a cutscene dialog on OpenGL: white
// text over what is behind it, where the lines and the dialog place it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "asset_writers/font_writer.h"
#include "credits/credits.h"
#include "cutscene/cutscene.h"
#include "harness.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "shell/crt.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

void dump(const harness_picture_t& p, const std::string& name) {
  if (const char* folder = getenv("ORRIN_TEST_PICTURES")) {
    font_writer_page_png((std::string(folder) + "/" + name + ".png").c_str(), p.width, p.height, p.pixels);
  }
}

bool bright(u32 c) { return (c & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c >> 16 & 0xFF) > 200; }
bool dark(u32 c) { return (c & 0xFF) < 40 && (c >> 8 & 0xFF) < 40 && (c >> 16 & 0xFF) < 40; }

// White pixels in the game-screen rectangle.
i32 bright_pixels(const harness_picture_t& p, f32 x0, f32 y0, f32 x1, f32 y1) {
  i32 n = 0;
  for (f32 y = y0; y < y1; y += 0.5f) {
    for (f32 x = x0; x < x1; x += 0.5f) n += bright(p.at_game(x, y));
  }
  return n;
}

class ScrollerGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_OPENGL));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(harness_ticks_until([] { return s_window_scale == 2; }));
    s_crt_setting = 0;
    crt_apply_preset(0);
    game_set_mode(GAME_MODE_COMBAT_TRAINING_PROMPT, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }
};

TEST_F(ScrollerGl, ACreditsFrameShowsItsLinesOverBlack) {
  credits_roll_start(nullptr);
  ASSERT_GT(s_credits->credits_loaded, 2);
  // The first line centred at y 135 after this frame's half-pixel step.
  s_credits->top = 135.5f - s_credits->credits_lines[0].y;
  credits_update(1.0f / 60.0f);
  harness_picture_t p = harness_draw_picture();
  dump(p, "credits_frame");
  EXPECT_TRUE(dark(p.at_game(20, 20))) << "the menu's credits cover the screen in black";
  EXPECT_GT(bright_pixels(p, 200, 135, 280, 160), 10) << "the first line's text about y 135";
  EXPECT_EQ(bright_pixels(p, 40, 135, 120, 160), 0) << "the line is centred";
}

TEST_F(ScrollerGl, ADialogMidTypewriterShowsOnlyItsFirstCharacters) {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_TUTORIAL, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  cutscene_start("cs_tutorial_intro", nullptr);
  // Step 0 only moves the camera: the first update goes on to the first dialog.
  cutscene_update();
  ASSERT_EQ(s_cutscene.step, 1);
  for (i32 i = 0; i < 3; ++i) cutscene_update();
  harness_picture_t p = harness_draw_picture();
  dump(p, "cutscene_dialog_typing");
  EXPECT_FALSE(s_cutscene.text_complete);
  EXPECT_GT(bright_pixels(p, 60, 208, 110, 230), 5) << "the first characters at the box's text corner";
  EXPECT_EQ(bright_pixels(p, 200, 208, 420, 230), 0) << "the rest of the text is not typed yet";
}

}  // namespace
