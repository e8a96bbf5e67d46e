// The screen transitions on OpenGL, one picture per style at its middle
// frame: the picture of the mode being left is blue, the picture of the
// brawler stage being entered is red, so each pixel tells which one shows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "level/level_ids.h"
#include "harness.h"
#include "draw/draw_calls.h"
#include "shell/crt.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

const u32 RED = 0xFF0000FF, BLUE = 0xFFFF0000, GREEN = 0xFF00FF00, WHITE = 0xFFFFFFFF;
const u32 MENU_QUEUE = 5, WORLD_QUEUE = 2;  // into render targets 3 and 1; the stage's own pictures lie behind


class TransitionGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    game_set_mode(GAME_MODE_COMBAT_TRAINING_PROMPT, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }

  // Runs the transition to frame f, then draws both pictures over everything
  // else and takes the window's picture.
  harness_picture_t at_frame(u32 style, i32 frames, i32 f, void (*world)() = nullptr) {
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, style, frames);
    harness_ticks((u32)f + 1);
    draw_rect_outline(MENU_QUEUE, MATERIAL_SPRITE_ALPHA, 0, 0, 0, 480, 270, 1, BLUE);
    if (world) {
      world();
    } else {
      draw_rect_outline(WORLD_QUEUE, MATERIAL_SPRITE_ALPHA, 0, 0, 0, 480, 270, 1, RED);
    }
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, "transition_style_" + std::to_string(style) + "_frame_" + std::to_string(f));
    return p;
  }
};

bool is(u32 pixel, u32 colour) {
  for (u32 i = 0; i < 3; ++i) {
    i32 d = (i32)channel(pixel, i) - (i32)channel(colour, i);
    if (d < -8 || d > 8) return false;
  }
  return true;
}

// The share of game pixels (sampled every 4th) that show `colour`.
f32 share(const harness_picture_t& p, u32 colour) {
  u32 hits = 0, all = 0;
  for (i32 y = 1; y < 270; y += 4) {
    for (i32 x = 1; x < 480; x += 4, ++all) hits += is(p.at_game((f32)x, (f32)y), colour);
  }
  return (f32)hits / (f32)all;
}

TEST_F(TransitionGl, FadeDarkensTheOldPictureToBlackAtTheSwap) {
  harness_picture_t quarter = at_frame(TRANSITION_FADE, 60, 15);
  u32 c = quarter.at_game(240, 135);
  EXPECT_EQ(channel(c, 0), 0u) << std::hex << c;
  EXPECT_NEAR((i32)channel(c, 2), 128, 6) << "the old picture under a black of alpha 127";
}

TEST_F(TransitionGl, FadeIsBlackAtItsMiddle) {
  harness_picture_t p = at_frame(TRANSITION_FADE, 60, 30);
  EXPECT_GT(share(p, 0xFF000000), 0.99f);
}

TEST_F(TransitionGl, CutShowsTheNewPictureAtOnce) {
  harness_picture_t p = at_frame(TRANSITION_INSTANT, 60, 0);
  EXPECT_GT(share(p, RED), 0.99f);
}

TEST_F(TransitionGl, PixelateShowsBlocksOfTwentyAtItsMiddle) {
  // A fine pattern in the new picture: red with green squares of 3 on a grid of 7.
  harness_picture_t p = at_frame(TRANSITION_PIXELATE, 60, 30, [] {
    draw_rect_outline(WORLD_QUEUE, MATERIAL_SPRITE_ALPHA, 1, 0, 0, 480, 270, 1, RED);
    for (i32 y = 0; y < 270; y += 7) {
      for (i32 x = 0; x < 480; x += 7) draw_rect_outline(WORLD_QUEUE, MATERIAL_SPRITE_ALPHA, 0, (f32)x, (f32)y, 3, 3, 1, GREEN);
    }
  });
  // Each block of 20 game pixels (40 window pixels) is one colour.
  u32 uneven = 0;
  for (i32 by = 0; by < 13; ++by) {
    for (i32 bx = 0; bx < 24; ++bx) {
      u32 first = p.at(bx * 40 + 2, by * 40 + 2) & 0xFFFFFF;
      for (i32 y = 2; y < 38; y += 5) {
        for (i32 x = 2; x < 38; x += 5) uneven += (p.at(bx * 40 + x, by * 40 + y) & 0xFFFFFF) != first;
      }
    }
  }
  EXPECT_EQ(uneven, 0u);
}

