// Bunkers in the sandbox: a shot and a missile in one frame, a bunker shot
// down into its husk with its power-up landing as a ring and a gun bunker's
// grells, the sideways push, the wreck frame held within the model's frames,
// the ring respawner's timing, a bursting bunker's replay and damaged records.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  BLOCK = 50,
  EYE_HIT_RING = 59,
  RING = 66,
  BUNKER = 265,
  BARREL_DEBRIS = 266,
  POOR_GRELL = 275,
  RESPAWNER = 278,
  POWER_UP = 310,
  HUSK = 378,
};

// Up is negative z and ahead is smaller y throughout these tests. sandbox_walk steps the objects
// by one frame and sandbox_run plays a whole tick. at() gives a read-only view, so tests that
// alter a record write to s_mobj directly.
class Bunkers : public SandboxTest {
 protected:
  static trovak_t& v() { return s_trovak[0]; }
  static const mobj_t& at(i32 slot) { return s_mobj[slot]; }
  // A bunker well ahead and to the side of the vehicles.
  static i32 bunker(i32 health, f32 r = 0) {
    // With r at 1 the bunker releases three grells when it is shot down. Health 0 still stands and
    // only a value below it bursts, so bunker(0, 1) needs a single shot.
    return sandbox_add({.type = BUNKER, .health = health, .x = v().x + 1500, .y = v().y - 1500, .r = r});
  }
};

TEST_F(Bunkers, AShotAndAMissileInOneFrameCostElevenWithTwoHitRings) {
  const i32 b = bunker(20);
  sandbox_run(2);
  // The count is taken before the shots so that only the rings of the next tick enter the
  // difference.
  const i32 rings = sandbox_count(sandbox_record().spawns, EYE_HIT_RING);
  sandbox_shot(0, at(b).x, at(b).y, at(b).z - 135);
  // Both projectiles are placed before the one tick that follows, so the same update has to take
  // both: 20 - 9 = 11. A bunker that accepted one hit a frame would keep more health and show one
  // ring.
  sandbox_shot(23, at(b).x + 50, at(b).y, at(b).z - 135, b);
  sandbox_run(1);
  EXPECT_EQ(at(b).health, 9);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, EYE_HIT_RING) - rings, 2);
}

TEST_F(Bunkers, AGunBunkerShotBelowZeroBurstsIntoAHuskAndItsPowerUpLandsAsARing) {
  const i32 b = bunker(0, 1);
  sandbox_run(5);
  ASSERT_EQ(at(b).state, 2) << "health 0 still stands";
  // The block's slot is read while the bunker stands, because the check below needs it after this
  // record has turned into a husk.
  const i32 block = at(b).misc2;
  ASSERT_TRUE(live(block, BLOCK)) << "its body";
  sandbox_shot(0, at(b).x, at(b).y, at(b).z - 135);
  sandbox_run(1);
  EXPECT_EQ(at(b).state, 3);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, POOR_GRELL), 3);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, POWER_UP), 1);
  // The bursts come as a countdown passes 16, 8 and 0, which 20 ticks cover. The record changes
  // type in place, so b stays the right slot for the husk.
  sandbox_run(20);
  EXPECT_EQ(at(b).type, HUSK);
  EXPECT_GE(sandbox_count(sandbox_record().spawns, BARREL_DEBRIS), 3 * 2) << "bursts at 16, 8 and 0";
  EXPECT_FALSE(live(block, BLOCK)) << "its block went with the bursts";
  // The power-up appeared in the tick of the shot and lands in its 51st frame; 20 + 40 = 60 ticks
  // are enough for it.
  sandbox_run(40);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, RING), 1) << "the power-up landed";
  EXPECT_EQ(sandbox_live(POWER_UP), 0);
  const gltf_model_t* model = gltf_model_get(gltf_model_load("bunker", "Tesk/Murla"));
  ASSERT_NE(model, nullptr) << "the bunker model";
  i32 highest = 0;
  for (i32 k = 0; k < 200 && live(b, HUSK); ++k) {
    sandbox_run(1);
    // The slot is tested again after the tick, since a husk that has just ended leaves a misc3
    // that says nothing about its wreck.
    if (live(b, HUSK)) highest = std::max(highest, at(b).misc3);
  }
  EXPECT_GE(highest, 2) << "the wreck plays";
  // misc3 is one more than the frame shown: 1 is frame 0 and nframes is the last frame. That is
  // why 1 is subtracted on the left, and why a highest of 2 already proves that the wreck moved.
  EXPECT_LE(highest - 1, (i32)model->nframes - 1) << "the wreck frame stays within the model's frames";
}

