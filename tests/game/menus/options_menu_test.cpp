// The options menu as mode 11 and over a paused stage: the live values it
// opens with, the rows it hides, the cursor, the held-direction repeat, the
// keys it refuses, what each change stores, and the language selection by index.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "asset_writers/locale_writer.h"
#include "audio/audio.h"
#include "harness.h"
#include "hud/action_glyphs.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "menus/language.h"
#include "menus/menus.h"
#include "menus/move_list.h"
#include "menus/options_menu.h"
#include "menus/pause_menu.h"
#include "menus/save_slots.h"
#include "mixer/mixer.h"
#include "online/netplay.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "save/settings.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

// Drives the menu with simulated keys and whole ticks, then compares up to three views of a
// setting: the value of its menu item, the live s_ variable, and the number read back by key from
// the settings document. Live settings are written before the menu opens, because the items take
// their values at that point. The menu ignores input for its first updates, so a test lets
// OPTIONS_SETTLE_UPDATES pass before it steers. The language tests run on a locale table built in
// memory, which is swapped in before each test and taken out after it.
i32 doc_int(const char* key) { return settings_read_int(json_ref_at_key(settings_root(), key), -99, -99, 99); }

class OptionsMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    // The tests start mode changes of their own and read the transition fields, so the transition
    // from startup has to be over first.
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
  }

  // Mode 11 entered at once; its entry opens the menu for every device.
  static void enter_options() {
    game_set_mode(GAME_MODE_OPTIONS, 0, TRANSITION_INSTANT, 0);
    // The mode and the open menu are checked after this tick. A failed ASSERT below ends this
    // helper, not the test that called it.
    harness_ticks(1);
    ASSERT_EQ(s_game.mode, (u32)GAME_MODE_OPTIONS);
    ASSERT_TRUE(s_options_menu.open);
  }
  // Opens again and lets the menu pass the updates that ignore input.
  static void open_settled(i32 player) {
    // Waits on the menu's own counter instead of a fixed number of ticks, so it stops as soon as
    // open_frames reaches OPTIONS_SETTLE_UPDATES.
    options_menu_open(true, player);
    while (s_options_menu.open_frames < OPTIONS_SETTLE_UPDATES) harness_ticks(1);
  }
  // One tick with `keys` held, then one with them released.
  static void press(std::initializer_list<u32> keys) {
    for (u32 k : keys) harness_key(k, true);
    harness_ticks(1);
    // The released tick ends the hold: two presses in a row count as two steps, and the repeat,
    // which needs 32 updates of holding, does not start.
    for (u32 k : keys) harness_key(k, false);
    harness_ticks(1);
  }
  // Moves down and not up, so it presses nothing when the cursor is at `item` or past it. It
  // compares item indices, so hidden rows on the way do not matter.
  static void select(i32 item) {
    while (s_options_menu.selected < item) press({INPUT_KEY_DOWN});
  }
  static u32 voices_started_by(std::initializer_list<u32> keys) {
    const u32 before = s_audio->engine->get_voice_count();
    for (u32 k : keys) harness_key(k, true);
    harness_ticks(1);
    for (u32 k : keys) harness_key(k, false);
    // Taken before the release tick, so a sound started by letting go is not counted.
    const u32 started = s_audio->engine->get_voice_count() - before;
    harness_ticks(1);
    return started;
  }
  // Adding the flags counts the rows because `visible` holds 0 or 1.
  static i32 visible_rows() {
    i32 n = 0;
    for (const options_item_t& item : s_options_menu.items) n += item.visible;
    return n;
  }
};

