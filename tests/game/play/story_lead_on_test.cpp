// The story's brawler levels lead on after their results: with the story
// standing at the level, the scripted player plays it to its results screen,
// closes that with A and walks on to the level's end (or watches the boss's
// closing cutscene), which starts the next story position, through pad
// inputs alone. The whole road, from a new game on, is story_run's.
#include <gtest/gtest.h>

#include <string.h>

#include "harness.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "scripted_coaster.h"
#include "scripted_player.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"

namespace {

const u32 RESULTS_BUDGET = 12000;             // ticks to the results screen, the longest boss fights aside
const u32 LONG_FIGHT_BUDGET = 100000;         // the skeleton's and the sea witch's
const u32 COASTER_FIRST_VISIT_BUDGET = 4700;  // the rollercoaster's first visit to its ride
const u32 ON_BUDGET = 3000;                   // and from the results to the next position's start
const u32 ACCEPT_PERIOD = 10;                 // A tapped once a period on the results screen

struct StoryLeadOn : ::testing::TestWithParam<const char*> {
  void TearDown() override { scripted_stage_leave(&s); }

  // The story standing at `name`, as its start from the story leaves it: the
  // scripted player plays the level to its results, then A closes them and
  // the player goes on until `on` holds; false when it never does.
  bool play_on(const char* name, bool (*on)(i32 position)) {
    EXPECT_TRUE(harness_start(HARNESS_RECORDING));
    EXPECT_TRUE(harness_finish_startup());
    const i32 position = level_story_position(&s_level_table, name);
    EXPECT_GE(position, 0);
    if (!scripted_stage_enter(&s, level_id_from_name(name), 1, 17)) return false;
    s_game.progress = position;
    const bool long_fight =
        strcmp(name, "BRAWLER_LEVEL_AMUSEMENT_PARK") == 0 || strcmp(name, "BRAWLER_LEVEL_MURLA") == 0;
    EXPECT_EQ(scripted_stage_run(&s, long_fight ? LONG_FIGHT_BUDGET : RESULTS_BUDGET), SCRIPTED_RESULTS)
        << scripted_stage_describe(&s);
    u32 t = 0;
    for (; t < ON_BUDGET && !on(position); ++t) {
      if (results_active()) {
        harness_pad(s.pads[0], t % ACCEPT_PERIOD < 3 ? 1u << INPUT_BUTTON_A : 0, 0.0f, 0.0f);
      } else {
        scripted_player_think(&s.slots[0]);
      }
      harness_ticks(1);
    }
    EXPECT_FALSE(results_active());
    return on(position);
  }
  scripted_stage_t s;
};

TEST_P(StoryLeadOn, ClosingTheResultsAndWalkingOnStartsTheNextStoryPosition) {
  const bool on = play_on(GetParam(), [](i32 position) { return s_game.progress == position + 1; });
  EXPECT_TRUE(on) << scripted_stage_describe(&s);
}

// The rollercoaster: its first visit rides into the vehicle mode, which puts
// the story on the ride, the story's next position; the ride's end brings
// level 7 back for the eye fight, whose results closed lead on past the ride
// to the story's next stage (through the map).
TEST_F(StoryLeadOn, TheRollercoastersSecondVisitLeadsOnPastItsRide) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  const i32 position = level_story_position(&s_level_table, "BRAWLER_LEVEL_ROLLERCOASTER");
  ASSERT_GE(position, 0);
  ASSERT_STREQ(level_story_name(&s_level_table, (u32)position + 1), "SUPER_SCALER_LEVEL_COASTER");
  ASSERT_TRUE(scripted_coaster_enter_second_visit(&s, 1, 17, COASTER_FIRST_VISIT_BUDGET, position))
      << scripted_stage_describe(&s);
  EXPECT_EQ(s_game.progress, position + 1) << "the story on the ride";
  ASSERT_EQ(scripted_stage_run(&s, RESULTS_BUDGET), SCRIPTED_RESULTS) << scripted_stage_describe(&s);
  u32 t = 0;
  for (; t < ON_BUDGET && s_game.progress == position + 1; ++t) {
    harness_pad(s.pads[0], results_active() && t % ACCEPT_PERIOD < 3 ? 1u << INPUT_BUTTON_A : 0, 0.0f, 0.0f);
    harness_ticks(1);
  }
  EXPECT_EQ(s_game.progress, position + 2) << "after " << t << " ticks: " << scripted_stage_describe(&s);
  EXPECT_FALSE(results_active());
}

// The last story level: the final boss beaten, its results closed, its
// closing cutscene rolls the credits.
TEST_F(StoryLeadOn, TheFinalBossBeatenAndItsResultsClosedTheCreditsRoll) {
  const bool on = play_on("BRAWLER_LEVEL_QUESSA_FINAL", [](i32) { return s_game.mode == GAME_MODE_CREDITS; });
  EXPECT_TRUE(on) << scripted_stage_describe(&s);
  EXPECT_EQ(s_game.game_finished, 1);
}

INSTANTIATE_TEST_SUITE_P(FirstStages, StoryLeadOn,
                         ::testing::Values("BRAWLER_LEVEL_HALDRUM_INTRO", "BRAWLER_LEVEL_CANYON",
                                           "BRAWLER_LEVEL_ROOFTOPS"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param + 14);  // past "BRAWLER_LEVEL_"
                         });

// Past the second hub: the elevator, the subway and the one-screen stages
// end with their tally, the boss stages with the boss's closing cutscene.
INSTANTIATE_TEST_SUITE_P(LaterStages, StoryLeadOn,
                         ::testing::Values("BRAWLER_LEVEL_ELEVATOR", "BRAWLER_LEVEL_ELEVATOR_ROOFTOP",
                                           "BRAWLER_LEVEL_SUBWAY", "BRAWLER_LEVEL_AMUSEMENT_PARK",
                                           "BRAWLER_LEVEL_VINTA_PLAYGROUND", "BRAWLER_LEVEL_PARK",
                                           "BRAWLER_LEVEL_INDUSTRIAL", "BRAWLER_LEVEL_MURLA", "BRAWLER_LEVEL_SERRAKAR",
                                           "BRAWLER_LEVEL_DEMO_END"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param + 14);
                         });

}  // namespace