TEST_F(Bunkers, AWreckFrameStaysWithinItsModelAndAMissingModelHoldsFrameZero) {
  const struct {
    const char* what;
    bool missing_model;
    i32 start;
  } rows[] = {{"a damaged frame far past the end", false, 1 << 30}, {"no model", true, 7}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 b = bunker(5);
    sandbox_walk(2);
    mobj_t& m = s_mobj[b];
    // The bunker has had two frames to set itself up, then is turned into a playing wreck by hand,
    // which lets misc3 start at a value that normal play would not reach.
    m.type = HUSK, m.state = 3, m.misc3 = r.start;
    // The bunker looks its model up by name; a model that did not load keeps an unusable entry of no frames.
    gltf_model_t* model = gltf_model_get(gltf_model_load("bunker", "Tesk/Murla"));
    ASSERT_NE(model, nullptr);
    const u32 frames = model->nframes;
    const u8 usable = model->usable;
    // This edits the shared model entry, not a copy. Keep anything that can return early, such as
    // an ASSERT, out of the lines up to the restore, or later tests would find a bunker model
    // without frames.
    if (r.missing_model) model->nframes = 0, model->usable = 0;
    sandbox_walk(4);
    // Without frames the wreck rests at 1, which is frame 0; otherwise it is held at nframes.
    const i32 last = r.missing_model ? 1 : (i32)frames;
    model->nframes = frames, model->usable = usable;
    EXPECT_EQ(m.misc3, last);
  }
}

TEST_F(Bunkers, ThePushSetsTheSidewaysSpeedOutrightWithinReach) {
  const struct {
    f32 dx;  // vehicle x - bunker x
    bool steer_left;
    f32 want_vx;
  } rows[] = {{100, false, 16}, {-100, false, -16}, {250, false, 3.90625f}, {100, true, -16}, {281.25f, false, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.dx);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 b = sandbox_add({.type = BUNKER, .health = 5, .x = v().x - r.dx, .y = v().y - 50});
    sandbox_walk(1);
    mobj_clear(at(b).misc2);  // the push alone, without its block's contact
    // The vehicle is put back in place after the set-up frame. Its speed of 1 tells setting from
    // adding: a push that was added would give 17, not 16.
    v().x = at(b).x + r.dx, v().y = at(b).y + 50, v().z = 0, v().vx = 1;
    player_get(0)->held_left_any = r.steer_left;
    sandbox_walk(1);
    player_get(0)->held_left_any = 0;
    EXPECT_FLOAT_EQ(v().vx, r.want_vx);
  }
}

// Fifty steps of 0.02 in single precision fall just short of 1: it lands in its 51st frame.
TEST_F(Bunkers, APowerUpLandsAsARingOfItsKindOnceItsFlightIsDone) {
  for (i32 kind = 0; kind <= 3; ++kind) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 p = sandbox_add({.type = POWER_UP, .health = kind, .x = 0, .y = -2000, .z = 0});
    sandbox_walk(50);
    ASSERT_TRUE(live(p, POWER_UP));
    sandbox_walk(1);
    EXPECT_FALSE(live(p, POWER_UP));
    i32 rings = 0;
    // The ring can take any slot, so the whole pool is searched. Its health carries the kind, as
    // the power-up's did.
    for (i32 s = 0; s < MOBJ_CAPACITY; ++s) rings += live(s, RING) && at(s).health == kind;
    EXPECT_EQ(rings, 1);
  }
}

