// The cabinets' quit prompt update by itself: its layout on a small font made
// here, the first update reading nothing, the moves, cancel and accept in one
// update, and a window behind the others freezing it.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "arcade/arcade.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "harness.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "players/players.h"
#include "render2d/batch.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "text/font.h"

namespace {

enum : i32 { HUB_LEVEL = 23 };

// Every ASCII glyph advancing 8 pixels, lines 8 high: "RAGE QUIT?" measures
// 80, "KEEP PLAYING" 96 and "QUIT" 32.
struct fixed_font_t {
  font_t font = {};
  glyph_t glyphs[FONT_DIRECT_GLYPHS] = {};
  fixed_font_t() {
    for (u32 c = 0; c < FONT_DIRECT_GLYPHS; ++c) glyphs[c] = {c, 0, 0, 8, 8, 0, 0, 8, 0};
    // The font points into this same object, so a copy of the struct would still use the first
    // one's glyphs, and the object has to outlive the renderer's use of it.
    font.glyphs = glyphs;
    font.glyph_count = FONT_DIRECT_GLYPHS;
    font.line_height = 8;
    font.base = 8;
  }
};

struct recorded_t {
  std::vector<render_rect_cmd_t> rects;
  std::vector<std::pair<std::string, vec2>> texts;
};

// Reads back what was drawn without running it. Each key gives an offset into the list's data,
// where a command is its function pointer followed by its payload, so comparing the pointer tells
// a rectangle from a text; other commands are passed over. A missing list gives an empty record.
recorded_t queue_5() {
  recorded_t r;
  const render_list_t* list = render_queue_get(5);
  for (u32 i = 0; list && i < list->count; ++i) {
    const u8* at = list->data + render_key_offset(list->keys[i]);
    const render_cmd_fn exec = *(const render_cmd_fn*)at;
    if (exec == render2d_exec_rect) r.rects.push_back(*(const render_rect_cmd_t*)(at + sizeof(render_cmd_fn)));
    if (exec == render2d_exec_text) {
      const auto* t = (const render_text_cmd_t*)(at + sizeof(render_cmd_fn));
      // The string is built from the pointer and the length, so it needs no terminator and stays
      // valid once the queue is cleared.
      r.texts.push_back({std::string(t->text, t->length), {t->x, t->y}});
    }
  }
  return r;
}

class QuitPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    game_set_mode(GAME_MODE_BRAWLER, HUB_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(2, true);
    player_t& p = s_players[0];
    p.device = PLAYER_DEVICE_KEYBOARD;
    p.joined = 1;
    hero_t* hero = hero_spawn(0, 240.0f, 0.0f, 262.0f, 0, 1);
    ASSERT_NE(hero, nullptr);
    p.input_active = 1;
    arcade_start(99, hero);  // no game: only the prompt runs in the arcade mode
    ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_ARCADE && !s_game.transition_active; }));
    // The prompt opens only after the transition into the arcade has ended, since the tests take
    // an active transition as the sign that QUIT was accepted.
    open();
  }
  // Zero frames makes the next update the first one, which reads no input. A test that wants its
  // presses read has to spend one empty update after this.
  static void open() {
    s_arcade_state.quit_prompt = 1;
    s_arcade_state.quit_frames = 0;
    s_arcade_state.quit_selection = 0;
  }
  // One update with the given presses of the playing slot.
  static void update(u8 down, u8 up, u8 cancel, u8 accept) {
    player_t& p = s_players[0];
    p.pressed[PLAYER_ACTION_DOWN] = down, p.pressed[PLAYER_ACTION_UP] = up;
    p.back_pressed = cancel, p.accept_pressed = accept, p.pressed[PLAYER_ACTION_A] = 0;
    arcade_rage_quit_update();
    // The presses are taken back after the update, so none of them reaches a later call.
    p.pressed[PLAYER_ACTION_DOWN] = p.pressed[PLAYER_ACTION_UP] = p.back_pressed = p.accept_pressed = 0;
  }
};

