// The final boss in her shipped arena, from its level file, with one player
// on the keyboard: her encounter spawns her flying, both pillars broken bring
// the warp bolt and the rally, and the hero's blow, timed by key presses,
// sends her energy ball back into her through the real hit boxes.
#include <gtest/gtest.h>

#include "actors/entity.h"
#include "bosses/boss_quessa.h"
#include "harness.h"
#include "heroes/hero.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

const u32 KEY_ATTACK = INPUT_KEY_A + ('c' - 'a');

template <typename F>
bool ticks_until(F done, u32 limit) {
  for (u32 n = 0; n < limit && !done(); ++n) harness_ticks(1);
  return done();
}

prop_t* live_ball() {
  prop_t* found = nullptr;
  s_prop_pool.walk([&](prop_t* p) {
    if (!found && p->actor.alive && p->behavior == PROP_BEHAVIOUR_BALL) found = p;
  });
  return found;
}

class QuessaArena : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    if (s_game.mode == GAME_MODE_BRAWLER) {
      game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);  // leaving a stage empties it
      harness_ticks(1);
    }
    players_reset();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_players[0].colour = HERO_RED;
    s_players[0].health = 100.0f;
    s_players[0].lives = 2;
    s_player_count = 1;
    s_game.player_input_active = 1;
    const i32 level = level_id_from_name("BRAWLER_LEVEL_QUESSA_FINAL");
    ASSERT_GE(level, 0);
    game_set_mode(GAME_MODE_BRAWLER, level, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }

  void TearDown() override {
    harness_key(KEY_ATTACK, false);
    harness_key(INPUT_KEY_RIGHT, false);
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);  // leaving the stage empties it
    harness_ticks(1);
    players_reset();
    s_player_count = 0;
    s_game.player_input_active = 0;
  }

  static enemy_t* queen() { return boss_find(BOSS_QUESSA); }

  // The encounter has spawned her and she has bound both pillars.
  static bool ready() {
    return queen() && s_quessa_devices[0].device != 0 && s_quessa_devices[1].device != 0;
  }

  // The blow that breaks each pillar, as the hit resolution leaves it: a hit of
  // the hero's that reaches the pillar's health.
  static void break_pillars() {
    const hero_t* h = s_hero_pool.lookup(s_players[0].hero);
    ASSERT_NE(h, nullptr);
    for (u32 b = 0; b < QUESSA_DEVICES; b++) {
      prop_t* p = boss_robo_quessa_device(b);
      ASSERT_NE(p, nullptr);
      attack_info_t hit = {};
      hit.source = actor_entity(&h->actor);
      hit.damage = p->health;
      hit.active = 1;
      p->actor.hit_in = hit;
    }
  }
};

// Her encounter spawns her as her set-up left her, flying in the wait; once
// both pillars are broken the warp bolt strikes one and she warps to the rally.
TEST_F(QuessaArena, TheLevelsEncounterLeadsFromThePillarsFallToTheWarpBolt) {
  ASSERT_TRUE(ticks_until(ready, 600));
  enemy_t* e = queen();
  EXPECT_EQ(e->state, (u32)ENEMY_FLY);
  EXPECT_EQ(e->phase, QUESSA_WAIT);
  harness_ticks(60);
  EXPECT_EQ(e->phase, QUESSA_WAIT) << "she waits while the pillars stand";
  break_pillars();
  ASSERT_TRUE(ticks_until([&] { return e->phase == QUESSA_WARP_BOLT; }, 120));
  EXPECT_EQ(e->state, (u32)ENEMY_ATTACK_2) << "the warp bolt";
  ASSERT_TRUE(ticks_until([&] { return e->phase == QUESSA_RALLY; }, 600));
  EXPECT_EQ(boss_phases_done(e), 1);
  EXPECT_EQ(quessa_untargetable(e), 0);
}

// In the rally her first ball flies at the hero, who faces it and strikes as it
// comes into reach: the ball turns against her and, needing one return, strikes her.
TEST_F(QuessaArena, AHerosBlowReturnsHerBallIntoHer) {
  ASSERT_TRUE(ticks_until(ready, 600));
  enemy_t* e = queen();
  break_pillars();
  ASSERT_TRUE(ticks_until([&] { return e->phase == QUESSA_RALLY; }, 900));
  hero_t* h = s_hero_pool.lookup(s_players[0].hero);
  ASSERT_NE(h, nullptr);
  // One step right turns the hero towards her.
  harness_key(INPUT_KEY_RIGHT, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_RIGHT, false);
  ASSERT_TRUE(ticks_until([] { return live_ball() != nullptr; }, 300));
  prop_t* ball = live_ball();
  EXPECT_EQ(ball->behavior_data.ball.returns_needed, 1);
  EXPECT_NE(ball->actor.attack.target_kinds & ENTITY_HERO, 0u);
  // The blow starts when the ball is 44 px ahead, so its striking frames meet it.
  ASSERT_TRUE(ticks_until([&] { return ball->actor.pos.x - h->actor.pos.x < 44.0f; }, 600));
  ASSERT_GT(ball->actor.pos.x, h->actor.pos.x);
  harness_key(KEY_ATTACK, true);
  harness_ticks(1);
  harness_key(KEY_ATTACK, false);
  ASSERT_TRUE(ticks_until([&] { return ball->behavior_data.ball.returns_made > 0; }, 20));
  EXPECT_EQ(ball->actor.attack.target_kinds, (u32)ENTITY_ENEMY) << "returned: it now strikes enemies only";
  EXPECT_GT(ball->actor.vel.x, 0.0f) << "sent back towards her";
  EXPECT_TRUE(ticks_until([&] { return boss_tally(e) == 1; }, 400)) << "the returned ball strikes her";
}

}  // namespace
