// The mega grells: the counter-attack meter, the leap window, the grab's
// reach, the seize, pummel and throw, a lost target and the death that
// removes the mega from the floor layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "enemy_fixture.h"

namespace {

using Megas = EnemyWorld;

// Runs one AI step alone on a cleared pad, so presses from an earlier step can't leak in. Nothing
// is moved here: position, velocity and animation tick stay as the test set them unless the AI
// changes them.
void think(enemy_t* e) {
  enemy_controls_clear(&e->controls);
  grell_mega_update(e);
}

// One run of the per-state handler at the next tick, as the frame advance leaves it.
void next_frame(enemy_t* e) {
  // No animation clock runs in these tests, so the next tick is set by hand. One call stands for
  // one tick, which lets the loops below count calls as ticks.
  e->actor.next_tick = e->actor.tick + 1;
  enemy_update_state(e);
}

TEST_F(Megas, TheRowSetsUpAHeavyGrellWithItsCallbacksAndAnimations) {
  // The three types share their callbacks and flags and differ in health and in the prefix of
  // their animation names.
  for (u32 type : {8u, 9u, 10u}) {
    enemy_t* e = spawn(type, 200, 200);
    EXPECT_EQ(e->heavy, 1);
    EXPECT_EQ(e->not_grabbable, 1);
    EXPECT_EQ(e->on_anim_frame, grell_mega_on_anim_frame);
    EXPECT_EQ(e->health, type == 8 ? 35.0f : 70.0f);
    const char* idle = type == 8 ? "grell_mega_idle" : type == 9 ? "grell_mega_dee_idle" : "grell_mega_dum_idle";
    EXPECT_EQ((i32)e->actor.state_anims[ENEMY_IDLE], anim_find(idle));
    // A missing name gives a negative index, so the comparison above could hold for two failed
    // lookups; this rules that out.
    EXPECT_GE(anim_find(idle), 0);
  }
}

TEST_F(Megas, OnlyTheHeavyPunchKnocksDownAndTheGrabStatesShowTheFrontLayer) {
  enemy_t* e = spawn(9, 200, 200);
  // What entering a state must leave on the attack, the block flag and the overlay. A null front
  // means no front layer, which is overlay -1.
  struct row_t {
    u32 state;
    f32 damage;
    u8 knockdown;
    u32 bounces;
    u8 can_block;
    const char* front;
  };
  const row_t rows[] = {
      {ENEMY_ATTACK_1, 2.0f, 0, 0, 0, nullptr},
      {ENEMY_ATTACK_2, 5.0f, 1, 0, 0, nullptr},
      {ENEMY_QUICKCOMBO, 2.0f, 0, 0, 1, nullptr},
      {ENEMY_GRAB_MISS, 2.0f, 0, 0, 1, "grell_mega_dee_grab_miss_front"},
      {ENEMY_GRAB_HOLD, 0.0f, 0, 0, 1, "grell_mega_dee_grab_hold_front"},
      {ENEMY_THROW, 8.0f, 1, 1, 1, "grell_mega_dee_grab_release_front"},
      {ENEMY_WALK, 2.0f, 0, 0, 1, nullptr},
  };
  // One mega goes through all the rows in order, so each row also shows that the state before it
  // left nothing behind: the walk after the throw is back to 2 damage, no bounce and no overlay.
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.state);
    enemy_set_state(e, row.state);
    const attack_info_t& k = e->actor.attack;
    EXPECT_EQ(k.damage, row.damage);
    EXPECT_EQ(k.knockdown, row.knockdown);
    EXPECT_EQ(k.bounces, row.bounces);
    EXPECT_EQ(k.active, 1);
    EXPECT_EQ(k.source, enemy_entity(e));
    EXPECT_EQ(e->can_block, row.can_block);
    EXPECT_EQ(e->actor.overlay_anim, row.front ? anim_find(row.front) : -1);
    if (row.front) {
      EXPECT_GE(e->actor.overlay_anim, 0);
    }
  }
}

