// The whole road through a stage's end in the sandbox: the vehicles held at a
// stop line until a wave is destroyed, the bonus dispenser shown and shot,
// a tally opening the results, and the next story level started once the
// players close them; played twice to the same hash and saved and loaded to
// the same bytes.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"
#include "input/input.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "state/stage_flow.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 { MEMBER = 20, REPORTER = 324, TRACKER = 325, DISPENSER = 326, STOP_LINE = 331, TALLY = 174 };

// The scene after the results screen's guard: slots of the line and the dispenser.
struct flow_scene_t {
  i32 line, dispenser;
  f32 line_y;
};

flow_scene_t flow_scene() {
  sandbox_scene_t scene;
  scene.draw_distance = 6000;
  EXPECT_TRUE(sandbox_enter(scene));
  sandbox_run(RESULTS_GUARD_FRAMES);
  flow_scene_t f;
  const i32 reporter = sandbox_add({.type = REPORTER});
  std::vector<i32> members;
  for (i32 i = 0; i < 3; ++i) {
    members.push_back(sandbox_add({.type = MEMBER, .x = (f32)(100 * i), .y = -2500}));
    sandbox_add({.type = TRACKER, .x = (f32)reporter, .y = (f32)members.back()});
  }
  f.line_y = trovak_leader_pos().y - 400;
  f.line = sandbox_add({.type = STOP_LINE, .x = (f32)reporter, .y = f.line_y, .r = 30});
  f.dispenser = sandbox_add({.type = DISPENSER, .health = 2, .x = (f32)reporter});
  const u32 t0 = sandbox_tick();
  for (size_t i = 0; i < members.size(); ++i) {
    sandbox_at(t0 + 20 + 20 * (u32)i, [m = members[i]] {
      mobj_group_notify(m);  // as a member the players destroy tells its group
      mobj_clear(m);
    });
  }
  for (u32 t = t0 + 120; t < t0 + 200; t += 8) {
    sandbox_at(t, [d = f.dispenser] {
      const mobj_t& m = s_mobj[d];
      if (m.type == DISPENSER && m.state == 2) sandbox_shot(0, m.x, m.y, m.z);
    });
  }
  sandbox_at(t0 + 220, [] { sandbox_add({.type = TALLY, .health = 30}); });
  for (u32 t = t0 + 300; t < t0 + 560; t += 20) {
    sandbox_at(t, [] { harness_key(INPUT_KEY_SPACE, true); });
    sandbox_at(t + 1, [] { harness_key(INPUT_KEY_SPACE, false); });
  }
  return f;
}

class StageFlowScene : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
};

TEST_F(StageFlowScene, TheVehiclesWaitForTheWaveTheDispenserPaysAndTheTallyLeadsToTheNextLevel) {
  const flow_scene_t f = flow_scene();
  const u32 t0 = sandbox_tick();
  sandbox_play(t0, t0 + 10);
  EXPECT_EQ(ss_y_stop, f.line_y) << "held at the line";
  sandbox_play(t0 + 10, t0 + 120);
  EXPECT_EQ(s_mobj[f.dispenser].state, 2) << "the wave was destroyed";
  EXPECT_EQ(ss_y_stop, 0) << "and the line lifted";
  sandbox_play(t0 + 120, t0 + 220);
  EXPECT_EQ(sandbox_live(DISPENSER), 0) << "shot empty";
  EXPECT_GE(sandbox_count(sandbox_record().spawns, 66), 3) << "its coins";
  sandbox_play(t0 + 220, t0 + 250);
  EXPECT_EQ(sandbox_record().results_opened, 0) << "the tally's 30 frames";
  sandbox_play(t0 + 250, t0 + 251);
  EXPECT_EQ(sandbox_record().results_opened, 1);
  sandbox_play(t0 + 251, t0 + 600);
  EXPECT_FALSE(results_active());
  EXPECT_EQ(sandbox_record().levels_started, 1);
}

TEST_F(StageFlowScene, TheFlowSceneReplaysAndSavesToTheSameBytes) {
  flow_scene();
  const u32 t0 = sandbox_tick();
  replay_check(600, [t0](u32 from, u32 to) { sandbox_play(t0 + from, t0 + to); });
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
