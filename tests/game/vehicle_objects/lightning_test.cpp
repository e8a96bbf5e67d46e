// Lightning in the sandbox: a bolt's life, its re-seed periods, a storm
// striking every 1200 frames at the same place within its box as another,
// one that never strikes, the anchor on a vehicle, the one-frame arc held to
// its bounds, damaged records, and a storm scene replayed; the older kinds:
// a particle burst while its start is in view, and the crackling bolt from
// the first vehicle, which a step of 0 or less leaves undrawn.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "draw/draw.h"
#include "fx/fx_bursts.h"
#include "harness.h"
#include "object_sandbox.h"
#include "render2d/render_list.h"
#include "replay_check.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 { OLD_BURST = 77, OLD_BOLT = 78, BOLT = 79, ATTACH = 80, STORM = 81, ARC = 330 };

class Lightning : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  static bool live(i32 slot, i32 type) { return s_mobj[slot].type == type && s_mobj[slot].state > 0; }
  static f32 ahead(f32 d) { return trovak_front_pos().y - d; }
  static i32 bolt(i32 life, i32 tpc) {
    const i32 slot = sandbox_add({.type = BOLT, .health = life, .x = 600, .y = ahead(800), .z = -300, .r = 20,
                                  .tx = 800, .ty = ahead(800), .tz = 0});
    s_mobj[slot].misc5 = tpc;
    s_mobj[slot].fmisc2 = 4;
    s_mobj[slot].fmisc3 = 0.3f;
    return slot;
  }
  static i32 storm(i32 interval, f32 x) {
    const i32 slot = sandbox_add({.type = STORM, .x = x, .y = ahead(1500), .z = -400, .vx = 600, .vy = 400,
                                  .vz = 800, .r = 20});
    mobj_t& m = s_mobj[slot];
    m.misc5 = 4, m.fmisc2 = 4, m.fmisc3 = 0.3f, m.misc7 = 600, m.misc8 = interval;
    return slot;
  }
  // The vehicles drive on: storms are kept 1500 ahead of the front one, as a stage places them along its way.
  static void keep_storms_ahead() {
    for (mobj_t& m : s_mobj) {
      if (m.state > 0 && m.type == STORM) m.y = ahead(1500);
    }
  }
  static std::vector<i32> live_of(i32 type) {
    std::vector<i32> out;
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
      if (live(i, type)) out.push_back(i);
    }
    return out;
  }
};

TEST_F(Lightning, ABoltOfLifeFiveRunsFiveFramesAndIsClearedOnTheSixth) {
  const i32 slot = bolt(5, 4);
  for (i32 f = 1; f <= 5; ++f) {
    sandbox_run(1);
    ASSERT_TRUE(live(slot, BOLT)) << f;
    EXPECT_EQ(s_mobj[slot].misc6, 5) << "its full life";
    EXPECT_EQ(s_mobj[slot].health, 5 - f) << "life fraction " << f << "/5";
  }
  sandbox_run(1);
  EXPECT_FALSE(live(slot, BOLT));
}

TEST_F(Lightning, AReseedPeriodOfOneChangesTheShapeEveryFrameAndZeroEverySecondFrame) {
  for (const i32 tpc : {1, 0, -3}) {
    SCOPED_TRACE(tpc);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    const i32 slot = bolt(100, tpc);
    sandbox_run(1);
    i32 changes = 0;
    for (i32 f = 0; f < 20; ++f) {
      const i32 seed = s_mobj[slot].misc7;
      sandbox_run(1);
      if (s_mobj[slot].misc7 != seed) ++changes;
    }
    EXPECT_EQ(changes, tpc == 1 ? 20 : 10);
  }
}

TEST_F(Lightning, AStormStrikesOnEveryFrameNumberedAMultipleOfItsIntervalAtTheSamePlaceAsAnother) {
  const i32 a = storm(1200, 400);
  const i32 b = storm(1200, 1400);
  const i32 never = storm(0, 900);
  std::vector<u32> strikes;
  for (u32 t = 0; t < 2500; ++t) {
    const u32 frame = s_game.frame;
    const size_t before = live_of(BOLT).size();
    keep_storms_ahead();
    sandbox_run(1);
    const std::vector<i32> bolts = live_of(BOLT);
    if (bolts.size() <= before) continue;
    strikes.push_back(frame);
    ASSERT_EQ(bolts.size() - before, 2u) << "the two storms, not the third";
    const mobj_t& first = s_mobj[bolts[bolts.size() - 2]];
    const mobj_t& second = s_mobj[bolts[bolts.size() - 1]];
    EXPECT_EQ(second.x - first.x, 1000.0f) << "the boxes' distance";
    EXPECT_EQ(second.y, first.y);
    EXPECT_EQ(second.tz, first.tz);
    EXPECT_EQ(first.misc6, 600) << "the storm's bolt life";
  }
  ASSERT_EQ(strikes.size(), 2u);
  EXPECT_EQ(strikes[1] - strikes[0], 1200u) << "every 20 seconds";
  EXPECT_TRUE(live(a, STORM) && live(b, STORM) && live(never, STORM)) << "endless";
}