TEST_F(Megas, TheMeterDecaysBeforeItIsComparedSoEightDamageIsNoCounterButEightPointOneIs) {
  struct row_t {
    f32 damage;  // 0: no hit, the meter starts at 7.9
    f32 meter;
    bool counter;
  };
  // A step keeps 99% of the meter and compares afterwards. 8.0 becomes 7.92 and stays quiet, 8.1
  // becomes 8.019 and counters, which empties the meter, and 7.9 only decays to 7.821.
  const row_t rows[] = {{8.0f, 7.92f, false}, {8.1f, 0.0f, true}, {0.0f, 7.821f, false}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.damage);
    actor_pools_clear();
    enemy_t* e = spawn(8, 200, 200);
    if (row.damage > 0.0f) hit(e, nullptr, row.damage);
    else e->block_meter = 7.9f;
    think(e);
    EXPECT_FLOAT_EQ(e->block_meter, row.meter);
    EXPECT_EQ(e->state == ENEMY_ATTACK_1, row.counter);
    // The counter enters the same state as the light punch, which by itself doesn't knock down, so
    // the knockdown and the 5, 5 knockback must be put on after the state is set.
    if (row.counter) {
      EXPECT_EQ(e->actor.attack.knockdown, 1);
      EXPECT_EQ(e->actor.attack.knockback.x, 5.0f);
      EXPECT_EQ(e->actor.attack.knockback.y, 5.0f);
      EXPECT_EQ(e->can_block, 0);
    }
  }
}

TEST_F(Megas, TheLeapStartsOnlyBetweenSeventyAndNinetyPixelsFromTheGoalFacingTheHero) {
  struct row_t {
    f32 gap;
    u8 facing;
    i32 phase;
    bool leaps;
  };
  // Both ends of the window are exclusive: 70 and 90 fail, 71 and 89 leap. The last two rows stand
  // at a good distance of 80, but one faces left, away from the hero, and the other has phase 1,
  // which marks a leap already begun.
  const row_t rows[] = {{70.0f, 0, 0, false}, {71.0f, 0, 0, true}, {89.0f, 0, 0, true},
                        {90.0f, 0, 0, false}, {80.0f, 1, 0, false}, {80.0f, 0, 1, false}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << "gap " << row.gap << " facing " << (int)row.facing << " phase " << row.phase);
    actor_pools_clear();
    hero_t* h = place_hero(HERO_RED, 400, 200);
    enemy_t* e = spawn(8, 320 - row.gap, 200);  // the goal is 80 px left of the hero
    e->actor.related = actor_entity(&h->actor);
    e->target_side = 0;
    e->actor.facing = row.facing;
    e->phase = row.phase;
    think(e);
    EXPECT_EQ(e->state == ENEMY_TELEGRAPH, row.leaps);
    // The queued state and velocity are set only by a leap, so the refused rows end here.
    if (!row.leaps) continue;
    EXPECT_EQ(e->phase, 1);
    EXPECT_EQ(e->has_queued_state, 1);
    EXPECT_EQ(e->queued_state, ENEMY_GRAB_MOVE);
    EXPECT_EQ(e->queued_velocity.x, 8.0f);
    EXPECT_EQ(e->queued_velocity.y, 3.0f);
  }
}

TEST_F(Megas, TheLeapHoldsItsPosesInTheAirAndGrabsOnlyWithinTwentyPixelsOfThePointAhead) {
  hero_t* h = place_hero(HERO_RED, 0, 200);
  enemy_t* e = spawn(8, 100, 200);
  e->actor.related = actor_entity(&h->actor);
  enemy_set_state(e, ENEMY_GRAB_MOVE);
  const i32 anim = (i32)e->actor.anim;
  ASSERT_GE(anim_find_tag(anim, "apex"), 0);
  struct flight_t {
    f32 vy;
    const char* tag;
  };
  for (const flight_t& f : {flight_t{3.0f, "rising"}, flight_t{0.0f, "apex"}, flight_t{-3.0f, "falling"}}) {
    // Height 40 keeps the mega off the floor, so the landing check stays out of the way while the
    // vertical speed alone picks the pose.
    e->actor.pos.y = 40.0f;
    e->actor.vel.y = f.vy;
    // Thirty ticks would run past the pose if it weren't held; the tick must still stand on the
    // tag afterwards.
    for (i32 i = 0; i < 30; i++) next_frame(e);
    EXPECT_EQ((i32)e->actor.tick, anim_find_tag(anim, f.tag)) << f.tag;
    enemy_handle_controls(e);
    EXPECT_EQ(e->actor.dodging, 1);  // hits under 100 are parried in the air
  }
  struct row_t {
    f32 hero_x;
    u32 state;
  };
  // The reach is strict: a hero at 165 is exactly 20 px from 145 and is missed, while at 164.9 he
  // is 19.9 px away and is seized.
  for (const row_t& row : {row_t{165.0f, ENEMY_GRAB_MISS}, row_t{164.9f, ENEMY_GRAB}}) {
    SCOPED_TRACE(row.hero_x);
    // Passing through idle makes both rows enter the leap from another state; the first would
    // otherwise start in the leap left by the flights above.
    enemy_set_state(e, ENEMY_IDLE);
    enemy_set_state(e, ENEMY_GRAB_MOVE);
    e->phase = 1;
    h->actor.pos.x = row.hero_x;  // the mega faces right: the point ahead is at 145
    // Height 0 with no vertical speed is the landing, the moment at which the grab is decided and
    // the leap's phase and speed are cleared.
    e->actor.pos.y = 0.0f;
    e->actor.vel = vec3{4, 0, 0};
    next_frame(e);
    EXPECT_EQ(e->state, row.state);
    EXPECT_EQ(e->phase, 0);
    EXPECT_EQ(e->actor.vel.x, 0.0f);
    EXPECT_EQ(h->state == HERO_STATE_STUN, row.state == ENEMY_GRAB);
  }
}

