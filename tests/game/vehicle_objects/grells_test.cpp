// Rocket grells, their rockets and the tank grells in the sandbox: the
// firing frames and targets, the small rocket that only bursts and the big
// one that strikes what it touches, the big grell knocked flying, the cap of
// four big rockets a player, rockets shot down, a tank grell's hatch cycle
// on a placed carrier with its bomb (a hit, a jump over it, no target), and
// damaged records and a scene's replay.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include <stdint.h>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

// Plants grells, rockets, bombs and carriers straight into the object table, steps the sandbox and
// reads the outcome from the same global table, the players' health and scores, and live counts by
// type. The fields given at creation act as parameters whose meaning depends on the type: for tank
// grells and big grells, health names the slot they ride on, and for rockets, vx, vy and vz are
// the point they fly to. Tests that need a second clean start enter a new scene, which also frees
// the slots used before. The last two tests turn from behaviour to state: they save, load and save
// again and compare the bytes.
enum : i32 {
  CAR_GRELL = 5,
  TANK = 148,
  TANK_GRELL = 149,
  BOMB = 150,
  RPG_GRELL = 151,
  BIG_RPG_GRELL = 152,
  MISSILE = 153,
  BIG_MISSILE = 154,
  CRYSTAL_CARRIER = 216,
  RING_OF_FIRE = 262,
  TROVAK_HIT = 344,
};

class Grells : public SandboxTest {
 protected:
  // Hands out a reference, so v().x = 3000 moves the machine itself; without an argument it is
  // slot 0.
  static trovak_t& v(i32 k = 0) { return s_trovak[k]; }
};

TEST_F(Grells, ARocketGrellFiresOnItsFramesAtAVehicleAndCannotBeShot) {
  const i32 slot = sandbox_add({.type = RPG_GRELL, .x = 400, .y = v().y - 1500, .r = 1});
  u32 fired = 0;
  // 45 walks cover the whole 40-frame period, so a firing frame must fall among them whatever slot
  // the grell got.
  for (i32 i = 0; i < 45 && fired == 0; ++i) {
    sandbox_walk(1);
    if (find(MISSILE) >= 0) fired = s_game.frame;
  }
  ASSERT_NE(fired, 0u);
  // The frame is read after the walk, hence the minus one. In slot 3 the phase is 357 * 3 = 1071,
  // so a rocket first seen at frame 10 gives 9 + 1071 = 1080, a multiple of 40.
  EXPECT_EQ((fired - 1 + 357u * (u32)slot) % 40, 0u) << "on the frames of its slot's phase";
  const mobj_t& m = s_mobj[find(MISSILE)];
  EXPECT_FLOAT_EQ(m.vx, v().x);
  EXPECT_FLOAT_EQ(m.vy, v().y);
  EXPECT_FLOAT_EQ(m.x, 400 + 20 - 1);
  // Out of the leader's range it only stands, and shots pass through it.
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  const i32 quiet = sandbox_add({.type = RPG_GRELL, .x = 400, .y = v().y - 100, .r = 1});
  // Again longer than one period, so a missing rocket cannot be put down to the phase; a shot goes
  // in before each walk, so the grell is under fire throughout.
  for (i32 i = 0; i < 45; ++i) {
    sandbox_shot(0, 400, v().y - 100, -43);
    sandbox_walk(1);
  }
  EXPECT_TRUE(live(quiet, RPG_GRELL));
  EXPECT_EQ(sandbox_live(MISSILE), 0);
  EXPECT_EQ(player_get_level_score(0), 0u);
}

