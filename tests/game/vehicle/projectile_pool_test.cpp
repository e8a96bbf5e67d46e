// The projectile pool and the hit test: firing and its refusals, the rumble,
// the beam's pick, the missiles' hits, the ground wave, and the shortcuts of
// firing and the hit test against the plain loops over the pool.
#include <math.h>
#include <string.h>

#include <vector>

#include "projectile_fixture.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_math.h"

namespace {

// Fires projectiles straight into the pool, sets their state and progress by hand, and then asks
// mobj_hit_by_bullets about hand-placed boxes. Answers come back through the shared ss_hit_*
// values, so they are read before the next query. Beams need two queries, one in which a box is
// picked and a later one in which the picked box is hit, while the other projectiles here answer
// at once. The last test replays one recorded pool with the shortcuts and then with the plain
// loops, and compares answers and final bytes.
i32 probe() { return bullet_fire(BULLET_PROBE, 0, 0, -100, 0, 0, 0, 0, 0, -1); }

TEST_F(Projectiles, AFullPoolRefusesAndTheFirstFreedSlotIsReused) {
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) ASSERT_EQ(probe(), i);
  EXPECT_EQ(ss_last_bullet, BULLET_CAPACITY - 1);
  EXPECT_EQ(probe(), -1);
  // Slot 4000 is freed before 17, yet 17 is handed out first, so reuse goes by the lowest free
  // slot and not by the latest release.
  bullet_clear(4000);
  bullet_clear(17);
  EXPECT_EQ(probe(), 17);
  EXPECT_EQ(probe(), 4000);
  EXPECT_EQ(probe(), -1);
  const bullet_t& b = s_bullets[17];
  EXPECT_EQ(b.state, 1);
  // A reused slot must start without a pick, and 0 cannot say so because it is a valid object
  // slot.
  EXPECT_EQ(b.beam_slot, -1);
  EXPECT_EQ(b.beam_part, -1);
}

TEST_F(Projectiles, WhatTheReaderRefusesIsNeverFired) {
  struct row_t {
    i32 type, owner;
    bool fired;
  };
  // Types run from 0 to 28. Types 0, 1, 23 and 24 are refused here for an owner outside the
  // players (0 takes owner 5 but not 6), while 3, 25 and 28 accept owners such as 6, 9 and -1.
  const row_t rows[] = {{29, 0, false}, {-1, 0, false},  {0, 6, false},  {1, -1, false}, {23, 6, false},
                        {24, 7, false}, {0, 5, true},    {3, 6, true},   {25, 9, true},  {28, -1, true}};
  for (const row_t& r : rows) {
    const i32 slot = bullet_fire(r.type, 0, 0, -500, 0, 0, 0, 0, 0, r.owner);
    EXPECT_EQ(slot >= 0, r.fired) << r.type << " owned by " << r.owner;
    if (slot >= 0) bullet_clear(slot);
  }
}

TEST_F(Projectiles, EffectsStartOnlyInTheVisibleBandAndRumbleNearVehicles) {
  EXPECT_EQ(bullet_fire(BULLET_DUST, 0, 0, 2, 0, 0, 0, 0, 1, -1), -1) << "2 units behind the camera";
  EXPECT_EQ(bullet_fire(BULLET_DUST, 0, 0, -4000, 0, 0, 0, 0, 1, -1), -1) << "at the draw distance";
  // The band check comes before the rumble, whereas the full-pool check at the end of this test
  // comes after it.
  EXPECT_EQ(s_rumble_queue.count, 0u) << "a refused puff rumbles no pad";
  EXPECT_GE(bullet_fire(BULLET_EXPLOSION_SCREEN, 0, 0, 500, 0, 0, 0, 0, 1, -1), 0) << "never refused";

  ASSERT_GE(bullet_fire(BULLET_DUST, 0, 0, -850, 0, 0, 0, 0, 1, -1), 0);
  ASSERT_EQ(s_rumble_queue.count, 1u);
  const rumble_command_t& c = s_rumble_queue.commands[0];
  EXPECT_EQ(c.device, 0);
  // The distances are those to a vehicle at y -300: 850 - 300 = 550. The strength comes to 0.1, so
  // the two channels start at 0.05 and 0.09.
  const f32 strength = 0.4f * 1 * 0.25f;  // 550 units away: (1 - 550 / 1100) squared
  EXPECT_FLOAT_EQ(c.channels[0].from, (f32)(0.5 * (f64)strength));
  EXPECT_FLOAT_EQ(c.channels[1].from, (f32)(0.9 * (f64)strength));

  s_rumble_queue.count = 0;
  // This one goes off level with the vehicle, so distance cannot be what keeps it quiet. The next
  // is 1500 - 300 = 1200 away, past the reach of 1100.
  bullet_fire(BULLET_EXPLOSION_SILENT, 0, 0, -300, 0, 0, 0, 0, 1, -1);
  bullet_fire(BULLET_EXPLOSION_LARGE, 0, 0, -1500, 0, 0, 0, 0, 1, -1);
  EXPECT_EQ(s_rumble_queue.count, 0u) << "a silent explosion, and one 1200 away";
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) probe();
  EXPECT_EQ(bullet_fire(BULLET_EXPLOSION, 0, 0, -300, 0, 0, 0, 0, 1, -1), -1);
  EXPECT_EQ(s_rumble_queue.count, 1u) << "the rumble comes before the pool turns out full";
}

