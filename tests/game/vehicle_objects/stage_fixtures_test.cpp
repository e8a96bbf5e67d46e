// Water, flame jets, boost pads, the screen sprite and the training floor in
// the sandbox: a machine driven into a burning jet is hurt, thrown and given
// grace, the jet's cycle of burning and pilot frames; a bike riding over a
// pad is pushed forward and pads give way to slabs and ramps; the sea wave
// sprays over a vehicle it breaks on and harms nobody; the forest water
// keeps within the camera's reach; damaged records run without a fault; and
// a scene of them all, with the two older lightning kinds, replays and
// saves to the same bytes.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  FOREST_WATER = 2,
  OLD_BURST = 77,
  OLD_BOLT = 78,
  BEACH_WATER = 3,
  SLAB = 12,
  BIKE_RAMP = 57,
  TRAINING_GRID = 166,
  BOOST_PAD = 239,
  FLAME = 241,
  SEA_WAVE = 341,
  SCREEN_SPRITE = 342,
  BIKE_LEVEL = 3,
  BIKES = 5,
};

class StageFixtures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
  static void enter_machines() { ASSERT_TRUE(sandbox_enter(sandbox_scene_t{})); }
  static void enter_bikes() {
    sandbox_scene_t scene;
    scene.level = BIKE_LEVEL;
    scene.player_type = BIKES;
    ASSERT_TRUE(sandbox_enter(scene));
    // The sandbox stops the level's intermission; its hold on the vehicles goes with it.
    s_game.cutscene_active = 0;
    for (u32 k = 0; k < 600 && (k == 0 || s_trovak[0].inv != 0); ++k) sandbox_run(1);
    ASSERT_EQ(s_trovak[0].inv, 0);
  }
  static bool live(i32 slot, i32 type) { return s_mobj[slot].state > 0 && s_mobj[slot].type == type; }
  static i32 live_bullets(i32 type) {
    i32 n = 0;
    for (const bullet_t& b : s_bullets) n += b.state != 0 && b.type == type;
    return n;
  }
};

TEST_F(StageFixtures, AMachineDrivenIntoABurningJetIsHurtThrownAndGivenGrace) {
  enter_machines();
  sandbox_run(1);
  const trovak_t& t = s_trovak[0];
  const f32 health = player_get_health(0);
  // A jet straight up under the machine, burning on 60 frames of every 61,
  // kept under it as it drives until the level start's grace is over.
  const i32 jet = sandbox_add({.type = FLAME, .x = t.x, .y = t.y, .z = 0, .vx = 1, .vy = 60, .vz = 1});
  i32 hurt_at = -1;
  for (i32 k = 0; k < 400 && hurt_at < 0; ++k) {
    s_mobj[jet].x = t.x, s_mobj[jet].y = t.y;
    sandbox_run(1);
    if (player_get_health(0) < health) hurt_at = k;
  }
  ASSERT_GE(hurt_at, 0) << "the jet burns on all but one frame of its cycle";
  EXPECT_EQ(player_get_health(0), health - 20);
  EXPECT_GE(s_trovak[0].inv, 49) << "grace of at least 50, counted down once since";
  EXPECT_LT(s_trovak[0].z, 0) << "thrown up";
  EXPECT_TRUE(live(jet, FLAME)) << "a jet never ends";
  // In grace the jet does nothing more.
  const f32 after = player_get_health(0);
  sandbox_run(20);
  EXPECT_EQ(player_get_health(0), after);
}

TEST_F(StageFixtures, AJetBurnsThirtyFramesAndShowsItsPilotSixtyOneOfEachNinetyOne) {
  enter_machines();
  const i32 jet = sandbox_add({.type = FLAME, .x = 5000, .y = s_mcam[0].y - 1000, .vx = 1, .vy = 30, .vz = 60});
  sandbox_run(1);
  i32 burning = 0, pilot = 0;
  for (i32 k = 0; k < 2 * 91; ++k) {
    // The counter the frame reads, before the frame adds 1 (or wraps to 0).
    const i32 counter = s_mobj[jet].misc5;
    sandbox_run(1);
    (counter < 30 ? burning : pilot) += 1;
    EXPECT_EQ(s_mobj[jet].misc5, counter >= 90 ? 0 : counter + 1);
  }
  EXPECT_EQ(burning, 60);
  EXPECT_EQ(pilot, 122);
}

TEST_F(StageFixtures, ABikeRidingOverAPadIsPushedForward) {
  const auto ride = [](bool pad) {
    enter_bikes();
    const trovak_t& t = s_trovak[0];
    const f32 start = t.y;
    i32 slot = -1;
    if (pad) slot = sandbox_add({.type = BOOST_PAD, .x = t.x, .y = t.y + t.fmisc1 + t.y_offset});
    sandbox_run(1);
    if (pad) {
      EXPECT_EQ(s_mobj[slot].fmisc3, 1.0f) << "the pad pops";
      EXPECT_EQ(s_trovak[TROVAK_SLOTS].fmisc2, 20.0f) << "the companion record's boost";
    }
    sandbox_run(30);
    return start - s_trovak[0].y;
  };
  const f32 plain = ride(false), boosted = ride(true);
  EXPECT_GT(boosted, plain + 50) << "plain " << plain << ", boosted " << boosted;
}

