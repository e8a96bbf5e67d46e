// Each boss fought on its test stage through the real game, from its encounter
// to the results screen and the cutscene after it. A hero stands in the fight
// (his health kept up) while a helper strikes the bosses as the combat pass
// does, filling their received hit, so that thresholds, the stagger rule and
// the defeat run as in play. Along the way the whole state is saved, loaded
// and saved again in every situation a fight passes through, and each fight
// replays to one hash.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <vector>

#include "actors/entity.h"
#include "bosses/boss_blinkor.h"
#include "bosses/boss_brannoc.h"
#include "bosses/boss_common.h"
#include "bosses/boss_ossvek.h"
#include "cutscene/cutscene.h"
#include "enemies/enemies.h"
#include "fx/fx_bones.h"
#include "harness.h"
#include "heroes/hero.h"
#include "input/input.h"
#include "level/level.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "level/walkable.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"

namespace {

typedef std::vector<u8> bytes_t;

hero_t* hero() { return s_hero_pool.lookup(s_players[0].hero); }

// The stage of `level_name` with one keyboard hero in it, the encounter running.
void enter(const char* level_name) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  players_reset();
  player_t* p = &s_players[0];
  p->joined = 1;
  p->device = PLAYER_DEVICE_KEYBOARD;
  p->colour = HERO_RED;
  p->health = 100.0f;
  p->lives = 2;
  s_player_count = 1;
  s_game.player_input_active = 1;
  const i32 level = level_id_from_name(level_name);
  ASSERT_GE(level, 0);
  // The story stands at the level, as its start from the story leaves it: a
  // fight's closing cutscene leads on to the level after it.
  s_game.progress = level_story_position(&s_level_table, level_name);
  game_set_mode(GAME_MODE_BRAWLER, level, TRANSITION_INSTANT, 0);
  ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active && hero() != nullptr; }));
  harness_ticks(2);
}

// A received hit from the hero on every live enemy the test strikes, as the combat pass leaves it.
void strike(bool (*which)(const enemy_t*), f32 damage) {
  hero_t* h = hero();
  s_enemy_pool.walk([&](enemy_t* e) {
    actor_t* a = &e->actor;
    if (!a->alive || a->untouchable || a->hit_in.active || !which(e)) return;
    attack_info_t& r = a->hit_in;
    r = {};
    r.source = h ? actor_entity(&h->actor) : 0;
    r.damage = damage;
    r.knockback = vec3{2.0f, 0.0f, 0.0f};
    r.hit_stop = 6;
    r.hit_fx = 11;
    r.direction = h && h->actor.pos.x > a->pos.x ? -1 : 1;
    r.contact = vec3{a->pos.x, a->pos.y + 25.0f, a->pos.z};
    r.target_kinds = ENTITY_ENEMY;
    r.active = 1;
  });
}

// Any enemy a hero's blows reach: one not hovering high above the floor.
bool within_reach(const enemy_t* e) { return e->actor.pos.y <= 40.0f; }
bool anywhere(const enemy_t*) { return true; }

// One tick of a fight: every 15th tick a strike, the hero's health kept up.
void fight_tick(u32 t, f32 damage) {
  if (t % 15 == 0) strike(within_reach, damage);
  s_players[0].health = 100.0f;
  harness_ticks(1);
}

bool the_same_after_a_reload() {
  const bytes_t first = harness_state_bytes();
  if (!harness_state_load(first)) return false;
  return harness_state_bytes() == first;
}

// Closes the results screen with Enter presses, as a player does.
void close_results() {
  for (u32 i = 0; i < 40 && results_active(); ++i) {
    harness_key(INPUT_KEY_ENTER, true);
    harness_ticks(1);
    harness_key(INPUT_KEY_ENTER, false);
    harness_ticks(40);
  }
}

u32 live_type(u32 type) {
  u32 n = 0;
  s_enemy_pool.walk([&](enemy_t* e) { n += e->actor.alive && e->actor.type == type && !e->fragile; });
  return n;
}

