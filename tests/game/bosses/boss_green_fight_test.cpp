// The green hero boss's fight on its stage, run headless through the game:
// the machine rises at the stage's start, his two escapes call a missile
// volley or a laser sweep while the orb wraps him and the taunt holds, the
// state survives a save and load in the held taunt and in the sweep, and his
// defeat opens the results, whose close starts "cs_ep5_green_4".
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "../heroes/hero_fixture.h"
#include "bosses/boss_common.h"
#include "bosses/boss_green.h"
#include "cutscene/cutscene.h"
#include "enemies/enemies.h"
#include "fx/fx_missiles.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "props/props.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/stage_flow.h"

namespace {

typedef std::vector<u8> bytes_t;

enemy_t* green() { return boss_find(BOSS_GREEN); }

void enter_stage() {
  ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
  players_reset();
  join_slot(0, PLAYER_DEVICE_KEYBOARD, HERO_RED);
  s_game.player_input_active = 1;
  const i32 level = level_id_from_name("BRAWLER_LEVEL_SERRAKAR");
  ASSERT_GE(level, 0);
  game_set_mode(GAME_MODE_BRAWLER, level, TRANSITION_INSTANT, 0);
  harness_ticks(2);
}

template <typename F>
u32 ticks_until(F done, u32 limit) {
  u32 n = 0;
  while (!done() && n < limit) {
    harness_ticks(1);
    ++n;
  }
  return n;
}

void expect_save_load_save(const char* where) {
  const bytes_t first = harness_state_bytes();
  ASSERT_TRUE(game_state_load(first.data(), (i32)first.size())) << where;
  EXPECT_EQ(harness_state_bytes(), first) << where;
}

// One escape from its threshold to the end of the taunt; which machine attack it called.
u32 escape(f32 health_fraction) {
  enemy_t* e = green();
  EXPECT_NE(e, nullptr);
  if (!e) return 0;
  e->health = e->max_health * health_fraction;
  e->phase = BOSS_GREEN_ENGAGE;  // he escapes while he engages
  EXPECT_LT(ticks_until([] { return green()->phase == BOSS_GREEN_ESCAPE; }, 60), 60u);
  EXPECT_LT(ticks_until([] { return green()->state == ENEMY_TAUNT; }, 300), 300u);
  const prop_t* machine = prop_find_serrakar();
  EXPECT_NE(machine, nullptr);
  if (!machine) return 0;
  const u32 attack = machine->behavior_state;
  EXPECT_TRUE(attack == SERRAKAR_MISSILES || attack == SERRAKAR_LASER) << attack;
  harness_ticks(20);
  EXPECT_EQ(green()->state, (u32)ENEMY_TAUNT) << "held while the machine attacks";
  EXPECT_EQ(boss_special_count(green()), 1) << "the orb is on";
  expect_save_load_save(attack == SERRAKAR_LASER ? "in the sweep" : "in the held taunt with missiles in flight");
  EXPECT_LT(ticks_until([] { return green()->phase == BOSS_GREEN_ROAM; }, 1200), 1200u);
  EXPECT_EQ(boss_invulnerable(green()), 0);
  harness_ticks(2);
  EXPECT_EQ(boss_special_count(green()), 0);
  return attack;
}

TEST(GreenFight, TheMachineRisesHeEscapesTwiceAndHisDefeatEndsInTheCutscene) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  enter_stage();
  const prop_t* machine = prop_find_serrakar();
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(machine->behavior_state, SERRAKAR_RISING) << "the stage's trigger";
  EXPECT_LT(ticks_until([] { return prop_find_serrakar()->behavior_state == SERRAKAR_IDLE; }, 200), 200u);
  ASSERT_NE(green(), nullptr);
  expect_save_load_save("while he roams");

  const u32 first = escape(0.6f);
  const u32 second = escape(0.3f);
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_EQ(boss_phases_done(green()), 2);

  // The killing hit.
  enemy_t* e = green();
  e->health = 1.0f;
  attack_info_t& r = e->actor.hit_in;
  r = {};
  r.damage = 10.0f;
  r.knockback = vec3{2, 0, 0};
  r.hit_stop = 12;
  r.active = 1;
  ASSERT_LT(ticks_until([] { return green() && green()->defeated; }, 10), 10u);
  EXPECT_TRUE(results_active());
  ASSERT_TRUE(harness_ticks_until([] { return s_results.state_frames >= RESULTS_GUARD_FRAMES; }));
  for (int i = 0; i < 10 && results_active(); ++i) {
    harness_key(INPUT_KEY_ENTER, true);
    harness_ticks(1);
    harness_key(INPUT_KEY_ENTER, false);
    harness_ticks(70);
  }
  EXPECT_FALSE(results_active());
  EXPECT_STREQ(s_cutscene.name, "cs_ep5_green_4");
}

// An escape into a laser sweep, scripted by tick, replays to one hash.
TEST(GreenFight, AnEscapeIntoTheSweepReplaysToOneHash) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  enter_stage();
  harness_ticks(80);  // risen
  ASSERT_NE(green(), nullptr);
  bool swept = false;
  replay_check(600, [&](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      enemy_t* e = green();
      if (t == 10 && e) {
        e->health = e->max_health * 0.6f;
        e->phase = BOSS_GREEN_ENGAGE;
      }
      if (e && e->phase == BOSS_GREEN_ESCAPE && e->state == ENEMY_JUMP) boss_barrage_mode(e) = 0;
      harness_ticks(1);
      const prop_t* machine = prop_find_serrakar();
      swept = swept || (machine && machine->behavior_state == SERRAKAR_LASER);
    }
  });
  EXPECT_TRUE(swept);
  EXPECT_EQ(green()->phase, BOSS_GREEN_ROAM) << "the sweep and the taunt are over within the script";
}

}  // namespace