// A beam of vehicle 0 aimed at `crosshair`, with its progress past 0.6.
i32 beam_past(f32 progress) {
  const i32 slot = bullet_fire(BULLET_BEAM, 0, 0, 0, 0, 0, -25, 0, 0, 0);
  // A beam keeps its progress in `target`, which the passes advance, so the value is written after
  // the pass and holds until another one runs.
  bullets_update_all(0);
  s_bullets[slot].target = progress;
  return slot;
}

bool test_box(i32 object, f32 x, f32 y, f32 z, f32 hx, f32 hy, f32 hz, i32 type = 0, i32 part = 0) {
  // A beam's pick is stored as this object and the part, so a later query hits only if both match
  // the picked box.
  ss_current_mobj = object;
  return mobj_hit_by_bullets(type, x, y, z, hx, hy, hz, part);
}

ss_point2_t screen(f32 x, f32 y, f32 z) {
  const mcam_projection_t p = mcam_project(0, x, y, z, 0);
  return ss_point2_t{p.sx, p.sy};
}

TEST_F(Projectiles, ABeamPicksTheNearerBoxUnderTheCrosshairAndHitsItNextFrame) {
  ss_crosshair_pos[0] = screen(0, -1000, -40);
  const i32 beam = beam_past(0.72f);
  // The farther, larger box first: picked, then replaced by the nearer one.
  EXPECT_FALSE(test_box(2, 0, -1300, -40, 400, 20, 400));
  EXPECT_EQ(s_bullets[beam].beam_slot, 2);
  // The depth is that of the box's near face, -1300 + 20 = -1280. The other box gives -1000 + 20 =
  // -980, and the greater value, being nearer the camera, takes over the pick.
  EXPECT_EQ(s_bullets[beam].beam_depth, -1280);
  EXPECT_FALSE(test_box(1, 0, -1000, -40, 40, 20, 40));
  EXPECT_EQ(s_bullets[beam].beam_slot, 1);
  EXPECT_EQ(s_bullets[beam].beam_depth, -980);
  // Next frame: the far box is not picked back; the near one is hit.
  EXPECT_FALSE(test_box(2, 0, -1300, -40, 400, 20, 400));
  EXPECT_EQ(s_bullets[beam].beam_slot, 1);
  const u32 landed = s_players[0].stats_level.hits_landed;
  ASSERT_TRUE(test_box(1, 0, -1000, -40, 40, 20, 40));
  EXPECT_EQ(s_bullets[beam].state, 0) << "the beam is spent";
  EXPECT_EQ(ss_hit_flag, 0);
  EXPECT_EQ(ss_hit_owner, 0);
  EXPECT_EQ(ss_hit_y, -990.0f);
  EXPECT_NEAR(ss_hit_x, 0, 0.5f);
  EXPECT_NEAR(ss_hit_z, -40, 5);
  EXPECT_EQ(ss_bullet_hits, 0) << "beam hits are not counted there";
  EXPECT_EQ(s_players[0].stats_level.hits_landed, landed + 1);
}

