// Spawning heroes, their respawns and life losses, the hit spacing, and the
// per-tick update's pits, freeze, blinks and combo timer.
#include "../actors/actor_fixture.h"
#include "hero_fixture.h"

namespace {

using HeroSpawning = HeroPlay;
using HeroTick = HeroPlay;

// Both slot 0's hero and slot 2's take three numbers each, in slot order, so the whole jump-in
// must use up exactly six draws. A draw more or less would shift every later random result.
TEST_F(HeroSpawning, JumpingInDrawsThreeNumbersPerHero) {
  join_slot(2, PLAYER_DEVICE_COMPUTER, HERO_BLACK);
  u32 seed = s_game.rng_state;
  i32 draws[6];
  // The six numbers are drawn ahead from the same seed, which is then put back. The jump-in must
  // therefore meet the same ones: draws[0] to draws[2] for slot 0, draws[3] to draws[5] for slot
  // 2.
  for (i32& d : draws) d = game_rand();
  u32 after = s_game.rng_state;
  s_game.rng_state = seed;
  heroes_jump_in();
  EXPECT_EQ(s_game.rng_state, after);
  ASSERT_EQ(heroes_live_count(), 2);
  hero_t* first = s_hero_pool.lookup(s_players[0].hero);
  hero_t* second = s_hero_pool.lookup(s_players[2].hero);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->actor.pos.x, camera_x() - 340.0f);
  // A hero's first number sets its depth: 0 gives 240 and 32767 gives 280. The comparison is
  // exact, so the expression has to round as the spawn's own does.
  EXPECT_EQ(first->actor.pos.z, 240.0f + 40.0f * (f32)draws[0] / 32767.0f);
  // A hero's third number sets its upward speed, from 18 to 20.
  EXPECT_EQ(second->actor.vel.y, 18.0f + 2.0f * (f32)draws[5] / 32767.0f);
  EXPECT_EQ(first->state, HERO_STATE_JUMP);
  EXPECT_EQ(first->actor.no_control, 1);
  EXPECT_EQ(first->skip_walkable_clamp, 1);

  u32 rng = s_game.rng_state;
  heroes_jump_in();
  EXPECT_EQ(s_game.rng_state, rng) << "as many heroes as players: no draw";
  EXPECT_EQ(heroes_live_count(), 2);
}

TEST_F(HeroSpawning, SpawnTypeFourWarpsInJoinedAndComputerHeroesSlotBySlot) {
  join_slot(1, PLAYER_DEVICE_KEYBOARD, HERO_BLACK);
  // The level's type and the argument have to agree: with the level at 4, the call with 0 leaves
  // the pool empty.
  s_level.players.spawn_type = 4;
  heroes_spawn_for_level(0);
  EXPECT_EQ(heroes_live_count(), 0) << "another spawn type does nothing";
  heroes_spawn_for_level(4);
  ASSERT_EQ(heroes_live_count(), 5);
  // The joined slots 0 and 1 keep their colours 0 and 2. The computer slots take the unused ones
  // in rising order: 1, 3, 4.
  const u32 colours[] = {0, 2, 1, 3, 4};
  for (i32 s = 0; s < 5; ++s) EXPECT_EQ(s_players[s].colour, colours[s]) << s;
  for (i32 s = 2; s < 5; ++s) EXPECT_EQ(s_players[s].device, PLAYER_DEVICE_COMPUTER) << s;
  // A warp-in lands its hero at half of its 60 ticks, after slot x 10 ticks.
  struct row_t {
    i32 steps, slot;
    u8 alive;
  };
  // The steps add up from row to row. Slot 0 is still down after 30 and lands at 31; slot 1 lands
  // at 31 + 10 = 41; slot 4 is down at 70 and lands at 71, which is its delay of 40 plus slot 0's
  // 31.
  const row_t rows[] = {{30, 0, 0}, {1, 0, 1}, {0, 1, 0}, {10, 1, 1}, {29, 4, 0}, {1, 4, 1}};
  for (const row_t& r : rows) {
    step(r.steps);
    EXPECT_EQ(s_hero_pool.lookup(s_players[r.slot].hero)->actor.alive, r.alive) << r.slot;
  }
  step(30);
  EXPECT_EQ(s_players[0].input_active, 1) << "the warp-in's end hands over the input";
}