TEST_F(OptionsMenu, OpensWithTheLiveSettingsAndHidesTheWindowRowInFullScreen) {
  s_music_setting = 4;
  s_rumble_setting = 0;
  s_crt_setting = 3;
  s_fullscreen = 1;
  s_window_scale = 3;
  enter_options();
  // Points into the menu itself, so the checks after the key presses below read the current items
  // and not a copy from the opening.
  const options_item_t* items = s_options_menu.items;
  EXPECT_EQ(items[OPTIONS_MUSIC].value, 4);
  EXPECT_EQ(items[OPTIONS_RUMBLE].value, 0);
  EXPECT_EQ(items[OPTIONS_SCANLINES].value, 3);
  EXPECT_STREQ(items[OPTIONS_SCANLINES].values[3], "720p");
  EXPECT_EQ(items[OPTIONS_FULL_SCREEN].value, 1);
  // The scale counts from 1 and the item's value from 0: scale 3 opens as value 2, whose text is
  // three times 480x270.
  EXPECT_EQ(items[OPTIONS_WINDOW_SIZE].value, 2);
  EXPECT_STREQ(items[OPTIONS_WINDOW_SIZE].values[2], "1440x810");
  EXPECT_FALSE(items[OPTIONS_WINDOW_SIZE].visible);
  EXPECT_EQ(visible_rows(), 8);
  EXPECT_STREQ(items[OPTIONS_MUSIC].label, (std::string(locale_get("str_music")) + ": ").c_str());
  EXPECT_STREQ(items[OPTIONS_CREDITS].label, locale_get("str_options_credits")) << "no colon on the actions";
  EXPECT_EQ(items[OPTIONS_CREDITS].count, 1);

  // Full screen off: the window row appears below it, the cursor stays put.
  harness_ticks(OPTIONS_SETTLE_UPDATES);
  select(OPTIONS_FULL_SCREEN);
  EXPECT_EQ(s_options_menu.row, 4);
  press({INPUT_KEY_ENTER});
  EXPECT_EQ(s_fullscreen, 0);
  // The toggle was the one thing pressed, yet the window scale is in the document as well.
  EXPECT_EQ(doc_int("window_resolution_scale"), 3);
  EXPECT_TRUE(items[OPTIONS_WINDOW_SIZE].visible);
  EXPECT_EQ(visible_rows(), 9);
  press({INPUT_KEY_DOWN});
  EXPECT_EQ(s_options_menu.selected, OPTIONS_WINDOW_SIZE);
  // Value 2 goes to 1, so the scale goes from 3 to 2.
  press({INPUT_KEY_LEFT});
  EXPECT_EQ(s_window_scale, 2);
}

// The overlay reset closes the options menu, the move list and the save slots
// at once, and every mode entry runs it.
TEST_F(OptionsMenu, TheOverlayResetClosesEveryOverlay) {
  for (bool by_mode_entry : {false, true}) {
    SCOPED_TRACE(by_mode_entry ? "a mode entry" : "the reset");
    enter_options();
    // Leaves open_frames at OPTIONS_SETTLE_UPDATES or more, so the zero expected after the close
    // shows a real reset.
    open_settled(0);
    press({INPUT_KEY_DOWN});
    move_list_open(0);
    // The save slots are opened by their flag alone, which is enough to have all three overlays up
    // at once.
    s_save_slot_menu.open = 1;
    ASSERT_TRUE(menu_overlays_open());
    if (by_mode_entry) {
      game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
      harness_ticks(1);
    } else {
      // Despite its name this call is the overlay reset: it closes the options menu, the move list
      // and the save slots too.
      online_notice_close();
    }
    EXPECT_FALSE(s_options_menu.open);
    EXPECT_EQ(s_options_menu.selected, 0);
    EXPECT_EQ(s_options_menu.open_frames, 0) << "its counters too";
    EXPECT_FALSE(s_move_list.is_open);
    EXPECT_FALSE(s_save_slot_menu.open);
    EXPECT_FALSE(menu_overlays_open());
  }
}

