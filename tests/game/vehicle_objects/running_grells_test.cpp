// The running grells in the sandbox: the facing a placement forces, the small
// grell's flight from a vehicle and its fling, its hop on the road, the
// overpass grell's wrap and its return on a looping stage, and a scene of both
// replayed.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 { KX_GRELL = 180, OVERPASS_GRELL = 181 };

class RunningGrells : public SandboxTest {
 protected:
  // Draws in the last tick of any image of the run that starts at `first`.
  static size_t run_draws(const char* first, i32 count) {
    const i64 tick = sandbox_tick() - 1;
    size_t n = sandbox_sprite_draws(first, tick, 0, 0, -1, ss_sprite_bank).size();
    for (i32 k = 2; k <= count; ++k) {
      const std::string name = std::string(first) + "_f" + std::to_string(k);
      n += sandbox_sprite_draws(name.c_str(), tick, 0, 0, -1, ss_sprite_bank).size();
    }
    return n;
  }
};

TEST_F(RunningGrells, APlacedFacingHoldsAndAnyOtherValueChoosesEitherWay) {
  struct row_t {
    i32 type, health;
    i32 sign;  // of the run speed: +1 towards +x, -1 towards -x, 0 either
  };
  const row_t rows[] = {{KX_GRELL, 1, 1},       {KX_GRELL, 2, -1},       {KX_GRELL, 0, 0},
                        {OVERPASS_GRELL, 1, 1}, {OVERPASS_GRELL, 2, -1}, {OVERPASS_GRELL, 7, 0}};
  for (const row_t& row : rows) {
    bool seen[2] = {false, false};
    for (i32 k = 0; k < 24; ++k) {
      const i32 g = sandbox_add({.type = row.type, .health = row.health, .x = -2000, .y = s_mcam[0].y - 500});
      sandbox_run(1);
      const mobj_t& m = s_mobj[g];
      ASSERT_TRUE(live(g, row.type));
      const i32 speed = m.misc6;
      if (row.type == KX_GRELL) {
        EXPECT_EQ(abs(speed), 2);
      } else {
        EXPECT_TRUE(abs(speed) >= 8 && abs(speed) <= 10) << speed;
      }
      EXPECT_EQ(m.misc3, speed < 0 ? 1 : 0) << "the sprites flip for a run towards -x";
      if (row.sign != 0) {
        EXPECT_EQ(speed > 0 ? 1 : -1, row.sign) << row.type << " " << row.health;
      }
      seen[speed > 0] = true;
      mobj_clear(g);
    }
    if (row.sign == 0) {
      EXPECT_TRUE(seen[0] && seen[1]) << "either way, at random";
    }
  }
}

TEST_F(RunningGrells, AGrellPassedAtAHundredTurnsAwayAndOneReachedAtSixtyIsFlungForGood) {
  // The vehicle well ahead of the camera, so that the grell it meets stays on screen.
  trovak_t& v = s_trovak[0];
  v.y = v.prev_y = s_mcam[0].y - 1200;
  // Right of the vehicle, running towards it: it turns and runs off to the right.
  const i32 near = sandbox_add({.type = KX_GRELL, .health = 2, .x = v.x + 102, .y = v.y});
  sandbox_run(1);
  EXPECT_EQ(s_mobj[near].misc6, 2);
  EXPECT_EQ(s_mobj[near].misc4, 0);
  EXPECT_EQ(s_mobj[near].z, 0.0f);
  mobj_clear(near);

  // Left of it at 60, running away already: flung, and tumbling from then on.
  const i32 g = sandbox_add({.type = KX_GRELL, .health = 2, .x = v.x - 58, .y = v.y});
  sandbox_run(1);
  const mobj_t& m = s_mobj[g];
  EXPECT_EQ(m.misc4, 1);
  EXPECT_EQ(m.misc6, -2);
  EXPECT_LE(m.vz, -4.0f + 0.2f);
  EXPECT_LE(m.vx, 0.0f) << "flung the way it runs";
  // The camera follows the vehicle and passes the grell about a second later.
  f32 lowest = 0;
  i32 ticks = 0;
  for (; ticks < 300 && live(g, KX_GRELL); ++ticks) {
    const f32 x = m.x;
    sandbox_run(1);
    if (!live(g, KX_GRELL)) break;
    lowest = fminf(lowest, m.z);
    EXPECT_LT(m.x, x - 2 + 0.001f) << "still drifting at its running speed, tick " << ticks;
    EXPECT_EQ(run_draws("grells/knockdown_03", 3), 1u) << "the knockdown frames for the rest of its life, tick " << ticks;
    EXPECT_EQ(run_draws("grells/run_01", 8), 0u);
  }
  EXPECT_GT(ticks, 40);
  EXPECT_LT(ticks, 300) << "gone once behind the camera";
  EXPECT_LT(lowest, -20.0f) << "up into the air";
}

