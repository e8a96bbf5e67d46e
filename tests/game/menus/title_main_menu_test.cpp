// The title screen's timeline and accept, the main menu's cursor, choice and
// actions, and the menu input rules they share.
#include <gtest/gtest.h>

#include "audio/audio.h"
#include "harness.h"
#include "input/input.h"
#include "menus/main_menu.h"
#include "menus/menu_input.h"
#include "menus/menus.h"
#include "menus/popup.h"
#include "mixer/mixer.h"
#include "platform/platform.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "state/game_state.h"

namespace {

// Plays the title screen and the main menu tick by tick, checking the state both keep in
// s_main_menu along with the transition fields of s_game. The tests cut straight to a mode, and
// cut_to() already runs one tick, so the frame counts below start from one frame played. Choosing
// a menu item does not act at once: the menu enters its chosen state and a countdown runs before
// the transition starts or the quit flag is set. The input tests rely on the difference between a
// fresh press and a key still held.
class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
  static void cut_to(u32 mode) {
    game_set_mode(mode, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }
  // One tick with `keys` pressed (held from this tick, released after it).
  static void press(std::initializer_list<u32> keys) {
    for (u32 k : keys) harness_key(k, true);
    harness_ticks(1);
    for (u32 k : keys) harness_key(k, false);
  }
  // Voices the mixer started during one pressing tick.
  static u32 voices_started_by(std::initializer_list<u32> keys) {
    const u32 before = s_audio->engine->get_voice_count();
    press(keys);
    return s_audio->engine->get_voice_count() - before;
  }
  // The main menu, idle, with the cursor on `cursor`.
  static void menu_at(i32 cursor) {
    cut_to(GAME_MODE_MAIN_MENU);
    s_main_menu.cursor = cursor;
    // The entrance lasts sixty frames and cut_to() has played one, so these ticks reach the idle
    // state with a frame to spare.
    harness_ticks(60);
    ASSERT_EQ(s_main_menu.state, MAIN_MENU_IDLE);
  }
};

TEST_F(FrontEnd, TheTitleStrikesAtSixFlashesAgainAtTwelveAndAcceptsFromEleven) {
  cut_to(GAME_MODE_TITLE);  // the cut's frame ran the title once: t = -7
  main_menu_t* m = &s_main_menu;
  ASSERT_EQ(m->title_t, -7);
  while (m->title_t < 6) harness_ticks(1);
  // title_t holds the value the next tick will play, as it goes up within the tick. At 6 the
  // strike is therefore still to come and the flash is still 0.
  EXPECT_EQ(m->title_s, 4);
  EXPECT_EQ(m->flash, 0);
  harness_ticks(1);  // t = 6: the strike
  EXPECT_EQ(m->flash, 100) << "200, halved once drawn";
  EXPECT_EQ(m->bump, 50.0f);
  // This is 15 - 10 = 5, exact in floating point, so plain equality is enough.
  EXPECT_EQ(m->spring_b, 0.75f * 20 + (-5 - 5));
  while (m->title_t < 10) harness_ticks(1);
  press({INPUT_KEY_ENTER});  // t = 10: too early
  EXPECT_FALSE(s_game.transition_active);
  EXPECT_EQ(m->title_t, 11);
  harness_ticks(1);  // t = 11, no fresh press
  EXPECT_NE(m->ambient_voice, 0u);
  // Accepting sets ambient_voice to 0, so the id is copied first; without the copy the last check
  // could not ask about this voice.
  const u64 loop = m->ambient_voice;
  harness_ticks(1);  // t = 12: the second flash
  EXPECT_EQ(m->flash, 100);
  press({INPUT_KEY_SPACE});
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_MAIN_MENU);
  EXPECT_EQ(s_game.transition_frames, 30);
  EXPECT_EQ(m->ambient_voice, 0u);
  harness_ticks(1);
  EXPECT_TRUE(voice_finished(loop)) << "the ambient loop stopped";
}

TEST_F(FrontEnd, AltEnterOnTheTitleDoesNotAccept) {
  cut_to(GAME_MODE_TITLE);
  // Thirty ticks from -7 go well past 11, where the title begins to accept, so a refusal here is
  // down to Alt and not to an early press.
  harness_ticks(30);
  harness_key(INPUT_KEY_RIGHT_ALT, true);
  press({INPUT_KEY_ENTER});
  harness_key(INPUT_KEY_RIGHT_ALT, false);
  EXPECT_FALSE(s_game.transition_active);
}

