// The enemy core on the placeholder patroller animations: health scaling,
// state changes, the target hand-out, hits, spawning, the pad moves and grabs.
#include <gtest/gtest.h>

#include <math.h>

#include "enemy_fixture.h"
#include "heroes/hero_moves.h"
#include "players/players.h"

namespace {

using EnemyTypes = EnemyWorld;
using EnemyStates = EnemyWorld;
using EnemyTargets = EnemyWorld;
using EnemyHits = EnemyWorld;
using EnemySpawns = EnemyWorld;
using EnemyMoves = EnemyWorld;

// The expected values are compared exactly, so the scaling has to be done in single precision:
// type 0 has 8 health at difficulty 1, which becomes 8.0f * 0.7f at difficulty 0 and 12 at
// difficulty 2.
TEST_F(EnemyTypes, HealthScalesWithDifficultyThenPlayersInSinglePrecision) {
  struct row_t {
    i32 difficulty;
    u32 players;
    u32 type;
    f32 health;
  };
  // Types 23, 25 and 27 yield 0 health, so a caller must not take the result as a usable maximum
  // without knowing the type.
  const row_t rows[] = {
      {0, 1, 0, 8.0f * 0.7f}, {1, 1, 0, 8.0f},   {2, 1, 0, 12.0f},   {3, 1, 4, 12.0f}, {1, 3, 8, 61.25f},
      {2, 4, 14, 371.25f},    {1, 6, 3, 8.0f},   {1, 1, 23, 0.0f},   {1, 1, 25, 0.0f}, {1, 1, 27, 0.0f},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << "type " << row.type << " difficulty " << row.difficulty);
    s_game.difficulty = row.difficulty;
    s_player_count = row.players;
    EXPECT_EQ(enemy_max_health_for_type(row.type), row.health);
  }
  // The loop leaves difficulty at 1, so it is set again before the spawn. This shows that spawning
  // goes through the same scaling and starts the enemy at its full maximum.
  s_game.difficulty = 0;
  s_player_count = 1;
  enemy_t* e = spawn(0, 200, 200);
  EXPECT_EQ(e->health, 8.0f * 0.7f);
  EXPECT_EQ(e->max_health, e->health);
}

// The records are allocated and reset by hand because enemy_spawn refuses a type such as 24. The
// 5.0 health is the reset's own value, so finding it unchanged proves that enemy_init_type wrote
// nothing for these types.
TEST_F(EnemyTypes, VehicleBossesLeaveTheRecordAsTheResetMadeIt) {
  for (u32 type : {23u, 24u, 25u}) {
    enemy_t* e = (enemy_t*)entity_from_handle(entity_alloc(ENTITY_ENEMY));
    enemy_reset_record(e);
    enemy_init_type(e, type);
    EXPECT_EQ(e->actor.type, 0u);
    EXPECT_EQ(e->state, ENEMY_STATE_NONE);
    EXPECT_EQ(e->health, 5.0f);
  }
  // The lookup needs the whole name, including the bracketed part; a bare prefix gives -1, which
  // is why the result is signed.
  EXPECT_EQ(enemy_type_from_name("Grell (Patroller w/Axe)"), 3);
  EXPECT_EQ(enemy_type_from_name("Grell"), -1);
}

TEST_F(EnemyTypes, ThePatrollerRowsSetTheirSkillsAndAnimations) {
  enemy_t* kicker = spawn(1, 200, 200);
  EXPECT_EQ(kicker->jump_speed, 9.0f);
  EXPECT_EQ(kicker->air_attacks, 1);
  EXPECT_EQ(kicker->walk_speed, 1.5f);
  EXPECT_EQ((i32)kicker->actor.state_anims[ENEMY_IDLE], anim_find("grell_patroller_recolor_idle"));
  EXPECT_EQ(kicker->actor.state_anims[ENEMY_SPAWN_CHEER], 0u);  // not named for type 1: left as reset
  enemy_t* axe = spawn(3, 260, 200);
  EXPECT_EQ(axe->throw_range, 180.0f);  // the "axe" prop type's throw distance
  // The throw cooldown is checked as a range, 120 to 180 ticks with both ends allowed, so the axe
  // thrower cannot throw on its first tick.
  EXPECT_GE(axe->cooldown[ENEMY_COOLDOWN_THROW], 120);
  EXPECT_LE(axe->cooldown[ENEMY_COOLDOWN_THROW], 180);
  EXPECT_EQ((i32)axe->actor.state_anims[ENEMY_COMBO_4], anim_find("grell_patroller_blue_axe_throw"));
  // Without this check the comparison above would also pass if the animation were missing, since a
  // failed lookup and an unset slot could both read as -1 after the cast.
  EXPECT_NE(anim_find("grell_patroller_blue_axe_throw"), -1);
  enemy_t* punk = spawn(4, 320, 200);
  EXPECT_EQ((i32)punk->actor.state_anims[ENEMY_SPAWN_SQUAT], anim_find("grell_patroller_punk_spawn_squat"));
  EXPECT_NE(anim_find("grell_patroller_punk_spawn_squat"), -1);
}

