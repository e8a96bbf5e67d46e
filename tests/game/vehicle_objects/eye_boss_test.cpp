// The eye boss in the sandbox: the whole fight from its trigger line through
// fly-in, cutscene, both beam variants and the low phase to one next-level
// request, the damage a hit costs it, the formation's launch orders, the
// small eyes' hits and strikes, the drop bomb's timing, spread and contact,
// the state it streams, and damaged records.
#include <gtest/gtest.h>

#include <math.h>


#include <algorithm>
#include <set>
#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/stage_flow.h"
#include "vehicle/bullets.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  EYE = 40,
  TARGET = 41,
  WAVE = 45,
  DIVER = 46,
  WAVE_SHOT = 47,
  STANDARD = 48,
  DROP = 49,
  TALLY = 174,
  SPARKLE = 167,
  HIT_RING = 59,
};

const f32 FIGHT_CAMERA = -40000;

class EyeBoss : public SandboxTest {
 protected:
  void TearDown() override { s_player_count = 0; }
  // A fight scene: the eye placed 1000 ahead of the camera, which the
  // vehicles drive past within about 90 frames.
  static i32 fight(i32 vehicles = 1) {
    sandbox_scene_t scene;
    scene.camera_y = FIGHT_CAMERA;
    scene.vehicles = vehicles;
    scene.draw_distance = 6000;  // the desert's: the eye hangs within reach of the shots
    EXPECT_TRUE(sandbox_enter(scene));
    s_player_count = (u32)vehicles;  // the slots drop-in joining would have handed out
    return sandbox_add({.type = EYE, .y = FIGHT_CAMERA - 1000});
  }
  // Runs until the eye reaches `state` (at most `limit` ticks); whether it did.
  static bool run_to(i32 eye, i32 state, u32 limit) {
    for (u32 k = 0; k < limit && s_mobj[eye].state != state; ++k) sandbox_run(1);
    return s_mobj[eye].state == state;
  }
  // A player shot of power `power` (or a lock-on missile at the eye) resting in the eye's hit box.
  static void shoot_eye(i32 eye, i32 power, bool missile = false) {
    const mobj_t& m = s_mobj[eye];
    if (missile) {
      sandbox_shot(23, m.x, m.vr - 100, m.z - 70, eye);
    } else {
      bullet_fire(BULLET_SHOT, 0, m.x, m.vr - 100, m.z - 70, 0, 0, 0, (f32)power, 0);
    }
  }
  static mobj_t& wave() { return s_mobj[ss_boss_wave_slot]; }
};