// Unlike type 4, this spawn fills no free slot with a computer hero, and the hero stands alive and
// idle with no tick stepped.
TEST_F(HeroSpawning, SpawnTypeZeroPlacesOnlyTheJoined) {
  heroes_spawn_for_level(0);
  ASSERT_EQ(heroes_live_count(), 1);
  hero_t* h = s_hero_pool.lookup(s_players[0].hero);
  EXPECT_EQ(h->actor.pos.x, 150.0f);
  EXPECT_EQ(h->actor.alive, 1);
  EXPECT_EQ(h->state, HERO_STATE_IDLE);
}

TEST_F(HeroSpawning, RespawnPointsInsideTheCameraStripNearestFirst) {
  // The camera at 240 with a range of 192: 48 and 432 lie on the edges.
  struct row_t {
    f32 points[3][3];
    u32 count;
    f32 from_x, expected_x;
  };
  // The edges themselves are outside, so 48 and 432 give the zero vector while 49 and 431 count.
  // From 250, the points 200 and 300 are equally far and the one listed first wins. A chosen point
  // keeps its fraction, and an empty list also gives zero.
  const row_t rows[] = {
      {{{48, 0, 250}, {432, 0, 250}}, 2, 100, 0},
      {{{49, 0, 250}, {431, 0, 250}}, 2, 100, 49},
      {{{200, 0, 250}, {300, 0, 250}}, 2, 250, 200},
      {{{200.5f, 0, 250}, {299.75f, 0, 250}}, 2, 250, 200.5f},
      {{{0}}, 0, 250, 0},
  };
  for (const row_t& r : rows) {
    s_level.respawn_count = r.count;
    // All three entries are copied whatever the row uses; the count set above is what keeps the
    // unused zero points out of the search.
    memcpy(s_level.respawns, r.points, sizeof r.points);
    EXPECT_EQ(hero_pick_respawn_point(vec3{r.from_x, 0, 0}).x, r.expected_x) << r.from_x;
  }
}

TEST_F(HeroSpawning, APitKeepsTheLivesAndALostLifeCostsOne) {
  hero_t* h = spawn();
  h->actor.pos.y = -270.0f;
  h->actor.ground = -270;  // over a hole
  slot0()->health = 50.0f;
  step();
  // The pit takes 5 health (50 to 45) and sends the hero to a respawn point, but the lives stay at
  // 2.
  EXPECT_EQ(slot0()->health, 45.0f);
  EXPECT_EQ(slot0()->lives, 2);
  EXPECT_EQ(h->actor.alive, 0);
  EXPECT_EQ(h->actor.pos.x, 200.0f) << "the nearest respawn point";
  EXPECT_EQ(slot0()->input_active, 0);

  // The meter is filled first so that its reset shows. Health is still 45 from the pit, so the 100
  // below comes from the life loss too.
  slot0()->super = 120.0f;
  hero_lose_life(h);
  EXPECT_EQ(slot0()->lives, 1);
  EXPECT_EQ(slot0()->health, 100.0f);
  EXPECT_EQ(slot0()->super, 0.0f);
  EXPECT_EQ(slot0()->stats_stage.deaths, 1u);
}

TEST_F(HeroSpawning, TheLastLifeTakesTheHeroOutOnce) {
  hero_t* h = spawn();
  // With no life left to spend, the loss marks the slot out and removes the hero together with its
  // world entity.
  slot0()->lives = 0;
  hero_lose_life(h);
  EXPECT_EQ(slot0()->out, 1);
  EXPECT_EQ(heroes_live_count(), 0);
  EXPECT_EQ(s_world_entities.count, 0u);
  // A repeated call counts another death in the total, but must not take the hero or its entity
  // out a second time.
  hero_lose_life(h);
  EXPECT_EQ(slot0()->deaths_total, 2u) << "only the statistics change";
  EXPECT_EQ(heroes_live_count(), 0);
  heroes_spawn_joined();
  EXPECT_EQ(heroes_live_count(), 0) << "an out slot gets no hero";
}

TEST_F(HeroSpawning, AHeldHeroEndsItsHitSpacingAndAMissingVictimOnlyCountsDown) {
  hero_t* h = spawn();
  // Being held drops all 15 remaining frames in a single call instead of counting them down.
  h->hit_spacing_frames = 15;
  hero_set_state(h, HERO_STATE_HELD, true);
  hero_hit_spacing_update(h);
  EXPECT_EQ(h->hit_spacing_frames, 0);

  hero_set_state(h, HERO_STATE_IDLE, true);
  h->hit_spacing_frames = 15;
  // A zero link stands for no victim. The counter still falls by one a call, 15 calls to zero, and
  // the hero is not pushed.
  h->actor.related = 0;
  f32 x = h->actor.pos.x;
  for (i32 i = 0; i < 15; ++i) hero_hit_spacing_update(h);
  EXPECT_EQ(h->hit_spacing_frames, 0);
  EXPECT_EQ(h->actor.pos.x, x);
}