TEST_F(QuitPrompt, TheLayoutOnAnEightPixelFont) {
  fixed_font_t fixed;
  font_t* shipped = s_draw.renderer->fonts[0];
  s_draw.renderer->fonts[0] = &fixed.font;
  render_list_clear(render_queue_get(5));
  arcade_rage_quit_update();
  const recorded_t r = queue_5();
  // The shipped font goes back before the first ASSERT: a failed one returns from the test and
  // would leave the renderer pointing at a font on a dead stack frame.
  s_draw.renderer->fonts[0] = shipped;

  const u32 arrow = sprite_bank_find(0, "arrow_0");
  ASSERT_NE(arrow, SPRITE_INDEX_NONE) << "the menus' arrow in the global bank";
  ASSERT_EQ(sprite_get_size(0, (i32)arrow).x, 8.0f);
  ASSERT_EQ(r.rects.size(), 2u);
  EXPECT_EQ(r.rects[0].x0, 0);
  EXPECT_EQ(r.rects[0].y0, 0);
  EXPECT_EQ(r.rects[0].x1, 480);
  EXPECT_EQ(r.rects[0].y1, 270);
  // The box is 314 - 165 = 149 wide and 170 - 100 = 70 high. Centred on 480 by 270 its left edge
  // would fall at 165.5, and 165 is expected; its top is exactly 100.
  EXPECT_EQ(r.rects[1].x0, 165) << "W 149";
  EXPECT_EQ(r.rects[1].y0, 100) << "H 70";
  EXPECT_EQ(r.rects[1].x1, 314);
  EXPECT_EQ(r.rects[1].y1, 170);
  ASSERT_EQ(r.texts.size(), 3u) << "the title and the two labels; the empty value texts draw nothing";
  EXPECT_EQ(r.texts[0].first, "RAGE QUIT?");
  EXPECT_EQ(r.texts[0].second.x, 240.0f);
  EXPECT_EQ(r.texts[0].second.y, 115.0f);
  EXPECT_EQ(r.texts[1].first, "KEEP PLAYING");
  EXPECT_EQ(r.texts[1].second.y, 135.0f);
  EXPECT_EQ(r.texts[2].first, "QUIT");
  EXPECT_EQ(r.texts[2].second.y, 145.0f);
}

TEST_F(QuitPrompt, MovesCancelAndAcceptWithinOneUpdate) {
  update(1, 0, 0, 0);
  EXPECT_EQ(s_arcade_state.quit_selection, 0) << "the first update reads no input";
  EXPECT_EQ(s_arcade_state.quit_frames, 1);

  // Down is taken before up: 0 goes to 1 and back to 0. In the other order up would find no room
  // at 0 and down would end on 1.
  update(1, 1, 0, 0);
  EXPECT_EQ(s_arcade_state.quit_selection, 0) << "down then up from KEEP PLAYING";
  s_arcade_state.quit_selection = 1;
  // From 1, down has no room and up leads to 0. If the selection wrapped round, this pair would
  // end on 1 again.
  update(1, 1, 0, 0);
  EXPECT_EQ(s_arcade_state.quit_selection, 0) << "from QUIT, up wins";

  update(0, 0, 1, 0);
  EXPECT_FALSE(s_arcade_state.quit_prompt) << "cancel closes";
  EXPECT_FALSE(s_game.transition_active);

  open();
  update(0, 0, 0, 0);
  update(0, 0, 0, 1);
  EXPECT_FALSE(s_arcade_state.quit_prompt) << "KEEP PLAYING closes the prompt";
  EXPECT_FALSE(s_game.transition_active);

  open();
  update(0, 0, 0, 0);
  s_arcade_state.quit_selection = 1;
  update(0, 0, 1, 1);  // cancel and accept on QUIT: the accept still leaves
  EXPECT_FALSE(s_arcade_state.quit_prompt);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_BRAWLER);
  EXPECT_EQ(s_game.transition_style, (u32)TRANSITION_PIXELATE);
  EXPECT_EQ(s_game.transition_frames, 60);
}

TEST_F(QuitPrompt, AWindowBehindTheOthersFreezesIt) {
  // Spends the update that reads nothing, so that only the window can be why the next presses are
  // ignored.
  update(0, 0, 0, 0);
  harness_window_in_front(false);
  render_list_clear(render_queue_get(5));
  update(1, 0, 0, 1);
  EXPECT_EQ(s_arcade_state.quit_frames, 1) << "not counted";
  EXPECT_EQ(s_arcade_state.quit_selection, 0) << "nothing read";
  EXPECT_TRUE(s_arcade_state.quit_prompt);
  EXPECT_TRUE(queue_5().rects.empty()) << "nothing drawn";
  harness_window_in_front(true);
  update(1, 0, 0, 0);
  EXPECT_EQ(s_arcade_state.quit_selection, 1);
}

}  // namespace