TEST_F(Grells, ASmallRocketOnlyBurstsAtItsEndAndABigOneStrikesTheVehicleItTouches) {
  const f32 health = player_get_health(0);
  sandbox_add({.type = MISSILE, .x = v().x, .y = v().y - 600, .z = -100, .vx = v().x, .vy = v().y, .vz = 0});
  for (i32 i = 0; i < 200 && sandbox_live(MISSILE) > 0; ++i) sandbox_walk(1);
  EXPECT_EQ(sandbox_live(MISSILE), 0);
  EXPECT_EQ(player_get_health(0), health) << "its bursts harm, never the rocket itself";
  EXPECT_EQ(sandbox_live(TROVAK_HIT), 0);

  // Same start and same target as the small rocket, which leaves the type as the one difference
  // between the two outcomes.
  sandbox_add({.type = BIG_MISSILE, .x = v().x, .y = v().y - 600, .z = -100, .vx = v().x, .vy = v().y, .vz = 0});
  for (i32 i = 0; i < 200 && sandbox_live(BIG_MISSILE) > 0; ++i) sandbox_walk(1);
  EXPECT_EQ(sandbox_live(BIG_MISSILE), 0);
  EXPECT_EQ(sandbox_live(TROVAK_HIT), 1) << "the vehicle's hit";
  EXPECT_GE(sandbox_live(RING_OF_FIRE), 1);
}

TEST_F(Grells, ARocketShotDownPays150) {
  // Moves the machine far off the rocket's line at x = 0, so that the burst comes from the shot
  // and not from a vehicle.
  v().x = 3000;
  const i32 slot = sandbox_add({.type = MISSILE, .x = 0, .y = -1500, .z = -100, .vx = 0, .vy = -1000, .vz = 0});
  // The control point and the progress along the curve are not given at creation, so they are read
  // only after a first walk.
  sandbox_walk(1);
  const mobj_t& m = s_mobj[slot];
  // The rocket's place has to be worked out: x, y, z stay at the start of a quadratic curve, tx,
  // ty, tz are its control point and vx, vy, vz its end. At t = 0.5 the weights are 0.25, 0.5 and
  // 0.25, so y is -375 - 250 + ty / 2.
  const f32 t = m.fmisc2, u = 1 - t;
  const f32 px = u * u * m.x + 2 * u * t * m.tx + t * t * m.vx, py = u * u * m.y + 2 * u * t * m.ty + t * t * m.vy;
  const f32 pz = u * u * m.z + 2 * u * t * m.tz + t * t * m.vz;
  sandbox_shot(0, px, py, pz);
  sandbox_walk(1);
  EXPECT_FALSE(live(slot, MISSILE));
  EXPECT_EQ(player_get_level_score(0), 150u);
  EXPECT_EQ(sandbox_live(RING_OF_FIRE), 1);
}

TEST_F(Grells, TheBigGrellIsKnockedFlyingByOneShotOrAtOnceWhenItsTankIsGone) {
  struct row_t {
    const char* what;
    i32 health;
    bool tank_in_slot;
    // Tells whether a shot is fired at the grell before the walk.
    bool shot;
    bool knocked;
    u32 points;
  } rows[] = {
      {"alone, shot", -1, false, true, true, 150},
      {"alone, not shot", -1, false, false, false, 0},
      {"on a live tank, shot", 0, true, true, true, 150},
      {"on slot 0 without a tank: at once", 0, false, false, true, 0},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh scene for each row sets the score back and frees slot 0, which the rows with health
    // 0 refer to.
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    v().x = 3000;
    if (r.tank_in_slot) {
      // The slot matters here: the grell's health of 0 finds this tank only if it landed in slot
      // 0.
      ASSERT_EQ(sandbox_add({.type = TANK, .health = 9, .x = -600, .y = -1200}), 0);
    }
    const i32 slot = sandbox_add({.type = BIG_RPG_GRELL, .health = r.health, .x = 0, .y = -1200, .r = 1});
    if (r.shot) sandbox_shot(0, 0, -1200, -73.5f);
    sandbox_walk(1);
    EXPECT_EQ(s_mobj[slot].misc3, r.knocked ? 1 : 0);
    EXPECT_EQ(player_get_level_score(0), r.points);
  }
  // The flight and the twelve death frames, then the end.
  const i32 slot = find(BIG_RPG_GRELL);
  ASSERT_GE(slot, 0);
  const f32 y = s_mobj[slot].y;
  // 144 is 12 * 12, counted from after the knocking walk; the single walk further down is the one
  // that ends it.
  sandbox_walk(144);
  EXPECT_TRUE(live(slot, BIG_RPG_GRELL)) << "twelve frames of twelve";
  EXPECT_LT(s_mobj[slot].y, y);
  // Up is negative z, so a value of at most 0 means it has not sunk below the ground.
  EXPECT_LE(s_mobj[slot].z, 0) << "it bounces off the ground";
  sandbox_walk(1);
  EXPECT_FALSE(live(slot, BIG_RPG_GRELL));
}

