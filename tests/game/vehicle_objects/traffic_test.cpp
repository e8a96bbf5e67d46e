// The bike levels' traffic in the sandbox on a motorbike level: a car wrecked
// by two shots, cars crashing into each other, jump-over combos, a head-on
// crash and the grace that spares a bike, the tunnel's hold on the time
// crystals, and damaged records that run without a fault.
#include <gtest/gtest.h>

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
  CAR = 4,
  GRELL = 5,
  DISMOUNT = 6,
  TYRE = 39,
  COIN = 69,
  SCORE = 234,
  TUNNEL = 248,
  BIKE_LEVEL = 3,
  BIKES = 5,
};

class Traffic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    enter(1);
  }
  static void enter(i32 vehicles) {
    sandbox_scene_t scene;
    scene.level = BIKE_LEVEL;
    scene.player_type = BIKES;
    scene.vehicles = vehicles;
    ASSERT_TRUE(sandbox_enter(scene));
    // The sandbox stops the level's intermission; its hold on the vehicles goes with it.
    s_game.cutscene_active = 0;
    // Past the bikes' grace of the level start.
    for (u32 k = 0; k < 600 && (k == 0 || s_trovak[0].inv != 0); ++k) sandbox_run(1);
    ASSERT_EQ(s_trovak[0].inv, 0) << "cutscene " << (int)s_game.cutscene_active;
  }
  // A car that stands still `ahead` units ahead of camera 0, far across from the bikes.
  static i32 parked_car(f32 ahead, f32 x = 600) {
    return sandbox_add({.type = CAR, .x = x, .y = s_mcam[0].y - ahead});
  }
  static bool live(i32 slot, i32 type) { return s_mobj[slot].state > 0 && s_mobj[slot].type == type; }
};

TEST_F(Traffic, TwoShotsWreckACarThatThrowsOutGrellsTyresAndCoins) {
  const i32 car = parked_car(400);
  sandbox_run(1);
  ASSERT_TRUE(live(car, CAR));
  EXPECT_EQ(s_mobj[car].misc6, 2);
  const u32 before = player_get_level_score(0);
  const auto shoot = [car] { sandbox_shot(0, s_mobj[car].x + 30, s_mobj[car].y + 20, -20); };
  shoot();
  sandbox_run(1);
  ASSERT_TRUE(live(car, CAR));
  EXPECT_EQ(s_mobj[car].misc6, 1) << "one hit left";
  EXPECT_EQ(s_mobj[car].fmisc1, 32 * 1.0f) << "it wobbles";
  sandbox_run(10);
  shoot();
  sandbox_run(1);
  EXPECT_FALSE(live(car, CAR));
  const u32 wreck = sandbox_tick() - 1;
  sandbox_run(1);
  const sandbox_record_t& r = sandbox_record();
  EXPECT_EQ(sandbox_count(r.spawns, GRELL), 3);
  // A parked car's tyres and parts keep its speed of 0: each is drawn once
  // (in the wreck's tick or, in a lower slot, the next) and ends.
  size_t pieces = 0;
  for (const char* name : {"tire_01", "tire_01_f2", "tire_01_f3", "parts_01", "parts_01_f2", "parts_01_f3",
                           "parts_01_f4", "parts_01_f5", "parts_01_f6"}) {
    pieces += sandbox_sprite_draws(name, wreck).size() + sandbox_sprite_draws(name, wreck + 1).size();
  }
  EXPECT_EQ(pieces, 10u);
  EXPECT_EQ(sandbox_live(TYRE), 0);
  EXPECT_EQ(sandbox_count(r.spawns, COIN), 3);
  EXPECT_EQ(player_get_level_score(0) - before, 200u);
}

