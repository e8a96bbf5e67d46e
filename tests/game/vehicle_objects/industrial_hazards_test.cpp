// Tanks, spikes, rock barriers, rock towers and craters in the sandbox: the
// tank's nine hits, a vehicle driven into a tank or spike (thrown, hurt once,
// grace), the sliding spike's slide and the rail it leaves, a barrier
// crumbling under fire or bursting as the vehicles reach it, a tower rammed
// and shot down, the crater's cycle and eruption, damaged records and the
// scene's replay.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

// A falling tower keeps its slot and changes its type to its husk, so tests ask live(slot,
// TOWER_HUSK) of the same slot. A sliding spike's husk is looked up with find instead.
enum : i32 {
  DEBRIS_ROCK = 35,
  CRATER = 108,
  SPIKE = 146,
  TRACKED_SPIKE = 147,
  TANK = 148,
  RING_OF_FIRE = 262,
    BARRIER = 347,
  TOWER = 353,
  TRACKED_SPIKE_HUSK = 379,
  TOWER_HUSK = 380,
};

class IndustrialHazards : public SandboxTest {
 protected:
  static trovak_t& v(i32 k = 0) { return s_trovak[k]; }
  // The first live record of `type`, -1 none (spikes and craters move to lower slots).
  static u32 score() { return player_get_level_score(0); }
};

TEST_F(IndustrialHazards, ATankTakesEightHitsAndBreaksOnTheNinthWhateverItsHealth) {
  for (const i32 health : {0, 100}) {
    SCOPED_TRACE(health);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    // Far to the side, so the vehicle does not touch the tank while the shots are counted.
    v().x = 2000;
    const i32 slot = sandbox_add({.type = TANK, .health = health, .x = 300, .y = -1200});
    sandbox_run(1);
    EXPECT_FLOAT_EQ(s_mobj[slot].r, 1) << "a scale of 0 is 1";
    const u32 before = score();
    for (i32 hit = 1; hit <= 9; ++hit) {
      ASSERT_TRUE(live(slot, TANK)) << hit;
      sandbox_shot(0, 250, -1200, -50);
      sandbox_run(1);
      if (hit < 9) {
        EXPECT_EQ(s_mobj[slot].misc5, hit);
      }
    }
    EXPECT_FALSE(live(slot, TANK));
    // Eight hits at 5 and the breaking one at 125 make 165; the ninth earns no 5 of its own.
    EXPECT_EQ(score() - before, 8u * 5u + 125u);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, RING_OF_FIRE), 1);
  }
}

TEST_F(IndustrialHazards, AVehicleTouchingATankOrSpikeIsThrownOffAndHurtOnlyWithoutGrace) {
  struct row_t {
    const char* what;
    i32 type;
    i32 grace;
    f32 dx;            // the vehicle beside the object
    bool hurt;
    f32 want_vx;       // at least 16 away from the object
  } rows[] = {
      {"a tank, no grace, just right of it", TANK, 0, 5, true, 16},
      {"a tank, in grace", TANK, 30, 5, false, 16},
      {"a spike, no grace, left of it", SPIKE, 0, -30, true, -20 * cosf(atan2f(10, 30))},
      {"a spike, in grace", SPIKE, 30, -30, false, -20 * cosf(atan2f(10, 30))},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const f32 health = player_get_health(0);
    // The object goes dx to the left of the vehicle and 10 behind it. With dx = -30 the spike lies
    // 30 to the right, the angle atan2(10, 30) is about 18.4 degrees, and the throw is -20 * 0.949
    // = -18.97, to the left. The tank, 5 to the left, throws to the right with 16.
    sandbox_add({.type = r.type, .health = 5, .x = v().x - r.dx, .y = v().y + 10});
    v().inv = r.grace;
    v().vx = 0;
    // Steps the objects alone and not a whole sandbox tick, so vx and inv are read as the object
    // left them, before the vehicle counts its grace down.
    mobj_update_all(0);
    EXPECT_NEAR(v().vx, r.want_vx, 1e-3);
    EXPECT_EQ(player_get_health(0) < health, r.hurt);
    EXPECT_GE(v().inv, r.hurt ? 50 : r.grace);
  }
}

