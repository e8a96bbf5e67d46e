// The coaster ride in the sandbox: a crosshair steered onto a grell car and
// a shot that lands there with its spark on the car, one pie to a car throw, the cars back 480 frames after they were emptied,
// the ride's end and its switch back into the brawler's coaster stage, the
// state it streams (the crosshairs and the brawler's phase record among it),
// and damaged values.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "coaster/coaster.h"
#include "harness.h"
#include "input/input.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"

namespace {

enum : i32 {
  RIDE = 87,
  GRELL_TRACK = 88,
  BALLOON = 92,
  PIE = 93,
  RIDE_LEVEL = 28,
};

const u32 k_key_fire = INPUT_KEY_A + ('c' - 'a');

u64 pack(f32 x, f32 y) {
  u32 lo, hi;
  memcpy(&lo, &x, 4);
  memcpy(&hi, &y, 4);
  return (u64)lo | (u64)hi << 32;
}

class VehicleCoasterRide : public SandboxTest {
 protected:
  void TearDown() override {
    for (u32 key : {k_key_fire, (u32)INPUT_KEY_LEFT, (u32)INPUT_KEY_RIGHT, (u32)INPUT_KEY_UP, (u32)INPUT_KEY_DOWN}) {
      harness_key(key, false);
    }
    s_player_count = 0;
  }
  // The ride with `riders` players, each crosshair starting where the
  // brawler stage left it: (100 + 20 k, 60 + 10 k) for player k.
  static i32 ride(i32 riders = 1) {
    sandbox_scene_t scene;
    scene.level = RIDE_LEVEL;
    scene.player_type = 6;
    scene.vehicles = riders;
    EXPECT_TRUE(sandbox_enter(scene));
    s_player_count = (u32)riders;
    for (i32 k = 0; k < riders; ++k) {
      s_players[k].colour = (u32)k;
      coaster_rider_set(k, pack(100.0f + 20.0f * (f32)k, 60.0f + 10.0f * (f32)k));
    }
    coaster_ride_capture();  // what the mode's entry takes from the brawler's block
    return sandbox_add({.type = RIDE});
  }
  static mobj_t& controller() {
    static mobj_t gone;
    const i32 slot = find(RIDE);
    return slot < 0 ? gone : s_mobj[slot];
  }
  // The pivot of car 1's picture in the last tick, false when it was not drawn.
  static bool car_one(f32* x, f32* y) {
    for (i32 k = 0; k < 8; ++k) {
      std::string name = "coaster/car_grell_01_VNT/car_grell_01_idle_01";
      if (k > 0) name += "_f" + std::to_string(k + 1);
      const auto draws = sandbox_sprite_draws(name.c_str(), sandbox_tick() - 1);
      if (!draws.empty()) {
        *x = draws[0].x, *y = draws[0].y;
        return true;
      }
    }
    return false;
  }
};

TEST_F(VehicleCoasterRide, ACrosshairSteeredOntoACarLandsItsShotThereSevenFramesAfterTheFire) {
  ride();
  sandbox_run(2);
  EXPECT_EQ(s_trovak[0].x, 100.0f) << "the crosshair the brawler stage left";
  EXPECT_EQ(s_trovak[0].y, 60.0f);
  EXPECT_EQ(sandbox_live(BALLOON), 4);
  const u32 score = s_players[0].score_total + s_players[0].stats_level.score;
  i32 fired_at = -1;
  f32 car_x = 0, car_y = 0;
  for (i32 k = 0; k < 900 && controller().misc5 == 10; ++k) {
    f32 cx, cy;
    const bool shown = car_one(&cx, &cy);
    const f32 dx = shown ? cx - s_trovak[0].x : 0, dy = shown ? cy - 20 - s_trovak[0].y : 0;
    harness_key(INPUT_KEY_LEFT, dx < -3);
    harness_key(INPUT_KEY_RIGHT, dx > 3);
    harness_key(INPUT_KEY_UP, dy < -3);
    harness_key(INPUT_KEY_DOWN, dy > 3);
    const bool fire = shown && fabsf(dx) <= 3 && fabsf(dy) <= 3 && s_trovak[0].fmisc1 >= 1 && fired_at < 0;
    harness_key(k_key_fire, fire);
    if (fire) fired_at = (i32)sandbox_tick();
    if (shown) car_x = cx, car_y = cy;
    sandbox_run(1);
    if (fired_at >= 0 && (i32)sandbox_tick() > fired_at + 10 && controller().misc5 == 10) fired_at = -1;  // missed
  }
  harness_key(k_key_fire, false);
  ASSERT_EQ(controller().misc5, 9) << "car 1 lost a hit point";
  // The hit's spark flies from the car's place on the track, ahead of the camera.
  i32 sparks = 0;
  for (const bullet_t& b : s_bullets) {
    if (b.state <= 0 || b.type != BULLET_EXPLOSION) continue;
    ++sparks;
    EXPECT_LT(b.y, s_mcam[0].y);
    const mcam_projection_t at = mcam_project(0, b.x, b.y, b.z, 0);
    EXPECT_LT(hypotf(at.sx - car_x, at.sy - car_y), 60.0f) << "near the car's picture";
  }
  EXPECT_EQ(sparks, 1);
  EXPECT_EQ(controller().misc6, 10);
  EXPECT_EQ((i32)sandbox_tick() - fired_at, 7) << "the shot lands in the seventh frame, the fire's counted";
  EXPECT_EQ(s_trovak[0].fmisc1, 1.0f) << "the shot is used up";
  EXPECT_GT(s_players[0].score_total + s_players[0].stats_level.score, score);
}

// Each throw of the grell cars starts one pie, whichever cars still have hit points.
TEST_F(VehicleCoasterRide, ACarThrowStartsOnePie) {
  ride();
  sandbox_run(2);
  i32 throws = 0;
  for (i32 k = 0; k < 800; ++k) {
    const bool throwing = controller().misc2 == 10;  // the throw comes as its timer passes 9
    const u32 tick = sandbox_tick();
    sandbox_run(1);
    if (!throwing) continue;
    ++throws;
    i32 pies = 0;
    for (const sandbox_change_t& c : sandbox_record().spawns) pies += c.tick == tick && c.type == PIE;
    EXPECT_EQ(pies, 1) << "the throw at tick " << tick;
  }
  EXPECT_GE(throws, 2);
}

TEST_F(VehicleCoasterRide, EmptiedCarsComeBackAfter480Frames) {
  ride();
  sandbox_run(2);
  mobj_t& m = controller();
  m.misc5 = m.misc6 = m.misc7 = 0;  // the three cars emptied
  sandbox_run(480);
  EXPECT_EQ(controller().misc5, 0);
  EXPECT_EQ(controller().misc8, 480);
  sandbox_run(1);
  EXPECT_EQ(controller().misc5, 10);
  EXPECT_EQ(controller().misc6, 10);
  EXPECT_EQ(controller().misc7, 10);
  EXPECT_EQ(controller().misc8, 0);
}

TEST_F(VehicleCoasterRide, TheRideEndsPast24000InThePeriodsLast100UnitsAndSwitchesBackIntoTheBrawlerStage) {
  ride();
  f32 last = 0;
  u32 k = 0;
  for (; k < 6000 && controller().state != 4; ++k) {
    last = controller().y;
    sandbox_run(1);
  }
  ASSERT_EQ(controller().state, 4) << "the ride ended";
  const f32 y = controller().y;
  EXPECT_GT(y, 24000.0f);
  EXPECT_GT(fmodf(y, 4500.0f), 4400.0f);
  EXPECT_TRUE(last <= 24000.0f || fmodf(last, 4500.0f) <= 4400.0f) << "not a frame earlier";
  for (u32 n = 0; n < 200 && s_game.mode != (u32)GAME_MODE_BRAWLER; ++n) harness_ticks(1);
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_BRAWLER);
  EXPECT_EQ(s_game.brawler_level, 7);
}

