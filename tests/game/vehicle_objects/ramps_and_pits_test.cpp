// Ramps, pits, checkpoints and the shoot marker in the sandbox: one table of
// ramp contacts run through the object loop on a vehicle placed around a
// ramp, vehicles driven up a ramp and into a pit through the running mode,
// the bike ramp's launch, bonus ring and sleep, the pit's scenery cut and its
// copies after a load, three fallen players put back at a checkpoint, the
// guards on lengths and spacings a script or a stream may leave at zero, and
// the course's replay.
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
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 { RAMP = 54, PIT = 55, BIKE_RAMP = 57, BONUS_RING = 58, SHOOT_MARKER = 83, CHECKPOINT = 84, DECAL = 101 };

class RampsAndPits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  static trovak_t& v(i32 k = 0) { return s_trovak[k]; }
  // Vehicle k moved from (px, py) to (x, y) this frame at height z with vertical speed mj.
  static void place(f32 px, f32 py, f32 x, f32 y, f32 z, f32 mj, i32 k = 0) {
    trovak_t& t = v(k);
    t.prev_x = px, t.prev_y = py, t.x = x, t.y = y, t.z = z, t.mj = mj;
    t.y_offset = 0, t.on_block = 0, t.comp = 0, t.floor_z = 0, t.fmisc1 = 0;
  }
  // Scaled sprites one walk of the object loop draws.
  static i32 drawn_by_loop() {
    ss_msprite_drawn = 0;
    mobj_update_all(0);
    return ss_msprite_drawn;
  }
};

// The ramp of the table: centred at x 0, 100 wide, its low edge at y -600 on
// the ground, 200 long and rising 100, so its surface is 50 up at y -700.
TEST_F(RampsAndPits, ContactsOfARampWithAVehicle) {
  struct row_t {
    const char* what;
    f32 px, py, x, y, z, mj;
    f32 want_x, want_y, want_z, want_floor;
    u8 on_block;
    i32 comp;  // 7 once a hard landing was reported
  } rows[] = {
      {"climbing from the low edge: lifted onto the slope", 0, -595, 0, -605, 0, 0, 0, -605, -2.5f, -2.5f, 1, 0},
      {"driven along to where the slope is 90 up: back to its previous y", 0, -590, 0, -780, 0, 0, 0, -590, 0, 0, 1, 0},
      {"moved sideways to where the slope is 90 up: back to its previous x", -80, -780, -40, -780, 0, 0, -80, -780, 0, 0,
       1, 0},
      {"landing hard on the slope: stands on it, the impact reported", 0, -700, 0, -700, -48, 4, 0, -700, -50, -50, 1,
       7},
      {"landing gently: stands, no report", 0, -700, 0, -700, -48, 2, 0, -700, -50, -50, 1, 0},
      {"in the air over the slope: only its floor lowered", 0, -700, 0, -700, -80, 0, 0, -700, -80, -50, 0, 0},
      {"beside the ramp: untouched", 90, -700, 90, -700, 0, 0, 90, -700, 0, 0, 0, 0},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    sandbox_add({.type = RAMP, .health = 20, .y = -600, .vx = 100, .vy = 100, .vz = 200});
    place(r.px, r.py, r.x, r.y, r.z, r.mj);
    mobj_update_all(0);
    EXPECT_FLOAT_EQ(v().x, r.want_x);
    EXPECT_FLOAT_EQ(v().y, r.want_y);
    EXPECT_FLOAT_EQ(v().z, r.want_z);
    EXPECT_FLOAT_EQ(v().floor_z, r.want_floor);
    EXPECT_EQ(v().on_block, r.on_block);
    EXPECT_EQ(v().comp, r.comp);
  }
}