// A queued state takes the place of whatever state is asked for next, bringing its queued velocity
// with it, and is used up by that one change. ENEMY_DEATH is the exception: it is entered as asked
// and the queue is dropped.
TEST_F(EnemyStates, AQueuedStateIsTakenEvenWhenTheCurrentStateIsAskedForButDeathWins) {
  enemy_t* e = spawn(0, 200, 200);
  ASSERT_EQ(e->state, ENEMY_IDLE);
  e->has_queued_state = 1;
  e->queued_state = ENEMY_JUMP;
  e->queued_velocity = vec3{0, 8, 0};
  // The enemy is already idle, so this request alone would change nothing; the call matters
  // because it gives the queue its chance to be taken.
  enemy_set_state(e, ENEMY_IDLE);
  EXPECT_EQ(e->state, ENEMY_JUMP);
  EXPECT_EQ(e->actor.vel.y, 8.0f);
  EXPECT_EQ(e->has_queued_state, 0);
  EXPECT_EQ(e->actor.airborne, 1);

  // ENEMY_RECOVER is queued here to show that a pending recovery cannot bring back an enemy that
  // is told to die. The flag must still be cleared, or a later state change would pick it up.
  e->has_queued_state = 1;
  e->queued_state = ENEMY_RECOVER;
  enemy_set_state(e, ENEMY_DEATH);
  EXPECT_EQ(e->state, ENEMY_DEATH);
  EXPECT_EQ(e->has_queued_state, 0);
  EXPECT_EQ(e->actor.untouchable, 1);
  EXPECT_EQ(e->targetable, 0);
}

TEST_F(EnemyStates, TheAttackChainGoesOnAfterAHitAndEndsAtComboFiveOrOnAMiss) {
  enemy_t* e = spawn(0, 200, 200);
  // Puts the enemy at the last tick of its current attack with a chosen buffered move and hit
  // count, then asks for the follow-up. The chain needs both a buffered move and at least one hit
  // to go on.
  auto finish = [&](u32 buffered, u32 hits) {
    e->controls.buffered_move = buffered;
    e->actor.attack.hit_count = hits;
    e->actor.tick = e->actor.anim_length;
    enemy_finish_attack(e);
  };
  enemy_set_state(e, ENEMY_ATTACK_1);
  finish(9, 1);
  EXPECT_EQ(e->state, ENEMY_ATTACK_2);
  finish(9, 1);
  EXPECT_EQ(e->state, ENEMY_QUICKCOMBO);
  // ENEMY_COMBO_5 is the end of the chain: a buffered move with a hit does not advance it but is
  // consumed, and the next finish, with nothing buffered, returns to idle.
  enemy_set_state(e, ENEMY_COMBO_5);
  finish(9, 1);
  EXPECT_EQ(e->state, ENEMY_COMBO_5);
  EXPECT_EQ(e->controls.buffered_move, 0u);
  finish(0, 1);
  EXPECT_EQ(e->state, ENEMY_IDLE);

  // The same buffered move as at the start of the chain, now with no hit, drops straight to idle
  // instead of going on to ENEMY_ATTACK_2.
  enemy_set_state(e, ENEMY_ATTACK_1);
  finish(9, 0);
  EXPECT_EQ(e->state, ENEMY_IDLE);
}

TEST_F(EnemyStates, ACarrierShowsTheCarryAnimationsAndAnimationZeroWhenHit) {
  enemy_t* e = spawn(0, 200, 200);
  actor_t* crate = place_actor(ENTITY_PROP, "green_idle", 200, 60, 200);
  e->carried = actor_entity(crate);
  // The spawn left the enemy in ENEMY_IDLE before it carried anything. Wiping the state makes the
  // next call a real change, so the animation is chosen again with the crate in its arms.
  e->state = ENEMY_STATE_NONE;
  enemy_set_state(e, ENEMY_IDLE);
  EXPECT_EQ((i32)e->actor.anim, anim_find("grell_patroller_carry_idle"));
  // Guards the line above: a missing carry animation would make both sides -1 and pass unnoticed.
  EXPECT_NE(e->actor.anim, (u32)-1);
  EXPECT_EQ(e->actor.grabbable, 0);
  enemy_set_state(e, ENEMY_HIT_HIGH);
  EXPECT_EQ(e->actor.anim, 0u);
}

