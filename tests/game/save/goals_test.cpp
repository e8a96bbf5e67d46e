// Stages over the story list, the goals kept under their goal levels, the
// checkpoint, and the speed-run records.
#include <gtest/gtest.h>

#include "harness.h"
#include "save_fixture.h"
#include "hud/hud.h"
#include "save/goals.h"
#include "save/settings.h"
#include "state/game_state.h"
#include "story_table.h"

namespace {

class Goals : public SaveTest {};

// Stage flags at positions 2 and 5 of a story of 8; the last level is the final one or not.
std::vector<level_row_t> eight_levels(bool with_final) {
  return {story_row("BRAWLER_LEVEL_QUESSA"),
          story_row("BRAWLER_LEVEL_HALDRUM_INTRO", "C"),
          story_row("BRAWLER_LEVEL_CANYON", "S"),
          story_row("BRAWLER_LEVEL_ROOFTOPS", "GC", 0),
          story_row("BRAWLER_LEVEL_DEMO_END", "G", 5400),
          story_row("BRAWLER_LEVEL_AMUSEMENT_PARK", "S"),
          story_row("BRAWLER_LEVEL_ROLLERCOASTER", "G", 7200),
          story_row(with_final ? "BRAWLER_LEVEL_QUESSA_FINAL" : "BRAWLER_LEVEL_CEMETERY")};
}

TEST_F(Goals, StageRangesEndAtTheNextStageOrTheFinalLevel) {
  for (bool with_final : {false, true}) {
    SCOPED_TRACE(with_final ? "with the final level" : "without it");
    story_table_t table(eight_levels(with_final));
    i32 first = -1, last = -1;
    ASSERT_TRUE(stage_range(0, &first, &last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
    ASSERT_TRUE(stage_range(1, &first, &last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(stage_range(2, &first, &last), with_final);
    if (with_final) {
      EXPECT_EQ(first, 5);
      EXPECT_EQ(last, 7);
    }
    EXPECT_FALSE(stage_range(3, &first, &last));

    EXPECT_EQ(level_stage_number(1), 0);
    EXPECT_EQ(level_stage_number(4), 1);
    EXPECT_EQ(level_stage_number(-1), 2);
    EXPECT_EQ(level_is_stage(5), 1);
    EXPECT_EQ(level_is_stage(8), 0);
    EXPECT_EQ(level_last_checkpoint(0), 0);  // before the first checkpoint level
    EXPECT_EQ(level_last_checkpoint(2), 1);
    EXPECT_EQ(level_last_checkpoint(99), 3);
    // The first goal level carries the stage's goals; its S-rank time is the first that is not 0.
    EXPECT_EQ(stage_goal_level(1), 3);
    EXPECT_EQ(stage_srank_time(1), 5400u);
    EXPECT_EQ(stage_goal_level(2), with_final ? 6 : -1);
  }
}

TEST_F(Goals, GoalsAreKeptUnderTheGoalLevelOfTheSlot) {
  story_table_t table(eight_levels(true));
  EXPECT_EQ(save_goal_get_best_time(0, 3), GOAL_TIME_NONE);
  EXPECT_FALSE(stage_get_no_death(0, 1));
  stage_set_best_time(0, 1, 4000);
  stage_set_no_death(0, 1);
  EXPECT_EQ(s_save_countdown, 60);
  EXPECT_EQ(stage_get_best_time(0, 1), 4000);
  EXPECT_TRUE(stage_get_no_death(0, 1));
  EXPECT_EQ(save_goal_get_best_time(0, 3), 4000);  // under "BRAWLER_LEVEL_ROOFTOPS"
  json_ref_t goal = json_ref_at_key(json_ref_at_key(settings_slot(0), "goals"), "BRAWLER_LEVEL_ROOFTOPS");
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(goal, "best_time"), 0), 4000);
  EXPECT_EQ(stage_get_best_time(1, 1), GOAL_TIME_NONE);  // another slot
  EXPECT_TRUE(settings_validate());

  // A stage without a goal level: nothing is set, its time reads 0.
  s_save_countdown = 0;
  stage_set_best_time(0, 0, 10);
  stage_set_no_death(0, 0);
  EXPECT_EQ(stage_get_best_time(0, 0), 0);
  EXPECT_FALSE(stage_get_no_death(0, 0));
  EXPECT_EQ(stage_srank_time(0), 0u);
  EXPECT_EQ(s_save_countdown, 0);
  // A slot outside 0-3 reads the defaults and writes nothing.
  save_goal_set_best_time(4, 3, 10);
  save_goal_set_no_death(-1, 3);
  EXPECT_EQ(save_goal_get_best_time(4, 3), GOAL_TIME_NONE);
  EXPECT_EQ(s_save_countdown, 0);
}

TEST_F(Goals, ReachingACheckpointLevelSavesTheSlot) {
  story_table_t table(eight_levels(true));
  s_game.save_slot = 1;
  s_game.checkpoint = 0;
  s_game.progress = 2;
  EXPECT_FALSE(level_reach_checkpoint());
  EXPECT_EQ(s_save_countdown, 0);
  s_game.progress = 3;
  EXPECT_TRUE(level_reach_checkpoint());
  EXPECT_EQ(s_game.checkpoint, 3);
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(settings_slot(1), "game_checkpoint"), -1), 3);
}

TEST_F(Goals, ASpeedRunSplitGoesToItsStagesEntry) {
  // Outside a speed run nothing changes and nothing is scheduled.
  s_game_time = 500;
  speedrun_record_stage(5);
  EXPECT_EQ(json_ref_at_key(settings_root(), "speed_run").node, -1);
  EXPECT_EQ(s_save_countdown, 0);

  s_hud_speed_run.active = 1;
  s_game_time = 100;
  speedrun_record_stage(1);
  s_game_time = 200;
  speedrun_record_stage(2);
  s_game_time = 900;
  speedrun_record_stage(5);  // two entries held: padded up to entry 4
  json_ref_t splits = json_ref_at_key(json_ref_at_key(settings_root(), "speed_run"), "best_times");
  EXPECT_EQ(json_ref_size(splits), 5);
  EXPECT_EQ(speedrun_get_best_time(5), 900);
  EXPECT_EQ(speedrun_get_best_time(3), 0);  // padding reads as no time
  EXPECT_EQ(speedrun_get_best_time(2), 200);
  // Stage 3 takes its own entry, not stage 5's; a worse time leaves a split alone.
  s_game_time = 300;
  speedrun_record_stage(3);
  EXPECT_EQ(speedrun_get_best_time(3), 300);
  EXPECT_EQ(speedrun_get_best_time(5), 900);
  s_game_time = 950;
  speedrun_record_stage(5);
  EXPECT_EQ(speedrun_get_best_time(5), 900);
  s_save_countdown = 0;
  speedrun_record_stage(0);
  EXPECT_EQ(json_ref_size(splits), 5);
  EXPECT_EQ(s_save_countdown, 0);

  EXPECT_EQ(speedrun_get_best_total(), 0);
  EXPECT_EQ(speedrun_get_best_difficulty(), -1);
  EXPECT_EQ(speedrun_get_best_vigilor(), -1);
  speedrun_record_total(5000);
  speedrun_record_run(2, 4);
  EXPECT_EQ(speedrun_get_best_total(), 5000);
  EXPECT_EQ(speedrun_get_best_difficulty(), 2);
  EXPECT_EQ(speedrun_get_best_vigilor(), 4);

  // The erase prompt: declined keeps the records, confirmed removes them.
  speedrun_erase(0);
  EXPECT_EQ(speedrun_get_best_total(), 5000);
  speedrun_erase(1);
  EXPECT_EQ(json_ref_at_key(settings_root(), "speed_run").node, -1);
  EXPECT_EQ(speedrun_get_best_time(5), 0);
  s_save_countdown = 0;
  speedrun_erase(1);  // nothing to erase: nothing stored
  EXPECT_EQ(s_save_countdown, 0);
  s_hud_speed_run.active = 0;
}

}  // namespace
