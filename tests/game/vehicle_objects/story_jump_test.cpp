// A boss that carries its fight into the next level inside the vehicle mode
// moves the story on with it: the brannoc machine on the underground base
// asks for the general's cockpit fight, the duo's machine for the desert
// duel. Each fight is played in the sandbox through its real hit boxes until
// the boss makes its request; the story then stands at the fight's position,
// saved as the slot's progress, and the fight's end leads past it.
#include <gtest/gtest.h>

#include "../save/story_table.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "save/settings.h"
#include "shell/game_mode.h"
#include "state/stage_flow.h"
#include "vehicle/bullets.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  BRANNOC = 42,
  CLUKKA = 44,
  HUB_2 = 24,  // the brawler id of the hub after both fights in the table below
};

const f32 FIGHT_CAMERA = -40000;

class StoryJump : public SandboxTest {
 protected:
  void TearDown() override { s_player_count = 0; }

  static mobj_t* boss(i32 type) {
    const i32 slot = find(type);
    return slot >= 0 ? &s_mobj[slot] : nullptr;
  }

  // Plays the fight until the mode runs another level: the players kept in
  // it, the boss shot where it hangs once it is open to hits, results closed.
  static bool fight_to_request(i32 type, u32 limit, u32 shoot_from) {
    for (u32 k = 0; k < limit; ++k) {
      const i32 level = super_scaler_current_level();
      if (const mobj_t* m = boss(type)) {
        if (k >= shoot_from && m->state >= 5 && m->state <= 7 && !results_active()) {
          bullet_fire(BULLET_SHOT, 0, m->x, m->vr, m->z - 70, 0, 0, 0, 0, 0);
        }
      }
      if (results_active()) {
        EXPECT_TRUE(sandbox_close_results(600));
      }
      for (i32 p = 0; p < (i32)s_player_count; ++p) {
        if (s_trovak[p].active) s_trovak[p].inv = 10;
        player_set_lives(p, 2);
        ss_boss_fight = 1;
      }
      sandbox_run(1);
      if (super_scaler_current_level() != level) return true;
    }
    return false;
  }

  // The hub after the fights, on its own level file.
  static level_row_t hub() {
    level_row_t r = story_row("BRAWLER_LEVEL_VELMO_BAR_HUB_2", "HC");
    r.file_name = "level_velmo_bar_hub_2";
    return r;
  }

  static i32 slot_progress() { return json_ref_as_int(json_ref_at_key(settings_slot(0), "game_progress"), -1); }
};

TEST_F(StoryJump, ABossAskingForTheNextLevelMovesTheStoryOntoItsFightWhichPlaysOnce) {
  const struct {
    const char* name;
    i32 boss, from_level, to_level;
    const char* from;
    const char* to;
    u32 shoot_from;
  } rows[] = {
      {"the brannoc machine", BRANNOC, 12, 29, "SUPER_SCALER_LEVEL_TROVAK_BRANNOC", "SUPER_SCALER_LEVEL_BRANNOC", 3600},
      {"the duo's machine", CLUKKA, 13, 18, "SUPER_SCALER_LEVEL_TROVAK_WATTLOR_CLUKKA", "SUPER_SCALER_LEVEL_DESERT",
       3000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    sandbox_scene_t scene;
    scene.level = row.from_level;
    scene.camera_y = FIGHT_CAMERA;
    scene.draw_distance = 4000;
    ASSERT_TRUE(sandbox_enter(scene));
    s_player_count = 1;
    const story_table_t table({story_row("SUPER_SCALER_LEVEL_SELVAINE", "SC"), story_row(row.from, "SCGT", 12600),
                               story_row(row.to, "", 5400), hub()});
    s_game.save_slot = 0;
    s_game.progress = s_game.progress_max = s_game.checkpoint = 1;
    s_game.vehicle_level = row.from_level;
    sandbox_add({.type = row.boss, .x = 800, .y = FIGHT_CAMERA - 1000});

    ASSERT_TRUE(fight_to_request(row.boss, 9000, row.shoot_from));
    EXPECT_EQ(super_scaler_current_level(), row.to_level);
    EXPECT_EQ(s_game.mode, (u32)GAME_MODE_VEHICLE) << "no mode change: the mode went on by itself";
    EXPECT_EQ(s_game.vehicle_level, row.to_level);
    EXPECT_EQ(s_game.progress, 2) << "the fight's own position";
    EXPECT_EQ(s_game.progress_max, 2);
    EXPECT_EQ(s_game.checkpoint, 1) << "a continue in the fight goes back to the stage before it";
    EXPECT_EQ(slot_progress(), 2);

    // The fight's end leads on past it, to the hub, not into the fight again.
    ss_tally_continue();
    EXPECT_EQ(s_game.progress, 3);
    EXPECT_EQ(s_game.transition_active ? s_game.transition_to_mode : s_game.mode, (u32)GAME_MODE_BRAWLER);
    EXPECT_EQ(s_game.transition_active ? s_game.transition_to_arg : s_game.mode_arg, HUB_2);
  }
}

// Where the level asked for is not the story's next position (a level picked
// by the developer, or a story that does not hold it), the story stays.
TEST_F(StoryJump, ALevelTheStoryDoesNotNameNextLeavesTheStoryWhereItIs) {
  sandbox_scene_t scene;
  scene.level = 12;
  scene.camera_y = FIGHT_CAMERA;
  scene.draw_distance = 4000;
  ASSERT_TRUE(sandbox_enter(scene));
  s_player_count = 1;
  const story_table_t table({story_row("SUPER_SCALER_LEVEL_SELVAINE", "SC"),
                             story_row("SUPER_SCALER_LEVEL_TROVAK_BRANNOC", "SCGT", 12600),
                             hub(), story_row("SUPER_SCALER_LEVEL_BRANNOC")});
  s_game.progress = s_game.progress_max = 1;
  sandbox_add({.type = BRANNOC, .x = 800, .y = FIGHT_CAMERA - 1000});
  ASSERT_TRUE(fight_to_request(BRANNOC, 9000, 3600));
  EXPECT_EQ(super_scaler_current_level(), 29);
  EXPECT_EQ(s_game.progress, 1);
  EXPECT_EQ(s_game.progress_max, 1);
}

}  // namespace
