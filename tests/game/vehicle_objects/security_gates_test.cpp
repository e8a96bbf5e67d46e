// The industrial stage's fortifications in the sandbox: the gate that opens
// on its group, the teleporter gate that comes at the stop line and leaves
// 120 frames after the last wall turret, the barrier that breaks once shot
// below 0, the buildings that send out soldiers and collapse, and the towers
// whose box is twice their sprite and that topple away from the road.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  GATE = 284,
  BARRIER = 285,
  BUILDING = 286,
  TOWER = 287,
  TELEPORTER = 381,
  REPORTER = 324,
  TRACKER = 325,
  INERT = 20,
  WALL_TURRET = 306,
  DEBRIS_ROCK = 35,
  DEBRIS_BUILDING = 369,
  POOR_GRELL = 275,
  KX_GRELL = 180,
};

class SecurityGates : public SandboxTest {
 protected:
  static trovak_t& v() { return s_trovak[0]; }
  // This is a reference into the shared slot array, not a copy, so reading it after sandbox_run
  // gives the object's new values.
  static const mobj_t& at(i32 slot) { return s_mobj[slot]; }
  // A group of one inert member; its reporter's slot, the member's in *member.
  static i32 group(i32* member) {
    const i32 reporter = sandbox_add({.type = REPORTER});
    *member = sandbox_add({.type = INERT, .x = 0, .y = -2000});
    // The tracker's x and y are no position here. They carry the two slot numbers as floats, so
    // the reporter and the member must both be added before it.
    sandbox_add({.type = TRACKER, .x = (f32)reporter, .y = (f32)*member});
    return reporter;
  }
  // The member destroyed by the players.
  static void destroy(i32 member) {
    // The group is told while the slot still holds its member; mobj_clear then empties it.
    mobj_group_notify(member);
    mobj_clear(member);
  }
};

TEST_F(SecurityGates, AGateOpensWhenItsGroupIsDone) {
  i32 member = -1;
  const i32 reporter = group(&member);
  // The gate finds its group through tr, which holds the reporter's slot as a float.
  const i32 gate = sandbox_add({.type = GATE, .health = 5, .x = 0, .y = -1500, .vx = 600, .vy = 300, .vz = 100, .r = 20, .tr = (f32)reporter});
  sandbox_run(30);
  EXPECT_TRUE(live(gate, GATE));
  // After a run sandbox_tick() is already the next frame's number, so tick - 1 selects the draws
  // of the last frame run.
  EXPECT_FALSE(sandbox_sprite_draws("backgrounds/metal_plate", sandbox_tick() - 1).empty());
  // With r 20 and vz 100, the four draws match the multiples of 20 below 100.
  EXPECT_EQ(sandbox_sprite_draws("blank_2", sandbox_tick() - 1).size(), 4u) << "plates at 20, 40, 60 and 80";
  destroy(member);
  sandbox_run(3);
  EXPECT_FALSE(live(gate, GATE));
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, DEBRIS_ROCK), 2);
}

