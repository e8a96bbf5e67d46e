// What the level camera draws as a player sees it on OpenGL: the free
// camera's key help on the free-camera playground, and the black frame of the
// restart after every battle machine was down too long.
#include <gtest/gtest.h>

#include "harness.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/scenery.h"

namespace {

bool white(u32 c) { return red(c) > 220 && green(c) > 220 && blue(c) > 220; }
bool black(u32 c) { return rgb(c) == 0; }

class VehicleCameraGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    vehicle_state_init();
    scenery_init();
    players_reset();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_players[0].lives = 2;
    s_players[0].health = 100;
  }
  void TearDown() override {
    harness_reset_game();
    vehicle_state_init();
    scenery_init();
    players_reset();
  }
  static void enter(i32 level) {
    game_set_mode(GAME_MODE_VEHICLE, level, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    ASSERT_EQ(super_scaler_current_level(), level);
    ss_freeze = 0;
    ss_video_pending = 0;
  }
};

TEST_F(VehicleCameraGl, TheFreeCameraKeyHelpOnItsPlayground) {
  enter(22);
  harness_ticks(1);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "vehicle_free_camera_key_help");
  ASSERT_EQ(p.width, 960);
  // "FREE CAMERA KEY" from x 16 at the bottom left, the three key lines ending at x 460.
  EXPECT_GT(harness_picture_count(p, 16, 244, 140, 262, white), 40) << "the title";
  EXPECT_GT(harness_picture_count(p, 330, 226, 462, 258, white), 120) << "the key lines";
  EXPECT_EQ(harness_picture_count(p, 462, 226, 480, 258, white), 0) << "right-aligned at 460";
}

TEST_F(VehicleCameraGl, TheRestartAfterEveryMachineWasDownFlashesBlack) {
  enter(20);
  s_trovak[0].y = s_mcam[0].y - 300;
  harness_ticks(1);
  s_trovak[0].inv = 0;
  trovak_destroy(0);
  for (i32 f = 0; f < 300; ++f) {
    s_trovak[0].respawn = 300;
    harness_ticks(1);
  }
  ASSERT_EQ(ss_no_hit, 300.0f);
  harness_picture_t before = harness_draw_picture();
  const i32 dark_before = harness_picture_count(before, 0, 0, 480, 270, black);
  EXPECT_LT(dark_before, 480 * 270 - 5000) << "the playground's scenery shows";
  s_trovak[0].respawn = 300;
  harness_ticks(1);
  ASSERT_EQ(ss_no_hit, -1.0f);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "vehicle_restart_black_frame");
  // The world goes black; only the HUD's queues draw above it.
  const i32 dark = harness_picture_count(p, 0, 0, 480, 270, black);
  EXPECT_GT(dark, 480 * 270 * 97 / 100);
  EXPECT_GT(dark, dark_before + 5000) << "the scenery is covered";
}

}  // namespace
