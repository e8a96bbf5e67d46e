// Hit effects in the sandbox: a struck vehicle's knock-back through
// trovak_spawn_hit, the damage sparks' two lengths, the exploding vehicle's
// drift, and a crystal burst's shards, rings and end; a burst scene replayed.
#include <gtest/gtest.h>

#include <math.h>

#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 { EYE_HIT_RING = 59, TIME_RING = 60, BURST = 130, SHARD = 131, DAMAGE_FX = 134, HIT = 344, EXPLODE = 365 };

// Each test begins in a freshly entered default scene on a recording harness. A failed ASSERT in
// SetUp keeps the test body from running.
class HitEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  // A slot number can outlast its object, so the type is checked along with the state: a slot that
  // now holds another type counts as gone.
  static bool live(i32 slot, i32 type) { return s_mobj[slot].type == type && s_mobj[slot].state > 0; }
  static i32 only(i32 type) {
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
      if (live(i, type)) return i;
    }
    return -1;
  }
};

TEST_F(HitEffects, AStruckVehicleIsHurtOnceAndPushedWithGraceUntilTheKnockBackDiesAway) {
  // The first frame leaves the push at 4 * 5 = 20. With 0.84 as a factor, 20 * 0.84^17 is about
  // 1.03 and 20 * 0.84^18 about 0.87, so frame 19 is the first with a push below 1.
  const struct {
    const char* what;
    f32 knock_back;
    i32 frames;  // the hit's frames of life
  } rows[] = {{"no knock-back: gone on its second frame", 0, 2}, {"a push of 5, four times over, down by 0.84 a frame", 5, 19}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const f32 health = player_get_health(0);
    trovak_spawn_hit(0, 10, row.knock_back, 0);
    const i32 hit = only(HIT);
    ASSERT_GE(hit, 0);
    sandbox_run(1);
    EXPECT_EQ(player_get_health(0), health - 10);
    EXPECT_EQ(s_mobj[hit].vx, 4 * row.knock_back);
    // Planted after the first frame, while the hit still lives. The second row runs 18 more
    // frames, so a 7 that merely counted down by one a frame would be spent long before the last
    // check.
    s_trovak[0].hit_stun = 7;
    i32 frames = 1;
    while (live(hit, HIT) && frames < 100) {
      sandbox_run(1);
      ++frames;
      // Grace set only once would read one lower each time round.
      EXPECT_EQ(s_trovak[0].inv, TROVAK_HURT_GRACE - 1) << "set each frame, then counted down by the vehicle";
    }
    EXPECT_EQ(frames, row.frames);
    EXPECT_EQ(player_get_health(0), health - 10) << "hurt once";
    EXPECT_GT(s_trovak[0].hit_stun, 0) << "raised only once it ran out";
  }
}

TEST_F(HitEffects, DamageSparksLast30FramesOr10AtTheStopLine) {
  for (const bool at_stop_line : {false, true}) {
    SCOPED_TRACE(at_stop_line ? "at the stop line" : "on the track");
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    // Forward is towards smaller y, so + 60 puts the line just behind the leader and - 5000 far
    // ahead of it.
    ss_y_stop = at_stop_line ? trovak_leader_pos().y + 60 : trovak_leader_pos().y - 5000;
    const i32 fx = sandbox_add({.type = DAMAGE_FX, .health = 0});
    sandbox_run(1);
    EXPECT_EQ(s_mobj[fx].misc3, at_stop_line ? 1 : 0);
    // The tick that has just run, the sparks' first, so a life of 30 puts the clear in the 31st
    // tick.
    const u32 start = sandbox_tick() - 1;
    while (live(fx, DAMAGE_FX) && sandbox_tick() < start + 100) sandbox_run(1);
    EXPECT_EQ(sandbox_record().clears.back().tick, start + (at_stop_line ? 10u : 30u));
  }
}

