// The curve-bound hazards in the sandbox: a desert worm shot to death, the
// ground line of its hits, a vehicle touching its body with and without
// grace; the falling asteroid's impact; the fist rocket; the chase boss's
// thrown bomb, its sliding trap and the trap's shock rings on a motorbike
// level; damaged records; and a scene of them that replays and saves to the
// same bytes.
#include <gtest/gtest.h>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

// All but the last two values are object types, compared with `type` in the object and spawn
// records; BIKE_LEVEL and BIKES instead go into the scene's `level` and `player_type`.
enum : i32 {
  BOMB = 9,
  TRAP = 10,
  SHOCK_RING = 11,
  DISMOUNT = 6,
  DESERT_GOUGE = 33,
  ROAD_GOUGE = 34,
  DEBRIS_ROCK = 35,
  FLAME = 56,
  DESERT_WORM = 63,
  SEGMENT = 64,
  MOON_WORM = 65,
  SCORE = 234,
  ASTEROID = 247,
  FIST_ROCKET = 251,
  RING_OF_FIRE = 262,
  BIKE_LEVEL = 3,
  BIKES = 5,
};

class WormsAndBombs : public SandboxTest {
 protected:
  // A worm whose periods are all 0: its whole body sits at (x + tx, y, tz - 250).
  static i32 held_worm(i32 type, f32 x, f32 y, f32 z) {
    // The 250 cancels the offset of the body: for z = -100, tz becomes 150 and the body sits at
    // 150 - 250 = -100, the height asked for.
    return sandbox_add({.type = type, .x = x, .y = y, .tz = z + 250});
  }
  // Callers get a scene whose starting grace has run out, so that a hit counts from their first
  // frame. A failed assertion in here returns from this helper only, and the calling test runs on.
  static void enter_bikes() {
    sandbox_scene_t scene;
    scene.level = BIKE_LEVEL;
    scene.player_type = BIKES;
    ASSERT_TRUE(sandbox_enter(scene));
    s_game.cutscene_active = 0;
    // The test of `k == 0` forces one frame even if `inv` is still 0 on entry; after that the loop
    // ends when the grace does, or after 600 frames, which the assertion below turns into a
    // failure.
    for (u32 k = 0; k < 600 && (k == 0 || s_trovak[0].inv != 0); ++k) sandbox_run(1);
    ASSERT_EQ(s_trovak[0].inv, 0);
  }
  // The bike's position along the track is a sum of three fields, so a test can move it by solving
  // for one of them, as the bomb test does for `fmisc1`.
  static f32 track_y(const trovak_t& t) { return t.y + t.fmisc1 + t.y_offset; }
};

// The first frame sets health to 15. Fifteen hits take it to 0 with the worm still alive, and it
// is the sixteenth, landing on health 0, that kills.
TEST_F(WormsAndBombs, AWormShotSixteenTimesThrowsOffItsBodyAndGoes) {
  const f32 y = s_mcam[0].y - 700;
  const i32 w = held_worm(DESERT_WORM, 600, y, -100);
  sandbox_run(1);
  ASSERT_TRUE(live(w, DESERT_WORM));
  EXPECT_EQ(s_mobj[w].health, 15);
  for (i32 k = 0; k < 15; ++k) {
    // The shot is aimed at the worm's current y and followed by its own frame, so that each hit is
    // counted singly.
    sandbox_shot(0, 600, s_mobj[w].y, -100);
    sandbox_run(1);
  }
  EXPECT_EQ(s_mobj[w].health, 0);
  EXPECT_EQ(s_mobj[w].misc2, 0) << "still alive";
  sandbox_shot(0, 600, s_mobj[w].y, -100);
  sandbox_run(1);
  EXPECT_EQ(s_mobj[w].misc2, 1) << "the killing hit";
  sandbox_run(1);
  // Samples 0, 8, 16 and so on to 264 throw a segment: 264 / 8 + 1 = 34.
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, SEGMENT), 34) << "every 8th of 267 samples";
  // Starts at 1 because the frame run just above is already the first after the killing hit.
  u32 frames = 1;
  for (; frames < 30 && live(w, DESERT_WORM); ++frames) sandbox_run(1);
  EXPECT_EQ(frames, 12u) << "eleven frames after the killing hit's it is still there, on the twelfth it goes";
}

