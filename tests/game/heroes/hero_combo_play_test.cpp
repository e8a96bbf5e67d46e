// A hero's blows through the real game on the fixture stage, the keys held
// as a player holds them: a standing combo of four on a patroller that each
// blow pushes back, through the placeholder hit and body boxes; and a coin
// picked up in the middle of a long combo, worth its points as they stand.
#include "../enemies/enemy_fixture.h"
#include "hero_fixture.h"
#include "input/input.h"
#include "props/props.h"
#include "shell/game_mode.h"

namespace {

const u32 KEY_ATTACK = INPUT_KEY_A + ('c' - 'a');

class HeroCombo : public KeyboardHeroStage {};

// The patroller stands where grells line up on the hero and takes the blows
// without fighting back; it has health for all of them.
TEST_F(HeroCombo, AStandingComboOfFourLandsOnAPatrollerItPushesBack) {
  actor_t* a = &hero->actor;
  ASSERT_EQ(a->facing, 0);
  enemy_t* e = enemy_fixture_spawn(0, a->pos.x + 45.0f, a->pos.z);
  ASSERT_NE(e, nullptr);
  e->controls.device = PLAYER_DEVICE_NONE;
  e->actor.facing = 1;
  e->health = e->max_health = 100.0f;

  i32 deepest = HERO_STATE_IDLE;
  for (i32 press = 0; press < 24 && deepest < HERO_STATE_COMBO_4; ++press) {
    harness_key(KEY_ATTACK, true);
    harness_ticks(1);
    harness_key(KEY_ATTACK, false);
    for (i32 t = 0; t < 5; ++t) {
      if (hero->state >= HERO_STATE_COMBO_1 && hero->state <= HERO_STATE_COMBO_5 && hero->state > deepest) {
        deepest = hero->state;
      }
      harness_ticks(1);
    }
  }
  EXPECT_GE(deepest, HERO_STATE_COMBO_4);
  EXPECT_GE(e->hits_taken, 4);
  EXPECT_GE(hero->combo, 4u);
  EXPECT_GT(e->actor.pos.x - a->pos.x, 30.0f) << "struck from beyond a 24 px reach";
}

TEST_F(HeroCombo, ACoinPickedUpInALongComboIsWorthItsPoints) {
  actor_t* a = &hero->actor;
  const entity_handle_t coin = prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, "pickup_glintcoin",
                                          vec3{a->pos.x + 30.0f, 0.0f, a->pos.z}, 0);
  ASSERT_NE(coin, 0u);
  harness_ticks(50);  // a pickup is taken from its 45th tick on
  hero->combo = 30;   // a combo that doubles what a blow scores
  hero->combo_timer = 300;
  const u32 score = s_players[0].score_total;
  harness_key(INPUT_KEY_RIGHT, true);
  for (i32 t = 0; t < 60 && entity_from_handle(coin); ++t) harness_ticks(1);
  harness_key(INPUT_KEY_RIGHT, false);
  harness_ticks(2);
  EXPECT_EQ(entity_from_handle(coin), nullptr) << "walked onto and taken";
  EXPECT_EQ(s_players[0].score_total, score + 250u);
}

}  // namespace
