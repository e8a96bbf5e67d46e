// The super attack's sequence: its phases and their lengths, the colour
// moves' strikes and freeze pulses, the closing hit, the draws made with full
// pools, and the record in the state stream.
#include <gtest/gtest.h>

#include <vector>

#include "../enemies/enemy_fixture.h"
#include "fx/fx_sprites.h"
#include "hero_fixture.h"
#include "heroes/super_attack.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"

namespace {

class SuperAttack : public HeroPlay {
 protected:
  void SetUp() override {
    HeroPlay::SetUp();
    s_game.rng_state = GAME_RNG_SEED;
    fx_pools_reset();
    hero_ = spawn();
    enemy_ = enemy_fixture_spawn(0, 300.0f, 240.0f);
    ASSERT_NE(enemy_, nullptr);
  }
  void TearDown() override { super_sequence_reset(); }

  void start(u32 colour) {
    s_players[0].colour = colour;
    super_sequence_start(hero_);
  }

  // What the enemy received on each attack frame: 'k' a knock pulse, 'f' a
  // freezing hit, 't' a thaw, 'F' the final hit, '.' nothing.
  std::string attack_hits() {
    std::string seen;
    while (s_game.super_active && s_super.phase != SUPER_PHASE_ENDING) {
      enemy_->actor.hit_in = attack_info_t{};
      enemy_->frozen = 1;
      super_sequence_update(hero_, 1);
      ++s_game.frame;
      const attack_info_t& in = enemy_->actor.hit_in;
      char c = '.';
      if (in.active) c = in.damage > 0.0f ? 'F' : in.freeze ? 'f' : 'k';
      if (!enemy_->frozen) c = 't';
      seen += c;
    }
    return seen;
  }

  hero_t* hero_ = nullptr;
  enemy_t* enemy_ = nullptr;
};

std::string at_frames(std::initializer_list<std::pair<u32, char>> marks) {
  std::string s(SUPER_ATTACK_FRAMES, '.');
  for (auto m : marks) s[m.first] = m.second;
  return s;
}

TEST_F(SuperAttack, PulsesFreezesAndThawsByColour) {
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
  for (i32 t = 0; t < 36; ++t) super_sequence_update(hero_, 0);
  ASSERT_EQ(s_super.phase, SUPER_PHASE_MORPH);
  u32 before = fx_sprite_count();
  super_sequence_update(hero_, 1);  // the 37th morph tick reaches the hold
  ASSERT_EQ(s_super.phase, SUPER_PHASE_ATTACK);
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
  u32 calls = 1;
  while (s_super.phase != SUPER_PHASE_ENDING) {
    super_sequence_update(hero_, 1);
    ++calls;
  }
  EXPECT_EQ(calls, SUPER_ATTACK_FRAMES);
  for (u32 t = 0; t < SUPER_ENDING_FRAMES; ++t) {
    ASSERT_EQ(s_game.super_active, 1) << t;
    super_sequence_update(hero_, 1);
  }
  EXPECT_EQ(s_game.super_active, 0);
  EXPECT_EQ(s_game.super_freeze, 0);
  EXPECT_EQ(s_game.super_hero, 0u);
}

TEST_F(SuperAttack, TheFinalHitWearsATimeCrystalDownToOne) {
  u32 handle = s_prop_pool.try_alloc();
  ASSERT_NE(handle, 0u);
  prop_t* crystal = s_prop_pool.lookup(handle);
  crystal->actor.kind = ENTITY_PROP;
  crystal->actor.handle = handle;
  crystal->behavior = 23;
  for (auto row : {std::pair<f32, f32>{10.0f, 4.0f}, {5.0f, 1.0f}, {1.0f, 1.0f}}) {
    crystal->health = row.first;
    super_final_hit(hero_);
    EXPECT_EQ(crystal->health, row.second) << row.first;
    EXPECT_EQ(crystal->actor.hit_in.active, 1);
    EXPECT_EQ(crystal->actor.hit_in.damage, 1.0f);
    EXPECT_EQ(crystal->actor.hit_in.source, actor_entity(&hero_->actor));
  }
  EXPECT_EQ(enemy_->actor.hit_in.damage, 20.0f);
  EXPECT_EQ(enemy_->actor.hit_in.knockdown, 1);
}

TEST_F(SuperAttack, AFullSpriteEffectPoolChangesNoDraw) {
  auto run = [&] {
    s_game.rng_state = GAME_RNG_SEED;
    start(0);
    for (i32 t = 0; t < 40; ++t) super_sequence_update(hero_, 1);
    u32 rng = s_game.rng_state;
    super_sequence_reset();
    return rng;
  };
  u32 with_room = run();
  while (fx_sprite_try_alloc()) {
  }
  ASSERT_EQ(fx_sprite_count(), 2000u);
  EXPECT_EQ(run(), with_room);
}

TEST_F(SuperAttack, SavedHalfWayItLoadsBackAndReplaysToOneHash) {
  s_game.mode = GAME_MODE_BRAWLER;
  start(0);
  for (i32 t = 0; t < 50; ++t) super_sequence_update(hero_, 1);
  std::vector<u8> half = harness_state_bytes();
  auto finish = [&] {
    hero_t* h = s_hero_pool.lookup(hero_->actor.handle);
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
  s_super.phase = SUPER_PHASE_ATTACK;
  EXPECT_FALSE(game_state_load(broken.data(), (i32)broken.size()));
  EXPECT_EQ(s_super.phase, SUPER_PHASE_ATTACK);
}

}  // namespace
