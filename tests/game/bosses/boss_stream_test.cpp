// The skeleton's first phase on the tutorial stage through a clone split:
// save, load and save give the same bytes while it walks to the centre, while
// the clones fan out and after the split, and the fight replays to one hash.
#include <gtest/gtest.h>

#include <vector>

#include "../enemies/foot_soldier_fixture.h"
#include "replay_check.h"
#include "bosses/boss_ossvek.h"
#include "input/input.h"
#include "level/level.h"
#include "shell/game_mode.h"

namespace {

typedef std::vector<u8> bytes_t;


class BossStream : public FootSoldierWorld {
 protected:
  // Two heroes and the skeleton just under three quarters of its health, so its first split begins.
  static void enter_fight() {
    game_set_mode(GAME_MODE_BRAWLER, HERO_TUTORIAL_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    actor_pools_clear();
    s_level.waves_enabled = 1;
    place_hero(HERO_RED, 150, 200);
    place_hero(HERO_BLUE, 330, 220);
    enemy_t* boss = spawn(BOSS_OSSVEK_PHASE_1, 260, 210);
    boss->health = boss->max_health * 0.7f;
  }
  static void run(u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      harness_key(INPUT_KEY_LEFT, (t / 40) % 3 == 1);
      harness_ticks(1);
    }
    harness_key(INPUT_KEY_LEFT, false);
  }
};

TEST_F(BossStream, SaveLoadSaveGivesTheSameBytesThroughASplit) {
  enter_fight();
  u32 at = 0;
  bool saw_clones = false;
  for (u32 until : {5u, 30u, 90u, 160u, 260u}) {
    run(at, until);
    at = until;
    saw_clones = saw_clones || boss_ossvek_clones_alive();
    const bytes_t first = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(first)) << until;
    EXPECT_EQ(harness_state_bytes(), first) << until;
  }
  EXPECT_TRUE(saw_clones);
}

TEST_F(BossStream, TheFightReplaysToOneHashAndALoadHalfwayChangesNothing) {
  enter_fight();
  replay_check(300, run);
}

}  // namespace
