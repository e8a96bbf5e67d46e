// The driving game at its cabinet in the running game: the arcade mode runs it
// from the keyboard of the player at the cabinet, and leaving the mode for the
// hub silences its engine loop.
#include <gtest/gtest.h>

#include "arcade/arcade.h"
#include "arcade/drive.h"
#include "audio/audio.h"
#include "drive_fixture.h"
#include "harness.h"
#include "input/input.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "level/level_ids.h"
#include "state/game_state.h"

namespace {

// What the cabinet's start does for game 0: the slot record of the player,
// the reset, the switch to the arcade mode.
void start_cabinet(player_t* slot) {
  s_arcade_state.active = 1;
  s_arcade_state.quit_prompt = 0;
  s_arcade_state.game = ARCADE_GAME_DRIVE;
  s_arcade_state.context = slot;
  arcade_drive_init();
  game_set_mode(GAME_MODE_ARCADE, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1, true);
}

bool game_started() { return s_drive.started && !s_drive.wipe_active; }

TEST(DriveCabinet, TheKeyboardRacesAndLeavingStopsTheEngine) {
  ASSERT_TRUE(drive_test_start(false));
  game_set_mode(GAME_MODE_BRAWLER, 23, TRANSITION_INSTANT, 0);  // the hub, whose cabinets run their games
  harness_ticks(2, true);
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;  // the hub's player on the keyboard
  s_players[0].joined = 1;
  s_players[0].input_active = 1;
  start_cabinet(&s_players[0]);
  ASSERT_EQ(s_game.mode, GAME_MODE_ARCADE);
  EXPECT_EQ(s_drive.phase, DRIVE_PHASE_TITLE);

  harness_ticks(15, true);
  harness_key(INPUT_KEY_SPACE, true);  // start
  harness_ticks(1, true);
  harness_key(INPUT_KEY_SPACE, false);
  EXPECT_TRUE(s_drive.wipe_active) << "the start press reached the title";
  ASSERT_TRUE(harness_ticks_until(game_started));
  ASSERT_NE(s_drive.engine_voice, 0u);
  EXPECT_FALSE(audio_voice_is_done(s_drive.engine_voice)) << "the engine loop plays";

  harness_key(INPUT_KEY_UP, true);
  harness_ticks(60, true);
  EXPECT_GT(s_drive.speed, 2) << "up accelerates";
  harness_key(INPUT_KEY_UP, false);
  f32 x = s_drive_player.target_x;
  harness_key(INPUT_KEY_LEFT, true);
  harness_ticks(10, true);
  harness_key(INPUT_KEY_LEFT, false);
  EXPECT_LT(s_drive_player.target_x, x) << "left steers";

  u32 engine = s_drive.engine_voice;
  game_set_mode(GAME_MODE_BRAWLER, 0, TRANSITION_INSTANT, 0);  // what the quit prompt's answer does
  harness_ticks(2, true);
  EXPECT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  EXPECT_TRUE(audio_voice_is_done(engine)) << "leaving the cabinet stops the engine loop";
  EXPECT_EQ(s_drive.phase, DRIVE_PHASE_DRIVING) << "and leaves the game as it stood";
}

}  // namespace
