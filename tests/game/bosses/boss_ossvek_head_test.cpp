// The skeleton's floating head: its entry from above, three eye lasers and
// then a wave of six red heads, the warning sound once per wave, the wave's
// end only once every head has left, the knocked-back stun and the two
// fireball rains at 66 and 33 percent, the laser trace, and the warp-in.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "../enemies/foot_soldier_fixture.h"
#include "bosses/boss_common.h"
#include "bosses/boss_ossvek.h"
#include "bosses/bosses.h"
#include "fx/fx_particles.h"
#include "fx/fx_warp_portal.h"
#include "level/level.h"
#include "level/level_events.h"
#include "props/props.h"

namespace {

class OssvekHead : public FootSoldierWorld {
 protected:
  void SetUp() override {
    FootSoldierWorld::SetUp();
    s_level.waves_enabled = 1;
  }

  // The head as it arrives, run through its entry to the hover path.
  static enemy_t* arrived() {
    enemy_t* e = spawn(BOSS_OSSVEK_PHASE_3, 240, 220, ENEMY_RECOVER);
    u32 n = 0;
    while (e->state == ENEMY_RECOVER && n++ < 200) step();
    return e;
  }

  static u32 wave_heads() {
    u32 n = 0;
    s_enemy_pool.walk([&](enemy_t* o) { n += o->is_boss && o->fragile && o->actor.alive; });
    return n;
  }

