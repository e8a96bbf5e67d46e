// Enemies met in the running game's brawler stage, each left to its own AI:
// a grell throws the crate it carries from the crate's throw distance and the
// hero it aimed at stays where he stood while the crate lands with its hit; a
// thrown crystal is flagged thrown until it lands; the axe grell throws a spinning axe the way it faces; the general's fireball
// leaves his hand on the animation's event tag.
#include <gtest/gtest.h>

#include "bosses/boss_brannoc.h"
#include "enemy_fixture.h"
#include "level/camera.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "props/props.h"
#include "shell/game_mode.h"

namespace {

class EnemyPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    actor_pools_clear();
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);  // the view spans 0 to 480, the play band 48 to 432
    s_game.rng_state = GAME_RNG_SEED;
    s_players[0].health = 100.0f;  // the hero placed first is slot 0's: blows do not put it out
    s_players[0].lives = 2;
  }

  void TearDown() override {
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);  // leaving the stage empties it
    harness_ticks(1);
    players_reset();
  }

  // An enemy of `type` standing at (x, z) outside any encounter, carrying entry `carrying` of the carry list.
  static enemy_t* spawn(u32 type, f32 x, f32 z, u32 carrying = 0) {
    return enemy_fixture_spawn(type, x, z, ENEMY_IDLE, 0.0f, carrying);
  }

  // The first live prop of the named type, or null.
  static prop_t* first_prop(const char* type) {
    const i32 row = prop_type_find(type);
    prop_t* found = nullptr;
    s_prop_pool.walk([&](prop_t* p) {
      if (!found && p->actor.alive && p->type_index == row) found = p;
    });
    return found;
  }

  template <typename F>
  static bool ticks_until(F done, u32 limit) {
    for (u32 n = 0; n < limit && !done(); ++n) harness_ticks(1);
    return done();
  }
};

// The crate's type keeps a carrier 170 px from its hero: in place at once, the
// grell throws. The hero is neither pulled into the grell's hands nor struck
// by its throw once the crate has left them; the crate flies thrown and takes
// its landing hit.
TEST_F(EnemyPlay, AGrellThrowsItsCrateFrom170AndTheHeroStaysWhereHeStood) {
  ASSERT_EQ(prop_type_named("crate_00")->throw_distance, 170);
  hero_t* h = place_hero(HERO_RED, 320, 200);
  enemy_t* e = spawn(0, 150, 200, 1);  // carry list entry 1: "crate_00"
  ASSERT_NE(e, nullptr);
  prop_t* crate = (prop_t*)entity_from_handle(e->carried);
  ASSERT_NE(crate, nullptr);
  ASSERT_TRUE(ticks_until([&] { return e->state == ENEMY_THROW; }, 5));
  bool released = false, landed_hit = false;
  for (u32 n = 0; n < 60; ++n) {
    harness_ticks(1);
    SCOPED_TRACE(n);
    ASSERT_EQ(h->actor.pos.x, 320.0f) << "the hero stands where he stood";
    ASSERT_NE(h->actor.hit_in.source, enemy_entity(e)) << "the grell's throw never strikes him";
    ASSERT_EQ(h->state, HERO_STATE_IDLE);
    if (!e->carried && !released) {
      released = true;
      EXPECT_EQ(crate->thrown, 1);
      EXPECT_GT(crate->actor.vel.x, 0.0f);
    }
    landed_hit = landed_hit || (released && crate->actor.pos.y <= 0.0f && crate->health < 3.0f);
  }
  EXPECT_TRUE(released);
  EXPECT_TRUE(landed_hit) << "the thrown crate breaks a little on landing";
  EXPECT_GT(crate->actor.pos.x, 180.0f);
  EXPECT_LT(crate->actor.pos.x, 300.0f);
}

// A grell carrying the time-device crystal stands beside its hero (the crystal's
// type keeps no distance) and throws it: the crystal flies flagged thrown and
// lands with the flag cleared (the landing rebuilds the navigation grid).
TEST_F(EnemyPlay, AThrownCrystalFliesFlaggedAndLandsClearOfTheFlag) {
  place_hero(HERO_RED, 320, 200);
  enemy_t* e = spawn(0, 310, 200, 3);  // carry list entry 3: "time_device_crystal"
  ASSERT_NE(e, nullptr);
  prop_t* crystal = (prop_t*)entity_from_handle(e->carried);
  ASSERT_NE(crystal, nullptr);
  ASSERT_TRUE(ticks_until([&] { return e->carried == 0; }, 60));
  ASSERT_GT(crystal->actor.pos.y, 0.0f);
  EXPECT_EQ(crystal->thrown, 1) << "in the air";
  ASSERT_TRUE(ticks_until([&] { return crystal->actor.pos.y <= 0.0f; }, 120));
  harness_ticks(1);
  EXPECT_EQ(crystal->thrown, 0) << "landed";
}

// Two patrollers take both places beside the hero, so the axe grell gets no
// target: once its cooldown has run out it takes its place the axe's throw
// distance right of the hero, faces him and throws. The axe flies left, spinning left.
TEST_F(EnemyPlay, TheAxeGrellThrowsASpinningAxeTheWayItFaces) {
  const prop_type_t* type = prop_type_named("axe");
  ASSERT_NE(type, nullptr);
  hero_t* h = place_hero(HERO_RED, 200, 200);
  spawn(0, 155, 200);
  spawn(0, 245, 200);
  enemy_t* e = spawn(3, 380, 200);
  ASSERT_EQ(e->throw_range, (f32)type->throw_distance);
  ASSERT_TRUE(ticks_until([&] { return first_prop("axe") != nullptr; }, 400));
  prop_t* axe = first_prop("axe");
  EXPECT_EQ(e->state, ENEMY_COMBO_4);
  EXPECT_EQ(e->actor.facing, 1);
  EXPECT_GT(e->actor.pos.x - h->actor.pos.x, 150.0f) << "it keeps its distance";
  EXPECT_EQ(axe->motion_velocity.x, -type->velocity.x);
  EXPECT_EQ(axe->rotation_speed, -type->rotation);
  EXPECT_EQ(axe->actor.attack.source, enemy_entity(e));
  const f32 from = axe->actor.pos.x;
  harness_ticks(10);
  EXPECT_LT(axe->actor.pos.x, from);
  EXPECT_LT(axe->actor.angle, 0.0f);
}

// The general throws his fireball after landing from a leap: on the frame
// tagged with the fire event it leaves his hand, once, flying the way he faces.
TEST_F(EnemyPlay, TheGeneralsFireballLeavesHisHandOnTheTaggedFrame) {
  place_hero(HERO_RED, 120, 200);
  enemy_t* e = spawn(14, 300, 200);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(ticks_until([&] { return first_prop("brannoc_fireball") != nullptr; }, 900));
  prop_t* ball = first_prop("brannoc_fireball");
  EXPECT_EQ(e->state, ENEMY_COMBO_4);
  EXPECT_EQ((i32)e->actor.anim, anim_find("brannoc_attack_fireball"));
  EXPECT_EQ(ball->actor.attack.source, enemy_entity(e));
  EXPECT_EQ(ball->motion_velocity.x < 0.0f, e->actor.facing == 1);
  harness_ticks(10);
  u32 balls = 0;
  const i32 row = prop_type_find("brannoc_fireball");
  s_prop_pool.walk([&](prop_t* p) { balls += p->actor.alive && p->type_index == row; });
  EXPECT_EQ(balls, 1u) << "one fireball for the one tagged frame";
}

}  // namespace