TEST_F(WormsAndBombs, OnlySamplesAtOrAboveTheGroundCanBeHit) {
  const struct {
    f32 z;
    bool hit;
  } cases[] = {{0.0f, true}, {0.1f, false}, {-30.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    // With tz = 250 + z the body lies at z itself. Up is negative, so 0.1 is just under the ground
    // and -30 well above it. The shot stays at z = 0 in all rows, leaving the worm's height as the
    // only difference.
    const i32 w = sandbox_add({.type = DESERT_WORM, .x = 600, .y = s_mcam[0].y - 700, .tz = 250 + c.z});
    sandbox_run(1);
    sandbox_shot(0, 600, s_mobj[w].y, 0);
    sandbox_run(1);
    EXPECT_EQ(s_mobj[w].health, c.hit ? 14 : 15);
  }
}

TEST_F(WormsAndBombs, AVehicleTouchingTheWormIsThrownAndHurtOnlyOutOfGrace) {
  for (const i32 grace : {80, 0}) {
    SCOPED_TRACE(grace);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    trovak_t& v = s_trovak[0];
    v.inv = grace;
    const f32 health = player_get_health(0);
    held_worm(DESERT_WORM, v.x - 20, v.y, v.z - 40);
    sandbox_run(1);
    EXPECT_NE(v.vx, 0.0f) << "thrown";
    // One comparison covers both rows: health must drop with grace 0 and must not with grace 80.
    EXPECT_EQ(player_get_health(0) < health, grace == 0);
    // In the row with grace, 80 may lose one for the frame but must not be cut to the shorter
    // grace of a hit. In the other row the touch itself must give at least 49.
    EXPECT_GE(v.inv, grace ? grace - 1 : 49) << "grace is only raised";
  }
}

TEST_F(WormsAndBombs, AMoonWormNeverHurtsDiesOrGoes) {
  trovak_t& v = s_trovak[0];
  const f32 health = player_get_health(0);
  // The worm is laid on the vehicle and a shot is put into it at once, so the contact and the hit
  // are both tried before the frames run.
  const i32 w = held_worm(MOON_WORM, v.x, v.y, v.z - 40);
  sandbox_shot(0, v.x, v.y, v.z - 40);
  sandbox_run(30);
  EXPECT_TRUE(live(w, MOON_WORM));
  EXPECT_EQ(player_get_health(0), health);
}

TEST_F(WormsAndBombs, AnAsteroidFallsForAHundredAndTwentyFiveFramesAndScarsTheGround) {
  const struct {
    i32 level, gouge;
  } levels[] = {{12, DESERT_GOUGE}, {BIKE_LEVEL, ROAD_GOUGE}};
  for (const auto& l : levels) {
    SCOPED_TRACE(l.level);
    sandbox_scene_t scene;
    scene.level = l.level;
    ASSERT_TRUE(sandbox_enter(scene));
    const i32 a = sandbox_add({.type = ASTEROID, .x = 100, .y = s_mcam[0].y - 700});
    u32 frames = 0;
    // `frames` counts the runs up to and including the one that removes the asteroid; the cap of
    // 200 ends the loop if it is never removed.
    for (; frames < 200 && live(a, ASTEROID); ++frames) {
      s_mobj[a].y = s_mcam[0].y - 700;  // kept in front of the camera, so that what it leaves stays
      sandbox_run(1);
    }
    EXPECT_EQ(frames, 125u);
    const sandbox_record_t& r = sandbox_record();
    // Both levels expect the same single ring, so these counts rely on sandbox_enter starting an
    // empty record for each row.
    EXPECT_EQ(sandbox_count(r.spawns, RING_OF_FIRE), 1);
    EXPECT_EQ(sandbox_count(r.spawns, l.gouge), 1);
    EXPECT_EQ(sandbox_count(r.spawns, FLAME), 3);
    EXPECT_EQ(sandbox_count(r.spawns, DEBRIS_ROCK), 16);
    // Its two or three ground sparks rise at size 3, unturned.
    i32 sparks = 0;
    for (const bullet_t& b : s_bullets) {
      if (b.state <= 0 || b.type != BULLET_COLUMN_DUST) continue;
      ++sparks;
      EXPECT_EQ(b.param, 3.0f);
      EXPECT_EQ(b.target, 0.0f);
    }
    EXPECT_GE(sparks, 2);
    EXPECT_LE(sparks, 3);
  }
}

TEST_F(WormsAndBombs, TheFistRocketLeavesTheLeftFistAndSpeedsAhead) {
  const trovak_t& v = s_trovak[0];
  // These fields place the fist, and the expected x follows from them: 30 + 5 - 2 = 33 to the
  // right of the vehicle.
  lfx[0] = 30, lhook[0] = 5, lbob[0] = 2, lfy[0] = -40, lfz[0] = 12, ss_fist_tilt[0] = 0.4f;
  ss_fist_bob_phase[0] = 0;
  const i32 f = sandbox_add({.type = FIST_ROCKET});
  // Here `vy` is the vehicle's y position, not a speed. Both values are read before the frame,
  // while the vehicle is where the rocket starts from.
  const f32 x = v.x + 33, vy = v.y;
  sandbox_run(1);
  ASSERT_TRUE(live(f, FIST_ROCKET));
  EXPECT_NEAR(s_mobj[f].x, x, 0.01f);
  EXPECT_LT(s_mobj[f].y, vy - ss_fist_reach - 40 + 1);
  f32 last = s_mobj[f].vy;
  // Ahead is negative y, so speeding up means `vy` may fall or stay but not rise, with -20 as its
  // limit. The second check of `live` keeps the test from reading a slot that the frame has just
  // cleared.
  for (i32 k = 0; k < 60 && live(f, FIST_ROCKET); ++k) {
    sandbox_run(1);
    if (!live(f, FIST_ROCKET)) break;
    EXPECT_LE(s_mobj[f].vy, last);
    EXPECT_GE(s_mobj[f].vy, -20.0f);
    last = s_mobj[f].vy;
  }
  for (u32 k = 0; k < 2000 && live(f, FIST_ROCKET); ++k) sandbox_run(1);
  EXPECT_FALSE(live(f, FIST_ROCKET)) << "gone past the draw distance";
}

TEST_F(WormsAndBombs, ABombLandingOnABikeKnocksItOffUnlessInGrace) {
  for (const i32 grace : {60, 0}) {
    SCOPED_TRACE(grace);
    enter_bikes();
    trovak_t& bike = s_trovak[0];
    const i32 b = sandbox_add({.type = BOMB, .x = bike.x, .y = s_mcam[0].y - 220});
    // This first frame is the bomb's own set-up. Overwriting `tx` has to come after it, so the
    // loop starts with one frame already counted.
    sandbox_run(1);
    u32 frames = 1;
    for (; frames < 200 && live(b, BOMB); ++frames) {
      // Under the landing point whatever the bomb drew.
      s_mobj[b].tx = bike.x;
      // Solves the sum in track_y for `fmisc1`, which puts the bike at camera y - 220, where the
      // bomb was added, whatever its `y` and `y_offset` are in this frame.
      bike.fmisc1 = (s_mcam[0].y - 220) - bike.y - bike.y_offset;
      // Renewed each frame, since 60 frames of grace would run out before the bomb lands on frame
      // 112.
      if (grace) bike.inv = grace;
      sandbox_run(1);
    }
    EXPECT_EQ(frames, 112u);
    sandbox_run(3);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, DISMOUNT), grace ? 0 : 2);
  }
}

