// A continue taken after the story's map has drawn its paths: the pad player
// leaves the second hub by its exit onto the map, whose path leads to the
// elevator, loses every life there, answers the continue's question yes and
// leaves the hub again; the map draws its paths once more and its cursor
// follows them onto the elevator, so A plays the stage the story stood at,
// through pad inputs alone.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "menus/menus.h"
#include "menus/popup.h"
#include "players/players.h"
#include "save/goals.h"
#include "scripted_player.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/vehicle.h"

namespace {

const u32 MAP_WATCH_TICKS = 500;  // on the map before A: every path there is to draw is drawn
const u32 ACCEPT_PERIOD = 10;     // A tapped once a period
const u32 BUDGET = 80000;  // ticks for each step (the enemies take their time over a hero who never strikes)

struct StoryContinue : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
  void TearDown() override { scripted_stage_leave(&s); }

  static bool on_map() {
    return s_game.mode == GAME_MODE_VEHICLE && !s_game.transition_active &&
           super_scaler_current_level() == LEVEL_VEHICLE_LEVEL_SELECT;
  }
  static bool in_stage(i32 level) {
    return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active && s_game.brawler_level == level;
  }

  // Ticks until `done` holds: A tapped on the map once its paths have drawn,
  // on a popup and on the results; while `still` the hero walks on to the
  // right in pushes and never strikes, else the scripted player plays it.
  // False when it never holds.
  bool play_until(bool (*done)(), bool still) {
    u32 on_map_since = 0;
    for (u32 t = 0; t < BUDGET; ++t) {
      if (done()) return true;
      on_map_since = on_map() ? on_map_since ? on_map_since : t : 0;
      const bool accept = (on_map_since && t - on_map_since >= MAP_WATCH_TICKS) || popup_is_active() ||
                          results_active();
      if (accept || on_map_since || s_game.transition_active || still) {
        // Pushed again every half second, the walk also wriggles out of a hold.
        const f32 walk = still && !accept && !on_map_since && t % 30 < 20 ? 1.0f : 0.0f;
        harness_pad(s.pads[0], accept && t % ACCEPT_PERIOD < 3 ? 1u << INPUT_BUTTON_A : 0, walk, 0.0f);
      } else {
        scripted_player_think(&s.slots[0]);
      }
      harness_ticks(1);
    }
    return done();
  }
  scripted_stage_t s;
};

TEST_F(StoryContinue, TakenAtTheElevatorItsHubsExitLeadsOntoTheElevatorAgain) {
  const i32 hub = level_story_position(&s_level_table, "BRAWLER_LEVEL_VELMO_BAR_HUB_1");
  const i32 elevator = level_story_position(&s_level_table, "BRAWLER_LEVEL_ELEVATOR");
  ASSERT_EQ(elevator, hub + 1);
  ASSERT_TRUE(scripted_stage_enter(&s, level_id_from_name("BRAWLER_LEVEL_VELMO_BAR_HUB_1"), 1, 17));
  // The story standing at the hub, as its start from the story leaves it.
  s_game.progress = hub;
  ASSERT_TRUE(level_reach_checkpoint()) << "the hub is a checkpoint";
  s_game.difficulty = 1;
  s_game.continues = 10;  // as a new game on normal leaves them
  // The first visit: the hub's exit, the map's path onto the elevator, A.
  ASSERT_TRUE(play_until([] { return in_stage(LEVEL_BRAWLER_ELEVATOR); }, false)) << scripted_stage_describe(&s);
  // Every life lost to the elevator's enemies; the continue's question answered yes.
  ASSERT_TRUE(play_until([] { return s_popup.kind == (u32)POPUP_KIND_CONTINUE; }, true))
      << scripted_stage_describe(&s);
  ASSERT_TRUE(play_until([] { return in_stage(LEVEL_BRAWLER_FIRST_HUB + 1); }, true)) << "back at the checkpoint";
  EXPECT_EQ(s_game.progress, hub);
  EXPECT_EQ(s_game.continues, 9);
  // The second visit: the same exit leads onto the elevator again.
  ASSERT_TRUE(play_until([] { return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active &&
                                     s_game.brawler_level != LEVEL_BRAWLER_FIRST_HUB + 1; }, false))
      << scripted_stage_describe(&s);
  EXPECT_EQ(s_game.progress, elevator) << "the stage after the hub, not one before it";
}

}  // namespace
