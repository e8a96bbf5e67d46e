// The hero's state handlers and hit reactions, stepped on the fixture stage.
#include "../actors/actor_fixture.h"
#include "anim/anim.h"
#include "hero_fixture.h"
#include "sound/music.h"

#include <math.h>

#include <algorithm>
#include <vector>

namespace {

using HeroStates = HeroPlay;
using HeroHits = HeroPlay;

// Steps until the state changes (at most `limit` steps); the steps taken.
i32 steps_in_state(hero_t* h, i32 limit = 400) {
  // The count stops at the limit, so a state that never ends gives back the limit instead of
  // hanging the test. A state left and entered again within one step is not noticed.
  i32 state = h->state, n = 0;
  while (h->state == state && n < limit) heroes_step(), ++n;
  return n;
}

TEST_F(HeroStates, ComboOneHoldsItsPunchTwentyTicksOrTenInPowerMode) {
  for (i32 power : {0, 1}) {
    actor_pools_clear();
    hero_t* h = spawn();
    // 1000 ticks outlast the loop below, which stops at 100 samples, so power mode cannot run out
    // in the middle of the punch.
    h->power_timer = power ? 1000 : 0;
    input(slot0(), {}, {PLAYER_ACTION_X});
    step();
    ASSERT_EQ(h->state, HERO_STATE_COMBO_1);
    input(slot0(), {});
    // The tag is looked up once the combo state is entered, because it belongs to the animation
    // playing at that moment.
    u32 hold = (u32)anim_find_tag((i32)h->actor.anim, "hold");
    // The tick each handler run showed, by the state's frame count at that run.
    std::vector<u32> ticks(1, h->actor.tick);
    while (h->state == HERO_STATE_COMBO_1 && ticks.size() < 100) {
      step();
      ticks.push_back(h->actor.tick);
    }
    EXPECT_EQ(h->state, HERO_STATE_IDLE) << "nothing landed: no chain";
    ASSERT_GT(hold, 0u);
    // The punch stays at its hold tick until the window of 20 (10) frames closes.
    u32 leaves = std::max(power ? 10u : 20u, hold + 1);
    // This guards the indexing below: a punch that ended early would leave too few samples.
    ASSERT_GT(ticks.size(), leaves);
    for (u32 f = hold; f < leaves; ++f) EXPECT_EQ(ticks[f], hold) << power << " at " << f;
    EXPECT_EQ(ticks[leaves], hold + 1) << power;
  }
}

TEST_F(HeroStates, TheComboChainsOnlyOnLandedHits) {
  struct row_t {
    u32 state, landed, buffered;
    i32 next;
  };
  // A buffered 9 goes on to the next attack only with a landed hit, and the moving opener joins
  // the same chain at the second attack. With nothing buffered, even a landed hit ends in idle.
  // The last row jumps without having landed anything.
  const row_t rows[] = {
      {HERO_STATE_COMBO_1, 0, 9, HERO_STATE_IDLE},       {HERO_STATE_COMBO_1, 1, 9, HERO_STATE_COMBO_2},
      {HERO_STATE_COMBO_1_MOVING, 1, 9, HERO_STATE_COMBO_2}, {HERO_STATE_COMBO_3, 1, 9, HERO_STATE_COMBO_4},
      {HERO_STATE_COMBO_4, 1, 9, HERO_STATE_COMBO_5},    {HERO_STATE_COMBO_2, 1, 0, HERO_STATE_IDLE},
      {HERO_STATE_COMBO_2, 0, 14, HERO_STATE_JUMP},
  };
  for (const row_t& r : rows) {
    actor_pools_clear();
    hero_t* h = spawn();
    input(slot0(), {});
    hero_set_state(h, r.state, true);
    h->actor.attack.landed = r.landed;
    // Left at 1 on purpose: a jump that added to the old count would give 2, while one that starts
    // afresh gives 1.
    h->jump_count = 1;
    slot0()->buffered_move = r.buffered;
    // The animation is put at its end and the frame count at 40, past the 20-frame window, so the
    // single handler run below has to choose the next state.
    h->actor.next_tick = h->actor.anim_length;
    h->state_frames = 40;
    hero_update_state(h);
    EXPECT_EQ(h->state, r.next) << r.state << " landed " << r.landed << " buffered " << r.buffered;
    if (r.next == HERO_STATE_JUMP) {
      EXPECT_EQ(h->jump_count, 1) << "a buffered jump starts from 0";
    }
  }
}

attack_info_t knock(vec3 knockback, u32 bounces = 0) {
  attack_info_t at;
  // Clearing the whole record leaves damage at zero and no source. A test that wants damage adds
  // it afterwards, and the direction of 1 settles the side without a random draw.
  memset(&at, 0, sizeof at);
  at.active = 1;
  at.knockdown = 1;
  at.knockback = knockback;
  at.bounces = bounces;
  at.direction = 1;
  return at;
}

TEST_F(HeroStates, AKnockdownWithTwoBouncesTouchesTheGroundThreeTimes) {
  hero_t* h = spawn();
  input(slot0(), {});
  h->actor.hit_in = knock(vec3{3.0f, 8.0f, 0.0f}, 2);
  i32 contacts = 0, bounces_with_stop = 0;
  bool was_up = false;
  // The cap of 300 steps ends the loop if the hero never recovers; the state check after it then
  // fails.
  for (i32 i = 0; i < 300 && h->state != HERO_STATE_RECOVER; ++i) {
    step();
    bool up = h->actor.pos.y > 0.0f;
    // A contact is a change from above the ground to on it. Standing there before the launch does
    // not count, so two bounces and the final landing make three.
    if (was_up && !up) ++contacts;
    // Matching the single value 11 counts each hit-stop once, where a test for any value above
    // zero would count all of its ticks.
    if (h->actor.hit_stop == 11 && h->state == HERO_STATE_KNOCKDOWN) ++bounces_with_stop;
    was_up = up;
  }
  EXPECT_EQ(contacts, 3);
  EXPECT_EQ(bounces_with_stop, 2) << "12 ticks of hit-stop at the two bouncing contacts";
  EXPECT_EQ(h->actor.hit_in.bounces, 0u);
  EXPECT_EQ(h->state, HERO_STATE_RECOVER);
}

TEST_F(HeroStates, ADefeatedHeroLiesSixtyTicksBeforeTheLifeLoss) {
  hero_t* h = spawn();
  input(slot0(), {});
  slot0()->health = 0.0f;
  h->actor.hit_in = knock(vec3{3.0f, 5.0f, 0.0f});
  // Runs through the flight and the landing up to the first blink tick, so that the 60 below
  // measures only the time spent lying down.
  for (i32 i = 0; i < 300 && h->actor.blink_timer == 0; ++i) step();
  ASSERT_EQ(h->actor.blink_timer, 1);
  i32 ticks = 0;
  while (slot0()->lives == 2 && ticks < 100) step(), ++ticks;
  EXPECT_EQ(ticks, 60);
  EXPECT_EQ(slot0()->lives, 1);
  EXPECT_EQ(slot0()->health, 100.0f);
  EXPECT_EQ(h->actor.alive, 0) << "it warps back in";
}

TEST_F(HeroStates, AHeroWithHealthGetsUpEarlyOnJump) {
  for (bool press : {false, true}) {
    actor_pools_clear();
    hero_t* h = spawn();
    hero_set_state(h, HERO_STATE_KNOCKDOWN, true);
    h->actor.next_tick = 5;
    // The conditional operator does not accept bare braced lists, so both sides name their type.
    input(slot0(), {}, press ? std::initializer_list<u32>{PLAYER_ACTION_A} : std::initializer_list<u32>{});
    hero_update_state(h);
    EXPECT_EQ(h->state, press ? HERO_STATE_RECOVER : HERO_STATE_KNOCKDOWN) << press;
  }
}

TEST_F(HeroStates, ATauntFillsTheMeterByTenToTwoHundred) {
  hero_t* h = spawn();
  // 190 + 10 comes to exactly 200. The meter ends full and not at 0, so the taunt that fills it
  // does not also spend it.
  slot0()->super = 190.0f;
  input(slot0(), {}, {PLAYER_ACTION_Y});
  step();
  ASSERT_EQ(h->state, HERO_STATE_TAUNT);
  input(slot0(), {});
  steps_in_state(h);
  EXPECT_EQ(slot0()->super, 200.0f);
  EXPECT_EQ(h->state, HERO_STATE_IDLE);
}

TEST_F(HeroStates, AFullMetersTauntStartsTheSuperOnce) {
  hero_t* h = spawn();
  slot0()->super = 200.0f;
  // The meter is already full when the taunt begins, which is what turns it into a super. The
  // starting flag is up after one step and down again by the end of the taunt, with the meter
  // emptied.
  hero_set_state(h, HERO_STATE_TAUNT, true);
  input(slot0(), {});
  step();
  EXPECT_EQ(s_game.super_starting, 1);
  steps_in_state(h);
  EXPECT_EQ(s_game.super_starting, 0);
  EXPECT_EQ(slot0()->super, 0.0f);
}

// ---- hit reactions --------------------------------------------------------------------

attack_info_t blow(f32 damage) {
  attack_info_t at;
  // The cleared fields leave no knockdown, no source and a direction of 0, so this is a light hit
  // whose side is still open.
  memset(&at, 0, sizeof at);
  at.active = 1;
  at.damage = damage;
  at.knockback = vec3{2.0f, 0.0f, 0.0f};
  at.hit_fx = 2;
  return at;
}

actor_t* attacker_at(f32 x) {
  actor_t* a = place_actor(ENTITY_ENEMY, "red_idle", x, 0.0f, 240.0f);
  // Facing is 1 to the right of 150 and 0 elsewhere: an attacker at 200 gets 1, one at 100 gets 0.
  a->facing = x > 150.0f;
  return a;
}

TEST_F(HeroHits, InvulnerableAndDownedHeroesIgnoreHits) {
  hero_t* h = spawn();
  h->actor.invuln_timer = 1;
  h->actor.hit_in = blow(10.0f);
  hero_apply_hit(h);
  EXPECT_EQ(slot0()->health, 100.0f);
  // An ignored hit is still used up; left active, it would land as soon as the invulnerability
  // ended.
  EXPECT_EQ(h->actor.hit_in.active, 0);

  h->actor.invuln_timer = 0;
  hero_set_state(h, HERO_STATE_KNOCKDOWN, true);
  h->actor.hit_in = blow(10.0f);
  hero_apply_hit(h);
  EXPECT_EQ(slot0()->health, 100.0f);
  // The hit has to be set again because the call before consumed it. Only the flag on the next
  // line lets it reach a hero on the ground.
  h->actor.hit_in = blow(10.0f);
  h->actor.hit_in.hits_downed = 1;
  hero_apply_hit(h);
  EXPECT_EQ(slot0()->health, 90.0f);
}

TEST_F(HeroHits, ADodgeParriesSmallHitsOutsideASuper) {
  struct row_t {
    f32 damage;
    u8 super_active, no_parry_option;
    f32 health;
  };
  // A hit of 2 is parried and one of 100 is not. The option alone changes nothing (last row);
  // together with a running super it lets the hit through, 100 - 2 = 98.
  const row_t rows[] = {{2.0f, 0, 0, 100.0f}, {100.0f, 0, 0, 0.0f}, {2.0f, 1, 1, 98.0f}, {2.0f, 0, 1, 100.0f}};
  for (const row_t& r : rows) {
    actor_pools_clear();
    // Health and the dodge count belong to the slot, not the hero, so clearing the pools alone
    // would carry them into the next row.
    players_reset();
    join_slot(0, PLAYER_DEVICE_KEYBOARD, HERO_RED);
    hero_t* h = spawn();
    hero_set_state(h, HERO_STATE_BACKFLIP, true);
    s_game.super_active = r.super_active;
    h->actor.hit_in = blow(r.damage);
    h->actor.hit_in.options[2] = r.no_parry_option;
    hero_apply_hit(h);
    EXPECT_EQ(slot0()->health, r.health) << r.damage << " " << (int)r.super_active;
    EXPECT_EQ(slot0()->stats_stage.hits_dodged, r.health == 100.0f ? 1u : 0u);
    s_game.super_active = 0;
  }
}

TEST_F(HeroHits, PowerModeStaggersAndTheLastPointKnocksDownAtEight) {
  hero_t* h = spawn();
  h->power_timer = 100;
  // The hit asks for a knockdown with a lift of 8, but power mode turns it into a stagger on the
  // ground.
  h->actor.hit_in = knock(vec3{3.0f, 8.0f, 0.0f});
  h->actor.hit_in.damage = 1.0f;
  hero_apply_hit(h);
  EXPECT_TRUE(h->state == HERO_STATE_HIT_HIGH || h->state == HERO_STATE_HIT_BACK) << h->state;
  EXPECT_EQ(h->actor.vel.y, 0.0f) << "not lifted";

  h->power_timer = 0;
  hero_set_state(h, HERO_STATE_IDLE, true);
  // 2 - 2 leaves no health, so a hit without the knockdown flag still knocks down. Its knockback
  // of 2 grows to 5 and its missing lift becomes 8.
  slot0()->health = 2.0f;
  h->actor.hit_in = blow(2.0f);
  hero_apply_hit(h);
  EXPECT_EQ(h->state, HERO_STATE_KNOCKDOWN);
  EXPECT_EQ(h->actor.vel.y, 8.0f);
  // The hit has neither source nor direction, so its side is random and only the size of the speed
  // can be checked.
  EXPECT_EQ(fabsf(h->actor.vel.x), 5.0f) << "the knockback x grows by 3";
}

TEST_F(HeroHits, AHeroHitInTheAirFalls) {
  hero_t* h = spawn();
  h->actor.pos.y = 40.0f;
  attacker_at(100.0f);
  h->actor.hit_in = blow(1.0f);
  h->actor.hit_in.source = actor_entity(attacker_at(100.0f));
  hero_apply_hit(h);
  EXPECT_EQ(h->state, HERO_STATE_KNOCKDOWN);
  EXPECT_EQ(h->actor.vel.x, 3.0f) << "pushed away from the attacker on its left";
  // The hit itself carries a sideways 2 and no lift; being in the air turns that into 3 and 5.
  EXPECT_EQ(h->actor.vel.y, 5.0f);
}

TEST_F(HeroHits, TheSideFollowsTheAttackerOrOneRandomDraw) {
  hero_t* h = spawn();
  actor_t* right = attacker_at(200.0f);
  h->actor.hit_in = blow(1.0f);
  h->actor.hit_in.source = actor_entity(right);
  hero_apply_hit(h);
  EXPECT_EQ(h->actor.vel.x, -2.0f);
  EXPECT_EQ(h->state, HERO_STATE_HIT_HIGH) << "struck from the front";

  hero_set_state(h, HERO_STATE_IDLE, true);
  // Clears what the first hit left, since a running shake would draw random numbers of its own and
  // spoil the prediction below.
  h->shake = 0.0f;
  u32 seed = s_game.rng_state;
  i32 first = game_rand();
  s_game.rng_state = seed;
  h->actor.hit_in = blow(1.0f);
  h->actor.hit_in.direction = 0;
  h->actor.hit_in.shake[0] = 0.0f;
  hero_apply_hit(h);
  // With no source to go by, an odd draw pushes right and an even one left. The side is written
  // back into the hit, so later steps use the same one without drawing again.
  i8 side = (first & 1) ? 1 : -1;
  EXPECT_EQ(h->actor.hit_in.direction, side) << "stored for the rest of the hit";
  EXPECT_EQ(h->actor.vel.x, 2.0f * side);
}

TEST_F(HeroHits, TheShakeDecaysThroughFifteenRandomOffsets) {
  hero_t* h = spawn();
  h->actor.hit_in = blow(1.0f);
  hero_apply_hit(h);
  // Each value is 0.85 of the one before: 4.25, 3.6125 and so on. After 0.5138 the next would be
  // about 0.437, which is cut to 0. The match is exact, so even a change in rounding shows.
  const f32 k_shakes[] = {4.25f,      3.61250019f, 3.07062531f,  2.6100316f,   2.21852684f,
                          1.88574791f, 1.60288572f, 1.36245286f,  1.15808499f,  0.984372258f,
                          0.836716413f, 0.711208999f, 0.604527652f, 0.513848543f, 0.0f};
  EXPECT_EQ(h->shake, k_shakes[0]);
  for (size_t i = 1; i < sizeof k_shakes / sizeof k_shakes[0]; ++i) {
    // No new hit is set, so these calls only let the shake run down.
    hero_apply_hit(h);
    EXPECT_EQ(h->shake, k_shakes[i]) << i;
  }
  f32 offset = h->actor.draw_offset.x;
  u32 rng = s_game.rng_state;
  hero_apply_hit(h);
  EXPECT_EQ(h->actor.draw_offset.x, offset) << "the offset keeps its last value";
  EXPECT_EQ(s_game.rng_state, rng) << "no draw without a shake";
}

TEST_F(HeroHits, TheLastHeroDownSlowsTheGame) {
  hero_t* h = spawn();
  // With no lives in reserve, 10 damage against 5 health defeats the only joined slot, which
  // brings the slow motion and stops the music.
  slot0()->lives = 0;
  slot0()->health = 5.0f;
  h->actor.hit_in = knock(vec3{3.0f, 5.0f, 0.0f});
  h->actor.hit_in.damage = 10.0f;
  hero_apply_hit(h);
  EXPECT_EQ(h->state, HERO_STATE_KNOCKDOWN);
  EXPECT_EQ(s_game.slowmo_frames, 200);
  EXPECT_EQ(s_game.time_scale, 0.2f);
  EXPECT_FALSE(music_is_playing());
}

TEST_F(HeroHits, AnotherStandingSlotKeepsTheGameAtSpeed) {
  // Slot 1 is joined but never given a hero here, so a slot that is still in the game is enough to
  // prevent the slow motion.
  join_slot(1, PLAYER_DEVICE_COMPUTER, HERO_GREEN);
  hero_t* h = spawn();
  slot0()->lives = 0;
  slot0()->health = 5.0f;
  // Cleared beforehand, so that a count left by an earlier defeat is not taken for this one's.
  s_game.slowmo_frames = 0;
  h->actor.hit_in = knock(vec3{3.0f, 5.0f, 0.0f});
  h->actor.hit_in.damage = 10.0f;
  hero_apply_hit(h);
  EXPECT_EQ(s_game.slowmo_frames, 0);
}

}  // namespace

