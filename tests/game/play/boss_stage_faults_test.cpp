// Faults the scripted player met on the boss stages, each shown along the
// path it took there: the stage played by pad inputs alone up to the moment
// the fault showed, then the fight goes on as a player would see it.
#include <gtest/gtest.h>

#include "bosses/boss_common.h"
#include "bosses/boss_murla.h"
#include "harness.h"
#include "heroes/hero.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "scripted_player.h"

namespace {

class BossStageFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
  void TearDown() override { scripted_stage_leave(&s); }

  // Plays on until `done` holds or `budget` ticks have passed in all.
  template <typename F>
  bool play_until(F done, u32 budget) {
    while (!done()) {
      if (s.ticks >= budget || scripted_stage_tick(&s) != SCRIPTED_RUNNING) return done();
    }
    return true;
  }

  scripted_stage_t s;
};

// A breath that strikes gives her its hit pause. The pause holds her animation on the tick that
// breathes, and that tick must not breathe again: else every tick of the pause strikes the frozen
// hero again and renews the pause, and the two stand there for good.
TEST_F(BossStageFaults, AHeroFrozenByTheSeaWitchsBreathThawsAndHerBreathEnds) {
  ASSERT_TRUE(scripted_stage_enter(&s, LEVEL_BRAWLER_MURLA, 1, 17)) << scripted_stage_describe(&s);
  hero_t* h = nullptr;
  enemy_t* e = nullptr;
  ASSERT_TRUE(play_until([&] {
    h = s_players[0].hero ? s_hero_pool.lookup(s_players[0].hero) : nullptr;
    e = boss_murla_find();
    return h && e && h->state == HERO_STATE_FROZEN && e->state == ENEMY_ATTACK_2;
  }, 20000)) << "a breath that freezes the hero\n" << scripted_stage_describe(&s);
  const f32 health = s_players[0].health;
  const u32 frozen_at = s.ticks;
  EXPECT_TRUE(play_until([&] { return e->state != ENEMY_ATTACK_2; }, frozen_at + 120)) << scripted_stage_describe(&s);
  EXPECT_TRUE(play_until([&] { return h->state != HERO_STATE_FROZEN; }, frozen_at + 240)) << scripted_stage_describe(&s);
  EXPECT_GE(s_players[0].health, health - 20.0f) << "the breath's few puffs, not one a tick";
}

}  // namespace
