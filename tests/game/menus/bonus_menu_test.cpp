// The bonus-modes menu: its locked item, its actions, the selection box's
// shader values; and the scripted routes from the logos to the training stage
// and to the end of the program.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "core/hash.h"
#include "draw/draw.h"
#include "harness.h"
#include "input/input.h"
#include "menus/bonus_menu.h"
#include "menus/main_menu.h"
#include "menus/menus.h"
#include "platform/platform.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "render2d/shader_file.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

namespace {

// Reads one float from a material's uniform bytes, at the offset its shader gives for the hashed
// name. A missing material or uniform gives NaN, which equals nothing, so a wrong name fails the
// comparison instead of passing by chance.
f32 uniform_of(const char* material, const char* uniform, u32 component) {
  render2d_t* r = s_draw.renderer;
  material_t* m = material_find(r, material);
  if (!m) return __builtin_nanf("");
  i32 offset = shader_uniform_offset(&r->shaders.shaders[m->shader], hash_name(uniform));
  if (offset < 0) return __builtin_nanf("");
  f32 v;
  // Components are 4 bytes apart: component 1 of a uniform at offset 16 is read from byte 20.
  memcpy(&v, m->uniforms + offset + 4 * component, 4);
  return v;
}

// The key is down for exactly one tick, and its release is only seen by the next. Pressing the
// same key twice therefore needs a tick in between, while a different key can follow at once.
void press(u32 key) {
  harness_key(key, true);
  harness_ticks(1);
  harness_key(key, false);
}

// The colour of the drawn text `text`, or 0 when it was not drawn.
u32 text_colour(const char* text) {
  const ui_ctx_t* ui = s_bonus_menu.ui;
  // Element 0 is skipped, and a menu without a ui context yields 0 like a text that wasn't drawn.
  for (u32 i = 1; ui && i < ui->count; ++i) {
    const ui_element_t& e = ui->elements[i];
    // The kind is tested before the cast, since data is text data only for text elements.
    if (e.kind == UI_KIND_TEXT && e.data && strcmp(((const ui_text_data_t*)e.data)->text, text) == 0) return e.color;
  }
  return 0;
}

class BonusMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
  static void enter(i32 heroes) {
    // The hero count is set before the menu is entered because it decides whether Speed Run is
    // locked. The tick at the end draws the first frame, without which there would be no elements
    // to look up.
    s_game.num_unlocked_vigilors = heroes;
    bonus_menu_reset();
    game_set_mode(GAME_MODE_BONUS, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }
};

// Each item has a normal and a selected colour, and the locked one has its own pair: 7F7F7F
// dimmed, 006B7F when selected. The hint is drawn only while the cursor stands on the locked item,
// so it is looked up before and after Down.
TEST_F(BonusMenu, WithFiveHeroesSpeedRunIsDimmedHintedAndDoesNothing) {
  enter(5);
  EXPECT_EQ(text_colour("Combat Training"), 0xFF00C8FFu);
  EXPECT_EQ(text_colour("Speed Run"), 0xFF7F7F7Fu);
  EXPECT_EQ(text_colour("Unlock every hero to race the clock"), 0u);
  press(INPUT_KEY_DOWN);
  harness_ticks(1);
  EXPECT_EQ(s_bonus_menu.cursor, BONUS_SPEED_RUN);
  EXPECT_EQ(text_colour("Speed Run"), 0xFF006B7Fu);
  EXPECT_EQ(text_colour("Combat Training"), 0xFFC0C0C0u);
  EXPECT_EQ(text_colour("Unlock every hero to race the clock"), 0xFFC0C0C0u);
  press(INPUT_KEY_ENTER);
  // The locked item can be selected but not entered: accept starts no transition, and the mode
  // stays.
  EXPECT_FALSE(s_game.transition_active);
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_BONUS);
}

TEST_F(BonusMenu, TheSelectionBoxSetsTheDissolvingEdges) {
  enter(5);
  const ui_ctx_t* ui = s_bonus_menu.ui;
  // The search starts at element 1, so a valid index is above 0 and -1 means the box wasn't drawn.
  i32 box = -1;
  for (u32 i = 1; i < ui->count; ++i) {
    if (ui->elements[i].hash == hash_name("selection_box")) box = (i32)i;
  }
  ASSERT_GT(box, 0);
  const f32 x = ui->transforms[box].position.x, w = ui->transforms[box].size.x;
  EXPECT_EQ(w, 200.0f) << "as wide as the widest item, at least 200";
  EXPECT_EQ(x, 140.0f);
  // Each pair spans 60 pixels, from 10 outside the box to 50 inside. With x = 140 and w = 200 the
  // left pair is 130 and 190, the right one 290 and 350.
  EXPECT_EQ(uniform_of("noise_disolve_edges", "u_edge_min_x", 0), x - 10);
  EXPECT_EQ(uniform_of("noise_disolve_edges", "u_edge_min_x", 1), x + 50);
  EXPECT_EQ(uniform_of("noise_disolve_edges", "u_edge_max_x", 0), x + w - 50);
  EXPECT_EQ(uniform_of("noise_disolve_edges", "u_edge_max_x", 1), x + w + 10);
  EXPECT_EQ(uniform_of("noise_disolve_edges", "u_speed", 0), 6.0f);
  EXPECT_EQ(uniform_of("noise_disolve_edges", "u_distance", 0), 150.0f);
}