// The state clock is written by hand instead of waiting out the guard: at 120 frames the block
// still holds, at 121 it drops.
TEST_F(EnemyStates, BlockIdleDropsTheGuardAt121Ticks) {
  enemy_t* e = spawn(0, 200, 200);
  enemy_set_state(e, ENEMY_BLOCK_IDLE);
  e->state_frames = 120;
  enemy_update_state(e);
  EXPECT_EQ(e->state, ENEMY_BLOCK_IDLE);
  e->state_frames = 121;
  enemy_update_state(e);
  EXPECT_EQ(e->state, ENEMY_BLOCK_DROP);
}

TEST_F(EnemyStates, AKnockedDownEnemyWithoutHealthDiesAfterLandingAndIsRemoved) {
  enemy_t* e = spawn(0, 200, 200);
  // The handle is kept because the record may be reused once the enemy is removed. The loops below
  // look it up before reading the state, so they do not read a removed enemy.
  u32 handle = e->actor.handle;
  e->health = 0.0f;
  e->actor.vel = vec3{0, 5, 0};
  enemy_set_state(e, ENEMY_KNOCKDOWN);
  // Losing all health does not kill at once: the knockdown plays out its flight and landing first,
  // and the death state follows. The cap of 200 steps turns a stuck enemy into a failed check
  // instead of an endless loop.
  u32 n = 0;
  while (s_enemy_pool.lookup(handle) && e->state != ENEMY_DEATH && n < 200) step(), n++;
  ASSERT_EQ(e->state, ENEMY_DEATH);
  // A second wait covers the death state itself, after which the enemy must be gone from both its
  // pool and the world's entity list.
  n = 0;
  while (s_enemy_pool.lookup(handle) && n < 200) step(), n++;
  EXPECT_EQ(s_enemy_pool.lookup(handle), nullptr);
  EXPECT_EQ(s_world_entities.count, 0u);
}

// Two heroes with two sides offer four places for five enemies. The side points lie 45 px from a
// hero, so hero a at 150 has them at 105 and 195; the enemies at 100 and 200 are 5 px from those
// and beat the one at 250.
TEST_F(EnemyTargets, TwoHeroesTakeFourOfFiveEnemiesAndTheNearestPairsWin) {
  hero_t* a = place_hero(HERO_RED, 150, 200);
  place_hero(HERO_BLUE, 350, 200);
  const f32 xs[] = {100, 200, 300, 400, 250};
  enemy_t* enemies[5];
  for (i32 i = 0; i < 5; i++) enemies[i] = spawn_ready(0, xs[i], 200);
  // Targets are handed out on certain frames: 30 and 60 are such frames in these tests, while 1,
  // where the fixture starts, and 31 are not.
  s_game.frame = 30;
  enemies_assign_targets();
  i32 paired = 0;
  u32 sides[2][2] = {};
  for (enemy_t* e : enemies) {
    actor_t* r = entity_from_handle(e->actor.related);
    if (!r) continue;
    paired++;
    // Counts enemies by hero and side, so the checks below catch two enemies sharing one place
    // even when the total of four is right.
    sides[r == &a->actor ? 0 : 1][e->target_side]++;
  }
  EXPECT_EQ(paired, 4);
  for (auto& hero : sides) {
    EXPECT_EQ(hero[0], 1u);
    EXPECT_EQ(hero[1], 1u);
  }
  // The one in the middle (x 250) stands 55 from either hero's inner point: it is left out.
  EXPECT_EQ(enemies[4]->actor.related, 0u);
  EXPECT_EQ(enemies[0]->actor.related, actor_entity(&a->actor));
  EXPECT_EQ(enemies[0]->target_side, 0);
  EXPECT_EQ(enemies[1]->target_side, 1);
}

// Three hand-out calls separate the two conditions: on frame 30 the one hero is untouchable, on 31
// a touchable hero exists but the frame is wrong, and on 60 both are right. The enemy then takes
// the farther hero, 200 px away, over the untouchable one at 50.
TEST_F(EnemyTargets, AnUntouchableHeroGetsNoAttackersAndOffFramesHandOutNothing) {
  hero_t* down = place_hero(HERO_RED, 150, 200);
  down->actor.untouchable = 1;
  enemy_t* e = spawn_ready(0, 100, 200);
  s_game.frame = 30;
  enemies_assign_targets();
  EXPECT_EQ(e->actor.related, 0u);
  hero_t* up = place_hero(HERO_BLUE, 300, 200);
  s_game.frame = 31;
  enemies_assign_targets();
  EXPECT_EQ(e->actor.related, 0u);
  s_game.frame = 60;
  enemies_assign_targets();
  EXPECT_EQ(e->actor.related, actor_entity(&up->actor));
}

// Both enemies stand exactly on the hero, 45 px from either side point, so distance decides
// nothing. The first created gets side 0 and the second side 1, which keeps the result repeatable.
TEST_F(EnemyTargets, EqualDistancesKeepTheOrderOfCreation) {
  hero_t* h = place_hero(HERO_RED, 200, 200);
  enemy_t* first = spawn_ready(0, 200, 200);
  enemy_t* second = spawn_ready(0, 200, 200);
  s_game.frame = 30;
  enemies_assign_targets();
  EXPECT_EQ(first->actor.related, actor_entity(&h->actor));
  EXPECT_EQ(first->target_side, 0);
  EXPECT_EQ(second->actor.related, actor_entity(&h->actor));
  EXPECT_EQ(second->target_side, 1);
}