TEST_F(RampsAndPits, ADrivenVehicleClimbsARampAndAWallOfItHoldsOneComingFromTheSide) {
  sandbox_run(2);
  const f32 x = v().x, low = v().y - 20;
  sandbox_add({.type = RAMP, .health = 20, .x = x, .y = low, .vx = 100, .vy = 150, .vz = 400});
  f32 highest = 0;
  for (i32 i = 0; i < 80 && v().y > low - 400; ++i) {
    v().vy = -5;
    sandbox_run(1);
    highest = fminf(highest, v().z);
    EXPECT_GT(v().z, -151) << i;
  }
  EXPECT_LT(highest, -100) << "rode up the slope";
  EXPECT_LT(v().y, low - 300);

  // Beside the ramp's upper half the slope stands more than 80 above the ground: a wall.
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  sandbox_run(2);
  const f32 side = v().x + 90;
  sandbox_add({.type = RAMP, .health = 20, .x = side, .y = v().y + 600, .vx = 100, .vy = 300, .vz = 1200});
  for (i32 i = 0; i < 30; ++i) {
    v().vx = 4;
    v().vy = 0;
    sandbox_run(1);
  }
  EXPECT_LT(v().x, side - 50) << "held at the side";
  EXPECT_FLOAT_EQ(v().z, 0);
}

TEST_F(RampsAndPits, ARampOfNoLengthIsNeitherSolidNorDrawnAndNoSpacingDrawsOneSlice) {
  const i32 flat = sandbox_add({.type = RAMP, .health = 20, .y = -600, .vx = 100, .vy = 100, .vz = 0});
  sandbox_add({.type = DECAL, .health = flat});
  place(0, -595, 0, -599, 0, 0);
  EXPECT_EQ(drawn_by_loop(), 0);
  EXPECT_FLOAT_EQ(v().z, 0);
  EXPECT_FLOAT_EQ(v().y, -599);

  struct slices_t {
    i32 spacing, slices;
  } cases[] = {{0, 1}, {-5, 1}, {50, 4}, {200, 1}};
  for (const slices_t& c : cases) {
    SCOPED_TRACE(c.spacing);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    sandbox_add({.type = RAMP, .health = c.spacing, .x = 2000, .y = -600, .vx = 100, .vy = 100, .vz = 200});
    EXPECT_EQ(drawn_by_loop(), c.slices);
  }
  // Hidden: solid but not drawn.
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  sandbox_add({.type = RAMP, .health = 20, .y = -600, .vx = 100, .vy = 100, .vz = 200, .tx = 1});
  place(0, -595, 0, -605, 0, 0);
  EXPECT_EQ(drawn_by_loop(), 0);
  EXPECT_FLOAT_EQ(v().z, -2.5f);
}

TEST_F(RampsAndPits, ABikeRampSleepsFor40000UnitsThenLaunchesEachBikeAndGivesEachItsRing) {
  sandbox_scene_t scene;
  scene.player_type = 5;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  const i32 ramp = sandbox_add({.type = BIKE_RAMP, .health = 2, .y = -600, .vx = 160, .vy = 350, .vz = 300});
  mobj_update_all(0);
  ASSERT_FLOAT_EQ(s_mobj[ramp].ty, 0);
  // Asleep: a bike over its top edge is neither launched nor carried.
  place(0, -890, 0, -905, 0, 0);
  mobj_update_all(0);
  EXPECT_FLOAT_EQ(v().mj, 0);
  EXPECT_EQ(drawn_by_loop(), 0);

  s_mcam[0].y = -40000;
  s_mcam[1].y = -40000;
  s_mcam[0].x = s_mcam[1].x = 0;
  // Both bikes roll over the top edge in one frame: each is launched.
  place(0, -890, 0, -905, 0, 0, 0);
  place(40, -890, 40, -905, 0, 0, 1);
  mobj_update_all(0);
  EXPECT_FLOAT_EQ(v(0).mj, -20);
  EXPECT_FLOAT_EQ(v(1).mj, -20);
  // A bike coming onto the slope rides 40 above it.
  place(0, -595, 0, -605, 0, 0, 0);
  mobj_update_all(0);
  EXPECT_NEAR(v().z, -350.0f * 5 / 300 - 40, 1e-3);
  EXPECT_EQ(v().on_block, 1);
  EXPECT_NE(ss_loop_voices[12], 0u) << "the jump sound, as its height left 0";
  EXPECT_FLOAT_EQ(v().drift, 0);

  // The bonus ring: each bike takes it, the same bike again only after 80
  // frames. A take starts the bike's 80 frames and spawns a bonus ring (which
  // here, behind the camera, is gone at once), so the takes are counted by
  // the bikes' counts starting again.
  i32 takes = 0;
  for (i32 i = 0; i <= 81; ++i) {
    for (i32 k = 0; k < 2; ++k) place(0, -1240, 0, -1240, -780, 0, k);
    mobj_update_all(0);
    const i32 now = (v(0).dodge == 80) + (v(1).dodge == 80);
    takes += now;
    if (i == 0) {
      EXPECT_EQ(now, 2);
      EXPECT_FLOAT_EQ(player_get_super(0), 200);
    }
    if (i > 0 && i < 80) {
      EXPECT_EQ(now, 0) << i;
    }
  }
  EXPECT_EQ(takes, 4);
}

