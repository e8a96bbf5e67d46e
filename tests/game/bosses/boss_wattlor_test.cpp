// The gobbler monster and the duo: its set-up and callbacks through the
// stream, the laser's hit test (no length limit, whole degrees, heroes below
// the beam, the later hero ending it), its growing trail, the bomb throw at
// a hero on the floor 200 pixels ahead, the duo's phase starts from either
// boss's thresholds, the random hero depth and the refused exit portal.
#include <gtest/gtest.h>

#include <math.h>

#include "../enemies/foot_soldier_fixture.h"
#include "bosses/boss_clukka.h"
#include "bosses/boss_common.h"
#include "bosses/boss_duo.h"
#include "bosses/boss_portals.h"
#include "bosses/boss_wattlor.h"
#include "level/level.h"
#include "players/players.h"

namespace {

// Each test starts from an empty set of player slots with the waves enabled. Tests that go through
// the slots, such as the random hero depth, need joined_hero; the laser tests strike bare actors
// from place_hero, since a hit shows on the actor itself.
class Wattlor : public FootSoldierWorld {
 protected:
  void SetUp() override {
    FootSoldierWorld::SetUp();
    s_level.waves_enabled = 1;
    players_reset();
  }

  // Fills in the slot of the placed hero by hand: joined, not out, with health and lives, and tied
  // to the actor by its handle. The handle has to come from the hero just placed, so the actor is
  // made first.
  static hero_t* joined_hero(i32 colour, f32 x, f32 z) {
    hero_t* h = place_hero(colour, x, z);
    player_t& p = s_players[h->slot];
    p.joined = 1;
    p.out = 0;
    p.health = 100.0f;
    p.lives = 2;
    p.hero = h->actor.handle;
    return h;
  }