TEST_F(Grells, SixPlayersHaveAtMostTwentyFourBigRocketsInTheAir) {
  sandbox_scene_t scene;
  scene.vehicles = 6;
  ASSERT_TRUE(sandbox_enter(scene));
  s_player_count = 6;  // the slots drop-in joining would have handed out
  // Forty launchers against a cap of 6 * 4 = 24, so the cap and not a lack of grells limits the
  // count.
  for (i32 i = 0; i < 40; ++i) {
    sandbox_add({.type = BIG_RPG_GRELL, .health = -1, .x = -800 + 40 * (f32)i, .y = v().y - 2000, .r = 1});
  }
  i32 most = 0;
  for (i32 i = 0; i < 300; ++i) {
    sandbox_walk(1);
    // Keeps the peak over all frames, since an excess could be gone again by the last one.
    most = std::max(most, sandbox_live(BIG_MISSILE));
  }
  // The lower bound keeps the test from passing when hardly any rockets are fired.
  EXPECT_GE(most, 20);
  EXPECT_LE(most, 24 + 4) << "the count of the previous frame caps it: a frame may add a few over";
  s_player_count = 0;
}

TEST_F(Grells, ATankGrellOnAPlacedCarrierClimbsOutAndThrowsABombThatHurtsOrPaysAJump) {
  struct row_t {
    const char* what;
    f32 jump;  // the companion's jump offset
    bool hurt;
    u32 points;
  } rows[] = {{"on the ground: hurt", 0, true, 0}, {"jumping over it: 100 points", -200, false, 100}};
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 carrier = sandbox_add({.type = CRYSTAL_CARRIER, .x = v().x, .y = v().y - 900});
    // Health carries the carrier's slot, which is why the carrier has to be added first.
    sandbox_add({.type = TANK_GRELL, .health = carrier});
    const f32 health = player_get_health(0);
    i32 bomb = -1;
    // Stops at the first bomb, so that it is still in flight when the scene is cleared around it
    // and the jump is set.
    for (i32 i = 0; i < 400 && bomb < 0; ++i) {
      sandbox_walk(1);
      bomb = find(BOMB);
    }
    ASSERT_GE(bomb, 0) << "thrown on the battle machines' stage";
    // The carrier is a live convoy carrier with a life of its own, and the
    // grell throws again: both go, so only this bomb meets the machine.
    mobj_clear(carrier);
    for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
      if (live(k, TANK_GRELL) || (k != bomb && live(k, BOMB))) mobj_clear(k);
    }
    // Set only once the bomb is out; a negative offset lifts the companion, so -200 is a jump and
    // 0 leaves it on the ground.
    s_trovak[6].y_offset = r.jump;
    for (i32 i = 0; i < 100 && live(bomb, BOMB); ++i) sandbox_walk(1);
    EXPECT_FALSE(live(bomb, BOMB));
    EXPECT_EQ(player_get_health(0) < health, r.hurt);
    EXPECT_EQ(player_get_level_score(0), r.points);
    s_trovak[6].y_offset = 0;
  }
}

TEST_F(Grells, ABombThatFindsNoVehicleIsRemovedAtOnceAndAGrellWithoutItsCarrierEnds) {
  v().x = 90000;  // outside every track limit
  ss_xlimit_min = -500, ss_xlimit_max = 500;
  const i32 bomb = sandbox_add({.type = BOMB, .x = 0, .y = -1000});
  sandbox_walk(1);
  EXPECT_FALSE(live(bomb, BOMB));
  // Two carriers that do not exist: a slot nothing was added to, and a number below the first
  // slot.
  const i32 grell = sandbox_add({.type = TANK_GRELL, .health = 2999});
  const i32 astray = sandbox_add({.type = TANK_GRELL, .health = -7});
  sandbox_walk(1);
  EXPECT_FALSE(live(grell, TANK_GRELL));
  EXPECT_FALSE(live(astray, TANK_GRELL));
}

