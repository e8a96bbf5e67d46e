// The super attack's sequence: its phases and their lengths, the colour
// moves' strikes and freeze pulses and the effects they leave, the closing
// hit, the draws made with full pools, a performer's leave from the pause
// menu, and the record in the state stream.
#include <gtest/gtest.h>

#include <vector>

#include "../enemies/enemy_fixture.h"
#include "fx/fx_sprites.h"
#include "hero_fixture.h"
#include "heroes/super_attack.h"
#include "level/level.h"
#include "menus/menus.h"
#include "menus/pause_menu.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"

namespace {

class SuperAttack : public HeroPlay {
 protected:
  void SetUp() override {
    HeroPlay::SetUp();
    // A fixed seed makes the random draws of the effects the same on every run.
    s_game.rng_state = GAME_RNG_SEED;
    fx_pools_reset();
    hero_ = spawn();
    enemy_ = enemy_fixture_spawn(0, 300.0f, 240.0f);
    ASSERT_NE(enemy_, nullptr);
  }
  // The sequence lives in globals, so a super left running by one test would still be active in
  // the next.
  void TearDown() override { super_sequence_reset(); }

  void start(u32 colour) {
    s_players[0].colour = colour;
    super_sequence_start(hero_);
  }

  // What the enemy received on each attack frame: 'k' a knock pulse, 'f' a
  // freezing hit, 't' a thaw, 'F' the final hit, '.' nothing.
  std::string attack_hits() {
    std::string seen;
    // Each turn is one attack frame, and the string gets one character for it. The hold passed as
    // 1 takes the first call straight into the attack, so index 0 is attack frame 0.
    while (s_game.super_active && s_super.phase != SUPER_PHASE_ENDING) {
      // The hit is emptied and the enemy frozen again before every update, so whatever differs
      // afterwards was done by this frame alone.
      enemy_->actor.hit_in = attack_info_t{};
      enemy_->frozen = 1;
      super_sequence_update(hero_, 1);
      ++s_game.frame;
      const attack_info_t& in = enemy_->actor.hit_in;
      char c = '.';
      if (in.active) c = in.damage > 0.0f ? 'F' : in.freeze ? 'f' : 'k';
      // Comes last on purpose: a thaw replaces the mark of a hit on the same frame, so black's
      // frame 119 reads 't' whether or not a hit came with it.
      if (!enemy_->frozen) c = 't';
      seen += c;
    }
    return seen;
  }

  hero_t* hero_ = nullptr;
  enemy_t* enemy_ = nullptr;
};

std::string at_frames(std::initializer_list<std::pair<u32, char>> marks) {
  // Starts with a full attack of '.' and sets the marks by index, so each mark has to lie below
  // SUPER_ATTACK_FRAMES.
  std::string s(SUPER_ATTACK_FRAMES, '.');
  for (auto m : marks) s[m.first] = m.second;
  return s;
}

TEST_F(SuperAttack, PulsesFreezesAndThawsByColour) {
  // Red pulses every 60 frames and yellow every 20, with the final hit on frame 119. Black freezes
  // on 0 and 90 and thaws on 45 and 119. The other three colours follow red.
  const std::string red = at_frames({{0, 'k'}, {60, 'k'}, {119, 'F'}});
  const std::string yellow = at_frames({{0, 'k'}, {20, 'k'}, {40, 'k'}, {60, 'k'}, {80, 'k'}, {100, 'k'}, {119, 'F'}});
  std::string black = at_frames({{0, 'f'}, {45, 't'}, {90, 'f'}, {119, 't'}});
  const struct {
    u32 colour;
    std::string hits;
  } rows[] = {{0, red}, {1, red}, {3, red}, {5, red}, {4, yellow}, {2, black}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.colour);
    start(row.colour);
    EXPECT_EQ(attack_hits(), row.hits);
    super_sequence_reset();
  }
}

TEST_F(SuperAttack, TheWorldMovesOnEvenFramesForRedAndStaysFrozenForBlack) {
  for (u32 colour : {0u, 2u}) {
    start(colour);
    super_sequence_update(hero_, 1);  // attack frame 0: a pulse lets the world move
    EXPECT_EQ(s_game.super_freeze, 0) << colour;
    // Stops before 45, the frame on which black's first freeze ends. The frame counter is set by
    // hand, since red's rhythm follows its lowest bit: frozen on odd frames, moving on even ones.
    for (u32 f = 1; f < 45; ++f) {
      s_game.frame = f;
      super_sequence_update(hero_, 1);
      u8 frozen = colour == 0 ? (f & 1) : 1;
      ASSERT_EQ(s_game.super_freeze, frozen) << colour << " at attack frame " << f;
    }
    super_sequence_reset();
  }
}