TEST_F(RampsAndPits, ABikeRampLiftsACarDrivingForwardOverItTowardItsRightEdge) {
  sandbox_scene_t scene;
  scene.player_type = 5;
  ASSERT_TRUE(sandbox_enter(scene));
  v().active = 0;
  const i32 car = sandbox_add({.type = 4, .x = 0, .y = -700, .vy = -3});
  const i32 ramp = sandbox_add({.type = BIKE_RAMP, .health = 2, .y = -600, .vx = 160, .vy = 350, .vz = 300});
  mobj_update_all(0);
  s_mobj[ramp].ty = 40000;  // awake
  mobj_t& c = s_mobj[car];
  c.x = 0, c.y = -700, c.z = 0, c.vy = -3, c.vz = 0;
  mobj_update_all(0);
  EXPECT_NEAR(c.z, -350.0f * (-600 - c.y) / 300, 1e-3);
  EXPECT_FLOAT_EQ(c.vz, -24);
  EXPECT_GT(c.x, 0) << "toward the right edge";
}

TEST_F(RampsAndPits, AVehicleDrivenIntoAPitFallsLosesOneLifeAndIsHeldShortOfTheFarEdge) {
  sandbox_run(2);
  const f32 x = v().x, near = v().y - 30;
  sandbox_add({.type = PIT, .x = x - 100, .y = near, .vx = 200, .vz = 300});
  const i32 lives = player_get_lives(0);
  for (i32 i = 0; i < 120; ++i) {
    v().vy = -6;
    sandbox_run(1);
  }
  EXPECT_EQ(v().pit, 1);
  EXPECT_GT(v().z, 0) << "fallen below the ground";
  EXPECT_EQ(player_get_lives(0), lives - 1) << "one life for the fall";
  EXPECT_GE(v().y, near - 300 + 20) << "held 20 short of the far edge";

  // Once wholly behind the active camera the pit leaves.
  s_mcam[0].y = near - 301;
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(PIT), 0);

  // The pink machine drives over pits.
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  sandbox_add({.type = PIT, .x = -400, .y = -500, .vx = 400, .vz = 300});
  v().type = 3;
  place(-250, -590, -250, -600, 0, 0);
  mobj_update_all(0);
  EXPECT_EQ(v().pit, 0);
}

// The first machine falls into a pit; a checkpoint the second machine has
// passed puts it back on the track; it falls into another pit: a life each time.
TEST_F(RampsAndPits, EachFallIntoAPitCostsALife) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  sandbox_run(2);
  const i32 lives = player_get_lives(0);
  for (i32 fall = 1; fall <= 2; ++fall) {
    SCOPED_TRACE(fall);
    const f32 near = fminf(v().y, s_mcam[0].y) - 30;  // ahead of the machine and of the camera
    sandbox_add({.type = PIT, .x = v().x - 100, .y = near, .vx = 200, .vz = 300});
    for (i32 i = 0; i < 120 && player_get_lives(0) == lives - (fall - 1); ++i) {
      v().vy = -6;
      sandbox_run(1);
    }
    EXPECT_EQ(player_get_lives(0), lives - fall);
    ASSERT_GT(v().z, 0);
    sandbox_add({.type = CHECKPOINT, .y = trovak_leader_pos().y + 100});
    for (i32 i = 0; i < 10 && v().z > 0; ++i) sandbox_run(1);
    ASSERT_EQ(v().pit, 0) << "put back on the track";
    ASSERT_LE(v().z, 0);
  }
}

