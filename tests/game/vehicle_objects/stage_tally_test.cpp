// The tally object in the sandbox: the results screen after its delay, one
// completion per stage whatever the slots and frames of a second tally, the
// guard of the results screen just after a mode switch, and the wait for a
// cutscene before the next level.
#include <gtest/gtest.h>

#include "harness.h"
#include "object_sandbox.h"
#include "cutscene/cutscene.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 { TALLY = 174, NO_MORE_TALLIES = 175, LATCH = 119 };

class StageTally : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  // Past the results screen's guard after the mode switch.
  static void past_guard() { sandbox_run(RESULTS_GUARD_FRAMES); }
};

TEST_F(StageTally, ADelayedTallyOpensTheResultsOnceAndTheirCloseStartsTheNextLevel) {
  past_guard();
  const u32 placed = sandbox_tick();
  sandbox_add({.type = TALLY, .health = 90});
  sandbox_run(90);
  EXPECT_EQ(sandbox_record().results_opened, 0) << "still counting down";
  sandbox_run(1);
  EXPECT_EQ(sandbox_record().results_opened, 1);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, NO_MORE_TALLIES), 1);
  EXPECT_EQ(sandbox_record().spawns.back().tick, placed + 90);
  EXPECT_TRUE(s_results.request.on_done != nullptr);
  // A second tally later in the stage clears itself at once.
  const i32 second = sandbox_add({.type = TALLY, .health = 5});
  sandbox_run(6);
  EXPECT_EQ(s_mobj[second].type == TALLY && s_mobj[second].state > 0, false);
  EXPECT_EQ(sandbox_live(TALLY), 1);
  ASSERT_TRUE(sandbox_close_results(600));
  sandbox_run(2);
  EXPECT_EQ(sandbox_record().levels_started, 1) << "the results' close, and not the tally as well";
}

TEST_F(StageTally, TwoTalliesEndingInOneFrameCompleteTheStageOnceWhicheverSlotTheMarkerTakes) {
  // The first tally's marker lands in slot 0, below both; the second reads the census at once.
  for (const i32 free_below : {0, 1}) {
    SCOPED_TRACE(free_below ? "the marker below both tallies" : "the marker above both tallies");
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    past_guard();
    if (free_below) sandbox_add({.type = 20});
    const i32 a = sandbox_add({.type = TALLY});
    const i32 b = sandbox_add({.type = TALLY});
    if (free_below) mobj_clear(0);
    sandbox_run(1);
    EXPECT_EQ(sandbox_record().results_opened, 1);
    EXPECT_EQ(s_mobj[a].type, TALLY);
    EXPECT_EQ(s_mobj[a].state, 2);
    EXPECT_FALSE(s_mobj[b].type == TALLY && s_mobj[b].state > 0) << "the second cleared itself";
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, NO_MORE_TALLIES), 1);
    EXPECT_EQ(sandbox_record().levels_started, 0);
  }
}

TEST_F(StageTally, WithinTheGuardTheTallyGoesOnWithoutResultsAndWaitsOutACutscene) {
  struct row_t {
    const char* what;
    bool cutscene;
  } rows[] = {{"no cutscene: the next level at once", false}, {"a cutscene holds it until its end", true}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    sandbox_run(10);  // well inside the 600 frames after the mode switch
    if (row.cutscene) cutscene_start("cs_ep4_dromble_0", nullptr);
    sandbox_add({.type = TALLY});
    sandbox_run(1);
    EXPECT_EQ(sandbox_record().results_opened, 0) << "the request is refused";
    if (row.cutscene) {
      EXPECT_EQ(sandbox_record().levels_started, 0);
      EXPECT_EQ(sandbox_live(TALLY), 1);
      for (i32 k = 0; k < 40 && s_game.cutscene_freeze; ++k) sandbox_run(1);
      ASSERT_EQ(s_game.cutscene_freeze, 0);
      sandbox_run(1);
    }
    EXPECT_EQ(sandbox_record().levels_started, 1);
    EXPECT_EQ(sandbox_count(sandbox_record().spawns, LATCH), 1);
    EXPECT_EQ(sandbox_live(TALLY), 0);
  }
}

}  // namespace
