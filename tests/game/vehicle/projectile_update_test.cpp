// The projectile pass: shots, beams and explosions with their sounds and
// shake; the missiles' phases; the smoke, dust and fire effects' lives.
#include <math.h>

#include "projectile_fixture.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "vehicle/vehicle.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_sounds.h"

namespace {

// Fires single projectiles, steps the whole pool with passes() or life(), and checks the slots,
// the sprites queued for drawing, the explosion voice and the count of game random numbers drawn.
// fire() takes its arguments in another order than bullet_fire: param comes before target, and the
// owner defaults to -1. The slot's fields change meaning with the type, so target is a beam's
// progress but a missile's object slot, and vx is a missile's place on its curve. Sprites pile up
// in the queue, so tests that look at it call world_clear() before the pass they examine.
i32 fire(i32 type, f32 x, f32 y, f32 z, f32 param, f32 target = 0, f32 vx = 0, f32 vy = 0, f32 vz = 0,
         i32 owner = -1) {
  return bullet_fire(type, target, x, y, z, vx, vy, vz, param, owner);
}

// Passes until slot `slot` is freed; how many it took (at most `limit`).
i32 life(i32 slot, i32 limit = 400) {
  for (i32 n = 1; n <= limit; ++n) {
    bullets_update_all(0);
    if (s_bullets[slot].state == 0) return n;
  }
  // A projectile that is never freed gives -1, which fails both the exact and the
  // greater-than-zero checks instead of hanging the test.
  return -1;
}

bool queue_shows(const char* name) {
  const i32 sprite = bank_sprite(name);
  for (u32 i = 0; i < world_count(); ++i) {
    if (shows(queued(world_queue(), i), sprite)) return true;
  }
  return false;
}

TEST_F(Projectiles, AnEmptyPassCountsNothingAndTheCursorStaysWithinThePool) {
  ss_last_bullet = 40;
  passes(1);
  EXPECT_EQ(ss_last_bullet, 0);
  EXPECT_EQ(ss_bullet_count, 0);
  EXPECT_EQ(ss_bullet_step, 140 / 3);
  // The step is the integer 46, and 46 - 40 = 6. The pass uses the mark of 40 it found, although
  // it lowers that mark to 0 for the empty pool.
  EXPECT_EQ(ss_bullet_cursor, 6) << "46 past the highest slot in use, 40, brought back within it";
  // These fill slots 0 to 10. Against so short a range a step of 46 would still be at 36 after one
  // subtraction of 10, so the cursor must be brought back fully.
  for (i32 i = 0; i < 11; ++i) fire(BULLET_EXPLOSION_SCREEN, 0, 0, 0, 1);
  for (i32 n = 0; n < 20; ++n) {
    passes(1);
    EXPECT_EQ(ss_last_bullet, 10);
    EXPECT_EQ(ss_bullet_count, 11);
    EXPECT_GE(ss_bullet_cursor, 0);
    EXPECT_LE(ss_bullet_cursor, ss_last_bullet);
  }
}

TEST_F(Projectiles, APlayerShotsFirstUpdateSetsItsPhaseLifeAndSound) {
  struct row_t {
    i32 player_type, weapon;
    f32 param;
    i32 state, age;
  };
  // Player type 5 gets states 40 and 41 by weapon where the others get 2. A param of 1 lengthens
  // the life for type 0 (30 to 110), shortens it for type 1 (70 to 50) and leaves type 5's powered
  // shot at 110.
  const row_t rows[] = {{0, 0, 0, 2, 30},  {1, 0, 0, 2, 70},  {5, 0, 0, 40, 30}, {5, 1, 0, 41, 110},
                        {0, 0, 1, 2, 110}, {1, 0, 1, 2, 50},  {5, 1, 1, 41, 110}, {0, 0, 2, 0, 1}};  // no life: freed at once
  for (const row_t& r : rows) {
    vehicle_state_init();
    ss_draw_distance = 4000;
    ss_player_type = r.player_type;
    vehicle(0, 0, -300, 0);
    s_trovak[0].weapon = r.weapon;
    const i32 slot = fire(BULLET_SHOT, 0, -400, -90, r.param, 0, 0, -25, 0, 0);
    passes(1);
    EXPECT_EQ(s_bullets[slot].state, r.state) << r.player_type << " " << r.param;
    // The table holds the starting life, and the pass that sets it has already counted one off, so
    // 30 in a row means an age of 29 here.
    EXPECT_EQ(s_bullets[slot].age + 1, r.age) << r.player_type << " " << r.param;
    // The move of -25 is made on the first update, even in the last row, where the slot is freed
    // in the same pass.
    EXPECT_EQ(s_bullets[slot].y, -425.0f);
  }
}

TEST_F(Projectiles, APoweredMotorbikeShotBouncesOffTheTrackLimit) {
  ss_player_type = 5;
  s_trovak[0].weapon = 1;
  ss_xlimit_min = -100, ss_xlimit_max = 100;
  const i32 slot = fire(BULLET_SHOT, 99, -400, -90, 0, 0, 5, -25, 0, 0);
  passes(1);
  // The step of 5 from 99 crosses the limit of 100. The bounce turns vx round without pulling x
  // back, so the shot ends this pass outside and returns from the next one on.
  EXPECT_GT(s_bullets[slot].x, 100.0f);
  EXPECT_EQ(s_bullets[slot].vx, -5.0f);
  const f32 x = s_bullets[slot].x;
  passes(1);
  EXPECT_LT(s_bullets[slot].x, x) << "it drifts back";
}

TEST_F(Projectiles, TheShakeCandidateComparesWithTheDistance) {
  struct row_t {
    f32 first, second, shake;
  };
  // A distance of 50 goes with a shake of 5 and 30 with 7. The second explosion's value stands in
  // both rows, so a weaker shake can replace a stronger one and the order in the pool matters.
  for (const row_t& r : {row_t{30, 50, 5}, row_t{50, 30, 7}}) {
    vehicle_state_init();
    ss_draw_distance = 4000;
    // Camera and explosions share one height, which leaves y as the whole distance.
    s_mcam[0].z = -160;
    fire(BULLET_EXPLOSION_SILENT, 0, -r.first, -160, 1);
    fire(BULLET_EXPLOSION_SILENT, 0, -r.second, -160, 1);
    passes(1);
    EXPECT_FLOAT_EQ(ss_shake, r.shake) << r.first << " then " << r.second;
  }
}

TEST_F(Projectiles, ALargeExplosionWaitsOutItsDelayThenLivesSixtyUpdates) {
  // The last argument, vz, is the delay in passes for this type. The 60 updates of life are
  // counted after those 3.
  const i32 slot = fire(BULLET_EXPLOSION_LARGE_SILENT, 0, -800, 0, 1, 0, 0, 0, 3);
  for (i32 n = 0; n < 3; ++n) {
    world_clear();
    passes(1);
    EXPECT_EQ(world_count(), 0u);
    EXPECT_EQ(s_bullets[slot].state, 1);
  }
  EXPECT_EQ(life(slot), 60);
}

TEST_F(Projectiles, TheSlimeExplosionsSoundDrawsNoGameRandomNumbers) {
  fire(BULLET_EXPLOSION_SLIME, 0, -800, 0, 1);
  // Replays depend on the game's random sequence, so choosing a sound must not advance it. The
  // check below shows that a sound did play, without which a count of 0 would prove nothing.
  EXPECT_EQ(draws([] { passes(1); }), 0);
  EXPECT_NE(ss_loop_voices[5], 0u) << "the first explosion plays";
}

TEST_F(Projectiles, ExplosionSoundsKeepTheirVoiceUnlessTheyPlay) {
  const i32 boss = mobj_spawn(22, 1, 0, -2000, 0, 0, 0, 0, 0);
  s_mobj[boss].state = 24;
  ss_boss_slot = boss;
  ss_loop_voices[5] = 0;
  // At 800 this explosion is normally heard, so the silence is due to the boss's state and not to
  // distance.
  fire(BULLET_EXPLOSION, 0, -800, 0, 1);
  passes(1);
  EXPECT_EQ(ss_loop_voices[5], 0u) << "rule 1 is silent while that boss is in state 24";
  // At 3900 it is just inside the visible band; at 4000 it would be refused and never reach the
  // sound rule.
  fire(BULLET_EXPLOSION_SMALL, 0, -3900, 0, 1);
  passes(1);
  EXPECT_NE(ss_loop_voices[5], 0u) << "rule 3 always plays, far away at -96 dB or more";
}

// The explosion voice's level in the mixer, in dB.
f32 explosion_db() { return 20 * log10f(voice_get_volume(ss_loop_voices[SS_EXPLOSION_VOICE])); }

TEST_F(Projectiles, ExplosionRulesOneAndTwoPlayAtTheirHeldLevelsThroughTheMixer) {
  // Camera 0 at 0: rule 1 fades from the camera, rule 2 from 160 ahead of it.
  const struct {
    // The level falls in a straight line to 0 at 2000. Rule 1 at 800 gives 1 - 800 / 2000 = 0.6,
    // and rule 2, counting from 160 ahead, gives 1 - 1640 / 2000 = 0.18 at 1800. The result is
    // then held to at least -20 dB for rule 1 and between -19 and -5 dB for rule 2.
    i32 type;
    f32 y, db;
    const char* what;
  } rows[] = {
      {BULLET_EXPLOSION, -50, 0, "rule 1 within 100 of the camera: full"},
      {BULLET_EXPLOSION, -800, 20 * log10f(0.6f), "rule 1 at 800"},
      {BULLET_EXPLOSION, -1900, -20, "rule 1 at 1900: -26 dB held at -20"},
      {BULLET_EXPLOSION_LARGE, -50, -5, "rule 2 within 100: 0 dB held at -5"},
      {BULLET_EXPLOSION_LARGE, -800, -5, "rule 2 at 800: -3.3 dB held at -5"},
      {BULLET_EXPLOSION_LARGE, -1800, 20 * log10f(0.18f), "rule 2 at 1800"},
      {BULLET_EXPLOSION_LARGE, -2100, -19, "rule 2 at 2100: -30 dB held at -19"},
  };
  for (const auto& row : rows) {
    // An explosion still counted as heard would keep a quieter one from playing, so each row
    // starts from silence.
    super_scaler_loop_sounds_stop();
    fire(row.type, 0, row.y, 0, 1);
    passes(1);
    ASSERT_TRUE(sound_is_playing(ss_loop_voices[SS_EXPLOSION_VOICE])) << row.what;
    EXPECT_NEAR(explosion_db(), row.db, 0.01) << row.what;
    EXPECT_NEAR(20 * log10f(ss_explosion_sound.level), row.db, 0.01) << row.what;
  }
  super_scaler_loop_sounds_stop();
  // The raw level at 3000 is 0, and the floor of -20 dB does not lift it into hearing.
  fire(BULLET_EXPLOSION, 0, -3000, 0, 1);
  passes(1);
  EXPECT_EQ(ss_loop_voices[SS_EXPLOSION_VOICE], 0u) << "beyond the fade nothing is louder than silence";
}

TEST_F(Projectiles, TheVolumeTestHearsTheLastExplosionForItsLifeWhateverTheMixerDid) {
  fire(BULLET_EXPLOSION, 0, -800, 0, 1);  // 0.6
  passes(1);
  const u64 first = ss_loop_voices[SS_EXPLOSION_VOICE];
  ASSERT_NE(first, 0u);
  sound_stop(first);  // the mixer's voice is gone; the game still counts it heard
  fire(BULLET_EXPLOSION, 0, -1000, 0, 1);  // 0.5
  passes(1);
  EXPECT_EQ(ss_loop_voices[SS_EXPLOSION_VOICE], first) << "a quieter one does not play";
  fire(BULLET_EXPLOSION_LARGE, 0, -900, 0, 1);  // 0.63, but rule 2 plays it at -5 dB
  passes(1);
  const u64 louder = ss_loop_voices[SS_EXPLOSION_VOICE];
  EXPECT_NE(louder, first) << "a louder one replaces it";
  EXPECT_NEAR(ss_explosion_sound.level, 0.5623f, 1e-4f) << "the level it plays at, not its distance";
  // This 0.6 would lose to the raw 0.63 but beats 0.5623, which is -5 dB, so it plays only if the
  // held level is the one remembered.
  fire(BULLET_EXPLOSION, 0, -800, 0, 1);  // 0.6 beats the level of -5 dB
  passes(1);
  const u64 near = ss_loop_voices[SS_EXPLOSION_VOICE];
  EXPECT_NE(near, louder);
  EXPECT_TRUE(sound_is_playing(near));

  // It counts as heard for its explosion's 32 passes though the mixer still plays it after.
  passes(30);
  // At 0.5 this is quieter than the 0.6 being remembered, so whether it gets a new voice tells
  // whether that one still counts as heard.
  fire(BULLET_EXPLOSION, 0, -1000, 0, 1);
  passes(1);
  EXPECT_EQ(ss_loop_voices[SS_EXPLOSION_VOICE], near) << "its 31st pass after";
  fire(BULLET_EXPLOSION, 0, -1000, 0, 1);
  passes(1);
  EXPECT_NE(ss_loop_voices[SS_EXPLOSION_VOICE], near) << "its 32nd pass after: over";
  EXPECT_TRUE(sound_is_playing(near));
}

TEST_F(Projectiles, ADoubleBeamsTrailShrinksBehindItsHead) {
  ss_crosshair_pos[0] = ss_point2_t{240, 60};
  const i32 slot = fire(BULLET_BEAM, 0, 0, 0, 1, 0, 0, -35, 0, 0);
  passes(2);
  world_clear();
  passes(1);
  EXPECT_FLOAT_EQ(s_bullets[slot].target, 0.3f);
  ASSERT_EQ(world_count(), 40u);
  const f32 head = queued(world_queue(), 0)->scale.x;
  EXPECT_NEAR(head - queued(world_queue(), 1)->scale.x, 0.78f, 1e-5f);
  // Entry 0 is the head. The trail after it is queued from its smallest piece upwards, so the
  // scales rise from entry 1 to entry 39.
  for (u32 i = 2; i < 40; ++i) EXPECT_GT(queued(world_queue(), i)->scale.x, queued(world_queue(), i - 1)->scale.x);
  EXPECT_EQ(s_bullets[slot].x, -48.0f) << "the left barrel";
  EXPECT_EQ(s_bullets[slot].z, -100.0f);
  // With the three passes above, the beam lives eight updates in all.
  EXPECT_EQ(life(slot), 5) << "freed on the update it reaches 1";
}

// Uses up the lowest free slots so that the next projectile lands in a chosen one. Screen
// explosions serve as filler because the visible band never refuses them. A slot at or above
// `slot` must be free, since a full pool returns -1 and the loop would not end.
i32 fill_to(i32 slot) {
  while (true) {
    const i32 s = fire(BULLET_EXPLOSION_SCREEN, 0, 0, 0, 1);
    if (s >= slot) return s;
  }
}

TEST_F(Projectiles, LockOnMissilesFromSlotsSevenAndFiftySevenLaunchAtOnceAndAdvanceApart) {
  const i32 rock = mobj_spawn(72, 3, 0, -1500, 0, 0, 0, 0, 0);
  const i32 other = mobj_spawn(72, 3, 100, -1500, 0, 0, 0, 0, 0);
  s_players[0].held[PLAYER_ACTION_X] = 1;  // held: only the marker launches them
  fill_to(6);
  const i32 a = fire(BULLET_LOCK_MISSILE, -35, -308, -90, 0, (f32)rock, 0, 0, 0, 0);
  fill_to(56);
  const i32 b = fire(BULLET_LOCK_MISSILE, -35, -308, -90, 0, (f32)other, 0, 0, 0, 0);
  ASSERT_EQ(a, 7);
  ASSERT_EQ(b, 57);
  passes(1);
  EXPECT_EQ(s_bullets[a].state, 3);
  EXPECT_EQ(s_bullets[b].state, 3);
  EXPECT_EQ(ss_lock_markers[0], 2);
  EXPECT_EQ(s_bullets[a].x, 0.0f) << "launched from the vehicle";
  EXPECT_FLOAT_EQ(s_bullets[a].vx, 0.005f + 7 / 5000.0f);
  // The slot number sets the pace, so that missiles launched together spread out: slot 7 moves
  // 0.0064 a pass and slot 57 moves 0.0164. The gap grows by 0.01 a pass and is 0.05 after five.
  EXPECT_FLOAT_EQ(s_bullets[b].vx, 0.005f + 57 / 5000.0f);
  passes(4);
  EXPECT_NEAR(s_bullets[b].vx - s_bullets[a].vx, 5 * 0.01f, 1e-5f);

  i32 at_end = 0;
  while (s_bullets[a].state != 0 && at_end < 40) {
    passes(1);
    // The pass that frees the missile is counted too, so it can be hit at its end point after ten
    // passes and is gone on the eleventh.
    if (s_bullets[a].vx == 1.0f || s_bullets[a].state == 0) ++at_end;
  }
  EXPECT_EQ(at_end, 11) << "on its end point for 11 updates";
}

TEST_F(Projectiles, ALockOnMissileAtItsEndPointHitsItsTarget) {
  const i32 rock = mobj_spawn(72, 3, 0, -1500, 0, 0, 0, 0, 0);
  const i32 m = fire(BULLET_LOCK_MISSILE, -35, -308, -90, 0, (f32)rock, 0, 0, 0, 0);
  while (s_bullets[m].vx < 1.0f) passes(1);
  ss_current_mobj = rock;
  // The curve ends 40 above the rock's base, at z -40, and this box spans -60 to 20 and takes that
  // point in.
  EXPECT_TRUE(mobj_hit_by_bullets(23, 0, -1500, -20, 40, 40, 40, 0));
  EXPECT_EQ(s_bullets[m].state, 0);
}

TEST_F(Projectiles, AFreeMissileIsWithdrawnWhileLockMarkersShowAndRefunded) {
  const i32 rock = mobj_spawn(72, 3, 0, -1500, 0, 0, 0, 0, 0);
  s_players[0].held[PLAYER_ACTION_X] = 1;
  // Weapon, supply and lock target start at values other than those expected below, so the checks
  // prove that the withdrawal changed them.
  s_trovak[0].weapon = 0;
  ss_trovak_ammo[0] = 0;
  ss_lock_target[0] = 5;
  fire(BULLET_LOCK_MISSILE, -35, -308, -90, 0, (f32)rock, 0, 0, 0, 0);
  const i32 free = fire(BULLET_FREE_MISSILE, -35, -308, -90, 0, 0, 0, 0, 0, 0);
  passes(1);
  EXPECT_EQ(s_bullets[free].state, 2) << "waiting after its first update";
  passes(1);
  EXPECT_EQ(s_bullets[free].state, 0) << "withdrawn";
  EXPECT_EQ(ss_trovak_ammo[0], 1.0f);
  EXPECT_EQ(s_trovak[0].weapon, TROVAK_WEAPON_MISSILES) << "the supply was empty";
  EXPECT_EQ(ss_lock_target[0], -1);
}

TEST_F(Projectiles, AFreeMissileFliesAheadAndEndsAfterItsOvershoot) {
  const i32 m = fire(BULLET_FREE_MISSILE, -35, -308, -90, 0, 0, 0, 0, 0, 0);
  passes(2);
  EXPECT_EQ(s_bullets[m].state, 3);
  EXPECT_GT(s_bullets[m].vx, 0.0f);
  EXPECT_GT(life(m), 20);
  // A vehicle at the camera's own plane still gives an end point.
  s_trovak[0].y = 0;
  const ss_point3_t e = bullet_free_missile_end(0);
  EXPECT_EQ(e.x, 0.0f);
  // The exact values also rule out NaN and infinity for a vehicle that has no distance to the
  // camera.
  EXPECT_EQ(e.y, -1000.0f);
  EXPECT_EQ(e.z, 0.0f);
}

TEST_F(Projectiles, ALostLockOnMissileFliesOnAndIsFreedAWaitingOneIsRefunded) {
  const i32 rock = mobj_spawn(72, 3, 0, -1500, 0, 0, 0, 0, 0);
  const i32 m = fire(BULLET_LOCK_MISSILE, -35, -308, -90, 0, (f32)rock, 0, 0, 0, 0);
  passes(3);
  ASSERT_EQ(s_bullets[m].state, 3);
  // Losing the target in flight sets it to -1 but does not end the missile, which still has to
  // finish and free its slot.
  bullets_release_target(rock);
  EXPECT_EQ(s_bullets[m].target, -1.0f);
  const f32 t = s_bullets[m].vx;
  passes(1);
  EXPECT_GT(s_bullets[m].vx, t) << "it flies on";
  EXPECT_GT(life(m, 200), 0) << "and ends";

  ss_trovak_ammo[0] = 0;
  const i32 waiting = fire(BULLET_LOCK_MISSILE, -35, -308, -90, 0, (f32)rock, 0, 0, 0, 0);
  // The object goes before the missile's first update, so nothing has been launched and the
  // missile returns to the supply.
  mobj_clear(rock);
  passes(1);
  EXPECT_EQ(s_bullets[waiting].state, 0);
  EXPECT_EQ(ss_trovak_ammo[0], 1.0f);

  // Its owner leaving play refunds once.
  const i32 rock2 = mobj_spawn(72, 3, 0, -1500, 0, 0, 0, 0, 0);
  s_players[0].held[PLAYER_ACTION_X] = 1;
  const i32 held = fire(BULLET_LOCK_MISSILE, -35, -308, -90, 0, (f32)rock2, 0, 0, 0, 0);
  s_trovak[0].active = 0;
  passes(1);
  EXPECT_EQ(s_bullets[held].state, 0);
  // One refund from the missile above and one from this; a second refund for the same missile
  // would give 3.
  EXPECT_EQ(ss_trovak_ammo[0], 2.0f);
}

TEST_F(Projectiles, AHomingMissileOnSlotZeroHomesWithoutAMarker) {
  const i32 rock = mobj_spawn(72, 3, 0, -1400, -60, 0, 0, 0, 0);
  // The missile below relies on fire()'s default target of 0, so the rock has to be in that slot.
  // Slot 0 is a valid target for homing but gets no marker.
  ASSERT_EQ(rock, 0);
  const i32 m = fire(BULLET_HOMING_MISSILE, 300, -300, -100, 0, 0, 0, -8, 0, 2);
  for (i32 n = 0; n < 30; ++n) {
    world_clear();
    passes(1);
    EXPECT_FALSE(queue_shows("HUD/lockon3") || queue_shows("HUD/zlockon3"));
  }
  for (i32 n = 0; n < 30; ++n) passes(1);
  ASSERT_GT(s_bullets[m].state, 0);
  EXPECT_GT(s_bullets[m].param, 0.0f) << "homing on the rock once it stopped climbing";
  const i32 other = mobj_spawn(72, 3, 0, -1400, -60, 0, 0, 0, 0);
  fire(BULLET_HOMING_MISSILE, 0, -300, -100, 0, (f32)other, 0, -8, 0, 9);
  world_clear();
  passes(1);
  EXPECT_TRUE(queue_shows("HUD/lockon3") || queue_shows("HUD/zlockon3")) << "slot 1 gets its marker";
}

TEST_F(Projectiles, AHomingMissileWithoutATargetFallsBackToTheGround) {
  const i32 m = fire(BULLET_HOMING_MISSILE, 0, -300, -100, 0, -1, 0, -2, 0, 0);
  const i32 n = life(m);
  EXPECT_GT(n, 0);
  EXPECT_LT(n, 300);
}

TEST_F(Projectiles, PuffsLiveTheirSixtyUpdatesDependingOnTheirRandomStart) {
  const i32 drag = fire(BULLET_DUST_DRAG, 0, -800, 0, 1, 0.9f);
  EXPECT_EQ(life(drag), 60);
  for (i32 k = 0; k < 20; ++k) {
    const i32 dust = fire(BULLET_DUST, 0, -800, 0, 1);
    // The random start uses up to 4 of the 60 updates, hence 56 to 60, and twenty puffs sample
    // that spread.
    const i32 n = life(dust);
    EXPECT_GE(n, 56);
    EXPECT_LE(n, 60);
  }
  const i32 dust = fire(BULLET_DUST, 0, -800, 0, 1);
  world_clear();
  passes(1);
  ASSERT_EQ(world_count(), 1u);
  EXPECT_TRUE(shows(queued(world_queue(), 0), bank_sprite("vfx/sand_01"))) << "frame 0";
  EXPECT_GT(s_bullets[dust].state, 1);
}

TEST_F(Projectiles, APuffsColourFollowsTheLevelAndItsShadow) {
  ss_shadow_color = 50 | 40 << 8 | 80 << 16 | 255u << 24;
  struct row_t {
    i32 type, level;
    const char* sprite;
  };
  // Plain dust is sand on level 3 and smoke on 17 and 8, and column dust also changes between 3
  // and 17. The dragged puff is smoke even on level 3.
  const row_t rows[] = {{BULLET_DUST_DRAG, 3, "vfx/smoke_01"},
                        {BULLET_DUST, 3, "vfx/sand_01"},
                        {BULLET_DUST, 17, "vfx/smoke_01"},
                        {BULLET_DUST, 8, "vfx/smoke_01"},
                        {BULLET_COLUMN_DUST, 3, "vfx/sand_02"},
                        {BULLET_COLUMN_DUST, 17, "vfx/smoke_02"}};
  for (const row_t& r : rows) {
    ss_level_index = r.level;
    world_clear();
    const i32 slot = fire(r.type, 0, -800, 0, 1, 0.9f);
    passes(1);
    ASSERT_EQ(world_count(), 1u);
    EXPECT_TRUE(shows(queued(world_queue(), 0), bank_sprite(r.sprite))) << r.type << " on " << r.level;
    // A puff left alive would be drawn in the next row's pass too and break its count of 1.
    bullet_clear(slot);
  }
}

TEST_F(Projectiles, AColumnWithNoGrowthIsFreedOnItsTwentySixthUpdate) {
  const i32 slot = fire(BULLET_COLUMN_SMOKE, 0, -800, 0, 1);
  EXPECT_EQ(life(slot), 26);
}

TEST_F(Projectiles, SmokeWithSparksShowsThemOnlyWhileItsCurveIsYoung) {
  const i32 slot = fire(BULLET_SMOKE_SPARKS, 0, -800, -5, 1);
  i32 with_sparks = 0;
  for (i32 n = 0; n < 30; ++n) {
    // Read before the pass, because the pass moves the state on from 1.
    const bool first = s_bullets[slot].state == 1;
    const i32 d = draws([] { passes(1); });
    // A pass draws one number, the first pass one more, and sparks add six. The first pass
    // therefore draws 2 or 8 and later ones 1 or 7, which is why 7 or more marks a pass with
    // sparks.
    EXPECT_TRUE(d == 1 + first || d == 7 + first) << n;
    with_sparks += d >= 7;
  }
  EXPECT_GE(with_sparks, 9);
  EXPECT_LE(with_sparks, 10);
}

TEST_F(Projectiles, AnOrangeFirePuffStartsWhiteThenYellowsThenFades) {
  const i32 slot = fire(BULLET_FIRE_ORANGE, 0, -800, 0, 0.5f);
  world_clear();
  passes(1);
  ASSERT_EQ(world_count(), 1u);
  EXPECT_EQ(queued(world_queue(), 0)->colour, 0xFFFFFFFFu);
  world_clear();
  passes(1);
  EXPECT_EQ(queued(world_queue(), 0)->colour & 0xFFFFu, 0xFFFFu) << "yellow: red and green full";
  EXPECT_LT(queued(world_queue(), 0)->colour >> 16 & 0xFF, 255u);
  passes(3);
  world_clear();
  passes(1);
  const u32 c = queued(world_queue(), 0)->colour;
  EXPECT_LT(c >> 8 & 0xFF, 200u) << "the orange blend";
  const i32 n = life(slot);
  // Six passes have run by now, and the life of 48 may come out up to 4 shorter, which leaves 38
  // to 42.
  EXPECT_GE(n, 48 - 6 - 4);
  EXPECT_LE(n, 48 - 6);
}

}  // namespace
