// The game-over and hero-unlock screens: when accept counts and whose, the
// prompt, the portrait's flash, the hub, and their place in the state stream.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "harness.h"
#include "hud/hud.h"
#include "input/input.h"
#include "menus/end_screens.h"
#include "menus/menus.h"
#include "players/players.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

namespace {

class EndScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    // The slots are global, and whose accept counts depends on slot 0, so each test begins with
    // none taken.
    players_reset();
  }
  static void enter(u32 mode) {
    game_set_mode(mode, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }
  // frames is the number of the next frame to run: after to_frames(screen, 60) the last one drawn
  // is 59, and the tick inside press is frame 60. It needs a screen that is already running, so
  // enter comes first.
  static void to_frames(const end_screen_state_t& screen, i32 frames) {
    while (screen.frames < frames) harness_ticks(1);
  }
  static void press(u32 key) {
    harness_key(key, true);
    harness_ticks(1);
    harness_key(key, false);
  }
};

TEST_F(EndScreens, GameOverTakesAcceptFromTheSixtyFirstFrameIntoTheMainMenu) {
  enter(GAME_MODE_GAME_OVER);
  EXPECT_EQ(s_game_over_screen.active, 1);
  const i32 pad = harness_pad_plug();
  ASSERT_GE(pad, 0);
  to_frames(s_game_over_screen, 60);
  // One frame too early, so this Enter is dropped. It isn't remembered either: the screen is still
  // there until the pad answers on the next frame.
  press(INPUT_KEY_ENTER);  // frame 60
  EXPECT_FALSE(s_game.transition_active);
  harness_pad(pad, 1u << INPUT_BUTTON_A, 0, 0);  // frame 61: any pad's south button
  harness_ticks(1);
  harness_pad(pad, 0, 0, 0);
  EXPECT_EQ(s_game_over_screen.active, 0);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_MAIN_MENU);
  EXPECT_EQ(s_game.transition_frames, 60);
  harness_pad_unplug(pad);
}

TEST_F(EndScreens, WithoutADeviceOnSlotZeroEnterAcceptsButSpaceAndAltEnterDoNot) {
  enter(GAME_MODE_GAME_OVER);
  // 70 is well past the sixty-first frame, so a refusal below is due to the key and not to the
  // delay.
  to_frames(s_game_over_screen, 70);
  press(INPUT_KEY_SPACE);
  harness_key(INPUT_KEY_LEFT_ALT, true);
  press(INPUT_KEY_ENTER);
  harness_key(INPUT_KEY_LEFT_ALT, false);
  // Lets the release of Enter be seen; otherwise the last press would be no new edge.
  harness_ticks(1);
  EXPECT_EQ(s_game_over_screen.active, 1);
  press(INPUT_KEY_ENTER);
  EXPECT_EQ(s_game_over_screen.active, 0);
}

TEST_F(EndScreens, WithSlotZeroOnAPadOnlyItsAcceptCounts) {
  const i32 pad = harness_pad_plug();
  ASSERT_GE(pad, 0);
  // X rather than A, so the pad becomes active without accepting anything.
  harness_pad(pad, 1u << INPUT_BUTTON_X, 0, 0);  // activity gives the pad port 0
  harness_ticks(1);
  harness_pad(pad, 0, 0, 0);
  enter(GAME_MODE_GAME_OVER);
  // Filled in after enter, so that entering the mode can't clear it. Device 0 is the pad's port.
  s_players[0].device = 0;
  s_players[0].joined = 1;
  s_players[0].input_active = 1;
  to_frames(s_game_over_screen, 70);
  press(INPUT_KEY_ENTER);
  EXPECT_EQ(s_game_over_screen.active, 1) << "the keyboard is nobody's here";
  harness_pad(pad, 1u << INPUT_BUTTON_A, 0, 0);
  harness_ticks(1);
  harness_pad(pad, 0, 0, 0);
  EXPECT_EQ(s_game_over_screen.active, 0);
  players_reset();
  harness_pad_unplug(pad);
}