TEST_F(HeroSpawning, TheHitSpacingPartsHeroAndVictim) {
  hero_t* h = spawn();
  actor_t* victim = place_actor(ENTITY_ENEMY, "red_idle", 160.0f, 0.0f, 240.0f);
  h->actor.related = actor_entity(victim);
  h->hit_spacing_frames = 15;
  for (i32 i = 0; i < 15; ++i) hero_hit_spacing_update(h);
  // Only the gap is checked, not which of the two moved: about 34 once the 15 frames have run.
  EXPECT_NEAR(victim->pos.x - h->actor.pos.x, 34.0f, 1.0f);
}

TEST_F(HeroSpawning, HittingAllDrawsOncePerStruckHero) {
  hero_t* h = spawn();
  join_slot(1, PLAYER_DEVICE_COMPUTER, HERO_BLUE);
  hero_t* hit_high = spawn(1);
  // A hero already reeling is passed over: it gets no hit and uses no random number, so one draw
  // is expected for two heroes.
  hero_set_state(hit_high, HERO_STATE_HIT_HIGH, true);
  u32 seed = s_game.rng_state;
  game_rand();
  u32 after = s_game.rng_state;
  s_game.rng_state = seed;
  heroes_hit_all();
  EXPECT_EQ(s_game.rng_state, after);
  EXPECT_EQ(h->actor.hit_in.active, 1);
  EXPECT_EQ(h->actor.hit_in.knockback.y, 8.0f);
  EXPECT_EQ(hit_high->actor.hit_in.active, 0);
}

TEST_F(HeroTick, OnlyTheSupersHeroMovesDuringTheFreeze) {
  join_slot(1, PLAYER_DEVICE_COMPUTER, HERO_BLUE);
  hero_t* a = spawn();
  hero_t* b = spawn(1);
  input(slot0(), {PLAYER_ACTION_RIGHT});
  input(&s_players[1], {PLAYER_ACTION_RIGHT});
  s_game.super_freeze = 1;
  // Both heroes hold right, so the freeze alone explains why one stands still. The exemption goes
  // by the entity stored here, not by slot order.
  s_game.super_hero = actor_entity(&b->actor);
  f32 ax = a->actor.pos.x, bx = b->actor.pos.x;
  heroes_update();
  EXPECT_EQ(a->actor.pos.x, ax);
  EXPECT_GT(b->actor.pos.x, bx);
  // The freeze flag lives in the global game state, so it is cleared before anything else runs on
  // it.
  s_game.super_freeze = 0;
}

TEST_F(HeroTick, AFallNeverTakesTheLastPoint) {
  for (f32 health : {3.0f, 50.0f}) {
    actor_pools_clear();
    hero_t* h = spawn();
    slot0()->health = health;
    h->fall_frames = 120;
    step();
    // The fall costs 5 but stops at 1: 50 becomes 45, while 3 would become -2 and is raised to 1.
    EXPECT_EQ(slot0()->health, health == 3.0f ? 1.0f : 45.0f);
  }
}

TEST_F(HeroTick, TheRedFlashShowsAtSevenSixThreeAndTwo) {
  hero_t* h = spawn();
  input(slot0(), {});
  h->hit_blink = 8;
  std::vector<i32> red;
  // Here t is the blink count before the step. The red values 7, 6, 3 and 2 are those with the bit
  // worth 2 set, which makes two flashes of two ticks each.
  for (i32 t = 8; t >= 1; --t) {
    step();
    if (h->actor.flash_colour == 0xFF0000FFu) red.push_back(t);
  }
  EXPECT_EQ(red, (std::vector<i32>{7, 6, 3, 2}));
}

TEST_F(HeroTick, TheComboCounterPopsAndRunsOut) {
  hero_t* h = spawn();
  input(slot0(), {});
  h->combo = 7;
  h->combo_timer = 300;
  step();
  EXPECT_EQ(h->combo_scale, 1.25f);
  // One step plus these nine bring the timer from 300 to 290 with the counter still enlarged; the
  // eleventh step returns the scale to 1. The remaining 289 steps end the timer, and the combo is
  // cleared with it.
  step(9);
  EXPECT_EQ(h->combo_timer, 290);
  step();
  EXPECT_EQ(h->combo_scale, 1.0f);
  step(289);
  EXPECT_EQ(h->combo, 0u);
  EXPECT_EQ(h->combo_timer, 0);
}

}  // namespace

