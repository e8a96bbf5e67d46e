// A stage the story starts through the level-select map: four players pass
// the combat training, the story goes on to the map, the stage chosen there
// starts, and every player has a hero of its own on it. On the map the path
// to the newest stage draws and the cursor follows it there; the first
// player's A, pressed anew, then chooses that stage.
#include <gtest/gtest.h>

#include "actors/entity.h"
#include "harness.h"
#include "heroes/hero.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "scripted_player.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

TEST(StoryStageStart, EveryPlayerHasItsOwnHeroOnAStageChosenOnTheMap) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  scripted_stage_t s;
  ASSERT_TRUE(scripted_stage_enter(&s, LEVEL_BRAWLER_TUTORIAL, 4, 17));
  EXPECT_EQ(scripted_stage_run(&s, 5000), SCRIPTED_EXIT) << scripted_stage_describe(&s);
  ASSERT_TRUE(harness_ticks_until([] {
    return s_game.mode == GAME_MODE_VEHICLE && s_game.vehicle_level == LEVEL_VEHICLE_LEVEL_SELECT &&
           !s_game.transition_active;
  }));
  const i32 next = s_game.progress;
  for (i32 slot = 0; slot < 4; ++slot) harness_pad(s.pads[slot], 0, 0, 0);  // the stage's last buttons let go
  harness_ticks(240);
  harness_pad(s.pads[0], 1u << INPUT_BUTTON_A, 0, 0);
  harness_ticks(1);
  harness_pad(s.pads[0], 0, 0, 0);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active; }));
  EXPECT_EQ(s_game.progress, next);
  for (i32 slot = 0; slot < 4; ++slot) {
    const hero_t* h = s_hero_pool.lookup(s_players[slot].hero);
    ASSERT_NE(h, nullptr) << "slot " << slot << " has no hero";
    EXPECT_EQ(h->slot, slot);
  }
  scripted_stage_leave(&s);
}

}  // namespace
