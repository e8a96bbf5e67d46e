// Sparks and the end marker in the sandbox: a generator's default count, the
// cap of 100 read from the last census, a spark ending on a soft landing,
// the trails, and two end markers crossed in one frame starting one level.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

// Mobj type numbers, matched against mobj_t::type and the spawn record.
enum : i32 { SPARK = 158, TRAIL = 159, GENERATOR = 160, MARKER = 161, LATCH = 119 };

class SparksAndMarkers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  // The type is checked as well as the state, so a slot now holding some other live record does
  // not count.
  static bool live(i32 slot, i32 type) { return s_mobj[slot].type == type && s_mobj[slot].state > 0; }
  // Ahead means a lower y. The camera is read at the call, so inside a scheduled lambda it is the
  // camera of that frame.
  static f32 ahead(f32 d) { return s_mcam[0].y - d; }
  // Counts recorded spawns, including objects that have since ended, where sandbox_live counts
  // those still there.
  static i32 spawned(i32 type) { return sandbox_count(sandbox_record().spawns, type); }
};

TEST_F(SparksAndMarkers, AGeneratorMakesFiftyByDefaultAndNoneWhileAHundredFly) {
  // Health is left at 0, which selects the default count of 50.
  const i32 g = sandbox_add({.type = GENERATOR, .x = 700, .y = ahead(1000), .z = -100});
  sandbox_run(1);
  EXPECT_FALSE(live(g, GENERATOR));
  EXPECT_EQ(sandbox_live(SPARK), 50);
  // Two more in one frame both read last frame's 50 and pass the cap together.
  sandbox_add({.type = GENERATOR, .x = 700, .y = ahead(1000), .z = -100});
  sandbox_add({.type = GENERATOR, .x = 700, .y = ahead(1000), .z = -100});
  sandbox_run(1);
  const i32 flying = sandbox_live(SPARK);
  EXPECT_GT(flying, 100);
  // Spawns are compared rather than live sparks, since sparks ending in the same frame would hide
  // new ones.
  const i32 before = spawned(SPARK);
  const i32 capped = sandbox_add({.type = GENERATOR, .health = 10, .x = 700, .y = ahead(1000), .z = -100});
  sandbox_run(1);
  EXPECT_EQ(spawned(SPARK), before) << "none at 100 or more";
  EXPECT_FALSE(live(capped, GENERATOR)) << "and it still clears itself";
}

TEST_F(SparksAndMarkers, ASparkLandingSoftlyEndsOnThatFrameAndItsTrailsFollowIt) {
  // z is negative above the ground: a fall of 0.3 from -0.1 crosses 0 in the first frame, and 0.8
  // * 0.3 = 0.24 is too slow to bounce.
  const i32 soft = sandbox_add({.type = SPARK, .x = 700, .y = ahead(1000), .z = -0.1f, .vz = 0.3f});
  const i32 flying = sandbox_add({.type = SPARK, .x = 700, .y = ahead(1000), .z = -300, .vy = -1});
  sandbox_run(1);
  EXPECT_FALSE(live(soft, SPARK)) << "|0.8 vz| below 0.5 on landing";
  ASSERT_TRUE(live(flying, SPARK));
  // misc6 counts the remaining life down: 10 to 19 at the start, less the one frame run.
  EXPECT_GE(s_mobj[flying].misc6, 9);
  EXPECT_LE(s_mobj[flying].misc6, 18);
  EXPECT_GE(spawned(TRAIL), 2) << "a trail each frame, the landing frame too";
  sandbox_run(25);
  EXPECT_FALSE(live(flying, SPARK)) << "its life is at most 19 frames";
  EXPECT_EQ(sandbox_live(TRAIL), 0) << "trails end with their spark";
}

TEST_F(SparksAndMarkers, TwoEndMarkersCrossedInOneFrameStartOneLevel) {
  // Travel lowers y, so 100 more than the leader's y is already crossed.
  const f32 behind_leader = trovak_leader_pos().y + 100;
  const i32 a = sandbox_add({.type = MARKER, .y = behind_leader});
  const i32 b = sandbox_add({.type = MARKER, .y = behind_leader});
  const i32 later = sandbox_add({.type = MARKER, .y = trovak_leader_pos().y - 100000});
  // The second frame gives b another chance to start a level, which it must not take.
  sandbox_run(2);
  EXPECT_EQ(sandbox_record().levels_started, 1);
  EXPECT_FALSE(live(a, MARKER));
  EXPECT_TRUE(live(b, MARKER)) << "held by the latch";
  EXPECT_TRUE(live(later, MARKER)) << "not crossed yet";
  EXPECT_EQ(spawned(LATCH), 1);
}

TEST_F(SparksAndMarkers, DamagedSparkRecordsRunWithoutAFault) {
  sandbox_add({.type = GENERATOR, .health = 1000000, .x = 700, .y = ahead(1000)});
  sandbox_add({.type = TRAIL, .r = 1e9f});
  sandbox_add({.type = TRAIL, .r = -4});
  sandbox_run(1);
  // Changed after the first frame, when the generator has already made its sparks and filled in
  // these fields.
  for (mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == SPARK) m.health = 1000000, m.misc6 = 1000000;
  }
  sandbox_run(120);
  SUCCEED();
}

TEST_F(SparksAndMarkers, ASparkSceneReplaysAndSavesToTheSameBytes) {
  // One generator at each of frames 0, 7, ... 595, so new ones meet a sky both under and over the
  // cap.
  for (u32 t = 0; t < 600; t += 7) {
    sandbox_at(t, [] { sandbox_add({.type = GENERATOR, .x = 700, .y = ahead(1000), .z = -100}); });
  }
  replay_check(600, sandbox_play);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