TEST_F(EyeBoss, TheFightRunsFromItsTriggerThroughEveryPhaseToOneNextLevelRequest) {
  const i32 eye = fight();
  std::vector<i32> states;
  std::set<i32> beam_variants;
  i32 held_frames = 0;
  f32 last_y = 0;
  u32 k = 0;
  for (; k < 9000 && s_mobj[eye].state != 9; ++k) {
    const mobj_t& m = s_mobj[eye];
    if (states.empty() || states.back() != m.state) states.push_back(m.state);
    if (m.state == 6) beam_variants.insert(m.misc8 >= 2 ? 2 : 0);
    if (m.state == 4 && s_game.cutscene_active && s_trovak[0].y == last_y) ++held_frames;
    last_y = s_trovak[0].y;
    // From the second low phase on the players shoot it down.
    const bool second_low = std::count(states.begin(), states.end(), 7) >= 2;
    if (second_low && !results_active() && m.state <= 7) shoot_eye(eye, 0);
    if (s_mobj[eye].state == 8 && results_active()) {
      ASSERT_TRUE(sandbox_close_results(600));
    }
    sandbox_run(1);
  }
  ASSERT_EQ(s_mobj[eye].state, 9) << "risen away after " << k << " ticks " << testing::PrintToString(states) << " hp " << s_mobj[eye].health;
  // Placed, waiting, the fly-in, the cutscene, then attack cycles and the defeat.
  ASSERT_GE(states.size(), 9u);
  EXPECT_EQ(std::vector<i32>(states.begin(), states.begin() + 7), (std::vector<i32>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(states.back(), 8);
  EXPECT_EQ(beam_variants, (std::set<i32>{0, 2})) << "both beam variants swept";
  EXPECT_GT(held_frames, 5) << "the vehicles stand still through the cutscene";
  const sandbox_record_t& r = sandbox_record();
  EXPECT_EQ(std::count(r.cutscenes.begin(), r.cutscenes.end(), "cs_ep3_trovak_1"), 1);
  EXPECT_EQ(std::count(r.cutscenes.begin(), r.cutscenes.end(), "cs_ss_01_1"), 1);
  EXPECT_EQ(sandbox_count(r.spawns, WAVE), 1);
  EXPECT_EQ(sandbox_count(r.spawns, TARGET), 1);
  EXPECT_GE(sandbox_count(r.spawns, WAVE_SHOT), 15) << "a full launch phase";
  EXPECT_GT(sandbox_count(r.spawns, DROP), 2) << "drops in the low phases";
  EXPECT_GT(sandbox_count(r.spawns, SPARKLE), 0);
  EXPECT_GT(sandbox_count(r.spawns, HIT_RING), 0);
  EXPECT_EQ(sandbox_count(r.spawns, 246), 1) << "one warning";
  EXPECT_EQ(sandbox_count(r.spawns, TALLY), 1);
  // The stage completes once, and the tally's continue starts one next level.
  for (u32 j = 0; j < 400 && r.levels_started == 0; ++j) {
    if (results_active()) {
      ASSERT_TRUE(sandbox_close_results(600));
    }
    sandbox_run(1);
  }
  EXPECT_EQ(r.results_opened, 1);
  EXPECT_EQ(r.levels_started, 1);
}

TEST_F(EyeBoss, AHitCostsTheEyeByPowerPlayersAndWeapon) {
  const struct {
    const char* name;
    i32 vehicles, power;
    bool missile;
    f32 owed_before;  // boss_sweep_t before the hit
    i32 loss;
    f32 owed_after;
  } rows[] = {
      {"a plain shot, one player: 2.25 releases 48 twice", 1, 0, false, 0, 96, 0.25f},
      {"four players: 48 / 2.75 is 17 a unit", 4, 0, false, 0, 34, 0.25f},
      {"power 1 releases one unit of d / 2", 1, 1, false, 0, 24, 0.05f},
      {"power 1 with two units: d / 2 then d / 4", 1, 1, false, 1, 36, 0.05f},
      {"power 2 adds nothing outside the low phase", 1, 2, false, 0, 0, 0},
      {"a missile, one player: 3 d", 1, 0, true, 0, 144, 2.25f},
      {"a missile, six players: 3 x 12", 6, 0, true, 0, 36, 2.25f},
  };
  for (const auto& row : rows) {
    const i32 eye = fight(row.vehicles);
    ASSERT_TRUE(run_to(eye, 5, 400)) << row.name;
    sandbox_run(200);  // camera 1 closes in: the eye within the shots' reach
    ASSERT_EQ(s_mobj[eye].state, 5);
    const i32 before = s_mobj[eye].health;
    boss_sweep_t = row.owed_before;
    shoot_eye(eye, row.power, row.missile);
    sandbox_run(1);
    EXPECT_EQ(before - s_mobj[eye].health, row.loss) << row.name;
    EXPECT_NEAR(boss_sweep_t, row.owed_after, 1e-5f) << row.name;
  }
}

TEST_F(EyeBoss, InTheLowPhaseAHitMakesItFlinchAndIgnoreHitsForFourFrames) {
  const i32 eye = fight();
  ASSERT_TRUE(run_to(eye, 7, 2000));
  sandbox_run(10);
  EXPECT_LT(ss_boss_param, 0) << "the players' shots climb towards the low eye";
  const i32 before = s_mobj[eye].health;
  boss_sweep_t = 0;
  shoot_eye(eye, 0);
  sandbox_run(1);
  EXPECT_EQ(before - s_mobj[eye].health, 144) << "3.75 units of 48";
  EXPECT_EQ(wave().misc7, 7) << "the formation flinches";
  EXPECT_EQ(s_mobj[eye].misc1, 20) << "hurt frames";
  const i32 after = s_mobj[eye].health;
  for (i32 k = 0; k < 3; ++k) {
    shoot_eye(eye, 0);
    sandbox_run(1);
  }
  EXPECT_EQ(s_mobj[eye].health, after) << "hits ignored";
  shoot_eye(eye, 0);
  sandbox_run(1);
  EXPECT_LT(s_mobj[eye].health, after);
}

TEST_F(EyeBoss, TheEyeNeverActsWhileTheLeaderIsMoreThan3000BehindIt) {
  sandbox_scene_t scene;
  scene.camera_y = FIGHT_CAMERA;
  ASSERT_TRUE(sandbox_enter(scene));
  const i32 eye = sandbox_add({.type = EYE, .y = FIGHT_CAMERA - 5000});
  sandbox_run(30);
  EXPECT_EQ(s_mobj[eye].state, 1);
  EXPECT_EQ(sandbox_live(WAVE), 0);
  EXPECT_EQ(ss_boss_fight, 0);
}

// The order in which the formation throws its points in each launch pattern.
TEST_F(EyeBoss, TheLaunchPatternsThrowThePointsInTheirOrder) {
  const struct {
    i32 pattern;
    std::vector<i32> order;  // for pattern 1 each pair may come either way
  } rows[] = {
      {0, {0, 2, 4, 6, 8, 10, 12, 14, 13, 11, 9, 7, 5, 3, 1}},
      {1, {7, 6, 8, 5, 9, 4, 10, 3, 11, 2, 12, 1, 13, 0, 14}},
      {2, {0, 1, 14, 2, 13, 3, 12, 4, 11, 5, 10, 6, 9, 7, 8}},
  };
  for (const auto& row : rows) {
    sandbox_scene_t scene;
    scene.camera_y = FIGHT_CAMERA;
    ASSERT_TRUE(sandbox_enter(scene));
    sandbox_add({.type = EYE, .y = FIGHT_CAMERA - 2900});  // waits while the launches run
    sandbox_run(2);
    ASSERT_GE(ss_boss_wave_slot, 0);
    wave().health = row.pattern;
    wave().misc4 = 0, wave().misc7 = 1, wave().fmisc2 = 0;  // the eye's order to the launch line
    std::vector<i32> order;
    std::vector<f32> speeds;
    for (i32 k = 0; k < 400 && order.size() < 15; ++k) {
      sandbox_run(1);
      for (const mobj_t& m : s_mobj) {
        if (m.state == 2 && m.type == WAVE_SHOT && m.misc4 == 0 &&
            std::find(order.begin(), order.end(), m.misc2) == order.end()) {
          order.push_back(m.misc2);
          speeds.push_back(m.tx);
        }
      }
    }
    ASSERT_EQ(order.size(), 15u) << row.pattern;
    if (row.pattern == 1) {
      EXPECT_EQ(order[0], 7);
      for (size_t j = 1; j < 15; j += 2) {
        EXPECT_EQ(std::min(order[j], order[j + 1]), row.order[j]) << j;
        EXPECT_EQ(std::max(order[j], order[j + 1]), row.order[j + 1]) << j;
      }
    } else {
      EXPECT_EQ(order, row.order) << row.pattern;
    }
    for (size_t j = 0; j < 15; ++j) {
      const f32 curve = row.pattern == 2 ? (order[j] > 7 ? 0.23f : -0.23f) : 0.0f;
      EXPECT_EQ(speeds[j], curve) << row.pattern << " " << order[j];
    }
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, WAVE_SHOT), 15) << "each point once";
  }
}

