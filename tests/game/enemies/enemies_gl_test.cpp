// Patrollers drawn by the game on OpenGL: one knocked down on the floor and
// one grabbing a hero. The camera stands at its reset values, so world x and
// screen row depth - height are game pixels.
#include <gtest/gtest.h>

#include "brawler_pictures.h"
#include "draw/draw_calls.h"
#include "enemy_fixture.h"

namespace {

class EnemiesGl : public BrawlerPictures {
 protected:
  void SetUp() override {
    BrawlerPictures::SetUp();
    s_game.frame = 1;
  }
};

TEST_F(EnemiesGl, APatrollerKnockedDownAndOneGrabbingAHero) {
  enemy_t* down = enemy_fixture_spawn(0, 150, 200);
  enemy_set_state(down, ENEMY_KNOCKDOWN);
  down->actor.vel = vec3{0, 0, 0};
  actor_set_tick(&down->actor, 14);  // the lying frame (ticks 12 to 23)

  hero_t* h = place_hero(HERO_RED, 312, 200);
  enemy_t* grabber = enemy_fixture_spawn(0, 300, 200);
  grabber->actor.related = actor_entity(&h->actor);
  enemy_set_state(grabber, ENEMY_GRAB);
  actor_set_tick(&grabber->actor, 6);  // the holding frame

  harness_ticks(1);
  draw_rect_outline(2, 1, 60050, 0, 0, 480, 270, 1, 0xFF808080);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "enemies_down_and_grabbing");
  ASSERT_EQ(p.width, 960);
  EXPECT_EQ(down->state, ENEMY_KNOCKDOWN);
  EXPECT_EQ(grabber->state, ENEMY_GRAB);

  // The lying patroller: its green shirt along the floor, nothing standing above it.
  u32 lying = p.at_game(150, 196);
  EXPECT_GT(green(lying), red(lying) + 80) << std::hex << lying;
  EXPECT_EQ(p.at_game(150, 165) & 0xFFFFFF, 0x808080u);

  // The grabbing patroller's shirt, and the held hero's red one at its hands.
  u32 shirt = p.at_game(297, 165);
  EXPECT_GT(green(shirt), red(shirt) + 80) << std::hex << shirt;
  u32 held = p.at_game(h->actor.pos.x + 2, 165);
  EXPECT_GT(red(held), 200u) << std::hex << held;
  EXPECT_LT(green(held), 60u) << std::hex << held;
}

}  // namespace
