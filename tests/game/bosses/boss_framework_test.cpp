// What every boss shares, on the skeleton's three phases: health scaling, the
// stagger rule, the boss bar rule, voice lines that never talk over each
// other, the callbacks through the state stream, the phase hand-over that
// leaves the stage to the bone swarm and the final defeat.
#include <gtest/gtest.h>

#include <vector>

#include "../enemies/foot_soldier_fixture.h"
#include "bosses/boss_common.h"
#include "bosses/boss_ossvek.h"
#include "fx/fx_bones.h"
#include "level/level.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"

namespace {

typedef std::vector<u8> bytes_t;

class Bosses : public FootSoldierWorld {
 protected:
  void SetUp() override {
    FootSoldierWorld::SetUp();
    // The phase hand-over test watches this flag drop to 0 and come back to 1, so it has to start
    // at 1.
    s_level.waves_enabled = 1;
  }

  // A skeleton phase that thinks and is hit but whose AI presses nothing.
  static enemy_t* quiet(u32 type) {
    enemy_t* e = spawn(type, 240, 200);
    hand_controls(e);
    return e;
  }
};

TEST_F(Bosses, HealthIsTheBaseTimesThePlayerFactorThenTheDifficultyFactor) {
  struct row_t {
    u32 type, players, difficulty;
    f32 health;
  };
  // The expected value is base times player factor times difficulty factor. Two players at
  // difficulty 0 give 90 * 1.5 * 0.7 = 94.5, and six players at difficulty 3 give 90 * 6 = 540.
  // Difficulty 7 gets a factor of 1, the same as difficulty 1.
  const row_t rows[] = {
      {15, 1, 1, 90.0f},  {16, 6, 3, 540.0f}, {15, 2, 0, 90.0f * 1.5f * 0.7f},
      {17, 1, 1, 70.0f},  {17, 3, 2, 70.0f * 2.125f * 1.5f}, {16, 4, 7, 90.0f * 2.75f},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(testing::Message() << r.type << " " << r.players << " " << r.difficulty);
    s_player_count = r.players;
    s_game.difficulty = r.difficulty;
    // Player count and difficulty are set before the spawn because the health is read straight
    // after it, with no tick in between.
    enemy_t* e = spawn(r.type, 240, 200);
    // An exact float comparison: the factors have to be applied in the order the rows multiply
    // them, since another order may round differently.
    EXPECT_EQ(e->health, r.health);
    EXPECT_EQ(e->max_health, r.health);
    enemy_destroy(e);
  }
}

TEST_F(Bosses, TheThreePhasesSetUpAsOneBossOfThreeBodies) {
  for (u32 type : {15u, 16u, 17u}) {
    SCOPED_TRACE(type);
    enemy_t* e = spawn(type, 240, 200);
    enemy_reset_record(e);
    enemy_init_type(e, type);  // as the spawn leaves it before its spawn state
    EXPECT_EQ(e->is_boss, 1);
    EXPECT_EQ(e->never_targetable, 1);
    EXPECT_EQ(e->heavy, 1);
    EXPECT_EQ(e->not_grabbable, 1);
    EXPECT_EQ(boss_flinches(e), type != 17);
    EXPECT_EQ(boss_bar(e), type != 15);  // the later phases enter assembling, a real action
    EXPECT_EQ(e->lunge, 0.0f);
    EXPECT_EQ(e->state, type == 15 ? (u32)ENEMY_IDLE : (u32)ENEMY_RECOVER);
    EXPECT_EQ(e->flying, type == 17);
    EXPECT_EQ(e->on_think, boss_ossvek_on_think);
    EXPECT_EQ(e->on_summon, boss_ossvek_on_anim_end);
    EXPECT_EQ(e->on_fire, nullptr);
    // The first two phases share the defeat callback that hands over to the next body; only the
    // head's callback ends the fight.
    EXPECT_EQ(e->on_defeat, type == 17 ? boss_ossvek_on_defeat : boss_ossvek_on_defeat_phase);
    const char* idle = type == 15 ? "ossvek_idle" : type == 16 ? "ossvek_idle_no_hands" : "ossvek_idle_no_body";
    // The name has to resolve first, or a missing animation could make the next comparison pass
    // with the same not-found value on both sides.
    EXPECT_GE(anim_find(idle), 0);
    EXPECT_EQ((i32)e->actor.state_anims[ENEMY_IDLE], anim_find(idle));
    enemy_destroy(e);
  }
}

TEST_F(Bosses, TheThirteenthHitStunsFor120TicksThenArmourHoldsFor180) {
  enemy_t* e = quiet(15);
  for (u32 i = 0; i < 12; ++i) {
    // Thirteen hits of 0.1 add up to only 1.3 damage, far below the 6.5 that arms the boss in the
    // next test, so it is the hit count alone that causes the stun.
    hit(e, nullptr, 0.1f);
    steps(25);  // the hit reaction ends between hits
  }
  EXPECT_NE(e->state, (u32)ENEMY_STUNNED);
  EXPECT_EQ(e->hits_taken, 12);
  hit(e, nullptr, 0.1f);
  // The stun is entered by a tick and not by the hit call, so the loop allows up to five ticks for
  // it.
  u32 until = 0;
  while (e->state != ENEMY_STUNNED && until++ < 5) step();
  ASSERT_EQ(e->state, (u32)ENEMY_STUNNED);
  EXPECT_EQ(e->hits_taken, 0);

  // A stunned boss set back to idle stays stunned.
  enemy_set_state(e, ENEMY_IDLE);
  EXPECT_EQ(e->state, (u32)ENEMY_STUNNED);

  // Starts at 1 for the tick that entered the stun, which the loop above already ran. The cap of
  // 400 turns an endless stun into a failed comparison instead of a hang.
  u32 stunned = 1;
  while (e->state == ENEMY_STUNNED && stunned < 400) {
    step();
    ++stunned;
  }
  EXPECT_EQ(stunned, 121u);  // the tick that stunned it, its 120 ticks, then idle
  EXPECT_EQ(e->state, (u32)ENEMY_IDLE);
  EXPECT_EQ(e->hits_taken, 0);
  EXPECT_EQ(boss_flinches(e), 0);
  // The lower bound of 178 leaves room for up to two of the 180 armour ticks to have run already.
  EXPECT_GE(boss_armour_frames(e), 178);

  // One tick more than the full 180, so the armour has run out wherever in the tick it is counted
  // down.
  steps(181);
  EXPECT_EQ(boss_flinches(e), 1);
}

TEST_F(Bosses, MoreThanTheThresholdOfDamageArmoursTheBoss) {
  enemy_t* e = quiet(16);
  enemy_set_state(e, ENEMY_IDLE);
  // A single hit, so the thirteen-hit rule can't be what brings the armour here.
  hit(e, nullptr, 6.5f);
  step();
  step();
  EXPECT_EQ(boss_flinches(e), 0);
  EXPECT_EQ(boss_damage_window(e), 0.0f);
  EXPECT_GT(boss_armour_frames(e), 170);

  enemy_t* head = quiet(17);
  hit(head, nullptr, 6.5f);
  step();
  step();
  // The armour timer is checked and not boss_flinches, which is 0 for the head from its set-up on
  // and would prove nothing.
  EXPECT_EQ(boss_armour_frames(head), 0);  // the head has no stagger rule
}

TEST_F(Bosses, TheBarShowsFromTheFirstRealActionAndNeverForAClone) {
  struct row_t {
    u32 state;
    i32 phase;
    u8 defeated;
    u8 bar;
  };
  // Idle, taunt and summon leave the bar off. Walking turns it on, except in phases 5 and 6, the
  // ones the skeleton passes through while its clones are out, and except once defeated. The last
  // row shows that another phase number doesn't block it.
  const row_t rows[] = {
      {ENEMY_IDLE, 0, 0, 0},  {ENEMY_TAUNT, 0, 0, 0}, {ENEMY_SUMMON, 0, 0, 0}, {ENEMY_WALK, 0, 0, 1},
      {ENEMY_WALK, 5, 0, 0},  {ENEMY_WALK, 6, 0, 0},  {ENEMY_WALK, 0, 1, 0},   {ENEMY_ATTACK_1, 3, 0, 1},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(testing::Message() << r.state << " " << r.phase << " " << (int)r.defeated);
    enemy_t* e = quiet(15);
    // Phase and defeated are set before the state change, because entering a state is what decides
    // the bar; no tick runs in this loop.
    e->phase = r.phase;
    e->defeated = r.defeated;
    // The idle row goes through the taunt first, so that entering idle is a real change of state.
    // The taunt leaves the bar off itself, as the second row shows.
    enemy_set_state(e, r.state == ENEMY_IDLE ? ENEMY_TAUNT : r.state);
    if (r.state == ENEMY_IDLE) enemy_set_state(e, ENEMY_IDLE);
    EXPECT_EQ(boss_bar(e), r.bar);
    enemy_destroy(e);
  }

  enemy_t* e = quiet(15);
  // The stored flag is only one condition: boss_bar_shown also turns down a fragile boss, which is
  // a clone, and one from another encounter. The flag stays 1 through both of those checks, so
  // each refusal has a single cause.
  boss_bar(e) = 1;
  EXPECT_TRUE(boss_bar_shown(e));
  e->fragile = 1;
  EXPECT_FALSE(boss_bar_shown(e));
  e->fragile = 0;
  e->encounter = 3;  // not the current encounter
  EXPECT_FALSE(boss_bar_shown(e));
  e->encounter = -1;
  boss_bar(e) = 0;
  EXPECT_FALSE(boss_bar_shown(e));
}

TEST_F(Bosses, AVoiceLineNeverStartsWhileTheLastOneStillPlays) {
  enemy_t* e = quiet(15);
  boss_ossvek_vo_attack(e);
  const u64 first = e->voice;
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(sound_is_playing(first));
  // Both calls have to leave the stored handle alone; a changed handle would mean a second line
  // had started over the first.
  boss_ossvek_vo_winning(e);
  boss_ossvek_vo_laugh(e);
  EXPECT_EQ(e->voice, first);

  // A laugh that loses its chance stores a null handle, so the next line starts at once.
  const u32 rng = s_game.rng_state;
  u32 heard = 0, lost = 0;
  for (u32 i = 0; i < 200; ++i) {
    // Stopping the last line first means that only the chance can keep the laugh from starting.
    sound_stop(e->voice);
    // No tick runs in this loop, so the frame is advanced by hand; on a fixed frame the chance
    // would not vary between tries.
    s_game.frame++;  // the sound layer's chance changes by frame
    boss_ossvek_vo_laugh(e);
    if (e->voice) ++heard;
    else ++lost;
    if (!e->voice) {
      boss_ossvek_vo_attack(e);
      EXPECT_NE(e->voice, 0u);
    }
  }
  // The two counts add up to 200, so together the bounds ask for 21 to 99 laughs: wide enough for
  // chance, narrow enough to notice a laugh that is always or never heard.
  EXPECT_GT(heard, 20u);
  EXPECT_GT(lost, 100u);
  // The game's random state is part of the simulation, so a voice line that drew from it would
  // change what happens afterwards.
  EXPECT_EQ(s_game.rng_state, rng);  // the chance is the sound layer's own
}

TEST_F(Bosses, EveryCallbackOfThePhasesTravelsThroughTheStream) {
  game_set_mode(GAME_MODE_BRAWLER, HERO_TUTORIAL_LEVEL, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  // Removes whatever the level put in the pools, leaving them to the five bosses spawned next.
  actor_pools_clear();
  std::vector<enemy_t*> bosses;
  for (u32 type : {15u, 16u, 17u, 21u, 22u}) bosses.push_back(spawn(type, 200.0f + 40.0f * (f32)type, 200));
  struct saved_t {
    enemy_fn on_summon, on_fire, vo_attack, vo_laugh, vo_winning;
    enemy_query_fn on_defeat, on_think, on_anim_frame;
  };
  std::vector<saved_t> before;
  for (enemy_t* e : bosses) {
    before.push_back({e->on_summon, e->on_fire, e->on_vo_attack, e->on_vo_laugh, e->on_vo_winning, e->on_defeat,
                      e->on_think, e->on_anim_frame});
    for (state_callback_t fn : {(state_callback_t)e->on_summon, (state_callback_t)e->on_vo_attack,
                                (state_callback_t)e->on_vo_laugh, (state_callback_t)e->on_vo_winning,
                                (state_callback_t)e->on_defeat, (state_callback_t)e->on_think,
                                (state_callback_t)e->on_anim_frame}) {
      // Index 0 stands for a callback that isn't registered. A null is let through only for types
      // 21 and 22; on a skeleton phase it is looked up as well and fails.
      if (fn || e->actor.type < 21) { EXPECT_NE(callback_index_of(fn), 0u); }  // the hen and gobbler have no summon end
    }
  }
  EXPECT_EQ(callback_index_of(boss_ossvek_defeat_cutscene), 61u);
  EXPECT_EQ(bosses[3]->on_summon, nullptr);
  const bytes_t bytes = harness_state_bytes();
  // The callbacks are wiped after the bytes are taken, so the values compared below can only come
  // from the load.
  for (enemy_t* e : bosses) {
    e->on_summon = e->on_vo_attack = e->on_vo_laugh = e->on_vo_winning = nullptr;
    e->on_defeat = e->on_think = e->on_anim_frame = nullptr;
  }
  ASSERT_TRUE(game_state_load(bytes.data(), (i32)bytes.size()));
  // The old pointers are read again after the load, which relies on each enemy coming back in the
  // pool slot it had.
  for (size_t i = 0; i < bosses.size(); ++i) {
    const enemy_t* e = bosses[i];
    const saved_t& b = before[i];
    EXPECT_EQ(e->on_summon, b.on_summon);
    EXPECT_EQ(e->on_fire, b.on_fire);
    EXPECT_EQ(e->on_vo_attack, b.vo_attack);
    EXPECT_EQ(e->on_vo_laugh, b.vo_laugh);
    EXPECT_EQ(e->on_vo_winning, b.vo_winning);
    EXPECT_EQ(e->on_defeat, b.on_defeat);
    EXPECT_EQ(e->on_think, b.on_think);
    EXPECT_EQ(e->on_anim_frame, b.on_anim_frame);
  }
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(Bosses, APhaseBreaksIntoBonesAndTheStageWaitsForTheSwarmToLeave) {
  for (u32 type : {15u, 16u}) {
    SCOPED_TRACE(type);
    enemy_t* e = quiet(type);
    // The enemy is gone after the next step, so its removal is checked through the handle, which
    // then resolves to null, and not through the pointer.
    const entity_handle_t h = enemy_entity(e);
    e->health = 1.0f;
    hit(e, nullptr, 5.0f);
    step();
    EXPECT_EQ(entity_from_handle(h), nullptr);  // removed at once: no knockdown, no reaction
    EXPECT_EQ(s_level.waves_enabled, 0);
    EXPECT_GT(s_bone_pool.count, 0u);
    // Only the bones are updated from here on, not the world, so it is the swarm's own update that
    // switches the waves back on. The second pass of the outer loop starts from that restored 1.
    u32 frames = 0;
    while (s_bone_pool.count && frames++ < 6000) fx_bone_projectiles_update();
    EXPECT_EQ(s_bone_pool.count, 0u);
    EXPECT_EQ(s_level.waves_enabled, 1);
  }
}

TEST_F(Bosses, TheHeadsDefeatGreysItAndEndsTheFightOnce) {
  enemy_t* e = quiet(17);
  // Walking raises the bar, so the 0 expected after the defeat is a real change.
  enemy_set_state(e, ENEMY_WALK);
  ASSERT_EQ(boss_bar(e), 1);
  e->health = 2.0f;
  hit(e, nullptr, 5.0f);
  e->actor.hit_in.direction = -1;
  step();
  EXPECT_EQ(e->defeated, 1);
  EXPECT_EQ(boss_bar(e), 0);
  // 2 health minus 5 damage would be -3, but the defeat keeps the body at 1, so it stays in the
  // world for its knockdown.
  EXPECT_EQ(e->health, 1.0f);
  EXPECT_EQ(boss_invulnerable(e), 1);
  EXPECT_EQ(e->state, (u32)ENEMY_KNOCKDOWN);
  EXPECT_EQ(e->actor.colour, 0xFF808080u);
  EXPECT_EQ(s_game.slowmo_frames, 200);
  EXPECT_EQ(s_game.time_scale, 0.2f);

  // Further hits change nothing.
  hit(e, nullptr, 50.0f);
  step();
  EXPECT_EQ(e->health, 1.0f);
  EXPECT_EQ(e->defeated, 1);
}

// Counts the enemies that are both boss and fragile. The main skeleton is a boss but not fragile,
// so it is left out.
u32 clone_count() {
  u32 n = 0;
  s_enemy_pool.walk([&](enemy_t* o) { n += o->is_boss && o->fragile; });
  return n;
}

TEST_F(Bosses, ThreeHealthThresholdsSplitTheSkeletonInto4Then5Then6Clones) {
  place_hero(HERO_RED, 80, 225);
  enemy_t* e = spawn(15, 240, 225);
  // Kept to show at the end that the same entity came through all three splits and was not
  // replaced by a clone.
  const entity_handle_t main = enemy_entity(e);
  for (i32 split = 0; split < 3; ++split) {
    SCOPED_TRACE(split);
    // Gives 0.74, 0.49 and 0.24 of full health, one threshold crossed per pass.
    e->health = e->max_health * (0.74f - 0.25f * (f32)split);
    u32 n = 0;
    while (e->state != ENEMY_SUMMON && n++ < 40) step();
    ASSERT_EQ(e->state, (u32)ENEMY_SUMMON);
    EXPECT_EQ(e->phase, 5);
    EXPECT_EQ(boss_invulnerable(e), 1);
    n = 0;
    while (!boss_ossvek_clones_alive() && n++ < 400) step();
    // The count grows with each split: 4 + 0, 4 + 1, 4 + 2.
    EXPECT_EQ(clone_count(), 4u + (u32)split);
    EXPECT_EQ(boss_special_count(e), split + 1);
    EXPECT_EQ(level_background_tint_target(), 0xFF404040u);
    // Phase 5 is the protected part of the split with the background darkened. After these ticks
    // phase 6 has begun: the tint goes back to white, and neither the main body nor a clone is
    // invulnerable any more.
    steps(121);
    EXPECT_EQ(e->phase, 6);
    EXPECT_EQ(level_background_tint_target(), 0xFFFFFFFFu);
    s_enemy_pool.walk([](enemy_t* o) { EXPECT_EQ(boss_invulnerable(o), 0); });
    EXPECT_EQ(boss_ossvek_find_main(), e);

    std::vector<enemy_t*> clones;
    s_enemy_pool.walk([&](enemy_t* o) {
      if (o->fragile) clones.push_back(o);
    });
    for (enemy_t* c : clones) hit(c, nullptr, 1.0f);  // any hit kills a clone
    n = 0;
    while (boss_ossvek_clones_alive() && n++ < 200) step();
    EXPECT_FALSE(boss_ossvek_clones_alive());
    n = 0;
    while (e->phase != 0 && n++ < 40) step();  // the twirl plays out first
    EXPECT_EQ(e->phase, 0);
    EXPECT_NE(e->state, (u32)ENEMY_SUMMON);
  }
  EXPECT_EQ(entity_from_handle(main), &e->actor);
}

}  // namespace

namespace {

TEST_F(Bosses, PhaseTwoAssemblesThenSpendsItsThresholdsOnLaserSpiralLaserRings) {
  place_hero(HERO_RED, 60, 225);
  enemy_t* e = spawn(16, 300, 225, ENEMY_RECOVER);
  step();
  EXPECT_GT(s_bone_pool.count, 0u);  // the bones fly in
  u32 n = 0;
  while (e->state == ENEMY_RECOVER && n++ < 200) step();
  EXPECT_EQ(e->state, (u32)ENEMY_IDLE);
  EXPECT_EQ(boss_bar(e), 1);

  struct row_t {
    f32 health;
    i32 phase;
    u32 queued;
    i32 mode;
  };
  // Each health lies just below the next threshold. Phase 7 queues the summon state for the laser
  // and phase 8 queues the second attack for the barrage, where mode 0 is the spiral and mode 1
  // the rings.
  const row_t rows[] = {{0.79f, 7, ENEMY_SUMMON, 0},
                        {0.59f, 8, ENEMY_ATTACK_2, 0},
                        {0.39f, 7, ENEMY_SUMMON, 0},
                        {0.19f, 8, ENEMY_ATTACK_2, 1}};
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.health);
    // Puts the boss back to idle as if the last special were over. The special count is left alone
    // on purpose: it makes each row spend the next threshold, and it reads 4 at the end.
    e->phase = 0;
    boss_invulnerable(e) = 0;
    e->has_queued_state = 0;
    enemy_set_state(e, ENEMY_IDLE);
    e->health = e->max_health * r.health;
    step();
    EXPECT_EQ(e->phase, r.phase);
    // The special doesn't start at once: the boss telegraphs first with the attack queued, and is
    // already invulnerable by then.
    EXPECT_EQ(e->state, (u32)ENEMY_TELEGRAPH);
    EXPECT_EQ(e->has_queued_state, 1);
    EXPECT_EQ(e->queued_state, r.queued);
    if (r.phase == 8) {
      EXPECT_EQ(boss_barrage_mode(e), r.mode);
    }
    EXPECT_EQ(boss_invulnerable(e), 1);
  }
  EXPECT_EQ(boss_special_count(e), 4);
}

TEST_F(Bosses, TheRingsBarrageThrowsThirtySixBonesAMinuteFromTheCentre) {
  place_hero(HERO_RED, 60, 225);
  enemy_t* e = spawn(16, 300, 225, ENEMY_IDLE);
  hand_controls(e);
  // Phase, mode and invulnerability are set by hand before the attack state is entered, in place
  // of the threshold and telegraph that normally lead here.
  e->phase = 8;
  boss_barrage_mode(e) = 1;
  boss_invulnerable(e) = 1;
  enemy_set_state(e, ENEMY_ATTACK_2);
  step();
  EXPECT_EQ(e->actor.pos.x, camera_x());
  EXPECT_NE(entity_from_handle(boss_attached(e)), nullptr);  // the blast loop
  // Counted after the first step, so anything that step spawned is not taken for a bone.
  const u32 before = s_prop_pool.count;  // the props stand still here: the bones pile up
  steps(100);
  EXPECT_EQ(s_prop_pool.count - before, 36u);  // one ring in the first 100 ticks after the wait
  const i32 bone = prop_type_find("ossvek_bone_projectile");
  s_prop_pool.walk([&](prop_t* p) {
    // The pool may hold other props, so only those of the bone's type are checked for the trail.
    if (p->type_index != bone) return;
    EXPECT_EQ(p->afterimage.enabled, 1);  // each bone trails fading copies every 2 ticks
    EXPECT_EQ(p->afterimage.interval, 2u);
    EXPECT_EQ(p->afterimage.start_colour, 0xFFE81880u);
  });
  u32 n = 0;
  while (e->phase == 8 && n++ < 400) step();
  EXPECT_EQ(e->phase, 0);
  EXPECT_EQ(boss_invulnerable(e), 0);
  // The handle itself has to be cleared, not merely stop resolving.
  EXPECT_EQ(boss_attached(e), 0u);
}

TEST_F(Bosses, TheHoverLaserHangsAboveTheCentreForItsSweepThenDrops) {
  enemy_t* e = spawn(16, 300, 225, ENEMY_IDLE);
  hand_controls(e);
  e->phase = 7;
  boss_invulnerable(e) = 1;
  enemy_set_state(e, ENEMY_SUMMON);
  step();
  EXPECT_EQ(e->actor.pos.x, camera_x());
  EXPECT_EQ(e->actor.pos.z, 225.0f);
  EXPECT_NEAR(e->actor.pos.y, 125.0f, 1e-3f);
  EXPECT_EQ(boss_aim(e).x, camera_x() - 240.0f);  // no hero: the left edge at depth 225
  EXPECT_EQ(boss_aim(e).z, 225.0f);
  EXPECT_NE(entity_from_handle(boss_attached(e)), nullptr);
  // With the step above this makes 101 ticks, and the boss still hangs at the same height. The
  // loop below then allows 60 more for the sweep to end.
  steps(100);
  EXPECT_NEAR(e->actor.pos.y, 125.0f, 1e-3f);
  EXPECT_EQ(e->state, (u32)ENEMY_SUMMON);
  u32 n = 0;
  while (e->phase == 7 && n++ < 60) step();
  EXPECT_EQ(e->phase, 0);
  EXPECT_EQ(boss_invulnerable(e), 0);
  EXPECT_EQ(boss_attached(e), 0u);
  EXPECT_NE(e->state, (u32)ENEMY_SUMMON);
}

TEST_F(Bosses, TheBreathHoldsItsPoseAndFiresAtMostTenFireballs) {
  place_hero(HERO_RED, 120, 225);
  enemy_t* e = spawn(16, 300, 225, ENEMY_IDLE);
  hand_controls(e);
  const u32 before = s_prop_pool.count;
  enemy_set_state(e, ENEMY_ATTACK_1);
  // Counts every tick of the attack, including the one that leaves it, which is why the upper
  // bound is 120 + 40 + 1 = 161.
  u32 held = 0;
  while (e->state == ENEMY_ATTACK_1 && held < 300) {
    step();
    ++held;
  }
  // The difference equals the number fired only because the props stay in the pool during this
  // test.
  const u32 fireballs = s_prop_pool.count - before;
  EXPECT_GT(fireballs, 0u);
  EXPECT_LE(fireballs, 10u);
  EXPECT_GE(held, 120u);  // the pose holds to tick 120, then the swing ends
  EXPECT_LE(held, 161u);  // and the 40 ticks of the animation after its tag
}

}  // namespace
