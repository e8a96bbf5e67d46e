// The vehicle mode's sounds through the real mixer: the loop channels, the
// debris sound's fade with distance, and the three ways out of a vehicle
// level that stop and empty the mode's voice table.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "cutscene/cutscene.h"
#include "harness.h"
#include "menus/menus.h"
#include "menus/pause_menu.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"

namespace {

const char* const k_engine = "sfx_motorcycle_engine_loop";

class VehicleSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    vehicle_state_init();
  }
  void TearDown() override { super_scaler_loop_sounds_stop(); }
};

// The debris sound of an object at track position y, camera 0 at 5000, as a level in dB.
f32 debris_db(f32 y) {
  mobj_t rock = {};
  rock.y = y;
  ss_play_debris_sound(&rock);
  EXPECT_TRUE(sound_is_playing(ss_loop_voices[SS_SHOT_VOICE]));
  return 20.0f * log10f(voice_get_volume(ss_loop_voices[SS_SHOT_VOICE]));
}

TEST_F(VehicleSounds, NineLoopChannelsAndTheTenthRequestRefused) {
  for (i32 i = 0; i < 9; ++i) {
    const i32 channel = ss_sound_loop_channel(k_engine);
    ASSERT_EQ(channel, SS_LOOP_CHANNEL_FIRST + i);
    EXPECT_TRUE(sound_is_playing(ss_loop_voices[channel]));
  }
  EXPECT_EQ(ss_sound_loop_channel(k_engine), -1) << "the tenth";

  // The owner gives a channel back; only a sound that starts takes it.
  sound_stop(ss_loop_voices[24]);
  ss_loop_voices[24] = 0;
  EXPECT_EQ(ss_sound_loop_channel(nullptr), -1);
  EXPECT_EQ(ss_loop_voices[24], 0u);
  EXPECT_EQ(ss_sound_loop_channel("sfx_no_such_sound"), -1);
  EXPECT_EQ(ss_loop_voices[24], 0u);
  EXPECT_EQ(ss_sound_loop_channel(k_engine), 24);
  for (i32 i = 0; i < LOOP_VOICE_COUNT; ++i) {
    if (i < SS_LOOP_CHANNEL_FIRST || i > SS_LOOP_CHANNEL_LAST) {
      EXPECT_EQ(ss_loop_voices[i], 0u) << i;
    }
  }
}

TEST_F(VehicleSounds, DebrisFadesOverTwoThousandUnitsAheadOfTheCamera) {
  s_mcam[0].y = 5000;
  EXPECT_NEAR(debris_db(5000 - 160 - 1000), 20 * log10(0.4), 0.01) << "1000 ahead: about -8 dB";
  EXPECT_NEAR(debris_db(5000 - 160 - 1500), 20 * log10(0.2), 0.01);
  EXPECT_NEAR(debris_db(4950), 20 * log10(0.8), 0.01) << "level with the camera: full";
  EXPECT_NEAR(debris_db(5000 - 160 - 5000), -96, 0.01) << "beyond the fade: held at -96 dB";
  EXPECT_NEAR(debris_db(5000 - 160 - 2000), -96, 0.01) << "silence is -96 dB, not minus infinity";

  // Camera 1 decides what lies behind; camera 0 still measures the distance.
  ss_active_cam_index = 1;
  s_mcam[1].y = 3000;
  EXPECT_NEAR(debris_db(5000 - 160 - 1500), 20 * log10(0.8), 0.01);

  // Each new one replaces the shot voice.
  const u64 before = ss_loop_voices[SS_SHOT_VOICE];
  debris_db(0);
  EXPECT_NE(ss_loop_voices[SS_SHOT_VOICE], before);
  EXPECT_FALSE(sound_is_playing(before));
}

// Three loops and the shot voice of a running vehicle level.
void start_vehicle_voices() {
  game_set_mode(GAME_MODE_VEHICLE, 12, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(s_game.mode, (u32)GAME_MODE_VEHICLE);
  for (i32 i = 0; i < 3; ++i) ASSERT_GE(ss_sound_loop_channel(k_engine), 0);
  mobj_t rock = {};
  ss_play_debris_sound(&rock);
  ASSERT_TRUE(sound_is_playing(ss_loop_voices[SS_SHOT_VOICE]));
}

void expect_voices_stopped_and_empty(const u64 (&voices)[LOOP_VOICE_COUNT]) {
  for (i32 i = 0; i < LOOP_VOICE_COUNT; ++i) {
    EXPECT_EQ(ss_loop_voices[i], 0u) << i;
    if (voices[i]) {
      EXPECT_FALSE(sound_is_playing(voices[i])) << i;
    }
  }
}

TEST_F(VehicleSounds, QuittingFromThePauseMenuStopsTheModesVoices) {
  players_reset();
  s_players[0].joined = 1;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_players[0].health = 100;  // a machine without health is destroyed by its first frame
  s_player_count = 1;
  start_vehicle_voices();
  u64 voices[LOOP_VOICE_COUNT];
  memcpy(voices, ss_loop_voices, sizeof voices);

  pause_menu_open(0);
  player_t& p = s_players[0];
  for (i32 n = 0; n < 100 && s_pause_menu.cursor != (i32)PAUSE_ITEM_LEAVE_OR_QUIT; ++n) {
    p.pressed[PLAYER_ACTION_DOWN] = s_pause_menu.settle_ticks >= (i32)PAUSE_SETTLE_TICKS;
    pause_menu_update();
    p.pressed[PLAYER_ACTION_DOWN] = 0;
  }
  ASSERT_EQ(s_pause_menu.cursor, (i32)PAUSE_ITEM_LEAVE_OR_QUIT);
  p.accept_pressed = 1;
  pause_menu_update();
  p.accept_pressed = 0;
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_MAIN_MENU);
  expect_voices_stopped_and_empty(voices);
}

TEST_F(VehicleSounds, TheGameOverAfterTheLastContinueStopsTheModesVoices) {
  players_reset();
  s_players[0].joined = 1;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_players[0].health = 100;  // a machine without health is destroyed by its first frame
  s_player_count = 1;
  start_vehicle_voices();
  u64 voices[LOOP_VOICE_COUNT];
  memcpy(voices, ss_loop_voices, sizeof voices);

  s_game.continues = 0;
  s_players[0].out = 1;
  continue_screen_update();
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_GAME_OVER);
  expect_voices_stopped_and_empty(voices);
}

TEST_F(VehicleSounds, ACutsceneLoadingTheMainMenuStopsTheModesVoices) {
  start_vehicle_voices();
  u64 voices[LOOP_VOICE_COUNT];
  memcpy(voices, ss_loop_voices, sizeof voices);

  cutscene_start("cs_load_main_menu", nullptr);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_MAIN_MENU; }));
  expect_voices_stopped_and_empty(voices);
}

}  // namespace
