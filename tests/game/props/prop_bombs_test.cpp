// Bombs in the running game: the lobbed bomb's two-second arc, its landing at
// t = 120 and the explosion that strikes a hero in range; the thrown bomb that
// does not go off on its first tick; the cranberry bomb's landing; a bomb
// without its animation going off; and the pop of every bomb at once.
#include "anim/anim.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "prop_fixture.h"
#include "props/prop_hazards.h"
#include "state/game_state.h"

namespace {

// Runs lobbed, thrown and cranberry bombs tick by tick from launch to removal, and checks when
// they land, whom the explosion strikes and which effects it leaves. In these tests behavior_state
// 0 is a bomb in flight and 1 is one that has landed and is playing its explosion; the entity goes
// away after that. Tests therefore keep handles, step props_update, and clear the hero's hit_in
// just before the moment of interest, so that a set flag can only come from what follows. The
// fixture empties the effect pools first, which lets effects be counted from zero.
class Bombs : public PropWorld {
 protected:
  void SetUp() override {
    PropWorld::SetUp();
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
    s_game.super_active = s_game.super_freeze = 0;
    fx_pools_reset();
  }

  // Live sprite effects playing `name`.
  static u32 effects_named(const char* name) {
    const i32 anim = anim_find(name);
    u32 n = 0;
    s_sprite_fx_pool.walk([&](sprite_fx_t* s) { n += s->anim.anim == anim ? 1 : 0; });
    return n;
  }
  static bool gone(entity_handle_t h) { return entity_from_handle(h) == nullptr; }

  // Updates until `h` is gone (at most `limit` ticks); the ticks it took.
  static u32 until_gone(entity_handle_t h, u32 limit = 400) {
    // Returns 0 if the entity is already gone and `limit` if it outlives the wait, so a result
    // above 0 shows that it was still there at the call.
    u32 n = 0;
    while (!gone(h) && n < limit) {
      props_update();
      ++n;
    }
    return n;
  }
};

TEST_F(Bombs, ALobbedBombArcsLandsAtOneTwentyAndStrikesTheHeroInRange) {
  hero_t* near = keyboard_hero_at(200.0f);
  const entity_handle_t h = prop_bomb_lob(210.0f, 150.0f, 200.0f);
  prop_t* bomb = prop_of(h);
  ASSERT_NE(bomb, nullptr);
  prop_t* marker = s_prop_pool.lookup(bomb->linked_prop);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->actor.pos.y, 0.0f);
  EXPECT_EQ(marker->actor.pos.z, 200.0f);
  EXPECT_EQ(marker->actor.depth_override, 59500);
  // Taken while the marker is alive, since its pointer is no use once the bomb has removed it.
  const entity_handle_t marker_handle = actor_entity(&marker->actor);

  // Time counts from 0, so these 60 updates are t = 0 to 59 and the next one is t = 60.
  for (u32 t = 0; t < 60; ++t) props_update();
  EXPECT_EQ(bomb->behavior_state, 0u);
  EXPECT_EQ(bomb->actor.pos.x, 210.0f);
  EXPECT_EQ(bomb->actor.pos.z, 200.0f);
  EXPECT_LT(bomb->actor.scale, 1.0f);
  EXPECT_GT(bomb->actor.pos.y, 150.0f);
  props_update();  // t = 60: at the view's top edge, drawn y 0, its frame held
  EXPECT_EQ(bomb->actor.pos.y, 200.0f);
  EXPECT_EQ(bomb->actor.scale, 1.0f);
  const u32 held = bomb->actor.tick;
  props_update();
  EXPECT_GT(bomb->actor.tick, held) << "back inside the view it animates";
  // Runs t = 62 to 119, which makes 120 updates in all with the bomb still in flight; the 121st is
  // t = 120.
  for (u32 t = 62; t < 120; ++t) props_update();
  EXPECT_EQ(bomb->behavior_state, 0u);
  props_update();  // t = 120
  EXPECT_EQ(bomb->behavior_state, 1u);
  EXPECT_GE(bomb->actor.tick, (u32)anim_find_tag((i32)bomb->actor.anim, "explode"));

  near->actor.hit_in.active = 0;
  EXPECT_GT(until_gone(h), 0u);
  EXPECT_TRUE(gone(marker_handle)) << "the marker leaves with its bomb";
  const attack_info_t& in = near->actor.hit_in;
  EXPECT_EQ(in.active, 1);
  EXPECT_EQ(in.damage, 5.0f);
  EXPECT_EQ(in.knockdown, 1);
  // A handle is a plain value, so it can still be compared after the bomb it named is gone.
  EXPECT_EQ(in.source, h);
  EXPECT_EQ(effects_named("fx_explosion_ground"), 1u);
  EXPECT_EQ(s_camera.shake.x, 5.0f);
}

TEST_F(Bombs, TheExplosionMissesAHeroOutsideItsRange) {
  // The hero is 100 away from the landing point, against 10 in the test above.
  hero_t* far = keyboard_hero_at(300.0f);
  const entity_handle_t h = prop_bomb_lob(200.0f, 150.0f, 200.0f);
  far->actor.hit_in.active = 0;
  until_gone(h);
  // Without this check the test would also pass if the bomb had not exploded within the limit.
  EXPECT_TRUE(gone(h));
  EXPECT_EQ(far->actor.hit_in.active, 0);
}