TEST_F(Projectiles, ABeamPicksOnlyPastSixTenthsAndAZeroSizeBoxHitsAtItsCentre) {
  ss_crosshair_pos[0] = screen(0, -1000, -40);
  const i32 beam = beam_past(0.6f);
  EXPECT_FALSE(test_box(1, 0, -1000, -40, 40, 20, 40));
  EXPECT_EQ(s_bullets[beam].beam_slot, -1) << "no pick at 0.6";
  s_bullets[beam].target = 0.6000001f;
  EXPECT_FALSE(test_box(1, 0, -1000, -40, 40, 20, 40, 0, 3));
  EXPECT_EQ(s_bullets[beam].beam_slot, 1);
  EXPECT_FALSE(test_box(1, 0, -1000, -40, 40, 20, 40, 0, 2)) << "another box of the object is only a candidate";
  // The picked box has shrunk to nothing by the time it is hit.
  ASSERT_TRUE(test_box(1, 12, -1000, -40, 0, 20, 0, 0, 3));
  EXPECT_EQ(ss_hit_x, 12.0f);
  EXPECT_EQ(ss_hit_z, -40.0f);
  // Asked for missiles, or with another player type, beams take no part.
  const i32 again = beam_past(0.9f);
  EXPECT_FALSE(test_box(1, 0, -1000, -40, 40, 20, 40, 23));
  ss_player_type = 0;
  EXPECT_FALSE(test_box(1, 0, -1000, -40, 40, 20, 40));
  // A ready beam's first query returns false even when it picks the box, so the two false answers
  // prove little alone. The untouched pick shows that the beam was passed over.
  EXPECT_EQ(s_bullets[again].beam_slot, -1);
}

TEST_F(Projectiles, TheBeamOwnersHitCountIgnoresASlotOutsideThePlayers) {
  const u32 before = s_players[5].stats_level.hits_landed;
  player_count_hit_landed(6);
  player_count_hit_landed(-1);
  // Player 5 is watched because a slot of 6 clamped into range would be counted there.
  EXPECT_EQ(s_players[5].stats_level.hits_landed, before);
}

TEST_F(Projectiles, ALockOnMissileHitsItsTargetFromEightyFiveHundredthsOnAndLeavesFire) {
  const i32 rock = mobj_spawn(72, 3, 0, -1000, 0, 0, 0, 0, 0);
  const i32 m = bullet_fire(BULLET_LOCK_MISSILE, (f32)rock, -35, -308, -90, 0, 0, 0, 0, 0);
  // State 3 is flight along the curve. In it vx is the curve parameter from 0 to 1, not a speed,
  // so writing vx places the missile.
  s_bullets[m].state = 3;
  struct row_t {
    f32 t;
    bool hit;
  };
  // The box is centred on the missile in both rows, so the miss at 0.84 comes from the parameter
  // and not from the position.
  for (const row_t& r : {row_t{0.84f, false}, row_t{0.85f, true}}) {
    s_bullets[m].vx = r.t;
    const ss_point3_t p0 = {-35, -308, -90}, c = {-35, -308 + 150, -90 - 700}, e = {0, -1000, -40};
    ss_point3_t p;
    ss_bezier2(&p, &p0, &c, &e, r.t);
    EXPECT_EQ(test_box(rock, p.x, p.y, p.z, 30, 30, 30, 23), r.hit) << r.t;
    if (!r.hit) continue;
    EXPECT_EQ(ss_hit_flag, 23);
    EXPECT_EQ(ss_hit_x, p.x);
    EXPECT_EQ(ss_bullet_hits, 1);
    // The blast has to be fired before the missile's slot is freed. Firing takes the lowest free
    // slot, so in the other order the blast would sit in this one and its state would not be 0.
    EXPECT_EQ(s_bullets[m].state, 0);
    i32 blasts = 0, rings = 0;
    for (const bullet_t& b : s_bullets) blasts += b.state > 0 && b.type == BULLET_EXPLOSION_LARGE && b.param == 0.25f;
    for (const mobj_t& o : s_mobj) {
      if (o.state == 1 && o.type == MOBJ_TYPE_RING_OF_FIRE) {
        ++rings;
        EXPECT_EQ(o.x, p.x);
        EXPECT_EQ(o.vx, 16.0f);
        EXPECT_EQ(o.health, 1);
      }
    }
    EXPECT_EQ(blasts, 1);
    EXPECT_EQ(rings, 1);
  }
}

TEST_F(Projectiles, AMissileWithoutATargetCanOnlyBeHitAtItsLaunchPoint) {
  // The range has to be checked before the cast to i32: -0.5 would truncate to the valid slot 0,
  // and casting NaN is undefined in C++. In-range fractions truncate, so 2999.5 gives 2999.
  for (f32 target : {3000.0f, NAN, -0.5f, 1e9f}) EXPECT_EQ(bullet_target_slot(target), -1) << target;
  EXPECT_EQ(bullet_target_slot(2999.5f), 2999);
  EXPECT_EQ(bullet_target_slot(0), 0);
  const i32 m = bullet_fire(BULLET_LOCK_MISSILE, 3000, 0, -700, -50, 0, 0, 0, 0, 0);
  s_bullets[m].state = 3;
  // Past the 0.85 gate a missile with a target would be far along its curve. Without one the
  // stored launch position is tested.
  s_bullets[m].vx = 0.9f;
  EXPECT_TRUE(test_box(4, 0, -700, -50, 10, 10, 10, 23));
  EXPECT_EQ(ss_hit_y, -700.0f);
}

