// The brannoc's ground waves in the sandbox: the runner's line of waves and
// scars, a wave's rise and fall, the machines its crest catches (bump, grace,
// band, destruction), the census the bosses read, and the scene replayed.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 { GOUGE = 33, ROCK = 35, WAVE = 169, RUNNER = 170 };

class BrannocWaves : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  // A wave whose crest sits on vehicle 0 from the next tick on (the wave is
  // moved onto the machine before every tick; its own motion is in height).
  static i32 wave_on_vehicle(u32 ticks) {
    const i32 w = sandbox_add({.type = WAVE, .x = s_trovak[0].x, .y = s_trovak[0].y});
    for (u32 k = 0; k < ticks; ++k) {
      s_mobj[w].x = s_trovak[0].x;
      s_mobj[w].y = s_trovak[0].y;
      sandbox_run(1);
    }
    return w;
  }
};

TEST_F(BrannocWaves, ARunnerLaysAWaveAndThreeScarsEverySecondFrameUntilItIsPastTheCamera) {
  const f32 start = s_mcam[0].y - 1000;
  const i32 runner = sandbox_add({.type = RUNNER, .x = 900, .y = start});
  // Where the runner stands at each drop, and where camera 0 stood then.
  u32 drops = 0, ticks = 0;
  std::vector<f32> runner_y;
  while (s_mobj[runner].state > 0 && s_mobj[runner].type == RUNNER && ticks < 200) {
    runner_y.push_back(s_mobj[runner].y);
    sandbox_run(1);
    ++ticks;
  }
  ASSERT_LT(ticks, 200u) << "the runner clears itself";
  for (const sandbox_change_t& c : sandbox_record().spawns) drops += c.type == WAVE;
  // One drop every second frame, 35 nearer each time, the first on the first frame.
  for (size_t k = 0; k < runner_y.size(); ++k) EXPECT_EQ(runner_y[k], start + 35.0f * (f32)((k + 1) / 2)) << k;
  EXPECT_EQ(drops, (ticks + 1) / 2);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, GOUGE), 3 * (i32)drops);
  EXPECT_GT(s_mobj[runner].y - 35, s_mcam[0].y + 40 - 35) << "cleared once past 40 behind camera 0";
  EXPECT_LE(start + 35.0f * (f32)(drops - 1), s_mcam[0].y + 40);
  // The first waves: a frame apart in age, two ticks apart in spawn.
  std::vector<u32> wave_ticks;
  for (const sandbox_change_t& c : sandbox_record().spawns)
    if (c.type == WAVE) wave_ticks.push_back(c.tick);
  ASSERT_GE(wave_ticks.size(), 2u);
  EXPECT_EQ(wave_ticks[1] - wave_ticks[0], 2u);
}

TEST_F(BrannocWaves, AWaveRisesFallsBackAndIsGoneWithinSixtyFourFramesCountingItselfEachFrame) {
  const i32 w = sandbox_add({.type = WAVE, .x = 1000, .y = s_mcam[0].y - 3000});
  sandbox_run(1);
  const f32 vz = s_mobj[w].vz - 2;  // the speed it set up with
  EXPECT_TRUE(vz == -56 || vz == -58 || vz == -60 || vz == -62) << vz;
  EXPECT_GE(s_mobj[w].tx, 300);
  EXPECT_LE(s_mobj[w].tx, 1100);
  EXPECT_GE(s_mobj[w].misc6, 0);
  EXPECT_LE(s_mobj[w].misc6, 2);
  f32 peak = 0;
  u32 frames = 1;
  while (s_mobj[w].state == 2 && s_mobj[w].type == WAVE && frames < 100) {
    peak = fminf(peak, s_mobj[w].z);
    const i32 census = boss_attack_census;
    sandbox_run(1);
    if (s_mobj[w].type == WAVE) {
      EXPECT_EQ(boss_attack_census, census + 1) << "no boss resets it here";
    }
    ++frames;
  }
  EXPECT_GE(frames, 58u);
  EXPECT_LE(frames, 64u);
  EXPECT_LE(peak, -612);
  EXPECT_GE(peak, -792);
}