  static u32 props_named(const char* name) {
    const i32 type = prop_type_find(name);
    u32 n = 0;
    s_prop_pool.walk([&](prop_t* p) { n += type >= 0 && p->type_index == type; });
    return n;
  }
};

TEST_F(OssvekHead, ItSinksInFromAboveTheScreenOntoItsHoverPath) {
  enemy_t* e = spawn(BOSS_OSSVEK_PHASE_3, 100, 200, ENEMY_RECOVER);
  EXPECT_EQ(e->flying, 1);
  EXPECT_EQ(boss_flinches(e), 0);
  step();
  EXPECT_NEAR(e->actor.pos.y, 270.0f, 0.5f);
  EXPECT_EQ(e->actor.pos.x, camera_x());
  EXPECT_EQ(e->actor.pos.z, 220.0f);
  EXPECT_GT(s_afterimage_pool.count, 0u);
  steps(60);
  EXPECT_GT(e->actor.pos.y, 100.0f);
  EXPECT_LT(e->actor.pos.y, 270.0f);
  u32 n = 0;
  while (e->state == ENEMY_RECOVER && n++ < 100) step();
  EXPECT_EQ(e->state, (u32)ENEMY_IDLE);
  EXPECT_EQ(e->phase, 1);
  EXPECT_EQ(boss_bar(e), 1);
  EXPECT_EQ(e->actor.facing, 1);
  steps(121);  // blended onto the path
  EXPECT_EQ(e->phase, 0);
  EXPECT_GE(e->actor.pos.y, 10.0f);
  EXPECT_LE(e->actor.pos.y, 30.0f);
  EXPECT_LE(fabsf(e->actor.pos.x - camera_x()), 190.5f);
}

TEST_F(OssvekHead, ThreeEyeLasersThenAWaveOfSixRedHeadsThatEndsOnceAllHaveLeft) {
  enemy_t* e = arrived();
  std::vector<u32> attacks;
  u32 last = e->state;
  u32 n = 0;
  while (attacks.size() < 4 && n++ < 3000) {
    step();
    if (e->state != last && (e->state == ENEMY_ATTACK_1 || e->state == ENEMY_ATTACK_2)) attacks.push_back(e->state);
    last = e->state;
  }
  ASSERT_EQ(attacks, (std::vector<u32>{ENEMY_ATTACK_1, ENEMY_ATTACK_1, ENEMY_ATTACK_1, ENEMY_ATTACK_2}));
  EXPECT_EQ(boss_invulnerable(e), 1);

  // The rise, then the flight from beyond an edge at the head of the formation.
  n = 0;
  while (e->state == ENEMY_ATTACK_2 && n++ < 100) step();
  ASSERT_EQ(e->state, (u32)ENEMY_QUICKCOMBO);
  EXPECT_EQ(boss_untargetable(e), 1);
  EXPECT_EQ(e->actor.colour, 0xFF0000FFu);
  EXPECT_EQ(e->actor.material, 14u);
  EXPECT_EQ(boss_barrage_mode(e), 1);
  EXPECT_NEAR(fabsf(e->actor.pos.x - camera_x()), 720.0f, 3.5f);
  EXPECT_EQ(wave_heads(), 6u);
  std::vector<i32> slots;
  s_enemy_pool.walk([&](enemy_t* o) {
    if (!o->fragile) return;
    slots.push_back(boss_wave_slot(o));
    EXPECT_EQ(o->actor.colour, 0xFF0000FFu);
    EXPECT_EQ(boss_invulnerable(o), 1);
  });
  EXPECT_EQ(slots, (std::vector<i32>{0, 1, 2, 3, 4, 5}));
  step();
  EXPECT_EQ(s_ossvek_warning_played, 1);  // the sign shows while the wave comes in

  // The wave runs on while any head of it is on screen, then ends.
  n = 0;
  bool ran_past = false;
  while (e->state == ENEMY_QUICKCOMBO && n++ < 1000) {
    ran_past = ran_past || (!enemies_no_boss_near_camera() && fabsf(e->actor.pos.x - camera_x()) > 304.0f);
    step();
  }
  EXPECT_TRUE(ran_past);  // the main head was off screen while its formation still crossed
  ASSERT_EQ(e->state, (u32)ENEMY_COMBO_4);
  EXPECT_EQ(boss_tally(e), 0);
  EXPECT_EQ(s_ossvek_warning_played, 0);
  EXPECT_EQ(boss_invulnerable(e), 0);
  EXPECT_EQ(e->actor.colour, 0xFFFFFFFFu);
  steps(59);
  EXPECT_EQ(e->state, (u32)ENEMY_COMBO_4);  // the return from above takes 60 ticks
  steps(2);
  EXPECT_NE(e->state, (u32)ENEMY_COMBO_4);
  EXPECT_EQ(wave_heads(), 0u);
}

TEST_F(OssvekHead, AHitStunsItAndTwoThresholdsRainFireballsOntoMarkers) {
  enemy_t* e = arrived();
  steps(121);
  hand_controls(e);  // no attack of its own meanwhile
  enemy_controls_clear(&e->controls);
  struct row_t {
    f32 health;
    i32 rains;
  };
  for (const row_t& r : {row_t{0.7f, 0}, row_t{0.6f, 1}, row_t{0.3f, 2}, row_t{0.2f, 2}}) {
    SCOPED_TRACE(r.health);
    e->health = e->max_health * r.health + 2.0f;
    boss_invulnerable(e) = 0;
    e->phase = 0;
    enemy_set_state(e, ENEMY_IDLE);
    hit(e, nullptr, 2.0f);
    step();
    ASSERT_EQ(e->state, (u32)ENEMY_KNOCKDOWN);
    const bool rain = r.rains > boss_phases_done(e);
    step();
    if (!rain) {
      EXPECT_EQ(e->state, (u32)ENEMY_KNOCKDOWN);  // stunned, seeing stars for 300 ticks
      u32 n = 0;
      while (e->state == ENEMY_KNOCKDOWN && n++ < 400) step();
      EXPECT_GE(n, 290u);
      EXPECT_EQ(e->state, (u32)ENEMY_ATTACK_2);  // a wave follows
      continue;
    }
    ASSERT_EQ(e->state, (u32)ENEMY_COMBO_5);
    EXPECT_EQ(boss_phases_done(e), r.rains);
    const u32 fireballs = props_named("ossvek_fireball"), markers = props_named("bomb_marker");
    steps(300);
    EXPECT_GT(props_named("ossvek_fireball"), fireballs);
    EXPECT_EQ(props_named("bomb_marker") - markers, props_named("ossvek_fireball") - fireballs);
    EXPECT_NEAR(e->actor.angle, -90.0f, 0.01f);
    u32 n = 0;
    while (e->state == ENEMY_COMBO_5 && n++ < 300) step();
    EXPECT_EQ(e->state, (u32)ENEMY_ATTACK_2);
    EXPECT_EQ(e->actor.angle, 0.0f);
    EXPECT_EQ(boss_invulnerable(e), 1);
  }
  EXPECT_EQ(boss_phases_done(e), 2);
}

TEST_F(OssvekHead, AHitDuringTheEyeLaserEndsItAndStopsItsLoop) {
  place_hero(HERO_RED, 40, 200);
  enemy_t* e = arrived();
  steps(121);
  hand_controls(e);
  enemy_controls_clear(&e->controls);
  enemy_set_state(e, ENEMY_ATTACK_1);
  steps(70);
  ASSERT_EQ(e->state, (u32)ENEMY_ATTACK_1);
  EXPECT_NE(entity_from_handle(boss_attached(e)), nullptr);  // the laser's loop
  hit(e, nullptr, 1.0f);
  step();
  EXPECT_EQ(e->state, (u32)ENEMY_KNOCKDOWN);
  EXPECT_EQ(boss_attached(e), 0u);
}

TEST_F(OssvekHead, TheBeamStrikesTheHeroItMeetsWithTheLasersRecord) {
  hero_t* h = place_hero(HERO_RED, 40, 200);
  enemy_t* e = arrived();
  steps(121);
  hand_controls(e);
  enemy_controls_clear(&e->controls);
  enemy_set_state(e, ENEMY_ATTACK_1);
  const f32 side = e->actor.facing ? -1.0f : 1.0f;
  bool struck = false;
  for (u32 t = 0; t < 120 && !struck; ++t) {
    h->actor.pos = vec3{e->actor.pos.x + 60.0f * side, 0.0f, e->actor.pos.z};  // in the beam's way
    h->actor.hit_in = {};
    enemies_update();
    if (e->state_frames < 55) {
      EXPECT_FALSE(h->actor.hit_in.active) << t;  // aiming: the thin line strikes nothing
    } else if (h->actor.hit_in.active) {
      struck = true;
      EXPECT_EQ(h->actor.hit_in.damage, 5.0f);
      EXPECT_EQ(h->actor.hit_in.knockdown, 1);
    }
    enemies_post_update();
    s_game.frame++;
  }
  EXPECT_TRUE(struck);
}

TEST_F(OssvekHead, TheDefeatedHeadDriftsAndSmokesForThreeHundredTicksThenIsGone) {
  enemy_t* e = arrived();
  steps(121);
  hand_controls(e);
  enemy_controls_clear(&e->controls);
  const entity_handle_t handle = enemy_entity(e);
  e->health = 1.0f;
  hit(e, nullptr, 5.0f);
  step();
  ASSERT_EQ(e->defeated, 1);
  ASSERT_EQ(e->state, (u32)ENEMY_KNOCKDOWN);
  steps(20);
  EXPECT_GT(s_area_emitter_pool.count, 0u);  // it smokes
  EXPECT_GE(e->actor.pos.y, 14.0f);          // and never sinks below its floating floor
  steps(260);
  EXPECT_EQ(entity_from_handle(handle), &e->actor);
  steps(30);
  EXPECT_EQ(entity_from_handle(handle), nullptr);
}

TEST_F(OssvekHead, TheLaserTraceFindsTheFirstHeroOnTheBeamBelowIt) {
  hero_t* near = place_hero(HERO_RED, 150, 200);
  hero_t* far = place_hero(HERO_BLUE, 100, 200);
  struct row_t {
    vec3 from, to;
    hero_t* expect;
  };
  const row_t rows[] = {
      {{240, 50, 200}, {0, 50, 200}, near},    // the nearer of two on the line
      {{240, 50, 203}, {0, 50, 203}, near},    // within 5 pixels
      {{240, 50, 210}, {0, 50, 210}, nullptr}, // beside the line
      {{240, 0, 200}, {0, 0, 200}, nullptr},   // not below the beam
      {{240, 50, 200}, {480, 50, 200}, nullptr},  // the other way
      {{700, 50, 200}, {0, 50, 200}, nullptr},    // 480 pixels reach no hero
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.from.z);
    EXPECT_EQ(boss_ossvek_laser_trace(r.from, r.to), r.expect);
  }
  (void)far;
}

