// Pickups, waves and bike bumps in the sandbox: weapon power-ups taken by
// driving into them (two takers at once, each reward, an unknown kind as a
// coin), missiles fired before the first lock search flying free, a dropped
// pickup waiting at the stop line, the ground wave's life and its wall of fire
// in the hues of the wheel, the tidal wave's arrival, fade and end, bikes
// bumping apart, and the wave scene replayed and saved mid-wave.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include "harness.h"
#include "input/input.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  BONUS_RING = 58,
  RING = 66,
  GROUND_WAVE = 67,
  TIDAL_WAVE = 68,
  BIKE_RING = 69,
  COIN_PURSE = 105,
  BIKE_BUMPS = 197,
  WEAPON_TEXT = 235,
  LOCK_MARKER = 323,
  WAVE_ROCK = 250,
};

class Pickups : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  // A hanging pickup of `kind` where vehicle `v` sits, at the height it takes it.
  static i32 hanging_at(i32 v, i32 kind) {
    const trovak_t& t = s_trovak[v];
    return sandbox_add({.type = RING, .health = kind, .x = t.x, .y = t.y, .z = t.z - 80});
  }
};

TEST_F(Pickups, TwoTakersOfAMissilePickupBothGetTheRingAndPushButOneTheMissiles) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  s_trovak[1].x = s_trovak[0].x + 40;
  sandbox_add({.type = RING, .health = 1, .x = s_trovak[0].x + 20, .y = s_trovak[0].y, .z = -80});
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(RING), 0) << "a hanging pickup ends when taken";
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, BONUS_RING), 2);
  i32 armed = 0, armed_player = -1;
  for (i32 v = 0; v < 2; ++v) {
    if (s_trovak[v].weapon == 2 && ss_trovak_ammo[v] == 20) armed += 1, armed_player = v;
  }
  EXPECT_EQ(armed, 1);
  // Each taker got a text; the unarmed one's ended at once, having no power-up to follow.
  ASSERT_EQ(sandbox_live(WEAPON_TEXT), 1);
  for (const mobj_t& m : s_mobj) {
    if (m.type == WEAPON_TEXT && m.state > 0) {
      EXPECT_EQ(m.r, (f32)armed_player);
    }
  }
  EXPECT_EQ(sandbox_record().shot_voice_changes, 1u) << "one coin sound";
}

TEST_F(Pickups, EachKindRewardsItsTaker) {
  const struct {
    const char* what;
    i32 kind, weapon;
    f32 ammo;
    i32 want_weapon;
    f32 want_ammo;
    i32 purses;
  } rows[] = {
      {"missiles on missiles add 20", 1, 2, 7, 2, 27, 0},
      {"missiles on the double shot replace it", 1, 1, 150, 2, 20, 0},
      {"the double shot", 2, 0, 0, 1, 180, 0},
      {"a coin flies five purses", 0, 0, 0, 0, 0, 5},
      {"an unknown kind is a coin", 9, 0, 0, 0, 0, 5},
      {"a negative kind is a coin", -3, 0, 0, 0, 0, 5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    s_trovak[0].weapon = row.weapon;
    ss_trovak_ammo[0] = row.ammo;
    hanging_at(0, row.kind);
    sandbox_run(1);
    EXPECT_EQ(s_trovak[0].weapon, row.want_weapon);
    EXPECT_EQ(ss_trovak_ammo[0], row.want_ammo);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, COIN_PURSE), row.purses);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, WEAPON_TEXT), row.purses ? 0 : 1);
  }
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  hanging_at(0, 3);
  sandbox_run(1);
  EXPECT_GE(s_trovak[0].inv, 590) << "the shield";
}

// A machine that takes missiles and fires before its first lock search has
// no lock: a tap of the attack key fires a free missile, no locked one, and
// no lock marker appears.
TEST_F(Pickups, MissilesFiredBeforeTheFirstLockSearchFlyFree) {
  const u32 attack_key = INPUT_KEY_A + ('c' - 'a');
  while (s_game.frame % 10 != 1) sandbox_run(1);  // vehicle 0's next lock search is 9 frames away
  const u32 start = s_game.frame;
  hanging_at(0, 1);
  sandbox_run(1);
  ASSERT_EQ(s_trovak[0].weapon, 2);
  i32 locked = 0, free = 0;  // missiles launched, counted on their first frame
  auto run = [&](u32 n) {
    for (u32 k = 0; k < n; ++k) {
      sandbox_run(1);
      for (const bullet_t& b : s_bullets) {
        locked += b.state == 1 && b.type == BULLET_LOCK_MISSILE;
        free += b.state == 1 && b.type == BULLET_FREE_MISSILE;
      }
    }
  };
  harness_key(attack_key, true);
  run(2);
  harness_key(attack_key, false);
  run(2);
  ASSERT_LT(s_game.frame - start, 9u) << "the taps came before the search";
  EXPECT_EQ(locked, 0);
  EXPECT_EQ(free, 1);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, LOCK_MARKER), 0);
  EXPECT_EQ(ss_trovak_ammo[0], 19);
}