TEST(BossFights, TheSkeletonThroughItsThreePhasesToTheResultsAndTheEyesCutscene) {
  enter("BRAWLER_LEVEL_AMUSEMENT_PARK");
  ASSERT_TRUE(harness_ticks_until([] { return live_type(BOSS_OSSVEK_PHASE_1) == 1; }));
  bool split = false, barrage = false, wave = false, rain = false;
  bool seen[3] = {};
  u32 t = 0;
  for (; t < 40000 && !s_game.level_completed && !results_active(); ++t) {
    for (u32 phase = 0; phase < 3; ++phase) seen[phase] = seen[phase] || live_type(BOSS_OSSVEK_PHASE_1 + phase) > 0;
    // A phase comes in only once the bones of the one before it have left.
    if (seen[1] && !seen[2]) {
      EXPECT_EQ(live_type(BOSS_OSSVEK_PHASE_1), 0u);
    }
    enemy_t* main = boss_ossvek_find_main();
    if (main && !split && boss_ossvek_clones_alive()) {
      split = true;
      EXPECT_TRUE(the_same_after_a_reload()) << "split";
    }
    if (main && !barrage && main->phase == 8 && main->state_frames == 100) {
      barrage = true;
      EXPECT_TRUE(the_same_after_a_reload()) << "barrage";
    }
    if (main && !wave && main->actor.type == BOSS_OSSVEK_PHASE_3 && main->state == ENEMY_QUICKCOMBO &&
        main->state_frames == 200) {
      wave = true;
      EXPECT_TRUE(the_same_after_a_reload()) << "wave";
    }
    rain = rain || (main && main->state == ENEMY_COMBO_5);
    fight_tick(t, main && main->actor.type == BOSS_OSSVEK_PHASE_3 ? 12.0f : 6.0f);
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  EXPECT_TRUE(split && barrage && wave && rain) << split << barrage << wave << rain << " " << t;
  ASSERT_TRUE(results_active()) << t;
  EXPECT_GT(t, (u32)RESULTS_GUARD_FRAMES);
  close_results();
  EXPECT_FALSE(results_active());
  EXPECT_EQ(strcmp(s_cutscene.name, "cs_ep3_blinkor_0"), 0) << s_cutscene.name;
}

// The copies of each split fan out around the middle of the floor, some of them toward its edges. Each
// must stand where a hero, whom the floor's walls keep 10 pixels inside its edge, comes within a blow's
// depth (the bodies' depth radius, 8) of its line: a copy beyond that could never be broken, and the
// next split waits for every copy to break. The real one is struck through its thresholds as in play,
// the copies once they have stood.
TEST(BossFights, EveryCopyOfTheThreeSplitsStandsWhereAHerosBlowsReachIt) {
  const f32 hero_edge = 10.0f, blow_depth = 8.0f;
  enter("BRAWLER_LEVEL_AMUSEMENT_PARK");
  ASSERT_TRUE(harness_ticks_until([] { return live_type(BOSS_OSSVEK_PHASE_1) == 1; }));
  std::vector<entity_handle_t> seen;
  u32 t = 0;
  for (; t < 30000 && live_type(BOSS_OSSVEK_PHASE_2) == 0; ++t) {
    s_enemy_pool.walk([&](enemy_t* e) {
      if (!e->actor.alive || !e->fragile || e->phase != 6) return;
      const entity_handle_t h = actor_entity(&e->actor);
      for (const entity_handle_t s : seen)
        if (s == h) return;
      seen.push_back(h);
      f32 lo, hi;
      walkable_depth_range_at(e->actor.pos.x, &lo, &hi);
      EXPECT_GT(e->actor.pos.z, lo + hero_edge - blow_depth) << "copy " << seen.size() << " at x " << e->actor.pos.x;
      EXPECT_LT(e->actor.pos.z, hi - hero_edge + blow_depth) << "copy " << seen.size() << " at x " << e->actor.pos.x;
    });
    fight_tick(t, 6.0f);
  }
  EXPECT_EQ(seen.size(), 4u + 5u + 6u) << t;
  EXPECT_GT(live_type(BOSS_OSSVEK_PHASE_2), 0u) << t;
}

TEST(BossFights, TheGeneralThroughBothSummonsToTheResultsAndHisCutscene) {
  enter("BRAWLER_LEVEL_DEMO_END");
  ASSERT_TRUE(harness_ticks_until([] { return live_type(BOSS_BRANNOC) == 1; }));
  i32 summons = 0;
  bool summoning = false;
  u32 t = 0;
  for (; t < 40000 && !results_active(); ++t) {
    enemy_t* g = boss_find(BOSS_BRANNOC);
    if (g && boss_phases_done(g) > summons) summons = boss_phases_done(g);
    if (g && !summoning && g->state == ENEMY_SUMMON && boss_repeat_count(g) == 3) {
      summoning = true;
      EXPECT_TRUE(the_same_after_a_reload()) << "summon";
    }
    fight_tick(t, 6.0f);
  }
  EXPECT_EQ(summons, 2);
  EXPECT_TRUE(summoning);
  ASSERT_TRUE(results_active()) << t;
  close_results();
  EXPECT_EQ(strcmp(s_cutscene.name, "cs_ep1_brannoc_1"), 0) << s_cutscene.name;
}

TEST(BossFights, TheEyeGrowsAtItsTriggerAndIsKilled) {
  enter("BRAWLER_LEVEL_VINTA_PLAYGROUND");
  ASSERT_TRUE(harness_ticks_until([] { return live_type(BOSS_BLINKOR) == 1; }));
  enemy_t* eye = boss_find(BOSS_BLINKOR);
  ASSERT_NE(eye, nullptr);
  harness_ticks(2);
  EXPECT_EQ(boss_growing(eye), 1);
  const f32 scale = eye->actor.scale;
  harness_ticks(20);
  EXPECT_GT(eye->actor.scale, scale + 0.5f);
  for (u32 t = 0; t < 600 && live_type(BOSS_BLINKOR); ++t) {
    if (t % 15 == 0) strike(anywhere, 10.0f);
    harness_ticks(1);
  }
  EXPECT_EQ(live_type(BOSS_BLINKOR), 0u);
}

// Each fight from its encounter replays to one hash, and a load halfway changes nothing; a fight that
// ends within the replay leads on to the story's next level as in play.
void replays(const char* level) {
  enter(level);
  replay_check(600, [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) fight_tick(t, 6.0f);
  });
}