TEST_F(OptionsMenu, HeldRightStepsTheMusicAt32ThenEvery8AndStopsAtTen) {
  s_music_setting = 0;
  enter_options();
  harness_ticks(OPTIONS_SETTLE_UPDATES);
  std::vector<i32> steps;  // the updates since the press at which the value went up
  harness_key(INPUT_KEY_RIGHT, true);
  i32 last = s_options_menu.items[OPTIONS_MUSIC].value;
  // Ten steps lead from 0 to 10, the last at update 96. Running on to 139 covers the next repeat
  // times, 104 to 136, where a wrap back to 0 would show up as further steps.
  for (i32 t = 0; t < 140; ++t) {
    harness_ticks(1);
    const i32 v = s_options_menu.items[OPTIONS_MUSIC].value;
    // `t` is 0 in the tick of the press, so the entry 0 is the press itself and 32 the first
    // repeat.
    if (v != last) steps.push_back(t);
    last = v;
  }
  harness_key(INPUT_KEY_RIGHT, false);
  const std::vector<i32> expected = {0, 32, 40, 48, 56, 64, 72, 80, 88, 96};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(last, 10) << "no wrap";
  EXPECT_EQ(s_music_setting, 10);
  EXPECT_EQ(doc_int("music_setting"), 10);
  EXPECT_EQ(s_save_countdown > 0, true) << "every change schedules the save";
}

TEST_F(OptionsMenu, KeysThatChangeNothing) {
  // In the middle of the range 0 to 10, so a step in either direction would show.
  s_music_setting = 5;
  s_rumble_setting = 1;
  enter_options();
  // The first six updates ignore input.
  harness_key(INPUT_KEY_DOWN, true);
  harness_ticks(1);
  harness_key(INPUT_KEY_DOWN, false);
  harness_ticks(1);
  EXPECT_EQ(s_options_menu.selected, 0);
  // The early press is dropped, not kept for later: once the wait is over, the Up below still
  // finds the cursor on the top row.
  harness_ticks(OPTIONS_SETTLE_UPDATES);

  press({INPUT_KEY_ENTER});
  EXPECT_EQ(s_music_setting, 5) << "accept on a list does nothing";
  EXPECT_EQ(voices_started_by({INPUT_KEY_UP}), 0u) << "up at the top: no move, no sound";

  press({INPUT_KEY_DOWN});
  ASSERT_EQ(s_options_menu.selected, OPTIONS_RUMBLE);
  press({INPUT_KEY_LEFT});
  press({INPUT_KEY_RIGHT});
  EXPECT_EQ(s_rumble_setting, 1) << "left and right leave a toggle alone";
  press({INPUT_KEY_SPACE});
  EXPECT_EQ(s_rumble_setting, 1) << "Space never accepts here";
  press({INPUT_KEY_LEFT_ALT, INPUT_KEY_ENTER});
  EXPECT_EQ(s_rumble_setting, 1) << "nor Enter with Alt";
  // The helper presses the key as well as counting, so this Enter is the one that clears rumble
  // for the two checks after it.
  EXPECT_EQ(voices_started_by({INPUT_KEY_ENTER}), 1u) << "the uncheck sound";
  EXPECT_EQ(s_rumble_setting, 0);
  EXPECT_EQ(doc_int("rumble_setting"), 0);

  // The menu reads input with the window in the background.
  harness_window_in_front(false);
  press({INPUT_KEY_DOWN});
  harness_window_in_front(true);
  EXPECT_EQ(s_options_menu.selected, OPTIONS_SCANLINES);
}

TEST_F(OptionsMenu, ThePadStyleLastsTheRunWithoutBeingStored) {
  enter_options();
  harness_ticks(OPTIONS_SETTLE_UPDATES);
  select(OPTIONS_GAMEPAD);
  // Cleared after the cursor moves, so a countdown seen later could come from the pad row alone.
  s_save_countdown = 0;
  press({INPUT_KEY_RIGHT});
  EXPECT_EQ(s_button_glyph_style, 1);
  // The style and the glyph set are numbered differently: from the first value rightwards the row
  // gives sets 3, 2 and 0.
  EXPECT_EQ(s_glyph_set, 2) << "the PlayStation pictures";
  press({INPUT_KEY_RIGHT});
  EXPECT_EQ(s_glyph_set, 0) << "the Switch pictures";
  EXPECT_EQ(s_save_countdown, 0) << "nothing scheduled for the settings file";
  press({INPUT_KEY_LEFT});
  press({INPUT_KEY_LEFT});
  EXPECT_EQ(s_glyph_set, 3);
}