TEST_F(SuperAttack, AThirtySevenTickMorphPutsRedsFirstStrikeOnAttackFrameFour) {
  start(0);
  // The strikes keep to a count that the morph has already advanced. The 36 ticks here are 0 to
  // 35, attack frame 0 is tick 36, and the first strike falls on tick 40, which is attack frame 4.
  // A hold on the first call strikes at tick 0 instead.
  for (i32 t = 0; t < 36; ++t) super_sequence_update(hero_, 0);
  ASSERT_EQ(s_super.phase, SUPER_PHASE_MORPH);
  u32 before = fx_sprite_count();
  super_sequence_update(hero_, 1);  // the 37th morph tick reaches the hold
  ASSERT_EQ(s_super.phase, SUPER_PHASE_ATTACK);
  // The strike is seen only by the sprites it adds, so the count from before the attack is the
  // baseline; -1 means none so far.
  i32 first_strike = fx_sprite_count() > before ? 0 : -1;
  for (u32 f = 1; f < 10 && first_strike < 0; ++f) {
    super_sequence_update(hero_, 1);
    if (fx_sprite_count() > before) first_strike = (i32)f;
  }
  EXPECT_EQ(first_strike, 4);
}

TEST_F(SuperAttack, AHoldOnTheFirstCallStrikesAtOnceAndTheResetComesThirtyTicksAfterTheAttack) {
  start(0);
  EXPECT_EQ(s_game.super_active, 1);
  EXPECT_EQ(s_game.super_hero, actor_entity(&hero_->actor));
  EXPECT_EQ(hero_->actor.dodging, 1);
  EXPECT_EQ(s_players[0].stats_stage.supers_used, 1u);
  u32 before = fx_sprite_count();
  super_sequence_update(hero_, 1);
  EXPECT_EQ(s_super.attack_frame, 1u);
  EXPECT_GT(fx_sprite_count(), before) << "the red strike of phase frame 0";
  // Starts at 1 for the update made above, so that the total covers the whole attack.
  u32 calls = 1;
  while (s_super.phase != SUPER_PHASE_ENDING) {
    super_sequence_update(hero_, 1);
    ++calls;
  }
  EXPECT_EQ(calls, SUPER_ATTACK_FRAMES);
  // The super has to be active before each ending tick and over after the last one, which fixes
  // the length exactly: one tick fewer fails the ASSERT, one more fails the check after the loop.
  for (u32 t = 0; t < SUPER_ENDING_FRAMES; ++t) {
    ASSERT_EQ(s_game.super_active, 1) << t;
    super_sequence_update(hero_, 1);
  }
  EXPECT_EQ(s_game.super_active, 0);
  EXPECT_EQ(s_game.super_freeze, 0);
  EXPECT_EQ(s_game.super_hero, 0u);
}

TEST_F(SuperAttack, TheFinalHitWearsATimeCrystalDownToOne) {
  // The prop comes straight from the pool, so its kind and handle are filled in by hand.
  u32 handle = s_prop_pool.try_alloc();
  ASSERT_NE(handle, 0u);
  prop_t* crystal = s_prop_pool.lookup(handle);
  crystal->actor.kind = ENTITY_PROP;
  crystal->actor.handle = handle;
  crystal->behavior = 23;
  // The pairs are health before and after, and they fit a loss of 6 that stops at 1: 10 becomes 4,
  // 5 would fall below 1 and stays at 1, and 1 does not change.
  for (auto row : {std::pair<f32, f32>{10.0f, 4.0f}, {5.0f, 1.0f}, {1.0f, 1.0f}}) {
    crystal->health = row.first;
    super_final_hit(hero_);
    EXPECT_EQ(crystal->health, row.second) << row.first;
    EXPECT_EQ(crystal->actor.hit_in.active, 1);
    // The hit that the crystal receives carries a damage of only 1, apart from the health taken
    // above. The enemy from SetUp gets the full 20 from the same call.
    EXPECT_EQ(crystal->actor.hit_in.damage, 1.0f);
    EXPECT_EQ(crystal->actor.hit_in.source, actor_entity(&hero_->actor));
  }
  EXPECT_EQ(enemy_->actor.hit_in.damage, 20.0f);
  EXPECT_EQ(enemy_->actor.hit_in.knockdown, 1);
}

