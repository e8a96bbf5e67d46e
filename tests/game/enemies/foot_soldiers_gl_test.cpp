// The football grell's edge warnings and the time grell's warp shimmer, drawn
// by the game on OpenGL. The camera stands at its reset values, so world x and
// screen row depth - height are game pixels.
#include <gtest/gtest.h>

#include "brawler_pictures.h"
#include "enemy_fixture.h"
#include "level/camera.h"

namespace {

class FootSoldiersGl : public BrawlerPictures {
 protected:
  void SetUp() override {
    BrawlerPictures::SetUp();
    s_game.frame = 1;
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
  }
  static bool warm(u32 c) { return red(c) > 200 && blue(c) < 140 && green(c) > 100; }  // the yellow or orange sign
  static bool figure(u32 c) { return green(c) > red(c) + 80; }
};

enemy_t* football(f32 x, bool facing_left) {
  enemy_spawn_t s = {};
  s.position = vec3{x, 0.0f, 200.0f};
  s.type = 11;
  s.spawn_state = ENEMY_RUN;
  s.encounter = -1;
  s.facing = facing_left;
  return (enemy_t*)entity_from_handle(enemy_spawn(&s));
}

TEST_F(FootSoldiersGl, TheWarningShowsAtEachEdgeAFootballGrellComesFrom) {
  football(600, true);
  football(-100, false);
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "football_warnings");
  ASSERT_EQ(p.width, 960);
  // The signs 190 px either side of the centre, half-way down the view; nothing between them.
  EXPECT_GT(harness_picture_count(p, 38, 123, 62, 147, warm), 150);
  EXPECT_GT(harness_picture_count(p, 418, 123, 442, 147, warm), 150);
  EXPECT_EQ(harness_picture_count(p, 100, 110, 380, 160, warm), 0);
}

TEST_F(FootSoldiersGl, NoWarningForAGrellInsideTheView) {
  football(300, true);
  harness_picture_t p = step_and_draw();
  EXPECT_EQ(harness_picture_count(p, 38, 123, 62, 147, warm), 0);
  EXPECT_EQ(harness_picture_count(p, 418, 123, 442, 147, warm), 0);
}

TEST_F(FootSoldiersGl, TheTimeGrellsShimmerShiftsItsRowsApart) {
  enemy_t* e = enemy_fixture_spawn(12, 240, 200);
  e->actor.pos = vec3{240.0f, 0.0f, 200.0f};
  e->phase = 1;  // lingering: the shimmer stays as set
  e->cooldown[2] = 100;
  e->actor.interlace = 0.0f;
  harness_picture_t still = step_and_draw();
  const i32 still_beside = harness_picture_count(still, 256, 140, 290, 200, figure);
  const i32 still_body = harness_picture_count(still, 230, 140, 254, 200, figure);
  EXPECT_GT(still_body, 150);
  EXPECT_EQ(still_beside, 0);

  e->actor.interlace = 24.0f;
  harness_picture_t shimmer = step_and_draw();
  harness_picture_dump(shimmer, "time_grell_shimmer");
  // Half the rows stand 24 px to the right, half 24 px to the left.
  const i32 right = harness_picture_count(shimmer, 256, 140, 290, 200, figure);
  const i32 left = harness_picture_count(shimmer, 190, 140, 224, 200, figure);
  EXPECT_GT(right, still_body / 4);
  EXPECT_GT(left, still_body / 4);
  bool alternate = false;
  for (i32 y = 150; y < 190 && !alternate; ++y) {
    alternate = harness_picture_count(shimmer, 256, y, 290, y + 1, figure) > 0 &&
                harness_picture_count(shimmer, 256, y + 1, 290, y + 2, figure) == 0;
  }
  EXPECT_TRUE(alternate);
}

}  // namespace