// The road pieces of the cut: 1000 wide from x -500, at four places.
void lay_road() {
  msprite_lists_reset();
  const f32 places[4][2] = {{-800, 0}, {-900, 0}, {-900, -10}, {-2000, 0}};
  for (const auto& p : places) ss_draw_scaled_sprite(5, 3, 0, 0, -500, p[0], p[1], 0, 20, 1000, 20, 0xFFFFFFFFu, 13, 0, 0, 0);
}

i32 scenery_at(f32 x, f32 z) {
  i32 n = 0;
  for (const msprite_t* list : {s_msprite_active, s_msprite_inactive}) {
    for (i32 i = 0; i < MSPRITE_CAPACITY; ++i) n += list[i].state > 0 && list[i].x == x && list[i].z == z;
  }
  return n;
}

TEST_F(RampsAndPits, APitCutsTheGroundScenerySoThatALoadLeavesOneSetOfCopies) {
  // Without its flag the pit leaves the scenery alone.
  lay_road();
  sandbox_add({.type = PIT, .x = -100, .y = -700, .vx = 250, .vz = 300});
  sandbox_run(1);
  EXPECT_EQ(scenery_at(-500, 0), 3);
  EXPECT_EQ(scenery_at(150, 1), 0);

  // The cut runs after the level's first frame, whose scenery a load keeps.
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  lay_road();
  sandbox_run(1);
  sandbox_add({.type = PIT, .x = -100, .y = -700, .vx = 250, .vz = 300, .r = 1});
  const std::vector<u8> start = harness_state_bytes();
  sandbox_run(1);
  EXPECT_EQ(scenery_at(-1100, 0), 2) << "the road across the pit ends at its left edge";
  EXPECT_EQ(scenery_at(150, 1), 2) << "and a copy starts at its right edge";
  EXPECT_EQ(scenery_at(-500, -10), 1) << "scenery above the ground stays";
  EXPECT_EQ(scenery_at(-500, 0), 1) << "so does scenery beyond the pit";
  // A rewind to before the cut runs it again: still one set of copies.
  ASSERT_TRUE(harness_state_load(start));
  sandbox_run(1);
  EXPECT_EQ(scenery_at(-1100, 0), 2);
  EXPECT_EQ(scenery_at(150, 1), 2);
}

TEST_F(RampsAndPits, ThreeFallenPlayersArePutBackBehindACheckpointOnceItIsPassed) {
  sandbox_scene_t scene;
  scene.vehicles = 4;
  ASSERT_TRUE(sandbox_enter(scene));
  ss_respawn_y = 0;
  ss_xlimit_min = -400, ss_xlimit_max = 600;
  for (i32 k = 1; k < 4; ++k) {
    v(k).z = 300, v(k).pit = 1, v(k).mj = 5, v(k).weapon = 2;
    player_set_health(k, 10);
  }
  v(0).y = -1000;
  const i32 checkpoint = sandbox_add({.type = CHECKPOINT, .y = -900, .z = 5});
  mobj_update_all(0);
  EXPECT_FLOAT_EQ(ss_respawn_x, 100);
  EXPECT_FLOAT_EQ(ss_respawn_y, -900);
  EXPECT_FLOAT_EQ(ss_respawn_z, 0) << "a height below the ground counts as the ground";
  const f32 want_x[] = {0, 100 - 100, 100 + 100, 100 - 200};
  for (i32 k = 1; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(v(k).x, want_x[k]);
    EXPECT_FLOAT_EQ(v(k).y, -100);
    EXPECT_FLOAT_EQ(v(k).z, 0);
    EXPECT_EQ(v(k).pit, 0);
    EXPECT_EQ(v(k).weapon, 0);
    EXPECT_FLOAT_EQ(v(k).mj, 0);
    EXPECT_EQ(v(k).inv, 240);
    EXPECT_FLOAT_EQ(player_get_health(k), 100);
  }
  EXPECT_FLOAT_EQ(v(0).y, -1000) << "the vehicle on the ground stays";
  EXPECT_EQ(s_mcam[10].y, s_mcam[0].y);
  // It acts once: a later checkpoint moves the anchor on, and this one leaves.
  sandbox_add({.type = CHECKPOINT, .y = -950});
  mobj_update_all(0);
  EXPECT_FLOAT_EQ(ss_respawn_y, -950);
  mobj_update_all(0);
  EXPECT_EQ(s_mobj[checkpoint].state, 0);
}

