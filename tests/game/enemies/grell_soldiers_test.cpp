// The big-fist, blade and clown grells: the big fist's guard and punch, the
// blade's standoff, wind-up and charge, the clown's ball ride and juggling.
#include <gtest/gtest.h>

#include <math.h>

#include "enemies/grell_common.h"
#include "enemy_fixture.h"
#include "level/camera.h"

namespace {

using Soldiers = EnemyWorld;

void think(enemy_t* e, void (*step)(enemy_t*)) {
  enemy_controls_clear(&e->controls);
  step(e);
}

bool attacks(const enemy_t* e) { return e->controls.pressed[PLAYER_ACTION_X] != 0; }

TEST_F(Soldiers, TheBigFistBlocksThreeHitsAndTheFourthBreaksItsGuardWithoutAKnockdown) {
  hero_t* h = place_hero(HERO_RED, 150, 200);
  enemy_t* e = spawn(5, 200, 200);
  e->actor.facing = 1;  // towards the hero
  ASSERT_EQ(e->health, 6.0f);
  for (i32 i = 0; i < 3; i++) {
    hit(e, &h->actor, 1.0f);
    EXPECT_EQ(e->health, 6.0f) << i;
    EXPECT_TRUE(e->state == ENEMY_BLOCK || e->state == ENEMY_BLOCK_HIT) << e->state;
  }
  EXPECT_EQ(e->block_meter, 0.375f);
  hit(e, &h->actor, 1.0f, vec3{2, 6, 0}, 1);
  EXPECT_EQ(e->health, 5.0f);
  EXPECT_EQ(e->cooldown[ENEMY_COOLDOWN_BLOCK], 120);
  EXPECT_EQ(e->state, ENEMY_HIT_HIGH);  // the guard broke: a flinch, no knockdown
  EXPECT_EQ(e->actor.vel.y, 0.0f);
}

TEST_F(Soldiers, TheBigFistPunchesOpenAfterItsCooldownAndDrainsOrClearsItsMeter) {
  enemy_t* e = spawn(5, 200, 200);
  enemy_set_state(e, ENEMY_ATTACK_1);
  EXPECT_EQ(e->actor.attack.damage, 10.0f);
  EXPECT_EQ(e->actor.attack.knockdown, 1);
  e->cooldown[ENEMY_COOLDOWN_BLOCK] = 0;
  e->block_meter = 0.3f;
  think(e, grell_bigfist_update);
  EXPECT_EQ(e->can_block, 0);
  EXPECT_EQ(e->block_meter, 0.0f);
  e->cooldown[ENEMY_COOLDOWN_BLOCK] = 40;  // still cooling down: the guard stays
  think(e, grell_bigfist_update);
  EXPECT_EQ(e->can_block, 1);

  struct row_t {
    u32 state;
    f32 after;
  };
  const row_t rows[] = {
      {ENEMY_HIT_HIGH, 0.299f}, {ENEMY_BLOCK_IDLE, 0.299f}, {ENEMY_HIT_BACK, 0.0f}, {ENEMY_IDLE, 0.0f}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.state);
    enemy_set_state(e, row.state);
    e->block_meter = 0.3f;
    think(e, grell_bigfist_update);
    EXPECT_FLOAT_EQ(e->block_meter, row.after);
  }
}

TEST_F(Soldiers, ABigFistAndAClownWithATargetWalkToItEvenWhenCarrying) {
  hero_t* h = place_hero(HERO_RED, 200, 200);
  h->frames_since_hit = 1000;
  for (u32 type : {5u, 7u}) {
    enemy_t* e = spawn(type, 60, 200);
    e->actor.related = actor_entity(&h->actor);
    e->carried = actor_entity(place_actor(ENTITY_PROP, "prop_tires", 60, 0, 200));
    think(e, type == 5 ? grell_bigfist_update : grell_clown_update);
    EXPECT_EQ(e->controls.held[PLAYER_ACTION_RIGHT], 1) << type;
    EXPECT_FALSE(attacks(e)) << type;
  }
}

// A blade 45 px right of a hero who looks away: its standoff is 45 px, so it stands at its destination.
TEST_F(Soldiers, ABladeAtItsDestinationTurnsToTheHeroAndWindsUpTheCharge) {
  hero_t* h = place_hero(HERO_RED, 200, 200, true);
  h->frames_since_hit = 1000;
  enemy_t* e = spawn(6, 245, 200);
  e->actor.facing = 0;  // away from the hero
  e->cooldown[ENEMY_COOLDOWN_ROAM] = 0;
  think(e, grell_blade_update);
  EXPECT_EQ(e->actor.related, actor_entity(&h->actor));  // it chose its hero itself
  EXPECT_EQ(e->target_side, 1);
  EXPECT_EQ(e->type_flag, 1);
  EXPECT_EQ(e->actor.facing, 1);
  EXPECT_TRUE(attacks(e));
  enemy_handle_controls(e);
  ASSERT_EQ(e->state, ENEMY_TELEGRAPH);
  think(e, grell_blade_update);
  EXPECT_EQ(e->has_queued_state, 1);
  EXPECT_EQ(e->queued_state, ENEMY_CHARGE);
  for (u32 i = 0; i < 60 && e->state != ENEMY_CHARGE; i++) step();
  ASSERT_EQ(e->state, ENEMY_CHARGE);
  EXPECT_EQ(e->actor.attack.damage, 10.0f);
  EXPECT_EQ(e->actor.attack.options[ATTACK_OPTION_CRYSTAL_KNOCK], 1);
  f32 x = e->actor.pos.x;
  step();
  EXPECT_LT(e->actor.pos.x, x - 3.0f);  // charging left at its charge speed
}