// Entries at the same distance compare as 0 even when their other fields differ, so the comparison
// breaks no ties itself. A null on either side is also 0, whatever the other entry holds.
TEST(EnemyTargetCompare, OrdersByDistanceAndCallsMissingEntriesEqual) {
  const enemy_target_entry_t near = {1, 1, 0, 10.0f, 0}, far = {2, 1, 1, 30.0f, 1}, same = {3, 1, 0, 10.0f, 2};
  struct row_t {
    const enemy_target_entry_t *a, *b;
    i32 want;
  };
  const row_t rows[] = {{&near, &far, -1}, {&far, &near, 1}, {&near, &same, 0},
                        {nullptr, &far, 0}, {&near, nullptr, 0}, {nullptr, nullptr, 0}};
  for (const row_t& r : rows) EXPECT_EQ(enemy_target_compare(r.a, r.b), r.want);
}

TEST_F(EnemyHits, ParryFragileAndTheKillingBlow) {
  hero_t* h = place_hero(HERO_RED, 170, 200);
  enemy_t* parrying = spawn(0, 200, 200);
  parrying->actor.dodging = 1;
  // The parried blow costs no health and changes the effect from the fixture's 11 to 10. The guard
  // gives way at 100 damage, as the next hit shows.
  hit(parrying, &h->actor, 2.0f);
  EXPECT_EQ(parrying->health, 8.0f);
  EXPECT_EQ(parrying->actor.hit_in.hit_fx, 10u);
  hit(parrying, &h->actor, 100.0f);  // too heavy to parry
  EXPECT_EQ(parrying->health, 0.0f);

  enemy_t* fragile = spawn(0, 230, 200);
  // A fragile enemy dies from a hit of 1 with 8 health left, going straight to ENEMY_DEATH without
  // the knockdown that an ordinary killing blow starts.
  fragile->fragile = 1;
  hit(fragile, &h->actor, 1.0f, vec3{3, 2, 0});
  EXPECT_EQ(fragile->state, ENEMY_DEATH);
  EXPECT_EQ(fragile->actor.vel.x, 6.0f);  // twice the knockback, away from the hero on the left
  EXPECT_EQ(fragile->actor.vel.y, 4.0f);

  enemy_t* last = spawn(0, 260, 200);
  last->health = 2.0f;
  // The score is read just before the blow because the earlier hits in this test may have changed
  // it; the check is on the 100 points this kill adds.
  u32 score = player_get_level_score(h->slot);
  hit(last, &h->actor, 5.0f);
  // Five damage against 2 health ends at 0, not -3. The enemy is launched with an upward speed of
  // 8 although the knockback passed in has none.
  EXPECT_EQ(last->health, 0.0f);
  EXPECT_EQ(last->state, ENEMY_KNOCKDOWN);
  EXPECT_EQ(last->actor.vel.y, 8.0f);
  EXPECT_EQ(player_get_level_score(h->slot), score + 100);
  EXPECT_EQ(h->actor.pending, 1);
  EXPECT_EQ(h->actor.attack.landed, 2u);  // the hit too heavy to parry, and this one
}

TEST_F(EnemyHits, JugglingAirborneKnocksAndLyingEnemies) {
  hero_t* h = place_hero(HERO_RED, 170, 200);
  enemy_t* e = spawn(0, 200, 200);
  e->actor.pos.y = 40.0f;
  enemy_set_state(e, ENEMY_KNOCKDOWN);
  // The animation is moved off its start so that the reset to tick 0 can be seen: a hit on an
  // enemy already flying restarts its knockdown and counts one juggle.
  e->actor.tick = e->actor.next_tick = 10;
  hit(e, &h->actor, 1.0f);
  EXPECT_EQ(e->actor.tick, 0u);
  EXPECT_EQ(e->juggle_hits, 1);

  enemy_t* jumper = spawn(0, 260, 200);
  // Height alone makes this enemy airborne; its state is still idle. A light hit without the
  // knockdown flag therefore knocks it down, with an upward speed of 5.
  jumper->actor.pos.y = 30.0f;
  hit(jumper, &h->actor, 1.0f);
  EXPECT_EQ(jumper->state, ENEMY_KNOCKDOWN);
  EXPECT_EQ(jumper->actor.vel.y, 5.0f);

  enemy_t* lying = spawn(0, 300, 200);
  enemy_set_state(lying, ENEMY_KNOCKDOWN);
  // On the floor and without speed, the enemy counts as lying rather than flying, so the hit takes
  // no health. An active super lifts that protection, and the same hit then takes it from 8 to 7.
  lying->actor.vel = vec3{0, 0, 0};
  hit(lying, &h->actor, 1.0f);
  EXPECT_EQ(lying->health, 8.0f);
  s_game.super_active = 1;
  hit(lying, &h->actor, 1.0f);
  EXPECT_EQ(lying->health, 7.0f);
}

