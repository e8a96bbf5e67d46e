// The story flow over the shipped placeholder story:
//   0 SUPER_SCALER_LEVEL_SELVAINE (stage, checkpoint)   12 BRAWLER_LEVEL_PARK (goals)
//   1 BRAWLER_LEVEL_HALDRUM_INTRO (stage, goals)         13 BRAWLER_LEVEL_VELMO_BAR_HUB_3 (hub, checkpoint)
//   2 BRAWLER_LEVEL_CANYON (goals, checkpoint)           14 BRAWLER_LEVEL_INDUSTRIAL (stage, goals)
//   3 BRAWLER_LEVEL_VELMO_BAR_HUB_0 (hub, checkpoint)    15 BRAWLER_LEVEL_MURLA (goals)
//   4 BRAWLER_LEVEL_ROOFTOPS (stage, goals)              16 BRAWLER_LEVEL_VELMO_BAR_HUB_4 (hub, checkpoint)
//   5 BRAWLER_LEVEL_VELMO_BAR_HUB_1 (hub, checkpoint)    17 BRAWLER_LEVEL_SERRAKAR (stage, goals)
//   6 BRAWLER_LEVEL_ELEVATOR (stage, goals)              18 BRAWLER_LEVEL_DEMO_END (goals)
//   7 BRAWLER_LEVEL_ELEVATOR_ROOFTOP (goals)             19 BRAWLER_LEVEL_VELMO_BAR_HUB_5 (hub, checkpoint)
//   8 BRAWLER_LEVEL_SUBWAY (goals)                       20 BRAWLER_LEVEL_ROLLERCOASTER (stage)
//   9 BRAWLER_LEVEL_AMUSEMENT_PARK (goals)               21 SUPER_SCALER_LEVEL_COASTER
//  10 BRAWLER_LEVEL_VELMO_BAR_HUB_2 (hub, checkpoint)    22 BRAWLER_LEVEL_QUESSA_FINAL (stage, checkpoint)
//  11 BRAWLER_LEVEL_VINTA_PLAYGROUND (stage)             23 BRAWLER_LEVEL_DOJO (extra)
#include <gtest/gtest.h>

#include <string.h>

#include "harness.h"
#include "save_fixture.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "players/players.h"
#include "shell/game_init.h"
#include "save/settings.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

class Story : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    s_game.save_slot = 0;
    s_game.transition_active = 0;
  }
  // The mode the last request leads to (through its transition, or at once
  // for a cut); the transition is dropped so that the next request is taken.
  void expect_mode(u32 mode, i32 arg) {
    bool through = s_game.transition_active;
    EXPECT_EQ(through ? s_game.transition_to_mode : s_game.mode, mode);
    EXPECT_EQ(through ? s_game.transition_to_arg : s_game.mode_arg, arg);
    s_game.transition_active = 0;
  }
  i32 slot_progress() { return json_ref_as_int(json_ref_at_key(settings_slot(0), "game_progress"), -1); }
};

TEST_F(Story, ANewGameSetsContinuesByDifficultyAndAsksForTraining) {
  const i32 continues[] = {100, 10, 5, 1};
  for (i32 d = 0; d < 4; ++d) {
    s_game.difficulty = d;
    s_game.stage_time = 77;
    s_players[1].joined = 1;
    s_players[1].lives = 4;
    s_game.show_tutorial_prompt = 1;
    story_new_game();
    EXPECT_EQ(s_game.continues, continues[d]) << d;
    EXPECT_EQ(s_game.stage_time, 0u);
    EXPECT_EQ(s_players[1].lives, 2);
    expect_mode(9, 0);  // the combat-training prompt
    EXPECT_EQ(s_save_countdown, 60);
  }
  // Without the prompt the story starts at Selvaine.
  s_game.show_tutorial_prompt = 0;
  s_game.progress = 4;
  story_new_game();
  EXPECT_EQ(s_game.progress, 0);
  EXPECT_EQ(s_game.progress_max, 0);
  expect_mode(GAME_MODE_VEHICLE, LEVEL_VEHICLE_SELVAINE);
}

TEST_F(Story, TheTrainingAnswers) {
  s_game.show_tutorial_prompt = 1;
  combat_training_answer(1);
  expect_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_TUTORIAL);
  EXPECT_EQ(s_game.show_tutorial_prompt, 1);  // until the training is finished

  s_game.progress = 3;
  s_game.progress_max = 5;
  combat_training_answer(0);
  EXPECT_EQ(s_game.progress, 0);
  EXPECT_EQ(s_game.progress_max, 5);
  EXPECT_EQ(s_game.show_tutorial_prompt, 0);
  EXPECT_EQ(json_ref_as_bool(json_ref_at_key(settings_root(), "show_tutorial_prompt"), 1), 0) << "stored";
  expect_mode(GAME_MODE_VEHICLE, LEVEL_VEHICLE_SELVAINE);
}

TEST_F(Story, TheHubFollowsTheFurthestHubReached) {
  const struct {
    i32 progress_max;
    u8 finished;
    i32 hub;
  } cases[] = {{0, 0, 22}, {2, 0, 22}, {3, 0, 22}, {4, 0, 22}, {5, 0, 23}, {9, 0, 23}, {10, 0, 24}, {13, 0, 25}, {16, 0, 26}, {19, 0, 27}, {99, 0, 27}, {0, 1, 27}};
  for (const auto& c : cases) {
    s_game.progress_max = c.progress_max;
    s_game.game_finished = c.finished;
    story_go_to_hub();
    expect_mode(GAME_MODE_BRAWLER, c.hub);
  }
  s_game.game_finished = 0;
  s_game.progress_max = 0;
  s_game.vigilor_unlock_pending = 1;
  credits_finished();
  expect_mode(GAME_MODE_HERO_UNLOCK, 0);
  s_game.vigilor_unlock_pending = 0;
  credits_finished();
  expect_mode(GAME_MODE_BRAWLER, 22);
}