TEST_F(Bunkers, TheRingRespawnerTriesAfter1191FramesThenEvery2701) {
  const struct {
    const char* what;
    f32 vehicle_dy;
    bool drops;
  } rows[] = {{"a vehicle level with it", 0, true}, {"a vehicle 100 away", 100, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 s = sandbox_add({.type = RESPAWNER, .x = v().x, .y = v().y - r.vehicle_dy});
    // After an attempt misc8 climbs from 0 to 2700 in 2700 frames and the next attempt falls on
    // the 2701st. The first wait gets to 2700 in only 1190 frames, so that count does not begin at
    // zero.
    sandbox_walk(1190);
    ASSERT_TRUE(live(s, RESPAWNER));
    EXPECT_EQ(at(s).misc8, 2700);
    sandbox_walk(1);
    EXPECT_EQ(at(s).misc8, 0) << "an attempt restarts the count";
    // misc3 is the slot of the dropped ring, or negative when the attempt dropped nothing.
    EXPECT_EQ(at(s).misc3 >= 0, r.drops);
    if (r.drops) {
      EXPECT_TRUE(live(at(s).misc3, RING));
      continue;
    }
    sandbox_walk(2700);
    EXPECT_EQ(at(s).misc8, 2700);
    sandbox_walk(1);
    EXPECT_EQ(at(s).misc8, 0);
  }
}

TEST_F(Bunkers, ABurstingBunkerReplaysAndSavesToTheSameBytes) {
  const i32 b = bunker(0, 1);
  const u32 t0 = sandbox_tick();
  // sandbox_at takes absolute ticks while replay_check counts from 0, hence t0 in both lambdas.
  // The shot is scheduled so that it is part of each replay, and it reads the bunker's position
  // when it fires.
  sandbox_at(t0 + 20, [b] { sandbox_shot(0, at(b).x, at(b).y, at(b).z - 135); });
  replay_check(160, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });

  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  const i32 c = bunker(0, 1);
  sandbox_run(3);
  sandbox_shot(0, at(c).x, at(c).y, at(c).z - 135);
  // Five ticks after the shot the burst countdown is still running, so the saved bytes hold a
  // bunker in the middle of it.
  sandbox_run(5);
  ASSERT_EQ(at(c).state, 3) << "bursting";
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(Bunkers, DamagedRecordsLoadAndRunWithoutAFault) {
  const i32 types[] = {BUNKER, HUSK, POWER_UP, RESPAWNER};
  const i32 words[] = {0, -1, 5000, 2999, 0x7FFFFFFF, (i32)0x80000000};
  const f32 floats[] = {0, -1, 1e9f, NAN, -INFINITY};
  i32 n = 0;
  for (i32 t : types) {
    // Six rounds use each word once in misc1 to misc4 and give each of the states 2, 3 and 4
    // twice. The five floats wrap round on the sixth.
    for (i32 k = 0; k < 6; ++k, ++n) {
      const i32 slot = sandbox_add({.type = t, .x = 0, .y = -1500});
      ASSERT_GE(slot, 0);
      mobj_t& m = s_mobj[slot];
      m.state = 2 + k % 3;
      m.misc1 = m.misc2 = m.misc3 = m.misc4 = words[k];
      m.misc5 = m.misc6 = m.misc7 = m.misc8 = words[(k + n) % 6];
      m.fmisc1 = m.fmisc2 = m.fmisc3 = floats[k % 5];
      m.tx = m.ty = m.tr = floats[(k + 1) % 5];
      m.health = words[(k + 2) % 6];
    }
  }
  // The damaged records go through a save and a load before they run, so both paths meet them. No
  // values are checked afterwards: the test passes if the 120 ticks finish.
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(120);
  SUCCEED();
}

}  // namespace
