// Wall turrets, generators, metal debris and drillbits in the sandbox: shots
// to down a turret by player count, its aim at a pink vehicle, the laser
// burst only at a ready vehicle, a turret beyond the view doing nothing, a
// generator driven into and one of no size, the debris' lifetimes, the
// drillbit's block slot, a scene's replay and damaged records.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

// Type numbers of the records in the object pool, used both to place a record and to look for what
// it spawns.
enum : i32 {
  INERT = 20,
  BLOCK = 50,
  DEBRIS_CRYSTAL = 36,
  RING = 66,
  TURRET_SHOT_2 = 187,
  TURRET_SHOT_3 = 190,
  BARREL_DEBRIS = 266,
  WALL_TURRET = 306,
  GENERATOR = 307,
  HOT_METAL = 308,
  CARRIER_METAL = 309,
  DRILLBIT = 340,
};

// Both accessors return references into the global arrays, so a value read after a frame is the
// new one. Only the vehicle can be written through them.
class WallTurrets : public SandboxTest {
 protected:
  static trovak_t& v() { return s_trovak[0]; }
  static const mobj_t& at(i32 slot) { return s_mobj[slot]; }
  // The first live record of `type`, -1 none.
  static i32 first_of(i32 type) {
    // The scan starts at slot 0, so with several matches it gives the lowest slot, not the
    // earliest spawned.
    for (i32 s = 0; s < MOBJ_CAPACITY; ++s)
      if (live(s, type)) return s;
    return -1;
  }
};

TEST_F(WallTurrets, ItTakesTwoShotsWithOnePlayerAndSevenWithSix) {
  const struct {
    i32 players, shots;
  } rows[] = {{1, 2}, {6, 7}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.players);
    sandbox_scene_t scene;
    scene.vehicles = r.players;
    ASSERT_TRUE(sandbox_enter(scene));
    s_player_count = (u32)r.players;
    // A period of 1000 in vz keeps the turret's aimed fire out of the few frames the shots take.
    // Its health is 1 in both rows, so the differing shot counts come from the number of players.
    const i32 t = sandbox_add({.type = WALL_TURRET, .health = 1, .x = v().x + 800, .y = v().y - 1000, .z = -300,
                               .vz = 1000});
    sandbox_run(1);
    // Read after the turret's first frame and before any shot, so the difference below is what
    // downing it earned: 100 in total, whether that took two shots or seven.
    const u32 score = player_get_level_score(0);
    i32 shots = 0;
    // The limit of 20 ends the loop if the turret never falls; the shot count then fails the test
    // instead of hanging it.
    while (live(t, WALL_TURRET) && shots < 20) {
      sandbox_shot(0, at(t).x, at(t).y, at(t).z);
      sandbox_run(1);
      ++shots;
    }
    // The count is a global, so it is put back before the next row enters its scene.
    s_player_count = 0;
    EXPECT_EQ(shots, r.shots);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, HOT_METAL), 5);
    EXPECT_EQ(player_get_level_score(0) - score, 100u);
  }
}

TEST_F(WallTurrets, TheAimedShotAimsHigherAtAPinkVehicle) {
  const struct {
    i32 colour;
    f32 lo, hi;  // aim height less the vehicle's
  } rows[] = {{0, 0, 0}, {3, -130, -110}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.colour);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    v().type = r.colour;
    sandbox_add({.type = WALL_TURRET, .health = 5, .x = 0, .y = v().y - 1000, .z = -300, .vz = 1});
    sandbox_walk(1);
    const i32 shot = first_of(TURRET_SHOT_2);
    ASSERT_GE(shot, 0) << "a period of 1 fires in its first frame";
    // The shot carries its aim point in vx, vy and vz. The vehicle's height is truncated as the
    // aim is, so colour 0 must match exactly. Height is negative above the track: for a vehicle at
    // 0, a pink one is aimed at between -130 and -110.
    const f32 dz = at(shot).vz - (f32)(i32)v().z;
    EXPECT_GE(dz, r.lo);
    EXPECT_LE(dz, r.hi);
    // The sideways scatter includes -20 but not +20: a vehicle at x 0 is aimed at from -20 up to
    // just under 20.
    EXPECT_GE(at(shot).vx, (f32)((i32)v().x - 20));
    EXPECT_LT(at(shot).vx, (f32)((i32)v().x + 20));
    EXPECT_EQ(at(shot).vy, (f32)((i32)v().y + 100));
  }
}