template <typename T>
void fill(sparse_array<T>* pool) {
  // try_alloc returns 0 once no slot is free, which ends the loop; the body has nothing to do.
  while (pool->try_alloc()) {
  }
}

TEST_F(SuperAttack, FullEffectPoolsChangeNoDraw) {
  // Runs a colour from the same seed through 8 morph ticks and 40 attack ticks and returns the
  // generator's state. If an effect skipped its random draws when its pool was full, that state
  // would differ, and so would every later draw in the game.
  auto run = [&](u32 colour) {
    s_game.rng_state = GAME_RNG_SEED;
    start(colour);
    for (i32 t = 0; t < 8; ++t) super_sequence_update(hero_, 0);
    for (i32 t = 0; t < 40; ++t) super_sequence_update(hero_, 1);
    u32 rng = s_game.rng_state;
    super_sequence_reset();
    return rng;
  };
  // Red strikes with sprite effects, pink with arrows, yellow with tornadoes
  // and green with missiles; all of them with rays, rings and sparks.
  const u32 colours[] = {0, 3, 4, 5};
  u32 with_room[4];
  for (u32 i = 0; i < 4; ++i) {
    fx_pools_reset();
    with_room[i] = run(colours[i]);
  }
  for (u32 i = 0; i < 4; ++i) {
    // Filled again for each colour, because a run gives slots back: the start of the attack clears
    // the rays, for example.
    fill(&s_sprite_fx_pool);
    fill(&s_depth_sprite_pool);
    fill(&s_circle_particle_pool);
    fill(&s_tween_pool);
    fill(&s_shock_ring_pool);
    fill(&s_tornado_pool);
    fill(&s_missile_pool);
    ASSERT_EQ(fx_sprite_count(), 2000u);
    EXPECT_EQ(run(colours[i]), with_room[i]) << colours[i];
  }
}

TEST_F(SuperAttack, TheColourMovesLeaveTheirEffects) {
  // Yellow: three tornadoes on the first attack tick, none more while they
  // circle, and the attack's end clears them.
  start(HERO_YELLOW);
  super_sequence_update(hero_, 1);
  EXPECT_EQ(s_tornado_pool.count, 3u);
  // Long enough to show that the tornadoes come from the first tick alone; a spawn on each tick
  // would have raised the count well above 3.
  for (i32 t = 0; t < 30; ++t) super_sequence_update(hero_, 1);
  EXPECT_EQ(s_tornado_pool.count, 3u);
  while (s_super.phase != SUPER_PHASE_ENDING) super_sequence_update(hero_, 1);
  EXPECT_EQ(s_tornado_pool.count, 0u);
  EXPECT_EQ(s_circle_particle_pool.count, 0u) << "the end sweeps the sparks away";
  super_sequence_reset();

  // Green: a missile every sixth phase frame; a new super bursts those still in the air.
  fx_pools_reset();
  start(HERO_GREEN);
  for (i32 t = 0; t < 13; ++t) super_sequence_update(hero_, 1);
  EXPECT_EQ(s_missile_pool.count, 3u) << "phase frames 0, 6 and 12";
  super_sequence_reset();
  // The reset leaves the missiles flying, so the new start finds all three. It only flags them to
  // detonate; nothing has been updated yet, so they are still in the pool to be counted.
  start(HERO_GREEN);
  u32 bursting = 0;
  s_missile_pool.walk([&](fx_missile_t* m) { bursting += m->detonate; });
  EXPECT_EQ(bursting, 3u);
  super_sequence_reset();

  // Morph: a shock ray every fourth tick until the attack begins and clears them.
  fx_pools_reset();
  start(HERO_RED);
  for (i32 t = 0; t < 9; ++t) super_sequence_update(hero_, 0);
  EXPECT_EQ(s_shock_ring_pool.count, 3u) << "ticks 0, 4 and 8";
  super_sequence_update(hero_, 1);
  EXPECT_EQ(s_shock_ring_pool.count, 0u);
  EXPECT_EQ(s_circle_particle_pool.count, 11u) << "the coin's glint and the first ten sparks";
}

