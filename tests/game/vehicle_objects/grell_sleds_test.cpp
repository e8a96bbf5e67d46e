// The grell sled squadron in the sandbox: the formation it spawns, the place
// it keeps ahead of the leader, the attack waves and their staggered starts,
// the sleds' shots and what they do to a machine, a sled shot down, the
// squadron's end, and the scene replayed.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"

namespace {

enum : i32 { SLED = 257, SQUADRON = 258, SHOT = 311, FOLLOWER = 322 };

class GrellSleds : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    paths();
  }
  void TearDown() override { waypoints_reset(); }
  // Set 0: a small loop for the idle weave; set 1: a sweep for the attack.
  static void paths() {
    waypoints_reset();
    path(0, 0, {{0, 0, 0}, {40, 0, -20}, {0, 0, -40}, {-40, 0, -20}, {0, 0, 0}});
    path(1, 10, {{0, 0, 0}, {300, 300, 0}, {600, 900, 0}});
  }
  static void path(i32 set, i32 first, const std::vector<ss_point3_t>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
      const f32 pos[3] = {points[i].x, points[i].y, points[i].z}, bez[3] = {0, 0, 0};
      waypoint_define(first + (i32)i, 1, 0, 0.01f, pos, bez);
    }
    waypoint_set_define(set, first, first + (i32)points.size() - 1);
  }
  // A squadron placed as the level script's group call places one.
  static i32 squadron(i32 count, f32 y, i32 idle = 0, i32 attack = 1, i32 lifetime = -1) {
    const i32 g = sandbox_add({.type = SQUADRON, .health = lifetime, .x = 0, .y = y, .z = -200, .vx = 800, .vy = 400,
                               .r = (f32)count, .tr = 1000});
    if (g < 0) return g;
    s_mobj[g].misc7 = idle, s_mobj[g].misc8 = attack, s_mobj[g].fmisc3 = 4, s_mobj[g].vz = 1;
    return g;
  }
  // The live sleds of squadron g, in slot order.
  static std::vector<i32> sleds_of(i32 g) {
    std::vector<i32> out;
    for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
      if (live(k, SLED) && s_mobj[k].misc8 == g) out.push_back(k);
    }
    return out;
  }
  // The sled of squadron g that rides attack follower f (0 when none does).
  static i32 sled_riding(i32 g, i32 f) {
    for (i32 s : sleds_of(g)) {
      if (s_mobj[s].misc1 == f) return s;
    }
    ADD_FAILURE() << "no sled rides follower " << f;
    return 0;
  }
  // Runs until the frame the objects see next is a multiple of 180.
  static void run_to_wave() {
    while (s_game.frame % 180 != 0) sandbox_run(1);
  }
};

TEST_F(GrellSleds, ASquadronSpawnsAtLeastTwoSledsInRowsOfFiveAcrossItsWidth) {
  const struct {
    i32 count, sleds;
  } rows[] = {{0, 2}, {1, 2}, {2, 2}, {7, 7}};
  for (const auto& row : rows) {
    const i32 g = squadron(row.count, s_mcam[0].y - 4000);
    sandbox_run(1);
    const std::vector<i32> sleds = sleds_of(g);
    ASSERT_EQ((i32)sleds.size(), row.sleds) << row.count;
    EXPECT_EQ(s_mobj[g].misc5, row.sleds);
    for (size_t k = 0; k < sleds.size(); ++k) {
      const mobj_t& s = s_mobj[sleds[k]];
      EXPECT_EQ(s.tx, -400.0f + 200.0f * (f32)(k % 5)) << k;
      EXPECT_EQ(s.ty, -100.0f * (f32)(k / 5)) << "each new row a quarter of the depth further on";
      EXPECT_EQ(s.health, 40);
      EXPECT_TRUE(live(s.misc2, FOLLOWER) && live(s.misc1, FOLLOWER)) << "an idle and an attack follower";
    }
    for (i32 s : sleds) mobj_clear(s);
    mobj_clear(g);
    sandbox_run(1);
  }
}

