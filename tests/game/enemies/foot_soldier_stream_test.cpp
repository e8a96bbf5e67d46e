// Football grells, a time grell and bird warriors fighting two heroes on the
// tutorial stage: save, load and save give the same bytes in the middle of
// each one's behaviour, and the arena replays to one hash.
#include <gtest/gtest.h>

#include <vector>

#include "level/level_ids.h"
#include "foot_soldier_fixture.h"
#include "replay_check.h"
#include "input/input.h"
#include "shell/game_mode.h"

namespace {

typedef std::vector<u8> bytes_t;


class FootSoldierStream : public FootSoldierWorld {
 protected:
  // The stage with two heroes, a football grell running in from each side, a
  // time grell and two bird warriors, one of them in the air.
  static void enter_arena() {
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    actor_pools_clear();
    place_hero(HERO_RED, 200, 190);
    place_hero(HERO_BLUE, 280, 210);
    for (bool left : {true, false}) {
      enemy_spawn_t s = {};
      s.position = vec3{left ? 560.0f : -80.0f, 0.0f, 200.0f};
      s.type = 11;
      s.spawn_state = ENEMY_RUN;
      s.encounter = -1;
      s.facing = left;
      enemy_spawn(&s);
    }
    spawn(12, 300, 200);
    spawn(13, 120, 180);
    enemy_t* flying = spawn(13, 360, 220);
    flying->actor.pos.y = 80.0f;
    enemy_set_state(flying, ENEMY_FLY);
    flying->cooldown[7] = 400;
  }
  static void run(u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      harness_key(INPUT_KEY_LEFT, (t / 50) % 3 == 1);
      harness_ticks(1);
    }
    harness_key(INPUT_KEY_LEFT, false);
  }
};

TEST_F(FootSoldierStream, SaveLoadSaveGivesTheSameBytesMidBehaviour) {
  enter_arena();
  u32 at = 0;
  for (u32 until : {20u, 70u, 140u, 260u}) {
    run(at, until);
    at = until;
    const bytes_t first = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(first)) << until;
    EXPECT_EQ(harness_state_bytes(), first) << until;
  }
  EXPECT_GE(count_type(13), 1u);
  EXPECT_EQ(count_type(12), 1u);
}

TEST_F(FootSoldierStream, TheWarningFlagTravelsWithTheWorld) {
  enter_arena();
  run(0, 5);
  ASSERT_TRUE(s_warning_sound_played);
  const bytes_t shown = harness_state_bytes();
  s_warning_sound_played = 0;
  ASSERT_TRUE(harness_state_load(shown));
  EXPECT_TRUE(s_warning_sound_played);
}

TEST_F(FootSoldierStream, TheArenaReplaysToOneHashAndALoadHalfwayChangesNothing) {
  enter_arena();
  replay_check(300, run);
}

}  // namespace