TEST_F(EnemyHits, ABlockerFacingTheHeroBlocksUntilAHundredDamage) {
  hero_t* h = place_hero(HERO_RED, 170, 200);
  enemy_t* e = spawn(0, 200, 200);
  e->actor.blocks = 1;
  e->actor.facing = 1;  // towards the hero
  hit(e, &h->actor, 1.0f);
  EXPECT_EQ(e->state, ENEMY_BLOCK);
  EXPECT_EQ(e->health, 8.0f);
  EXPECT_EQ(e->attack_delay, 119);  // 120, less this tick's decay
  // The enemy is still in its block when this lands, yet 100 damage goes through in full, the same
  // amount that defeats a parry.
  hit(e, &h->actor, 100.0f);
  EXPECT_EQ(e->health, 0.0f);
  EXPECT_EQ(e->state, ENEMY_KNOCKDOWN);
}

// A bad enemy type makes the spawn fail, while other fields out of range are corrected and the
// enemy still appears. Callers have to test the handle, and later code may index by state and
// action without checking the request again.
TEST_F(EnemySpawns, RequestsAreHeldToWhatTheyMayMean) {
  struct row_t {
    const char* name;
    void (*set)(enemy_spawn_t*);
    bool spawned;
  };
  const row_t rows[] = {
      {"type 27", [](enemy_spawn_t* s) { s->type = 27; }, false},
      {"type 24", [](enemy_spawn_t* s) { s->type = 24; }, false},
      {"carry 13", [](enemy_spawn_t* s) { s->carrying = 13; }, true},
      {"carry 2 of a missing type", [](enemy_spawn_t* s) { s->carrying = 2; }, true},
      {"riding 2", [](enemy_spawn_t* s) { s->riding_ball = 2; }, true},
      {"state 61", [](enemy_spawn_t* s) { s->spawn_state = 61; }, true},
      {"activation 70", [](enemy_spawn_t* s) { s->activation_state = 70; }, true},
      {"9 actions at 7", [](enemy_spawn_t* s) { s->action_count = 9, s->action_index = 7; }, true},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    actor_pools_clear();
    enemy_spawn_t s = {};
    s.position = vec3{200, 0, 200};
    s.encounter = -1;
    // The action slots are filled with long waits before the row's change is applied, so a row
    // that sets an action count has valid actions to run and none of them moves the enemy on.
    for (enemy_action_t& a : s.actions) a.kind = ENEMY_ACTION_WAIT, a.wait_frames = 1000;
    row.set(&s);
    entity_handle_t handle = enemy_spawn(&s);
    ASSERT_EQ(handle != 0, row.spawned);
    if (!handle) {
      // A refused request must not keep a pool slot; the pools were cleared for this row, so a
      // count above 0 could come from nothing else.
      EXPECT_EQ(s_enemy_pool.count, 0u);
      continue;
    }
    enemy_t* e = (enemy_t*)entity_from_handle(handle);
    EXPECT_EQ(e->carried, 0u);
    EXPECT_EQ(e->carry_timer, 0);
    EXPECT_EQ(e->riding, 0u);
    EXPECT_LT(e->state, (u32)ENEMY_STATE_COUNT);
    EXPECT_LT(e->activation_state, (u32)ENEMY_STATE_COUNT);
    EXPECT_LE(e->action_count, 4u);
    // The row with 9 actions at index 7 is the one that tests these limits: the count is brought
    // within 4 slots and the index may equal the count, meaning no action is left.
    EXPECT_LE(e->action_index, e->action_count);
  }
  // A carry of a type the props hold: the enemy spawns with it in its arms.
  actor_pools_clear();
  enemy_spawn_t s = {};
  s.position = vec3{200, 0, 200};
  s.encounter = -1;
  // The carry timer starts at 240 when the prop really exists; the refused carries above leave it
  // at 0.
  s.carrying = 1;  // "crate_00"
  enemy_t* e = (enemy_t*)entity_from_handle(enemy_spawn(&s));
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->carried, 0u);
  EXPECT_EQ(e->carry_timer, 240);
}