TEST_F(EyeBoss, AThrownEyeDiesOnItsThirdHitAndALevelEyeOnItsFirst) {
  const struct {
    i32 type, health, hits_to_die;
  } rows[] = {{WAVE_SHOT, 2, 3}, {STANDARD, 0, 1}};
  for (const auto& row : rows) {
    sandbox_scene_t scene;
    scene.camera_y = FIGHT_CAMERA;
    ASSERT_TRUE(sandbox_enter(scene));
    const f32 y = FIGHT_CAMERA - 1200;
    const i32 s = sandbox_add({.type = row.type, .health = row.health, .x = 2000, .y = y, .z = -100});
    sandbox_run(1);
    i32 hits = 0;
    while (hits < 5 && s_mobj[s].type == row.type && s_mobj[s].state > 0 && s_mobj[s].state < 10) {
      // Where the eye will be when it tests the shots: knocked back by the last hit.
      const mobj_t& m = s_mobj[s];
      sandbox_shot(0, m.x + m.vx, m.y + m.vy + m.fmisc2, m.z + m.vz);
      sandbox_run(1);
      ++hits;
    }
    EXPECT_EQ(hits, row.hits_to_die) << row.type;
  }
}

TEST_F(EyeBoss, AThrownEyeThatAVehicleRunsIntoStrikesItOnce) {
  const f32 health = player_get_health(0);
  const i32 s = sandbox_add({.type = WAVE_SHOT, .health = 2, .x = s_trovak[0].x, .y = s_trovak[0].y - 200, .z = -70});
  for (i32 k = 0; k < 200 && s_mobj[s].type == WAVE_SHOT && s_mobj[s].state > 0; ++k) sandbox_run(1);
  EXPECT_EQ(s_mobj[s].state, 0) << "gone on contact";
  EXPECT_NEAR(player_get_health(0), health - 33.333332f, 1e-3f);
  EXPECT_GE(s_trovak[0].inv, 40);
}