TEST_F(SecurityGates, TheTeleporterGateComesAtTheStopLineAndLeaves120FramesAfterTheLastTurret) {
  i32 member = -1;
  const i32 reporter = group(&member);
  const i32 turret = sandbox_add({.type = WALL_TURRET, .x = 0, .y = -3000});
  // Ahead is towards smaller y, so this line lies 2000 in front of the vehicle. Setting it to the
  // vehicle's own y below counts as arriving without any driving.
  ss_y_stop = v().y - 2000;
  // Unlike the gate above, this one takes the reporter's slot in health. The group's member is
  // never destroyed in this test, so it is the turret's removal that sends the gate away.
  const i32 gate = sandbox_add({.type = TELEPORTER, .health = reporter, .x = 0, .y = -2500});
  sandbox_run(30);
  EXPECT_EQ(at(gate).state, 2);
  EXPECT_TRUE(sandbox_sprite_draws("entrance_05", sandbox_tick() - 1).empty()) << "invisible before the stop line";
  ss_y_stop = v().y;
  sandbox_run(70);
  EXPECT_EQ(at(gate).state, 4) << "arrived within a second";
  EXPECT_FALSE(sandbox_sprite_draws("entrance_05", sandbox_tick() - 1).empty());
  // 200 frames outlast the 120-frame wait, so a gate still in state 4 shows that the wait does not
  // run out while the turret stands.
  sandbox_run(200);
  EXPECT_EQ(at(gate).state, 4) << "a wall turret still stands";
  mobj_clear(turret);
  sandbox_run(120);
  EXPECT_TRUE(live(gate, TELEPORTER)) << "waiting its 120 frames";
  // The departure gets up to 120 further frames, and the loop ends on the first one that finds the
  // gate gone.
  for (i32 k = 0; k < 120 && live(gate, TELEPORTER); ++k) sandbox_run(1);
  EXPECT_FALSE(live(gate, TELEPORTER));
}

TEST_F(SecurityGates, ABarrierShotBelowZeroBreaksAsSoonAsAnyVehicleIsInPlay) {
  const i32 barrier = sandbox_add({.type = BARRIER, .health = 0, .x = 0, .y = -1500, .vx = 400, .vy = 200});
  v().x = 3000;  // far from it
  sandbox_run(1);
  // Clearing the last hit's owner means the 20 points can only be credited through the shot fired
  // below.
  ss_hit_owner = -1;
  const u32 score = player_get_level_score(0);
  sandbox_shot(0, 0, -1500, -100);
  sandbox_run(2);
  EXPECT_FALSE(live(barrier, BARRIER));
  EXPECT_EQ(player_get_level_score(0) - score, 20u);
  const i32 rocks = sandbox_count(sandbox_record().spawns, DEBRIS_ROCK);
  EXPECT_GE(rocks, 18);
  EXPECT_LE(rocks, 35);
}

TEST_F(SecurityGates, AVehicleDrivenIntoABarrierBreaksItAndIsTurnedBack) {
  const i32 barrier = sandbox_add({.type = BARRIER, .health = 5, .x = v().x, .y = v().y - 300, .vx = 400, .vy = 200});
  for (i32 k = 0; k < 200 && live(barrier, BARRIER); ++k) {
    // The speed is set again before each frame so that the drive goes on whatever the last frame
    // did to it. At 6 a frame, 300 units take about 50 frames, well inside the limit of 200.
    v().vy = -6;
    sandbox_run(1);
  }
  EXPECT_FALSE(live(barrier, BARRIER));
  EXPECT_GE(sandbox_count(sandbox_record().spawns, DEBRIS_ROCK), 18);
}

TEST_F(SecurityGates, BuildingsOfLookZeroSendSoldiersLookOneIsTwiceAsTallAndNeverDoes) {
  for (const i32 look : {0, 1}) {
    SCOPED_TRACE(look);
    // Entering again gives each look a fresh spawn record; otherwise look 0's soldiers would be
    // counted against look 1.
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 b = sandbox_add({.type = BUILDING, .health = 5, .x = 3000, .y = v().y - 2500, .vx = 300, .vy = 200, .r = (f32)look});
    sandbox_run(240);
    ASSERT_TRUE(live(b, BUILDING));
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, KX_GRELL) > 0, look == 0);
    const std::vector<sandbox_draw_t> d =
        sandbox_sprite_draws(look ? "props/office_1b" : "props/office_1", sandbox_tick() - 1);
    ASSERT_EQ(d.size(), 10u);
  }
}