TEST_F(EnemySpawns, AnEnemyOfALaterEncounterHoldsItsPoseUntilItStarts) {
  enemy_spawn_t s = {};
  s.position = vec3{200, 0, 200};
  s.type = 0;
  s.spawn_state = ENEMY_SPAWN_CHEER;
  s.activation_state = ENEMY_IDLE;
  s.encounter = 2;
  enemy_t* e = (enemy_t*)entity_from_handle(enemy_spawn(&s));
  EXPECT_EQ(e->in_play, 0);
  EXPECT_EQ(e->targetable, 0);
  // Thirty steps pass with no change of state, so the pose is held by the waiting encounter and
  // not by the length of its animation.
  steps(30);
  EXPECT_EQ(e->state, ENEMY_SPAWN_CHEER);
  e->encounter = -1;  // its encounter becomes the current one
  step();
  EXPECT_EQ(e->in_play, 1);
  EXPECT_EQ(e->activated, 1);
  EXPECT_EQ(e->state, ENEMY_IDLE);
}

TEST_F(EnemySpawns, FallsWarpsHeldByAWaitAndLeaves) {
  enemy_t* faller = spawn(0, 200, 200, ENEMY_IDLE, 100.0f);
  // The requested state was idle, but a spawn height of 100 overrides it with a fall that lasts
  // until the floor is reached.
  EXPECT_EQ(faller->state, ENEMY_FALL);
  EXPECT_EQ(faller->entering, 1);
  u32 n = 0;
  while (faller->state == ENEMY_FALL && n < 120) step(), n++;
  EXPECT_EQ(faller->state, ENEMY_LAND);
  EXPECT_EQ(faller->actor.pos.y, 0.0f);

  enemy_spawn_t s = {};
  s.position = vec3{260, 0, 200};
  s.spawn_state = ENEMY_SPAWN_WARP;
  s.encounter = -1;
  s.action_count = 2;
  s.actions[0].kind = ENEMY_ACTION_WAIT;
  s.actions[0].wait_frames = 60;
  s.actions[1].kind = ENEMY_ACTION_LEAVE;
  enemy_t* warp = (enemy_t*)entity_from_handle(enemy_spawn(&s));
  u32 handle = warp->actor.handle;
  // The wait that comes first in the action list holds the warp animation on tick 0, so the enemy
  // does not appear to arrive until the 60 frames are over.
  EXPECT_EQ(warp->actor.anim_hold, 1u);
  steps(40);
  EXPECT_EQ(warp->actor.tick, 0u);
  EXPECT_EQ(warp->state, ENEMY_SPAWN_WARP);
  // Forty steps of the wait have passed, so the cap of 60 more leaves room for the rest. When the
  // hold ends, the action index has already moved to the leave.
  n = 0;
  while (warp->actor.anim_hold && n < 60) step(), n++;
  EXPECT_EQ(warp->actor.anim_hold, 0u);
  EXPECT_EQ(warp->action_index, 1u);
  step();  // the leave removes it at once
  EXPECT_EQ(s_enemy_pool.lookup(handle), nullptr);
  // The one entity left is the faller from the first half of the test.
  EXPECT_EQ(s_world_entities.count, 1u);
}

// The taps are right, release, right on successive ticks. The first press walks and moves 1.5 px
// within the same tick; the second, coming soon after, runs. Holding without a new press keeps the
// run going.
TEST_F(EnemyMoves, ADoubleTapRunsAndReleasingStops) {
  enemy_t* e = spawn(0, 200, 200);
  hand_controls(e);
  press_pad(e, {PLAYER_ACTION_RIGHT}, {PLAYER_ACTION_RIGHT});
  EXPECT_EQ(e->state, ENEMY_WALK);
  EXPECT_EQ(e->actor.pos.x, 201.5f);
  press_pad(e, {}, {});
  EXPECT_EQ(e->state, ENEMY_IDLE);
  press_pad(e, {PLAYER_ACTION_RIGHT}, {PLAYER_ACTION_RIGHT});
  EXPECT_EQ(e->state, ENEMY_RUN);
  press_pad(e, {PLAYER_ACTION_RIGHT}, {});
  EXPECT_EQ(e->state, ENEMY_RUN);
  press_pad(e, {}, {});
  EXPECT_EQ(e->state, ENEMY_IDLE);
}

TEST_F(EnemyMoves, JumpAndAttackWhileRunningJumpWithTheKickPush) {
  enemy_t* e = spawn(0, 200, 200);
  hand_controls(e);
  enemy_set_state(e, ENEMY_RUN);
  // Both buttons arrive in one tick with no direction held. The jump wins over the attack and over
  // stopping the run, and the enemy leaves at 12 forward and 8 up.
  press_pad(e, {}, {PLAYER_ACTION_X, PLAYER_ACTION_A});
  EXPECT_EQ(e->state, ENEMY_JUMP);
  EXPECT_EQ(e->actor.vel.x, 12.0f);
  EXPECT_EQ(e->actor.vel.y, 8.0f);
}

