// Frames of the credits scroller and of a cutscene dialog on OpenGL: white
// text over what is behind it, where the lines and the dialog place it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "asset_writers/font_writer.h"
#include "credits/credits.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_draw.h"
#include "cutscene/cutscene_json.h"
#include "draw/draw_calls.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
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

// The tutorial's opening cutscene a few frames into its first dialog, run by
// the game's own frames so that each picture holds one frame's drawing.
class CutsceneGl : public ScrollerGl {
 protected:
  void SetUp() override {
    ScrollerGl::SetUp();
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
    harness_ticks(2);
  }
};

TEST_F(CutsceneGl, ADialogMidTypewriterShowsItsFrameBothPortraitsAndTheFirstCharacters) {
  cutscene_start("cs_tutorial_intro", nullptr);
  // Step 0 only moves the camera: the first update goes on to the first dialog.
  harness_ticks(1);
  ASSERT_EQ(s_cutscene.step, 1);
  harness_ticks(40);
  harness_picture_t p = harness_draw_picture();
  dump(p, "cutscene_dialog_typing");
  EXPECT_FALSE(s_cutscene.text_complete);
  // Two lines of text: the box is 57 pixels high, its top at y 201.
  auto panel = [](u32 c) { return !bright(c) && (c >> 16 & 0xFF) > (c & 0xFF) + 20; };
  EXPECT_TRUE(bright(p.at_game(200, 202))) << "the frame's light top edge";
  EXPECT_TRUE(panel(p.at_game(300, 220))) << "the dark blue panel inside";
  EXPECT_GT(bright_pixels(p, 60, 226, 360, 242), 20) << "the first line at the box's text corner";
  EXPECT_EQ(bright_pixels(p, 100, 244, 380, 252), 0) << "the second line is not typed yet";
  // The speaking left portrait slides in from the lower left in white, the
  // listening right one stays grey, part hidden below the screen.
  EXPECT_NE(p.at_game(30, 200), p.at_game(2, 10)) << "the left portrait";
  EXPECT_NE(p.at_game(470, 250), p.at_game(470, 10)) << "the right portrait";
}

TEST_F(CutsceneGl, EpisodeTitleBandsSlideOffInPhaseOne) {
  cutscene_start("cs_test_steps", nullptr);
  while (s_cutscene.active && !s_cutscene.episode_title) {
    s_cutscene.text_complete = 1;
    cutscene_advance();
  }
  ASSERT_TRUE(s_cutscene.episode_title);
  s_cutscene.step_timer = 269;  // half way through phase 1: the bands have moved 15 pixels
  harness_ticks(1);
  ASSERT_EQ(s_cutscene.episode_phase, 1);
  harness_picture_t p = harness_draw_picture();
  dump(p, "cutscene_episode_title");
  // Colours with red in the low byte: the light band 0xFFA61761, the dark one 0xFF531133.
  auto light_band = [](u32 c) { return (c & 0xFF) > 0x50 && (c & 0xFF) < 0x70 && (c >> 16 & 0xFF) > 0x90; };
  auto dark_band = [](u32 c) { return (c & 0xFF) > 0x28 && (c & 0xFF) < 0x40 && (c >> 16 & 0xFF) > 0x48; };
  EXPECT_TRUE(dark_band(p.at_game(240, 5))) << "the dark band over the light one at the top";
  EXPECT_TRUE(light_band(p.at_game(240, 25))) << "the light band's lower edge, 15 pixels up";
  EXPECT_FALSE(light_band(p.at_game(240, 40)) || dark_band(p.at_game(240, 40))) << "below both bands";
  EXPECT_TRUE(dark_band(p.at_game(240, 266))) << "the bottom bands";
  EXPECT_GT(bright_pixels(p, 180, 108, 300, 128), 5) << "the header";
  EXPECT_GT(bright_pixels(p, 140, 166, 340, 186), 5) << "the location line";
}

TEST_F(CutsceneGl, ABubblePointsAtTheSpeakingHero) {
  // The red hero stands at the screen's centre: the speaker of "dialog_pellam".
  s_players[0].joined = 1, s_players[0].device = PLAYER_DEVICE_KEYBOARD, s_players[0].colour = HERO_RED;
  s_players[0].health = 100.0f;
  hero_t* hero = hero_spawn(0, camera_x(), 0.0f, 220.0f, 0, 0);
  ASSERT_NE(hero, nullptr);
  harness_ticks(90);
  // A passive cutscene leaves the world running, so the world queue that holds the bubble is drawn.
  cutscene_start("cs_test_bubble", nullptr);
  ASSERT_TRUE(s_cutscene.active);
  ASSERT_TRUE(s_cutscene.passive);
  const f32 anchor_x = s_cutscene.portraits[0].pos[0], anchor_y = s_cutscene.portraits[0].pos[1];
  ASSERT_GT(anchor_y, 0.0f) << "the red hero's speech anchor";
  s_cutscene.text_complete = 1;
  harness_ticks(1);
  draw_rect_outline(1, 1, 100, 0, 0, 480, 270, 1, 0xFF808080);  // a grey floor behind the world
  harness_picture_t p = harness_draw_picture();
  dump(p, "cutscene_bubble");
  // The world queue is drawn with the camera: screen x = world x - camera x + 240.
  const f32 sx = anchor_x - camera_x() + 240.0f;
  // The bubble's top left is 100 pixels left of the anchor, its bottom the pointer's height above it.
  EXPECT_TRUE(dark(p.at_game(sx - 40, anchor_y - 20))) << "the dark bubble over the hero";
  EXPECT_TRUE(dark(p.at_game(sx + 2, anchor_y - 6))) << "the pointer just above the anchor";
  EXPECT_FALSE(dark(p.at_game(sx - 120, anchor_y - 20))) << "the floor left of the bubble";
  EXPECT_GT(bright_pixels(p, sx - 90, anchor_y - 40, sx + 50, anchor_y - 12), 10) << "the typed text";
}

}  // namespace
