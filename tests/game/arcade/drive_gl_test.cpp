// The driving cabinet's screens through the game's composition on OpenGL
// (llvmpipe): the title with "PRESS START!", the race with its road, cars, a
// crater and the HUD, a night stage, and the game over with a new high score.
#include <gtest/gtest.h>

#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "drive_fixture.h"
#include "harness.h"
#include "level/level.h"
#include "shell/crt.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

player_t s_slot;

// The cabinet as its start leaves it: the arcade mode running game 0 for our slot.
void at_the_cabinet() {
  s_crt_setting = 0;
  crt_apply_preset(0);
  s_game.mode = GAME_MODE_ARCADE;
  s_level.level_hub = 1;  // the cabinets stand on a hub stage
  s_game.prev_scene_target = SCENE_TARGET_BRAWLER;  // the hub's picture, which the cabinet's queue draws over
  s_arcade_state.active = 1;
  s_arcade_state.running = 1;
  s_arcade_state.quit_prompt = 0;
  s_arcade_state.game = ARCADE_GAME_DRIVE;
  s_arcade_state.context = &s_slot;
}

// One game tick with `controls` (through the arcade mode), then the picture of that tick.
harness_picture_t picture_after(const drive_controls_t& controls = {}) {
  s_slot = drive_slot(controls);
  harness_ticks(1);
  return harness_draw_picture();
}

// Pixels of the game rectangle [x0, x1) x [y0, y1) that have the colour (alpha ignored).
u32 count_colour(const harness_picture_t& p, u32 colour, i32 x0, i32 y0, i32 x1, i32 y1) {
  return (u32)harness_picture_count(p, x0, y0, x1, y1, [colour](u32 c) { return rgb(c) == rgb(colour); });
}

// Pixels of the rectangle whose three channels are all 100 or more.
u32 count_bright(const harness_picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1) {
  return (u32)harness_picture_count(p, x0, y0, x1, y1,
                                    [](u32 c) { return red(c) >= 100 && green(c) >= 100 && blue(c) >= 100; });
}

u32 differing(const harness_picture_t& a, const harness_picture_t& b) {
  u32 n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += rgb(a.pixels[i]) != rgb(b.pixels[i]);
  return n;
}

class DriveGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drive_test_start(true));
    at_the_cabinet();
  }
};

TEST_F(DriveGl, TheTitleShowsItsBackdropLogoAndPressStart) {
  arcade_drive_init();
  drive_test_set_clock(0.1);  // the blink wave at 97: "PRESS START!" shows
  harness_ticks(5);
  harness_picture_t shown = picture_after();
  harness_picture_dump(shown, "drive_title");
  ASSERT_GT(shown.width, 0);
  EXPECT_EQ(rgb(shown.at_game(20.5f, 120.5f)), rgb(0xff4f0300)) << "the dark blue backdrop";
  EXPECT_GT(count_colour(shown, 0xffffffff, 180, 186, 300, 200), 40u) << "PRESS START! in white";
  EXPECT_GT(count_colour(shown, 0xff00ff00, 200, 18, 280, 40), 20u) << "the high score in green";
  EXPECT_GT(count_colour(shown, 0xffffffff, 190, 100, 310, 140), 100u) << "the logo's frame";

  drive_test_set_clock(0.35);  // the wave at 2: hidden
  harness_picture_t hidden = picture_after();
  EXPECT_EQ(count_colour(hidden, 0xffffffff, 180, 186, 300, 200), 0u);
  EXPECT_EQ(picture_after().pixels, hidden.pixels) << "the same tick draws the same picture";
}

// The race from a fixed start: rolled in and the wipe opened, then `ticks_after_start`
// ticks accelerating, bombing the road ahead once.
void race_to(u32 ticks_after_start) {
  arcade_drive_init();
  drive_controls_t press;
  press.jump_press = true;
  harness_ticks(11);
  s_slot = drive_slot(press);
  harness_ticks(1);
  s_slot = drive_slot({});
  for (u32 i = 0; i < 400 && (!s_drive.started || s_drive.wipe_active); ++i) harness_ticks(1);
  for (u32 i = 0; i < ticks_after_start; ++i) {
    drive_controls_t c;
    c.up = true;
    c.attack_press = i == 5;
    s_slot = drive_slot(c);
    harness_ticks(1);
  }
}

