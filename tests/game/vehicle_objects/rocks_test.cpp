// Rocks, the old rock and the spiked mine in the sandbox: their set-up
// sizes and looks, a table of touches (who bursts, how the vehicle is
// shoved, what the burst leaves), rings by player type, shots and missiles
// by the points they give, a vehicle driven into a rock through the running
// mode, the mine's circle and hits, damaged records and a scene's replay.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include "draw/draw_lookup.h"
#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_kit.h"

namespace {

// Drives rocks and mines through single object passes or whole sandbox ticks and checks the object
// table, the vehicle's speeds, the score and the spawn and clear records. Tests place objects with
// sandbox_add, set vehicles and cameras by hand in the shared global state, step the game, then
// look at the same slot again. A case that needs a clean start enters a new scene, since objects
// and score would otherwise carry over from the case before. The last two tests also push the
// whole state through a save and a load.
enum : i32 {
  MINE = 1,
  DESERT_ROCK = 32,
  DEBRIS_ROCK = 35,
  RING = 66,
  ROCK = 72,
  ROCK_LARGE = 73,
  ROCK_NEW = 74,
  ROCK_OLD = 75,
};

// A fatal failure in SetUp keeps the test body from running, so each test may count on a started
// harness and an entered scene.
class Rocks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  static trovak_t& v(i32 k = 0) { return s_trovak[k]; }
  // Runs the loop until the rock in `slot` has set itself up.
  static mobj_t& set_up(i32 slot) {
    mobj_update_all(0);
    return s_mobj[slot];
  }
};

TEST_F(Rocks, EachRockSetsUpItsSizeAndLook) {
  for (i32 i = 0; i < 20; ++i) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    v().active = 0;
    const mobj_t& rock = set_up(sandbox_add({.type = ROCK, .health = 3, .x = 900, .y = -1000}));
    // Two size classes, told apart by vy: vx runs from vy up to vy + 200, so 300 to 500 or 120 to
    // 320. The new rock below is held to vy + 80 at most, 380 or 200.
    EXPECT_TRUE((rock.vy == 300 && rock.vx >= 300 && rock.vx <= 500) ||
                (rock.vy == 120 && rock.vx >= 120 && rock.vx <= 320));
    EXPECT_GE(rock.misc4, 0);
    EXPECT_LT(rock.misc4, 6);
    EXPECT_FLOAT_EQ(rock.vz, 1) << "a ring chance of 0 counts as 1";
    const mobj_t& fresh = set_up(sandbox_add({.type = ROCK_NEW, .health = 3, .x = 900, .y = -1000}));
    EXPECT_TRUE((fresh.vy == 300 && fresh.vx <= 380) || (fresh.vy == 120 && fresh.vx <= 200));
  }
  // The large rock: twice its sprite's size, or that scaled by 0.5 to 1; a look other than 0 or 1 keeps sprite 0.
  const i32 boulder = ss_sprite_cached(ss_sprite_bank, "Tesk/Murla/c_rock_4");
  ASSERT_GE(boulder, 0);
  const vec2 size = sprite_get_size(ss_sprite_bank, boulder);
  ASSERT_GT(size.x, 0);
  for (const f32 look : {1.0f, 0.0f, 2.0f}) {
    SCOPED_TRACE(look);
    const mobj_t& large = set_up(sandbox_add({.type = ROCK_LARGE, .health = 3, .x = 900, .y = -1000, .vz = 7, .r = look}));
    if (look == 1) {
      EXPECT_EQ(large.misc8, boulder);
      // A sprite 200 wide gives a vx of 400, or between 200 and 400 when scaled. One factor serves
      // both axes, so vx / vy keeps the sprite's proportions.
      EXPECT_LE(large.vx, 2 * size.x);
      EXPECT_GE(large.vx, size.x);
      EXPECT_FLOAT_EQ(large.vx / large.vy, size.x / size.y);
    } else if (look == 2) {
      EXPECT_EQ(large.misc8, 0);
    } else {
      const i32 first = ss_sprite_cached(ss_sprite_bank, "Tesk/Murla/q_rock_1");
      // Look 0 takes one of three sprites with consecutive indices, so the order in which they
      // enter the cache matters here.
      EXPECT_GE(large.misc8, first);
      EXPECT_LT(large.misc8, first + 3);
    }
    // Only a ring chance of 0 is replaced at set-up; a given 7 comes through unchanged.
    EXPECT_FLOAT_EQ(large.vz, 7);
  }
}