namespace {

TEST_F(HeroSpawning, AJoinerOnAHubWithoutItsFigureStandsAtItsStartAsACivilian) {
  // On a hub the joiner is alive at its start position at once, with no warp-in to wait for.
  s_level.players.hub = 1;
  heroes_spawn_joined();
  ASSERT_EQ(heroes_live_count(), 1);
  hero_t* h = s_hero_pool.lookup(s_players[0].hero);
  EXPECT_EQ(h->civilian, 1);
  EXPECT_EQ(h->join_blink, 60);
  EXPECT_EQ(h->actor.pos.x, 150.0f);
  EXPECT_EQ(h->actor.alive, 1);
}

// A loaded state may hold a joined slot whose link to its hero is zero while
// the hero still stands: joiners take only the room the pool of six has left.
TEST_F(HeroSpawning, JoinersSpawnOnlyWhileThePoolHasRoom) {
  for (i32 slot = 1; slot < 5; ++slot) join_slot(slot, PLAYER_DEVICE_COMPUTER, (u32)slot);
  heroes_spawn_joined();
  ASSERT_EQ(heroes_live_count(), 5);
  // Only the link is cut; the hero keeps its place in the pool. Slots 4 and 5 now both want a hero
  // while five of the six places are taken.
  s_players[4].hero = 0;
  join_slot(5, PLAYER_DEVICE_COMPUTER, HERO_COLOUR_COUNT - 1);
  heroes_spawn_joined();
  EXPECT_EQ(heroes_live_count(), (i32)HERO_POOL_CAPACITY);
  EXPECT_NE(s_players[4].hero, 0u) << "the first slot that wants a hero takes the last room";
  EXPECT_EQ(s_players[5].hero, 0u);
  // With the pool full, another call changes nothing and slot 5 goes on waiting.
  heroes_spawn_joined();
  EXPECT_EQ(heroes_live_count(), (i32)HERO_POOL_CAPACITY);
}

// The same state reaches the level's spawn and the jump-in: each spawns into
// the room left and no further.
TEST_F(HeroSpawning, TheLevelSpawnAndTheJumpInSpawnOnlyWhileThePoolHasRoom) {
  const struct {
    // The level spawn takes an argument, so a lambda without captures wraps it to fit the same
    // plain function pointer as the jump-in.
    const char* name;
    void (*spawn)();
  } rows[] = {{"level spawn", [] { heroes_spawn_for_level(0); }}, {"jump-in", heroes_jump_in}};
  for (const auto& row : rows) {
    // Each row needs five heroes and one free place; heroes left from the row before would already
    // fill the pool.
    actor_pools_clear();
    players_reset();
    join_slot(0, PLAYER_DEVICE_KEYBOARD, HERO_RED);
    for (i32 slot = 1; slot < 5; ++slot) join_slot(slot, PLAYER_DEVICE_COMPUTER, (u32)slot);
    heroes_spawn_joined();
    ASSERT_EQ(heroes_live_count(), 5) << row.name;
    s_players[4].hero = 0;
    join_slot(5, PLAYER_DEVICE_COMPUTER, HERO_COLOUR_COUNT - 1);
    row.spawn();
    EXPECT_EQ(heroes_live_count(), (i32)HERO_POOL_CAPACITY) << row.name;
    EXPECT_NE(s_players[4].hero, 0u) << row.name << ": the first slot that wants a hero takes the last room";
    EXPECT_EQ(s_players[5].hero, 0u) << row.name;
  }
}

TEST_F(HeroSpawning, AJoinerElsewhereWarpsInInItsHudColumn) {
  heroes_spawn_joined();
  ASSERT_EQ(heroes_live_count(), 1);
  hero_t* h = s_hero_pool.lookup(s_players[0].hero);
  EXPECT_EQ(h->actor.alive, 0) << "until the warp-in lands it";
  // The camera strip runs from 240 - 192 = 48 to 432, so this column's centre lies right on its
  // left edge.
  EXPECT_EQ(h->actor.pos.x, 48.0f) << "slot 0's column of five: 240 - 240 + 96 / 2, kept in the camera strip";
  EXPECT_EQ(h->actor.pos.z, 225.0f) << "the middle of the walkable depth range (150 to 300 on the open floor)";
}

}  // namespace
