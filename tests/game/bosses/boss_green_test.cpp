// The green hero boss: his set-up and callbacks through the stream, the
// backflip cooldown by difficulty, the bar from his first action, the escape
// at two thirds and one third of his health with its landing, taunt and
// machine order, the orb and its layer counters, the juggle break-out and
// the defeat's two achievements.
#include <gtest/gtest.h>

#include <vector>

#include "../enemies/foot_soldier_fixture.h"
#include "achievement/achievement.h"
#include "anim/anim.h"
#include "bosses/boss_common.h"
#include "bosses/boss_green.h"
#include "fx/fx_missiles.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "players/players.h"
#include "level/level.h"
#include "level/navigation.h"
#include "level/walkable.h"
#include "props/props.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"

namespace {

typedef std::vector<u8> bytes_t;

class Green : public FootSoldierWorld {
 protected:
  void SetUp() override {
    FootSoldierWorld::SetUp();
    s_level.waves_enabled = 1;
    s_missile_pool.clear();
  }

  // A hero of slot 0 in play at (x, 0, z).
  static hero_t* hero_at(f32 x, f32 z, bool facing_left = false) {
    hero_t* h = place_hero(HERO_RED, x, z, facing_left);
    s_players[h->slot].health = 100.0f;
    s_players[h->slot].joined = 1;
    s_players[h->slot].out = 0;
    h->frames_since_hit = 100;
    return h;
  }

  static enemy_t* boss() {
    enemy_t* e = spawn(BOSS_GREEN, 240, 200);
    hand_controls(e);
    return e;
  }

