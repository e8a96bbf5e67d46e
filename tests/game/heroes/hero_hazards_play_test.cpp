// What the stage does to a hero, played through the real game on the fixture
// stage: a hazard he walks into knocks him down and spares him a while; the
// ice that takes his last point breaks and lifts him out of it.
#include "hero_fixture.h"
#include "input/input.h"
#include "props/props.h"
#include "shell/game_mode.h"

namespace {

class HeroHazards : public KeyboardHeroStage {};

TEST_F(HeroHazards, AHazardWalkedIntoKnocksTheHeroDownAndSparesHimSixtyTicks) {
  actor_t* a = &hero->actor;
  const entity_handle_t tires =
      prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "tires", vec3{a->pos.x + 40.0f, 0.0f, a->pos.z - 4.0f}, 0);  // its floor about the hero's feet
  ASSERT_NE(tires, 0u);
  prop_t* p = (prop_t*)entity_from_handle(tires);
  ASSERT_TRUE(p->deals_damage);
  p->only_when_airborne = 0;  // a hazard on the floor
  harness_key(INPUT_KEY_RIGHT, true);
  i32 t = 0;
  for (; t < 120 && hero->state != HERO_STATE_KNOCKDOWN; ++t) harness_ticks(1);
  harness_key(INPUT_KEY_RIGHT, false);
  ASSERT_EQ(hero->state, HERO_STATE_KNOCKDOWN) << "walked into the tires";
  EXPECT_EQ(a->invuln_timer, 60);
  const f32 health = player_get_health(0);
  EXPECT_LT(health, 100.0f);
  harness_ticks(59);
  EXPECT_EQ(player_get_health(0), health) << "no hit lands in the grace";
}

// The ice takes 2 health at once; with 2 left that is the last point.
TEST_F(HeroHazards, TheIceThatTakesTheLastPointBreaksAndLiftsTheHero) {
  actor_t* a = &hero->actor;
  player_set_health(0, 2.0f);
  hero_set_state(hero, HERO_STATE_FROZEN, true);  // as the sea witch's breath leaves him
  ASSERT_EQ(a->pos.y, 0.0f);
  harness_ticks(1);
  EXPECT_EQ(player_get_health(0), 0.0f);
  EXPECT_EQ(hero->state, HERO_STATE_KNOCKDOWN);
  EXPECT_EQ(a->pos.y, 20.0f);
  EXPECT_EQ(hero->struggle, 0.0f);
}

}  // namespace
