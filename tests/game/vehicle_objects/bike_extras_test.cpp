// The bike stages' extras in the sandbox: the score image chosen, blinking
// and ending, the coin and boost waves laid as the camera passes, the
// billboard's sprayer and sparks, the beach rock's recycling, the tyres'
// bounces and ends, damaged records and a bike stretch replayed.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <string>

#include "harness.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_kit.h"

namespace {

// Steps the bike objects through frames and checks their slots in s_mobj, the recorded spawns and
// the recorded draws. The fixture enters a bike scene, and the table-driven tests enter a new one
// for each row. The spawners, the rock and the billboards react to the camera passing them, so
// tests place them behind it or move it beyond them. An object's first frame also sets it up,
// which is why several tests step once before they read or overwrite its fields.
enum : i32 {
  TYRE = 39,
  BIKE_RING = 69,
  COIN_SPAWNER = 233,
  SCORE = 234,
  BOOST = 239,
  BOOST_SPAWNER = 240,
  BILLBOARD = 259,
  BEACH_ROCK = 260,
};

class BikeExtras : public SandboxTest {
 protected:
  // Replaces the base setup without calling it. The harness is started and its startup finished
  // before the scene is entered; a failed step returns at once and skips the rest.
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(bike_scene()));
  }
  static sandbox_scene_t bike_scene() {
    sandbox_scene_t scene;
    scene.player_type = 5;
    return scene;
  }
};

TEST_F(BikeExtras, AScoreShowsItsImageHeldToFourDrawsThirtyFramesSteadyAndEndsOnItsSixtyFirst) {
  // r picks the image: the fraction is dropped, so 2.9 gives 2, and the result is held to 0..4.
  // NaN and 1e30 matter because converting them straight to an integer is undefined in C++; they
  // must come out as 0 and 4.
  struct row_t {
    f32 r;
    i32 image;
  } rows[] = {{7.0f, 4}, {2.9f, 2}, {0.0f, 0}, {-3.0f, 0}, {nanf(""), 0}, {1e30f, 4}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.r);
    ASSERT_TRUE(sandbox_enter(bike_scene()));
    const i32 slot = sandbox_add({.type = SCORE, .health = 0, .x = 0, .y = -1000, .z = -120, .vy = -4, .r = row.r});
    sandbox_walk(1);
    EXPECT_EQ(s_mobj[slot].misc6, row.image);
  }
  ASSERT_TRUE(sandbox_enter(bike_scene()));
  const i32 slot = sandbox_add({.type = SCORE, .x = 0, .y = -1000, .z = -120, .vy = -4, .r = 3});
  // Images count from 0 but the sprite names count from 1, so r 3 shows the name ending in f4.
  const char* const image = "tb_100_f4";
  std::vector<bool> drawn;
  for (i32 frame = 1; frame <= 61; ++frame) {
    ASSERT_TRUE(live(slot, SCORE)) << frame;
    sandbox_run(1);
    drawn.push_back(!sandbox_sprite_draws(image, (i64)sandbox_tick() - 1).empty());
  }
  for (i32 f = 0; f < 30; ++f) EXPECT_TRUE(drawn[f]) << f + 1;
  i32 blinks = 0;
  // 31 frames remain. Three on and three off make five rounds of six with one frame over, so 15 or
  // 16 draws whatever the phase; the limits below leave room around that.
  for (i32 f = 30; f < 61; ++f) blinks += drawn[f];
  EXPECT_GT(blinks, 10);
  EXPECT_LT(blinks, 21) << "three frames on, three off";
  EXPECT_FALSE(live(slot, SCORE)) << "removed on its 61st frame";
}

