// The fixture of the brawler world's picture tests: the game on OpenGL past
// its start-up with the CRT off, the actor pools empty and the brawler mode's
// world step running over an empty level (no layers: only the black
// backdrop). The mode and scene targets are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "actors/entity.h"
#include "draw/draw_calls.h"
#include "harness.h"
#include "level/level.h"
#include "level/level.h"
#include "state/game_state.h"

class BrawlerPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    actor_pools_clear();
    level_records_clear();
    saved_ = s_game;
    s_game.mode = 17;
    s_game.scene_target = 1;
    s_game.prev_scene_target = 1;
    s_level.stage_width = LEVEL_DEFAULT_STAGE_WIDTH;  // one screen: the camera stays where the fixtures put it
  }
  void TearDown() override {
    actor_pools_clear();
    s_game.mode = saved_.mode;
    s_game.scene_target = saved_.scene_target;
    s_game.prev_scene_target = saved_.prev_scene_target;
  }

  // One game tick, a grey floor over the backdrop behind the world, and the picture.
  static harness_picture_t step_and_draw() {
    harness_ticks(1);
    draw_rect_outline(2, 1, 60050, 0, 0, 480, 270, 1, 0xFF808080);
    return harness_draw_picture();
  }

  game_state_t saved_ = {};
};
