// The subway level on OpenGL: the inside of the car in front of the running
// train with its doors shut, then the stopped train with the doors open onto
// the station's car that has come to rest at the view's left edge.
#include <gtest/gtest.h>

#include "props/subway.h"
#include "subway_stage.h"

namespace {

::testing::AssertionResult near(u32 c, u32 r, u32 g, u32 b) {
  const u32 want[3] = {r, g, b};
  for (u32 i = 0; i < 3; ++i) {
    const i32 d = (i32)channel(c, i) - (i32)want[i];
    if (d < -3 || d > 3) return ::testing::AssertionFailure() << std::hex << "colour " << (c & 0xFFFFFF);
  }
  return ::testing::AssertionSuccess();
}

TEST(SubwayGl, TheRunningTrainsShutDoorsAndTheStoppedTrainsOpenOnes) {
  ASSERT_TRUE(harness_start_pictures());
  subway_enter();
  u32 t = 0;
  while (t < 61) subway_fight_tick(t++);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "subway_running");
  ASSERT_EQ(p.width, 960);
  EXPECT_TRUE(near(p.at_game(170.5f, 120.5f), 120, 126, 140)) << "the car's inside wall";
  EXPECT_TRUE(near(p.at_game(440.5f, 255.5f), 70, 72, 84)) << "the car's floor";
  EXPECT_TRUE(near(p.at_game(100.5f, 60.5f), 176, 186, 200)) << "the left door shut";
  EXPECT_TRUE(near(p.at_game(340.5f, 60.5f), 176, 186, 200)) << "the right door shut";
  EXPECT_TRUE(near(p.at_game(119.5f, 60.5f), 60, 64, 72)) << "where its leaves meet";

  while (s_subway.state != SUBWAY_STOPPED && t < 3000) subway_fight_tick(t++);
  ASSERT_EQ(s_subway.state, SUBWAY_STOPPED);
  for (u32 i = 0; i < 60; ++i) subway_fight_tick(t++);
  ASSERT_EQ(s_subway.state, SUBWAY_STOPPED);
  p = harness_draw_picture();
  harness_picture_dump(p, "subway_stopped");
  EXPECT_TRUE(near(p.at_game(170.5f, 120.5f), 120, 126, 140)) << "the car's inside wall";
  EXPECT_TRUE(near(p.at_game(100.5f, 60.5f), 160, 168, 176)) << "the station's car through the open left door";
  EXPECT_TRUE(near(p.at_game(100.5f, 114.5f), 200, 60, 50)) << "its stripe";
  EXPECT_TRUE(near(p.at_game(340.5f, 60.5f), 160, 168, 176)) << "and through the right door";
  EXPECT_TRUE(near(p.at_game(200.5f, 70.5f), 190, 196, 204)) << "the station's doors through the middle window";
}

}  // namespace
