// The bird warrior: take-off and flight, the feather fan, roaming apart from
// other birds, the dive on its hero, the flying flag by state, and giving up
// a hero that two others already fight.
#include <gtest/gtest.h>

#include <math.h>

#include "foot_soldier_fixture.h"

namespace {

using Thrennik = FootSoldierWorld;

void think(enemy_t* e) {
  enemy_controls_clear(&e->controls);
  thrennik_update(e);
}

bool presses_anything(const enemy_t* e) {
  for (u8 v : e->controls.held) if (v) return true;
  for (u8 v : e->controls.pressed) if (v) return true;
  return false;
}

enemy_t* flying_bird(f32 x, f32 z, f32 height = 80.0f) {
  enemy_t* e = enemy_fixture_spawn(13, x, z);
  e->actor.pos.y = height;
  enemy_set_state(e, ENEMY_FLY);
  e->cooldown[7] = 300;
  return e;
}

TEST_F(Thrennik, ItsInitialiserAndRegistryEntries) {
  enemy_t* e = spawn(13, 200, 200);
  EXPECT_EQ(e->actor.type, 13u);
  EXPECT_EQ(e->state, ENEMY_IDLE);
  EXPECT_EQ(e->health, 12.0f);
  EXPECT_EQ(e->fly_speed, 2.5f);
  EXPECT_GE(e->cooldown[6], 30);
  EXPECT_LE(e->cooldown[6], 180);
  EXPECT_EQ(callback_index_of((state_callback_t)e->on_think), (u32)STATE_CALLBACK_THRENNIK_THINK);
  EXPECT_EQ(callback_index_of((state_callback_t)e->on_anim_frame), (u32)STATE_CALLBACK_THRENNIK_ANIM_FRAME);
  for (u32 s : {ENEMY_IDLE, ENEMY_WALK, ENEMY_FAN, ENEMY_DOWN_ATTACK, ENEMY_DOWN_LANDING, ENEMY_FLY}) {
    EXPECT_NE((i32)e->actor.state_anims[s], -1) << s;
  }
  EXPECT_EQ(e->actor.state_anims[ENEMY_DOWN_LANDING], e->actor.state_anims[ENEMY_LAND]);
}

TEST_F(Thrennik, AttackedWithItsTimerRunningItDoesNothingElseAndWithItOutItTakesOff) {
  hero_t* h = place_hero(HERO_RED, 240, 200, true);  // facing left, at the bird
  hero_set_state(h, HERO_STATE_COMBO_1, true);
  enemy_t* e = spawn(13, 200, 200);
  e->actor.related = actor_entity(&h->actor);
  e->cooldown[6] = 50;
  think(e);
  EXPECT_FALSE(presses_anything(e));
  EXPECT_EQ(e->state, ENEMY_IDLE);

  e->cooldown[6] = 0;
  think(e);
  EXPECT_EQ(e->state, ENEMY_JUMP);
  EXPECT_EQ(e->actor.vel.y, 10.0f);
  EXPECT_TRUE(e->has_queued_state);
  EXPECT_GE(e->cooldown[7], 300);
  EXPECT_LE(e->cooldown[7], 600);

  // Rising, then the queued flight instead of the fall.
  hand_controls(e);
  hero_set_state(h, HERO_STATE_IDLE, true);
  for (u32 i = 0; i < 60 && e->state == ENEMY_JUMP; ++i) step();
  EXPECT_EQ(e->state, ENEMY_FLY);
  EXPECT_TRUE(e->flying);
  EXPECT_EQ(e->walk_speed, 2.5f);
  EXPECT_EQ(e->actor.vel.y, 0.0f);
}

TEST_F(Thrennik, TheFlightEndsInAFallWhenItsTimeIsUp) {
  enemy_t* e = flying_bird(200, 200);
  EXPECT_EQ(thrennik_on_think(e), 0u);
  e->cooldown[7] = 0;
  EXPECT_EQ(thrennik_on_think(e), 1u);
  EXPECT_EQ(e->state, ENEMY_FALL);
  EXPECT_FALSE(e->flying);
  EXPECT_EQ(e->walk_speed, 1.25f);
}

TEST_F(Thrennik, FlyingIsKeptOnlyInFlightAndTheFanAndLandingsRearmTheTakeOff) {
  enemy_t* e = flying_bird(200, 200);
  EXPECT_TRUE(e->flying);
  enemy_set_state(e, ENEMY_FAN);
  EXPECT_TRUE(e->flying);
  EXPECT_EQ(e->walk_speed, 2.5f);
  enemy_set_state(e, ENEMY_HIT_HIGH);
  EXPECT_FALSE(e->flying);
  EXPECT_EQ(e->walk_speed, 1.25f);
  for (u32 landing : {ENEMY_LAND, ENEMY_DOWN_LANDING}) {
    e->cooldown[6] = 0;
    enemy_set_state(e, ENEMY_IDLE);
    enemy_set_state(e, landing);
    EXPECT_GE(e->cooldown[6], 120) << landing;
    EXPECT_LE(e->cooldown[6], 180) << landing;
  }
}

TEST_F(Thrennik, TheFanThrowsThreeFeathersEightDegreesApart) {
  enemy_t* e = spawn(13, 200, 200);
  e->home = vec3{100.0f, 0.0f, 200.0f};
  const u32 props_before = s_prop_pool.count;
  thrennik_throw_feather(200.0f, 60.0f, 200.0f, e);
  ASSERT_EQ(s_prop_pool.count, props_before + 3);
  std::vector<f32> angles;
  s_prop_pool.walk([&](prop_t* p) {
    const actor_t* a = &p->actor;
    EXPECT_NEAR(sqrtf(a->vel.x * a->vel.x + a->vel.y * a->vel.y), 6.0f, 1e-4f);
    EXPECT_NEAR(a->vel.z, 0.0f, 1e-4f);  // thrown in the hero's depth
    EXPECT_EQ(a->attack.knockback.x, 3.0f);
    angles.push_back(atan2f(a->vel.y, a->vel.x) * 57.295776f);
  });
  ASSERT_EQ(angles.size(), 3u);
  EXPECT_NEAR(angles[1] - angles[0], 8.0f, 1e-3f);
  EXPECT_NEAR(angles[2] - angles[1], 8.0f, 1e-3f);
  // The middle one flies at the aim point 25 px above the hero: left and down here.
  EXPECT_LT(std::cos(angles[1] / 57.295776f), 0.0f);
}

TEST_F(Thrennik, TheFanFiresOnItsTagAndAFlyingBirdRoamsApartFromAnother) {
  hero_t* h = place_hero(HERO_RED, 240, 200);
  enemy_t* a = flying_bird(300, 200);
  enemy_t* b = flying_bird(100, 200);
  // The far-hero roaming picks (48, height, 200) beside the hero; b's destination is 12 px from it.
  a->cooldown[1] = 0;
  a->cooldown[2] = 0;
  b->destination = vec3{60.0f, 80.0f, 200.0f};
  think(a);
  EXPECT_EQ(a->state, ENEMY_FLY);
  EXPECT_NE(a->destination.x, 48.0f);  // a new roaming destination at once
  EXPECT_GT(a->cooldown[1], 0);

  b->destination = vec3{400.0f, 80.0f, 200.0f};
  a->cooldown[1] = 0;
  think(a);
  ASSERT_EQ(a->state, ENEMY_FAN);
  EXPECT_EQ(a->cooldown[2], 120);
  EXPECT_TRUE(a->actor.facing);  // the hero is to its left
  EXPECT_EQ(a->home.x, h->actor.pos.x);
  EXPECT_TRUE(a->flying);

  // On the tick its "fire" tag begins, three feathers leave the anchor.
  const i32 fire = anim_find_tag((i32)a->actor.anim, "fire");
  ASSERT_GT(fire, 0);
  const u32 props_before = s_prop_pool.count;
  actor_set_tick(&a->actor, (u32)fire - 1);
  thrennik_on_anim_frame(a);
  EXPECT_EQ(s_prop_pool.count, props_before);
  actor_set_tick(&a->actor, (u32)fire);
  thrennik_on_anim_frame(a);
  EXPECT_EQ(s_prop_pool.count, props_before + 3);
}

TEST_F(Thrennik, AFlyingBirdDivesOnceAboveItsHero) {
  hero_t* h = place_hero(HERO_RED, 200, 200);
  hero_set_state(h, HERO_STATE_JUMP, true);  // no hero state keeps the dive off
  h->frames_since_hit = 0;
  enemy_t* e = flying_bird(200, 201);
  e->actor.related = actor_entity(&h->actor);
  think(e);
  EXPECT_EQ(e->state, ENEMY_DOWN_ATTACK);
  EXPECT_EQ(e->actor.attack.damage, 4.0f);
  EXPECT_TRUE(e->actor.attack.knockdown);

  enemy_t* far = flying_bird(320, 200);
  far->actor.related = actor_entity(&h->actor);
  think(far);
  EXPECT_EQ(far->state, ENEMY_FLY);  // still flying over to it
  EXPECT_TRUE(far->controls.held[PLAYER_ACTION_LEFT]);
}

TEST_F(Thrennik, AHeroTwoOthersFightIsGivenUp) {
  hero_t* h = place_hero(HERO_RED, 200, 200);
  enemy_t* first = spawn(0, 150, 200);
  enemy_t* second = spawn(0, 250, 200);
  enemy_t* bird = spawn(13, 300, 210);
  for (enemy_t* e : {first, second, bird}) e->actor.related = actor_entity(&h->actor);
  think(bird);
  EXPECT_EQ(bird->actor.related, 0u);
  EXPECT_FALSE(presses_anything(bird));

  second->actor.related = 0;
  bird->actor.related = actor_entity(&h->actor);
  think(bird);
  EXPECT_NE(bird->actor.related, 0u);
  EXPECT_TRUE(bird->controls.held[PLAYER_ACTION_LEFT]);
}

TEST_F(Thrennik, AMissingFeatherTypeThrowsNothingButTheFanGoesOn) {
  enemy_t* e = spawn(13, 200, 200);
  e->home = vec3{100.0f, 0.0f, 200.0f};
  const i32 saved = prop_type_find("thrennik_feather");
  ASSERT_GE(saved, 0);
  char* name = s_prop_types.rows[saved].name;
  name[0] = 'X';  // the type no longer answers to its name
  const u32 before = s_prop_pool.count;
  thrennik_throw_feather(200.0f, 60.0f, 200.0f, e);
  EXPECT_EQ(s_prop_pool.count, before);
  name[0] = 't';
}

}  // namespace