TEST_F(RampsAndPits, AShootMarkerLooksUpItsSpriteAndLeavesOnceTheCameraHasPassedIt) {
  const i32 marker = sandbox_add({.type = SHOOT_MARKER, .y = -1500});
  mobj_update_all(0);
  EXPECT_EQ(s_mobj[marker].misc5, ss_sprite_cached(ss_sprite_bank, "shoot"));
  EXPECT_GE(s_mobj[marker].misc5, 0);
  s_mcam[0].y = -1501;
  mobj_update_all(0);
  EXPECT_EQ(s_mobj[marker].state, 0);
}

TEST_F(RampsAndPits, DamagedRampsPitsAndCheckpointsRunWithoutAFaultAndSaveAgainAlike) {
  const f32 nan = nanf("");
  sandbox_add({.type = RAMP, .health = INT32_MIN, .y = -700, .vx = 100, .vy = 100, .vz = 1e-30f});
  sandbox_add({.type = RAMP, .health = 1, .y = -700, .vx = nan, .vy = 1e30f, .vz = 1e30f});
  sandbox_add({.type = DECAL, .health = 4000});
  sandbox_add({.type = DECAL, .health = 0});
  sandbox_add({.type = BIKE_RAMP, .y = -700, .vx = 160, .vy = 350, .vz = -5});
  const i32 bike = sandbox_add({.type = BIKE_RAMP, .y = -700, .vx = nan, .vy = nan, .vz = nan});
  sandbox_add({.type = PIT, .x = -1e30f, .y = -600, .vx = 1e30f, .vz = nan, .r = 1});
  sandbox_add({.type = CHECKPOINT, .y = nan});
  sandbox_add({.type = SHOOT_MARKER, .y = -1500});
  sandbox_run(2);
  s_mobj[bike].ty = nan;
  ss_loopback_forward_range = 3000;
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(60);
  ss_loopback_forward_range = 0;
  const std::vector<u8> after = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(after));
  EXPECT_EQ(harness_state_bytes(), after);
}

TEST_F(RampsAndPits, TheRampAndPitCourseReplaysToOneHashAndSavesAgainToTheSameBytes) {
  sandbox_scene_t scene;
  scene.vehicles = 3;
  ASSERT_TRUE(sandbox_enter(scene));
  const i32 ramp = sandbox_add({.type = RAMP, .health = 25, .x = -250, .y = -500, .vx = 120, .vy = 120, .vz = 300});
  sandbox_add({.type = DECAL, .health = ramp});
  sandbox_add({.type = PIT, .x = -200, .y = -1400, .vx = 150, .vz = 300, .r = 1});
  sandbox_add({.type = CHECKPOINT, .y = -2000});
  sandbox_add({.type = SHOOT_MARKER, .x = 100, .y = -2500, .z = -40});
  sandbox_add({.type = BIKE_RAMP, .health = 2, .x = 200, .y = -1800, .vx = 160, .vy = 350, .vz = 300});
  for (u32 t = 0; t < 600; t += 10) {
    sandbox_at(t, [t] {
      for (i32 k = 0; k < 3; ++k) s_trovak[k].vy -= 2;
      s_trovak[2].mj = t % 60 == 0 ? -14.0f : s_trovak[2].mj;
    });
  }
  replay_check(600, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
