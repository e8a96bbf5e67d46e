// The boss test stages played headless through the whole game tick: the hen
// alone from its encounter to its escape, the results screen and the
// cutscene after it; save-load-save equality and one replay hash on the way.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "../enemies/foot_soldier_fixture.h"
#include "bosses/boss_clukka.h"
#include "bosses/boss_common.h"
#include "bosses/boss_portals.h"
#include "cutscene/cutscene.h"
#include "fs/fs.h"
#include "input/input.h"
#include "level/level.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "state/stage_flow.h"

namespace {

typedef std::vector<u8> bytes_t;

class BossStage : public FootSoldierWorld {
 protected:
  // The tutorial stage's mode with the test level's records in place of its
  // own and slot 0's hero on the keyboard.
  static void enter(const char* level) {
    players_reset();
    game_set_mode(GAME_MODE_BRAWLER, HERO_TUTORIAL_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    actor_pools_clear();
    u64 size = 0;
    char* text = (char*)fs_read_file(level, nullptr, &size);
    ASSERT_NE(text, nullptr) << level;
    ASSERT_EQ(brawler_level_load_text(text, (u32)size, level), LEVEL_LOAD_OK);
    free(text);
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
    s_level.waves_enabled = 1;
    s_results.state = RESULTS_OFF;
    s_results.state_frames = RESULTS_GUARD_FRAMES;
    player_t* p = &s_players[0];
    p->joined = 1;
    p->device = PLAYER_DEVICE_KEYBOARD;
    p->health = 100.0f;
    p->lives = 2;
    s_player_count = 1;
    hero_spawn(0, 150.0f, 0.0f, 220.0f, 0, 0);
  }

  static enemy_t* hen() { return boss_find(BOSS_CLUKKA); }

  // One tick of the scripted fight from tick `t`: the hero strikes the hen
  // for 10 every 90 ticks while it takes hits, and taps accept every 20 ticks
  // for the cutscenes and the results screen.
  static void fight_tick(u32 t) {
    harness_key(INPUT_KEY_ENTER, t % 20 == 10);
    if (t % 90 == 45) {
      enemy_t* e = hen();
      hero_t* h = s_hero_pool.lookup(s_players[0].hero);
      if (e && h && !boss_invulnerable(e) && !e->defeated) hit(e, &h->actor, 10.0f);
    }
    harness_ticks(1);
  }
  static void run(u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) fight_tick(t);
    harness_key(INPUT_KEY_ENTER, false);
  }
};

TEST_F(BossStage, TheHenAloneEscapesToTheResultsAndItsCutscene) {
  enter("levels/test_boss_chuvvet.json");
  bool fought = false, portal_attack = false, escaped = false, results = false, cutscene = false;
  u32 t = 0;
  for (; t < 4000 && !cutscene; ++t) {
    fight_tick(t);
    const enemy_t* e = hen();
    fought = fought || (e && e->encounter >= 0 && e->actor.alive);
    portal_attack = portal_attack || (e && e->phase == BOSS_CLUKKA_PORTAL_ATTACK);
    escaped = escaped || (e && e->phase == BOSS_CLUKKA_ESCAPING);
    results = results || results_active();
    cutscene = s_cutscene.active && strcmp(s_cutscene.name, "cs_ep2_chuvvet_1") == 0;
  }
  harness_key(INPUT_KEY_ENTER, false);
  EXPECT_TRUE(fought);
  EXPECT_TRUE(portal_attack);
  EXPECT_TRUE(escaped);
  EXPECT_TRUE(results);
  EXPECT_TRUE(cutscene) << t;
  EXPECT_EQ(hen(), nullptr);  // it left through its portal
  EXPECT_EQ(s_results.request.on_done, boss_clukka_escape_cutscene);
}

TEST_F(BossStage, TheSoloFightSavesLoadsAndSavesTheSameBytes) {
  enter("levels/test_boss_chuvvet.json");
  u32 at = 0;
  bool saw_portal = false;
  for (u32 until = 20; until <= 1300; until += 20) {
    run(at, until);
    at = until;
    saw_portal = saw_portal || s_boss_portals.portal_count > 0;
    const bytes_t first = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(first)) << until;
    EXPECT_EQ(harness_state_bytes(), first) << until;
  }
  EXPECT_TRUE(saw_portal);
}

TEST_F(BossStage, TheSoloFightReplaysToOneHash) {
  enter("levels/test_boss_chuvvet.json");
  replay_check(700, run);
}

}  // namespace