  // The hen and the gobbler linked as partners, neither pressing anything.
  static void duo(enemy_t** hen, enemy_t** gobbler) {
    *hen = spawn(BOSS_CLUKKA, 200, 200);
    *gobbler = spawn(BOSS_WATTLOR, 300, 200);
    enemy_link_partner(*hen, BOSS_WATTLOR);
    enemy_link_partner(*gobbler, BOSS_CLUKKA);
  }
};

TEST_F(Wattlor, SetsUpWithItsBarShownAndItsCallbacksInTheRegistry) {
  enemy_t* e = spawn(BOSS_WATTLOR, 240, 200);
  EXPECT_EQ(e->is_boss, 1);
  EXPECT_EQ(boss_bar(e), 1);
  EXPECT_EQ(boss_flinches(e), 1);
  EXPECT_EQ(e->attack_distance, 80.0f);
  EXPECT_EQ(e->fly_speed, 4.0f);
  EXPECT_EQ(e->max_health, 90.0f);
  EXPECT_GE(anim_find("wattlor_spin"), 0);
  EXPECT_GE(anim_get_length(anim_find("wattlor_spin")), 42);
  struct want_t {
    state_callback_t fn;
    u32 index;
  };
  // The indices are written out as numbers on purpose: a callback inserted ahead of these in the
  // registry shifts them and fails here.
  const want_t wants[] = {
      {(state_callback_t)e->on_think, 46},    {(state_callback_t)e->on_anim_frame, 47},
      {(state_callback_t)e->on_defeat, 48},   {(state_callback_t)e->on_vo_attack, 49},
      {(state_callback_t)e->on_vo_laugh, 50}, {(state_callback_t)e->on_vo_winning, 51},
      {boss_duo_defeat_cutscene, 63},
  };
  for (const want_t& w : wants) EXPECT_EQ(callback_index_of(w.fn), w.index);
  // One function answers to two indices, 63 and 67. Looking it up by function gives 63, so 67 can
  // be checked in this direction only.
  EXPECT_EQ(callback_from_index(67), (state_callback_t)boss_duo_defeat_cutscene);  // read back as the same function
}

// The hero's bearing is cut to whole degrees before it is compared with the beam at 20, and the
// difference must be below 10. At 9.2 off the bearing 29.2 becomes 29, a difference of 9, and
// strikes. At -9.4 the bearing 10.6 becomes 10, a difference of 10, and misses, so the two sides
// of the beam are not quite alike.
TEST_F(Wattlor, TheLaserStrikesWithinTenWholeDegreesAtAnyLengthBelowItsHeight) {
  enemy_t* e = spawn(BOSS_WATTLOR, 100, 200);
  hand_controls(e);
  enemy_set_state(e, ENEMY_QUICKCOMBO);
  struct row_t {
    const char* what;
    f32 degrees_off;
    f32 distance;
    f32 height;
    bool struck;
  };
  const row_t rows[] = {
      {"9 degrees off 500 pixels away", 9.2f, 500.0f, 0.0f, true},
      {"10 degrees off", 10.3f, 500.0f, 0.0f, false},
      {"on the beam, close", 0.0f, 40.0f, 0.0f, true},
      {"on the beam but jumping over it", 0.0f, 100.0f, 40.0f, false},
      {"9.4 degrees the other way, 10 once truncated", -9.4f, 120.0f, 0.0f, false},
      {"8.5 degrees the other way", -8.5f, 120.0f, 0.0f, true},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    // Emptying the pools keeps the previous row's hero out of this beam. It takes the boss away
    // too, so a new one is spawned and put in the laser state again.
    actor_pools_clear();
    e = spawn(BOSS_WATTLOR, 100, 200);
    hand_controls(e);
    enemy_set_state(e, ENEMY_QUICKCOMBO);
    const f32 beam = 20.0f;  // degrees, toward the viewer
    const f32 a = (beam + r.degrees_off) * 3.14159265f / 180.0f;
    // Angles run on the floor plane, x by cosine and depth by sine, so a positive angle lies
    // toward the viewer. The beam leaves from height 30, which is why the hero at height 40 is
    // over it.
    hero_t* h = place_hero(HERO_RED, 100.0f + cosf(a) * r.distance, 200.0f + sinf(a) * r.distance);
    h->actor.pos.y = r.height;
    h->actor.hit_in = {};
    // The tally and the incoming hit are both cleared, so what is read after the call comes from
    // this one beam.
    boss_tally(e) = 0;
    boss_wattlor_laser_beam(e, vec3{100.0f, 30.0f, 200.0f}, beam, 30000 - 200);
    EXPECT_EQ(boss_tally(e), r.struck ? 1 : 0);
    EXPECT_EQ(h->actor.hit_in.active, r.struck ? 1 : 0);
    if (r.struck) { EXPECT_EQ(h->actor.hit_in.source, enemy_entity(e)); }
  }
}

TEST_F(Wattlor, TwoHeroesInTheBeamAreBothStruckAndAnUntouchableOneCountsNot) {
  enemy_t* e = spawn(BOSS_WATTLOR, 100, 200);
  hand_controls(e);
  enemy_set_state(e, ENEMY_QUICKCOMBO);
  hero_t* near = place_hero(HERO_RED, 160, 200);
  hero_t* far = place_hero(HERO_BLUE, 300, 200);
  // One pixel of depth at 140 pixels is about 0.4 degrees, well inside the beam, so being
  // untouchable is all that spares this hero. The blue one, farther out at 200 pixels, shows that
  // a struck hero does not stop the beam.
  hero_t* down = place_hero(HERO_PINK, 240, 201);
  down->actor.untouchable = 1;
  boss_wattlor_laser_beam(e, vec3{100.0f, 30.0f, 200.0f}, 0.0f, 29800);
  EXPECT_EQ(boss_tally(e), 2);
  EXPECT_EQ(near->actor.hit_in.active, 1);
  EXPECT_EQ(far->actor.hit_in.active, 1);
  EXPECT_EQ(down->actor.hit_in.active, 0);
}

TEST_F(Wattlor, TheTrailGrowsFromOneToTenBeamsAndOneToFiveDegreesIn120Ticks) {
  struct row_t {
    u32 frames;
    i32 beams;
    f32 spacing;
  };
  // The spacing grows smoothly while the beam count moves in whole steps: at 119 ticks the spacing
  // is already about 4.97 degrees but there are still 9 beams. From 120 on both stay at their
  // limits, as the row at 500 shows.
  const row_t rows[] = {{0, 1, 1.0f}, {60, 5, 3.0f}, {119, 9, 1.0f + 119.0f * 4.0f / 120.0f}, {120, 10, 5.0f},
                        {500, 10, 5.0f}};
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.frames);
    i32 n;
    f32 spacing;
    boss_wattlor_trail(r.frames, &n, &spacing);
    EXPECT_EQ(n, r.beams);
    EXPECT_FLOAT_EQ(spacing, r.spacing);
  }
}