TEST_F(EyeBoss, ADropHangsForAHundredFramesThenFallsAndBurstsBelow110) {
  sandbox_scene_t scene;
  scene.camera_y = FIGHT_CAMERA;
  scene.vehicles = 0;
  ASSERT_TRUE(sandbox_enter(scene));
  s_trovak[0].active = 1;  // a leader to keep pace with, far to the side
  s_trovak[0].x = 50000;
  s_trovak[0].y = FIGHT_CAMERA - 300;
  const i32 d = sandbox_add({.type = DROP});
  sandbox_walk(1);
  EXPECT_EQ(s_mobj[d].z, -900);
  u32 hanging = 0, falling = 0;
  f32 last_z = 0;
  while (s_mobj[d].state == 2) sandbox_walk(1), ++hanging;
  while (s_mobj[d].state == 3 && s_mobj[d].type == DROP) last_z = s_mobj[d].z, sandbox_walk(1), ++falling;
  EXPECT_EQ(hanging, 100u);
  EXPECT_EQ(s_mobj[d].state, 0);
  // Falling from -900 with 0.75 more each frame: the first height past -110.
  f32 z = -900, vz = 0;
  u32 expected = 0;
  do {
    vz += 0.75f, z += vz, ++expected;
  } while (!(z > -110));
  EXPECT_EQ(falling, expected);
  EXPECT_LE(last_z, -110);
}

TEST_F(EyeBoss, DropsInQuickSuccessionSpreadAtLeast160Apart) {
  ss_xlimit_min = -800;
  ss_xlimit_max = 800;
  std::vector<i32> drops;
  for (i32 k = 0; k < 4; ++k) {
    drops.push_back(sandbox_add({.type = DROP}));
    sandbox_walk(1);
  }
  for (size_t a = 0; a < drops.size(); ++a) {
    for (size_t b = a + 1; b < drops.size(); ++b) EXPECT_GE(fabsf(s_mobj[drops[a]].x - s_mobj[drops[b]].x), 160);
  }
}

TEST_F(EyeBoss, ADropOnTheLeaderThrowsAndHurtsItOnceGraceOrNot) {
  const struct {
    const char* name;
    i32 grace;
    f32 health, after;
    bool destroyed;
  } rows[] = {
      {"a plain hit", 0, 100, 50, false},
      {"grace holds: thrown, not hurt", 30, 100, 100, false},
      {"no health left: destroyed", 0, 40, 0, true},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    player_set_health(0, row.health);
    const i32 d = sandbox_add({.type = DROP});
    sandbox_run(1);
    for (i32 k = 0; k < 200 && s_mobj[d].type == DROP && s_mobj[d].state > 0; ++k) {
      s_mobj[d].x = s_trovak[0].x;
      if (row.grace > 0) s_trovak[0].inv = row.grace;
      sandbox_run(1);
    }
    EXPECT_EQ(s_mobj[d].state, 0) << row.name;
    EXPECT_NEAR(player_get_health(0), row.after, 1e-3f) << row.name;
    EXPECT_EQ(s_trovak[0].respawn > 0, row.destroyed) << row.name;
  }
}

