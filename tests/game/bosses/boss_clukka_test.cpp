// The hen monster alone: its set-up and callbacks through the stream, the
// portal attacks every 1200 ticks (the first after 600) with their three
// strikes beside random heroes, the flight to the other half of the band, a
// jumping hero left alone, and the escape at a fifth of its health that
// completes the stage instead of a defeat.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "../enemies/foot_soldier_fixture.h"
#include "bosses/boss_clukka.h"
#include "bosses/boss_common.h"
#include "bosses/boss_portals.h"
#include "cutscene/cutscene.h"
#include "level/level.h"
#include "players/players.h"
#include "state/stage_flow.h"

namespace {

class Clukka : public FootSoldierWorld {
 protected:
  void SetUp() override {
    FootSoldierWorld::SetUp();
    s_level.waves_enabled = 1;
  }

  // A hero whose player slot is in the game, as the random pick needs.
  static hero_t* joined_hero(i32 colour, f32 x, f32 z) {
    hero_t* h = place_hero(colour, x, z);
    player_t& p = s_players[h->slot];
    p.joined = 1;
    p.out = 0;
    p.health = 100.0f;
    p.lives = 2;
    p.hero = h->actor.handle;
    h->frames_since_hit = 1000;
    return h;
  }

  // The hand-placed hero takes hits but never falls or recovers: it stands
  // again at once, just hit, so the hen does not peck it.
  static void keep_standing(hero_t* h) {
    h->actor.untouchable = 0;
    h->hold_timer = 0;
    h->frames_since_hit = 0;
    h->state = HERO_STATE_IDLE;
  }