TEST_F(Pickups, ADroppedPickupWaitsAtTheStopLine) {
  ss_y_stop = -800;
  const i32 p = sandbox_add({.type = RING, .health = 2, .x = 5000, .y = -1800, .z = -56, .r = 1});
  sandbox_run(400);
  ASSERT_EQ(s_mobj[p].type, RING);
  EXPECT_EQ(s_mobj[p].state, 1);
  EXPECT_LE(s_mobj[p].y, ss_y_stop - 20);
  EXPECT_GT(s_mobj[p].y, ss_y_stop - 40);
  EXPECT_EQ(s_mobj[p].misc3, 1);
  EXPECT_LE(s_mobj[p].z, -56) << "hopping on the road";
  EXPECT_GT(s_mobj[p].z, -70);
}

TEST_F(Pickups, TheGroundWaveRunsAwayAndEndsWithItsGlobals) {
  const struct {
    const char* what;
    f32 start;  // the distance written after the first frame; 0 keeps the set-up's
    i32 frames;
  } rows[] = {{"past 6000 units", 0, 276}, {"after 480 frames", -5000, 481}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    ss_fog_scale = 0.75f;
    const i32 w = sandbox_add({.type = GROUND_WAVE, .health = 0});
    sandbox_run(1);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, WAVE_ROCK), 4);
    EXPECT_EQ(ss_wave_param, 0);
    EXPECT_NE(ss_ground_offset, 0);
    EXPECT_LT(ss_wave_amplitude, 0.0f + 1e-3f) << "the lift ramps in from nothing";
    if (row.start != 0) s_mobj[w].y = row.start;
    sandbox_run((u32)row.frames - 2);
    EXPECT_EQ(s_mobj[w].type == GROUND_WAVE && s_mobj[w].state > 0, true) << "still running";
    sandbox_run(1);
    EXPECT_EQ(sandbox_live(GROUND_WAVE), 0);
    EXPECT_EQ(ss_ground_offset, 0);
    EXPECT_EQ(ss_wave_half_length, 0);
    EXPECT_EQ(ss_wave_amplitude, 0);
    EXPECT_EQ(ss_fog_scale, 0.75f);
  }
}

// The super move of a machine with a full meter: the key starts the wall of
// fire, drawn in the colours of the hue wheel (one channel full, one off).
TEST_F(Pickups, TheSuperMovesWallOfFireDrawsInTheHuesOfTheWheel) {
  const u32 super_key = INPUT_KEY_A + ('z' - 'a');
  s_players[0].super = 200;
  harness_key(super_key, true);
  sandbox_run(1);
  harness_key(super_key, false);
  sandbox_run(30);
  ASSERT_EQ(sandbox_count(sandbox_record().spawns, GROUND_WAVE), 1);
  size_t walls = 0;
  for (const char* name : {"vfx/firewall_01", "vfx/firewall_01_f2", "vfx/firewall_01_f3"}) {
    for (const sandbox_draw_t& d : sandbox_sprite_draws(name)) {
      ++walls;
      const u32 c[3] = {d.colour & 255, d.colour >> 8 & 255, d.colour >> 16 & 255};
      EXPECT_EQ(std::max({c[0], c[1], c[2]}), 255u) << std::hex << d.colour;
      EXPECT_EQ(std::min({c[0], c[1], c[2]}), 0u) << std::hex << d.colour;
      EXPECT_EQ(d.colour >> 24, 255u);
    }
  }
  EXPECT_GE(walls, 40u) << "two walls a frame";
}

TEST_F(Pickups, ASecondGroundWaveReplacesTheFirst) {
  const i32 a = sandbox_add({.type = GROUND_WAVE, .health = 0});
  sandbox_run(3);
  const i32 b = sandbox_add({.type = GROUND_WAVE, .health = 0});
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(GROUND_WAVE), 1);
  EXPECT_EQ(s_mobj[b].type, GROUND_WAVE);
  EXPECT_NE(s_mobj[a].type, GROUND_WAVE);
}