  // The escape's taunt and landing ticks run through the frame hook alone.
  static u32 hook_until_state(enemy_t* e, u32 state, u32 limit) {
    u32 n = 0;
    while (e->state != state && n < limit) {
      boss_green_on_anim_frame(e);
      e->actor.next_tick = ++e->actor.tick;
      ++s_game.frame;
      ++n;
    }
    return n;
  }
};

TEST_F(Green, SetsUpRoamingWithAHerosMovesAndHisCallbacksTravelThroughTheStream) {
  game_set_mode(GAME_MODE_BRAWLER, HERO_TUTORIAL_LEVEL, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  actor_pools_clear();
  enemy_t* e = spawn(BOSS_GREEN, 240, 200);
  EXPECT_EQ(e->phase, BOSS_GREEN_ROAM);
  EXPECT_EQ(e->is_boss, 1);
  EXPECT_EQ(e->actor.outline_colour, 0xFF4BDA38u);
  EXPECT_EQ(e->actor.state_anims[ENEMY_TAUNT], (u32)anim_find("green_taunt"));
  EXPECT_EQ(e->actor.state_anims[ENEMY_GRAB_KICK], (u32)anim_find("red_grab_kick"));
  EXPECT_NE((i32)e->actor.state_anims[ENEMY_SUMMON], -1);
  const struct {
    state_callback_t fn;
    u32 index;
  } rows[] = {{(state_callback_t)e->on_anim_frame, 33}, {(state_callback_t)e->on_think, 34},
              {(state_callback_t)e->on_summon, 35},     {(state_callback_t)e->on_defeat, 36},
              {(state_callback_t)e->on_vo_attack, 37},  {(state_callback_t)e->on_vo_laugh, 38},
              {(state_callback_t)e->on_vo_winning, 39}, {boss_green_defeat_cutscene, 65}};
  for (const auto& r : rows) EXPECT_EQ(callback_index_of(r.fn), r.index);
  const bytes_t bytes = harness_state_bytes();
  const enemy_query_fn think = e->on_think, frame = e->on_anim_frame, defeat = e->on_defeat;
  e->on_think = e->on_anim_frame = e->on_defeat = nullptr;
  ASSERT_TRUE(game_state_load(bytes.data(), (i32)bytes.size()));
  EXPECT_EQ(e->on_think, think);
  EXPECT_EQ(e->on_anim_frame, frame);
  EXPECT_EQ(e->on_defeat, defeat);
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(Green, TheBackflipCooldownIs180TicksAtDifficulty0And60Above) {
  const u8 difficulty = s_game.difficulty;
  for (u8 d : {0, 1, 2, 3}) {
    s_game.difficulty = d;
    enemy_t* e = boss();
    EXPECT_EQ(e->backflip_period, d == 0 ? 180 : 60) << (int)d;
    enemy_destroy(e);
  }
  s_game.difficulty = difficulty;
}

TEST_F(Green, TheBarShowsFromHisFirstActionNotWhileHeIdlesOrTaunts) {
  enemy_t* e = boss();
  enemy_set_state(e, ENEMY_TAUNT);
  enemy_set_state(e, ENEMY_IDLE);
  EXPECT_EQ(boss_bar(e), 0);
  enemy_set_state(e, ENEMY_WALK);
  EXPECT_EQ(boss_bar(e), 1);
}

TEST_F(Green, HeEscapesFromTheGroundAtTwoThirdsAndOneThirdAndNeverAThirdTime) {
  hero_at(100, 200);
  enemy_t* e = boss();
  const f32 full = e->max_health;
  struct row_t {
    f32 health, height;
    i32 escapes;
  };
  const row_t rows[] = {
      {0.67f, 0.0f, 0},  // above two thirds
      {0.65f, 10.0f, 0},  // only from the ground
      {0.65f, 0.0f, 1},  {0.34f, 0.0f, 1},  // the second needs a third of his health
      {0.32f, 0.0f, 2},  {0.01f, 0.0f, 2},  // two escapes at most
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.health);
    enemy_set_state(e, ENEMY_IDLE);
    e->phase = BOSS_GREEN_ENGAGE;
    e->health = full * r.health;
    e->actor.pos.y = r.height;
    e->actor.vel.y = 0.0f;
    const i32 before = boss_phases_done(e);
    boss_green_update(e);
    EXPECT_EQ(boss_phases_done(e), r.escapes);
    if (boss_phases_done(e) == before) continue;
    EXPECT_EQ(e->phase, BOSS_GREEN_ESCAPE);
    EXPECT_EQ(e->state, (u32)ENEMY_JUMP);
    EXPECT_EQ(e->actor.vel.y, 20.0f);
    EXPECT_EQ(boss_invulnerable(e), 1);
    EXPECT_TRUE(boss_barrage_mode(e) == 0 || boss_barrage_mode(e) == 1);
  }
}

// The fall lands him mid-screen; the landing orders the machine; the taunt
// holds at "hold" with the orb on while the machine attacks, then he roams.
TEST_F(Green, TheEscapeLandsMidScreenTauntsAndHoldsWhileTheMachineAttacks) {
  prop_t* machine = (prop_t*)entity_from_handle(prop_spawn(2, 1, "serrakar_machine", vec3{240, 0, 100}, 0));
  ASSERT_NE(machine, nullptr);
  props_update();
  enemy_t* e = boss();
  e->encounter = encounter_find_active();
  e->phase = BOSS_GREEN_ESCAPE;
  boss_barrage_mode(e) = 0;  // the laser
  enemy_set_state(e, ENEMY_FALL);
  e->actor.pos.x = 100.0f;
  boss_green_on_think(e);
  f32 near, far;
  walkable_depth_range_at(s_camera.pos.x, &near, &far);
  EXPECT_EQ(e->actor.pos.x, s_camera.pos.x);
  EXPECT_EQ(e->actor.pos.z, near + (far - near) * 0.5f);

  enemy_set_state(e, ENEMY_LAND);
  const u32 land = e->actor.anim_length;
  EXPECT_EQ(hook_until_state(e, ENEMY_TAUNT, 100), land + 1);
  EXPECT_EQ(machine->behavior_state, SERRAKAR_LASER);
  const i32 hold = anim_find_tag((i32)e->actor.anim, "hold");
  ASSERT_GT(hold, 0);
  for (int i = 0; i < 60; ++i) {
    boss_green_on_anim_frame(e);
    EXPECT_LE(e->actor.tick, (u32)hold);
    e->actor.next_tick = ++e->actor.tick;
  }
  EXPECT_EQ(e->state, (u32)ENEMY_TAUNT) << "held while the machine sweeps";
  EXPECT_EQ(boss_special_count(e), 1) << "the orb is on";
  const prop_t* sound = (const prop_t*)entity_from_handle(boss_attached(e));
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->emitter_count, 1);
  EXPECT_TRUE(sound_is_playing(sound->emitters[0].voice));
  const u64 voice = sound->emitters[0].voice;

  serrakar_prop_set_phase(machine, SERRAKAR_IDLE);
  hook_until_state(e, ENEMY_IDLE, 100);
  EXPECT_EQ(e->state, (u32)ENEMY_IDLE);
  EXPECT_EQ(e->phase, BOSS_GREEN_ROAM);
  EXPECT_EQ(boss_invulnerable(e), 0);
  EXPECT_EQ(boss_special_count(e), 0);
  EXPECT_EQ(entity_from_handle(boss_attached(e)), nullptr);
  EXPECT_FALSE(sound_is_playing(voice));
}

TEST_F(Green, WithoutAMachineTheTauntWaitsOnlyForMissilesInFlight) {
  enemy_t* e = boss();
  e->phase = BOSS_GREEN_ESCAPE;
  enemy_set_state(e, ENEMY_TAUNT);
  fx_missile_t m;
  fx_missile_desc_defaults(&m);
  m.y = 500.0f;
  m.target_y = 1000.0f;
  m.rising = 1;
  ASSERT_NE(fx_missile_spawn(&m), 0u);
  EXPECT_EQ(hook_until_state(e, ENEMY_IDLE, 200), 200u);
  s_missile_pool.clear();
  EXPECT_LT(hook_until_state(e, ENEMY_IDLE, 200), 200u);
}

// While on, each layer cycles between its "loop" and "end" tags; off, it plays to its end and stops.
TEST_F(Green, TheOrbCountersCycleBetweenLoopAndEndWhileOn) {
  enemy_t* e = boss();
  const char* const names[BOSS_GREEN_ORB_LAYERS] = {"green_orb", "green_electricity", "green_swirl_front",
                                                    "green_swirl_back"};
  for (int t = 0; t < 200; ++t) {
    boss_green_orb_update(e, true);
    for (u32 i = 0; i < BOSS_GREEN_ORB_LAYERS; ++i) {
      const i32 anim = anim_find(names[i]);
      const u32 loop = (u32)anim_find_tag(anim, "loop"), end = (u32)anim_find_tag(anim, "end");
      EXPECT_GE(s_boss_green_orb_ticks[i], loop) << names[i];
      EXPECT_LT(s_boss_green_orb_ticks[i], end) << names[i];
    }
  }
  for (int t = 0; t < 200; ++t) boss_green_orb_update(e, false);
  for (u32 i = 0; i < BOSS_GREEN_ORB_LAYERS; ++i) {
    EXPECT_EQ(s_boss_green_orb_ticks[i], (u32)anim_get_length(anim_find(names[i]))) << names[i];
  }
}

// About one tick in twenty, from a fourth juggle hit on, while he is not rising.
TEST_F(Green, AJuggleOfFourHitsLetsHimSlamOutAboutOnceInTwentyTicks) {
  enemy_t* e = boss();
  struct row_t {
    i32 hits;
    f32 rising;
    bool breaks;
  };
  for (const row_t& r : {row_t{4, 0.0f, true}, row_t{6, -2.0f, true}, row_t{3, 0.0f, false}, row_t{4, 1.0f, false}}) {
    SCOPED_TRACE(r.hits);
    u32 breaks = 0;
    for (int t = 0; t < 2000; ++t) {
      enemy_set_state(e, ENEMY_KNOCKDOWN);
      e->juggle_hits = r.hits;
      e->actor.vel.y = r.rising;
      boss_green_on_think(e);
      breaks += e->state == ENEMY_DOWN_ATTACK;
    }
    if (r.breaks) {
      EXPECT_GT(breaks, 60u);
      EXPECT_LT(breaks, 140u);
    } else {
      EXPECT_EQ(breaks, 0u);
    }
  }
}

TEST_F(Green, DefeatedUntouchedHeGivesTwoAchievementsAndOneOnceHeLandedAHit) {
  ASSERT_NE(s_app.achievement_service, nullptr);
  u32 queued[2];
  for (i32 tally : {0, 1}) {
    harness_ticks(1);  // the queue runs empty
    const u32 before = s_app.achievement_service->commands.used;
    enemy_t* e = boss();
    boss_tally(e) = tally;
    e->activated = 1;
    boss_green_on_defeat(e);
    EXPECT_EQ(e->defeated, 1);
    EXPECT_EQ(e->activated, 0);
    EXPECT_EQ(e->health, 1.0f);
    EXPECT_EQ(s_game.slowmo_frames, 200);
    queued[tally] = s_app.achievement_service->commands.used - before;
    enemy_destroy(e);
  }
  EXPECT_GT(queued[1], 0u);
  EXPECT_GT(queued[0], queued[1]);
}

// ---- the fighting AI, one step at a time on a free grid -----------------------------------

class GreenAi : public Green {
 protected:
  void SetUp() override {
    Green::SetUp();
    nav_grid_build();
  }
  void TearDown() override {
    s_game.difficulty = 1;
    Green::TearDown();
  }
  // One AI step from cleared controls.
  static void think(enemy_t* e) {
    enemy_controls_clear(&e->controls);
    boss_green_update(e);
  }
  static bool pressed(const enemy_t* e, u32 i) { return e->controls.pressed[i] != 0; }
  static bool held(const enemy_t* e, u32 i) { return e->controls.held[i] != 0; }
  static bool steering(const enemy_t* e) {
    return held(e, PLAYER_ACTION_RIGHT) || held(e, PLAYER_ACTION_LEFT) || held(e, PLAYER_ACTION_UP) ||
           held(e, PLAYER_ACTION_DOWN);
  }
  static enemy_t* engaged_at(f32 x, u32 state = ENEMY_IDLE) {
    enemy_t* e = boss();
    e->actor.pos.x = x;
    enemy_set_state(e, state);
    e->phase = BOSS_GREEN_ENGAGE;
    return e;
  }
};

// The rising attack, the running kick, the run taps, the running and juggle jumps and the dive, each at
// difficulty 1 and never at 0.
TEST_F(GreenAi, AtDifficulty0HeNeverUsesTheRisingAttackDiveJumpsRunningKickOrRunTaps) {
  for (u8 difficulty : {1, 0}) {
    SCOPED_TRACE((int)difficulty);
    s_game.difficulty = difficulty;
    hero_t* h = hero_at(280, 200);
    h->actor.pos.y = 60.0f;  // above him, 40 away
    enemy_t* e = engaged_at(240);
    think(e);
    EXPECT_EQ(pressed(e, PLAYER_ACTION_UP) && pressed(e, PLAYER_ACTION_X), difficulty == 1) << "the rising attack";
    enemy_destroy(e);

    h->actor.pos = vec3{355, 0, 200};  // his stand point 315, 75 away
    e = engaged_at(240, ENEMY_RUN);
    think(e);
    EXPECT_TRUE(held(e, PLAYER_ACTION_RIGHT));
    EXPECT_EQ(pressed(e, PLAYER_ACTION_X), difficulty == 1) << "the running kick";
    enemy_destroy(e);

    h->actor.pos = vec3{440, 0, 200};  // 160 from his stand point
    e = engaged_at(240, ENEMY_WALK);
    think(e);
    EXPECT_EQ(pressed(e, PLAYER_ACTION_RIGHT), difficulty == 1) << "the run taps";
    enemy_destroy(e);

    h->actor.pos = vec3{415, 0, 200};  // his stand point 375, 135 away
    e = engaged_at(240, ENEMY_RUN);
    think(e);
    EXPECT_EQ(pressed(e, PLAYER_ACTION_A), difficulty == 1) << "the running jump";
    EXPECT_EQ(boss_countdown(e), difficulty == 1 ? 25 : 0);
    enemy_destroy(e);

    hero_set_state(h, HERO_STATE_KNOCKDOWN, true);
    h->actor.pos = vec3{320, 0, 200};  // knocked up into the air, 40 from his stand point
    h->actor.vel.y = 3.0f;
    e = engaged_at(240, ENEMY_WALK);
    e->actor.related = actor_entity(&h->actor);  // his target before it went down
    think(e);
    EXPECT_EQ(pressed(e, PLAYER_ACTION_A), difficulty == 1) << "the juggle jump";
    EXPECT_EQ(boss_countdown(e), difficulty == 1 ? 20 : 0);
    enemy_destroy(e);
    hero_set_state(h, HERO_STATE_IDLE, true);
    h->actor.vel.y = 0.0f;

    h->actor.pos = vec3{250, 0, 205};  // under him as he jumps
    e = engaged_at(240, ENEMY_JUMP);
    e->actor.pos.y = 40.0f;
    think(e);
    EXPECT_EQ(pressed(e, PLAYER_ACTION_DOWN) && pressed(e, PLAYER_ACTION_X), difficulty == 1) << "the dive";
    enemy_destroy(e);
    entity_destroy(actor_entity(&h->actor));
  }
}

TEST_F(GreenAi, ARunningKickMakesHimJumpAnotherAttackMakesHimBackflip) {
  hero_t* h = hero_at(200, 200);  // facing right, at him
  for (u32 state : {(u32)HERO_STATE_RUNNING_KICK, 8u}) {
    SCOPED_TRACE(state);
    h->state = state;
    enemy_t* e = engaged_at(240);
    e->phase = BOSS_GREEN_ROAM;
    think(e);
    EXPECT_EQ(e->phase, BOSS_GREEN_ENGAGE);
    EXPECT_EQ(pressed(e, PLAYER_ACTION_A), state == HERO_STATE_RUNNING_KICK);
    EXPECT_EQ(pressed(e, PLAYER_ACTION_B), state != HERO_STATE_RUNNING_KICK);
    enemy_destroy(e);
  }
}

// His stand point is 40 left of the target: within 5 of it he stops steering while the target jumps.
TEST_F(GreenAi, NoSteeringWithinFiveOfTheStandPointWhileTheTargetIsAirborne) {
  hero_t* h = hero_at(280, 200, true);
  for (bool airborne : {false, true}) {
    SCOPED_TRACE(airborne);
    hero_set_state(h, airborne ? HERO_STATE_JUMP : HERO_STATE_IDLE, true);
    h->actor.pos.y = airborne ? 30.0f : 0.0f;
    enemy_t* e = engaged_at(236);
    think(e);
    EXPECT_EQ(steering(e), !airborne);
    enemy_destroy(e);
  }
}

TEST_F(GreenAi, ADownedTargetIsNotAttackedWhenTheAirTimerExpires) {
  hero_t* h = hero_at(100, 200);
  for (bool down : {true, false}) {
    SCOPED_TRACE(down);
    hero_set_state(h, down ? HERO_STATE_KNOCKDOWN : HERO_STATE_IDLE, true);
    enemy_t* e = engaged_at(240);
    boss_countdown(e) = 1;
    think(e);
    EXPECT_EQ(boss_countdown(e), 0);
    EXPECT_EQ(pressed(e, PLAYER_ACTION_X), !down);
    EXPECT_EQ(e->phase, down ? BOSS_GREEN_ENGAGE : BOSS_GREEN_ROAM);
    enemy_destroy(e);
  }
}

// Standing at his stand point in reach: no attack until the target's ticks since its last hit pass 20 (15 in a hit reaction).
TEST_F(GreenAi, HeWaitsTwentyTicksSinceTheTargetsLastHitOrFifteenInAHitReaction) {
  hero_t* h = hero_at(260, 200, true);
  struct row_t {
    u32 state;
    i32 since;
    bool attacks;
  };
  const row_t rows[] = {{HERO_STATE_IDLE, 20, false},   {HERO_STATE_IDLE, 21, true},
                        {HERO_STATE_HIT_LOW, 15, false}, {HERO_STATE_HIT_LOW, 16, true}};
  for (const row_t& r : rows) {
    SCOPED_TRACE(testing::Message() << r.state << " " << r.since);
    hero_set_state(h, r.state, true);
    h->actor.untouchable = 0;
    h->actor.invuln_timer = 0;
    h->frames_since_hit = r.since;
    enemy_t* e = engaged_at(225);
    think(e);
    EXPECT_FALSE(steering(e));
    EXPECT_EQ(pressed(e, PLAYER_ACTION_X), r.attacks);
    enemy_destroy(e);
  }
}

TEST_F(GreenAi, RunningIntoAPropsColliderMakesHimJumpInTheSameTick) {
  hero_at(100, 200);
  for (u8 blocked : {0, 1}) {
    enemy_t* e = engaged_at(240, ENEMY_WALK);
    e->blocked_by_prop = blocked;
    think(e);
    EXPECT_EQ(pressed(e, PLAYER_ACTION_A), blocked == 1);
    enemy_destroy(e);
  }
}

}  // namespace