TEST_F(Lightning, AStormWithALifeClearsItselfWhenItRunsOut) {
  const i32 slot = storm(1200, 700);
  s_mobj[slot].health = 10;
  sandbox_run(9);
  EXPECT_TRUE(live(slot, STORM));
  sandbox_run(1);
  EXPECT_FALSE(live(slot, STORM));
}

TEST_F(Lightning, AnAnchorKeepsTheBoltsStartOnItsVehicleAndEndsWithTheBolt) {
  const i32 b = bolt(30, 4);
  const i32 anchor = sandbox_add({.type = ATTACH, .health = b, .x = 0, .y = 0, .vx = 5, .vy = -10, .vz = -50});
  sandbox_run(3);
  EXPECT_EQ(s_mobj[b].x, s_trovak[0].x + 5);
  EXPECT_NEAR(s_mobj[b].y, s_trovak[0].y - 10, 20) << "where the vehicle stood before its own move";
  EXPECT_EQ(s_mobj[b].z, s_trovak[0].z - 50);
  mobj_clear(b);
  sandbox_run(1);
  EXPECT_FALSE(live(anchor, ATTACH));
  // Slots and kinds past the tables leave it with nothing to steer.
  const i32 b2 = bolt(30, 4);
  const f32 x = s_mobj[b2].x;
  sandbox_add({.type = ATTACH, .health = b2, .x = 0, .y = 1e6f});
  sandbox_add({.type = ATTACH, .health = b2, .x = 2, .y = -5});
  sandbox_add({.type = ATTACH, .health = 5000});
  sandbox_run(2);
  EXPECT_EQ(s_mobj[b2].x, x);
}

TEST_F(Lightning, AnArcLivesOneFrameWithItsCountsHeldToAHundred) {
  const struct {
    i32 nodes;
    f32 samples;
  } rows[] = {{8, 4}, {3, 2}, {1000000, 1e6f}, {0, 0}, {-5, -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.nodes);
    const i32 slot = sandbox_add({.type = ARC, .health = row.nodes, .x = 600, .y = ahead(600), .z = -200,
                                  .vx = 800, .vy = ahead(700), .vz = -100, .r = row.samples});
    sandbox_run(1);
    EXPECT_FALSE(live(slot, ARC));
  }
}

TEST_F(Lightning, DamagedRecordsRunWithoutAFault) {
  const i32 b = bolt(1000000, 1000000);
  s_mobj[b].r = 0;  // a segment length of 0 draws nothing
  const i32 c = bolt(50, 4);
  s_mobj[c].r = -20;
  s_mobj[c].misc6 = 0;
  const i32 s = storm(1000000, 700);
  s_mobj[s].misc7 = 1000000;
  s_mobj[s].r = 0;
  sandbox_run(120);
  EXPECT_TRUE(live(b, BOLT));
}

TEST_F(Lightning, AStormSceneReplaysAndSavesToTheSameBytesMidStorm) {
  // Strike every 100 frames so the replay sees several bolts come and go.
  storm(100, 500);
  storm(150, 1000);
  for (u32 t = 0; t < 600; ++t) sandbox_at(t, keep_storms_ahead);
  replay_check(600, sandbox_play);
  ASSERT_FALSE(live_of(BOLT).empty()) << "mid-storm";
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

TEST_F(Lightning, TheOldBurstSpawnsItsBoltsOnlyWhileItsStartIsInView) {
  const i32 burst = sandbox_add({.type = OLD_BURST, .x = 600, .y = ahead(800), .z = -300, .vx = 900,
                                 .vy = ahead(800), .vz = -600, .r = 12});
  sandbox_run(1);
  const u32 in_view = s_burst_pool.count;
  EXPECT_GT(in_view, 0u);
  sandbox_run(1);
  EXPECT_GT(s_burst_pool.count, in_view) << "a burst each frame";
  s_mobj[burst].y = s_mcam[0].y + 100;  // behind the camera
  sandbox_run(30);
  const u32 behind = s_burst_pool.count;
  sandbox_run(1);
  EXPECT_LE(s_burst_pool.count, behind) << "none from behind the camera";
  EXPECT_TRUE(live(burst, OLD_BURST)) << "it lives until something clears it";
}

// From one state, the frame's world queue with the bolt's step at 20, 0 and -5.
TEST_F(Lightning, TheOldCracklingBoltDrawsNothingWithAStepOfZeroOrLess) {
  const i32 slot = sandbox_add({.type = OLD_BOLT, .r = 20});
  // Two frames: the short-lived scenery the level's own first frame stored (a muzzle flash) has gone.
  sandbox_run(2);
  ASSERT_TRUE(live(slot, OLD_BOLT));
  render_list_t* queue = render_queue_get(4);
  const std::vector<u8> state = harness_state_bytes();
  const auto drawn = [&](f32 step) {
    EXPECT_TRUE(harness_state_load(state));
    s_mobj[slot].r = step;
    render_list_clear(queue);
    sandbox_run(1);
    return queue->count;
  };
  const u32 none = drawn(0);
  EXPECT_GE(drawn(20), none + 3) << "three lines a piece";
  EXPECT_EQ(drawn(-5), none);
  // A damaged step far below the distance still ends the frame's bolt.
  EXPECT_GT(drawn(1e-20f), none);
}

}  // namespace