TEST_F(StageFixtures, PadsGiveWayToSlabsAndRampsNearThem) {
  enter_bikes();
  const f32 y = s_mcam[0].y - 3000;
  const struct {
    i32 type;
    f32 gap;
    bool stays;
  } rows[] = {{SLAB, 700, false}, {SLAB, 900, true}, {BIKE_RAMP, 1100, false}, {BIKE_RAMP, 1300, true}};
  for (const auto& row : rows) {
    enter_bikes();
    const i32 a = sandbox_add({.type = BOOST_PAD, .x = 2000, .y = y});
    const i32 b = sandbox_add({.type = BOOST_PAD, .x = 2000, .y = y - 10});
    sandbox_add({.type = row.type, .x = 2000, .y = y - row.gap});
    sandbox_run(2);
    EXPECT_EQ(live(a, BOOST_PAD), row.stays) << row.type << " at " << row.gap;
    EXPECT_EQ(live(b, BOOST_PAD), row.stays) << row.type << " at " << row.gap - 10;
  }
}

TEST_F(StageFixtures, TheSeaWaveSpraysOverTheMachinesAndHarmsNobody) {
  enter_machines();
  sandbox_run(1);
  const trovak_t& t = s_trovak[0];
  const f32 health = player_get_health(0);
  const i32 wave = sandbox_add({.type = SEA_WAVE, .x = t.x, .y = t.y - 500});
  i32 sprays = 0, frames = 0;
  for (; frames < 2000 && live(wave, SEA_WAVE); ++frames) {
    const i32 before = live_bullets(BULLET_COLUMN_TINTED);
    sandbox_run(1);
    sprays = std::max(sprays, live_bullets(BULLET_COLUMN_TINTED) - before);
  }
  EXPECT_FALSE(live(wave, SEA_WAVE)) << "it ends behind the camera";
  EXPECT_GT(sprays, 0);
  EXPECT_EQ(player_get_health(0), health);
}

// Moving with the camera or against it, the strip is moved back by half the
// draw distance once behind the camera and on by the draw distance once more
// than half of it ahead (without that it would be 27,000 away after 300 frames).
TEST_F(StageFixtures, TheForestWaterStaysWithinTheCamerasReach) {
  enter_machines();
  const f32 reach = ss_draw_distance;
  const i32 toward = sandbox_add({.type = FOREST_WATER, .x = 0, .y = s_mcam[0].y - 100, .vy = 90});
  const i32 away = sandbox_add({.type = FOREST_WATER, .x = 0, .y = s_mcam[0].y - 100, .vy = -90});
  for (i32 k = 0; k < 300; ++k) {
    sandbox_run(1);
    for (i32 slot : {toward, away}) {
      ASSERT_TRUE(live(slot, FOREST_WATER));
      // Within half the draw distance either way, give or take a frame's
      // steps of the strip and the camera.
      EXPECT_LE(fabsf(s_mobj[slot].y - s_mcam[0].y), reach / 2 + 300) << k;
    }
  }
}

TEST_F(StageFixtures, DamagedRecordsRunWithoutAFault) {
  enter_machines();
  const f32 nan = NAN, huge = 1e30f;
  for (i32 type : {FOREST_WATER, BEACH_WATER, TRAINING_GRID, BOOST_PAD, FLAME, SEA_WAVE, SCREEN_SPRITE, OLD_BURST, OLD_BOLT}) {
    sandbox_add({.type = type, .health = 1 << 30, .x = nan, .y = nan, .z = huge, .vx = huge, .vy = -huge, .vz = nan,
                 .r = huge, .tx = huge, .ty = -huge, .tz = nan});
    sandbox_add({.type = type, .health = -7, .x = huge, .y = -huge, .vy = -1e9f, .vz = 1e9f, .r = nan});
  }
  sandbox_run(1);
  for (mobj_t& m : s_mobj) {
    if (m.state <= 0) continue;
    m.misc1 = m.misc4 = m.misc5 = INT32_MIN;
    m.fmisc2 = m.fmisc3 = nan;
  }
  sandbox_run(120);
  SUCCEED();
}

TEST_F(StageFixtures, ASceneOfThemAllReplaysAndSavesToTheSameBytes) {
  enter_machines();
  const f32 ahead = s_mcam[0].y - 800;
  sandbox_add({.type = FOREST_WATER, .health = 1, .x = 100, .y = ahead, .vy = 3});
  sandbox_add({.type = BEACH_WATER, .x = -200, .z = 10});
  sandbox_add({.type = TRAINING_GRID});
  sandbox_add({.type = OLD_BOLT, .r = 30});
  sandbox_add({.type = OLD_BURST, .x = 300, .y = ahead, .z = -200, .vx = 600, .vy = ahead, .r = 10});
  sandbox_add({.type = SCREEN_SPRITE, .health = 1, .x = 100, .y = 50, .z = 20, .vx = 2, .vy = 2, .r = 30, .tx = 255});
  sandbox_add({.type = FLAME, .x = s_trovak[0].x, .y = s_trovak[0].y, .vx = 1, .vy = 30, .vz = 60});
  for (u32 t = 0; t < 600; t += 150) {
    sandbox_at(t, [] { sandbox_add({.type = SEA_WAVE, .x = s_trovak[0].x, .y = s_trovak[0].y - 600}); });
  }
  replay_check(600, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