TEST_F(EnemyMoves, ACarrierThrowsInsteadOfAttacking) {
  enemy_t* e = spawn(0, 200, 200);
  hand_controls(e);
  e->carried = actor_entity(place_actor(ENTITY_PROP, "green_idle", 200, 60, 200));
  press_pad(e, {}, {PLAYER_ACTION_X});
  EXPECT_EQ(e->state, ENEMY_THROW);
  EXPECT_EQ(e->actor.hits_related_only, 1);
}

TEST_F(EnemyMoves, AGrabHoldsThreeHundredTicksOrUntilTheThrow) {
  hero_t* h = place_hero(HERO_RED, 200, 200);
  enemy_t* e = spawn(0, 215, 200);
  hand_controls(e);
  e->actor.related = actor_entity(&h->actor);
  enemy_set_state(e, ENEMY_GRAB);
  // The grab is still held when the count reaches 300, so it is the 301st tick that lets go.
  for (i32 i = 0; i < 300; i++) press_pad(e, {}, {});
  EXPECT_EQ(e->state, ENEMY_GRAB);
  EXPECT_EQ(e->hold_frames, 300);
  press_pad(e, {}, {});
  EXPECT_EQ(e->state, ENEMY_IDLE);

  // With this flag the time limit does not apply: 400 ticks pass and the grab is still on, ending
  // when the attack button turns it into a throw.
  e->throws_grabbed = 1;
  enemy_set_state(e, ENEMY_GRAB);
  for (i32 i = 0; i < 400; i++) press_pad(e, {}, {});
  EXPECT_EQ(e->state, ENEMY_GRAB);
  press_pad(e, {}, {PLAYER_ACTION_X});
  EXPECT_EQ(e->state, ENEMY_THROW);
}

TEST_F(EnemyMoves, AHeldEnemyBreaksFreeOnTheSeventhStrugglingTick) {
  hero_t* h = place_hero(HERO_RED, 200, 200);
  // The hero is not put through a real grab; this flag and the enemy's related handle stand for
  // his hold on it.
  h->actor.hits_related_only = 1;  // holding
  enemy_t* e = spawn(0, 220, 200);
  hand_controls(e);
  e->actor.related = actor_entity(&h->actor);
  enemy_set_state(e, ENEMY_STUN);
  // A tick with the button pressed adds 0.74 net. Six make 4.44, which is not enough; the seventh
  // brings 5.18 and breaks the hold.
  for (i32 i = 0; i < 6; i++) press_pad(e, {}, {PLAYER_ACTION_A});
  EXPECT_EQ(e->state, ENEMY_STUN);
  EXPECT_NEAR(e->struggle, 6 * 0.74f, 1e-4f);
  EXPECT_EQ(h->actor.hit_in.active, 0);
  press_pad(e, {}, {PLAYER_ACTION_A});
  EXPECT_EQ(e->state, ENEMY_IDLE);
  // Breaking free also strikes the holder: a hit from the enemy with knockdown set is left on the
  // hero, waiting to be resolved.
  EXPECT_EQ(h->actor.hit_in.active, 1);
  EXPECT_EQ(h->actor.hit_in.source, enemy_entity(e));
  EXPECT_EQ(h->actor.hit_in.knockdown, 1);
}

TEST_F(EnemyMoves, ADiveWithNoHeroAheadGoesDownAtFortyFiveDegrees) {
  enemy_t* e = spawn(1, 200, 200);
  e->actor.pos.y = 120.0f;
  enemy_aim_dive(e);
  // At height 120 the speed is 15 + (120 - 100) / 50 * 5 = 17. Both axes get 0.577 of it, about
  // 9.81, which gives the 45 degree line.
  f32 s = 17.0f;  // 15 at 100 up to 20 at 150
  EXPECT_FLOAT_EQ(e->actor.vel.x, 0.577f * s);
  EXPECT_FLOAT_EQ(e->actor.vel.y, -0.577f * s);
  place_hero(HERO_RED, 420, 200);  // ahead, but 200 or more away
  enemy_aim_dive(e);
  EXPECT_FLOAT_EQ(e->actor.vel.x, 0.577f * s);
  // This hero is 120 px ahead, inside the 200 px limit, so the dive is aimed at him. The checks
  // ask for forward and downward motion and an x speed other than the fixed one.
  hero_t* near = place_hero(HERO_BLUE, 320, 200);
  enemy_aim_dive(e);
  EXPECT_GT(e->actor.vel.x, 0.0f);
  EXPECT_LT(e->actor.vel.y, 0.0f);
  EXPECT_NE(e->actor.vel.x, 0.577f * s);
  (void)near;
}

}  // namespace