TEST_F(Megas, ASeizedHeroTakesOneBlowAndAnEightDamageThrowWithOneBounce) {
  hero_t* h = place_hero(HERO_RED, 120, 200);
  enemy_t* e = spawn(8, 100, 200);
  e->actor.related = actor_entity(&h->actor);
  enemy_set_state(e, ENEMY_GRAB);
  EXPECT_GE(e->actor.overlay_anim, 0);
  EXPECT_EQ(e->actor.overlay_anim, anim_find("grell_mega_grab_grab_front"));
  std::vector<u32> states = {e->state};
  struct blow_t {
    u32 state;
    f32 damage;
    u32 bounces;
    u8 knockdown;
  };
  std::vector<blow_t> blows;
  // The limit of 300 ticks only keeps a grab that never ends from hanging the test.
  for (i32 i = 0; i < 300 && e->state != ENEMY_IDLE; i++) {
    next_frame(e);
    if (states.back() != e->state) states.push_back(e->state);
    // The hero isn't updated in this loop, so a hit stays in his slot until the test takes it.
    // Clearing the flag makes each blow count once.
    attack_info_t& r = h->actor.hit_in;
    if (r.active) blows.push_back({e->state, r.damage, r.bounces, r.knockdown});
    r.active = 0;
    if (e->state == ENEMY_GRAB_HOLD) {
      EXPECT_EQ(e->carried, actor_entity(&h->actor));
    }
  }
  EXPECT_EQ(states, (std::vector<u32>{ENEMY_GRAB, ENEMY_GRAB_HOLD, ENEMY_THROW, ENEMY_IDLE}));
  ASSERT_EQ(blows.size(), 2u);
  EXPECT_EQ(blows[0].state, ENEMY_GRAB_HOLD);
  EXPECT_EQ(blows[1].state, ENEMY_THROW);
  EXPECT_EQ(blows[1].damage, 8.0f);
  EXPECT_EQ(blows[1].bounces, 1u);
  EXPECT_EQ(blows[1].knockdown, 1);
  EXPECT_EQ(e->carried, 0u);
  EXPECT_EQ(h->actor.vel.x, 6.0f);  // thrown the way the mega faces (right: left of the camera's x)
  EXPECT_EQ(h->actor.vel.y, -2.0f);
  EXPECT_EQ(e->actor.overlay_anim, -1);
}

TEST_F(Megas, AMegaLeapsAtAStandingHeroSeizesPummelsAndThrowsHim) {
  hero_t* h = place_hero(HERO_RED, 300, 200);
  h->frames_since_hit = 1000;
  // The goal 80 px left of the hero is at 220, so from 140 the gap is 80, inside the leap window
  // from the start.
  enemy_t* e = spawn(8, 140, 200);
  e->actor.related = actor_entity(&h->actor);
  std::vector<u32> states = {e->state};
  bool knocked = false;
  for (i32 i = 0; i < 240 && enemy_resolves(e); i++) {
    step();
    // Only changes are stored, so a state that lasts many steps appears once.
    if (states.back() != e->state) states.push_back(e->state);
    knocked = knocked || h->state == HERO_STATE_KNOCKDOWN;
  }
  const std::vector<u32> sequence = {ENEMY_TELEGRAPH, ENEMY_GRAB_MOVE, ENEMY_GRAB, ENEMY_GRAB_HOLD, ENEMY_THROW};
  // The five states must follow one another with nothing between them; what comes before or after
  // is free.
  auto at = std::search(states.begin(), states.end(), sequence.begin(), sequence.end());
  EXPECT_NE(at, states.end()) << testing::PrintToString(states);
  EXPECT_TRUE(knocked);
}

