// The story flow over the shipped story list, its positions found by their
// level names: the story opens with Selvaine (stage, checkpoint) and its two
// scenes, then the Haldrum intro (stage), the canyon (checkpoint), the first
// hub (checkpoint), the rooftops (stage) and the second hub; each hub is a
// checkpoint and is followed by a stage start.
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

// The story position of a level id name.
i32 at(const char* name) { return level_story_position(&s_level_table, name); }

const char k_canyon[] = "BRAWLER_LEVEL_CANYON";
const char k_hub_0[] = "BRAWLER_LEVEL_VELMO_BAR_HUB_0";
const char k_rooftops[] = "BRAWLER_LEVEL_ROOFTOPS";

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
  s_game.progress = at(k_rooftops);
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
  // Before the first hub the first; then each hub from its own position up to the next one's.
  const struct {
    i32 progress_max;
    u8 finished;
    i32 hub;
  } cases[] = {{0, 0, 22},
               {at(k_canyon), 0, 22},
               {at(k_hub_0), 0, 22},
               {at(k_rooftops), 0, 22},
               {at("BRAWLER_LEVEL_VELMO_BAR_HUB_1"), 0, 23},
               {at("BRAWLER_LEVEL_VELMO_BAR_HUB_2") - 1, 0, 23},
               {at("BRAWLER_LEVEL_VELMO_BAR_HUB_2"), 0, 24},
               {at("BRAWLER_LEVEL_VELMO_BAR_HUB_3"), 0, 25},
               {at("BRAWLER_LEVEL_VELMO_BAR_HUB_4"), 0, 26},
               {at("BRAWLER_LEVEL_VELMO_BAR_HUB_5"), 0, 27},
               {99, 0, 27},
               {0, 1, 27}};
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
  const i32 rooftops = at(k_rooftops), canyon = at(k_canyon);
  s_game.resume_mode = GAME_MODE_BRAWLER;
  s_game.progress = at(k_hub_0);
  story_start_level(rooftops, 0);
  expect_mode(GAME_MODE_VEHICLE, LEVEL_VEHICLE_LEVEL_SELECT);
  EXPECT_EQ(s_game.progress, rooftops);
  EXPECT_EQ(s_game.progress_max, rooftops);

  s_game.resume_mode = GAME_MODE_VEHICLE;
  s_game.vehicle_level = LEVEL_VEHICLE_LEVEL_SELECT;
  story_start_level(rooftops, 0);
  expect_mode(GAME_MODE_BRAWLER, level_id_from_name(k_rooftops));

  // A level that opens no stage starts at once; one past the story does nothing.
  s_game.resume_mode = GAME_MODE_BRAWLER;
  story_start_level(canyon, TRANSITION_INSTANT);
  expect_mode(GAME_MODE_BRAWLER, level_id_from_name(k_canyon));
  EXPECT_EQ(s_game.checkpoint, canyon) << "the canyon is a checkpoint level";
  story_start_level((i32)level_story_count(&s_level_table), 0);
  EXPECT_EQ(s_game.progress, canyon);
}

TEST_F(Story, ThePositionsBeforeTheCanyonAreNeverSaved) {
  const i32 canyon = at(k_canyon);
  s_game.resume_mode = GAME_MODE_VEHICLE;
  s_game.vehicle_level = LEVEL_VEHICLE_LEVEL_SELECT;
  s_game.progress = 0;
  s_game.checkpoint = 0;
  while (s_game.progress + 1 < canyon) {
    story_load_next_level(0);
    s_game.transition_active = 0;
    EXPECT_EQ(slot_progress(), 0) << s_game.progress;
    EXPECT_EQ(s_save_countdown, 0) << s_game.progress;
  }
  story_load_next_level(0);  // into the canyon: saved first
  EXPECT_EQ(s_game.progress, canyon);
  EXPECT_EQ(slot_progress(), canyon);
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
  s_game.progress = at(k_rooftops);
  s_game.progress_max = at(k_rooftops);
  story_continue_from_checkpoint();
  EXPECT_EQ(s_players[0].lives, 2);
  EXPECT_EQ(s_players[0].health, 100);
  EXPECT_EQ(s_players[0].super, 0);
  EXPECT_EQ(s_players[0].hero, 0u);
  EXPECT_EQ(s_players[0].out, 0);
  EXPECT_EQ(s_players[1].lives, 0) << "not joined";
  EXPECT_EQ(s_game.checkpoint, at(k_hub_0));
  EXPECT_EQ(s_game.progress, at(k_hub_0));
  expect_mode(GAME_MODE_BRAWLER, 22);
}

TEST_F(Story, TheResumeTargetFollowsTheSlotsProgress) {
  s_game.progress = at(k_canyon);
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