TEST_F(RunningGrells, AGrellOnTheRoadHopsByFractionsAndIsFlungOnlyFromTheGround) {
  const i32 g = sandbox_add({.type = KX_GRELL, .health = 1, .x = -2000, .y = s_mcam[0].y - 500});
  std::vector<f32> z;
  for (i32 k = 0; k < 8; ++k) {
    sandbox_run(1);
    z.push_back(s_mobj[g].z);
  }
  for (f32 h : z) EXPECT_TRUE(h <= 0 && h > -1) << h;
  EXPECT_EQ(z[0], 0.0f);
  EXPECT_LT(z[1], 0.0f);
  EXPECT_NE(std::count(z.begin(), z.end(), 0.0f), 0);

  // A frame that begins in the air: the vehicle's reach turns it but does not fling it.
  const trovak_t& v = s_trovak[0];
  mobj_t& m = s_mobj[g];
  m.x = v.x + 30, m.y = v.y, m.z = -0.05f, m.vz = 0, m.misc6 = -2;
  sandbox_run(1);
  EXPECT_EQ(m.misc4, 0);
  EXPECT_EQ(m.misc6, 2);
}

TEST_F(RunningGrells, TheSmallGrellWaitsBeyondTheViewAndLeavesBehindTheCamera) {
  const u32 draws = sandbox_record().random_draws;
  const i32 far = sandbox_add({.type = KX_GRELL, .x = 0, .y = s_mcam[0].y - ss_draw_distance - 500});
  sandbox_walk(3);
  EXPECT_EQ(s_mobj[far].state, 1) << "nothing at all happens beyond the draw distance";
  EXPECT_EQ(s_mobj[far].x, 0.0f);
  EXPECT_EQ(sandbox_record().random_draws, draws);

  const i32 behind = sandbox_add({.type = KX_GRELL, .x = -2000, .y = s_mcam[0].y + 5});
  sandbox_run(1);
  EXPECT_FALSE(live(behind, KX_GRELL));
}

TEST_F(RunningGrells, TheOverpassGrellWrapsAcrossTheTrackAndComesRoundOnALoop) {
  const i32 g = sandbox_add({.type = OVERPASS_GRELL, .health = 1, .x = 0, .y = s_mcam[0].y - 800, .z = -900});
  sandbox_run(1);
  mobj_t& m = s_mobj[g];
  m.x = 3 * ss_xlimit_max - 1;
  sandbox_run(1);
  EXPECT_EQ(m.x, 3 * ss_xlimit_min) << "past 3 x the right limit, at 3 x the left one on the same frame";
  EXPECT_EQ(run_draws("grells/run_01", 8), 1u);

  // Behind the camera on a looping stage: one loop further ahead.
  ss_loopback_forward_range = 16000;
  const f32 y = s_mcam[ss_active_cam_index].y + 10;
  m.y = y;
  sandbox_run(1);
  ASSERT_TRUE(live(g, OVERPASS_GRELL));
  EXPECT_EQ(m.y, y - 16000);
  // Without a loop it is gone.
  ss_loopback_forward_range = 0;
  m.y = s_mcam[ss_active_cam_index].y + 10;
  sandbox_run(1);
  EXPECT_FALSE(live(g, OVERPASS_GRELL));
}

TEST_F(RunningGrells, ASceneOfBothReplaysToOneHashAndSavesAgainToTheSameBytes) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  for (i32 k = 0; k < 6; ++k) {
    sandbox_add({.type = KX_GRELL, .health = k % 3, .x = -300 + 120 * (f32)k, .y = s_trovak[0].y - 200 - 150 * (f32)k});
  }
  sandbox_add({.type = OVERPASS_GRELL, .x = 400, .y = s_mcam[0].y - 1500, .z = -900});
  for (u32 t = 0; t < 240; t += 10) {
    sandbox_at(t, [] {
      for (i32 k = 0; k < 2; ++k) s_trovak[k].vy -= 2;
    });
  }
  replay_check(240, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