TEST_F(Story, AStageStartGoesThroughTheMapUnlessItIsTheMap) {
  s_game.resume_mode = GAME_MODE_BRAWLER;
  s_game.progress = 3;
  story_start_level(4, 0);
  expect_mode(GAME_MODE_VEHICLE, LEVEL_VEHICLE_LEVEL_SELECT);
  EXPECT_EQ(s_game.progress, 4);
  EXPECT_EQ(s_game.progress_max, 4);

  s_game.resume_mode = GAME_MODE_VEHICLE;
  s_game.vehicle_level = LEVEL_VEHICLE_LEVEL_SELECT;
  story_start_level(4, 0);
  expect_mode(GAME_MODE_BRAWLER, level_id_from_name("BRAWLER_LEVEL_ROOFTOPS"));

  // A level that opens no stage starts at once; one past the story does nothing.
  s_game.resume_mode = GAME_MODE_BRAWLER;
  story_start_level(2, TRANSITION_INSTANT);
  expect_mode(GAME_MODE_BRAWLER, level_id_from_name("BRAWLER_LEVEL_CANYON"));
  EXPECT_EQ(s_game.checkpoint, 2) << "the canyon is a checkpoint level";
  story_start_level((i32)level_story_count(&s_level_table), 0);
  EXPECT_EQ(s_game.progress, 2);
}

TEST_F(Story, ThePositionsBeforeTheCanyonAreNeverSaved) {
  s_game.resume_mode = GAME_MODE_VEHICLE;
  s_game.vehicle_level = LEVEL_VEHICLE_LEVEL_SELECT;
  s_game.progress = 0;
  s_game.checkpoint = 0;
  story_load_next_level(0);
  EXPECT_EQ(s_game.progress, 1);
  EXPECT_EQ(slot_progress(), 0);
  EXPECT_EQ(s_save_countdown, 0);
  story_load_next_level(0);  // into the canyon: saved first
  EXPECT_EQ(s_game.progress, 2);
  EXPECT_EQ(slot_progress(), 2);
  EXPECT_EQ(s_save_countdown, 60);
}

TEST_F(Story, AContinueResumesAtTheLastCheckpoint) {
  players_reset();
  player_t* p = &s_players[0];
  p->device = 0;
  p->joined = 1;
  p->lives = 7;
  p->health = 150;
  p->super = 55;
  p->hero = 1;
  s_game.resume_mode = GAME_MODE_BRAWLER;
  s_game.progress = 4;
  s_game.progress_max = 4;
  story_continue_from_checkpoint();
  EXPECT_EQ(s_players[0].lives, 2);
  EXPECT_EQ(s_players[0].health, 100);
  EXPECT_EQ(s_players[0].super, 0);
  EXPECT_EQ(s_players[0].hero, 0u);
  EXPECT_EQ(s_players[0].out, 0);
  EXPECT_EQ(s_players[1].lives, 0) << "not joined";
  EXPECT_EQ(s_game.checkpoint, 3);
  EXPECT_EQ(s_game.progress, 3);
  expect_mode(GAME_MODE_BRAWLER, 22);
}

TEST_F(Story, TheResumeTargetFollowsTheSlotsProgress) {
  s_game.progress = 2;
  story_set_resume_target();
  EXPECT_EQ(s_game.resume_mode, (i32)GAME_MODE_BRAWLER);
  EXPECT_EQ(s_game.brawler_level, 2);
  s_game.progress = 0;
  story_set_resume_target();
  EXPECT_EQ(s_game.resume_mode, (i32)GAME_MODE_VEHICLE);
  EXPECT_EQ(s_game.vehicle_level, LEVEL_VEHICLE_SELVAINE);
}

TEST(LevelIds, NamesAndIdsBothWays) {
  EXPECT_EQ(level_id_from_name("BRAWLER_LEVEL_CANYON"), 2);
  EXPECT_EQ(level_id_from_name("SUPER_SCALER_LEVEL_SELVAINE"), 34);
  EXPECT_EQ(level_id_from_name("SUPER_SCALER_LAST_LEVEL"), 43);
  EXPECT_EQ(level_id_from_name("BRAWLER_LEVEL_VELMO_BAR_INTRO"), 13);
  EXPECT_EQ(level_id_from_name("BRAWLER_LEVEL_NOWHERE"), -1);
  EXPECT_EQ(level_id_from_name("CANYON"), -1);
  EXPECT_STREQ(level_name_from_id(GAME_MODE_BRAWLER, 27), "BRAWLER_LEVEL_VELMO_BAR_HUB_5");
  EXPECT_STREQ(level_name_from_id(GAME_MODE_VEHICLE, 11), "SUPER_SCALER_LEVEL_LEVEL_SELECT");
  for (i32 unnamed : {5, 9, 13, 18, 31, -1}) EXPECT_EQ(level_name_from_id(GAME_MODE_BRAWLER, unnamed), nullptr);
  EXPECT_EQ(level_name_from_id(GAME_MODE_VEHICLE, 44), nullptr);
  EXPECT_STREQ(brawler_level_file_name(28), "level_tutorial");
  EXPECT_STREQ(brawler_level_file_name(29), "level_dojo");
  EXPECT_EQ(brawler_level_file_name(31), nullptr);
  EXPECT_EQ(difficulty_display_name(4), nullptr);
  EXPECT_EQ(hero_colour_display_name(6), nullptr);
  EXPECT_NE(hero_colour_display_name(5), nullptr);
}

}  // namespace