  template <typename F>
  static u32 steps_until(F done, u32 limit) {
    u32 n = 0;
    while (!done() && n < limit) {
      step();
      n++;
    }
    return n;
  }
};

TEST_F(Clukka, SetsUpWithItsBarShownAndItsCallbacksInTheRegistry) {
  s_boss_portals.portal_count = 3;
  s_boss_portals.in_transit = 1;
  enemy_t* e = spawn(BOSS_CLUKKA, 240, 200);
  EXPECT_EQ(e->is_boss, 1);
  EXPECT_EQ(e->heavy, 1);
  EXPECT_EQ(e->not_grabbable, 1);
  EXPECT_EQ(e->never_targetable, 1);
  EXPECT_EQ(boss_flinches(e), 1);
  EXPECT_EQ(boss_bar(e), 1);
  EXPECT_EQ(e->max_health, 90.0f);
  EXPECT_EQ(e->attack_distance, 100.0f);
  EXPECT_EQ(e->fly_speed, 4.0f);
  EXPECT_EQ(boss_clukka_portal_cooldown(e), 600);
  EXPECT_EQ(boss_stun_frames(e), 0);
  EXPECT_EQ(s_boss_portals.portal_count, 0);
  EXPECT_EQ(s_boss_portals.in_transit, 0);
  EXPECT_GE(anim_find("chuvvet_open_portal"), 0);
  EXPECT_EQ((i32)e->actor.state_anims[ENEMY_SUMMON], anim_find("chuvvet_open_portal"));
  struct want_t {
    state_callback_t fn;
    u32 index;
  };
  const want_t wants[] = {
      {(state_callback_t)e->on_think, 26},     {(state_callback_t)e->on_anim_frame, 27},
      {(state_callback_t)e->on_defeat, 28},    {(state_callback_t)e->on_vo_attack, 29},
      {(state_callback_t)e->on_vo_laugh, 30},  {(state_callback_t)e->on_vo_winning, 31},
      {boss_clukka_escape_cutscene, 62},
  };
  for (const want_t& w : wants) EXPECT_EQ(callback_index_of(w.fn), w.index);
}

TEST_F(Clukka, AloneItKeepsAFifthOfItsHealthAndEscapesInsteadOfFalling) {
  joined_hero(HERO_RED, 140, 200);
  enemy_t* e = spawn(BOSS_CLUKKA, 240, 200);
  e->health = 30.0f;
  hit(e, nullptr, 30.0f);
  EXPECT_EQ(e->health, 18.0f);
  EXPECT_EQ(boss_invulnerable(e), 1);
  EXPECT_EQ(e->defeated, 0);
  EXPECT_EQ(e->phase, BOSS_CLUKKA_FIGHTING);
  const u32 n = steps_until([&] { return e->phase == BOSS_CLUKKA_ESCAPING; }, 60);
  ASSERT_EQ(e->phase, BOSS_CLUKKA_ESCAPING) << n;
  EXPECT_STREQ(s_cutscene.name, "cs_ep2_chuvvet_2");
  EXPECT_EQ(boss_phases_done(e), 1);
  hit(e, nullptr, 30.0f);  // invulnerable: no second escape, no defeat
  EXPECT_EQ(e->health, 18.0f);
}

TEST_F(Clukka, TheEscapeOpensAPortalAndCompletesTheStage) {
  joined_hero(HERO_RED, 140, 200);
  enemy_t* e = spawn(BOSS_CLUKKA, 240, 200);
  const u32 handle = e->actor.handle;
  e->phase = BOSS_CLUKKA_ESCAPING;
  boss_phases_done(e) = 1;
  s_game.cutscene_freeze = 0;
  s_results.state = RESULTS_OFF;
  s_results.state_frames = RESULTS_GUARD_FRAMES;  // long past the last mode switch
  step();
  ASSERT_EQ(e->state, (u32)ENEMY_SUMMON);
  u32 n = steps_until([&] { return s_boss_portals.portals[0] != 0; }, 60);
  ASSERT_NE(s_boss_portals.portals[0], 0u) << n;
  EXPECT_EQ(boss_mask_portal(e), (u32)(s_boss_portals.portals[0] >> 32));
  boss_portal_draw_material(e);
  step();
  EXPECT_GE(boss_portal_draw_material(e), 2u);  // drawn masked at its portal
  n = steps_until([&] { return s_enemy_pool.lookup(handle) == nullptr; }, 100);
  EXPECT_EQ(s_enemy_pool.lookup(handle), nullptr) << n;
  EXPECT_EQ(s_boss_portals.portal_count, 0);
  EXPECT_NE(s_results.state, (u32)RESULTS_OFF);
  EXPECT_EQ(s_results.request.on_done, boss_clukka_escape_cutscene);
}

TEST_F(Clukka, PortalAttacksComeAt600TicksThen1200AfterEachStart) {
  hero_t* h = joined_hero(HERO_RED, 200, 200);
  enemy_t* e = spawn(BOSS_CLUKKA, 300, 200);
  std::vector<u32> starts;
  u8 was = 0;
  for (u32 t = 1; t <= 3200; t++) {
    step();
    const u8 attacking = e->phase == BOSS_CLUKKA_PORTAL_ATTACK;
    if (attacking && !was) starts.push_back(t);
    was = attacking;
    e->health = e->max_health;  // no escape
    keep_standing(h);
  }
  ASSERT_GE(starts.size(), 3u);
  EXPECT_NEAR((f64)starts[0], 600.0, 2.0);
  EXPECT_EQ(starts[1] - starts[0], 1200u);
  EXPECT_EQ(starts[2] - starts[1], 1200u);
}

TEST_F(Clukka, ThreeStrikesOutOfPortalsBesideHeroesThenItWalksOut) {
  hero_t* h = joined_hero(HERO_RED, 200, 210);
  enemy_t* e = spawn(BOSS_CLUKKA, 320, 200);
  boss_clukka_portal_cooldown(e) = 1;
  ASSERT_LT(steps_until([&] { return e->state == ENEMY_SUMMON; }, 30), 30u);
  EXPECT_EQ(boss_repeat_count(e), 3);
  EXPECT_EQ(boss_invulnerable(e), 1);
  u32 strikes = 0;
  u32 t = 0;
  for (; t < 2000 && e->phase == BOSS_CLUKKA_PORTAL_ATTACK; t++) {
    const u32 before = e->state;
    step();
    if (e->state == ENEMY_ATTACK_1 && before != ENEMY_ATTACK_1) {
      strikes++;
      // It comes out 35 pixels behind a portal 65 pixels beside the hero, facing the hero.
      const prop_t* p = boss_portal_prop(boss_mask_portal(e));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(fabsf(p->actor.pos.x - h->actor.pos.x), 65.0f);
      const f32 out = fabsf(p->actor.pos.x - e->actor.pos.x);
      EXPECT_TRUE(out >= 32.0f && out <= 35.0f) << out;  // 35, less the peck's lunge
      EXPECT_EQ(e->actor.facing, h->actor.pos.x < e->actor.pos.x);
      EXPECT_EQ(e->actor.pos.z, h->actor.pos.z);
    }
    e->health = e->max_health;
    keep_standing(h);
  }
  EXPECT_EQ(strikes, 3u);
  EXPECT_EQ(e->phase, BOSS_CLUKKA_FIGHTING) << t;
  EXPECT_EQ(boss_invulnerable(e), 0);
  EXPECT_EQ(boss_mask_portal(e), 0u);
  EXPECT_EQ(e->actor.material, 1u);
  EXPECT_EQ(s_boss_portals.portal_count, 0);
}

TEST_F(Clukka, AStandPointOffTheBandSendsItFlyingToTheOtherHalf) {
  joined_hero(HERO_RED, 380, 200);  // its stand point right of the hero lies beyond the band
  enemy_t* e = spawn(BOSS_CLUKKA, 420, 200);
  steps_until([&] { return e->phase == BOSS_CLUKKA_REPOSITIONING; }, 10);
  ASSERT_EQ(e->phase, BOSS_CLUKKA_REPOSITIONING);
  steps_until([&] { return e->state == ENEMY_FLY; }, 120);
  ASSERT_EQ(e->state, (u32)ENEMY_FLY);
  const vec3 aim = boss_aim(e);
  EXPECT_LE(aim.x, camera_x());  // the hen stood right of the camera: it flies into the left half
  EXPECT_GE(aim.x, floorf(camera_x()) - 192.0f);
  steps_until([&] { return e->state == ENEMY_LAND; }, 600);
  EXPECT_EQ(e->state, (u32)ENEMY_LAND);
  EXPECT_EQ(e->phase, BOSS_CLUKKA_FIGHTING);
  EXPECT_LT(fabsf(e->actor.pos.x - aim.x), 15.0f);
}

TEST_F(Clukka, AJumpingHeroIsNeitherApproachedNorPecked) {
  hero_t* h = joined_hero(HERO_RED, 150, 230);
  enemy_t* e = spawn(BOSS_CLUKKA, 300, 200);
  hero_set_state(h, HERO_STATE_JUMP, true);
  for (u32 i = 0; i < 40; i++) {
    h->state = HERO_STATE_JUMP;
    step();
    EXPECT_EQ(e->state, (u32)ENEMY_IDLE) << i;
  }
  EXPECT_EQ(e->actor.pos.x, 300.0f);
}

}  // namespace