TEST_F(Wattlor, AHeroOnTheFloor200PixelsAheadDrawsABombButNotInMidJump) {
  for (f32 height : {0.0f, 30.0f}) {
    SCOPED_TRACE(height);
    actor_pools_clear();
    enemy_t* e = spawn(BOSS_WATTLOR, 380, 200);  // right of the camera: it throws toward the middle
    hero_t* h = joined_hero(HERO_RED, 180, 210);
    h->actor.pos.y = height;
    if (height > 0.0f) hero_set_state(h, HERO_STATE_JUMP, true);
    bool threw = false;
    // The first step goes to picking the target, which leaves two for the decision to throw.
    for (u32 t = 0; t < 3 && !threw; t++) {
      step();  // the first step picks the hero as its target
      threw = e->state == ENEMY_THROW;
    }
    EXPECT_EQ(threw, height == 0.0f) << e->state;
    if (threw) {
      EXPECT_GE(boss_special_frames(e), 179);
      EXPECT_EQ(e->actor.facing, 1);
    }
  }
}

TEST_F(Wattlor, TheThrowTakesACranberryBombInHandAndThrowsItAhead) {
  enemy_t* e = spawn(BOSS_WATTLOR, 380, 200);
  hand_controls(e);
  e->actor.facing = 1;
  enemy_set_state(e, ENEMY_THROW);
  const i32 anim = (i32)e->actor.anim;
  const i32 throw_tick = anim_find_tag(anim, "throw");
  ASSERT_GE(anim_find_tag(anim, "bomb"), 0);
  ASSERT_GT(throw_tick, 0);
  entity_handle_t bomb = 0;
  for (u32 t = 0; t < 60 && e->state == ENEMY_THROW; t++) {
    step();
    // The boss lets go of its handle when it throws, so the handle is noted while the bomb is
    // still in hand. The loop stops on the tick of release, before the flight can change what is
    // checked below.
    if (e->carried) bomb = e->carried;
    if (bomb && !e->carried) break;
  }
  prop_t* p = (prop_t*)entity_from_handle(bomb);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->type_index, prop_type_find("cranberry_bomb"));
  EXPECT_EQ(p->behavior, 16);
  EXPECT_EQ(e->carried, 0u);
  EXPECT_EQ(p->thrown, 1);
  EXPECT_LT(p->actor.vel.x, 0.0f);  // thrown the way it faces (left)
}