TEST_F(FrontEnd, TheMenuSlidesInAndEasesItsScrollToTheCursor) {
  cut_to(GAME_MODE_TITLE);
  cut_to(GAME_MODE_MAIN_MENU);
  main_menu_t* m = &s_main_menu;
  EXPECT_EQ(m->state, MAIN_MENU_ENTERING);
  EXPECT_FLOAT_EQ(m->scroll, 360.0f) << "400 x 0.9 after the first frame";
  EXPECT_EQ(m->frames, 1);
  harness_ticks(59);
  EXPECT_EQ(m->state, MAIN_MENU_IDLE);
  EXPECT_EQ(m->frames, 0);
  harness_ticks(100);
  // By now 160 frames have played. Easing by 0.9 a frame would still leave about 400 x 0.9^160 =
  // 0.00002, so an exact 0 needs the scroll to settle on its target.
  EXPECT_EQ(m->scroll, 0.0f);
  press({INPUT_KEY_DOWN});
  harness_ticks(1);  // the scroll follows from the next frame
  // The target for item 1 is -12.5, and one frame covers a tenth of the way.
  EXPECT_FLOAT_EQ(m->scroll, -1.25f);
  // Four moves separate the first item from the last, so one move is a quarter.
  EXPECT_FLOAT_EQ(main_menu_cursor_fraction(), 0.25f);
  harness_ticks(200);
  EXPECT_NEAR(m->scroll, -12.5f, 0.01f);
}

TEST_F(FrontEnd, TheCursorStopsAtBothEndsWithoutASound) {
  menu_at(0);
  EXPECT_EQ(voices_started_by({INPUT_KEY_UP}), 0u);
  EXPECT_EQ(s_main_menu.cursor, 0);
  EXPECT_EQ(voices_started_by({INPUT_KEY_DOWN}), 1u);
  EXPECT_EQ(s_main_menu.cursor, 1);
  s_main_menu.cursor = MAIN_MENU_EXIT;
  EXPECT_EQ(voices_started_by({INPUT_KEY_DOWN}), 0u);
  EXPECT_EQ(s_main_menu.cursor, MAIN_MENU_EXIT);
}

TEST_F(FrontEnd, UpAndDownInOneFrameMoveDownThenBack) {
  menu_at(1);
  // Starting at 1 leaves room on both sides, so neither move is lost at an end: 1 to 2 and back to
  // 1, with a sound for each.
  EXPECT_EQ(voices_started_by({INPUT_KEY_DOWN, INPUT_KEY_UP}), 2u);
  EXPECT_EQ(s_main_menu.cursor, 1);
}

TEST_F(FrontEnd, AHeldKeyMovesOnce) {
  menu_at(0);
  harness_key(INPUT_KEY_DOWN, true);
  // If a held key repeated, forty ticks would carry the cursor past 1.
  harness_ticks(40);
  harness_key(INPUT_KEY_DOWN, false);
  EXPECT_EQ(s_main_menu.cursor, 1);
}

// Each condition that holds the menu's input back: the keys are pressed and nothing moves.
TEST_F(FrontEnd, InputIsHeldBackByTheWindowATransitionAndAlt) {
  struct row_t {
    const char* name;
    // A plain function pointer is enough because the lambdas in the rows capture nothing.
    void (*set)(bool on);
  };
  const row_t rows[] = {
      {"the window behind", [](bool on) { harness_window_in_front(!on); }},
      {"a transition", [](bool on) {
         // A long fade from the menu to itself, still far from its swap.
         s_game.transition_active = on ? 1 : 0;
         s_game.transition_style = TRANSITION_FADE;
         s_game.transition_frames = on ? 1000 : 0;
         s_game.transition_frame = 0;
         s_game.transition_from_mode = s_game.transition_to_mode = GAME_MODE_MAIN_MENU;
       }},
      {"left Alt", [](bool on) { harness_key(INPUT_KEY_LEFT_ALT, on); }},
      {"right Alt", [](bool on) { harness_key(INPUT_KEY_RIGHT_ALT, on); }},
  };
  menu_at(1);
  for (const row_t& row : rows) {
    row.set(true);
    // The condition is in force for a whole tick before the keys go down, so the row tests a
    // standing hold and not one that arrives with the press.
    harness_ticks(1);
    u32 voices = voices_started_by({INPUT_KEY_DOWN, INPUT_KEY_ENTER});
    EXPECT_EQ(s_main_menu.cursor, 1) << row.name;
    EXPECT_EQ(s_main_menu.state, MAIN_MENU_IDLE) << row.name;
    EXPECT_EQ(voices, 0u) << row.name;
    row.set(false);
    harness_ticks(1);
  }
}

