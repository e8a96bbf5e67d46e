// The boss test stages played headless through the whole game tick: the hen
// alone from its encounter to its escape, the results screen and the
// cutscene after it; save-load-save equality and one replay hash on the way.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../enemies/foot_soldier_fixture.h"
#include "achievement/achievement.h"
#include "bosses/boss_clukka.h"
#include "bosses/boss_duo.h"
#include "bosses/boss_wattlor.h"
#include "bosses/boss_common.h"
#include "bosses/boss_portals.h"
#include "cutscene/cutscene.h"
#include "fs/fs.h"
#include "input/input.h"
#include "level/level.h"
#include "level/level_events.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "state/stage_flow.h"

namespace {

typedef std::vector<u8> bytes_t;

// The tests share one pattern: enter builds the stage, then a per-tick driver feeds keys and hits
// and advances the game by one tick. The drivers decide from the tick number and the live game
// state alone, so a range of ticks can be played again with the same input.
class BossStage : public FootSoldierWorld {
 protected:
  // The tutorial stage's mode with the test level's records in place of its
  // own and slot 0's hero on the keyboard.
  static void enter(const char* level) {
    players_reset();
    game_set_mode(GAME_MODE_BRAWLER, HERO_TUTORIAL_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(2);
    // The two ticks above run in the tutorial stage; whatever they put in the actor pools must go
    // before the test level's records are loaded, or it would stand in the boss fight.
    actor_pools_clear();
    u64 size = 0;
    char* text = (char*)fs_read_file(level, nullptr, &size);
    ASSERT_NE(text, nullptr) << level;
    // A failed ASSERT returns from enter only, which is why enter is void; the calling test
    // carries on with the failure recorded.
    ASSERT_EQ(brawler_level_load_text(text, (u32)size, level), LEVEL_LOAD_OK);
    free(text);
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
    s_level.waves_enabled = 1;
    s_results.state = RESULTS_OFF;
    // With the frame count already at the guard, the stage counts as long begun and the results
    // may be requested.
    s_results.state_frames = RESULTS_GUARD_FRAMES;
    // The slot is filled in before hero_spawn(0, ...) puts its hero into the level, left of the
    // camera's middle at x 240.
    player_t* p = &s_players[0];
    p->joined = 1;
    p->device = PLAYER_DEVICE_KEYBOARD;
    p->health = 100.0f;
    p->lives = 2;
    s_player_count = 1;
    hero_spawn(0, 150.0f, 0.0f, 220.0f, 0, 0);
  }

  // Looked up afresh on each use, since the hen can be gone: the result is null once it has left.
  static enemy_t* hen() { return boss_find(BOSS_CLUKKA); }

  // One tick of the scripted fight from tick `t`: the hero strikes the hen
  // for 10 every 90 ticks while it takes hits, and taps accept every 20 ticks
  // for the cutscenes and the results screen.
  static void fight_tick(u32 t) {
    // The key is down for one tick in twenty (10, 30, 50...) and up for the other nineteen, so
    // each tap is a new press and not a held key.
    harness_key(INPUT_KEY_ENTER, t % 20 == 10);
    // Hits fall on ticks 45, 135, 225 and so on, before the tick is run. One that meets an
    // invulnerable or defeated hen is skipped, not postponed.
    if (t % 90 == 45) {
      enemy_t* e = hen();
      hero_t* h = s_hero_pool.lookup(s_players[0].hero);
      if (e && h && !boss_invulnerable(e) && !e->defeated) hit(e, &h->actor, 10.0f);
    }
    harness_ticks(1);
  }
  // The range is half open, so run(0, 20) and run(20, 40) together play the same ticks as run(0,
  // 40). The key is released at the end because a range may stop right after a tap, as with `to`
  // 11.
  static void run(u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) fight_tick(t);
    harness_key(INPUT_KEY_ENTER, false);
  }
};

// The names of the achievements queued for unlocking, in order.
std::vector<std::string> queued_unlocks() {
  std::vector<std::string> names;
  achievement_api_t* service = s_app.achievement_service;
  // The queue is read as records of one size, back to back; the loop stops before a record that
  // does not fit in the used bytes. Without a service the list is empty. Reading leaves the queue
  // as it was.
  for (u32 at = 0; service && at + sizeof(achievement_command_t) <= service->commands.used;
       at += sizeof(achievement_command_t)) {
    const achievement_command_t* c = (const achievement_command_t*)(service->commands.bytes + at);
    names.push_back(achievement_entry_name(c->entry));
  }
  return names;
}

// The duo fought headless: the hero strikes whichever boss takes hits for 8
// every 40 ticks; with `dodge` it stands above the laser whenever it spins.
struct duo_run_t {
  i32 phases = 0;
  // Indexed by the phase number, so the sizes must match the bounds checked in fight.
  bool hen_phase[7] = {}, gobbler_phase[6] = {};
  bool transit = false;
  u32 completions = 0;
  bool cutscene = false;
  std::vector<std::string> unlocks;
};

TEST_F(BossStage, TheHenAloneEscapesToTheResultsAndItsCutscene) {
  enter("levels/level_park.json");
  bool fought = false, portal_attack = false, escaped = false, results = false, cutscene = false;
  u32 t = 0;
  // The flags latch, as each phase is only passing; the tick limit turns a stuck fight into failed
  // expectations instead of an endless loop.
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

class DuoStage : public BossStage {
 protected:
  // The unlocks queued so far (the next tick's service update sends them on).
  static void collect(duo_run_t* r) {
    for (const std::string& n : queued_unlocks()) r->unlocks.push_back(n);
    // Emptying the queue keeps the next collect from counting the same unlock twice.
    if (s_app.achievement_service) s_app.achievement_service->commands.used = 0;
  }

  static void duo_tick(u32 t, bool dodge, duo_run_t* r) {
    harness_key(INPUT_KEY_ENTER, t % 20 == 10);
    enemy_t* hen = boss_find(BOSS_CLUKKA);
    enemy_t* g = boss_find(BOSS_WATTLOR);
    hero_t* h = s_hero_pool.lookup(s_players[0].hero);
    if (t % 40 == 20 && h) {
      // The turns alternate: tick 20 picks the gobbler, 60 the hen, 100 the gobbler. If the chosen
      // bird can't be hurt the other is tried, and checked again below, as it may be missing or
      // shielded too.
      enemy_t* target = (t / 40) % 2 ? hen : g;
      if (target && (boss_invulnerable(target) || target->defeated)) target = target == hen ? g : hen;
      if (target && !boss_invulnerable(target) && !target->defeated) hit(target, &h->actor, 8.0f);
      // A hit can queue an unlock at once, so it is gathered before the tick below sends it on;
      // fight gathers again after the tick.
      collect(r);
    }
    if (dodge && h && g && g->state == ENEMY_QUICKCOMBO) {
      // Set anew on every spinning tick, with the fall speed cleared, so that gravity can't bring
      // the hero down into the beam.
      h->actor.pos.y = 150.0f;  // above the beam
      h->actor.vel.y = 0.0f;
    }
    harness_ticks(1);
  }

  static duo_run_t fight(bool dodge) {
    duo_run_t r;
    // Unlocks queued before the fight must not be counted as its own.
    if (s_app.achievement_service) s_app.achievement_service->commands.used = 0;
    u8 was_results = 0;
    for (u32 t = 0; t < 20000 && !r.cutscene; ++t) {
      duo_tick(t, dodge, &r);
      enemy_t* hen = boss_find(BOSS_CLUKKA);
      enemy_t* g = boss_find(BOSS_WATTLOR);
      if (hen && hen->phase >= 0 && hen->phase < 7) r.hen_phase[hen->phase] = true;
      if (g && g->phase >= 0 && g->phase < 6) r.gobbler_phase[g->phase] = true;
      if (hen && boss_phases_done(hen) > r.phases) r.phases = boss_phases_done(hen);
      r.transit = r.transit || s_boss_portals.in_transit;
      const u8 now = results_active();
      // Counts only the change from off to on: a screen that stays up for many ticks is one
      // completion, and a second one would show as 2.
      if (now && !was_results) r.completions++;
      was_results = now;
      r.cutscene = s_cutscene.active && strcmp(s_cutscene.name, "cs_ep2_wattlor_1") == 0;
      collect(&r);
    }
    harness_key(INPUT_KEY_ENTER, false);
    return r;
  }

  static u32 unlocked(const duo_run_t& r, const char* name) {
    u32 n = 0;
    for (const std::string& u : r.unlocks) n += u == name;
    return n;
  }
};

TEST_F(DuoStage, FourPhasesToBothDefeatsOneResultsScreenAndTheCutscene) {
  enter("levels/level_industrial.json");
  const duo_run_t r = fight(false);
  EXPECT_TRUE(r.cutscene);
  EXPECT_EQ(r.phases, 4);
  EXPECT_TRUE(r.hen_phase[BOSS_CLUKKA_DUO_WIND]);
  EXPECT_TRUE(r.hen_phase[BOSS_CLUKKA_DUO_CHARGE]);
  EXPECT_TRUE(r.gobbler_phase[BOSS_WATTLOR_LASER]);
  EXPECT_TRUE(r.gobbler_phase[BOSS_WATTLOR_PORTAL_CHARGE]);
  EXPECT_TRUE(r.transit);
  EXPECT_EQ(r.completions, 1u);
  EXPECT_EQ(s_results.request.on_done, boss_duo_defeat_cutscene);
  EXPECT_EQ(unlocked(r, k_boss_duo_achievement), 1u);
  EXPECT_EQ(unlocked(r, k_boss_no_laser_hit_achievement), 0u);  // the laser touched the hero
}

TEST_F(DuoStage, BeatenTheBirdsFlyAwayWhenTheStageSaysSo) {
  enter("levels/level_industrial.json");
  ASSERT_TRUE(fight(false).cutscene);
  enemy_t* hen = boss_find(BOSS_CLUKKA);
  enemy_t* g = boss_find(BOSS_WATTLOR);
  ASSERT_TRUE(hen && g);
  ASSERT_TRUE(hen->defeated && g->defeated);
  // The fight returns with its cutscene still running, so it is stopped and its flags cleared
  // before the event is tried.
  cutscene_stop_running();
  s_game.cutscene_active = s_game.cutscene_freeze = 0;
  const f32 hen_height = hen->actor.pos.y, gobbler_height = g->actor.pos.y;
  level_event_run_text("birds_fly_away()");
  harness_ticks(30);
  EXPECT_EQ(hen->state, ENEMY_FLY);
  EXPECT_EQ(g->state, ENEMY_FLY);
  EXPECT_GT(hen->actor.pos.y, hen_height + 20.0f) << "the hen rises off the stage";
  EXPECT_GT(g->actor.pos.y, gobbler_height + 20.0f) << "and so does the gobbler";
}

TEST_F(DuoStage, AHeroAboveEveryLaserEarnsTheNoLaserHitAchievement) {
  enter("levels/level_industrial.json");
  const duo_run_t r = fight(true);
  EXPECT_TRUE(r.cutscene);
  EXPECT_EQ(unlocked(r, k_boss_duo_achievement), 1u);
  EXPECT_GE(unlocked(r, k_boss_no_laser_hit_achievement), 1u);
}

TEST_F(DuoStage, EveryPhaseSavesLoadsAndSavesTheSameBytesAlsoInTransit) {
  enter("levels/level_industrial.json");
  duo_run_t r;
  u32 seen = 0;  // bits: hen phase (0-6) x 8 + gobbler phase (0-5), and bit 63 in transit
  u64 kinds = 0;
  for (u32 t = 0; t < 12000 && !r.cutscene; ++t) {
    duo_tick(t, false, &r);
    const enemy_t* hen = boss_find(BOSS_CLUKKA);
    const enemy_t* g = boss_find(BOSS_WATTLOR);
    if (!hen || !g || results_active()) continue;
    // Each pair of phases has its own bit: hen 2 with gobbler 3 is bit 19. The highest, 6 with 5,
    // is bit 53, which leaves 63 free for the transit.
    u64 kind = 1ull << ((u32)hen->phase * 8 + (u32)g->phase);
    if (s_boss_portals.in_transit) kind |= 1ull << 63;
    // Skipped only when both the pair and, if set, the transit bit are known; a known pair is
    // therefore saved once more at the first transit.
    if ((kinds & kind) == kind) continue;
    kinds |= kind;
    const bytes_t first = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(first)) << t;
    EXPECT_EQ(harness_state_bytes(), first) << t << " hen " << hen->phase << " gobbler " << g->phase;
    seen++;
  }
  harness_key(INPUT_KEY_ENTER, false);
  EXPECT_TRUE(kinds & (1ull << (BOSS_CLUKKA_DUO_CHARGE * 8 + BOSS_WATTLOR_PORTAL_CHARGE)));
  EXPECT_TRUE(kinds & (1ull << (BOSS_CLUKKA_DUO_WIND * 8 + BOSS_WATTLOR_LASER)));
  EXPECT_TRUE(kinds & (1ull << 63));
  EXPECT_GE(seen, 4u);
}

TEST_F(DuoStage, TheDuoFightReplaysToOneHash) {
  enter("levels/level_industrial.json");
  replay_check(1500, [](u32 from, u32 to) {
    // A fresh record per call is enough, since duo_tick only writes unlocks to it and never steers
    // by it.
    duo_run_t r;
    for (u32 t = from; t < to; ++t) duo_tick(t, false, &r);
    harness_key(INPUT_KEY_ENTER, false);
  });
}

TEST_F(BossStage, TheSoloFightSavesLoadsAndSavesTheSameBytes) {
  enter("levels/level_park.json");
  u32 at = 0;
  bool saw_portal = false;
  for (u32 until = 20; until <= 1300; until += 20) {
    run(at, until);
    at = until;
    // Sampled only at the save points, so a pass means at least one of the compared states held a
    // portal.
    saw_portal = saw_portal || s_boss_portals.portal_count > 0;
    const bytes_t first = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(first)) << until;
    EXPECT_EQ(harness_state_bytes(), first) << until;
  }
  EXPECT_TRUE(saw_portal);
}

TEST_F(BossStage, TheSoloFightReplaysToOneHash) {
  enter("levels/level_park.json");
  replay_check(700, run);
}

}  // namespace