TEST_F(SecurityGates, ABuildingShotBelowZeroCollapsesIntoDebrisAndGrells) {
  const i32 b = sandbox_add({.type = BUILDING, .health = 1, .x = 3000, .y = v().y - 800, .vx = 300, .vy = 200, .r = 1});
  // Breaking needs health below 0, so at one point a hit health goes 1, 0, -1 and the second shot
  // brings the building down.
  for (i32 k = 0; k < 2; ++k) {
    sandbox_shot(0, 3000, at(b).y, -100);
    sandbox_run(1);
  }
  EXPECT_FALSE(live(b, BUILDING));
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, POOR_GRELL), 5);
  const i32 pieces = sandbox_count(sandbox_record().spawns, DEBRIS_BUILDING);
  EXPECT_GE(pieces, 10);
  EXPECT_LE(pieces, 14);
}

TEST_F(SecurityGates, ATowerTakesTwiceItsSpriteAndTopplesAwayFromTheRoadFasterEachFrame) {
  // The rows meet at x 800: a tower at 799 turns by a positive angle, while one at exactly 800
  // already turns by a negative one.
  const struct {
    f32 x, sign;
  } rows[] = {{800, -1}, {1200, -1}, {799, 1}, {-600, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.x);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 t = sandbox_add({.type = TOWER, .health = 3, .x = r.x, .y = v().y - 1500});
    // The tower writes its own box into vx and vy during this frame; the call above leaves them
    // unset.
    sandbox_run(1);
    EXPECT_EQ(at(t).vx, 80) << "twice the 40 x 120 sprite";
    EXPECT_EQ(at(t).vy, 240);
    sandbox_shot(0, r.x, at(t).y, -100);
    sandbox_run(1);
    ASSERT_EQ(at(t).state, 3);
    // The expected turns are 0.01, 0.0101, 0.010201 and so on. Neighbouring steps differ by about
    // 0.0001, a hundred times the tolerance, so a constant speed would fail.
    f32 speed = 0.01f;
    for (i32 k = 0; k < 5; ++k) {
      const f32 before = at(t).r;
      sandbox_run(1);
      EXPECT_NEAR(at(t).r - before, r.sign * speed, 1e-6f) << "frame " << k;
      speed *= 1.01f;
    }
  }
}

TEST_F(SecurityGates, WithNoVehicleInPlayATowerIsNeverToppledByProximity) {
  const i32 t = sandbox_add({.type = TOWER, .health = 3, .x = 0, .y = -1000});
  // Every vehicle is taken out of play, since any one of them at the foot could topple the tower.
  for (trovak_t& k : s_trovak) k.active = 0;
  // The vehicle stands exactly on the tower in both halves of the test, so the active flag alone
  // makes the difference.
  v().x = 0, v().y = -1000, v().z = 0;
  for (i32 k = 0; k < 10; ++k) mobj_update_all(0);
  EXPECT_EQ(at(t).state, 2);
  v().active = 1;
  mobj_update_all(0);
  EXPECT_EQ(at(t).state, 3) << "a vehicle in play at its foot topples it";
}

TEST_F(SecurityGates, TheIndustrialSceneReplaysAndSavesToTheSameBytes) {
  i32 member = -1;
  const i32 reporter = group(&member);
  sandbox_add({.type = GATE, .health = 5, .x = 0, .y = -2500, .vx = 600, .vy = 300, .vz = 100, .r = 20, .tr = (f32)reporter});
  sandbox_add({.type = BUILDING, .health = 3, .x = 2500, .y = -1500, .vx = 300, .vy = 200});
  const i32 tower = sandbox_add({.type = TOWER, .health = 3, .x = 1500, .y = -1800});
  sandbox_run(2);
  // The hit sets the tower falling, so the state saved below catches the scene in motion.
  sandbox_shot(0, 1500, s_mobj[tower].y, -100);
  sandbox_run(10);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  // Saving again after the load must give identical bytes, which shows that what was saved
  // survives the round trip.
  EXPECT_EQ(harness_state_bytes(), bytes);
  const u32 t0 = sandbox_tick();
  // replay_check counts from 0 while sandbox_play gets sandbox ticks, so 0 to 120 becomes t0 to t0
  // + 120. t0 is captured by value and stays fixed as the tick moves on.
  replay_check(120, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
}

}  // namespace