TEST_F(SuperAttack, PinkArrowsInFlightLandAfterALoad) {
  s_game.mode = GAME_MODE_BRAWLER;
  start(HERO_PINK);
  super_sequence_update(hero_, 1);
  const auto arrows = [] {
    u32 n = 0;
    // An arrow is an ordinary circle particle, told apart from the sparks only by the function
    // that runs when it is done.
    s_circle_particle_pool.walk([&](fx_circle_particle_t* p) { n += p->on_done == super_pink_splash_spawn; });
    return n;
  };
  ASSERT_EQ(arrows(), 1u);
  std::vector<u8> saved = harness_state_bytes();
  // Empties the pool before the load, so the arrow counted afterwards has to come from the saved
  // bytes.
  fx_pool_empty(&s_circle_particle_pool);
  ASSERT_TRUE(game_state_load(saved.data(), (i32)saved.size()));
  EXPECT_EQ(arrows(), 1u) << "the landing hook comes back from the registry";
  const u32 before = fx_sprite_count();
  for (i32 t = 0; t < 30; ++t) fx_circle_particles_update();
  EXPECT_EQ(arrows(), 0u);
  EXPECT_EQ(fx_sprite_count(), before + 1) << "the splash";
}

TEST_F(SuperAttack, APerformerLeavingFromThePauseMenuEndsTheSuperAndItsEffectsStay) {
  s_game.mode = GAME_MODE_BRAWLER;
  join_slot(1, 0, HERO_YELLOW);
  hero_t* second = spawn(1);
  ASSERT_NE(second, nullptr);
  super_sequence_start(second);
  super_sequence_update(second, 1);
  ASSERT_EQ(s_tornado_pool.count, 3u);
  ASSERT_EQ(s_background.tint_target, 0xFF808080u) << "the world greys while the super runs";

  pause_menu_open(1);
  player_t& p = s_players[1];
  // Raises the inputs for a single menu update and lowers them again, so each call counts as one
  // press.
  auto update = [&](u8 down, u8 accept) {
    p.pressed[PLAYER_ACTION_DOWN] = down;
    p.accept_pressed = accept;
    pause_menu_update();
    p.pressed[PLAYER_ACTION_DOWN] = p.accept_pressed = 0;
  };
  while (s_pause_menu.settle_ticks < (i32)PAUSE_SETTLE_TICKS) update(0, 0);
  for (i32 i = 0; i < 3; ++i) update(1, 0);
  ASSERT_EQ(s_pause_menu.cursor, (i32)PAUSE_ITEM_LEAVE_OR_QUIT);
  update(0, 1);

  EXPECT_EQ(s_players[1].joined, 0);
  EXPECT_EQ(s_game.super_active, 0);
  EXPECT_EQ(s_game.super_freeze, 0);
  EXPECT_EQ(s_game.super_starting, 0);
  EXPECT_EQ(s_game.super_hero, 0u);
  EXPECT_EQ(s_background.tint_target, 0xFFFFFFFFu);
  // Differs from an attack that runs to its end, which clears the tornadoes: leaving stops the
  // sequence and restores the tint but does not touch the pools.
  EXPECT_EQ(s_tornado_pool.count, 3u) << "what the attack spawned stays";
}

TEST_F(SuperAttack, SavedHalfWayItLoadsBackAndReplaysToOneHash) {
  s_game.mode = GAME_MODE_BRAWLER;
  start(0);
  for (i32 t = 0; t < 50; ++t) super_sequence_update(hero_, 1);
  std::vector<u8> half = harness_state_bytes();
  auto finish = [&] {
    // The hero is looked up by handle on each run, since the load between the two rewrites the
    // hero pool.
    hero_t* h = s_hero_pool.lookup(hero_->actor.handle);
    // With the 50 updates before the save this makes 140, so the replayed part includes the final
    // hit on attack frame 119 and goes on into the ending.
    for (i32 t = 0; t < 90; ++t) {
      super_sequence_update(h, 1);
      heroes_step();
    }
    return harness_state_hash();
  };
  u32 first = finish();
  ASSERT_TRUE(game_state_load(half.data(), (i32)half.size()));
  EXPECT_EQ(harness_state_bytes(), half);
  EXPECT_EQ(s_super.phase, SUPER_PHASE_ATTACK);
  EXPECT_EQ(finish(), first);

  // A phase beyond the ending is refused.
  s_super.phase = 3;
  std::vector<u8> broken = harness_state_bytes();
  // Puts the valid phase back before the load, so the last check shows that the refused bytes did
  // not reach the live record.
  s_super.phase = SUPER_PHASE_ATTACK;
  EXPECT_FALSE(game_state_load(broken.data(), (i32)broken.size()));
  EXPECT_EQ(s_super.phase, SUPER_PHASE_ATTACK);
}

}  // namespace
