// The frame's composition on OpenGL: the menu picture (a pentagon and a ring
// the test records into the menus' queue after the tick) through target 6
// onto the letterboxed window, plainly, through the CRT chain, and under a
// pixelating transition.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "draw/draw_calls.h"
#include "harness.h"
#include "shell/crt.h"
#include "state/game_state.h"

namespace {

// One tick, then the shapes into queue 5 (the menus' picture, render target 3).
void tick_with_shapes() {
  harness_ticks(1);
  draw_polygon_ring(5, 1, 10, 300, 70, 32, 6, 8, 0xFF20A0FF, 0xFF20A0FF, 6, 6);
  draw_polygon_filled(5, 1, 10, 380, 70, 24, 5, 0xFF3040E0);
}

class ComposeGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    harness_ticks(2);
  }
};

TEST_F(ComposeGl, CrtOffShowsTheMenuPicturePointSampled) {
  tick_with_shapes();
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "compose_crt_off");
  ASSERT_EQ(p.width, 960);
  ASSERT_EQ(p.height, 540);
  // The pentagon's centre and the ring's top edge, in their own colours: each
  // game pixel is a 2 x 2 block of the window.
  EXPECT_EQ(p.at_game(380, 72) & 0xFFFFFF, 0x3040E0u);
  EXPECT_EQ(p.at_game(300, 42) & 0xFFFFFF, 0x20A0FFu);
  EXPECT_EQ(p.at(760, 144), p.at(761, 145));
}

TEST_F(ComposeGl, CrtOnRunsTheChain) {
  tick_with_shapes();
  harness_picture_t plain = harness_draw_picture();
  s_crt_setting = 1;
  crt_apply_preset(1);
  tick_with_shapes();
  harness_picture_t crt = harness_draw_picture();
  harness_picture_dump(crt, "compose_crt_on");
  u32 differing = 0;
  for (size_t i = 0; i < crt.pixels.size(); ++i) differing += (crt.pixels[i] & 0xFFFFFF) != (plain.pixels[i] & 0xFFFFFF);
  EXPECT_GT(differing, crt.pixels.size() / 4) << "the CRT look changes most of the picture";
  // The picture is still there: the pentagon stays red.
  u32 c = crt.at_game(380, 72);
  EXPECT_GT(channel(c, 0), channel(c, 2) + 80) << std::hex << c;
  s_crt_setting = 0;
  crt_apply_preset(0);
}

TEST_F(ComposeGl, APixelatingTransitionShowsBlocks) {
  s_game.transition_active = 1;
  s_game.transition_style = 1;
  s_game.scene_target = 3;
  s_game.prev_scene_target = 3;
  tick_with_shapes();
  s_game.transition_active = 1;  // the stand-in transition never ends one
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "compose_pixelate");
  s_game.transition_active = 0;
  // Blocks of 10 game pixels (20 window pixels) are each one colour.
  u32 uneven = 0;
  for (i32 by = 0; by < 27; ++by) {
    for (i32 bx = 0; bx < 48; ++bx) {
      u32 first = p.at(bx * 20 + 1, by * 20 + 1) & 0xFFFFFF;
      for (i32 y = 1; y < 19; y += 3) {
        for (i32 x = 1; x < 19; x += 3) uneven += (p.at(bx * 20 + x, by * 20 + y) & 0xFFFFFF) != first;
      }
    }
  }
  EXPECT_EQ(uneven, 0u);
}

}  // namespace
