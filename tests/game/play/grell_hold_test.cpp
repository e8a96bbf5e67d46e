// A grell's grab met in the running game: in the elevator the pad hero walks
// on with the stick held steady and presses nothing, so only the grells end
// their holds. A grab lets go after 300 ticks and the hero goes free on the
// next tick; no hero stays held by a grell that has let go.
#include <gtest/gtest.h>

#include "actors/entity.h"
#include "enemies/enemies.h"
#include "harness.h"
#include "heroes/hero.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "scripted_player.h"

namespace {

const u32 BUDGET = 20000;  // ticks of the stage; the first grab comes within a thousand
const u32 HOLDS = 3;       // holds watched to their end

struct GrellHold : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
  void TearDown() override { scripted_stage_leave(&s); }
  scripted_stage_t s;
};

const hero_t* pad_hero() {
  const hero_t* h = s_players[0].hero ? s_hero_pool.lookup(s_players[0].hero) : nullptr;
  return h && h->actor.alive ? h : nullptr;
}

const enemy_t* enemy_at(entity_handle_t handle) {
  const actor_t* a = entity_from_handle(handle);
  return a && a->kind == ENTITY_ENEMY ? (const enemy_t*)a : nullptr;
}

TEST_F(GrellHold, AGrabLetsGoAfterThreeHundredTicksAndTheHeroWalksOnWithNothingPressed) {
  ASSERT_TRUE(scripted_stage_enter(&s, LEVEL_BRAWLER_ELEVATOR, 1, 17));
  u32 holds = 0, ended = 0, let_go = 0, since = 0, loose = 0;
  bool was_held = false;
  const enemy_t* holder = nullptr;
  for (u32 t = 0; t < BUDGET && ended < HOLDS; ++t) {
    harness_pad(s.pads[0], 0, 1.0f, 0.0f);
    harness_ticks(1);
    const hero_t* h = pad_hero();
    const bool held = h && h->state == HERO_STATE_HELD;
    SCOPED_TRACE(scripted_stage_describe(&s));
    if (held) {
      if (!was_held) {
        ++holds;
        since = t;
        loose = 0;
        holder = enemy_at(h->actor.related);
        ASSERT_NE(holder, nullptr) << "a grell took hold at tick " << t;
        ASSERT_EQ(holder->state, (u32)ENEMY_GRAB);
      }
      ASSERT_EQ(enemy_at(h->actor.related), holder) << "the hero is held by the grell that grabbed it";
      // The hero's side of the hold follows the grell's on the tick after.
      loose = holder->state == ENEMY_GRAB ? 0 : loose + 1;
      ASSERT_LE(loose, 1u) << "held at tick " << t << " by a grell that let go";
      ASSERT_LE(t - since, 300u) << "a hold of more than 300 ticks";
    } else if (was_held) {
      ++ended;
      if (holder && holder->actor.alive && holder->hold_frames == 300) ++let_go;
    }
    was_held = held;
  }
  EXPECT_EQ(ended, HOLDS) << holds << " holds began";
  EXPECT_GE(let_go, 1u) << "a grab held on to its end and let go";
}

}  // namespace