// The screens' common gate: the window in front, no transition, no popup.
TEST_F(FrontEnd, TheCommonGateHoldsBackForTheWindowATransitionAndAPopup) {
  cut_to(GAME_MODE_MAIN_MENU);
  EXPECT_TRUE(menu_input_allowed());
  struct row_t {
    const char* name;
    void (*set)(bool on);
  };
  const row_t rows[] = {
      {"the window behind", [](bool on) { harness_window_in_front(!on); }},
      {"a transition", [](bool on) { s_game.transition_active = on ? 1 : 0; }},
      {"an open popup", [](bool on) {
         if (!on) return popup_close();
         popup_params_t p = {nullptr, "?", nullptr, 5, -1, POPUP_KIND_SAVE_SLOTS, 0, 0, 0};
         popup_open(&p);
       }},
  };
  for (const row_t& row : rows) {
    row.set(true);
    // The gate is asked directly and no tick runs while a row is on, so the bare transition flag
    // is enough and nothing advances it.
    EXPECT_FALSE(menu_input_allowed()) << row.name;
    row.set(false);
    EXPECT_TRUE(menu_input_allowed()) << row.name;
  }
}

TEST_F(FrontEnd, AcceptInTheFrameOfAMoveActsOnTheNewItemAfterFifteenFrames) {
  menu_at(1);
  press({INPUT_KEY_DOWN, INPUT_KEY_ENTER});
  main_menu_t* m = &s_main_menu;
  EXPECT_EQ(m->cursor, MAIN_MENU_BONUS);
  EXPECT_EQ(m->state, MAIN_MENU_CHOSEN);
  EXPECT_EQ(m->chooser, MENU_DEVICE_KEYBOARD);
  press({INPUT_KEY_UP});  // ignored while the countdown runs
  press({INPUT_KEY_ENTER});
  EXPECT_EQ(m->cursor, MAIN_MENU_BONUS);
  // The two ignored presses took a tick each, so these twelve make fourteen since the choice, one
  // short of the action.
  harness_ticks(12);
  EXPECT_FALSE(s_game.transition_active);
  harness_ticks(1);  // the fifteenth frame after the choice
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_BONUS);
  EXPECT_EQ(s_game.transition_frames, 30);
}

TEST_F(FrontEnd, ExitSetsTheQuitFlag) {
  cut_to(GAME_MODE_MAIN_MENU);
  // There is no wait for the idle state: the four moves and the Enter fall within the first ten
  // frames, so the menu must take input while it is still sliding in.
  for (i32 i = 0; i < 4; ++i) {
    press({INPUT_KEY_DOWN});
    harness_ticks(1);  // released, so that the next press is one
  }
  press({INPUT_KEY_ENTER});
  EXPECT_EQ(s_main_menu.cursor, MAIN_MENU_EXIT);
  harness_ticks(14);
  EXPECT_EQ(s_platform.quit, 0);
  harness_ticks(1);
  EXPECT_EQ(s_platform.quit, 1);
  // s_platform is global, so the flag is put back and not left set for what runs next in the
  // process.
  s_platform.quit = 0;
}

TEST_F(FrontEnd, TheGreenPortraitShowsOnlyWithSixHeroes) {
  bool green = false;
  s_game.num_unlocked_vigilors = 5;
  // One cut could miss a wrongly offered portrait 8, so the menu is entered eighteen times. The
  // second loop needs the portrait just once and stops when it appears.
  for (i32 i = 0; i < 18; ++i) {
    cut_to(GAME_MODE_MAIN_MENU);
    EXPECT_LT(s_main_menu.portrait, 8);
  }
  s_game.num_unlocked_vigilors = 6;
  for (i32 i = 0; i < 18 && !green; ++i) {
    cut_to(GAME_MODE_MAIN_MENU);
    green = s_main_menu.portrait == 8;
  }
  EXPECT_TRUE(green);
}

}  // namespace
