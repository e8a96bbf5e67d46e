// The colossar's walk, the hero on foot and the cockpit view as a player
// sees them on OpenGL: the robot walking away up the playground with its legs
// swinging, the hero turning both ways and in mid-jump over its shadow on the
// forest level, and the cockpit with its five pilots and the two fists.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "boss_driver.h"
#include "harness.h"
#include "input/input.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

bool near(u32 c, i32 r, i32 g, i32 b, i32 tolerance) {
  const i32 dr = (i32)red(c) - r, dg = (i32)green(c) - g, db = (i32)blue(c) - b;
  return dr * dr + dg * dg + db * db <= tolerance * tolerance;
}
bool steel(u32 c) { return near(c, 150, 160, 175, 30) || near(c, 70, 75, 90, 25); }
bool shirt(u32 c) { return near(c, 220, 60, 50, 40); }

class ColossarGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    vehicle_state_init();
    scenery_init();
    players_reset();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_players[0].input_active = 1;
    s_players[0].lives = 2;
    s_players[0].health = 100;
  }
  void TearDown() override {
    for (const u32 key : {(u32)INPUT_KEY_UP, (u32)INPUT_KEY_LEFT, (u32)INPUT_KEY_RIGHT}) harness_key(key, false);
    harness_reset_game();
    vehicle_state_init();
    scenery_init();
    players_reset();
  }
  static void enter(i32 level, i32 type) {
    s_game.rng_state = 0xC0FFEEu;
    game_set_mode(GAME_MODE_VEHICLE, level, TRANSITION_INSTANT, 0);
    harness_ticks(1, true);
    ASSERT_EQ(super_scaler_current_level(), level);
    ss_freeze = 0;
    ss_video_pending = 0;
    ss_go_prompt_state = 0;  // the start prompt's hold is over
    ss_player_type = type;
  }
  // `n` ticks drawn as they go, then one more whose picture is taken.
  static harness_picture_t picture_after(u32 n, const char* name) {
    harness_ticks(n, true);
    harness_ticks(1);
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, name);
    return p;
  }
};

TEST_F(ColossarGl, TheRobotWalksAwayUpThePlaygroundSwingingItsLegs) {
  enter(20, SS_PLAYER_COLOSSAR);
  harness_key(INPUT_KEY_UP, true);
  harness_picture_t planted = picture_after(20, "colossar_walk_left_foot");
  const u32 planted_count = ss_step_counter;
  ASSERT_EQ(planted.width, 960);
  harness_picture_t lifted = picture_after(29, "colossar_walk_left_lifted");
  EXPECT_GT(ss_step_counter, planted_count + 20);
  const i32 robot = harness_picture_count(planted, 0, 0, 480, 270, steel);
  EXPECT_GT(robot, 480 * 270 / 20) << "the robot stands large in front of the camera";
  i32 differing = 0;
  for (i32 y = 0; y < 270; y += 2) {
    for (i32 x = 0; x < 480; x += 2) {
      differing += steel(planted.at_game((f32)x, (f32)y)) != steel(lifted.at_game((f32)x, (f32)y));
    }
  }
  EXPECT_GT(differing, 240 * 135 / 50) << "another frame of the walk";
}

// The hero's shirt on either side of where vehicle 0 stands on the screen,
// within the hero's size there.
struct sides_t {
  i32 left, right;
  f32 top;  // the highest shirt row
};
sides_t shirt_sides(const harness_picture_t& p) {
  const mcam_projection_t at = mcam_project(mcam_active_index(), s_trovak[0].x, s_trovak[0].y, 0, 0);
  const f32 reach = 153 * at.scale / 2;
  sides_t s = {0, 0, 270};
  for (f32 y = 45; y < 270; y += 1) {  // below the HUD
    for (f32 x = at.sx - reach; x < at.sx + reach; x += 1) {
      if (x < 0 || x >= 480 || !shirt(p.at_game(x, y))) continue;
      (x < at.sx ? s.left : s.right) += 1;
      if (y < s.top) s.top = y;
    }
  }
  return s;
}