TEST_F(Megas, ALostTargetEndsTheGrabAndNoTargetDropsTheHeldHandle) {
  hero_t* h = place_hero(HERO_RED, 120, 200);
  for (u32 state : {ENEMY_GRAB, ENEMY_GRAB_HOLD, ENEMY_THROW}) {
    SCOPED_TRACE(state);
    enemy_t* e = spawn(8, 100, 200);
    enemy_set_state(e, state);
    // Cleared after the state is entered, so the handler itself meets the lost target on its next
    // run.
    e->actor.related = 0;
    next_frame(e);
    EXPECT_EQ(e->state, ENEMY_IDLE);
  }
  enemy_t* e = spawn(8, 100, 200);
  e->carried = actor_entity(&h->actor);
  // Here the AI step, not the state handler, lets go of the handle.
  think(e);
  EXPECT_EQ(e->carried, 0u);
}

TEST_F(Megas, AThrowWithoutItsTagThrowsAsTheAnimationEnds) {
  hero_t* h = place_hero(HERO_RED, 120, 200);
  enemy_t* e = spawn(8, 100, 200);
  e->actor.related = actor_entity(&h->actor);
  e->carried = actor_entity(&h->actor);
  enemy_set_state(e, ENEMY_THROW);
  // The animation is swapped under the running state, and its length must be replaced with it,
  // since the end of the animation is what triggers the throw here.
  e->actor.anim = (u32)anim_find("grell_mega_grab_grab");  // holds no "throw" tag
  e->actor.anim_length = (u32)anim_get_length((i32)e->actor.anim);
  ASSERT_LT(anim_find_tag((i32)e->actor.anim, "throw"), 0);
  u32 throws = 0;
  for (i32 i = 0; i < 100 && e->state == ENEMY_THROW; i++) {
    next_frame(e);
    // Adding up the flag and clearing it shows that the fallback throws once, not on each tick
    // after the end.
    throws += h->actor.hit_in.active;
    h->actor.hit_in.active = 0;
  }
  EXPECT_EQ(e->state, ENEMY_IDLE);
  EXPECT_EQ(throws, 1u);
  EXPECT_EQ(e->carried, 0u);
}

TEST_F(Megas, ADefeatedMegaSinksToTheFloorLayerAndRemovesItself) {
  hero_t* h = place_hero(HERO_RED, 150, 200);
  enemy_t* e = spawn(8, 200, 200);
  // Kept from before the death, because the handle is needed to look for the mega once it is gone.
  const entity_handle_t handle = enemy_entity(e);
  // 100 damage is well over this type's 35 health, so one hit defeats it.
  hit(e, &h->actor, 100.0f);
  EXPECT_EQ(e->defeated, 1);
  ASSERT_EQ(e->state, ENEMY_DEATH);
  const i32 floor_tick = anim_find_tag((i32)e->actor.anim, "floor_layer");
  ASSERT_GT(floor_tick, 0);
  // One call per tick brings the animation exactly to the tagged frame, where the fixed depth must
  // already be set.
  for (i32 i = 0; i < floor_tick; i++) next_frame(e);
  EXPECT_EQ(e->actor.depth_override, 59700);
  for (i32 i = 0; i < 100 && enemy_resolves(e); i++) next_frame(e);
  EXPECT_FALSE(enemy_resolves(e));
  EXPECT_EQ(entity_from_handle(handle), nullptr);
  // The world's entity list must drop the handle too, not just the pool.
  for (u32 i = 0; i < s_world_entities.count; i++) EXPECT_NE(s_world_entities.handles[i], handle);
}

TEST_F(Megas, AMegaWindUpCutShortLetsALaterLeapStart) {
  hero_t* h = place_hero(HERO_RED, 400, 200);
  enemy_t* e = spawn(8, 240, 200);
  e->actor.related = actor_entity(&h->actor);
  think(e);
  ASSERT_EQ(e->state, ENEMY_TELEGRAPH);
  // Phase 1 blocks a new leap, so a hit that cancels the wind-up must also return it to 0, or the
  // mega couldn't leap again. One damage is too little to defeat it.
  hit(e, &h->actor, 1.0f);  // the hit drops the queued leap
  EXPECT_EQ(e->has_queued_state, 0);
  EXPECT_EQ(e->phase, 0);
}

}  // namespace
