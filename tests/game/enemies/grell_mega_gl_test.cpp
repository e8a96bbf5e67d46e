// A mega grell drawn by the game on OpenGL holding a hero, its front layer
// over the held hero. The camera stands at its reset values, so world x and
// screen row depth - height are game pixels.
#include <gtest/gtest.h>

#include "brawler_pictures.h"
#include "enemy_fixture.h"

namespace {

using MegaGl = BrawlerPictures;

TEST_F(MegaGl, AMegaHoldingAHeroDrawsItsFrontLayerOverHim) {
  s_game.frame = 1;
  hero_t* h = place_hero(HERO_RED, 212, 201);
  enemy_t* mega = enemy_fixture_spawn(8, 200, 200);
  mega->actor.related = actor_entity(&h->actor);
  enemy_set_state(mega, ENEMY_GRAB_HOLD);
  mega->carried = actor_entity(&h->actor);
  h->actor.related = enemy_entity(mega);  // as the seizure before the pummel leaves him
  hero_set_state(h, HERO_STATE_STUN, true);
  ASSERT_EQ(mega->actor.overlay_anim, anim_find("grell_mega_grab_hold_front"));

  harness_picture_t with_front = step_and_draw();
  harness_picture_dump(with_front, "mega_holding_hero");
  ASSERT_EQ(mega->state, ENEMY_GRAB_HOLD);
  ASSERT_EQ(h->state, HERO_STATE_STUN);
  // The held hero lies at the mega's hands, in front of it: a point of his red shirt.
  const f32 x = h->actor.pos.x - 2, row = h->actor.pos.z - 4;
  EXPECT_GT(h->actor.pos.x, mega->actor.pos.x);

  // The front layer, the mega's grey arms low across him, covers the shirt...
  u32 covered = with_front.at_game(x, row);
  EXPECT_LT(red(covered), green(covered) + 40) << std::hex << covered;
  EXPECT_GT(green(covered), 40u) << std::hex << covered;

  // ...which shows red without it.
  mega->actor.overlay_anim = -1;
  harness_picture_t without = step_and_draw();
  u32 shirt = without.at_game(x, row);
  EXPECT_GT(red(shirt), 200u) << std::hex << shirt;
  EXPECT_LT(green(shirt), 60u) << std::hex << shirt;
}

}  // namespace