TEST_F(IndustrialHazards, AVehicleDrivenIntoATankIsThrownOffItOnce) {
  sandbox_run(2);
  const f32 health = player_get_health(0);
  const i32 slot = sandbox_add({.type = TANK, .health = 3, .x = v().x, .y = v().y - 150});
  const f32 x0 = v().x;
  bool thrown = false;
  for (i32 i = 0; i < 60 && !thrown; ++i) {
    // Set anew each frame to keep the vehicle driving: at 6 a frame the 150 to the tank's centre
    // take 25 frames, well inside the 60. Grace rising above 0 marks the touch and ends the loop.
    v().vy = -6;
    sandbox_run(1);
    thrown = v().inv > 0;
  }
  ASSERT_TRUE(thrown);
  const f32 after = player_get_health(0);
  EXPECT_LT(after, health);
  EXPECT_GE(v().inv, 40);
  sandbox_run(5);
  EXPECT_GT(fabsf(v().x - x0), 40) << "thrown aside";
  EXPECT_TRUE(live(slot, TANK)) << "driving into it does not break it";
  EXPECT_EQ(player_get_health(0), after) << "grace keeps the next touches harmless";
}

TEST_F(IndustrialHazards, ASpikeLosesOneHealthAHitAndBreaksBelowZero) {
  v().x = 2000;
  // Health 1 lasts two hits: the first takes it to 0, where the spike stands, and earns 5; the
  // second takes it to -1, where it breaks, and earns 125.
  sandbox_add({.type = SPIKE, .health = 1, .x = -200, .y = -1000});
  sandbox_run(1);
  const u32 before = score();
  sandbox_shot(0, -200, -1000, -85);
  sandbox_run(1);
  ASSERT_GE(find(SPIKE), 0) << "at health 0 it stands";
  EXPECT_EQ(s_mobj[find(SPIKE)].health, 0);
  sandbox_shot(0, -200, -1000, -85);
  sandbox_run(1);
  EXPECT_EQ(find(SPIKE), -1) << "broken as its health falls below 0";
  EXPECT_EQ(score() - before, 5u + 125u);
}

TEST_F(IndustrialHazards, ASlidingSpikeRunsItsRailAndLeavesItWhenShot) {
  v().x = 3000;
  // For a sliding spike vx and vy are the rail's far end and not a speed: it runs from (-300,
  // -1200) to (300, -1200).
  sandbox_add({.type = TRACKED_SPIKE, .health = 0, .x = -300, .y = -1200, .vx = 300, .vy = -1200, .vz = 0.05f});
  sandbox_run(1);
  i32 slot = find(TRACKED_SPIKE);
  ASSERT_GE(slot, 0);
  EXPECT_FLOAT_EQ(s_mobj[slot].tx, -300) << "the rail's start is the placed point";
  EXPECT_EQ(s_mobj[slot].misc4 >= 20, true) << "the spiker's loop plays with the leader near";
  f32 lo = 1e9f, hi = -1e9f;
  for (i32 i = 0; i < 80; ++i) {
    sandbox_run(1);
    // Looked up again after each tick, because the record may have moved to a lower slot.
    slot = find(TRACKED_SPIKE);
    lo = fminf(lo, s_mobj[slot].x), hi = fmaxf(hi, s_mobj[slot].x);
  }
  EXPECT_LT(lo, -200);
  EXPECT_GT(hi, 200);
  i32 rail = 0;
  for (const sandbox_draw_t& d : sandbox_record().draws) {
    // The mask drops the alpha in the top byte, so the grey (55, 55, 55) matches at any opacity.
    // Lines of earlier ticks are left out.
    rail += d.tick == sandbox_tick() - 1 && d.kind == SANDBOX_DRAW_LINE && (d.colour & 0xFFFFFFu) == 0x373737u;
  }
  EXPECT_GT(rail, 0) << "the grey rail";
  const mobj_t& m = s_mobj[slot];
  sandbox_shot(0, m.x, m.y, -85);
  sandbox_run(1);
  EXPECT_EQ(find(TRACKED_SPIKE), -1);
  const i32 husk = find(TRACKED_SPIKE_HUSK);
  ASSERT_GE(husk, 0) << "the rail stays on the track";
  EXPECT_EQ(s_mobj[husk].misc4, -1) << "its loop stopped";
  sandbox_run(20);
  EXPECT_GE(find(TRACKED_SPIKE_HUSK), 0);
}