TEST_F(GrellSleds, AttackWavesSendFiveSledsLastFirstThenFiveMoreMirroredInTheOtherOrder) {
  const f32 leader_y = s_trovak[0].y;
  const i32 g = squadron(10, leader_y - 900);
  sandbox_run(1);
  EXPECT_LE(s_mobj[g].y, leader_y - 950 + 0.01f) << "it keeps 0.95 D ahead of the leader";
  run_to_wave();
  sandbox_run(1);
  // Sleds sink into lower free slots as they run; their attack followers stay put and name them.
  std::vector<i32> first, second;
  for (i32 s : sleds_of(g)) (s_mobj[s].state == 3 ? first : second).push_back(s_mobj[s].misc1);
  ASSERT_EQ(first.size(), 5u);
  ASSERT_EQ(second.size(), 5u);
  std::vector<f32> delays;
  for (i32 f : first) {
    const mobj_t& s = s_mobj[sled_riding(g, f)];
    delays.push_back(s.fmisc2);
    EXPECT_EQ(s.misc5, 480 / 15 + 1) << "firing every 33 frames";
    EXPECT_EQ(s_mobj[f].misc5, 1) << "the first wave's path unmirrored";
  }
  for (size_t j = 0; j < 5; ++j) EXPECT_NEAR(delays[j] - delays[4], -0.35f * (f32)(4 - j), 1e-4f) << "last first";
  EXPECT_EQ(s_mobj[g].misc3, -1);
  // Held at the start of its path until its delay has run out (a follower
  // that runs after its sled in the walk is one step on when the tick ends).
  const f32 step = 4 * 0.01f;
  i32 held = 0;
  for (i32 k = 0; k < 200; ++k) {
    sandbox_run(1);
    const mobj_t& s = s_mobj[sled_riding(g, first[0])];
    const mobj_t& f = s_mobj[first[0]];
    if (s.fmisc2 < 0.1f) {
      ++held;
      EXPECT_LE(f.fmisc2, step + 1e-6f) << k;
      EXPECT_EQ(f.misc3, 0) << k;
    } else if (s.fmisc2 > 0.2f) {
      EXPECT_GT(f.fmisc2 + (f32)f.misc3, step) << "on its way";
    }
  }
  EXPECT_GT(held, 150) << "1.5 / 0.008 frames for the last sled of the wave";
  // The player keeps up under the squadron, which the first wave's sleds shoved it away from.
  while (s_game.frame % 180 != 0) {
    s_trovak[0].x = s_mobj[g].x;
    s_trovak[0].y = fminf(s_trovak[0].y, s_mobj[g].y + 960);
    sandbox_run(1);
  }
  sandbox_run(1);
  delays.clear();
  for (i32 f : second) {
    const mobj_t& s = s_mobj[sled_riding(g, f)];
    ASSERT_EQ(s.state, 3);
    delays.push_back(s.fmisc2);
    EXPECT_EQ(s_mobj[f].misc5, -1) << "mirrored";
  }
  for (size_t j = 0; j < 5; ++j) EXPECT_NEAR(delays[j] - delays[0], -0.35f * (f32)j, 1e-4f) << "first first";
}

TEST_F(GrellSleds, AShotTakesAtLeast37FramesAFarOneLongerAndOneBeyondReachEndsAtOnce) {
  const f32 y = s_mcam[0].y - 3000;
  const struct {
    f32 reach;
    i32 frames_lo, frames_hi;
  } rows[] = {{100, 37, 38}, {12000, 60, 200}, {30000, 0, 1}};
  for (const auto& row : rows) {
    const i32 shot = sandbox_add({.type = SHOT, .x = 0, .y = y, .z = -300, .vx = 0, .vy = y - row.reach, .vz = -300});
    i32 frames = 0;
    while (live(shot, SHOT) && frames < 400) {
      sandbox_run(1);
      ++frames;
    }
    EXPECT_GE(frames, row.frames_lo) << row.reach;
    EXPECT_LE(frames, row.frames_hi) << row.reach;
  }
}