TEST_F(WormsAndBombs, JumpingTrapsScoresACombo) {
  enter_bikes();
  // The first jump starts the chain and pays nothing; jumps 60 frames apart pay 100 and then 200;
  // after a pause of 200 frames the chain starts again at 0.
  const struct {
    u32 gap;
    i32 combo;
  } jumps[] = {{0, 0}, {60, 1}, {60, 2}, {200, 0}};
  trovak_t& bike = s_trovak[0];
  trovak_t& companion = s_trovak[6];
  i32 n = 0;
  for (const auto& j : jumps) {
    SCOPED_TRACE(n++);
    sandbox_run(j.gap);
    // Score and marks are read after the gap, so that only what this trap causes is compared.
    const u32 before = player_get_level_score(0);
    const i32 scores = sandbox_count(sandbox_record().spawns, SCORE);
    const i32 t = sandbox_add({.type = TRAP, .x = bike.x, .y = track_y(bike)});
    for (i32 k = 0; k < 3; ++k) {
      // The lift and the trap's place are set again before each frame, which keeps the bike in the
      // air over the trap for all three; the mark must still appear once.
      companion.y_offset = -80;
      s_mobj[t].y = track_y(bike);
      sandbox_run(1);
    }
    companion.y_offset = 0;
    EXPECT_EQ(player_get_level_score(0) - before, 100u * (u32)j.combo);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, SCORE), scores + 1) << "marked once";
    // A trap left over would lie under the bike during the next gap and could count towards the
    // next row.
    if (live(t, TRAP)) mobj_clear(t);
  }
}