TEST_F(Wattlor, EitherBossesThresholdStartsOnePhaseATickAndAStunnedHenNone) {
  struct row_t {
    const char* what;
    f32 hen, gobbler;  // fractions of their health
    u8 stunned;
    i32 phase;  // the hen's after one fight step, -1 unchanged
  };
  // The first threshold lies between 79 and 85 percent, and either boss can cross it. At 30
  // percent the hen is below later thresholds as well, yet a single call may start no more than
  // the first phase.
  const row_t rows[] = {
      {"both at 85 %", 0.85f, 0.85f, 0, -1},
      {"the gobbler at 79 %", 0.85f, 0.79f, 0, BOSS_CLUKKA_DUO_CHARGE},
      {"the hen at 30 %", 0.30f, 1.0f, 0, BOSS_CLUKKA_DUO_CHARGE},
      {"a stunned hen at 30 %", 0.30f, 1.0f, 1, -1},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    actor_pools_clear();
    enemy_t *hen, *g;
    duo(&hen, &g);
    hen->health = r.hen * hen->max_health;
    g->health = r.gobbler * g->max_health;
    if (r.stunned) boss_stun_frames(hen) = 50;
    const bool started = boss_duo_phase_start(hen);
    EXPECT_EQ(started, r.phase >= 0);
    if (started) {
      EXPECT_EQ(hen->phase, r.phase);
      EXPECT_EQ(boss_phases_done(hen), 1);  // only the first phase, however low the health
      EXPECT_EQ(boss_hold_loop(hen), 1);
      EXPECT_EQ(boss_invulnerable(hen), 1);
      // Starting the phase on the hen does not move the gobbler along; it joins by its own call,
      // even in the row where its health is full.
      EXPECT_TRUE(boss_duo_join(g));
      EXPECT_EQ(g->phase, BOSS_WATTLOR_PORTAL_CHARGE);
    }
  }
}

TEST_F(Wattlor, TheRandomHeroDepthWithNoSlotAndWithOneSlot) {
  const u32 rng = s_game.rng_state;
  EXPECT_EQ(boss_random_hero_z(), 0.0f);
  EXPECT_EQ(s_game.rng_state, rng);  // nothing drawn
  joined_hero(HERO_RED, 200, 237);
  EXPECT_EQ(boss_random_hero_z(), 237.0f);
  // With a single hero there is nothing to choose, yet a random number is still drawn. Leaving out
  // that draw would shift every later one.
  EXPECT_NE(s_game.rng_state, rng);
}

TEST_F(Wattlor, ARefusedExitPortalEndsTheChargePhase) {
  joined_hero(HERO_RED, 200, 220);
  enemy_t *hen, *g;
  duo(&hen, &g);
  hen->health = 0.7f * hen->max_health;
  ASSERT_TRUE(boss_duo_phase_start(hen));
  ASSERT_TRUE(boss_duo_join(g));
  // The count is raised without opening any portal. The phase must cope with the refusal by
  // dropping the hen out of its hold and bringing the count back to 0.
  s_boss_portals.portal_count = 4;  // every opening refused
  enemy_set_state(g, ENEMY_CHARGE);
  g->actor.facing = 1;
  g->actor.pos.x = camera_x() - 300.0f;  // run past the left edge
  boss_duo_portal_charge_update(hen);
  EXPECT_EQ(hen->phase, BOSS_CLUKKA_FIGHTING);
  EXPECT_EQ(boss_hold_loop(hen), 0);
  EXPECT_EQ(hen->state, (u32)ENEMY_FALL);
  EXPECT_EQ(s_boss_portals.in_transit, 0);
  EXPECT_EQ(s_boss_portals.portal_count, 0);
}