TEST_F(GrellSleds, AShotThatReachesAMachineThrowsItBackAndHurtsIt) {
  trovak_t& v = s_trovak[0];
  const f32 health = player_get_health(0);
  const f32 vy = v.vy;
  // Aimed at the machine's body, from a little ahead of it and above.
  const i32 shot =
      sandbox_add({.type = SHOT, .x = v.x, .y = v.y - 200, .z = v.z - 300, .vx = v.x, .vy = v.y - 24, .vz = v.z - 100});
  i32 frames = 0;
  while (live(shot, SHOT) && frames < 60) {
    s_mobj[shot].vx = v.x, s_mobj[shot].vy = v.y - 24, s_mobj[shot].vz = v.z - 100;  // the target moves with it
    sandbox_run(1);
    ++frames;
  }
  ASSERT_FALSE(live(shot, SHOT));
  EXPECT_LT(player_get_health(0), health);
  EXPECT_GT(v.vy, vy) << "thrown back";
  EXPECT_GE(fabsf(v.vx), 5.0f) << "and sideways";
  EXPECT_LT(frames, 37) << "it ends on the machine, not at the end of its flight";
}

TEST_F(GrellSleds, TwoShotsDownASledWhichBurstsAndLeavesItsSquadronOneShort) {
  const i32 g = squadron(2, s_mcam[0].y - 1800, -1, -1);
  sandbox_run(1);
  ASSERT_EQ(sleds_of(g).size(), 2u);
  // The left one of the row, found by its place (sleds sink into lower free slots as they run).
  const auto left = [g] {
    for (i32 s : sleds_of(g)) {
      if (s_mobj[s].tx == -400) return s;
    }
    return -1;
  };
  ASSERT_GE(left(), 0);
  EXPECT_EQ(s_mobj[left()].x, s_mobj[g].x - 400) << "without an idle path it holds its place in the formation";
  const u32 score = s_players[0].score_total;
  for (i32 k = 0; k < 2; ++k) {
    const mobj_t& s = s_mobj[left()];
    sandbox_at(sandbox_tick(), [&s] { sandbox_shot(0, s.x, s.y, s.z); });
    sandbox_run(1);
  }
  EXPECT_EQ(s_players[0].score_total, score + 10) << "5 points a hit";
  ASSERT_GE(left(), 0);
  EXPECT_GE(s_mobj[left()].state, 4) << "bursting";
  EXPECT_GE(sandbox_count(sandbox_record().spawns, SLED), 2);
  for (i32 k = 0; k < 200 && s_mobj[g].misc5 == 2; ++k) sandbox_run(1);
  EXPECT_EQ(s_mobj[g].misc5, 1) << "the squadron counts one sled less";
  EXPECT_TRUE(live(g, SQUADRON));
}

TEST_F(GrellSleds, ASquadronEndsWithItsLifetimeAndItsSledsWithIt) {
  const i32 g = squadron(3, s_mcam[0].y - 4000, 0, 1, 30);
  sandbox_run(1);
  const std::vector<i32> sleds = sleds_of(g);
  ASSERT_EQ(sleds.size(), 3u);
  sandbox_run(29);
  EXPECT_FALSE(live(g, SQUADRON)) << "30 frames of life";
  sandbox_run(1);
  for (i32 s : sleds) EXPECT_FALSE(live(s, SLED)) << "a sled whose squadron is gone is cleared at once";

  const i32 forever = squadron(2, s_mcam[0].y - 4000, 0, 1, -1);
  const i32 none = squadron(2, s_mcam[0].y - 4000, 0, 1, 0);
  sandbox_run(200);
  EXPECT_TRUE(live(forever, SQUADRON));
  EXPECT_FALSE(live(none, SQUADRON)) << "a lifetime of 0 ends at once";
}

TEST_F(GrellSleds, AnAttackingSquadronReplaysToOneHashAndSavesAgainToTheSameBytes) {
  sandbox_scene_t scene;
  scene.vehicles = 2;
  ASSERT_TRUE(sandbox_enter(scene));
  paths();
  squadron(8, s_trovak[0].y - 900);
  for (u32 t = 0; t < 400; t += 7) {
    sandbox_at(t, [t] {
      sandbox_shot(0, (f32)(t % 9) * 100 - 400, s_trovak[0].y - 950, -200);
      s_trovak[0].vy -= 1;
    });
  }
  replay_check(400, sandbox_play);
  EXPECT_GT(sandbox_count(sandbox_record().spawns, SHOT), 0) << "the sleds fired at the leader";
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
