/*
 * Runs one modal yes/no question at a time, optionally preceded by a count of the remaining
 * continues, with its state in s_popup. Opening copies the caller's parameters in and bars new
 * joins; an update then reads input first and, if no answer came, rebuilds and draws the element
 * tree and advances the frame counter. That counter times the input delay, the drop of the count
 * and the switch to the question. Loaded state is checked before it replaces the live popup.
 */
#include "menus/popup.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "draw/draw.h"
#include "hud/hud.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "online/netplay.h"
#include "opt/locale/locale.h"
#include "platform/platform.h"
#include "players/players.h"
#include "render2d/render2d.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/state_sections.h"
#include "state/state_stream.h"
#include "text/font.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

popup_t s_popup;

namespace {

const f32 TWO_PI = 6.28318530718f;

// Null without a renderer or for a slot out of range; callers then measure text as 0 wide and fall
// back on their minimum sizes.
const font_t* font_of(i32 slot) {
  const render2d_t* r = s_draw.renderer;
  return r && slot >= 0 && slot < (i32)RENDER_FONT_SLOTS ? r->fonts[slot] : nullptr;
}

i32 clamp_i(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The answer: the callback, the drop-in flag back, the popup closed.
void answer(bool yes) {
  popup_t* p = &s_popup;
  popup_result_fn result = p->result;
  if (result) result(yes ? 1 : 0);
  s_game.join_allowed = p->saved_join_allowed;
  p->open = 0;
  p->kind = POPUP_KIND_NONE;
}

// True when the popup answered (the frame ends there).
bool input_step() {
  popup_t* p = &s_popup;
  // The delay keeps a press made around the opening from answering at once: frames must exceed
  // POPUP_INPUT_DELAY before any input is read.
  if (s_game.transition_active || p->frames <= (i32)POPUP_INPUT_DELAY) return false;
  if (!platform_window_in_front() && !s_netplay) return false;
  menu_edges_t e;
  // A negative player means the popup belongs to no slot, so the devices are read directly.
  if (p->player < 0) {
    menu_edges_from_devices(&e, MENU_ACCEPT_ENTER_ONLY);
  } else {
    menu_edges_from_player(&e, p->player);
  }
  // Right is tested before left, so with both pressed the cursor ends on 0, the "no" choice, from
  // either side.
  if (e.right && p->cursor == 0) {
    p->cursor = 1;
    sound_play(sound_find("sfx_ui_cursor"), nullptr);
  }
  if (e.left && p->cursor == 1) {
    p->cursor = 0;
    sound_play(sound_find("sfx_ui_cursor"), nullptr);
  }
  if (e.accept) {
    sound_play(sound_find("sfx_ui_select"), nullptr);
    answer(p->cursor != 0);
    return true;
  }
  // Back answers no wherever the cursor stands; accept was tested first and wins when both arrive
  // together.
  if (e.back) {
    answer(false);
    return true;
  }
  return false;
}

void backdrop(ui_ctx_t* ui) {
  if (s_popup.bolts) menu_bolts_backdrop(ui, 50);
  menu_dimming(ui);
}

void shadowed(ui_text_data_t* t) { menu_text_shadow(t, 1, MENU_PURPLE, 1); }

// The question's glyphs hang below their boxes: the panel is this much
// taller, and its lines sit this much higher above its bottom edge.
const f32 BOTTOM_MARGIN = 10.0f;

void question(ui_ctx_t* ui) {
  const popup_t* p = &s_popup;
  const font_t* font = font_of(MENU_FONT_HINT);
  const bool extra = p->extra_text[0] != 0;
  // The panel is as wide as its widest line, the extra line under the choices
  // included, and one line taller with it, so no text leaves the frame.
  const font_t* small = font_of(MENU_FONT_SMALL);
  const i32 w = font ? font_measure_text(font, p->text) : 0;
  const i32 ew = extra && small ? font_measure_text(small, p->extra_text) : 0;
  // With 10 units of margin on each side: a widest line of 200 gives 220, while 100 is raised to
  // 160 and 300 is cut to 240.
  const f32 W = (f32)clamp_i((w > ew ? w : ew) + 20, 160, 240);
  char wrapped[POPUP_TEXT_CAPACITY * 2];
  // Wrapped here only to count the lines for the panel's height; 155 must match the width of the
  // text element placed below, or the two would break differently.
  const i32 lines = font ? s_font_wrap_text(font, wrapped, sizeof wrapped, p->text, 155) + 1 : 1;
  const i32 lh = font ? font->line_height - 3 : 0;
  // For a line height of 15, lh is 12, so a two-line question gives 3 * 12 + 70 + 10 = 116.
  const f32 H = (f32)((lines + 1) * lh + 70) + BOTTOM_MARGIN;

  backdrop(ui);
  menu_panel(ui, {W, H}, {0, 0});
  ui_children_begin(ui);

  ui_text_data_t* t = menu_text(ui, MENU_FONT_HINT, "{menu_accept} %s", locale_get("str_gp_select"));
  menu_place(ui, {W, H - 12 - BOTTOM_MARGIN}, {0, 0}, {0, 0}, {0, 0});
  menu_layer(ui, 0, true);
  menu_text_align(t, UI_ALIGN_CENTRE, UI_ALIGN_END);
  shadowed(t);

  t = menu_text(ui, MENU_FONT_HINT, "%s", p->text);
  menu_place(ui, {155, (f32)((lines + 1) * lh)}, {0.5f, 0}, {0.5f, 0}, {0, 5});
  menu_layer(ui, 0, true);
  if (t) {
    t->wrap = 1;
    t->line_height = lh;
  }
  shadowed(t);

  if (extra) {
    t = menu_text(ui, MENU_FONT_SMALL, "%s", p->extra_text);
    menu_place(ui, {W, H - 28 - BOTTOM_MARGIN}, {0, 0}, {0, 0}, {0, 0});
    menu_layer(ui, 0, true);
    menu_text_align(t, UI_ALIGN_CENTRE, UI_ALIGN_END);
    shadowed(t);
  }

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {W, extra ? 88.0f : 78.0f}, {0.5f, 1}, {0.5f, 1}, {0, -BOTTOM_MARGIN});
  ui_children_begin(ui);
  // One cycle takes 0.4 seconds, or 24 frames at 60 per second; bob + 1 runs from 0 to 2, so the
  // selected choice never sinks below its resting place.
  const f32 bob = sinf(TWO_PI * ((f32)s_game.frame / 60.0f) / 0.4f);
  for (u32 i = 0; i < 2; ++i) {
    const bool selected = p->cursor == i;
    t = menu_text(ui, MENU_FONT_CHOICE, "%s", i == 0 ? p->no_text : p->yes_text);
    // Both boxes are W / 2 - 10 wide: for W = 200, "no" spans 10 to 100 and "yes" 100 to 190,
    // leaving equal side margins.
    const f32 x = (f32)i * W / 2 + (i == 0 ? 10.0f : 0.0f);
    menu_place(ui, {W / 2 - 10, extra ? 88.0f : 78.0f}, {0, 0}, {0, 0}, {x, selected ? -(bob + 1) : 0});
    menu_layer(ui, 0, true);
    ui_current(ui)->color = selected ? MENU_ORANGE : MENU_GREY;
    if (selected) {
      menu_text_shadow(t, bob + 1, MENU_VIOLET, 1);
    } else {
      shadowed(t);
    }
  }
  ui_children_end(ui);
  ui_children_end(ui);
}

void continue_count(ui_ctx_t* ui) {
  popup_t* p = &s_popup;
  // The continue is already taken from s_game.continues, so one is added until the drop: with 2
  // left the line shows 3, then 2.
  const i32 count = s_game.continues + (p->frames < (i32)POPUP_COUNT_DROP ? 1 : 0);
  if (p->frames == POPUP_COUNT_DROP) sound_play(sound_find("sfx_ui_save_erase"), nullptr);
  const char* label = locale_get("str_continues_remaining");
  const font_t* font = font_of(MENU_FONT_HINT);
  char line[160];
  snprintf(line, sizeof line, "%s: %d", label, count);
  const f32 W = (f32)clamp_i((font ? font_measure_text(font, line) : 0) + 40, 160, 200);
  backdrop(ui);
  menu_panel(ui, {W, 40}, {0, 0});
  ui_children_begin(ui);
  ui_text_data_t* t = menu_text(ui, MENU_FONT_HINT, "%s", line);
  menu_place(ui, {W, 40}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  menu_layer(ui, 0, true);
  shadowed(t);
  ui_children_end(ui);
}

bool utf8_continuation(u8 c) { return (c & 0xC0) == 0x80; }

}  // namespace

void popup_copy_text(char* out, u32 capacity, const char* text) {
  if (!capacity) return;
  u32 n = text ? (u32)strnlen(text, capacity) : 0;
  // Cut text must not end inside a UTF-8 character. With capacity 4, "abé" is four bytes; the cut
  // at 3 falls on the second byte of "é", so n steps back to 2 and "ab" is kept.
  if (n >= capacity) {
    n = capacity - 1;
    while (n > 0 && utf8_continuation((u8)text[n])) --n;  // text[n] would start the next character
  }
  if (n) memcpy(out, text, n);
  memset(out + n, 0, capacity - n);
}

void yes_no_init() {
  // The element tree outlives a repeated init: its pointer is held aside because the reset below
  // would lose it.
  ui_ctx_t* ui = s_popup.ui ? s_popup.ui : menu_ui_create(MENU_QUEUE, 400);
  s_popup = popup_t{};
  s_popup.queue = MENU_QUEUE;
  s_popup.ui = ui;
  yes_no_refresh_texts();
}

void yes_no_refresh_texts() {
  s_popup.no_text = locale_get("str_no");
  s_popup.yes_text = locale_get("str_yes");
}

void popup_open(const popup_params_t* params) {
  // Online, the notice and the pause menu make way for the popup; hiding the menu also drops its
  // owner's pause request.
  if (s_netplay && game_is_paused()) {
    online_notice_close();
    pause_menu_hide_keep_paused();
  }
  popup_t* p = &s_popup;
  p->result = params->result;
  popup_copy_text(p->text, sizeof p->text, params->text);
  popup_copy_text(p->extra_text, sizeof p->extra_text, params->extra_text);
  p->queue = params->queue;
  p->player = params->player;
  // Must not be POPUP_KIND_NONE: popup_is_active goes by the kind, and popup_serialize rejects an
  // open popup without one.
  p->kind = params->kind;
  // Flags are reduced to 0 or 1, the only values popup_serialize accepts on loading.
  p->cursor = params->cursor ? 1 : 0;
  p->bolts = params->bolts ? 1 : 0;
  p->count_first = params->count_first ? 1 : 0;
  p->frames = 0;
  p->open = 1;
  p->saved_join_allowed = s_game.join_allowed;
  s_game.join_allowed = 0;
  player_cancel_pending_joins();
}

void popup_close() {
  s_popup.open = 0;
  s_popup.kind = POPUP_KIND_NONE;
}

bool popup_is_active() { return s_popup.kind != POPUP_KIND_NONE; }

void popup_update() {
  popup_t* p = &s_popup;
  if (!p->open) return;
  if (input_step()) return;
  if (ui_ctx_t* ui = p->ui) {
    // Only the count is drawn into the queue the caller chose; the question uses the tree's own
    // queue, which is put back after drawing.
    render_list_t* own = ui->render_queue;
    render_list_t* list = p->count_first ? render_queue_get(p->queue) : own;
    if (list) {
      ui->render_queue = list;
      ui_begin(ui);
      if (p->count_first) {
        continue_count(ui);
      } else {
        question(ui);
      }
      ui_end(ui);
      ui_draw(ui);
      ui->render_queue = own;
    }
  }
  // The question takes over from the next update on, as this frame's tree is already drawn.
  if (p->count_first && p->frames > (i32)POPUP_COUNT_END) p->count_first = 0;
  p->frames += 1;
}

void popup_serialize(state_stream_t* s) {
  // Works on a copy, so a failed check leaves the live popup untouched; the copy also keeps the
  // element tree and the choice labels, which are not in the stream.
  popup_t p = s_popup;
  callback_ptr_serialize(s, (state_callback_t*)&p.result, CALLBACK_KIND_ANSWER);
  state_sync(s, &p.queue, 4);
  state_sync(s, &p.player, 4);
  state_sync(s, &p.kind, 4);
  state_sync(s, &p.frames, 4);
  state_sync(s, &p.cursor, 1);
  state_sync(s, &p.bolts, 1);
  state_sync(s, &p.count_first, 1);
  state_sync(s, &p.open, 1);
  state_sync(s, &p.saved_join_allowed, 1);
  // The texts as their whole fields (zero past their ends), each ending inside it.
  state_sync(s, p.text, sizeof p.text);
  state_sync(s, p.extra_text, sizeof p.extra_text);
  if (!state_reading(s)) return;
  // Both texts must hold a terminator before strlen runs on them below.
  const bool ended = memchr(p.text, 0, sizeof p.text) && memchr(p.extra_text, 0, sizeof p.extra_text);
  const bool flags = p.cursor <= 1 && p.bolts <= 1 && p.count_first <= 1 && p.open <= 1 && p.saved_join_allowed <= 1;
  const bool fits = p.queue < POPUP_QUEUE_LIMIT && p.player >= -1 && p.player < (i32)PLAYER_COUNT;
  // Open and kind must agree, since updating goes by one and popup_is_active by the other.
  if (!state_check(s, ended && flags && fits && (p.open != 0) == (p.kind != POPUP_KIND_NONE))) return;
  // A read that is not committing stops here, having only checked the data.
  if (!state_committing(s)) return;
  // What follows a text's end is zero, as an opening leaves it.
  const size_t text = strlen(p.text), extra = strlen(p.extra_text);
  memset(p.text + text, 0, sizeof p.text - text);
  memset(p.extra_text + extra, 0, sizeof p.extra_text - extra);
  s_popup = p;
}