TEST_F(IndustrialHazards, ABarrierPlacedWithoutHealthOrDamagedBelowIsRemovedAtOnce) {
  for (const i32 health : {0, -5}) {
    SCOPED_TRACE(health);
    // Far ahead of the vehicles, so the leader reaching the barrier cannot be what removes it.
    const i32 slot = sandbox_add({.type = BARRIER, .health = health, .x = 0, .y = -20000});
    mobj_update_all(0);
    EXPECT_FALSE(live(slot, BARRIER));
  }
  // A record whose health a damaged state put below 0 after its set-up.
  const i32 slot = sandbox_add({.type = BARRIER, .health = 4, .x = 0, .y = -1500, .r = 1});
  mobj_update_all(0);
  ASSERT_TRUE(live(slot, BARRIER));
  s_mobj[slot].health = -5;
  mobj_update_all(0);
  EXPECT_FALSE(live(slot, BARRIER));
}

TEST_F(IndustrialHazards, ABarrierCrumblesUnderFireAndBurstsHarmlesslyAsTheVehiclesReachIt) {
  const i32 slot = sandbox_add({.type = BARRIER, .health = 4, .x = 0, .y = -1500, .r = 1});
  sandbox_run(1);
  for (i32 shot = 1; shot <= 3; ++shot) {
    sandbox_shot(0, 0, -1516, -75);
    sandbox_run(1);
    EXPECT_EQ(s_mobj[slot].health, 4 - shot);
  }
  sandbox_run(1);
  EXPECT_FALSE(sandbox_sprite_draws("Tesk/Murla/barrier_1_f4", (i64)sandbox_tick() - 1).empty())
      << "the fourth damage frame at health 1";
  sandbox_shot(0, 0, -1516, -75);
  sandbox_run(2);
  EXPECT_FALSE(live(slot, BARRIER)) << "crumbled away at frame 4";

  // Another barrier, whole, bursts when the leader reaches it, and does not hurt.
  const f32 health = player_get_health(0);
  // At 6 a frame the leader covers these 100 in about 17 frames, so the 60 below leave ample room.
  const i32 wall = sandbox_add({.type = BARRIER, .health = 6, .x = v().x, .y = v().y - 100, .r = 1});
  for (i32 i = 0; i < 60 && live(wall, BARRIER); ++i) {
    v().vy = -6;
    sandbox_run(1);
  }
  EXPECT_FALSE(live(wall, BARRIER));
  EXPECT_GE(sandbox_count(sandbox_record().spawns, DEBRIS_ROCK), 12);
  EXPECT_EQ(player_get_health(0), health);
}

TEST_F(IndustrialHazards, ABarrierStopsABigRocketFlyingIntoIt) {
  v().x = 3000;
  const i32 wall = sandbox_add({.type = BARRIER, .health = 5, .x = 0, .y = -1000, .r = 3});
  sandbox_walk(1);
  // The rocket's vy is the y it flies to and not a speed: from -1600 to -400, with the barrier at
  // -1000 half way. Stopping it costs the barrier one health.
  const i32 rocket = sandbox_add({.type = 154, .x = 0, .y = -1600, .z = -100, .vx = 0, .vy = -400, .vz = 0});
  i32 frames = 0;
  while (frames < 200 && live(rocket, 154)) sandbox_walk(1), ++frames;
  EXPECT_LT(frames, 80) << "stopped in the wall, short of its end";
  EXPECT_EQ(s_mobj[wall].health, 4);
}