TEST_F(Grells, OnAConvoyStageTheGrellStaysDownUntilTwoCarriersAreDestroyedAndIsThrownOffABreakingCarrier) {
  sandbox_scene_t scene;
  scene.player_type = 0;
  ASSERT_TRUE(sandbox_enter(scene));
  ss_player_type = 0;
  const i32 carrier = sandbox_add({.type = CRYSTAL_CARRIER, .x = 0, .y = v().y - 500});
  const i32 grell = sandbox_add({.type = TANK_GRELL, .health = carrier});
  // Well past the 400 walks within which the grell of the battle stage must have thrown, so no
  // bomb here means it is held down rather than slow.
  sandbox_walk(600);
  EXPECT_EQ(sandbox_live(BOMB), 0);
  EXPECT_EQ(s_mobj[grell].misc2, 0) << "held down with no manager (progress 0)";
  s_mobj[carrier].misc2 = 1;  // the carrier breaks up
  sandbox_walk(1);
  EXPECT_FALSE(live(grell, TANK_GRELL));
  EXPECT_GE(sandbox_live(CAR_GRELL), 1) << "thrown off (the carrier's own break-up may throw out more)";
}

TEST_F(Grells, DamagedRecordsRunWithoutAFaultAndSaveAgainAlike) {
  const f32 nan = nanf("");
  // Three records a type: huge but finite numbers with the lowest integer as slot, NaN in the
  // floats with an unused slot, and slot 0 with an oversized r.
  for (const i32 type : {TANK_GRELL, BOMB, RPG_GRELL, BIG_RPG_GRELL, MISSILE, BIG_MISSILE}) {
    sandbox_add({.type = type, .health = INT32_MIN, .x = 100, .y = -800, .vx = 1e30f, .vy = -1e30f, .vz = -1e30f});
    sandbox_add({.type = type, .health = 2999, .x = nan, .y = -800, .vx = nan, .vy = nan, .vz = nan, .r = nan});
    sandbox_add({.type = type, .health = 0, .x = 100, .y = -900, .vz = 1e30f, .r = 1e30f});
  }
  sandbox_add({.type = CRYSTAL_CARRIER, .y = -700});
  sandbox_walk(1);
  // Comes after a walk, so it also overwrites what the objects set up for themselves in their
  // first frame. Free slots and the carrier are left alone.
  for (mobj_t& m : s_mobj) {
    if (m.state <= 0 || m.type == CRYSTAL_CARRIER) continue;
    m.misc2 = INT32_MIN, m.misc5 = INT32_MAX, m.misc6 = INT32_MIN, m.misc8 = 7, m.fmisc2 = -1e30f, m.fmisc3 = nan;
  }
  // Names slot 0 as the crystal manager although no manager was added.
  ss_crystal_manager_slot = 0;
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(60);
  // The comparison covers the state after the 60 frames and works on bytes, because a NaN never
  // equals itself as a float.
  const std::vector<u8> after = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(after));
  EXPECT_EQ(harness_state_bytes(), after);
}

TEST_F(Grells, AGrellSceneReplaysToOneHashAndSavesAgainToTheSameBytes) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  const i32 carrier = sandbox_add({.type = CRYSTAL_CARRIER, .x = 0, .y = v().y - 700});
  sandbox_add({.type = TANK_GRELL, .health = carrier});
  sandbox_add({.type = RPG_GRELL, .x = 500, .y = v().y - 1600, .r = 1});
  sandbox_add({.type = BIG_RPG_GRELL, .health = -1, .x = -500, .y = v().y - 2000, .r = 1});
  for (u32 t = 0; t < 600; t += 30) {
    // Captures by value because the call runs later, when the loop's t is gone. The leader's place
    // is read at that tick, so the shots follow it: at t = 30, 30 % 7 = 2 puts the shot 1600
    // ahead.
    sandbox_at(t, [t, carrier] {
      sandbox_shot(0, -500, s_trovak[0].y - 1700 + (f32)(t % 7) * 50, -73);
      s_mobj[carrier].y = s_trovak[0].y - 700;  // the carrier keeps ahead
    });
  }
  replay_check(600, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