TEST_F(Pickups, ATidalWaveArrivesFadesAndEnds) {
  const f32 cam_y = s_mcam[mcam_active_index()].y;
  sandbox_add({.type = TIDAL_WAVE, .health = 0, .y = cam_y - 1000});
  sandbox_run(1);
  EXPECT_EQ(ss_ground_offset, 1000);
  f32 size = 0;
  for (i32 f = 1; f < 49; ++f) {
    sandbox_run(1);
    size = ss_wave_half_length;
    const f32 d = ss_ground_offset;
    EXPECT_EQ(d, 1000 - 20 * f);
    // The lift is at most 600 before the fade; below twice the bump's size it fades with the distance squared.
    const f32 q = d < 2 * size ? d / (2 * size) : 1;
    EXPECT_LE(fabsf(ss_wave_amplitude), 600 * q * q + 1e-3f) << f;
  }
  EXPECT_EQ(sandbox_live(TIDAL_WAVE), 1);
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(TIDAL_WAVE), 0) << "it reached the camera after 50 frames";
  EXPECT_EQ(ss_ground_offset, 0) << "and no filter-0 hit test reports the wave any more";
  EXPECT_EQ(ss_wave_half_length, 0);
  EXPECT_EQ(ss_wave_amplitude, 0);
  EXPECT_EQ(ss_wave_param, 0);
  EXPECT_GT(size, 0);
}

TEST_F(Pickups, ThreeBikesSideBySideBumpOnePairAFrame) {
  sandbox_scene_t scene;
  scene.vehicles = 3;
  scene.player_type = 5;
  ASSERT_TRUE(sandbox_enter(scene));
  sandbox_add({.type = BIKE_BUMPS});
  sandbox_run(1);
  for (i32 v = 0; v < 3; ++v) {
    s_trovak[v].x = 10.0f * (f32)v;
    s_trovak[v].floor_z = 0;
  }
  sandbox_run(1);
  // The first pair found, bikes 0 and 1, pushed apart before the vehicles' own motion.
  EXPECT_LT(s_trovak[0].vx, 0);
  EXPECT_GT(s_trovak[1].vx, 0);
}

TEST_F(Pickups, ABikeCoinPaysEveryTakerAndScoresTheFirst) {
  sandbox_scene_t scene;
  scene.player_type = 5;
  ASSERT_TRUE(sandbox_enter(scene));
  sandbox_run(1);
  const trovak_t& t = s_trovak[0];
  const u32 score = player_get_level_score(0);
  sandbox_add({.type = BIKE_RING, .health = 2, .x = t.x, .y = t.y + t.fmisc1 + t.y_offset, .z = t.z});
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(BIKE_RING), 0);
  EXPECT_EQ(s_trovak[0].coins, 1) << "every kind is a coin to a bike";
  EXPECT_EQ(player_get_level_score(0), score + 25);
}

TEST_F(Pickups, TheWaveSceneReplaysAndSavesMidWave) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  sandbox_at(5, [] { sandbox_add({.type = GROUND_WAVE, .health = 1}); });
  sandbox_at(300, [] { sandbox_add({.type = TIDAL_WAVE, .health = 0, .y = s_mcam[0].y - 3000}); });
  sandbox_at(20, [] { sandbox_add({.type = RING, .health = 1, .x = 300, .y = s_mcam[0].y - 1500, .z = -56, .vy = 2, .r = 1}); });
  sandbox_at(40, [] { sandbox_add({.type = RING, .health = 0, .x = s_trovak[0].x, .y = s_trovak[0].y, .z = -80}); });
  replay_check(600, sandbox_play);
  ASSERT_TRUE(sandbox_enter(scene));
  sandbox_add({.type = GROUND_WAVE, .health = 1});
  sandbox_run(30);
  ASSERT_NE(ss_ground_offset, 0);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

// Records with damaged words, as a damaged or hostile saved state brings
// them, load and run without a fault.
TEST_F(Pickups, DamagedRecordsLoadAndRunWithoutAFault) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  const f32 y = s_mcam[0].y - 600;
  const f32 nan = __builtin_nanf("");
  const sandbox_object_t records[] = {
      {.type = 256, .health = 1000000, .y = y, .vx = 30, .r = 1},         // a combo number of 10^6
      {.type = 66, .health = 9, .x = 5000, .y = y, .z = -56, .r = 1},     // pickup kind 9
      {.type = 69, .health = -4, .x = 5000, .y = y},                      // a bike pickup of no kind
      {.type = 235, .health = 1, .r = 7},                                 // a text of player 7
      {.type = 105, .health = 3000, .y = y},                              // a purse for slot word 3000
      {.type = 67, .health = 7},                                          // a wave of player 7
      {.type = 209, .health = 99},                                        // a helmet of colour 99
      {.type = 145, .health = 3, .x = nan, .y = y},                       // a secret of no kind and no place
  };
  for (const sandbox_object_t& r : records) ASSERT_GE(sandbox_add(r), 0);
  s_mobj[sandbox_add({.type = 66, .health = 1, .x = 5000, .y = y, .r = 1})].misc6 = 5000;  // flies to vehicle 5000
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  sandbox_run(120);
  EXPECT_EQ(sandbox_live(235), 0) << "the text of player 7 was removed";
  EXPECT_EQ(sandbox_live(105), 0) << "the purse arrived and paid no one";
}

}  // namespace