// A keyboard player's story ends on the unlock after the credits, or on the game-over screen: each
// comes in by a fade that clears every slot's input, and slot 0's Enter still answers it.
TEST_F(EndScreens, AKeyboardPlayerAnswersTheUnlockAfterTheCreditsAndTheGameOverScreenWithEnter) {
  // The screen is held by pointer because its frame counter has to be read live while to_frames
  // waits on it.
  struct row_t {
    u32 mode;
    const end_screen_state_t* screen;
  };
  for (const row_t& row : {row_t{GAME_MODE_HERO_UNLOCK, &s_hero_unlock_screen},
                           row_t{GAME_MODE_GAME_OVER, &s_game_over_screen}}) {
    SCOPED_TRACE(row.mode);
    players_reset();
    ASSERT_EQ(player_join(PLAYER_DEVICE_KEYBOARD), 0);
    enter(GAME_MODE_CREDITS);
    // Set by hand so that the fade has something to clear; the later Enter must work without it.
    s_players[0].input_active = 1;
    // The unlock is reached as in play, by the credits ending with an unlock pending. The
    // game-over screen needs only a plain fade.
    if (row.mode == GAME_MODE_HERO_UNLOCK) {
      s_game.vigilor_unlock_pending = 1;
      credits_finished();
    } else {
      game_set_mode(GAME_MODE_GAME_OVER, 0, TRANSITION_FADE, 60);
    }
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
    ASSERT_EQ(s_game.mode, row.mode);
    to_frames(*row.screen, 70);
    press(INPUT_KEY_ENTER);
    EXPECT_EQ(row.screen->active, 0);
    EXPECT_TRUE(s_game.transition_active);
    // The way out must finish before the next row starts, or its mode change would meet a running
    // transition.
    ASSERT_TRUE(harness_ticks_until([] { return !s_game.transition_active; }));
  }
  // The flag lives in the global game state and would send a later test's credits to the unlock
  // screen.
  s_game.vigilor_unlock_pending = 0;
  players_reset();
}

// The texts and colours an end screen's last frame drew.
struct drawn_t {
  std::string text;
  u32 colour;
  vec2 position;
};
// Collects the elements of one kind in list order. Transforms share the elements' index, and only
// text elements fill text. The results are copies, so they stay valid when the next frame rebuilds
// the ui.
std::vector<drawn_t> drawn(const ui_ctx_t* ui, u32 kind) {
  std::vector<drawn_t> out;
  for (u32 i = 1; ui && i < ui->count; ++i) {
    const ui_element_t& e = ui->elements[i];
    if (e.kind != kind) continue;
    std::string text = kind == UI_KIND_TEXT && e.data ? ((const ui_text_data_t*)e.data)->text : "";
    out.push_back({text, e.color, ui->transforms[i].position});
  }
  return out;
}

TEST_F(EndScreens, TheOfflinePromptReturnsToTheMainMenuFromTheFirstFrame) {
  // The prompt is drawn long before accept counts. The text is compared as stored, with
  // {menu_accept} still a placeholder.
  enter(GAME_MODE_GAME_OVER);
  const std::vector<drawn_t> texts = drawn(s_end_screens.game_over, UI_KIND_TEXT);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "{menu_accept} Return to the Main Menu");
}

TEST_F(EndScreens, TheHeroUnlocksPortraitSlidesInAndFlashesFrom246To8) {
  enter(GAME_MODE_HERO_UNLOCK);
  // Reads the latest frame at each call. The portrait comes first in the list and the flash
  // second, so a count of 1 means no flash.
  auto sprites = [] { return drawn(s_end_screens.hero_unlock, UI_KIND_SPRITE); };
  to_frames(s_hero_unlock_screen, 40);
  ASSERT_EQ(sprites().size(), 1u);
  // 480 - 100 + 1000 = 1380 while it waits outside; once it has slid in, it stands at 380.
  EXPECT_EQ(sprites()[0].position.x, 480.0f - 100.0f + 1000.0f) << "1000 pixels right of its place";
  to_frames(s_hero_unlock_screen, 61);
  EXPECT_EQ(sprites().size(), 1u) << "frame 60: no flash yet";
  EXPECT_EQ(sprites()[0].position.x, 380.0f);
  harness_ticks(1);  // frame 61
  ASSERT_EQ(sprites().size(), 2u);
  // The top byte of the colour is its alpha. Both values checked fit 255 * (90 - frame) / 30 cut
  // to a whole number: frame 61 gives 246.5 and frame 89 gives 8.5.
  EXPECT_EQ(sprites()[1].colour >> 24, 246u);
  to_frames(s_hero_unlock_screen, 90);  // frame 89
  ASSERT_EQ(sprites().size(), 2u);
  EXPECT_EQ(sprites()[1].colour >> 24, 8u);
  harness_ticks(1);
  EXPECT_EQ(sprites().size(), 1u) << "frame 90: gone";
}