TEST_F(Wattlor, TheExitSideFollowsTheHensFacingThenFromTheThirdPhaseIsRandom) {
  joined_hero(HERO_RED, 200, 220);
  enemy_t *hen, *g;
  duo(&hen, &g);
  // The phase is set directly instead of through boss_duo_phase_start, so the number of phases
  // done can be chosen freely below.
  hen->phase = BOSS_CLUKKA_DUO_CHARGE;
  enemy_set_state(g, ENEMY_CHARGE);
  const f32 c = camera_x();
  // The exit portal's x after one opening with the gobbler running right through the middle.
  auto exit_x = [&]() {
    // Without this the earlier pairs would pile up until an opening is refused. A missing exit
    // portal gives -1, which matches neither side and so fails the checks.
    boss_portals_clear();
    g->actor.pos.x = c;
    g->actor.facing = 0;
    g->state_frames = 10;
    boss_duo_portal_charge_update(hen);
    const prop_t* p = boss_portal_prop(s_boss_portals.exit_portal);
    return p ? p->actor.pos.x : -1.0f;
  };
  boss_phases_done(hen) = 1;
  hen->actor.facing = 0;
  EXPECT_EQ(exit_x(), c - 210.0f);
  EXPECT_EQ(s_boss_portals.in_transit, 1);
  EXPECT_EQ(boss_mask_portal(g), s_boss_portals.entry_portal);
  EXPECT_EQ(boss_portal_prop(s_boss_portals.entry_portal)->actor.pos.x, c + 210.0f);  // the edge it runs to
  hen->actor.facing = 1;
  // The gobbler still runs right, so here it comes out on the very side it runs to: the hen's
  // facing decides, not the gobbler's.
  EXPECT_EQ(exit_x(), c + 210.0f);
  boss_phases_done(hen) = 3;
  u32 left = 0, right = 0;
  for (u32 i = 0; i < 32; i++) {
    const f32 x = exit_x();
    left += x == c - 210.0f;
    right += x == c + 210.0f;
  }
  // The sum catches an exit anywhere but at the two places. With even odds, 32 openings all on one
  // side would happen about twice in four billion runs.
  EXPECT_EQ(left + right, 32u);
  EXPECT_GT(left, 0u);
  EXPECT_GT(right, 0u);
}

TEST_F(Wattlor, AGobblerBeatenOnItsWayToTheCentreEndsThePhaseAndTheHenCannotEscape) {
  hero_t* h = joined_hero(HERO_RED, 150, 220);
  enemy_t *hen, *g;
  duo(&hen, &g);
  // One phase counted as done passes over the charge, so the hen's 50 percent leads to the laser
  // phase.
  boss_phases_done(hen) = 1;
  hen->health = 0.5f * hen->max_health;  // below 60 %: the laser phase
  u32 t = 0;
  for (; t < 200 && g->phase != BOSS_WATTLOR_LASER; t++) step();
  ASSERT_EQ(g->phase, BOSS_WATTLOR_LASER) << t;
  // The blow below has to land while the gobbler is still walking and can be hurt.
  ASSERT_EQ(boss_invulnerable(g), 0);  // not yet at the centre
  hit(g, &h->actor, 500.0f);
  EXPECT_EQ(g->defeated, 1);
  // A blow of 500 against at most 90 health leaves 1, not a negative value; defeat is told by the
  // flag.
  EXPECT_EQ(g->health, 1.0f);
  for (t = 0; t < 300 && hen->state != ENEMY_FLY; t++) step();
  ASSERT_EQ(hen->state, (u32)ENEMY_FLY) << t;
  step();
  EXPECT_EQ(hen->state, (u32)ENEMY_FALL);
  EXPECT_EQ(boss_hold_loop(hen), 0);
  EXPECT_EQ(hen->phase, BOSS_CLUKKA_FIGHTING);
  bool escaped = false;
  for (t = 0; t < 3000; t++) {
    step();
    // Checked on every tick, as an escape that began and ended during the run would not show in
    // the final phase. The hen's health is held at a tenth or more so that it lasts the whole run.
    escaped = escaped || hen->phase == BOSS_CLUKKA_ESCAPING;
    h->actor.untouchable = 0;
    h->frames_since_hit = 0;
    if (hen->health < 0.1f * hen->max_health) hen->health = 0.1f * hen->max_health;
  }
  // The count has gone on rising from the 1 set at the start although the partner is beaten.
  EXPECT_EQ(boss_phases_done(hen), 4);
  EXPECT_FALSE(escaped);
}

}  // namespace