TEST_F(Bombs, PoppingRemovesEveryBombWithASmallExplosionAndNoDamage) {
  hero_t* hero = keyboard_hero_at(200.0f);
  entity_handle_t lobbed[3], markers[3];
  for (int i = 0; i < 3; ++i) {
    // The bombs come down at x 190, 200 and 210, around the hero at 200, so an explosion that did
    // damage would reach him.
    lobbed[i] = prop_bomb_lob(190.0f + 10.0f * (f32)i, 100.0f, 200.0f);
    // linked_prop is only the pool's id. A full handle has the entity kind in its low 32 bits and
    // that id in the high 32, hence the widening before the shift.
    markers[i] = (u64)ENTITY_PROP | (u64)prop_of(lobbed[i])->linked_prop << 32;
  }
  prop_t* thrown = spawn_prop("bomb", 200.0f, 40.0f, 200.0f);
  prop_arm_bomb(thrown);
  const entity_handle_t thrown_handle = actor_entity(&thrown->actor);
  prop_t* crate = spawn_prop("crate_00", 100.0f, 0.0f, 240.0f);
  // Five ticks leave the lobbed bombs far from their landing at t = 120, so their removal must be
  // due to the pop.
  for (int t = 0; t < 5; ++t) props_update();
  hero->actor.hit_in.active = 0;

  props_pop_bombs();
  EXPECT_EQ(crate->break_now, 0) << "only bombs pop";
  props_update();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(gone(lobbed[i]));
    EXPECT_TRUE(gone(markers[i]));
  }
  EXPECT_TRUE(gone(thrown_handle));
  // Three lobbed bombs and one thrown bomb; the markers add no effect of their own.
  EXPECT_EQ(effects_named("fx_explosion_1"), 4u);
  EXPECT_EQ(effects_named("fx_explosion_ground"), 0u);
  EXPECT_EQ(hero->actor.hit_in.active, 0) << "a pop hurts nobody";
}

TEST_F(Bombs, AThrownBombClimbingOnItsFirstTickWaitsForItsLanding) {
  prop_t* bomb = spawn_prop("bomb", 200.0f, 0.0f, 200.0f);
  prop_arm_bomb(bomb);
  EXPECT_EQ(bomb->special_kind, PROP_SPECIAL_BOMB);
  bomb->actor.vel = vec3{1.0f, 4.0f, 0.0f};
  props_update();
  EXPECT_EQ(bomb->behavior_state, 0u) << "on the floor but not yet a tick old";
  // Counts the update already made above.
  u32 ticks = 1;
  while (bomb->behavior_state == 0 && ticks < 100) {
    props_update();
    ++ticks;
  }
  EXPECT_EQ(bomb->behavior_state, 1u);
  EXPECT_GT(ticks, 10u) << "it flew its arc first";
  EXPECT_GT(bomb->actor.pos.x, 205.0f);
  EXPECT_GT(until_gone(actor_entity(&bomb->actor)), 0u);
  EXPECT_EQ(effects_named("fx_explosion_ground"), 1u);
}

TEST_F(Bombs, TheCranberryBombLandsOnItsExplodePartAndGoesOff) {
  hero_t* hero = keyboard_hero_at(200.0f);
  prop_t* bomb = spawn_prop("cranberry_bomb", 190.0f, 60.0f, 200.0f);
  bomb->thrown = 1;
  bomb->actor.vel = vec3{0.5f, 2.0f, 0.0f};
  const i64 boom = anim_find_tag((i32)bomb->actor.anim, "explode");
  // A tag that was missing or sat at tick 0 would let the later comparison with the bomb's tick
  // pass without proving anything.
  ASSERT_GT(boom, 0);
  u32 ticks = 0;
  while (bomb->behavior_state == 0 && ticks < 200) {
    props_update();
    ++ticks;
  }
  ASSERT_EQ(bomb->behavior_state, 1u);
  EXPECT_LE(bomb->actor.pos.y, 0.0f);
  EXPECT_GE((i64)bomb->actor.tick, boom);
  // The bomb has landed but its blow is still to come, so clearing the hit here isolates the
  // explosion.
  hero->actor.hit_in.active = 0;
  EXPECT_GT(until_gone(actor_entity(&bomb->actor)), 0u);
  EXPECT_EQ(hero->actor.hit_in.active, 1);
  EXPECT_EQ(hero->actor.hit_in.damage, 8.0f);
  EXPECT_EQ(effects_named("fx_explosion_ground"), 1u);
}

TEST_F(Bombs, ABombWithoutItsAnimationGoesOffOnLanding) {
  // With no animation there is no explode part to play through. The bomb rests on the floor from
  // the start, is spared on its first tick for being too new, and goes off on the second.
  add_prop_type("test_bare_bomb", R"({"animation": "no_such_animation", "special_behavior": 9, "weight": 0.5})");
  prop_t* bomb = spawn_prop("test_bare_bomb", 200.0f, 0.0f, 200.0f);
  bomb->thrown = 1;
  const entity_handle_t h = actor_entity(&bomb->actor);
  props_update();
  EXPECT_FALSE(gone(h));
  props_update();
  EXPECT_TRUE(gone(h));
}

}  // namespace