TEST_F(ColossarGl, TheHeroTurnsBothWaysAndJumpsOverItsShadow) {
  enter(0, SS_PLAYER_VIGILOR);
  harness_key(INPUT_KEY_RIGHT, true);
  const sides_t right = shirt_sides(picture_after(6, "hero_turning_right"));
  harness_key(INPUT_KEY_RIGHT, false);
  harness_key(INPUT_KEY_LEFT, true);
  const sides_t left = shirt_sides(picture_after(6, "hero_turning_left"));
  harness_key(INPUT_KEY_LEFT, false);
  const sides_t running = shirt_sides(picture_after(6, "hero_running"));
  harness_key(INPUT_KEY_SPACE, true);
  const sides_t jumping = shirt_sides(picture_after(8, "hero_jumping"));
  harness_key(INPUT_KEY_SPACE, false);
  EXPECT_LT(s_trovak[0].z, -20.0f) << "in the air";
  for (const sides_t& s : {right, left, running, jumping}) EXPECT_GT(s.left + s.right, 40) << "the hero in view";
  EXPECT_GT(right.right, right.left) << "leaning into the right turn";
  EXPECT_GT(left.left, left.right) << "and into the left one";
  EXPECT_LT(jumping.top, running.top - 10) << "the jump lifts the hero";
}

// The pure view in the fight's desert: the cockpit's frame with the five
// pilots in their hero colours side by side (the fists are lowered out of
// this view).
TEST_F(ColossarGl, TheCockpitWithItsPilots) {
  enter(18, SS_PLAYER_COCKPIT);
  boss_driver_t boss;
  ASSERT_TRUE(boss_driver_start(&boss));
  for (u32 t = 0; t < 10; ++t) {
    boss_driver_tick(&boss);
    harness_ticks(1, true);
  }
  boss_driver_tick(&boss);
  const harness_picture_t p = picture_after(0, "cockpit_pilots");
  ASSERT_EQ(p.width, 960);
  // Each pilot's hue, told apart from the sky, the sand and the frame.
  const struct {
    const char* name;
    bool (*is)(u32 c);
  } pilots[] = {
      {"red", [](u32 c) { return red(c) > green(c) + 80 && red(c) > blue(c) + 80; }},
      {"blue", [](u32 c) { return blue(c) > red(c) + 80 && blue(c) > green(c) + 80; }},
      {"pink", [](u32 c) { return red(c) > green(c) + 80 && blue(c) > green(c) + 80; }},
      {"yellow", [](u32 c) { return red(c) > blue(c) + 70 && green(c) > blue(c) + 70; }},
  };
  f32 last_x = -1;
  for (const auto& pilot : pilots) {
    i32 n = 0;
    f32 sum_x = 0;
    for (i32 y = 60; y < 230; ++y) {
      for (i32 x = 0; x < 480; ++x) {
        if (pilot.is(p.at_game((f32)x, (f32)y))) ++n, sum_x += (f32)x;
      }
    }
    EXPECT_GT(n, 400) << pilot.name;
    const f32 mean_x = n ? sum_x / (f32)n : 0;
    EXPECT_GT(mean_x, last_x) << pilot.name << " in its seat, red on the left to yellow on the right";
    last_x = mean_x;
  }
}

// The fight's view on the desert: the two fists at rest either side, mirror
// images of each other, with their knuckle plates.
TEST_F(ColossarGl, TheFightsFistsEitherSide) {
  enter(18, SS_PLAYER_FIRST_PERSON);
  boss_driver_t boss;
  boss.state = 1;  // the cockpit fight's boss waiting for the colossar's intro: it leaves the view alone
  ASSERT_TRUE(boss_driver_start(&boss));
  for (u32 t = 0; t < 10; ++t) {
    boss_driver_tick(&boss);
    harness_ticks(1, true);
  }
  boss_driver_tick(&boss);
  const harness_picture_t p = picture_after(0, "cockpit_fists");
  const auto plate = [](u32 c) { return red(c) > 200 && green(c) > 180 && blue(c) < 100; };
  const auto fist = [](u32 c) { return near(c, 150, 160, 175, 25); };
  const i32 left = harness_picture_count(p, 0, 100, 240, 270, fist);
  const i32 right = harness_picture_count(p, 240, 100, 480, 270, fist);
  EXPECT_GT(left, 1000) << "the left fist";
  EXPECT_GT(right, 1000) << "the right fist";
  EXPECT_LT(abs(left - right), left / 10) << "mirror images";
  EXPECT_GT(harness_picture_count(p, 0, 100, 120, 270, plate), 1000) << "the left plate, outside";
  EXPECT_GT(harness_picture_count(p, 360, 100, 480, 270, plate), 1000) << "the right plate";
  EXPECT_EQ(harness_picture_count(p, 160, 100, 320, 270, plate), 0) << "nothing in the middle";
}

}  // namespace