TEST_F(BrannocWaves, TheCrestThrowsAndHurtsAMachineOnceWhileItsBumpTimerRuns) {
  const f32 health = player_get_health(0);
  bool caught = false;
  i32 first_frame = -1;
  const i32 w = sandbox_add({.type = WAVE, .x = s_trovak[0].x, .y = s_trovak[0].y});
  for (i32 k = 0; k < 70 && s_mobj[w].type == WAVE && s_mobj[w].state > 0; ++k) {
    s_mobj[w].x = s_trovak[0].x;
    s_mobj[w].y = s_trovak[0].y;
    sandbox_run(1);
    if (!caught && s_trovak[0].hit_stun > 0) caught = true, first_frame = k;
  }
  ASSERT_TRUE(caught) << "the crest passed through the machine";
  EXPECT_GE(first_frame, 0);
  EXPECT_GE(s_trovak[0].inv, 1) << "grace raised to 100 and counting down";
  // Caught on the way up and again on the way down, but hurt only once: the
  // grace of the first catch holds through the second.
  EXPECT_EQ(player_get_health(0), health - 25);
}

TEST_F(BrannocWaves, GraceAndTheBandDecideWhatACatchDoes) {
  const struct {
    const char* name;
    i32 grace;
    f32 draw_distance;  // 500 puts the machine, 300 ahead of the camera, out of the band
    bool hurt, thrown;
  } rows[] = {
      {"a plain catch", 0, 0, true, true},
      {"grace holds: thrown, not hurt", 90, 0, false, true},
      {"more than half the draw distance ahead", 0, 500, false, false},
  };
  for (const auto& r : rows) {
    sandbox_scene_t scene;
    scene.draw_distance = r.draw_distance;
    ASSERT_TRUE(sandbox_enter(scene));
    player_set_health(0, 100);
    const i32 w = sandbox_add({.type = WAVE, .x = s_trovak[0].x, .y = s_trovak[0].y});
    bool thrown = false;
    i32 grace_seen = 0;
    for (i32 k = 0; k < 64 && s_mobj[w].type == WAVE && s_mobj[w].state > 0; ++k) {
      if (r.grace > 0 && !thrown) s_trovak[0].inv = r.grace;
      s_mobj[w].x = s_trovak[0].x;
      s_mobj[w].y = s_trovak[0].y;
      sandbox_run(1);
      if (!thrown && s_trovak[0].hit_stun > 0) thrown = true, grace_seen = s_trovak[0].inv;
    }
    EXPECT_EQ(thrown, r.thrown) << r.name;
    EXPECT_EQ(player_get_health(0) < 100, r.hurt) << r.name;
    if (thrown) {
      EXPECT_GE(grace_seen, 98) << r.name;
    }
  }
}

TEST_F(BrannocWaves, AMachineWithItsHealthGoneIsDestroyed) {
  player_set_health(0, 20);
  wave_on_vehicle(40);
  EXPECT_GT(s_trovak[0].respawn, 0) << "destroyed and respawning";
}

TEST_F(BrannocWaves, TheSceneReplaysWithLoadsMidLineAndSavesLoadsAndSavesTheSameBytes) {
  sandbox_add({.type = RUNNER, .x = 900, .y = s_mcam[0].y - 1000});
  replay_check(60, sandbox_play);
  ASSERT_GT(sandbox_live(WAVE), 0);
  boss_attack_census = 7;  // a boss between its reads
  const std::vector<u8> bytes = harness_state_bytes();
  boss_attack_census = 0;
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(boss_attack_census, 7);
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(BrannocWaves, HostileRecordsRunWithoutAFaultAndPositionsThatAreNoNumberEnd) {
  const f32 nan = NAN;
  const i32 runner = sandbox_add({.type = RUNNER, .x = 900, .y = s_mcam[0].y - 500});
  s_mobj[runner].misc5 = -2147483647 - 1;  // a toggle no runner writes: it falls into step
  const i32 lost = sandbox_add({.type = RUNNER, .x = 900, .y = s_mcam[0].y - 500});
  const i32 wave = sandbox_add({.type = WAVE, .x = s_trovak[0].x, .y = s_trovak[0].y});
  sandbox_run(1);
  s_mobj[lost].y = nan;
  s_mobj[wave].z = nan;
  s_mobj[wave].tx = nan;
  s_mobj[wave].misc6 = 77;  // a sprite past the three
  sandbox_run(1);
  EXPECT_EQ(s_mobj[lost].state, 0) << "the runner with no position ends";
  EXPECT_TRUE(s_mobj[wave].state == 0 || s_mobj[wave].type != WAVE) << "the wave with no height ends";
  sandbox_run(40);
  EXPECT_GT(sandbox_count(sandbox_record().spawns, WAVE), 1);
}

}  // namespace