// The offset depends on the frame number alone and is held at both ends, 60 up to frame 40 and 15
// from frame 60. Halfway only the bounds are checked, which leaves the curve free.
TEST_F(EndScreens, TheHeroUnlocksBandsMoveInBetweenFramesFortyAndSixty) {
  EXPECT_EQ(hero_unlock_band_offset(0), 60.0f);
  EXPECT_EQ(hero_unlock_band_offset(40), 60.0f);
  EXPECT_GT(hero_unlock_band_offset(50), 15.0f);
  EXPECT_LT(hero_unlock_band_offset(50), 60.0f);
  EXPECT_EQ(hero_unlock_band_offset(60), 15.0f);
  EXPECT_EQ(hero_unlock_band_offset(500), 15.0f);
}

TEST_F(EndScreens, TheHeroUnlockShowsItsPromptAtSixtyAndGoesToTheHubFromSixtyOne) {
  enter(GAME_MODE_HERO_UNLOCK);
  auto prompt_shown = [] {
    for (const drawn_t& t : drawn(s_end_screens.hero_unlock, UI_KIND_TEXT)) {
      if (t.text == "{menu_accept} Continue") return true;
    }
    return false;
  };
  // The last frame drawn is 59. The tick inside the next press draws frame 60, where the prompt
  // appears but accept isn't taken yet.
  to_frames(s_hero_unlock_screen, 60);
  EXPECT_FALSE(prompt_shown());
  press(INPUT_KEY_ENTER);  // frame 60
  EXPECT_TRUE(prompt_shown());
  EXPECT_EQ(s_hero_unlock_screen.active, 1);
  // Frame 61 passes with the key up, because a second Enter needs a release first. That makes 62
  // the earliest frame this key can answer.
  harness_ticks(1);
  press(INPUT_KEY_ENTER);  // frame 62
  EXPECT_EQ(s_hero_unlock_screen.active, 0);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_BRAWLER) << "the hub";
}

TEST_F(EndScreens, SaveLoadSaveAtFrameThirtyAndAFlagBeyondOneIsRefused) {
  enter(GAME_MODE_GAME_OVER);
  to_frames(s_game_over_screen, 30);
  const std::vector<u8> first = harness_state_bytes();
  ASSERT_TRUE(game_state_load(first.data(), (i32)first.size()));
  // Saving again right after the load must give the same bytes, so nothing is lost or changed on
  // the way through the stream.
  EXPECT_EQ(harness_state_bytes(), first);
  // The game-over flag is the first byte whose value is 1 followed by the frame count 30.
  const u8 pattern[5] = {1, 30, 0, 0, 0};
  size_t at = 0;
  for (size_t i = 0; i + 5 <= first.size(); ++i) {
    if (memcmp(first.data() + i, pattern, 5) == 0) at = i;
  }
  // Position 0 means that the pattern wasn't found; without this stop the test would damage the
  // wrong byte.
  ASSERT_GT(at, 0u);
  std::vector<u8> bad = first;
  // The flag may only be 0 or 1. With 2 the whole load is refused, and the bytes saved afterwards
  // show that the running state was left as it was.
  bad[at] = 2;
  EXPECT_FALSE(game_state_load(bad.data(), (i32)bad.size()));
  EXPECT_EQ(harness_state_bytes(), first);
}

}  // namespace