TEST_F(Soldiers, ABladeFarFromItsDestinationSlashesOnlyWithinReach) {
  hero_t* h = place_hero(HERO_RED, 200, 200, true);
  h->frames_since_hit = 1000;
  enemy_t* near = spawn(6, 250, 200);
  near->cooldown[ENEMY_COOLDOWN_ROAM] = 0;
  near->destination = vec3{250, 0, 200};
  think(near, grell_blade_update);  // 5 px from its destination (245): it steers, no attack
  EXPECT_FALSE(attacks(near));
}

TEST_F(Soldiers, BladesStrikeAJumpingHeroFromBothSidesInOneSecond) {
  hero_t* h = place_hero(HERO_RED, 200, 200, true);
  hero_set_state(h, HERO_STATE_JUMP, true);
  h->frames_since_hit = 1000;
  enemy_t* left = spawn(6, 160, 200);
  enemy_t* right = spawn(6, 240, 200);
  for (enemy_t* e : {left, right}) {
    e->actor.related = actor_entity(&h->actor);
    e->cooldown[ENEMY_COOLDOWN_ROAM] = 5;  // no new destination this tick
  }
  left->target_side = 0;
  right->target_side = 1;
  left->destination = vec3{160, 0, 200};
  right->destination = vec3{240, 0, 200};
  s_game.frame = 59;
  think(left, grell_blade_update);
  think(right, grell_blade_update);
  EXPECT_TRUE(attacks(left));
  EXPECT_TRUE(attacks(right));
}

TEST_F(Soldiers, AHeldBladeStrugglesAndStillSteersToItsStandoff) {
  hero_t* h = place_hero(HERO_RED, 200, 200);
  h->frames_since_hit = 1000;
  enemy_t* e = spawn(6, 300, 200);
  e->actor.related = actor_entity(&h->actor);
  enemy_set_state(e, ENEMY_STUN);
  e->cooldown[ENEMY_COOLDOWN_ROAM] = 0;
  s_game.frame = 20;
  think(e, grell_blade_update);
  EXPECT_EQ(e->controls.pressed[PLAYER_ACTION_A], 1);
  // The hero faces it: the standoff reaches to the view's edge behind it, at most 200 px.
  EXPECT_EQ(e->destination.x, 400.0f);
  EXPECT_EQ(e->controls.held[PLAYER_ACTION_RIGHT], 1);
}

TEST_F(Soldiers, AChargeRunningIntoTheViewsEdgeIsKnockedDown) {
  camera_lock(camera_x(), camera_y());
  ASSERT_TRUE(camera_locked());
  enemy_t* e = spawn(6, floorf(camera_x()) + 241.0f, 200);
  e->actor.facing = 0;
  enemy_set_state(e, ENEMY_CHARGE);
  enemy_wall_bounce(e);
  EXPECT_EQ(e->actor.hit_in.active, 1);
  EXPECT_EQ(e->actor.hit_in.knockdown, 1);
  enemy_apply_hit(e);
  EXPECT_EQ(e->state, ENEMY_KNOCKDOWN);
  camera_unlock();
}

TEST_F(Soldiers, AClownRollsOnItsBallInTheRiddenModeAndStandsOtherwise) {
  enemy_spawn_t s = {};
  s.position = vec3{200, 0, 200};
  s.type = 7;
  s.encounter = -1;
  s.riding_ball = 1;
  enemy_t* e = (enemy_t*)entity_from_handle(enemy_spawn(&s));
  prop_t* ball = (prop_t*)entity_from_handle(e->riding);
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->special_kind, (u32)PROP_SPECIAL_BALL_RIDE);
  EXPECT_EQ(ball->actor.related, enemy_entity(e));
  EXPECT_EQ(e->actor.pos.y, 16.0f);  // on the ball's top
  EXPECT_EQ(ball->actor.pos.z, 204.0f);

  think(e, grell_clown_update);  // facing right: it walks left on the ball, which rolls it right
  EXPECT_EQ(e->controls.held[PLAYER_ACTION_LEFT], 1);
  f32 x = e->actor.pos.x;
  steps(10);
  EXPECT_GT(e->actor.pos.x, x + 5.0f);
  EXPECT_EQ(ball->actor.pos.x, e->actor.pos.x - e->walk_speed);  // under the clown as it stood before its move

  ball->special_kind = 0;  // out of its ridden mode: the clown stands and does nothing else
  think(e, grell_clown_update);
  EXPECT_FALSE(grell_moving(e));
  EXPECT_FALSE(attacks(e));
}

TEST_F(Soldiers, AClownLeavingItsJugglingPoseDrawsFourNumbersForEachOfThreeBalls) {
  enemy_t* e = spawn(7, 200, 200, ENEMY_SPAWN_JUGGLING);
  ASSERT_EQ(e->state, ENEMY_SPAWN_JUGGLING);
  EXPECT_EQ((i32)e->actor.anim, anim_find("grell_clown_spawn_juggling"));
  u32 before = s_game.rng_state;
  enemy_set_state(e, ENEMY_IDLE);
  u32 after = s_game.rng_state;
  s_game.rng_state = before;
  for (i32 i = 0; i < 12; i++) game_rand();
  EXPECT_EQ(after, s_game.rng_state);
  EXPECT_NE(after, before);
}

}  // namespace
