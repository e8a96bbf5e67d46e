// The patroller grells' AI step and a wave of them fighting a hero, replayed.
#include <gtest/gtest.h>

#include "enemy_fixture.h"

namespace {

using Patrollers = EnemyWorld;

// One AI step on a cleared pad, as the update loop runs it.
void think(enemy_t* e) {
  enemy_controls_clear(&e->controls);
  grell_patroller_update(e);
}

bool attacks(const enemy_t* e) { return e->controls.pressed[PLAYER_ACTION_X] != 0; }

TEST_F(Patrollers, TheTwoSidesOfAHeroTakeTurnsOfOneSecond) {
  hero_t* h = place_hero(HERO_RED, 200, 200);
  h->frames_since_hit = 1000;
  enemy_t* left = spawn(0, 155, 200);
  enemy_t* right = spawn(0, 245, 200);
  for (enemy_t* e : {left, right}) e->actor.related = actor_entity(&h->actor);
  left->target_side = 0;
  right->target_side = 1;
  s_game.frame = 59;
  think(left);
  think(right);
  EXPECT_TRUE(attacks(left));
  EXPECT_FALSE(attacks(right));
  s_game.frame = 60;
  think(left);
  think(right);
  EXPECT_FALSE(attacks(left));
  EXPECT_TRUE(attacks(right));
}

TEST_F(Patrollers, ARecentlyHitHeroIsSparedFortyFramesAndAHeldOneTwenty) {
  hero_t* h = place_hero(HERO_RED, 200, 200);
  enemy_t* e = spawn(0, 155, 200);
  e->actor.related = actor_entity(&h->actor);
  s_game.frame = 0;
  struct row_t {
    i32 state;
    i32 frames_since_hit;
    bool attack;
  };
  const row_t rows[] = {{HERO_STATE_IDLE, 40, false},
                        {HERO_STATE_IDLE, 41, true},
                        {HERO_STATE_HELD, 20, false},
                        {HERO_STATE_HELD, 21, true},
                        {HERO_STATE_JUMP, 100, false},
                        {HERO_STATE_COMBO_2, 100, false}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << "state " << row.state << " since hit " << row.frames_since_hit);
    h->state = row.state;
    h->frames_since_hit = row.frames_since_hit;
    think(e);
    EXPECT_EQ(attacks(e), row.attack);
    if (row.attack && row.state == HERO_STATE_HELD) {
      EXPECT_EQ(e->controls.pressed[PLAYER_PRESSED_RIGHT_SHOULDER], 1);  // always the quick combo
    }
  }
}

TEST_F(Patrollers, TheKickerDodgesRunsKicksAndDives) {
  hero_t* h = place_hero(HERO_RED, 200, 200, true);  // facing left, at the kicker
  hero_set_state(h, HERO_STATE_COMBO_1, true);
  enemy_t* e = spawn(1, 150, 200);
  think(e);
  EXPECT_EQ(e->controls.pressed[PLAYER_ACTION_A], 1);
  EXPECT_EQ(e->controls.held[PLAYER_ACTION_LEFT], 1);  // away from the hero
  EXPECT_EQ(e->cooldown[ENEMY_COOLDOWN_DODGE], 120);
  enemy_handle_controls(e);
  EXPECT_EQ(e->state, ENEMY_JUMP);
  think(e);  // the dodge timer runs: no second dodge
  EXPECT_EQ(e->controls.pressed[PLAYER_ACTION_A], 0);

  hero_set_state(h, HERO_STATE_IDLE, true);
  h->frames_since_hit = 1000;
  enemy_t* runner = spawn(1, 20, 200);
  runner->actor.related = actor_entity(&h->actor);
  enemy_set_state(runner, ENEMY_WALK);
  think(runner);
  EXPECT_EQ(runner->state, ENEMY_RUN);  // more than 100 from its goal at 155
  runner->actor.pos.x = 95;             // 60 from its goal
  think(runner);
  EXPECT_TRUE(attacks(runner));
  enemy_handle_controls(runner);
  EXPECT_EQ(runner->state, ENEMY_RUNNING_KICK);

  enemy_t* diver = spawn(1, 120, 200, ENEMY_IDLE, 90.0f);
  diver->actor.related = actor_entity(&h->actor);
  ASSERT_EQ(diver->state, ENEMY_FALL);
  diver->entering = 0;
  think(diver);
  EXPECT_TRUE(attacks(diver));
  EXPECT_EQ(diver->controls.held[PLAYER_ACTION_RIGHT], 1);
  enemy_handle_controls(diver);
  EXPECT_EQ(diver->state, ENEMY_DIVE_ATTACK);
}

