// The villain general: his set-up and callbacks through the stream, the two
// summons (a slam, then six soldiers out of flame, faster each time), the
// leaving event's hidden bar, the defeat and save-load-save mid-summon.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "../enemies/foot_soldier_fixture.h"
#include "bosses/boss_brannoc.h"
#include "bosses/boss_common.h"
#include "level/level.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"

namespace {

// Raw bytes of one whole-state save; two saves are compared with plain equality.
typedef std::vector<u8> bytes_t;

// Adds waiting, stage and counting helpers to the shared fixture. Every test here starts with
// waves_enabled set to 1.
class Brannoc : public FootSoldierWorld {
 protected:
  void SetUp() override {
    FootSoldierWorld::SetUp();
    s_level.waves_enabled = 1;
  }

  // Steps until `done` holds, at most `limit` steps; whether it came.
  template <typename F>
  static bool step_until(F done, u32 limit) {
    // The condition is tested before each step, so one that already holds costs no step, and once
    // more after the last, so a limit of 40 means up to 40 steps and 41 tests.
    for (u32 n = 0; n < limit; n++) {
      if (done()) return true;
      step();
    }
    return done();
  }

  // The fighting stage with its pools emptied: what the whole-state stream carries.
  static void enter_stage() {
    game_set_mode(GAME_MODE_BRAWLER, HERO_TUTORIAL_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    // Clearing the pools drops whatever the stage put there, so call this before placing a hero or
    // spawning the boss.
    actor_pools_clear();
    s_level.waves_enabled = 1;
  }

  static u32 soldiers() {
    u32 n = 0;
    // Adds one for each live enemy that is not a boss, so the general never counts himself among
    // his soldiers.
    s_enemy_pool.walk([&](enemy_t* o) { n += o->actor.alive && !o->is_boss; });
    return n;
  }
};

TEST_F(Brannoc, SetsUpAsAHeavyUngrabbableBossWithHisOwnCallbacks) {
  enemy_t* e = spawn(BOSS_BRANNOC, 240, 200);
  EXPECT_EQ(e->is_boss, 1);
  EXPECT_EQ(e->heavy, 1);
  EXPECT_EQ(e->not_grabbable, 1);
  EXPECT_EQ(e->never_targetable, 1);
  EXPECT_EQ(boss_flinches(e), 1);
  EXPECT_EQ(boss_bar(e), 0);
  EXPECT_EQ(e->phase, (u32)BOSS_BRANNOC_FIGHTING);
  EXPECT_EQ(e->max_health, 90.0f);
  EXPECT_EQ(e->walk_speed, 2.0f);
  EXPECT_EQ(e->charge_speed, 5.0f);
  EXPECT_EQ(e->jump_speed, 10.0f);
  EXPECT_EQ(e->attack_distance, 50.0f);
  struct want_t {
    state_callback_t fn;
    u32 index;
  };
  // The callbacks are cast to one common pointer type so that a single table can hold them all.
  // The cutscene callback is named directly because it is no field of the enemy.
  const want_t wants[] = {
      {(state_callback_t)e->on_summon, 10},     {(state_callback_t)e->on_think, 11},
      {(state_callback_t)e->on_anim_frame, 12}, {(state_callback_t)e->on_defeat, 13},
      {(state_callback_t)e->on_fire, 14},       {(state_callback_t)e->on_vo_attack, 15},
      {(state_callback_t)e->on_vo_laugh, 16},   {(state_callback_t)e->on_vo_winning, 17},
      {boss_brannoc_defeat_cutscene, 64},
  };
  for (const want_t& w : wants) EXPECT_EQ(callback_index_of(w.fn), w.index);
}

TEST_F(Brannoc, HisCallbacksTravelThroughTheStream) {
  enter_stage();
  enemy_t* e = spawn(BOSS_BRANNOC, 240, 200);
  // A copy by value, so the expected pointers survive the clearing below.
  const enemy_t before = *e;
  const bytes_t bytes = harness_state_bytes();
  // The bytes are already taken with the callbacks set. Clearing them now means that a load which
  // skipped one would leave a null and fail.
  e->on_summon = e->on_fire = e->on_vo_attack = e->on_vo_laugh = e->on_vo_winning = nullptr;
  e->on_defeat = e->on_think = e->on_anim_frame = nullptr;
  // The checks after this still read through e, so they also need the load to put the general back
  // in the same pool slot.
  ASSERT_TRUE(game_state_load(bytes.data(), (i32)bytes.size()));
  EXPECT_EQ(e->on_summon, before.on_summon);
  EXPECT_EQ(e->on_fire, before.on_fire);
  EXPECT_EQ(e->on_vo_attack, before.on_vo_attack);
  EXPECT_EQ(e->on_vo_laugh, before.on_vo_laugh);
  EXPECT_EQ(e->on_vo_winning, before.on_vo_winning);
  EXPECT_EQ(e->on_defeat, before.on_defeat);
  EXPECT_EQ(e->on_think, before.on_think);
  EXPECT_EQ(e->on_anim_frame, before.on_anim_frame);
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(Brannoc, EverySummonLeadsWithABigFistAndTheSecondAlternatesPatrollersAndBlades) {
  //                        left: 6  5  4  3  2  1
  const u32 first[6] = {5, 0, 0, 0, 0, 0};
  const u32 second[6] = {5, 0, 6, 0, 6, 0};
  // The column i stands for 6 - i soldiers left: i = 2 asks for the type with 4 left, which is 0
  // in the first summon and 6 in the second.
  for (i32 i = 0; i < 6; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(boss_brannoc_soldier_type(1, 6 - i), first[i]);
    EXPECT_EQ(boss_brannoc_soldier_type(2, 6 - i), second[i]);
  }
}

TEST_F(Brannoc, EachThresholdSlamsSummonsSixSoldiersAndSpeedsHimUp) {
  place_hero(HERO_RED, 120, 200);
  enemy_t* e = spawn(BOSS_BRANNOC, 300, 200);
  const f32 walk = e->walk_speed, charge = e->charge_speed;
  for (i32 summon = 1; summon <= 2; summon++) {
    SCOPED_TRACE(summon);
    // Of his 90 health this leaves 54 for the first summon and 27 for the second.
    e->health = e->max_health * (summon == 1 ? 0.6f : 0.3f);
    ASSERT_TRUE(step_until([&] { return boss_phases_done(e) == summon; }, 40)) << e->state << " " << e->phase;
    EXPECT_EQ(boss_invulnerable(e), 1);
    EXPECT_GE(boss_armour_frames(e), 170);
    EXPECT_EQ(boss_repeat_count(e), 6);
    ASSERT_TRUE(step_until([&] { return e->state == ENEMY_SUMMON; }, 200));
    EXPECT_EQ(e->phase, (u32)BOSS_BRANNOC_SUMMONING);
    EXPECT_EQ(boss_hold_loop(e), 1);
    // Counted once he is in the summon state and before the wait for hovering, so the difference
    // is this summon's soldiers alone.
    const u32 before = soldiers();
    ASSERT_TRUE(step_until([&] { return e->phase == BOSS_BRANNOC_HOVERING; }, 240));
    EXPECT_EQ(soldiers(), before + 6);
    EXPECT_EQ(boss_hold_loop(e), 0);
    EXPECT_EQ(boss_invulnerable(e), 1);
    // Hovering while they fight, he keeps to a screen edge.
    ASSERT_TRUE(step_until([&] { return e->state == ENEMY_FLY; }, 200));
    steps(150);
    EXPECT_EQ(e->state, (u32)ENEMY_FLY);
    // The absolute distance accepts either edge: 180 to 204 pixels from the camera's x.
    EXPECT_NEAR(fabsf(e->actor.pos.x - camera_x()), 192.0f, 12.0f);
    // The soldiers beaten, he drops back into the fight.
    s_enemy_pool.walk([](enemy_t* o) {
      // Removes the soldiers outright instead of fighting them; the general is in the same pool
      // and must be skipped.
      if (!o->is_boss) enemy_destroy(o);
    });
    ASSERT_TRUE(step_until([&] { return e->phase == BOSS_BRANNOC_FIGHTING; }, 240));
    EXPECT_EQ(boss_invulnerable(e), 0);
  }
  // 1.5625 is 1.25 times 1.25, over the two summons: a walk of 2.0 ends at 3.125 and a charge of
  // 5.0 at 7.8125.
  EXPECT_FLOAT_EQ(e->walk_speed, walk * 1.5625f);
  EXPECT_FLOAT_EQ(e->charge_speed, charge * 1.5625f);
}

TEST_F(Brannoc, ALeapCarriesHimTowardTheFarEdgeAndEndsInAFireballFacingTheCentre) {
  place_hero(HERO_RED, 200, 200);
  enemy_t* e = spawn(BOSS_BRANNOC, 180, 200);
  // The leap is waited for, not forced, hence the long limit.
  ASSERT_TRUE(step_until([&] { return e->phase == BOSS_BRANNOC_LEAPING; }, 2000));
  const f32 s = sqrtf(1000.0f);
  EXPECT_GT(e->actor.vel.x, 0.0f);  // left of the centre: toward the right edge
  // The root is about 31.62, so the upward speed expected is about 12.65, give or take 1.
  EXPECT_NEAR(e->actor.vel.y, 0.4f * s, 1.0f);
  ASSERT_TRUE(step_until([&] { return e->phase == BOSS_BRANNOC_FIGHTING; }, 200));
  EXPECT_GT(e->actor.pos.x, camera_x());  // landed across the centre
  EXPECT_EQ(e->actor.facing, 1);         // the throw faces the centre
}

TEST_F(Brannoc, SaveLoadSaveGivesTheSameBytesThroughASummon) {
  enter_stage();
  place_hero(HERO_RED, 120, 200);
  enemy_t* e = spawn(BOSS_BRANNOC, 300, 200);
  e->health = e->max_health * 0.6f;
  for (u32 n = 0; n < 8; n++) {
    steps(30);
    const bytes_t first = harness_state_bytes();
    // Play goes on from the loaded state, so each later round also builds on the loads before it.
    // The eight rounds cover 240 steps.
    ASSERT_TRUE(game_state_load(first.data(), (i32)first.size())) << n;
    EXPECT_EQ(harness_state_bytes(), first) << n;
  }
  // Shows that the threshold was really crossed within those rounds; without it the saves could
  // all come from plain fighting.
  EXPECT_GE(boss_phases_done(e), 1);
}

TEST_F(Brannoc, HisBarNeverShowsWhileHeLeaves) {
  enemy_t* e = spawn(BOSS_BRANNOC, 240, 200);
  e->phase = BOSS_BRANNOC_LEAVING;
  enemy_set_state(e, ENEMY_WALK);
  EXPECT_EQ(boss_bar(e), 0);
  // The handle is taken while he is alive, because the pointer must not be read once he is
  // removed; a lookup that gives null is the sign that he is gone.
  const entity_handle_t h = enemy_entity(e);
  step_until([&] { return entity_from_handle(h) == nullptr; }, 400);
  EXPECT_EQ(entity_from_handle(h), nullptr);  // flown off the top of the screen and removed
}

TEST_F(Brannoc, TheKillingHitKnocksHimDownDefeatedOnce) {
  enemy_t* e = spawn(BOSS_BRANNOC, 240, 200);
  hand_controls(e);
  e->health = 2.0f;
  // 5 damage against 2 health would leave -3, but the defeat holds him at 1.
  hit(e, nullptr, 5.0f);
  step();
  EXPECT_EQ(e->defeated, 1);
  EXPECT_EQ(e->phase, (u32)BOSS_BRANNOC_DEFEATED);
  EXPECT_EQ(e->health, 1.0f);
  EXPECT_EQ(boss_bar(e), 0);
  EXPECT_EQ(e->state, (u32)ENEMY_KNOCKDOWN);
  EXPECT_EQ(s_game.slowmo_frames, 200);
  // A second, larger hit on the defeated general must leave that 1 untouched.
  hit(e, nullptr, 50.0f);
  step();
  EXPECT_EQ(e->health, 1.0f);
}

}  // namespace