TEST_F(WallTurrets, TheLaserBurstFiresOnlyAtAReadyVehicle) {
  const struct {
    const char* what;
    i32 respawn;
    i32 shots;
  } rows[] = {{"a ready vehicle: a burst of three", 0, 3}, {"a respawning one: none", 100, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    v().respawn = r.respawn;
    // The period of 5000 outlasts the 200 frames, leaving the laser burst as the fire under test.
    const i32 t = sandbox_add({.type = WALL_TURRET, .health = 5, .x = 0, .y = v().y - 1000, .z = -300, .vz = 5000});
    sandbox_walk(200);
    EXPECT_EQ(sandbox_live(TURRET_SHOT_3), r.shots);
    // With a burst the counter starts over at 195 and reads 5 after 200 frames. With no vehicle
    // ready it passes 195 without starting over and reads 200.
    EXPECT_EQ(at(t).misc6, r.shots == 3 ? 200 - 195 : 200) << "the cycle counts on";
    v().respawn = 0;
  }
}

TEST_F(WallTurrets, ATurretBeyondTheViewDoesNothingNotEvenASlotMove) {
  // The filler is added first and cleared once the turret is in, which leaves a free slot for the
  // turret to move to. Had it moved, the check on its old slot would fail.
  const i32 filler = sandbox_add({.type = INERT, .y = -100});
  const i32 t = sandbox_add({.type = WALL_TURRET, .health = 5, .y = s_mcam[0].y - ss_draw_distance - 10});
  mobj_clear(filler);
  sandbox_walk(3);
  EXPECT_TRUE(live(t, WALL_TURRET));
  EXPECT_EQ(at(t).misc7, 0) << "no frame of its aimed fire counted";
}

TEST_F(WallTurrets, AGeneratorDrivenIntoIsWreckedAndThrowsItsRing) {
  sandbox_run(2);
  const i32 g = sandbox_add({.type = GENERATOR, .health = 5, .x = v().x, .y = v().y - 200, .vx = 100, .vy = 100,
                             .r = 1});
  for (i32 i = 0; i < 60 && live(g, GENERATOR); ++i) {
    // Set again before every frame, so the vehicle keeps heading up the track (towards lower y)
    // whatever its own update does to its speed.
    v().vy = -6;
    sandbox_run(1);
  }
  EXPECT_FALSE(live(g, GENERATOR));
  // These counts come from the record of spawns, so pieces that have already left the pool still
  // count.
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, RING), 1);
  EXPECT_GE(sandbox_count(sandbox_record().spawns, BARREL_DEBRIS), 18);
}

TEST_F(WallTurrets, AGeneratorOfNoSizeStillMeetsAVehicleThirtyToEachSide) {
  const struct {
    f32 dx;
    bool wrecked;
  } rows[] = {{0, true}, {-30, true}, {31, false}};
  // dx is the vehicle's x minus the generator's, so the -30 row puts the generator 30 to the
  // vehicle's right. That row still touches, while 31 does not.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.dx);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 g = sandbox_add({.type = GENERATOR, .health = 5, .x = v().x - r.dx, .y = v().y, .vx = 100, .vy = 100});
    v().z = 0;
    sandbox_walk(1);
    EXPECT_EQ(at(g).vx, 0) << "r 0 gives no size";
    EXPECT_EQ(!live(g, GENERATOR), r.wrecked);
  }
}

TEST_F(WallTurrets, MetalDebrisLifetimes) {
  // An inactive vehicle keeps out of the debris' way, so only speed, age and bounces can end it.
  v().active = 0;
  const f32 y = s_mcam[0].y - 2000;
  const i32 slow = sandbox_add({.type = HOT_METAL, .y = y, .z = -100, .vy = 0.2f});
  sandbox_walk(1);
  EXPECT_FALSE(live(slow, HOT_METAL)) << "slower than 0.5 along the track";

  // At speed 1 it is above the 0.5 limit, so age alone ends it: it lives through 240 walks and
  // goes on the 241st.
  const i32 hot = sandbox_add({.type = HOT_METAL, .y = y, .z = -100, .vy = 1});
  sandbox_walk(240);
  EXPECT_TRUE(live(hot, HOT_METAL)) << "bouncing on";
  sandbox_walk(1);
  EXPECT_FALSE(live(hot, HOT_METAL)) << "240 frames old";

  const i32 carrier = sandbox_add({.type = CARRIER_METAL, .y = y, .z = -100, .vy = 1});
  i32 bounces = 0;
  f32 last_vz = 0;
  for (i32 k = 0; k < 240 && live(carrier, CARRIER_METAL); ++k) {
    last_vz = at(carrier).vz;
    sandbox_walk(1);
    // Positive vz is downwards, so a bounce is a change from positive to negative in a piece that
    // is still live. A piece removed as it lands is not counted, hence the 0 expected below.
    bounces += live(carrier, CARRIER_METAL) && at(carrier).vz < 0 && last_vz > 0;
  }
  EXPECT_FALSE(live(carrier, CARRIER_METAL)) << "it ends on a gentle bounce";
  EXPECT_EQ(bounces, 0) << "its first one";
}