TEST_F(BonusMenu, WithSixHeroesSpeedRunOpensItsMenu) {
  enter(6);
  EXPECT_EQ(text_colour("Speed Run"), 0xFFC0C0C0u);
  press(INPUT_KEY_DOWN);
  // Space accepts here as Enter does in the other tests. The transition lasts 30 frames and only
  // one tick has passed, so it is still active when checked.
  press(INPUT_KEY_SPACE);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_SPEED_RUN_MENU);
  EXPECT_EQ(s_game.transition_style, (u32)TRANSITION_FADE);
  EXPECT_EQ(s_game.transition_frames, 30);
}

TEST_F(BonusMenu, CombatTrainingStartsTheTrainingStageFromTheStoryStart) {
  enter(5);
  // Any progress other than 0 would do; it makes the reset to the story start visible.
  s_game.progress = 7;
  press(INPUT_KEY_ENTER);
  EXPECT_EQ(s_game.progress, 0);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_BRAWLER);
  EXPECT_EQ(s_game.transition_to_arg, 28);
  EXPECT_EQ(s_game.transition_style, (u32)TRANSITION_SQUARES);
  EXPECT_EQ(s_game.transition_frames, 30);
}

TEST_F(BonusMenu, BackReturnsToTheMainMenuAndAPadAnswersFromItsPort) {
  enter(5);
  const i32 pad = harness_pad_plug();
  ASSERT_GE(pad, 0);
  harness_pad(pad, 0, 0, 1);  // the stick pushed down: activity and an edge
  harness_ticks(1);
  harness_pad(pad, 0, 0, 0);
  EXPECT_EQ(s_bonus_menu.cursor, BONUS_SPEED_RUN);
  // A tick with the stick at rest, so that B is pressed on its own.
  harness_ticks(1);
  harness_pad(pad, 1u << INPUT_BUTTON_B, 0, 0);
  harness_ticks(1);
  harness_pad(pad, 0, 0, 0);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_MAIN_MENU);
  EXPECT_EQ(s_game.transition_frames, 30);
  // A plugged pad would otherwise stay for the next test in this process.
  harness_pad_unplug(pad);
}

TEST_F(BonusMenu, BehindOtherWindowsItReadsNothingButKeepsDrawing) {
  enter(5);
  harness_window_in_front(false);
  // press runs a single tick, so exactly one more frame must be drawn although Down is ignored.
  const i32 drawn = s_bonus_menu.drawn_frames;
  press(INPUT_KEY_DOWN);
  EXPECT_EQ(s_bonus_menu.cursor, BONUS_COMBAT_TRAINING);
  EXPECT_EQ(s_bonus_menu.drawn_frames, drawn + 1);
  // Put back in front, or later tests would have their keys ignored too.
  harness_window_in_front(true);
}

// Route A: the shipped logos play out, accept on the title at t = 11, Down,
// Down, Enter in the main menu, Enter in the bonus menu: the training stage.
TEST(FrontEndRoutes, FromTheLogosToTheTrainingStage) {
  // The choice of logos has to be made before harness_start, which begins the startup that plays
  // them.
  harness_play_logos(true);
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  std::string modes = "3";
  static std::string* seen = &modes;
  auto note = [] {
    const std::string m = std::to_string(s_game.mode);
    // Adds a mode only if it differs from the last one noted. With no space in the string yet,
    // rfind gives npos, and npos + 1 wraps to 0, so the whole string is compared.
    if (seen->substr(seen->rfind(' ') + 1) != m) *seen += " " + m;
  };
  // The videos decode on threads of their own: the ticks give them time.
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_TITLE; }));
  note();
  while (s_main_menu.title_t < 11) harness_ticks(1);
  press(INPUT_KEY_ENTER);
  // Waiting for the transition as well as the mode lets the next key reach a menu that has fully
  // come in.
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_MAIN_MENU && !s_game.transition_active; }));
  note();
  press(INPUT_KEY_DOWN);
  harness_ticks(1);
  press(INPUT_KEY_DOWN);
  press(INPUT_KEY_ENTER);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BONUS && !s_game.transition_active; }));
  note();
  press(INPUT_KEY_ENTER);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active; }));
  note();
  // In order: the logos, the title, the main menu, the bonus menu and the stage.
  EXPECT_EQ(modes, "3 5 6 12 17");
  EXPECT_EQ(s_game.brawler_level, 28);
}

// Route B: Down four times and Enter end the program; its shutdown runs, so
// nothing of the game runs after it in its process (it runs alone).
TEST(FrontEndRoutesAlone, ExitEndsTheProgram) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  // The tick after each press lets the release be seen, so four presses make four steps.
  for (i32 i = 0; i < 4; ++i) {
    press(INPUT_KEY_DOWN);
    harness_ticks(1);
  }
  press(INPUT_KEY_ENTER);
  // Quitting may take some ticks. The loop stops as soon as the flag is up, and after 20 ticks at
  // the latest.
  for (i32 i = 0; i < 20 && !s_platform.quit; ++i) harness_ticks(1);
  EXPECT_EQ(s_platform.quit, 1);
  EXPECT_EQ(harness_shutdown(), 0);
}

}  // namespace
