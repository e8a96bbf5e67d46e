// The first-person fights as a player sees them on OpenGL: the desert's
// cockpit HUD with two players split (the view washed, the cross flashing)
// and agreed, the pilot's power meter empty and full, and the power sword in
// mid-swing with its blue glow where the fists were.
#include <gtest/gtest.h>

#include <vector>

#include "boss_driver.h"
#include "harness.h"
#include "input/input.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 k_key_c = INPUT_KEY_A + ('c' - 'a');

bool whitish(u32 c) { return red(c) > 235 && green(c) > 235 && blue(c) > 235; }
bool glow_blue(u32 c) { return blue(c) > red(c) + 80 && blue(c) > green(c) + 80; }
bool meter_green(u32 c) { return green(c) > red(c) + 60 && green(c) > blue(c) + 60; }
i32 brightness(const harness_picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1) {
  i64 sum = 0;
  for (i32 y = y0; y < y1; ++y) {
    for (i32 x = x0; x < x1; ++x) {
      const u32 c = p.at_game((f32)x + 0.5f, (f32)y + 0.5f);
      sum += red(c) + green(c) + blue(c);
    }
  }
  return (i32)(sum / ((i64)(x1 - x0) * (y1 - y0)));
}

class FightGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    vehicle_state_init();
    scenery_init();
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD);
  }
  void TearDown() override {
    for (const u32 key : {(u32)INPUT_KEY_LEFT, (u32)INPUT_KEY_RIGHT, k_key_c}) harness_key(key, false);
    for (i32 pad : pads) harness_pad_unplug(pad);
    harness_reset_game();
    vehicle_state_init();
    scenery_init();
    players_reset();
  }
  static void join(i32 slot, i32 device) {
    player_t& p = s_players[slot];
    p.joined = 1;
    p.device = device;
    p.input_active = 1;
    p.lives = 2;
    p.health = 100;
  }
  void enter(i32 level) {
    s_game.rng_state = 0xC0FFEEu;
    game_set_mode(GAME_MODE_VEHICLE, level, TRANSITION_INSTANT, 0);
    harness_ticks(1, true);
    ASSERT_EQ(super_scaler_current_level(), level);
    ss_freeze = 0;
    ss_video_pending = 0;
    ss_go_prompt_state = 0;
    ASSERT_TRUE(boss_driver_start(&boss));
    boss.ahead = 350;
  }
  // One tick as the boss objects and the level run it, drawn.
  void tick() {
    boss_driver_tick(&boss);
    s_mobj[boss.slot].misc2 = -1;
    ss_lane_threat[0] = 10000, ss_lane_threat[1] = 350, ss_lane_threat[2] = 10000;
    harness_ticks(1, true);
  }
  // The picture of one more tick, on a frame whose flashes are lit.
  harness_picture_t picture(const char* name) {
    s_game.frame = 1000;
    boss_driver_tick(&boss);
    s_mobj[boss.slot].misc2 = -1;
    ss_lane_threat[0] = 10000, ss_lane_threat[1] = 350, ss_lane_threat[2] = 10000;
    harness_ticks(1);
    harness_picture_t p = harness_draw_picture();
    harness_picture_dump(p, name);
    return p;
  }
  boss_driver_t boss;
  std::vector<i32> pads;
};

TEST_F(FightGl, TheDesertHudSplitAndAgreed) {
  const i32 pad = harness_pad_plug();
  ASSERT_GE(pad, 0);
  pads.push_back(pad);
  harness_pad(pad, 1u << INPUT_BUTTON_BACK, 0, 0);
  harness_ticks(1);
  harness_pad(pad, 0, 0, 0);
  harness_ticks(1);
  join(1, s_input->pads[pad].activity_slot);
  s_player_count = 2;
  enter(18);
  ASSERT_EQ(ss_player_type, SS_PLAYER_FIRST_PERSON);
  for (i32 k = 0; k < 20; ++k) tick();

  harness_key(INPUT_KEY_LEFT, true);
  harness_pad(pad, 1u << INPUT_BUTTON_DPAD_RIGHT, 0, 0);
  tick();
  const harness_picture_t split = picture("fight_hud_split");
  ASSERT_EQ(ss_fp_commands[0].command, 2);
  ASSERT_EQ(ss_fp_commands[1].command, 3);

  harness_pad(pad, 1u << INPUT_BUTTON_DPAD_LEFT, 0, 0);
  tick();
  tick();
  const harness_picture_t agreed = picture("fight_hud_agreed");
  ASSERT_EQ(ss_dodge_left, 1);

  // The split washes the whole view and flashes the cross over its middle.
  EXPECT_GT(brightness(split, 300, 10, 440, 60), brightness(agreed, 300, 10, 440, 60) + 40);
  const i32 cross_split = harness_picture_count(split, 195, 90, 285, 180, whitish);
  const i32 cross_agreed = harness_picture_count(agreed, 195, 90, 285, 180, whitish);
  EXPECT_GT(cross_split, cross_agreed + 300) << "the cross";
  // The distance bars, the boss close: ten pairs either side of the middle.
  EXPECT_GT(harness_picture_count(agreed, 133, 129, 230, 141, [](u32 c) { return green(c) > 120; }), 200);
}

TEST_F(FightGl, ThePilotsPowerMeterEmptyAndFull) {
  enter(19);
  ASSERT_EQ(ss_player_type, SS_PLAYER_FIRST_PERSON_V2);
  for (i32 k = 0; k < 10; ++k) tick();
  const harness_picture_t empty = picture("fight_power_meter_empty");
  boss.meter = 100;
  tick();
  const harness_picture_t full = picture("fight_power_meter_full");
  EXPECT_LT(harness_picture_count(empty, 454, 95, 460, 168, meter_green), 20);
  EXPECT_GT(harness_picture_count(full, 454, 95, 460, 168, meter_green), 300) << "the fill, up to the top";
  i32 icon = 0;  // pixels of the fist icon's square that changed
  for (i32 y = 184; y < 200; ++y) {
    for (i32 x = 450; x < 466; ++x) {
      const u32 a = empty.at_game((f32)x + 0.5f, (f32)y + 0.5f), b = full.at_game((f32)x + 0.5f, (f32)y + 0.5f);
      icon += (i32)(red(b) + green(b) + blue(b)) > (i32)(red(a) + green(a) + blue(a)) + 60;
    }
  }
  EXPECT_GT(icon, 40) << "the fist icon fades in as the meter fills";
}

TEST_F(FightGl, ThePowerSwordInMidSwing) {
  enter(19);
  boss.state = 1;  // the boss record waits out of the picture: only the sword is looked at
  for (i32 k = 0; k < 10; ++k) tick();
  const harness_picture_t fists = picture("fight_fists");
  boss.sword_phase = 2;
  for (i32 k = 0; k < 40; ++k) tick();  // the aim settles at rest
  harness_key(k_key_c, true);
  tick();
  harness_key(k_key_c, false);
  for (i32 k = 0; k < 12; ++k) tick();
  ASSERT_EQ(ss_sword_step, 2) << "in the swing's long stroke";
  const harness_picture_t swing = picture("fight_sword_swing");
  EXPECT_GT(harness_picture_count(swing, 0, 0, 480, 270, glow_blue), 2000) << "the blade's glow";
  EXPECT_LT(harness_picture_count(fists, 0, 0, 480, 270, glow_blue), 200);
  EXPECT_GT(harness_picture_count(swing, 0, 0, 480, 270, whitish), 800) << "the blade";
}

}  // namespace