TEST_F(DriveGl, TheRaceShowsRoadCarsACraterAndTheHud) {
  drive_test_set_clock(0.1);
  race_to(40);
  // A car ahead and one behind, on the road.
  s_drive_cars[0] = drive_car_t{290, 0, 120, 0, 2, 0, 1, 1, 0, 0};
  s_drive_cars[1] = drive_car_t{260, 0, 180, 3, 2, 0, 1, 1, 0, 0};
  harness_picture_t race = picture_after();
  harness_picture_dump(race, "drive_race");
  ASSERT_GT(race.width, 0);
  EXPECT_GT(count_colour(race, 0xff464646, 150, 60, 330, 200), 500u) << "the grey road surface";
  EXPECT_GT(count_colour(race, 0xff2828c8, 275, 100, 305, 140), 60u) << "the red car ahead";
  EXPECT_GT(count_colour(race, 0xffb4b428, 245, 165, 275, 200), 60u) << "the teal car behind it";
  EXPECT_GT(count_colour(race, 0xff1e2832, 150, 40, 330, 260), 20u) << "a crater";
  EXPECT_GT(count_colour(race, 0xff00ffff, 20, 20, 60, 45), 40u) << "the clock and its tag in yellow";
  EXPECT_GT(count_colour(race, 0xff00ff00, 400, 20, 460, 45), 40u) << "the score and its tag in green";
  EXPECT_GT(count_colour(race, 0xffffb300, 200, 30, 220, 36), 60u) << "the stage tag";
  EXPECT_GT(count_colour(race, 0xffffffff, 374, 38, 458, 46), 100u) << "the car meter";
}

TEST_F(DriveGl, ANightStageDarkensAllButTheHeadlightCone) {
  drive_test_set_clock(0.1);
  race_to(20);
  harness_picture_t day = picture_after();
  s_drive.stage = 3;
  s_drive.night_level = 400;  // the overlay at its darkest, 208
  harness_picture_t night = picture_after();
  harness_picture_dump(night, "drive_night");
  ASSERT_GT(night.width, 0);
  u32 x = (u32)s_drive_player.x;
  // Beside the road: the scenery is dimmed to under a fifth; in the cone it is lit.
  u32 side = night.at_game(20.5f, 120.5f), side_day = day.at_game(20.5f, 120.5f);
  EXPECT_LT((side >> 8 & 0xff) * 4, (side_day >> 8 & 0xff)) << std::hex << side << " " << side_day;
  EXPECT_GT(count_colour(night, 0xff464646, (i32)x - 20, 120, (i32)x + 20, 180), 300u) << "the lit road ahead";
  EXPECT_GT(count_colour(night, 0xff00ffff, 20, 20, 60, 45), 40u) << "the HUD stays above the night";
}

TEST_F(DriveGl, TheGameOverShowsANewHighScore) {
  drive_test_set_clock(0.1);
  race_to(10);
  s_drive.time_left = 1;
  s_drive.score = 1234.0f;
  for (u32 i = 0; i < 20; ++i) harness_ticks(1);
  ASSERT_EQ(s_drive.phase, DRIVE_PHASE_GAME_OVER);
  harness_picture_t over = picture_after();
  harness_picture_dump(over, "drive_game_over");
  ASSERT_GT(over.width, 0);
  EXPECT_EQ(s_drive.high_score, 1230);
  EXPECT_GT(count_colour(over, 0xff0000ff, 190, 140, 290, 170), 60u) << "GAME OVER in red";
  EXPECT_GT(count_bright(over, 190, 165, 290, 190), 60u) << "NEW HI SCORE! and the score, in a shifting colour";
  harness_picture_t again = picture_after();
  EXPECT_EQ(differing(over, again), 0u) << "a steady screen at a fixed clock";
}

}  // namespace