TEST_F(IndustrialHazards, ARammedTowerCollapsesAtOnceAndPushesTheVehicleSideways) {
  sandbox_run(1);
  // The tower stands 50 to the right of the vehicle, so the push goes left: vx = -6.
  const i32 slot = sandbox_add({.type = TOWER, .health = 30, .x = v().x + 50, .y = v().y, .vx = 0, .r = 1});
  v().vx = 0;
  mobj_update_all(0);
  EXPECT_TRUE(live(slot, TOWER_HUSK));
  EXPECT_EQ(s_mobj[slot].misc1, 1);
  EXPECT_FLOAT_EQ(v().vx, -6);
  EXPECT_GE(sandbox_live(DEBRIS_ROCK), 8);
  // The collapse plays the model on, two frames a step, up to its last frame.
  for (i32 i = 0; i < 80; ++i) mobj_update_all(0), s_game.frame += 1;
  EXPECT_EQ(s_mobj[slot].misc3, 24);
}

TEST_F(IndustrialHazards, ATowerTakesOneAShotAndTwentyAMissile) {
  v().x = 3000;
  // 22 falls to 21 by a shot, to 1 by the missile and to 0 by the next shot, which turns the tower
  // into its husk. The last shot must leave that 0 as it is.
  const i32 slot = sandbox_add({.type = TOWER, .health = 22, .x = 0, .y = -1500, .vx = 2, .r = 1});
  sandbox_run(1);
  ASSERT_TRUE(live(slot, TOWER));
  const f32 h = 0.6f;
  sandbox_shot(0, 0, -1520, -300 * h);
  sandbox_run(1);
  EXPECT_EQ(s_mobj[slot].health, 21);
  sandbox_shot(23, 0, -1520, -300 * h, slot);
  sandbox_run(1);
  EXPECT_EQ(s_mobj[slot].health, 1);
  sandbox_shot(0, 0, -1520, -300 * h);
  sandbox_run(1);
  EXPECT_TRUE(live(slot, TOWER_HUSK));
  sandbox_shot(0, 0, -1520, -300 * h);
  sandbox_run(1);
  EXPECT_EQ(s_mobj[slot].health, 0) << "nothing hits the husk";
}

TEST_F(IndustrialHazards, ACraterSmouldersSputtersFiftyAndErupts150) {
  v().x = 5000;
  sandbox_add({.type = CRATER, .y = -2500});
  sandbox_run(1);
  i32 slot = find(CRATER);
  ASSERT_GE(slot, 0);
  // The crater is placed with only a y; its first update picks x, tz and the timer misc5. So the
  // test checks ranges and reads the timer back for the count below.
  const i32 first = s_mobj[slot].misc5;
  EXPECT_GE(first, -1);
  EXPECT_LT(first, 500);
  EXPECT_GE(s_mobj[slot].tz, 3);
  EXPECT_LE(s_mobj[slot].tz, 5);
  EXPECT_GE(s_mobj[slot].x, -380);
  EXPECT_LE(s_mobj[slot].x, 1420);
  struct phase_t {
    i32 phase;
    u32 frames;
  };
  std::vector<phase_t> seen;
  // The longest first timer, 499, gives 499 + 51 + 151 + 501 = 1202 ticks up to the fifth phase,
  // so 1300 are enough.
  for (u32 i = 0; i < 1300; ++i) {
    sandbox_walk(1);
    slot = find(CRATER);
    ASSERT_GE(slot, 0);
    const i32 p = s_mobj[slot].misc2;
    // Collects run lengths: a change of misc2 opens a new entry, and each tick adds one to the
    // last.
    if (seen.empty() || seen.back().phase != p) seen.push_back({p, 0});
    seen.back().frames += 1;
  }
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen[0].frames, (u32)first) << "its first timer counted down to below 0";
  EXPECT_EQ(seen[0].phase, 0);
  EXPECT_EQ(seen[1].phase, 1);
  // A phase ends when its timer passes below 0, and the tick at 0 still counts: 50 lasts 51 ticks,
  // 150 lasts 151 and 500 lasts 501.
  EXPECT_EQ(seen[1].frames, 51u);
  EXPECT_EQ(seen[2].phase, 2);
  EXPECT_EQ(seen[2].frames, 151u);
  EXPECT_EQ(seen[3].phase, 0);
  EXPECT_EQ(seen[3].frames, 501u);
  EXPECT_EQ(seen[4].phase, 1);
}

