// The speed-run menu on OpenGL: the record box over the bolts, with the
// start item under the cursor.
#include <gtest/gtest.h>

#include "harness.h"
#include "menu_pictures.h"
#include "menus/menus.h"
#include "save/goals.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

// Gives the menu a total and a run to show, draws one frame after ten ticks and counts pixels near
// given colours in chosen areas, so each part is checked without comparing a whole picture.
TEST(SpeedRunMenuGl, TheRecordBoxAndTheItems) {
  ASSERT_TRUE(harness_start_pictures());
  speedrun_record_total(5432);
  speedrun_record_run(1, 0);
  game_set_mode(GAME_MODE_SPEED_RUN_MENU, 0, TRANSITION_INSTANT, 0);
  harness_ticks(10);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "speed_run_menu");
  EXPECT_GT(count_near(p, 130, 60, 350, 210, 0x531133, 8), 3000) << "the purple panel";
  EXPECT_GT(count_near(p, 130, 80, 350, 135, 0xA61761, 8), 4000) << "the violet record box";
  EXPECT_GT(count_near(p, 130, 80, 350, 135, 0xFFFFFF, 10), 60) << "the record's white lines";
  // No key is pressed in this test, so the highlight is on the item the menu opens with.
  EXPECT_GT(count_near(p, 130, 150, 350, 175, 0x00C8FF, 20), 20) << "start in orange under the cursor";
  EXPECT_GT(count_near(p, 0, 0, 40, 40, 0x481030, 40), 200) << "the bolts backdrop, dimmed";
}

}  // namespace