TEST_F(OptionsMenu, CancelInModeElevenStoresAndFadesToTheMainMenu) {
  enter_options();
  harness_ticks(OPTIONS_SETTLE_UPDATES);
  // Starts from zero so that a running countdown below can be put down to the cancel itself.
  s_save_countdown = 0;
  harness_key(INPUT_KEY_ESCAPE, true);
  // A single tick instead of press(), so the transition is read right after it has begun.
  harness_ticks(1);
  harness_key(INPUT_KEY_ESCAPE, false);
  EXPECT_GT(s_save_countdown, 0);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_MAIN_MENU);
  EXPECT_EQ(s_game.transition_style, (u32)TRANSITION_FADE);
  EXPECT_EQ(s_game.transition_frames, 30);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_MAIN_MENU && !s_game.transition_active; }));
  EXPECT_FALSE(s_options_menu.open) << "leaving mode 11 closes the menu";
}

TEST_F(OptionsMenu, OverAPauseItHasNoCreditsAndCancelGivesThePauseMenuBack) {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  players_reset();
  s_players[0].joined = 1;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_player_count = 1;
  pause_menu_open(0);
  while (s_pause_menu.settle_ticks < (i32)PAUSE_SETTLE_TICKS) pause_menu_update();
  // From here on the menus are updated by direct calls, with the cursor and the player's flags set
  // by hand. No tick runs in between to refresh the flags, so each one is cleared again after its
  // update.
  s_pause_menu.cursor = PAUSE_ITEM_OPTIONS;
  s_players[0].accept_pressed = 1;
  pause_menu_update();
  s_players[0].accept_pressed = 0;
  ASSERT_TRUE(s_options_menu.open);
  EXPECT_TRUE(s_options_menu.over_pause);
  EXPECT_EQ(s_options_menu.player, 0);
  EXPECT_FALSE(s_options_menu.items[OPTIONS_CREDITS].visible);
  EXPECT_FALSE(s_options_menu.items[OPTIONS_LICENSES].visible);
  EXPECT_TRUE(menu_overlays_open());

  // Uses up the updates in which the options menu ignores input; the back flag has to come on the
  // update after them.
  for (i32 i = 0; i < OPTIONS_SETTLE_UPDATES; ++i) options_menu_update();
  s_players[0].back_pressed = 1;
  options_menu_update();
  s_players[0].back_pressed = 0;
  EXPECT_FALSE(s_options_menu.open);
  EXPECT_TRUE(s_game.paused) << "the pause menu is in charge again";
  EXPECT_EQ(s_pause_menu.settle_ticks, 0);
  for (i32 i = 0; i < (i32)PAUSE_SETTLE_TICKS; ++i) pause_menu_update();
  EXPECT_EQ(s_pause_menu.settle_ticks, (i32)PAUSE_SETTLE_TICKS) << "and waits its 11 updates before reading input";
  pause_menu_close();
}