TEST_F(IndustrialHazards, AnEruptionThrowsAndHurtsAVehicleOverTheCrater) {
  sandbox_run(1);
  sandbox_add({.type = CRATER, .y = v().y});
  mobj_update_all(0);
  const i32 slot = find(CRATER);
  ASSERT_GE(slot, 0);
  mobj_t& m = s_mobj[slot];
  m.misc2 = 1, m.misc5 = 0;  // the sputter's last frame
  const f32 health = player_get_health(0);
  v().x = m.x + 10, v().y = m.y - 5, v().inv = 0;
  mobj_update_all(0);
  EXPECT_EQ(m.misc2, 2);
  EXPECT_EQ(sandbox_live(RING_OF_FIRE), 1);
  // Put back over the crater, as the throw is worked out from this offset: 22 * 0.894 + 8 is about
  // 27.7.
  v().x = m.x + 10, v().y = m.y - 5;
  mobj_update_all(0);
  EXPECT_LT(player_get_health(0), health);
  EXPECT_NEAR(v().vx, 22 * cosf(atan2f(-5, 10)) + 8, 1e-3);
  EXPECT_GE(v().inv, 50);
}

TEST_F(IndustrialHazards, DamagedRecordsRunWithoutAFaultAndSaveAgainAlike) {
  const f32 nan = nanf("");
  for (const i32 type : {TANK, SPIKE, TRACKED_SPIKE, TRACKED_SPIKE_HUSK, BARRIER, TOWER, TOWER_HUSK, CRATER}) {
    sandbox_add({.type = type, .health = INT32_MIN, .x = 100, .y = -800, .vx = 1e30f, .vy = -1e30f, .vz = -1e30f});
    sandbox_add({.type = type, .health = 3, .x = nan, .y = -800, .vx = nan, .vy = nan, .vz = nan, .r = nan});
    sandbox_add({.type = type, .health = INT32_MAX, .x = 100, .y = -900, .vx = 7, .vz = 1e30f, .r = 1e30f});
  }
  sandbox_run(1);
  // The extreme values go into records that have lived through one tick, and the load below must
  // accept a state that holds them.
  for (mobj_t& m : s_mobj) {
    if (m.state <= 0) continue;
    m.misc2 = INT32_MIN, m.misc3 = INT32_MAX, m.misc4 = 7000, m.misc5 = INT32_MIN, m.misc8 = INT32_MIN;
  }
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(60);
  const std::vector<u8> after = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(after));
  // Bytes are compared, so a NaN in a record equals itself here, which it would not do as a float.
  EXPECT_EQ(harness_state_bytes(), after);
}

TEST_F(IndustrialHazards, AnIndustrialSceneReplaysToOneHashAndSavesAgainToTheSameBytes) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  sandbox_add({.type = TANK, .health = 3, .x = -250, .y = -900});
  sandbox_add({.type = SPIKE, .health = 4, .x = 250, .y = -1300});
  sandbox_add({.type = TRACKED_SPIKE, .health = 3, .x = -300, .y = -1600, .vx = 300, .vy = -1600, .vz = 0.04f});
  sandbox_add({.type = BARRIER, .health = 5, .x = 0, .y = -2000, .r = 1});
  sandbox_add({.type = TOWER, .health = 6, .x = 400, .y = -1800, .vx = 1, .r = 1});
  sandbox_add({.type = CRATER, .y = -2600});
  for (u32 t = 0; t < 600; t += 12) {
    sandbox_at(t, [t] {
      // t is a multiple of 12, so t % 5 runs 0, 2, 4, 1, 3 and the shots go to x = -200, 0, 200,
      // -100 and 100 in turn.
      sandbox_shot(0, (f32)(t % 5) * 100 - 200, -1300, -60);
      for (i32 k = 0; k < 2; ++k) s_trovak[k].vy -= 2;
    });
  }
  sandbox_at(200, [] {
    // Looked up when the tick comes, since the crater's slot can change after it is added. A timer
    // of 3 passes below 0 on the fourth update, and the eruption begins there.
    const i32 c = find(CRATER);
    if (c >= 0) s_mobj[c].misc2 = 1, s_mobj[c].misc5 = 3;  // erupting mid-scene
  });
  replay_check(600, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