TEST_F(EyeBoss, ADiverWithNoVehicleOnTheGroundStaysWoundUpAndDrawsNoTarget) {
  const i32 eye = fight();
  ASSERT_TRUE(run_to(eye, 5, 400));
  const i32 diver = sandbox_add({.type = DIVER});
  sandbox_run(1);
  s_mobj[diver].state = 3;
  s_mobj[diver].misc4 = 1;  // its wind-up ends this frame
  s_players[0].joined = 0;  // no vehicle is in play
  sandbox_run(3);
  EXPECT_EQ(s_mobj[diver].state, 3);
  s_players[0].joined = 1;
  sandbox_run(2);
  EXPECT_EQ(s_mobj[diver].state, 4) << "a target is drawn once a vehicle is back";
  EXPECT_EQ(s_mobj[diver].misc3, 0);
}

TEST_F(EyeBoss, TheFightReplaysWithLoadsInEveryPhaseAndSavesLoadsAndSavesTheSameBytes) {
  fight();
  replay_check(700, sandbox_play);  // waiting, fly-in, cutscene, launches and the beam
  ASSERT_GE(ss_boss_wave_slot, 0);
  const std::vector<u8> bytes = harness_state_bytes();
  eye_tendrils[5] = 1234;
  eye_trails[77].x = 55;
  eye_formations[100].z = -5;
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

// The last stretch's rocks and fog banks move down into free slots as they
// run: a load in the low phase finds every one of them where the run left it.
TEST_F(EyeBoss, TheLowPhaseReplaysWithDropsAndSceneryAlive) {
  const i32 eye = fight();
  ASSERT_TRUE(run_to(eye, 7, 2000));
  sandbox_run(150);
  replay_check(200, sandbox_play);
  EXPECT_GT(sandbox_count(sandbox_record().spawns, DROP), 0);
}

TEST_F(EyeBoss, DamagedSlotsAndRopesRunWithoutAFaultAndARefusedSlotChangesNothing) {
  const i32 eye = fight();
  ASSERT_TRUE(run_to(eye, 5, 400));
  const i32 wave_slot = ss_boss_wave_slot;
  // The wave slot naming a foreign record, then a freed one; the wave's and a shot's eye past the pool.
  const i32 foreign = sandbox_add({.type = 33, .y = FIGHT_CAMERA - 9000});
  ss_boss_wave_slot = foreign;
  sandbox_run(1);
  ss_boss_wave_slot = 2999;
  sandbox_run(1);
  s_mobj[wave_slot].misc5 = 4000;
  const i32 shot = sandbox_add({.type = WAVE_SHOT, .health = 2, .x = 3000, .y = FIGHT_CAMERA - 3000});
  s_mobj[shot].misc5 = -7;
  s_mobj[shot].misc2 = 999;  // a point past the tables
  s_mobj[wave_slot].misc6 = 50, s_mobj[wave_slot].misc7 = -3;
  ss_boss_slot = foreign;
  for (f64& v : eye_tendrils) v = NAN;
  // Counters at the ends of their range, and an accumulator no hit could leave.
  s_mobj[eye].health = -2147483647 - 1;
  s_mobj[wave_slot].misc4 = 2147483647;
  s_mobj[wave_slot].health = 2147483647;
  boss_attack_census = 2147483647;
  boss_timer = -2147483647 - 1;
  boss_sweep_t = 1e30f;
  sandbox_run(20);  // under the sanitizers: no overflow, no read outside a table
  // A stream whose wave slot lies past the pool is refused whole.
  s_mobj[wave_slot].misc5 = eye;
  const std::vector<u8> good = harness_state_bytes();
  ss_boss_wave_slot = 3000;
  const std::vector<u8> bad = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(good));
  EXPECT_FALSE(harness_state_load(bad));
  EXPECT_EQ(harness_state_bytes(), good);
}

}  // namespace