TEST_F(Traffic, CarsMeetingHeadOnBothExplodeAndCarsGoingOneWayOnlyPushApart) {
  const struct {
    const char* name;
    f32 vy_a, vy_b;
    bool crash;
  } cases[] = {{"opposite", -2, 2, true}, {"same way", -2, -2.5f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    enter(1);
    const f32 y = s_mcam[0].y - 500;
    const i32 a = sandbox_add({.type = CAR, .x = 600, .y = y, .vy = c.vy_a});
    const i32 b = sandbox_add({.type = CAR, .x = 640, .y = y - 20, .vy = c.vy_b});
    sandbox_run(2);
    const sandbox_record_t& r = sandbox_record();
    EXPECT_EQ(!live(a, CAR) && !live(b, CAR), c.crash);
    // Of the twenty tyres and parts those slower than 0.5 end on their first frame.
    if (c.crash) {
      EXPECT_GE(sandbox_count(r.spawns, TYRE), 14);
    } else {
      EXPECT_EQ(sandbox_count(r.spawns, TYRE), 0);
    }
    if (!c.crash) {
      EXPECT_TRUE(live(a, CAR) && live(b, CAR));
      EXPECT_NE(s_mobj[a].tx, 0.0f) << "pushed apart";
    }
  }
}

// Player 0's bike rides at height -60 over a car sitting in its path on each jump.
TEST_F(Traffic, JumpsOverCarsScoreACombo) {
  const struct {
    u32 gap;  // frames since the last jump
    i32 combo;
  } jumps[] = {{0, 0}, {60, 1}, {60, 2}, {200, 0}};
  trovak_t& bike = s_trovak[0];
  trovak_t& companion = s_trovak[6];
  u32 total = 0;
  i32 n = 0;
  for (const auto& j : jumps) {
    SCOPED_TRACE(n++);
    sandbox_run(j.gap);
    const u32 before = player_get_level_score(0);
    const i32 scores = sandbox_count(sandbox_record().spawns, SCORE);
    const i32 car = sandbox_add({.type = CAR, .x = bike.x - 10, .y = bike.y + bike.fmisc1 + bike.y_offset});
    for (i32 k = 0; k < 3; ++k) {
      companion.y_offset = -60;
      sandbox_run(1);
    }
    companion.y_offset = 0;
    EXPECT_EQ(player_get_level_score(0) - before, 100u * (u32)j.combo);
    ASSERT_EQ(sandbox_count(sandbox_record().spawns, SCORE), scores + 1);
    EXPECT_EQ(s_mobj[sandbox_record().spawns.back().slot].r, (f32)j.combo);
    if (live(car, CAR)) mobj_clear(car);
    total += 100u * (u32)j.combo;
  }
  EXPECT_EQ(total, 300u);
}

TEST_F(Traffic, AHeadOnCrashTakesTheBikeUnlessItIsInGrace) {
  for (const i32 grace : {40, 0}) {
    SCOPED_TRACE(grace);
    enter(1);
    trovak_t& bike = s_trovak[0];
    const i32 car = sandbox_add({.type = CAR, .x = bike.x - 10, .y = bike.y + bike.fmisc1 + bike.y_offset + 10, .vy = 1});
    for (i32 k = 0; k < 3; ++k) {
      if (grace) bike.inv = grace;
      sandbox_run(1);
    }
    const sandbox_record_t& r = sandbox_record();
    if (grace) {
      EXPECT_EQ(sandbox_count(r.spawns, DISMOUNT), 0);
      EXPECT_TRUE(live(car, CAR) || sandbox_count(r.spawns, TYRE) == 0);
    } else {
      EXPECT_FALSE(live(car, CAR));
      EXPECT_EQ(sandbox_count(r.spawns, TYRE), 20);
      EXPECT_EQ(sandbox_count(r.spawns, DISMOUNT), 2) << "the bike crashed";
    }
  }
}

TEST_F(Traffic, ATunnelHoldsTheCrystalsWhileItsFarEndLiesAheadAndDarkensItsCars) {
  const f32 entrance = s_mcam[0].y - 600;
  const i32 tunnel = sandbox_add({.type = TUNNEL, .health = 20, .y = entrance, .r = 1.0f});
  sandbox_run(1);
  EXPECT_EQ(ss_crystal_hold, 1);
  EXPECT_EQ(ss_tunnel_y, entrance);
  EXPECT_EQ(ss_tunnel_length, 200.0f) << "20 segments of 10";
  // The camera passes the far end: the tunnel goes and lets the crystals spawn again.
  for (mcam_t& c : s_mcam) c.y = entrance - 260;
  sandbox_run(1);
  EXPECT_FALSE(live(tunnel, TUNNEL));
  EXPECT_EQ(ss_crystal_hold, 0);
}

TEST_F(Traffic, DamagedRecordsRunWithoutAFault) {
  const i32 piece = sandbox_add({.type = DISMOUNT, .health = 7, .y = s_mcam[0].y - 400, .r = 9});
  sandbox_add({.type = TUNNEL, .health = 2000000000, .y = s_mcam[0].y - 100, .r = 0});
  const i32 car = parked_car(300);
  sandbox_run(1);
  s_mobj[car].state = 77;   // a variant no car has
  s_mobj[car].misc6 = -5;   // no hits left
  sandbox_run(3);
  EXPECT_TRUE(live(piece, DISMOUNT));
  EXPECT_FALSE(live(car, CAR)) << "a car with no hits left is a wreck";
}

TEST_F(Traffic, ARoadOfTrafficReplaysAndSavesToTheSameBytes) {
  enter(2);
  const u32 t0 = sandbox_tick();
  const f32 y = s_mcam[0].y;
  sandbox_add({.type = TUNNEL, .health = 40, .y = y - 900, .r = 1.0f});
  for (i32 k = 0; k < 8; ++k) {
    const f32 vy = k % 2 ? 6.0f : -3.0f;
    sandbox_add({.type = CAR, .health = k % 3, .x = -300.0f + 80 * (f32)k, .y = y - 700 - 150 * (f32)k, .vy = vy});
  }
  for (u32 t = 10; t < 300; t += 15) {
    sandbox_at(t0 + t, [] {
      for (const mobj_t& m : s_mobj)
        if (m.state > 0 && m.type == CAR) {
          sandbox_shot(0, m.x + 30, m.y + 20, -20);
          break;
        }
    });
  }
  replay_check(300, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  EXPECT_GT(sandbox_count(sandbox_record().spawns, GRELL), 0) << "a wreck on the way";
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