TEST_F(Rocks, TouchesBurstRocksAndShoveTheVehicle) {
  struct row_t {
    const char* what;
    i32 type, health;
    f32 vehicle_x, vehicle_y;  // relative to the rock
    bool active;
    bool bursts, vanishes;  // a burst leaves dust, debris and a ring; a vanishing rock nothing
    // The plain rock adds to vy, -6 + 8 = 2, and leaves vx alone. The new and old rocks overwrite
    // both: vx becomes 0 and vy 16 towards the side the vehicle is on, so +16 from y + 10 and -16
    // from y - 10.
    f32 want_vx, want_vy;   // the vehicle's speeds after (from 1, -6)
  } rows[] = {
      {"trovak_rock driven into: bursts, the vehicle pushed away", ROCK, 3, 0, 10, true, true, false, 1, -6 + 8},
      {"trovak_rock shot below 0: bursts with nobody near", ROCK, -1, 2000, 0, false, true, false, 1, -6},
      {"trovak_rock_new touched with health 10: vanishes silently", ROCK_NEW, 10, 0, 10, true, false, true, 0, 16},
      {"trovak_rock_new touched with health 0: bursts, speeds replaced", ROCK_NEW, 0, 0, 10, true, true, false, 0, 16},
      {"trovak_rock_old touched: bursts, speeds replaced", ROCK_OLD, 3, 0, -10, true, true, false, 0, -16},
      {"trovak_rock_large with health 0: bursts within 2000", ROCK_LARGE, 0, 2000, 0, true, true, false, 1, -6},
      {"trovak_rock a vehicle misses: stands", ROCK, 3, 2000, 0, true, false, false, 1, -6},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    // A ring chance of 1 makes the ring certain, which lets the check below ask for an exact
    // count.
    const i32 slot = sandbox_add({.type = r.type, .health = r.health, .x = 0, .y = -1000, .vz = 1});
    v().x = r.vehicle_x, v().y = -1000 + r.vehicle_y, v().z = 0, v().vx = 1, v().vy = -6;
    v().active = r.active;
    const i32 debris_before = sandbox_live(DEBRIS_ROCK);
    // One object pass alone, so the speeds compared below are the touch's doing and not that of a
    // whole tick.
    mobj_update_all(0);
    // The type is compared as well as the state, because a freed slot could already hold something
    // the burst spawned.
    const bool gone = !(s_mobj[slot].state > 0 && s_mobj[slot].type == r.type);
    EXPECT_EQ(gone, r.bursts || r.vanishes);
    EXPECT_EQ(sandbox_live(DEBRIS_ROCK) > debris_before, r.bursts);
    EXPECT_EQ(sandbox_live(RING), r.bursts ? 1 : 0) << "a ring chance of 1 always rings";
    EXPECT_NEAR(v().vx, r.want_vx, 1e-4);
    EXPECT_NEAR(v().vy, r.want_vy, 1e-4);
  }
}

TEST_F(Rocks, TheDesertRockBurstsOnlyForVehicleZeroAndIsNeverCulledOrShot) {
  const i32 slot = sandbox_add({.type = DESERT_ROCK, .x = 0, .y = -1000});
  v().x = 9000;
  mobj_update_all(0);
  s_trovak[1].x = 0, s_trovak[1].y = -920, s_trovak[1].active = 1;  // vehicle 1 at the touching place
  // A whole tick may move the vehicles, so both are put back each time: vehicle 1 onto the rock,
  // vehicle 0 out of reach.
  for (i32 i = 0; i < 10; ++i) {
    sandbox_shot(0, 0, -1000, -60);
    sandbox_run(1);
    s_trovak[1].x = 0, s_trovak[1].y = -920;
    v().x = 9000;
  }
  EXPECT_GT(s_mobj[slot].state, 0) << "neither shot nor touched by vehicle 1";
  s_mcam[0].y = s_mcam[1].y = -5000;  // the camera far past it
  mobj_update_all(0);
  EXPECT_GT(s_mobj[slot].state, 0) << "never culled";
  v().active = 0;
  // The very place vehicle 1 held without effect, so the vehicle's index alone makes the
  // difference.
  v().x = 0, v().y = -920, v().z = 0;  // vehicle 0, even out of play
  mobj_update_all(0);
  EXPECT_EQ(s_mobj[slot].state, 0);
  EXPECT_EQ(sandbox_live(RING), 0) << "never a ring";
}