TEST_F(VehicleCoasterRide, TheRideReplaysWithLoadsAndSavesLoadsAndSavesTheSameBytesMidRide) {
  ride(2);
  sandbox_at(40, [] { harness_key(INPUT_KEY_RIGHT, true); });
  sandbox_at(80, [] { harness_key(k_key_fire, true); });
  sandbox_at(90, [] { harness_key(k_key_fire, false), harness_key(INPUT_KEY_RIGHT, false); });
  replay_check(300, sandbox_play);
  sandbox_run(100);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(VehicleCoasterRide, AReplayFromTheRidesFirstFrameRestoresTheCrosshairsTheRideBeganWith) {
  ride(2);
  s_coaster.phase.phase = COASTER_PHASE_BALLOONS;
  coaster_ride_capture();
  const std::vector<u8> start = harness_state_bytes();
  harness_key(INPUT_KEY_RIGHT, true);
  sandbox_run(60);
  harness_key(INPUT_KEY_RIGHT, false);
  ASSERT_GT(s_trovak[0].x, 200.0f);
  s_coaster.phase.phase = COASTER_PHASE_FINISHER;  // the brawler block drifts: the stream does not carry it here
  ASSERT_TRUE(harness_state_load(start));
  sandbox_run(1);
  EXPECT_EQ(s_trovak[0].x, 100.0f);
  EXPECT_EQ(s_trovak[0].y, 60.0f);
  EXPECT_EQ(s_trovak[1].x, 120.0f);
  EXPECT_EQ(s_trovak[1].y, 70.0f);
  EXPECT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_BALLOONS) << "the phase the ride began with";
  EXPECT_EQ(coaster_rider_get(0), pack(100, 60));
}

TEST_F(VehicleCoasterRide, AStreamWithAPhasePast5OrABossSlotPastThePoolIsRefusedWhole) {
  ride();
  sandbox_run(30);
  const std::vector<u8> good = harness_state_bytes();
  struct row_t {
    const char* what;
    void (*damage)();
  };
  const row_t rows[] = {
      {"phase 6", [] { coaster_ride_phase = 6; }},
      {"phase -1", [] { coaster_ride_phase = -1; }},
      {"boss slot 3000", [] { ss_boss_slot = 3000; }},
  };
  for (const row_t& row : rows) {
    ASSERT_TRUE(harness_state_load(good));
    row.damage();
    const std::vector<u8> bad = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(good));
    EXPECT_FALSE(harness_state_load(bad)) << row.what;
    EXPECT_EQ(harness_state_bytes(), good) << row.what;
  }
}

TEST_F(VehicleCoasterRide, DamagedRecordsRunWithoutAFault) {
  ride(2);
  sandbox_run(3);
  mobj_t& m = controller();
  m.ty = -1e30f;
  m.misc2 = -2147483647 - 1;
  m.y = NAN;
  s_trovak[0].type = 99;
  s_trovak[1].fmisc1 = NAN;
  for (mobj_t& o : s_mobj) {
    if (o.state > 0 && o.type == BALLOON) o.r = 1e9f, o.health = 2147483647, o.misc1 = 2147483647;
  }
  const i32 g = sandbox_add({.type = GRELL_TRACK, .r = -1e9f});
  ASSERT_GE(g, 0);
  sandbox_run(30);  // under the sanitizers: no overflow, no read outside a table
}

}  // namespace
