// The cabinets' quit prompt: "RAGE QUIT?" over the frozen game, with "KEEP
// PLAYING" and "QUIT" for the playing slot. Drawn straight into render queue
// 5, which is composed over the game through render target 3.
#include <math.h>

#include "arcade/arcade.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "platform/platform.h"
#include "players/players.h"
#include "render2d/batch.h"
#include "render2d/render2d.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "text/font.h"

namespace {

enum : u32 { PROMPT_QUEUE = 5, PROMPT_TARGET = 3, PROMPT_COMPOSE_QUEUE = 9, PROMPT_FONT = 0 };
// Glyphs are alpha-blended sprites: the font pages hold straight alpha, which
// the premultiplied material would draw as solid boxes.
const u16 PROMPT_TEXT_MATERIAL = 1;
const char* const k_title = "RAGE QUIT?";
const char* const k_rows[2] = {"KEEP PLAYING", "QUIT"};

void prompt_text(f32 x, f32 y, u8 halign, i32 advance, u32 colour, const char* text) {
  draw_text_params_t t;
  draw_text_params_init(&t);
  t.font = PROMPT_FONT;
  t.position = {x, y};
  t.colour = colour;
  t.halign = halign;
  t.line_height = advance;
  t.text = text;
  draw_text(PROMPT_QUEUE, PROMPT_TEXT_MATERIAL, 500, &t);
}

void prompt_rect(i32 x0, i32 y0, i32 x1, i32 y1, u16 depth, u32 colour) {
  render_list_t* list = render_queue_get(PROMPT_QUEUE);
  if (!list) return;
  auto* c = (render_rect_cmd_t*)render_list_push(list, render2d_exec_rect, render_cmd_size<render_rect_cmd_t>(),
                                                 render_key_make(depth, 1, 0, 0));
  if (c) *c = {x0, y0, x1, y1, 0, colour};
}

// Up, down, cancel and accept of the playing slot, in that order on the selection.
void prompt_input() {
  if (s_game.transition_active || s_arcade_state.quit_frames < 1) return;
  if (s_arcade_state.slot < 0 || s_arcade_state.slot >= (i32)PLAYER_COUNT) return;
  const player_t& p = s_players[s_arcade_state.slot];
  const bool accept = p.accept_pressed || (p.device == PLAYER_DEVICE_KEYBOARD && p.pressed[PLAYER_ACTION_A]);
  i32& selection = s_arcade_state.quit_selection;
  if (p.pressed[PLAYER_ACTION_DOWN] && selection < 1) ++selection;
  if (p.pressed[PLAYER_ACTION_UP] && selection > 0) --selection;
  if (p.back_pressed) s_arcade_state.quit_prompt = 0;
  if (accept) {
    sound_play(sound_find("sfx_ui_select"), nullptr);
    if (selection == 1) game_set_mode(GAME_MODE_BRAWLER, 0, TRANSITION_PIXELATE, 60);
    s_arcade_state.quit_prompt = 0;
  }
  // A close here answers this tick's Escape too: the pause toggle after it does not reopen the prompt.
  if (!s_arcade_state.quit_prompt) s_arcade_state.quit_closed = 1;
}

void prompt_draw() {
  const render2d_t* r = s_draw.renderer;
  const font_t* font = r ? font_get(const_cast<render2d_t*>(r), PROMPT_FONT) : nullptr;
  const i32 line = font ? font->line_height : 0;
  const i32 advance = line + 2;
  const f32 band = (f32)(2 * line + 4);
  const f32 title_w = (f32)font_measure_text_by_index(PROMPT_FONT, k_title);
  f32 label_w = 0;
  for (const char* row : k_rows) label_w = fmaxf(label_w, (f32)font_measure_text_by_index(PROMPT_FONT, row));
  const f32 value_w = 0;  // the rows carry no value texts
  const u32 arrow = sprite_bank_find(0, "arrow_0");
  const f32 arrow_w = arrow == SPRITE_INDEX_NONE ? 0.0f : sprite_get_size(0, (i32)arrow).x;

  const f32 h = band + band + 30;
  const f32 w = fmaxf(title_w + 30, label_w + value_w + 15 + arrow_w + 30);
  const f32 top = 135 - h * 0.5f, left = 240 - w * 0.5f;
  const i32 x0 = (i32)left, y0 = (i32)top, x1 = x0 + (i32)w, y1 = y0 + (i32)h;
  const f32 cx = floorf(left + w * 0.5f);

  prompt_rect(0, 0, 480, 270, 511, 0xA0000000u);
  prompt_rect(x0, y0, x1, y1, 510, 0xFF2C0E35u);
  const f32 fx0 = (f32)x0, fy0 = (f32)y0, fx1 = (f32)x1, fy1 = (f32)y1;
  const u32 border = 0xFF4525BDu;
  draw_line(PROMPT_QUEUE, 1, 509, fx0, fy0, fx1, fy0, 2, border);
  draw_line(PROMPT_QUEUE, 1, 509, fx0, fy1, fx1, fy1, 2, border);
  draw_line(PROMPT_QUEUE, 1, 509, fx0, fy0, fx0, fy1, 2, border);
  draw_line(PROMPT_QUEUE, 1, 509, fx1, fy0, fx1, fy1, 2, border);

  prompt_text(cx, floorf(top + 15), RENDER_ALIGN_CENTRE, advance, 0xFFFFFFFFu, k_title);
  for (i32 row = 0; row < 2; ++row) {
    const u32 colour = row == s_arcade_state.quit_selection ? 0xFF38EAFFu : 0xFF808080u;
    prompt_text(cx, floorf(top + 15 + band) + (f32)(row * advance), RENDER_ALIGN_CENTRE, advance, colour, k_rows[row]);
  }
}

}  // namespace

void arcade_quit_prompt_toggle() {
  if (s_arcade_state.quit_closed) return;  // the prompt's own update has just answered this press
  if (s_arcade_state.quit_prompt) {
    s_arcade_state.quit_prompt = 0;
    return;
  }
  s_arcade_state.quit_frames = 0;
  s_arcade_state.quit_selection = 0;
  s_arcade_state.quit_prompt = 1;
}

void arcade_rage_quit_init() {
  s_arcade_state.quit_prompt = 0;
  s_arcade_state.quit_frames = 0;
  s_arcade_state.quit_selection = 0;
}

void arcade_rage_quit_update() {
  if (!s_arcade_state.quit_prompt || !platform_window_in_front()) return;
  prompt_input();
  prompt_draw();
  ++s_arcade_state.quit_frames;
  draw_render_target(PROMPT_COMPOSE_QUEUE, 1, 5, PROMPT_TARGET, 0xFFFFFFFFu);
}