// The locale table with an en-us, an fr-ca and a ja-jp block, swapped in for one test.
class Languages : public OptionsMenu {
 protected:
  void SetUp() override {
    // Has to come first: it starts the game, and the locale state saved below is the one that
    // start left behind.
    OptionsMenu::SetUp();
    std::string error;
    ASSERT_TRUE(locale_writer_write({{"en-us", {{"str_music", "Music"}}},
                                     {"fr-ca", {{"str_music", "Musique"}}},
                                     {"ja-jp", {{"str_music", long_music()}}}},
                                    &file_, &error))
        << error;
    saved_ = *s_locale;
    saved_language_ = s_language;
    // The table is not copied. s_locale points into file_, so that vector must stay alive and
    // unchanged until the saved state is back.
    s_locale->data = file_.data();
    s_locale->size = (i32)file_.size();
    // Looked up after data and size are set, because the search has to run over the new table.
    s_locale->language = locale_find_language("en-us", 0);
  }
  void TearDown() override {
    *s_locale = saved_;
    s_language = saved_language_;
    // Comes after the restore, so the texts are rebuilt from the saved table while file_ still
    // exists.
    options_refresh_every_screen();  // no screen keeps a text of the fixture's
  }
  static const char* current() { return locale_language_name(s_locale->language); }
  // "a" and 100 three-byte characters: 301 bytes.
  static std::string long_music() {
    // The single byte puts the character ends at 1 + 3n, such as 253 and 256. Without it 85
    // characters would fill 255 bytes exactly and the cut would not be tested.
    std::string text = "a";
    for (i32 i = 0; i < 100; ++i) text += "\xE9\x9F\xB3";
    return text;
  }

  std::vector<u8> file_;
  locale_state_t saved_ = {};
  i32 saved_language_ = -1;
};

TEST_F(Languages, IndicesFindTheirBlocksByNameThenByTwoLetters) {
  locale_set_language_index(LANGUAGE_FRENCH);
  EXPECT_STREQ(current(), "fr-ca") << "no fr-fr: the first fr block";
  locale_set_language_index(LANGUAGE_GERMAN);
  EXPECT_STREQ(current(), "fr-ca") << "no de block: the current language stays";
  // The two indices just outside the range 0 to LANGUAGE_COUNT - 1; both are ignored.
  locale_set_language_index(-1);
  locale_set_language_index(LANGUAGE_COUNT);
  EXPECT_STREQ(current(), "fr-ca");
  locale_set_language_index(LANGUAGE_ENGLISH);
  EXPECT_STREQ(current(), "en-us");

  // -1 means no language has been chosen, and the index is then worked out from the current block.
  s_language = -1;
  s_locale->language = locale_find_language("ja-jp", 0);
  EXPECT_EQ(locale_get_language_index(), 0) << "a block none of the five is shown as English";
  s_locale->language = locale_find_language("en-us", 0);
  EXPECT_EQ(locale_get_language_index(), 0);
  // The current block is still en-us, which would give 0, so the 2 can come from s_language alone.
  s_language = 2;
  EXPECT_EQ(locale_get_language_index(), 2) << "a set language is shown whatever block is current";
}

TEST_F(Languages, ChoosingALanguageRelabelsTheMenuAtOnceAndStoresIt) {
  // With nothing chosen the row opens on English, and one step right is French.
  s_language = -1;
  enter_options();
  harness_ticks(OPTIONS_SETTLE_UPDATES);
  EXPECT_STREQ(s_options_menu.items[OPTIONS_MUSIC].label, "Music: ");
  select(OPTIONS_LANGUAGE);
  s_save_countdown = 0;
  press({INPUT_KEY_RIGHT});
  EXPECT_STREQ(current(), "fr-ca");
  EXPECT_EQ(s_language, LANGUAGE_FRENCH);
  EXPECT_EQ(doc_int("language"), LANGUAGE_FRENCH);
  EXPECT_GT(s_save_countdown, 0);
  EXPECT_STREQ(s_options_menu.items[OPTIONS_MUSIC].label, "Musique: ");
  press({INPUT_KEY_LEFT});
  EXPECT_STREQ(s_options_menu.items[OPTIONS_MUSIC].label, "Music: ");

  // A label past 255 bytes is cut before the character that would not fit.
  locale_set_language("ja-jp");
  // The language was set directly and not through its row, so the labels have to be rebuilt by
  // hand.
  options_menu_refresh_texts();
  const std::string label = s_options_menu.items[OPTIONS_MUSIC].label;
  // 1 + 84 * 3 = 253; one more character would need 256 bytes. The ": " is dropped along with the
  // rest.
  EXPECT_EQ(label.size(), 253u);
  EXPECT_EQ(label, long_music().substr(0, 253));
}

}  // namespace