// Each boss stage is entered by its level id: its file is read, its encounters
// set up and the hero put on it.
class BossStageIds : public ::testing::TestWithParam<const char*> {};

TEST_P(BossStageIds, AreEnteredByTheirLevelId) {
  enter(GetParam());
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_BRAWLER);
  EXPECT_EQ(s_level.loaded, 1);
  EXPECT_GT(s_level.encounter_count, 0u);
}

INSTANTIATE_TEST_SUITE_P(Stages, BossStageIds,
                         ::testing::Values("BRAWLER_LEVEL_AMUSEMENT_PARK", "BRAWLER_LEVEL_VINTA_PLAYGROUND",
                                           "BRAWLER_LEVEL_DEMO_END", "BRAWLER_LEVEL_MURLA", "BRAWLER_LEVEL_PARK",
                                           "BRAWLER_LEVEL_INDUSTRIAL", "BRAWLER_LEVEL_SERRAKAR",
                                           "BRAWLER_LEVEL_QUESSA_FINAL"));

TEST(BossFights, TheSkeletonsFightReplaysToOneHash) { replays("BRAWLER_LEVEL_AMUSEMENT_PARK"); }
TEST(BossFights, TheGeneralsFightReplaysToOneHash) { replays("BRAWLER_LEVEL_DEMO_END"); }
TEST(BossFights, TheEyesFightReplaysToOneHash) { replays("BRAWLER_LEVEL_VINTA_PLAYGROUND"); }

}  // namespace