TEST_F(Rocks, TheNewRockLeavesNoRingForPlayerTypesTwoThreeAndSeven) {
  for (const i32 type : {1, 2, 3, 5, 7}) {
    SCOPED_TRACE(type);
    sandbox_scene_t scene;
    scene.player_type = type;
    ASSERT_TRUE(sandbox_enter(scene));
    ss_player_type = type;
    v().active = 0;
    // Health below 0 bursts the rock in the next pass without a touch, and with vehicle 0 inactive
    // the player type is all that varies between the cases.
    sandbox_add({.type = ROCK_NEW, .health = -1, .x = 0, .y = -1000});
    mobj_update_all(0);
    EXPECT_EQ(sandbox_live(RING), type == 2 || type == 3 || type == 7 ? 0 : 1);
  }
}

TEST_F(Rocks, ShotsChipARockMissilesCostItTenAndItBurstsTheFrameAfterItsHealthGoesBelowZero) {
  const i32 slot = sandbox_add({.type = ROCK, .health = 12, .x = 300, .y = -900, .vz = 1});
  // The first tick gives the rock its size; vy is still needed for the aim at half its height,
  // with up being negative z.
  sandbox_run(1);
  const mobj_t& m = s_mobj[slot];
  u32 score = player_get_level_score(0);
  sandbox_shot(0, 300, -900, -m.vy / 2);
  sandbox_run(1);
  EXPECT_EQ(m.health, 11);
  EXPECT_EQ(player_get_level_score(0) - score, 5u);
  score = player_get_level_score(0);
  // The missile is also handed the rock's slot. Health goes from 11 to 1, and the hit pays 15
  // points where a plain shot pays 5.
  sandbox_shot(23, 300, -900, -m.vy / 2, slot);
  sandbox_run(1);
  EXPECT_EQ(m.health, 1);
  EXPECT_EQ(player_get_level_score(0) - score, 15u);
  // Health goes 1, 0, -1. At 0 the rock still stands, and the hit that takes it to -1 leaves the
  // burst to the following tick.
  for (i32 i = 0; i < 2; ++i) {
    sandbox_shot(0, 300, -900, -m.vy / 2);
    sandbox_run(1);
  }
  EXPECT_EQ(m.health, -1);
  EXPECT_EQ(m.type, ROCK) << "still there in the frame of the hit";
  const u32 voice = sandbox_record().shot_voice_changes;
  sandbox_run(1);
  EXPECT_EQ(m.state, 0);
  EXPECT_EQ(sandbox_live(RING), 1);
  EXPECT_EQ(sandbox_record().shot_voice_changes, voice + 1) << "the crash";
}

TEST_F(Rocks, TheOldRockPlacedBelowZeroBurstsInItsFirstFrameInViewAndOneAtZeroAfterItsFirstHit) {
  const i32 ahead = sandbox_add({.type = ROCK_OLD, .health = -1, .x = 300, .y = -5000});
  const i32 placed = sandbox_add({.type = ROCK_OLD, .health = 0, .x = 300, .y = -900});
  sandbox_run(1);
  EXPECT_EQ(s_mobj[ahead].type, ROCK_OLD) << "beyond the draw distance: untouched";
  EXPECT_EQ(s_mobj[placed].type, ROCK_OLD);
  const u32 score = player_get_level_score(0);
  // This hit takes the health from 0 to -1 and pays its 5 points; the rock goes one tick later.
  sandbox_shot(0, 300, -900, -s_mobj[placed].vy / 2);
  sandbox_run(1);
  EXPECT_EQ(player_get_level_score(0) - score, 5u);
  EXPECT_EQ(s_mobj[placed].type, ROCK_OLD);
  sandbox_run(1);
  EXPECT_EQ(s_mobj[placed].state, 0);
  EXPECT_EQ(sandbox_live(RING), 1) << "the old rock always leaves one";
  // Moving both cameras forward brings the far rock within the draw distance. Its health was -1
  // from the start, so one tick is enough, and its ring joins the first in the count.
  s_mcam[0].y = s_mcam[1].y = -1200;
  sandbox_run(1);
  EXPECT_EQ(s_mobj[ahead].state, 0);
  EXPECT_EQ(sandbox_live(RING), 2);
}

TEST_F(Rocks, AVehicleDrivenIntoARockBurstsItAndCatchesItsRing) {
  sandbox_run(2);
  const i32 slot = sandbox_add({.type = ROCK, .health = 5, .x = v().x, .y = v().y - 200, .vz = 1});
  for (i32 i = 0; i < 40 && s_mobj[slot].state > 0; ++i) {
    // The speed is renewed before each tick so that nothing slows the vehicle on its way; the loop
    // ends with the burst, or after 40 ticks if there is none.
    v().vy = -6;
    sandbox_run(1);
  }
  // These counts come from the record of clears and spawns, not from live objects, since a ring
  // already caught would be missing from a live count.
  EXPECT_EQ(sandbox_count(sandbox_record().clears, ROCK), 1);
  EXPECT_GE(sandbox_count(sandbox_record().spawns, DEBRIS_ROCK), 18);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, RING), 1);
}