TEST_F(HitEffects, AnExplodingVehiclesSparksDriftForThirtyFrames) {
  const i32 fx = sandbox_add({.type = EXPLODE, .x = 700, .y = s_mcam[0].y - 1000, .vx = 2, .vy = -10, .vz = -3});
  const f32 y0 = s_mobj[fx].y;
  sandbox_run(30);
  EXPECT_TRUE(live(fx, EXPLODE));
  EXPECT_LT(s_mobj[fx].y, y0 - 250) << "drifting with the vehicle";
  sandbox_run(1);
  EXPECT_FALSE(live(fx, EXPLODE));
}

TEST_F(HitEffects, ACrystalBurstThrowsShardsEveryFifthFrameForItsLifeOf121Frames) {
  const i32 burst = sandbox_add({.type = BURST, .x = 700, .y = s_mcam[0].y - 1500, .z = -200});
  const u32 start = sandbox_tick();
  sandbox_run(121);
  EXPECT_FALSE(live(burst, BURST));
  EXPECT_EQ(sandbox_record().clears.back().tick, start + 120);
  // The shards, counted by the frame that spawned them.
  std::vector<i32> per_tick(121, 0);
  for (const sandbox_change_t& c : sandbox_record().spawns) {
    if (c.type == SHARD) per_tick[c.tick - start] += 1;
  }
  i32 bursts = 0;
  for (u32 t = 0; t < 121; ++t) {
    if (per_tick[t] == 0) continue;
    ++bursts;
    EXPECT_GE(per_tick[t], 22) << t;
    EXPECT_LE(per_tick[t], 41) << t;
  }
  // Every fifth tick from 0 to 120 makes 25 throws; 24 allows for one end being left out.
  EXPECT_GE(bursts, 24);
  EXPECT_LE(bursts, 25);
  EXPECT_GE(sandbox_count(sandbox_record().spawns, TIME_RING), 10);
  EXPECT_GT(sandbox_count(sandbox_record().spawns, EYE_HIT_RING), 0);
  // A shard moves away from its centre by 5 % a frame and lives 151 to 250 frames.
  const i32 shard = only(SHARD);
  // Even the first shards are at most 121 frames old here, short of the 151 that a shard lives at
  // least, so one is found and survives the next frame.
  ASSERT_GE(shard, 0);
  const mobj_t& m = s_mobj[shard];
  // A shard keeps its centre's y in vy, so vy - y is a distance and not a speed: 100 becomes 105
  // in a frame.
  const f32 before = fabsf(m.vy - m.y);
  sandbox_run(1);
  EXPECT_NEAR(fabsf(m.vy - m.y), 1.05f * before, 0.01f * before);
  // With the frame above this makes 251, one more than the longest life, and the burst that threw
  // them is gone.
  sandbox_run(250);
  EXPECT_EQ(sandbox_live(SHARD), 0);
}

TEST_F(HitEffects, DamagedHitRecordsRunWithoutAFault) {
  sandbox_add({.type = HIT, .x = 5, .vx = 1e6f, .r = 1e9f});
  sandbox_add({.type = HIT, .r = -3});
  sandbox_add({.type = DAMAGE_FX, .health = 1000000});
  sandbox_add({.type = SHARD, .health = 1000000});
  sandbox_run(1);
  s_mobj[only(SHARD)].misc3 = 0x7FFFFFFF;
  sandbox_run(120);
  SUCCEED();
}

TEST_F(HitEffects, ABurstSceneReplaysAndSavesToTheSameBytesMidBurst) {
  for (u32 t = 0; t < 600; t += 150) {
    sandbox_at(t, [] {
      sandbox_add({.type = BURST, .x = 700, .y = s_mcam[0].y - 1500, .z = -200});
      sandbox_add({.type = EXPLODE, .x = 500, .y = s_mcam[0].y - 1000});
      trovak_spawn_hit(0, 1, 6, 0);
    });
  }
  replay_check(600, sandbox_play);
  sandbox_run(60);
  // A shard lives at least 151 frames against its burst's 121, so shards thrown late are still
  // flying after the burst itself has ended.
  ASSERT_GT(sandbox_live(SHARD), 0) << "mid-burst";
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
