// The built-in levels as a player sees them on OpenGL: the forest at its
// start and after the camera has run 4800 units down the path, and the city
// of the fourth level at its start.
#include <gtest/gtest.h>

#include "harness.h"
#include "players/players.h"
#include "draw/draw.h"
#include "render2d/render_list.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/level_start.h"
#include "vehicle/mcam.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

bool treeish(u32 c) { return green(c) > red(c) + 15 && green(c) >= blue(c); }
bool brownish(u32 c) { return red(c) > green(c) + 15 && green(c) > blue(c) + 15; }
bool greyish(u32 c) {
  const i32 r = (i32)red(c), g = (i32)green(c), b = (i32)blue(c);
  return r - g < 12 && g - r < 12 && b - g < 20 && g - b < 12;
}

// The level-start bolt's purple frame (queue 4 at depth 10) covers the whole
// view on a level's first frame; it is pictured on its own, so these pictures
// leave it out.
void drop_bolt() {
  render_list_t* list = render_queue_get(4);
  u32 kept = 0;
  for (u32 k = 0; k < list->count; ++k) {
    if (0xFFFF - (u32)(list->keys[k] >> 48) != 10) list->keys[kept++] = list->keys[k];
  }
  list->count = kept;
}

class VehicleLevelsGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    vehicle_state_init();
    scenery_init();
    players_reset();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  }
  void TearDown() override {
    vehicle_state_init();
    scenery_init();
    players_reset();
  }
  static void enter(i32 level) {
    s_game.rng_state = 0xC0FFEEu;
    game_set_mode(GAME_MODE_VEHICLE, level, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), level);
    drop_bolt();
  }
  static harness_picture_t picture(const char* name) {
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, name);
    return p;
  }
};

TEST_F(VehicleLevelsGl, TheForestAtItsStartAndDownThePath) {
  enter(0);
  // The level's opening runs to its end as a player sees it (the bolt's window
  // opens and the "GO" prompt blinks out), and the camera settles behind the
  // hero on foot, who joined at its place.
  i32 ticks = 0;
  for (; ticks < 1000 && (ss_freeze != 0 || ss_go_prompt_state != 0); ++ticks) harness_ticks(1);
  ASSERT_EQ(ss_go_prompt_state, 0);
  if (ticks < 60) harness_ticks(60 - ticks);
  harness_picture_t start = picture("vehicle_forest_start");
  ASSERT_EQ(start.width, 960);
  // Under the canopy of the nearest trees, the path and clutter at the bottom.
  const i32 path = harness_picture_count(start, 0, 230, 480, 270, brownish);
  EXPECT_GT(path, 480 * 40 / 4) << "the path runs to the bottom of the picture";
  const i32 trees = harness_picture_count(start, 0, 60, 480, 270, treeish);
  EXPECT_GT(trees, 480 * 210 / 10) << "trees and clutter fill the lower picture";
  EXPECT_GT(ss_msprite_drawn, 200);

  for (i32 t = 0; t < 600; ++t) {
    s_mcam[0].y -= 8;
    harness_ticks(1);
  }
  harness_picture_t later = picture("vehicle_forest_600");
  EXPECT_GT(ss_msprite_drawn, 200) << "the forest streams on past the camera";
  EXPECT_GT(harness_picture_count(later, 0, 60, 480, 270, treeish), 480 * 210 / 10);
  i32 differing = 0;
  for (i32 y = 60; y < 270; y += 3)
    for (i32 x = 0; x < 480; x += 3) differing += start.at_game((f32)x, (f32)y) != later.at_game((f32)x, (f32)y);
  EXPECT_GT(differing, 160 * 70 / 4) << "another stretch of forest";
}

TEST_F(VehicleLevelsGl, TheCityOfTheFourthLevelAtItsStart) {
  enter(4);
  harness_picture_t p = picture("vehicle_city_4_start");
  ASSERT_EQ(p.width, 960);
  const u32 top = p.at_game(240, 40);
  EXPECT_GT((i32)blue(top), (i32)red(top) + 60) << "the blue sky";
  // The road runs to the bottom of the picture, grey between the buildings,
  // with the yellow dashes of its centre line.
  EXPECT_GT(harness_picture_count(p, 20, 200, 140, 270, greyish), 120 * 70 * 3 / 4);
  EXPECT_GT(harness_picture_count(p, 200, 200, 280, 270, [](u32 c) { return red(c) > 200 && blue(c) < 100; }),
            80 * 70 / 8);
  EXPECT_GT(ss_msprite_drawn, 200);
  const i32 sky = harness_picture_count(p, 0, 0, 480, 40, [](u32 c) { return blue(c) > red(c) + 60; });
  EXPECT_LT(sky, 480 * 40) << "buildings rise into the sky at the sides";
}

}  // namespace