TEST_F(WormsAndBombs, ATrapBitesABikeOnTheGroundAndLeavesShockRings) {
  enter_bikes();
  trovak_t& bike = s_trovak[0];
  const f32 health = player_get_health(0);
  // Nothing raises `y_offset` here, unlike in the jump test, so the bike meets the trap on the
  // ground.
  const i32 t = sandbox_add({.type = TRAP, .x = bike.x + 10, .y = track_y(bike)});
  sandbox_run(1);
  EXPECT_FALSE(live(t, TRAP));
  EXPECT_LT(player_get_health(0), health);
  // A trap sliding ahead of the bikes drops a ring every 32 frames; each lasts 21.
  const i32 far = sandbox_add({.type = TRAP, .x = bike.x + 400, .y = s_mcam[0].y - 1500, .vy = 1});
  sandbox_run(64);
  ASSERT_TRUE(live(far, TRAP));
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, SHOCK_RING), 2);
  i32 first = -1;
  for (const sandbox_change_t& c : sandbox_record().spawns)
    if (c.type == SHOCK_RING && first < 0) first = (i32)c.tick;
  for (const sandbox_change_t& c : sandbox_record().clears)
    if (c.type == SHOCK_RING) {
      // The first clear belongs to the first ring, so the loop stops there. A ring spawned at tick
      // 100 must be cleared at tick 120, its 21st frame.
      EXPECT_EQ((i32)c.tick - first, 20) << "it runs on its spawn's frame and 20 more";
      break;
    }
}

TEST_F(WormsAndBombs, DamagedRecordsRunWithoutAFault) {
  const f32 y = s_mcam[0].y - 800;
  const i32 w = sandbox_add({.type = DESERT_WORM, .x = 600, .y = y, .tz = 200});
  sandbox_add({.type = MOON_WORM, .x = -600, .y = y, .vx = 0, .vy = 0, .vz = 0, .tx = 1e30f, .tz = 1e30f});
  const i32 a = sandbox_add({.type = ASTEROID, .x = 0, .y = y});
  const i32 b = sandbox_add({.type = BOMB, .x = 0, .y = y});
  const i32 r = sandbox_add({.type = SHOCK_RING, .x = 0, .y = y});
  // One ordinary frame lets the objects set themselves up, so that the damage below is not
  // overwritten by their first run.
  sandbox_run(1);
  s_mobj[w].misc2 = -7;      // frames since a kill that never was
  s_mobj[a].fmisc2 = 1e9f;   // a fall past its end
  s_mobj[b].r = 5;           // a flight past its end
  s_mobj[r].tr = 1e30f;
  sandbox_run(3);
  // Nothing is asserted about the moon worm and the shock ring: for them it is enough that the
  // frames run to their end.
  EXPECT_FALSE(live(w, DESERT_WORM));
  EXPECT_FALSE(live(a, ASTEROID));
  EXPECT_FALSE(live(b, BOMB));
}

TEST_F(WormsAndBombs, ASceneOfHazardsReplaysAndSavesToTheSameBytes) {
  const u32 t0 = sandbox_tick();
  const f32 y = s_mcam[0].y;
  sandbox_add(
      {.type = DESERT_WORM, .x = 300, .y = y - 900, .vx = 40, .vy = 30, .vz = 20, .tx = 200, .ty = 300, .tz = 300});
  sandbox_add(
      {.type = MOON_WORM, .x = -500, .y = y - 1200, .vx = 50, .vy = 40, .vz = 25, .tx = 150, .ty = 200, .tz = 260});
  sandbox_add({.type = ASTEROID, .x = 0, .y = y - 2500});
  sandbox_add({.type = FIST_ROCKET});
  sandbox_add({.type = TRAP, .x = 400, .y = y - 1500, .vy = 2});
  // The shots are set on ticks of the scene, at 5, 12 and so on to 299, and find the worm when
  // they fire, so a replay repeats them in the same frames.
  for (u32 t = 5; t < 300; t += 7)
    sandbox_at(t0 + t, [] {
      for (const mobj_t& m : s_mobj)
        if (m.state > 0 && m.type == DESERT_WORM) sandbox_shot(0, m.x + m.tx * 0.5f, m.y, -60);
    });
  // replay_check counts from 0 while the events were set from `t0`, so both ends of the range are
  // moved by it.
  replay_check(300, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  EXPECT_GT(sandbox_count(sandbox_record().spawns, SHOCK_RING), 0);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