TEST_F(Patrollers, TheBomberAndTheAxeThrowerUseTheirSkillsWhenTheirCooldownsAllow) {
  place_hero(HERO_RED, 100, 200);
  enemy_t* bomber = spawn(2, 300, 200);
  think(bomber);
  EXPECT_FALSE(attacks(bomber));  // its throw cooldown runs
  bomber->cooldown[ENEMY_COOLDOWN_THROW] = 0;
  think(bomber);
  EXPECT_TRUE(attacks(bomber));
  EXPECT_EQ(bomber->carry_timer, 180);
  enemy_handle_controls(bomber);
  EXPECT_EQ(bomber->state, ENEMY_TELEGRAPH);
  EXPECT_EQ((i32)bomber->actor.anim, anim_find("grell_patroller_red_bomb_get"));

  // The hero stands left of the view's centre (240): the thrower stands the axe's 180 to its right.
  enemy_t* axe = spawn(3, 330, 200);
  axe->cooldown[ENEMY_COOLDOWN_THROW] = 0;
  think(axe);
  EXPECT_FALSE(attacks(axe));
  EXPECT_EQ(axe->controls.held[PLAYER_ACTION_LEFT], 1);
  axe->actor.pos.x = 294;
  think(axe);
  EXPECT_TRUE(attacks(axe));
  EXPECT_EQ(axe->controls.pressed[PLAYER_PRESSED_RIGHT_STICK], 1);
  enemy_handle_controls(axe);
  EXPECT_EQ(axe->state, ENEMY_COMBO_4);
  EXPECT_GE(axe->cooldown[ENEMY_COOLDOWN_THROW], 120);
}

TEST_F(Patrollers, APatrollerBumpingIntoAPropHopsAndAHeldOneStrugglesEveryTenthFrame) {
  enemy_t* e = spawn(0, 300, 200);
  e->blocked_by_prop = 1;
  think(e);
  EXPECT_EQ(e->controls.pressed[PLAYER_ACTION_A], 1);
  e->blocked_by_prop = 0;
  enemy_set_state(e, ENEMY_STUN);
  for (u32 frame : {0u, 10u, 20u}) {
    s_game.frame = frame;
    think(e);
    EXPECT_EQ(e->controls.pressed[PLAYER_ACTION_A], 1);
  }
  s_game.frame = 15;
  think(e);
  EXPECT_EQ(e->controls.pressed[PLAYER_ACTION_A], 0);
}

}  // namespace

// A wave of the five patroller types against one hero: 600 world steps from one seed.
class PatrollerWave : public EnemyWorld {
 protected:
  u32 run(u32* hero_hits, u32* start_hash) {
    actor_pools_clear();
    s_game.rng_state = GAME_RNG_SEED;
    s_game.frame = 0;
    hero_t* h = place_hero(HERO_RED, 240, 200);
    h->frames_since_hit = 1000;
    const f32 xs[] = {120, 360, 160, 330, 200};
    for (u32 i = 0; i < 5; i++) {
      enemy_spawn_t s = {};
      s.position = vec3{xs[i], i == 4 ? 60.0f : 0.0f, 180.0f + 10.0f * (f32)i};
      s.type = i;
      s.encounter = -1;
      enemy_spawn(&s);
    }
    *start_hash = enemies_hash();
    *hero_hits = 0;
    // The hero takes each hit in the step that lands it; its slot counts them.
    const u32 taken_before = player_get(h->slot)->hits_taken_total;
    for (u32 t = 0; t < 600; t++) step();
    *hero_hits = player_get(h->slot)->hits_taken_total - taken_before;
    return enemies_hash();
  }
};

TEST_F(PatrollerWave, TheSameSeedAndInputsGiveTheSameWaveTwice) {
  u32 hits_a = 0, hits_b = 0, start_a = 0, start_b = 0;
  u32 a = run(&hits_a, &start_a);
  u32 b = run(&hits_b, &start_b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(start_a, start_b);
  EXPECT_NE(a, start_a);
  EXPECT_EQ(hits_a, hits_b);
  EXPECT_GT(hits_a, 0u);  // the wave reached the hero and struck it
}