TEST_F(WallTurrets, ADrillbitKeepsToItsOwnBlock) {
  const struct {
    const char* what;
    i32 block;  // -2: a real block, -3: a record of another type
    bool removed;
  } rows[] = {{"negative", -1, true}, {"past the pool", 5000, true}, {"a foreign record", -3, false},
              {"its block", -2, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    i32 target = r.block;
    if (r.block == -2)
      target = sandbox_add({.type = BLOCK, .health = 24, .x = 0, .y = v().y - 1500, .vx = 300, .vy = 60, .vz = 400});
    if (r.block == -3) target = sandbox_add({.type = INERT, .x = 0, .y = v().y - 1500});
    // The range check comes before the read because the rows with -1 and 5000 name no slot in the
    // pool.
    const mobj_t before = target >= 0 && target < MOBJ_CAPACITY ? at(target) : mobj_t{};
    const i32 d = sandbox_add({.type = DRILLBIT, .health = target});
    sandbox_walk(60);
    EXPECT_EQ(!live(d, DRILLBIT), r.removed);
    if (r.block == -3) {
      // The whole record is compared, so a drill that wrote to any field of a record that is not a
      // block would show here.
      EXPECT_EQ(memcmp(&at(target), &before, sizeof(mobj_t)), 0) << "untouched";
    }
    if (r.block == -2) {
      EXPECT_EQ(at(target).misc2, 1) << "its platform drawn by the drill";
      EXPECT_GT(sandbox_live(DEBRIS_CRYSTAL), 0) << "chips";
    }
  }
}

TEST_F(WallTurrets, ATurretAndGeneratorSceneReplaysAndSavesToTheSameBytes) {
  sandbox_add({.type = WALL_TURRET, .health = 3, .x = v().x + 800, .y = v().y - 1000, .z = -300, .vz = 40});
  const i32 g = sandbox_add({.type = GENERATOR, .health = 2, .x = v().x - 600, .y = v().y - 1200, .vx = 100, .vy = 100,
                             .r = 1});
  sandbox_add({.type = CARRIER_METAL, .x = 300, .y = v().y - 900, .z = -100, .vy = 1});
  const i32 block = sandbox_add({.type = BLOCK, .health = 24, .x = 0, .y = v().y - 1500, .vx = 300, .vy = 60, .vz = 400});
  sandbox_add({.type = DRILLBIT, .health = block});
  const u32 t0 = sandbox_tick();
  // Four shots on successive ticks, 30 to 33 after the start, at a generator of health 2. The
  // lambda keeps the slot and reads the position when it runs, so a replayed shot aims at where
  // the generator is then.
  for (u32 k = 0; k < 4; ++k)
    sandbox_at(t0 + 30 + k, [g] { sandbox_shot(0, at(g).x, at(g).y, at(g).z - 100); });
  replay_check(200, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(WallTurrets, DamagedRecordsLoadAndRunWithoutAFault) {
  const i32 types[] = {WALL_TURRET, GENERATOR, HOT_METAL, CARRIER_METAL, DRILLBIT};
  const i32 words[] = {0, -1, 5000, 2999, 0x7FFFFFFF, (i32)0x80000000};
  const f32 floats[] = {0, -1, 1e9f, NAN, -INFINITY};
  // Its slot goes into a drillbit's health below, the field by which a drill names its block.
  const i32 huge = sandbox_add({.type = BLOCK, .health = 24, .x = 0, .y = v().y - 1500, .vx = 1e9f, .vy = 60, .vz = 1e9f});
  i32 n = 0;
  for (i32 t : types) {
    // Each k picks a different mix from the tables. For k = 1 the state is 3, misc1 to misc4 are
    // -1, misc5 to misc8 are 5000, the fmisc fields are -1, the sizes and speeds are 1e9 and
    // health is 2999.
    for (i32 k = 0; k < 6; ++k, ++n) {
      const i32 slot = sandbox_add({.type = t, .x = 0, .y = -1500});
      ASSERT_GE(slot, 0);
      mobj_t& m = s_mobj[slot];
      m.state = 2 + k % 3;
      m.misc1 = m.misc2 = m.misc3 = m.misc4 = words[k];
      m.misc5 = m.misc6 = m.misc7 = m.misc8 = words[(k + n) % 6];
      m.fmisc1 = m.fmisc2 = m.fmisc3 = floats[k % 5];
      m.r = m.vx = m.vy = m.vz = m.tr = floats[(k + 1) % 5];
      m.health = t == DRILLBIT && k == 0 ? huge : words[(k + 2) % 6];  // one drillbit under a block of huge length
    }
  }
  // The damaged records go through a save and a load before they run, so loading has to accept
  // them too. Reaching the end of the 120 frames is the whole test; no resulting value is checked.
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(120);
  SUCCEED();
}

}  // namespace
