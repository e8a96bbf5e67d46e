// The speed-run menu of mode 13: the record it shows, its silent cursor, the
// keys it takes, starting a run in the fourth slot and the erase prompt, and
// its upper-case title cut on whole characters.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "audio/audio.h"
#include "harness.h"
#include "hud/hud.h"
#include "input/input.h"
#include "menus/menus.h"
#include "menus/popup.h"
#include "menus/speed_run_menu.h"
#include "mixer/mixer.h"
#include "opt/locale/locale.h"
#include "save/goals.h"
#include "save/settings.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

// Drives the speed-run menu with simulated keys and reads the menu, game, popup and settings state
// directly. Setup waits out the startup transition, erases the record and cuts to the menu, so a
// test begins with no record and a menu that already takes input. From there the tests either
// press keys a tick at a time and look at the cursor, transition or popup, or call the record and
// title text functions on local buffers.
class SpeedRunMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    speedrun_erase(1);
    game_set_mode(GAME_MODE_SPEED_RUN_MENU, 0, TRANSITION_INSTANT, 0);
    harness_ticks(6);  // the first updates ignore input
    ASSERT_TRUE(s_speed_run_menu.active);
  }
  static void press(std::initializer_list<u32> keys) {
    for (u32 k : keys) harness_key(k, true);
    harness_ticks(1);
    for (u32 k : keys) harness_key(k, false);
    harness_ticks(1);
  }
  static u32 voices_started_by(u32 key) {
    const u32 before = s_audio->engine->get_voice_count();
    harness_key(key, true);
    harness_ticks(1);
    harness_key(key, false);
    // The count is taken before the second tick, so it covers the pressing tick alone. That second
    // tick runs with the key up, which makes the next call a fresh press.
    const u32 started = s_audio->engine->get_voice_count() - before;
    harness_ticks(1);
    return started;
  }
};

TEST_F(SpeedRunMenu, TheRecordAndItsAbsence) {
  char time[32], difficulty[64], hero[64];
  // One size serves all three buffers, so it has to be that of the smallest, the 32 bytes of
  // `time`.
  speed_run_record_texts(time, difficulty, hero, sizeof time);
  EXPECT_STREQ(time, "N/A");
  EXPECT_STREQ(difficulty, "N/A");
  EXPECT_STREQ(hero, locale_get("str_na"));

  // At 60 ticks a second, 5432 ticks are 90.53 seconds, shown as 1:30.5.
  speedrun_record_total(5432);
  speedrun_record_run(2, 1);
  speed_run_record_texts(time, difficulty, hero, sizeof time);
  EXPECT_STREQ(time, "1:30.5");
  EXPECT_STREQ(difficulty, locale_get("str_difficulty_hard"));
  EXPECT_STREQ(hero, locale_get("str_blue"));
}

TEST_F(SpeedRunMenu, TheCursorMovesSilentlyAndSpaceIsRefused) {
  EXPECT_EQ(voices_started_by(INPUT_KEY_DOWN), 0u);
  EXPECT_EQ(s_speed_run_menu.cursor, 1);
  EXPECT_EQ(voices_started_by(INPUT_KEY_DOWN), 0u);
  EXPECT_EQ(s_speed_run_menu.cursor, 1) << "no wrap";
  EXPECT_EQ(voices_started_by(INPUT_KEY_UP), 0u);
  EXPECT_EQ(s_speed_run_menu.cursor, 0);
  press({INPUT_KEY_SPACE});
  EXPECT_FALSE(s_game.transition_active) << "Space does not start";
  press({INPUT_KEY_LEFT_ALT, INPUT_KEY_ENTER});
  EXPECT_FALSE(s_game.transition_active) << "nor Enter with Alt";
}

TEST_F(SpeedRunMenu, StartErasesTheFourthSlotAndStartsTheVehicleLevel) {
  json_ref_t slot = settings_slot_make(3);
  // Progress is planted in the slot (index 3, counted from 0) so that the 0 read back below proves
  // an erase.
  settings_set_int(slot, "game_progress", 4);
  harness_key(INPUT_KEY_ENTER, true);
  // Only one tick runs, unlike in press(), so the checks see the state the accepting frame itself
  // left.
  harness_ticks(1);
  harness_key(INPUT_KEY_ENTER, false);
  EXPECT_EQ(s_game.save_slot, 3);
  EXPECT_EQ(settings_read_int(json_ref_at_key(settings_slot(3), "game_progress"), -1, -1, 99), 0);
  EXPECT_TRUE(s_hud_speed_run.active);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_VEHICLE);
  EXPECT_EQ(s_game.transition_to_arg, 5);
  EXPECT_EQ(s_game.transition_style, (u32)TRANSITION_FADE);
  EXPECT_EQ(s_game.transition_frames, 30);
}

TEST_F(SpeedRunMenu, EraseAsksFirstAndBackReturnsToTheBonusModes) {
  speedrun_record_total(600);
  press({INPUT_KEY_DOWN});
  press({INPUT_KEY_ENTER});
  ASSERT_TRUE(popup_is_active());
  EXPECT_EQ(s_popup.kind, (u32)POPUP_KIND_SPEED_RUN);
  EXPECT_STREQ(s_popup.text, locale_get("str_prompt_erase_speed_run"));
  // The prompt carries the erase function itself; closing it without an answer must not run it,
  // which the 600 below confirms.
  EXPECT_EQ(s_popup.result, speedrun_erase);
  popup_close();
  EXPECT_EQ(speedrun_get_best_total(), 600) << "nothing erased before the answer";
  press({INPUT_KEY_ESCAPE});
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_BONUS);
}

TEST_F(SpeedRunMenu, TheTitleIsUpperCasedAndCutOnWholeCharacters) {
  char title[128];
  speed_run_title(title, sizeof title, "Speed Run");
  EXPECT_STREQ(title, "SPEED RUN");
  std::string japanese;
  while (japanese.size() < 200) japanese += "\xE3\x82\xB9";  // three-byte katakana
  speed_run_title(title, sizeof title, japanese.c_str());
  // The terminator takes one of the 128 bytes, and 42 x 3 = 126. Filling byte 127 as well would
  // leave a lone first byte of the next character.
  EXPECT_EQ(strlen(title), 126u) << "42 whole characters: the 43rd would end past byte 127";
  EXPECT_EQ(std::string(title), japanese.substr(0, 126));
  speed_run_title(title, sizeof title, "\xC3\xA9t\xC3\xA9 run");
  EXPECT_STREQ(title, "\xC3\xA9T\xC3\xA9 RUN") << "only ASCII letters change";
}

}  // namespace