TEST_F(TransitionGl, WavyPushesRowsAtItsMiddle) {
  auto halves = [] {
    draw_rect_outline(WORLD_QUEUE, MATERIAL_SPRITE_ALPHA, 0, 0, 0, 240, 270, 1, RED);
    draw_rect_outline(WORLD_QUEUE, MATERIAL_SPRITE_ALPHA, 0, 240, 0, 240, 270, 1, GREEN);
  };
  harness_picture_t plain = at_frame(TRANSITION_INSTANT, 0, 0, halves);
  game_set_mode(GAME_MODE_COMBAT_TRAINING_PROMPT, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  harness_picture_t wavy = at_frame(TRANSITION_WAVY, 60, 30, halves);
  // Away from the edge both pictures agree; along it the rows moved.
  u32 moved = 0, flat = 0;
  for (i32 y = 0; y < wavy.height; ++y) {
    for (i32 x = 0; x < wavy.width; ++x) {
      bool differs = (wavy.at(x, y) & 0xFFFFFF) != (plain.at(x, y) & 0xFFFFFF);
      if (x > 470 && x < 490) {
        moved += differs;
      } else if (x > 20 && x < 940 && (x < 440 || x > 520)) {
        flat += differs;
      }
    }
  }
  EXPECT_GT(moved, 100u);
  EXPECT_EQ(flat, 0u);
}

TEST_F(TransitionGl, CrossFadeMixesBothPicturesEvenly) {
  harness_picture_t p = at_frame(TRANSITION_CROSS_FADE, 60, 30);
  u32 c = p.at_game(100, 100);
  EXPECT_NEAR((i32)channel(c, 0), 127, 8) << std::hex << c;
  EXPECT_NEAR((i32)channel(c, 2), 128, 8) << std::hex << c;
  EXPECT_EQ(c, p.at_game(400, 250));
}

TEST_F(TransitionGl, StarAndBoltGrowFromTheCentre) {
  for (u32 style : {TRANSITION_STAR, TRANSITION_BOLT}) {
    harness_picture_t p = at_frame(style, 60, 30);
    EXPECT_TRUE(is(p.at_game(240, 135), RED)) << style;
    f32 red = share(p, RED), blue = share(p, BLUE);
    EXPECT_GT(red, 0.15f) << style;
    EXPECT_GT(blue, 0.05f) << style;
    EXPECT_GT(red + blue, 0.9f) << style << ": the mask is white or empty";
    harness_ticks(31);  // the rest of the transition
    ASSERT_FALSE(s_game.transition_active);
    game_set_mode(GAME_MODE_COMBAT_TRAINING_PROMPT, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }
}

TEST_F(TransitionGl, WaveCoversFromTheBottom) {
  harness_picture_t p = at_frame(TRANSITION_WAVE, 60, 30);  // slid up 215 pixels
  for (f32 x : {10.0f, 240.0f, 470.0f}) {
    EXPECT_TRUE(is(p.at_game(x, 30), BLUE)) << x;
    EXPECT_TRUE(is(p.at_game(x, 110), RED)) << x;
    EXPECT_TRUE(is(p.at_game(x, 260), RED)) << x;
  }
}

TEST_F(TransitionGl, SquaresFillColumnByColumn) {
  harness_picture_t p = at_frame(TRANSITION_SQUARES, 60, 30);  // t = 0.5
  for (f32 y : {5.0f, 135.0f, 265.0f}) {
    EXPECT_TRUE(is(p.at_game(20, y), RED)) << y;
    EXPECT_TRUE(is(p.at_game(265, y), RED)) << "column 8 is full";
    EXPECT_TRUE(is(p.at_game(273, y), BLUE)) << "column 9 is half grown";
    EXPECT_TRUE(is(p.at_game(285, y), RED)) << "column 9 is half grown";
    EXPECT_TRUE(is(p.at_game(296, y), BLUE)) << "column 9 is half grown";
    EXPECT_TRUE(is(p.at_game(400, y), BLUE)) << "columns 10 to 15 are empty";
  }
}

}  // namespace