namespace {

using EnemyHolds = EnemyWorld;

TEST_F(EnemyHolds, ACarriedPropLeavesOnTheThrowTag) {
  enemy_t* e = spawn(0, 200, 200);
  actor_t* crate = place_actor(ENTITY_PROP, "green_idle", 200, 60, 200);
  e->carried = actor_entity(crate);
  enemy_set_state(e, ENEMY_THROW);
  ASSERT_EQ((i32)e->actor.anim, anim_find("grell_patroller_carry_throw"));
  i32 tag = anim_find_tag((i32)e->actor.anim, "throw");
  // A tag at 0 would make the subtraction below wrap round to a huge unsigned tick, so it is ruled
  // out first.
  ASSERT_GT(tag, 0);
  // The release is judged by next_tick, not tick: one short of the tag the crate is still carried,
  // and on the tag it leaves with its throw speed.
  e->actor.next_tick = (u32)tag - 1;
  enemy_update_state(e);
  EXPECT_EQ(e->carried, actor_entity(crate));
  e->actor.next_tick = (u32)tag;
  enemy_update_state(e);
  EXPECT_EQ(e->carried, 0u);
  EXPECT_EQ(crate->vel.x, 6.0f);
  EXPECT_EQ(crate->vel.y, 2.0f);
}

TEST_F(EnemyHolds, SpacingAfterAHitMovesAPatrollerAndItsHeroButNotABoss) {
  hero_t* h = place_hero(HERO_RED, 200, 200);
  enemy_t* e = spawn(0, 230, 200);
  // With the AI off, the spacing is the one thing left to move the enemy, so its position can be
  // checked exactly.
  hand_controls(e);
  e->actor.related = actor_entity(&h->actor);
  e->actor.pending = 1;
  e->actor.pending_spacing = 15;
  // The post update turns the pending hit's spacing into pull frames, and the next update applies
  // the first of them, so the order of the two calls matters.
  enemies_post_update();
  EXPECT_EQ(e->pull_frames, 15);
  enemies_update();
  // Midpoint 215: each side takes a quarter of the way to 20 px beside it.
  EXPECT_FLOAT_EQ(e->actor.pos.x, 235.0f * 0.25f + 230.0f * 0.75f);
  // The enemy goes from 230 to 231.25 and the hero from 200 to 198.75, widening the gap from 30 to
  // 32.5 on its way to 40.
  EXPECT_FLOAT_EQ(h->actor.pos.x, 195.0f * 0.25f + 200.0f * 0.75f);
  EXPECT_EQ(e->pull_frames, 14);

  // For a boss the remaining pull is cancelled outright instead of counted down, leaving its
  // position as it was.
  e->is_boss = 1;
  f32 x = e->actor.pos.x;
  enemies_update();
  EXPECT_EQ(e->actor.pos.x, x);
  EXPECT_EQ(e->pull_frames, 0);
}

// A hero seized by a patroller's grab stays held while the patroller holds it
// and goes free on its next input step once the grab lets go after 300 ticks,
// or at once when a blow knocks the patroller out of its grab; the patroller
// still has the hero as its target either way.
TEST_F(EnemyHolds, AHeldHeroGoesFreeOnceTheGrabLetsGoOrItsHolderIsStruck) {
  for (bool struck : {false, true}) {
    SCOPED_TRACE(struck ? "struck" : "let go");
    actor_pools_clear();
    hero_t* h = place_hero(HERO_RED, 200, 200);
    hero_t* other = place_hero(HERO_BLUE, 250, 200);
    s_players[h->slot].health = 100.0f;
    s_players[h->slot].input_active = 1;
    enemy_t* e = spawn(0, 215, 200);
    hand_controls(e);
    e->actor.related = actor_entity(&h->actor);
    e->actor.grab_intent = 1;
    // The grab intent becomes the grab state here, but the hero is not held until the hits are
    // applied below.
    press_pad(e, {}, {});
    ASSERT_EQ(e->state, ENEMY_GRAB);
    actors_apply_hits();
    ASSERT_EQ(h->state, HERO_STATE_HELD);
    // The tick that started the grab counts as the first of the 300, so 299 more still hold and
    // the one after them lets go.
    const u32 holding = struck ? 10 : 299;
    for (u32 i = 0; i < holding; i++) {
      // The patroller's tick comes before the hero's input, so the hero judges the hold by what
      // his holder did in the same round.
      press_pad(e, {}, {});
      hero_handle_input(h);
      ASSERT_EQ(h->state, HERO_STATE_HELD) << "tick " << i;
    }
    if (struck) {
      // The blow comes from the second hero because the first is held.
      hit(e, &other->actor, 2.0f);
      EXPECT_NE(e->state, ENEMY_GRAB);
    } else {
      press_pad(e, {}, {});
      EXPECT_EQ(e->state, ENEMY_IDLE) << "the grab let go";
    }
    // Since the target is kept after the release, the hero cannot tell he is free from the related
    // handle alone; it is the end of the grab that frees him on his next input step.
    EXPECT_EQ(e->actor.related, actor_entity(&h->actor));
    hero_handle_input(h);
    EXPECT_EQ(h->state, HERO_STATE_IDLE);
  }
}

}  // namespace
