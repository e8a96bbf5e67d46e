// Props drawn by the game on OpenGL: a crate drawn whole, a mirrored crate, a
// flashing crate, a crate cut into its depth strips and a lifted pickup, with
// their shadows. The world queue is shown through the brawler's scene target
// with the camera at its reset values, so world x and screen row
// depth - height are game pixels.
#include <gtest/gtest.h>

#include "brawler_pictures.h"
#include "draw/draw_calls.h"
#include "prop_fixture.h"
#include "props/prop_hazards.h"
#include "save/settings.h"
#include "state/game_state.h"

namespace {

// The colour within 2 of (r, g, b) in each channel.
::testing::AssertionResult near(u32 c, u32 r, u32 g, u32 b) {
  const u32 want[3] = {r, g, b};
  for (u32 i = 0; i < 3; ++i) {
    i32 d = (i32)channel(c, i) - (i32)want[i];
    if (d < -2 || d > 2) return ::testing::AssertionFailure() << std::hex << "colour " << (c & 0xFFFFFF);
  }
  return ::testing::AssertionSuccess();
}

using PropsGl = BrawlerPictures;

TEST_F(PropsGl, CratesAPickupAndTheirShadows) {
  prop_t* whole = spawn_prop("crate_00", 100, 0, 150);
  whole->sliced = 0;
  prop_t* mirrored = spawn_prop("crate_00", 180, 0, 150, 1);
  mirrored->sliced = 0;
  prop_t* flashing = spawn_prop("crate_00", 260, 0, 150);
  flashing->sliced = 0;
  flashing->actor.flash_colour = 0xFFFFFFFF;
  prop_t* strips = spawn_prop("crate_00", 340, 0, 150);
  prop_t* pickup = spawn_prop("pickup_health_1", 420, 20, 150);

  (void)whole, (void)mirrored, (void)strips, (void)pickup;
  harness_ticks(1);  // the props' tick draws them and their shadows
  draw_rect_outline(2, 1, 60050, 0, 0, 480, 270, 1, 0xFF808080);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "props_crates_pickup");
  ASSERT_EQ(p.width, 960);

  // Each crate covers x - 20 to x + 20 and rows 110-150: the top face above
  // row 122, the front face below with the mark at its columns 6-13, rows 138-143.
  const u32 top[3] = {196, 150, 92}, front[3] = {150, 102, 52}, mark[3] = {30, 30, 120};
  for (f32 x : {100.0f, 340.0f}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(near(p.at_game(x, 115.5f), top[0], top[1], top[2]));
    EXPECT_TRUE(near(p.at_game(x, 130.5f), front[0], front[1], front[2]));
    EXPECT_TRUE(near(p.at_game(x - 10.5f, 140.5f), mark[0], mark[1], mark[2]));
    EXPECT_TRUE(near(p.at_game(x + 9.5f, 140.5f), front[0], front[1], front[2]));
    EXPECT_TRUE(near(p.at_game(x, 108.5f), 128, 128, 128)) << "the floor above the crate";
  }
  for (f32 y : {112.5f, 130.5f, 148.5f}) {
    EXPECT_TRUE(near(p.at_game(362.5f, y), 128, 128, 128)) << "nothing beside the strips at row " << y;
  }
  // The mirrored crate shows its mark on the right.
  EXPECT_TRUE(near(p.at_game(189.5f, 140.5f), mark[0], mark[1], mark[2]));
  EXPECT_TRUE(near(p.at_game(169.5f, 140.5f), front[0], front[1], front[2]));
  // The flash covers the crate's shape in white and nothing beyond it.
  EXPECT_TRUE(near(p.at_game(260, 130.5f), 255, 255, 255));
  EXPECT_TRUE(near(p.at_game(250, 140.5f), 255, 255, 255));
  EXPECT_TRUE(near(p.at_game(260, 108.5f), 128, 128, 128));
  // The pickup floats 20 high (rows 114-130) over its shadow (40 x 10 at 0.9,
  // rows 141-150): a red cross on white, then black at half opacity on the floor.
  EXPECT_TRUE(near(p.at_game(420, 122.5f), 220, 30, 30));
  EXPECT_TRUE(near(p.at_game(414, 116.5f), 250, 250, 250));
  EXPECT_TRUE(near(p.at_game(420, 146.5f), 64, 64, 64));
  EXPECT_TRUE(near(p.at_game(420, 135.5f), 128, 128, 128)) << "between the pickup and its shadow";
  EXPECT_TRUE(near(p.at_game(440.5f, 146.5f), 128, 128, 128)) << "beyond the shadow's scaled edge";
}

}  // namespace

namespace {

// A swingset on its first tick: its frame post, its blue upper and red lower
// chain links hanging from the anchors, and its seats.
TEST_F(PropsGl, TheSwingsetsFrameChainsAndSeats) {
  swingset_pool_clear();
  spawn_prop("swingset", 100, 0, 100);
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "props_swingset");
  ASSERT_EQ(p.width, 960);
  auto blue_ish = [](u32 c) { return blue(c) > 180 && red(c) < 90; };
  auto red_ish = [](u32 c) { return red(c) > 180 && green(c) < 90 && blue(c) < 90; };
  // Chain 0 hangs from (198, 125) on screen, its links drawn leftwards: 0 to 6 over rows 125-155, 7 to 11 over 160-180.
  EXPECT_GT(harness_picture_count(p, 190, 122, 205, 156, blue_ish), 10);
  EXPECT_EQ(harness_picture_count(p, 190, 122, 205, 156, red_ish), 0);
  EXPECT_GT(harness_picture_count(p, 190, 158, 205, 184, red_ish), 10);
  EXPECT_EQ(harness_picture_count(p, 190, 162, 205, 184, blue_ish), 0);
  // The front post (8 x 100 from the swingset's point) in its yellow.
  EXPECT_TRUE(near(p.at_game(104.5f, 150.5f), 200, 200, 60));
  // Seat 0 (30 x 6) under chain 0's last link, brown.
  auto seat = [](u32 c) { return red(c) > 140 && red(c) < 180 && green(c) > 85 && green(c) < 115 && blue(c) < 60; };
  EXPECT_GT(harness_picture_count(p, 175, 170, 225, 200, seat), 40);
}

}  // namespace