TEST_F(BikeExtras, ASpawnerBehindTheCameraLaysItsWaveAtTheFarEdgeAndWaitsForTheNextPass) {
  struct row_t {
    i32 type, spawned, count;
    f32 spacing, wait;
  } rows[] = {{COIN_SPAWNER, BIKE_RING, 12, 180, 18000}, {BOOST_SPAWNER, BOOST, 10, 480, 14400}};
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.type);
    ASSERT_TRUE(sandbox_enter(bike_scene()));
    const i32 slot = sandbox_add({.type = r.type, .y = 500});
    sandbox_walk(1);
    // Ahead is toward negative y, so the wave starts a draw distance beyond the camera and runs on
    // from there: 12 coins 180 apart reach 1980 further, 10 pads 480 apart reach 4320.
    const f32 cam_y = s_mcam[0].y, far_edge = cam_y - ss_draw_distance;
    EXPECT_EQ(sandbox_live(r.spawned), r.count);
    f32 lo = 1e9f, hi = -1e9f;
    for (const mobj_t& m : s_mobj) {
      if (m.state <= 0 || m.type != r.spawned) continue;
      lo = fminf(lo, m.y), hi = fmaxf(hi, m.y);
      EXPECT_LE(fabsf(m.x), 300.001f);
    }
    EXPECT_FLOAT_EQ(hi, far_edge);
    EXPECT_FLOAT_EQ(lo, far_edge - r.spacing * (f32)(r.count - 1));
    EXPECT_FLOAT_EQ(s_mobj[slot].y, cam_y - r.wait);
    sandbox_walk(5);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, r.spawned), 0) << "no second wave before the camera passes again";
  }
}

TEST_F(BikeExtras, ABillboardShowsItsBoardASprayerOnGraffitiAndSparksWhenShot) {
  const i32 board = sandbox_add({.type = BILLBOARD, .health = 3, .x = 600, .y = -1200});
  const i32 plain = sandbox_add({.type = BILLBOARD, .health = 9, .x = -600, .y = -1200});
  sandbox_run(1);
  EXPECT_GE(s_mobj[board].tx, -100);
  EXPECT_LE(s_mobj[board].tx, 200);
  const i64 t = (i64)sandbox_tick() - 1;
  // One board in five turns to graffiti on its first frame, by the game's random numbers.
  const size_t graffiti = (s_mobj[board].health == 3) + (s_mobj[plain].health == 3);
  EXPECT_EQ(s_mobj[board].health, 3);
  EXPECT_TRUE(s_mobj[plain].health == 9 || s_mobj[plain].health == 3);
  EXPECT_EQ(sandbox_sprite_draws("backgrounds/billboard_graffiti", t).size(), graffiti);
  EXPECT_TRUE(sandbox_sprite_draws("backgrounds/billboard_17", t).empty()) << "a board number outside 0..3 draws none";
  size_t sprays = 0;
  // Summed over the sprayer's 18 picture names, so whichever is up at this tick counts. The first
  // name has no suffix and the rest run from _f2 to _f18.
  for (i32 k = 0; k < 18; ++k) {
    const std::string name = k == 0 ? "grells/patroller/spawn_spray_01" : "grells/patroller/spawn_spray_01_f" +
                                                                              std::to_string(k + 1);
    sprays += sandbox_sprite_draws(name.c_str(), t, 0, 0, -1, 4).size();
  }
  EXPECT_EQ(sprays, 2 * graffiti) << "the sprayer and its shadow on each graffiti board";
  sandbox_shot(0, 600, -1200, -40);
  sandbox_run(1);
  EXPECT_TRUE(live(board, BILLBOARD)) << "a board takes no damage";
  s_mcam[0].y = s_mcam[1].y = -1300;
  sandbox_walk(1);
  EXPECT_FALSE(live(board, BILLBOARD));
  EXPECT_FALSE(live(plain, BILLBOARD));
}

TEST_F(BikeExtras, ABeachRockRecyclesToTheFarEdgeOnceTheCameraPassesIt) {
  const i32 slot = sandbox_add({.type = BEACH_ROCK, .y = 200});
  sandbox_walk(1);
  const mobj_t& m = s_mobj[slot];
  EXPECT_FLOAT_EQ(m.y, 200 - ss_draw_distance) << "set up behind the camera: moved to the far edge";
  EXPECT_GE(m.x, -7200);
  EXPECT_LE(m.x, -3200);
  EXPECT_GE(m.r, 2);
  EXPECT_LE(m.r, 10);
  // With the camera 10 past it the rock takes two frames: the first sets its state back to 1, the
  // second moves it a draw distance on from its own y, not from the camera's.
  s_mcam[0].y = m.y - 10;
  sandbox_walk(1);
  EXPECT_EQ(m.state, 1) << "re-armed";
  const f32 y = m.y;
  sandbox_walk(1);
  EXPECT_FLOAT_EQ(m.y, y - ss_draw_distance);
}