TEST_F(Projectiles, FreeMissilesTestTheirOwnWidenedBoxesOnly) {
  const i32 a = bullet_fire(BULLET_FREE_MISSILE, 0, 0, -1000, -90, 0, 0, 0, 0, 0);
  const i32 b = bullet_fire(BULLET_FREE_MISSILE, 0, 500, -1000, -90, 0, 0, 0, 0, 0);
  bullet_fire(BULLET_SHOT, 0, 145, -1000, -40, 0, 0, 0, 0, 0);
  s_bullets[a].state = s_bullets[b].state = 3;  // in flight at the start of their curves
  EXPECT_FALSE(test_box(1, 100, -1000, -40, 40, 20, 40)) << "the shot lies 45 off a box 40 wide";
  // Missiles get a wider box than shots do: 65 and 69 off a box of half-width 40 hit, 71 off
  // misses, while the shot above missed at 45.
  ASSERT_TRUE(test_box(1, 65, -1000, -90, 40, 20, 40, 7)) << "any asked type";
  EXPECT_EQ(s_bullets[a].state, 0);
  EXPECT_EQ(ss_hit_flag, 23);
  EXPECT_EQ(ss_hit_x, 0.0f);
  EXPECT_FALSE(test_box(1, 429, -1000, -90, 40, 20, 40, 7)) << "71 off the other";
  EXPECT_TRUE(test_box(1, 431, -1000, -90, 40, 20, 40, 7));
  EXPECT_EQ(s_bullets[b].state, 0);
}

TEST_F(Projectiles, TheGroundWaveHitsEveryBoxOnItsLineAndConsumesNothing) {
  const i32 shot = bullet_fire(BULLET_SHOT, 0, 0, -400, -40, 0, 0, 0, 0, 0);
  ss_ground_offset = 500;  // the wave line at camera y - 500 + 100
  for (i32 n = 0; n < 3; ++n) {
    // The wave line is at -500 + 100 = -400, inside the box's -415 to -395. The shot lies in the
    // box too, but the wave answers first and leaves it in flight, so the same query can succeed
    // three times.
    ASSERT_TRUE(test_box(1, 20, -405, -40, 40, 10, 40));
    EXPECT_EQ(ss_hit_damage, 1);
    EXPECT_EQ(ss_hit_state, 1);
    EXPECT_EQ(ss_hit_x, 40.0f);
    EXPECT_EQ(ss_hit_y, -395.0f);
    EXPECT_EQ(ss_hit_flag, 0);
  }
  EXPECT_EQ(s_bullets[shot].state, 1);
  EXPECT_FALSE(test_box(1, 20, -405, -40, 40, 10, 40, 23)) << "only type-0 queries";
  EXPECT_FALSE(test_box(1, 20, -600, -40, 40, 10, 40, 3));
  ss_ground_offset = 0;
  ASSERT_TRUE(test_box(1, 0, -400, -40, 40, 10, 40));
  EXPECT_EQ(s_bullets[shot].state, 0);
  EXPECT_EQ(ss_hit_flag, 23);
}