namespace {

TEST_F(HeroStates, TheDiveAimsAtTheNearestEnemyAheadOrFallsAtFortyFiveDegrees) {
  hero_t* h = spawn();
  input(slot0(), {});
  auto dive = [&]() {
    h->actor.pos = vec3{150.0f, 150.0f, 240.0f};
    h->actor.vel = vec3{0.0f, 0.0f, 0.0f};
    hero_set_state(h, HERO_STATE_DIVE_ATTACK, true);
    // The tag is read after the state is set, because the current animation must already be the
    // dive's. Starting at that tick makes one handler run set the dive's speed.
    h->actor.next_tick = (u32)anim_find_tag((i32)h->actor.anim, "fall");
    hero_update_state(h);
  };
  dive();
  EXPECT_EQ(h->actor.vel.x, 0.577f * 20.0f) << "no target: 45 degrees at 20 from height 150";
  EXPECT_EQ(h->actor.vel.y, -0.577f * 20.0f);

  // The nearest target ahead is the second one placed, 130 away, so neither the first found nor
  // the closer one behind, 50 away, may be picked.
  place_actor(ENTITY_ENEMY, "red_idle", 330.0f, 0.0f, 240.0f);  // 180 away
  place_actor(ENTITY_ENEMY, "red_idle", 280.0f, 0.0f, 240.0f);
  place_actor(ENTITY_ENEMY, "red_idle", 100.0f, 0.0f, 240.0f);  // behind
  dive();
  // Aimed 30 short of the nearer enemy: (100, -150) from the hero, at speed 20.
  f32 len = sqrtf(100.0f * 100.0f + 150.0f * 150.0f);
  // The length is about 180.3, giving speeds of about 11.1 across and 16.6 down. The small
  // tolerance allows for a different order of rounding.
  EXPECT_NEAR(h->actor.vel.x, 100.0f / len * 20.0f, 1e-4f);
  EXPECT_NEAR(h->actor.vel.y, -150.0f / len * 20.0f, 1e-4f);
}

}  // namespace