TEST_F(BikeExtras, TyresRollBounceAndEndAsTheirSpeedsRunOut) {
  // A tyre spawned with vy 0 keeps less than 0.5 and is drawn once, then removed.
  const i32 slow = sandbox_add({.type = TYRE, .x = 0, .y = -1000, .z = -50, .vy = 0});
  sandbox_run(1);
  EXPECT_FALSE(live(slow, TYRE));
  const i64 t = (i64)sandbox_tick() - 1;
  EXPECT_EQ(sandbox_sprite_draws("tire_01", t).size() + sandbox_sprite_draws("tire_01_f2", t).size() +
                sandbox_sprite_draws("tire_01_f3", t).size(),
            1u)
      << "drawn once on its last frame";

  // The bounce turns the speed round and keeps 0.8 of it: 0.04 becomes -0.032, and 0.18 of gravity
  // makes 0.148. At 0.03 the tyre is removed instead.
  struct row_t {
    f32 vz;
    bool removed;
    f32 want_vz;  // after the bounce and gravity
  } rows[] = {{0.03f, true, 0}, {0.04f, false, -0.032f + 0.18f}};
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.vz);
    ASSERT_TRUE(sandbox_enter(bike_scene()));
    const i32 slot = sandbox_add({.type = TYRE, .x = 0, .y = -1000, .z = -50, .vy = -3});
    sandbox_walk(1);
    mobj_t& m = s_mobj[slot];
    ASSERT_TRUE(live(slot, TYRE));
    // z is set one step short of 21, where the tyre meets the ground, so adding vz lands it there
    // in the next frame: 20.96 + 0.04.
    m.z = 21 - r.vz, m.vz = r.vz;
    sandbox_walk(1);
    EXPECT_EQ(!live(slot, TYRE), r.removed);
    if (!r.removed) {
      EXPECT_NEAR(m.vz, r.want_vz, 1e-5);
    }
  }
}

TEST_F(BikeExtras, DamagedRecordsRunWithoutAFaultAndSaveAgainAlike) {
  const f32 nan = nanf("");
  for (const i32 type : {TYRE, COIN_SPAWNER, SCORE, BOOST_SPAWNER, BILLBOARD, BEACH_ROCK}) {
    sandbox_add({.type = type, .health = INT32_MIN, .x = 100, .y = -800, .vy = -1e30f, .vz = -1e30f, .r = -1e30f});
    sandbox_add({.type = type, .health = 7, .x = nan, .y = -800, .vy = nan, .vz = nan, .r = nan});
  }
  sandbox_run(1);
  for (mobj_t& m : s_mobj) {
    if (m.state <= 0) continue;
    // Written after the first frame so that setup cannot replace them. The two counters sit at the
    // ends of the i32 range, where one more step up or down would overflow.
    m.misc5 = INT32_MAX, m.misc6 = INT32_MIN, m.fmisc3 = 1e30f, m.fmisc2 = 1;
  }
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(60);
  const std::vector<u8> after = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(after));
  // Bytes are compared rather than floats, since NaN does not equal itself and would fail a
  // comparison of values.
  EXPECT_EQ(harness_state_bytes(), after);
}

TEST_F(BikeExtras, ABikeStretchLaysCoinsAndPadsAndReplaysToOneHash) {
  sandbox_scene_t scene = bike_scene();
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  sandbox_add({.type = COIN_SPAWNER, .y = 100});
  sandbox_add({.type = BOOST_SPAWNER, .y = 50});
  sandbox_add({.type = BILLBOARD, .health = 1, .x = 700, .y = -2500});
  sandbox_add({.type = BEACH_ROCK, .y = -4000});
  // Fifteen rounds, 40 ticks apart. t is copied into the lambda because that runs later, during
  // play. t % 6 goes 0, 4, 2 and repeats, so three different score images appear.
  for (u32 t = 0; t < 600; t += 40) {
    sandbox_at(t, [t] {
      mobj_spawn(SCORE, 0, 0, s_trovak[0].y - 50, -120, 0, -4, 0, (f32)(t % 6));
      mobj_spawn(TYRE, 0, 0, s_trovak[0].y - 25, 0, 0, -3, 0, 0);
      for (i32 k = 0; k < 2; ++k) s_trovak[k].vy -= 3;
    });
  }
  replay_check(600, sandbox_play);
  EXPECT_GE(sandbox_count(sandbox_record().spawns, BIKE_RING), 12);
  EXPECT_GE(sandbox_count(sandbox_record().spawns, BOOST), 10);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