TEST_F(Projectiles, BoxesBehindTheCameraOrBeyondHalfTheDrawDistanceAreNeverHit) {
  bullet_fire(BULLET_SHOT, 0, 0, -2100, 0, 0, 0, 0, 0, 0);
  bullet_fire(BULLET_SHOT, 0, 0, -10, 0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(test_box(1, 0, -2100, 0, 50, 50, 50));
  // The near face decides, not the centre: -10 + 20 = 10 is behind the camera at 0, while a
  // half-depth of 5 puts the face at -5 and the same shot hits.
  EXPECT_FALSE(test_box(1, 0, -10, 0, 50, 20, 50));
  EXPECT_TRUE(test_box(1, 0, -10, 0, 50, 5, 50));
}

// The hit test and firing along their shortcuts and along the plain loops give
// the same answers and leave the same pool, on a mixed pool with holes.
TEST_F(Projectiles, TheShortcutsAnswerAsThePlainLoopsDo) {
  ss_crosshair_pos[0] = screen(0, -900, -40);
  for (i32 i = 1; i < TROVAK_SLOTS; ++i) vehicle(i, (f32)i * 40, -320, 0);
  for (i32 k = 0; k < 6; ++k) mobj_spawn(72, 3, (f32)(k * 60 - 150), (f32)(-700 - 150 * k), 0, 0, 0, 0, 0);
  s_game.rng_state = 12345;
  for (i32 n = 0; n < 3000; ++n) {
    const i32 type = game_rand() % BULLET_TYPE_COUNT;
    const f32 x = (f32)(game_rand() % 600) - 300, y = -(f32)(game_rand() % 1800) - 100, z = -(f32)(game_rand() % 200);
    const i32 slot = bullet_fire(type, (f32)(game_rand() % 8), x, y, z, 0, 0, 0, (f32)(game_rand() % 2),
                                 game_rand() % TROVAK_SLOTS);
    if (slot < 0) continue;
    s_bullets[slot].state = 2 + game_rand() % 3;
    s_bullets[slot].vx = (f32)(game_rand() % 100) / 100.0f;
    if (type == BULLET_BEAM) s_bullets[slot].target = 0.5f + (f32)(game_rand() % 50) / 100.0f;
    if (game_rand() % 3 == 0) bullet_clear(slot);
  }
  // Hits free projectiles and spawn blasts and rings, so both runs start from this copy and not
  // from what the run before left.
  const std::vector<bullet_t> pool(s_bullets, s_bullets + BULLET_CAPACITY);
  const std::vector<mobj_t> objects(s_mobj, s_mobj + MOBJ_CAPACITY);
  const i32 last_bullet = ss_last_bullet, last_mobj = ss_last_mobj;
  struct answer_t {
    bool hit;
    f32 x, y, z;
    i32 flag, slot;
  };
  auto run = [&](bool plain) {
    memcpy(s_bullets, pool.data(), sizeof s_bullets);
    memcpy(s_mobj, objects.data(), sizeof s_mobj);
    ss_last_bullet = last_bullet, ss_last_mobj = last_mobj;
    // The memcpy bypasses the functions that fire and clear, so whatever index the shortcuts keep
    // describes the old pool until it is invalidated.
    bullets_index_invalidate();
    bullets_set_plain_scan(plain);
    s_game.rng_state = 777;
    ss_bullet_hits = 0;
    std::vector<answer_t> answers;
    for (i32 n = 0; n < 4000; ++n) {
      // Multiples of 5 ask for missiles, other multiples of 7 for a random type, and the rest for
      // type 0: n = 35 gives 23, n = 7 a random type, n = 8 gives 0.
      const i32 type = n % 5 == 0 ? 23 : n % 7 == 0 ? game_rand() % 30 : 0;
      const f32 x = (f32)(game_rand() % 600) - 300, y = -(f32)(game_rand() % 1800) - 100;
      const f32 z = -(f32)(game_rand() % 200), h = 10 + (f32)(game_rand() % 60);
      const bool hit = test_box(n % 40, x, y, z, h, h, h, type, n % 3);
      // The last field receives ss_bullet_hits, a running count and not a pool slot, so one extra
      // counted hit shows up in every later comparison.
      answers.push_back({hit, ss_hit_x, ss_hit_y, ss_hit_z, ss_hit_flag, ss_bullet_hits});
      // New shots go into the holes that hits have opened, so the search for a free slot is
      // compared as well.
      if (n % 50 == 0) bullet_fire(BULLET_SHOT, 0, x, y, z, 0, 0, 0, 0, 0);
    }
    return answers;
  };
  const std::vector<answer_t> fast = run(false);
  const std::vector<bullet_t> fast_pool(s_bullets, s_bullets + BULLET_CAPACITY);
  const std::vector<answer_t> plain = run(true);
  i32 hits = 0;
  ASSERT_EQ(fast.size(), plain.size());
  for (size_t n = 0; n < fast.size(); ++n) {
    ASSERT_EQ(fast[n].hit, plain[n].hit) << n;
    hits += fast[n].hit;
    if (!fast[n].hit) continue;
    EXPECT_EQ(fast[n].x, plain[n].x) << n;
    EXPECT_EQ(fast[n].y, plain[n].y) << n;
    EXPECT_EQ(fast[n].z, plain[n].z) << n;
    EXPECT_EQ(fast[n].flag, plain[n].flag) << n;
    EXPECT_EQ(fast[n].slot, plain[n].slot) << n;
  }
  // Without enough hits the two runs could agree by finding nothing.
  EXPECT_GT(hits, 100);
  EXPECT_EQ(memcmp(fast_pool.data(), s_bullets, sizeof s_bullets), 0);
}

}  // namespace