TEST_F(Rocks, TheMineCirclesItsCentreAndTakesOneHitMoreThanItsHealth) {
  for (const i32 health : {0, 2}) {
    SCOPED_TRACE(health);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    v().active = 0;
    const i32 slot = sandbox_add({.type = MINE, .health = health, .x = 400, .y = -1000});
    const u32 score = player_get_level_score(0);
    // Runs health + 1 times: health 2 takes three hits. The type check at the top fails the test
    // if the mine goes a hit too early.
    for (i32 hit = 0; hit <= health; ++hit) {
      ASSERT_EQ(s_mobj[slot].type, MINE) << hit;
      // The shot must meet the mine where the coming tick puts it, hence frame + 1. At frame 39
      // the angle is 1 radian, which is about x 508, y -832 on the circle of radius 200 round
      // (400, -1000).
      const f32 a = (f32)(s_game.frame + 1) / 40;
      sandbox_shot(0, 400 + 200 * cosf(a), -1000 + 200 * sinf(a), -40);
      sandbox_run(1);
    }
    EXPECT_EQ(s_mobj[slot].state, 0);
    // Each hit before the last pays 5 and the last one 125, so health 2 gives 135.
    EXPECT_EQ(player_get_level_score(0) - score, 125u + 5u * (u32)health);
  }
  // Passed by the camera, it keeps circling.
  const i32 slot = sandbox_add({.type = MINE, .health = 5, .x = 0, .y = 1000});
  sandbox_run(10);
  EXPECT_EQ(s_mobj[slot].type, MINE);
  EXPECT_EQ(s_mobj[slot].state, 1);
}

TEST_F(Rocks, DamagedRocksRunWithoutAFaultAndSaveAgainAlike) {
  const f32 nan = nanf("");
  for (const i32 type : {DESERT_ROCK, ROCK, ROCK_LARGE, ROCK_NEW, ROCK_OLD, MINE}) {
    sandbox_add({.type = type, .health = INT32_MIN, .x = 100, .y = -800, .vz = -1e30f});
    sandbox_add({.type = type, .health = 3, .x = nan, .y = -800, .vz = nan, .r = nan});
    sandbox_add({.type = type, .health = INT32_MAX, .x = 100, .y = -900, .vz = 1e30f, .r = 1e30f});
  }
  // Set-up has to run first, or it would overwrite the damaged variant and sprite values written
  // below.
  sandbox_run(1);
  for (mobj_t& m : s_mobj) {
    if (m.state > 0 && (m.type == ROCK || m.type == ROCK_NEW)) m.misc4 = INT32_MAX;  // a damaged variant
    if (m.state > 0 && m.type == ROCK_LARGE) m.misc8 = -7;
  }
  ss_boss_track = nan;
  ss_loopback_forward_range = 2000;
  // The damaged state goes through a save and a load before it plays on. Only the later save,
  // taken after 60 ticks, is compared byte for byte.
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(60);
  ss_loopback_forward_range = 0;
  const std::vector<u8> after = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(after));
  EXPECT_EQ(harness_state_bytes(), after);
}

TEST_F(Rocks, ARockSceneReplaysToOneHashAndSavesAgainToTheSameBytes) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  sandbox_add({.type = DESERT_ROCK, .x = 600, .y = -2000});
  sandbox_add({.type = ROCK, .health = 3, .x = -250, .y = -900, .vz = 2});
  sandbox_add({.type = ROCK, .health = 6, .x = 250, .y = -1300, .vz = 3});
  sandbox_add({.type = ROCK_LARGE, .health = 20, .x = 0, .y = -1800, .vz = 2, .r = 1});
  sandbox_add({.type = ROCK_NEW, .health = 2, .x = -150, .y = -1600});
  sandbox_add({.type = ROCK_OLD, .health = 4, .x = 150, .y = -2200});
  sandbox_add({.type = MINE, .health = 3, .x = 0, .y = -1200});
  for (u32 t = 0; t < 600; t += 15) {
    // t is captured by value because the action runs during the replay, long after this loop has
    // ended.
    sandbox_at(t, [t] {
      sandbox_shot(0, (f32)(t % 5) * 100 - 200, -1250, -30);
      for (i32 k = 0; k < 2; ++k) s_trovak[k].vy -= 2;
    });
  }
  replay_check(600, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