TEST_F(OssvekHead, TheWarpInPutsTheSkeletonInItsConeAndPopsTheBombs) {
  prop_t* bomb = (prop_t*)entity_from_handle(prop_try_spawn(2, 1, "bomb", vec3{100, 0, 200}, 0));
  ASSERT_NE(bomb, nullptr);
  ASSERT_EQ(bomb->behavior, 9);
  level_event_run_text("spawn_ossvek_warp(2)");
  EXPECT_EQ(bomb->break_now, 1);
  EXPECT_EQ(s_warp_block.kind, 1u);
  EXPECT_EQ(s_warp_block.mode, 0);
  EXPECT_EQ(s_warp_block.next_level, 8);
  EXPECT_EQ(s_warp_block.pos.x, 240.0f);
  EXPECT_EQ(s_warp_block.pos.z, 135.0f);
  enemy_t* e = boss_ossvek_find_main();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->actor.type, (u32)BOSS_OSSVEK_PHASE_1);
  EXPECT_EQ(e->state, (u32)ENEMY_TELEGRAPH);
  EXPECT_EQ(e->phase, 4);
  EXPECT_EQ(e->actor.queue, 4u);
  EXPECT_EQ(e->actor.pos.z, 185.0f);
  u32 n = 0;
  while (e->state == ENEMY_TELEGRAPH && n++ < 100) step();
  EXPECT_EQ(e->state, (u32)ENEMY_SUMMON);
  EXPECT_EQ((i32)e->actor.anim, anim_find("ossvek_cone"));
  steps(200);  // it loops in its cone and does nothing else
  EXPECT_EQ(e->state, (u32)ENEMY_SUMMON);
  EXPECT_EQ(e->phase, 4);
}

TEST_F(OssvekHead, TheGrowEventSetsEveryBossGrowing) {
  enemy_t* eye = spawn(18, 240, 200, ENEMY_IDLE, 60.0f);
  enemy_t* soldier = spawn(0, 100, 200);
  level_event_run_text("quessa_boss_grow");
  EXPECT_EQ(boss_growing(eye), 1);
  EXPECT_EQ(boss_growing(soldier), 0);
}

}  // namespace
