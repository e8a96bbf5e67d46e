/*
 * Runs a vertical menu whose cursor, items, locks and UI context live in one global record,
 * s_bonus_menu. Each update merges the keyboard and the pads into one set of presses, acts on
 * them, and then builds and draws the whole menu again, so a cursor move shows in the same frame.
 * bonus_menu_init has to come first: it makes the UI context, without which nothing is drawn, and
 * then fills in the texts and locks. Choosing an item leaves through game_set_mode.
 */
#include "menus/bonus_menu.h"

#include "input/input.h"
#include "level/level_ids.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menus.h"
#include "opt/locale/locale.h"
#include "platform/platform.h"
#include "players/players.h"
#include "render2d/render2d.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "text/font.h"
#include "draw/draw.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

bonus_menu_t s_bonus_menu;

namespace {

const i32 PORTS = 4;
const u32 LOCKED = 0xFF7F7F7F, LOCKED_HIGHLIGHTED = 0xFF006B7F;

struct bonus_edges_t {
  bool up, down, accept, cancel;
};

// True only in the frame the button goes down, so holding it moves the cursor one step and no
// more.
bool pad_pressed(const input_pad_t* p, i32 bit) {
  return (p->current.buttons >> bit & 1) && !(p->previous.buttons >> bit & 1);
}

// Ports 0 to 3 through the port-to-pad table, the keyboard with port 0,
// until the first port that accepts.
bonus_edges_t edges_read() {
  // Presses are merged with OR, so two players pressing down in the same frame move the cursor
  // once.
  bonus_edges_t e = {};
  if (!s_input) return e;
  for (i32 port = 0; port < PORTS && !e.accept; ++port) {
    if (port == 0) {
      e.up |= menu_key_pressed(INPUT_KEY_UP);
      e.down |= menu_key_pressed(INPUT_KEY_DOWN);
      e.accept |= menu_key_pressed(INPUT_KEY_ENTER) || menu_key_pressed(INPUT_KEY_SPACE);
      e.cancel |= menu_key_pressed(INPUT_KEY_ESCAPE);
    }
    // Two lookups lead to a pad: the port gives an index, and `allocated` gives the slot in
    // `pads`. A negative index means the port has no pad to read.
    const i32 index = input_pad_index_of_port(port);
    if (index < 0) continue;
    const input_pad_t* p = &s_input->pads[s_input->allocated[index]];
    e.up |= pad_pressed(p, INPUT_BUTTON_DPAD_UP) || pad_pressed(p, INPUT_BUTTON_LSTICK_UP);
    e.down |= pad_pressed(p, INPUT_BUTTON_DPAD_DOWN) || pad_pressed(p, INPUT_BUTTON_LSTICK_DOWN);
    e.accept |= pad_pressed(p, INPUT_BUTTON_MENU_ACCEPT);
    e.cancel |= pad_pressed(p, INPUT_BUTTON_MENU_BACK);
  }
  return e;
}

void act(const bonus_edges_t& e) {
  bonus_menu_t* m = &s_bonus_menu;
  // Down is handled before up, and the cursor stops at both ends instead of wrapping. With both
  // pressed on the first item it goes to 1 and back to 0, with two sounds.
  if (e.down && m->cursor < BONUS_ITEMS - 1) {
    ++m->cursor;
    sound_play(sound_find("sfx_ui_cursor"), nullptr);
  }
  if (e.up && m->cursor > 0) {
    --m->cursor;
    sound_play(sound_find("sfx_ui_cursor"), nullptr);
  }
  if (e.cancel) game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_FADE, 30);
  if (!e.accept) return;
  if (m->cursor == BONUS_COMBAT_TRAINING) {
    s_game.progress = 0;
    // Combat training opens without asking its lock. Any other cursor position is taken as the
    // speed run, and accepting that while locked does nothing.
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_TUTORIAL, TRANSITION_SQUARES, 30);
  } else if (!m->items[BONUS_SPEED_RUN].locked) {
    game_set_mode(GAME_MODE_SPEED_RUN_MENU, 0, TRANSITION_FADE, 30);
  }
}

u32 item_colour(const bonus_item_t* item, bool highlighted) {
  if (item->locked) return highlighted ? LOCKED_HIGHLIGHTED : LOCKED;
  return highlighted ? MENU_ORANGE : MENU_GREY;
}

void layout(ui_ctx_t* ui) {
  const bonus_menu_t* m = &s_bonus_menu;
  const render2d_t* r = s_draw.renderer;
  const font_t* font = r ? r->fonts[MENU_FONT_HINT] : nullptr;
  // The widest item sets the width, with 200 as the least, which is also what remains when there
  // is no font to measure with.
  f32 W = 200;
  for (const bonus_item_t& item : m->items) {
    const f32 w = font ? (f32)font_measure_text(font, item.text) : 0;
    if (w > W) W = w;
  }
  ui_begin(ui);
  ui_push(ui, nullptr, UI_KIND_GROUP);
  ui_children_begin(ui);
  menu_bolts_backdrop(ui, 50);
  menu_dimming(ui);
  // Three nested boxes make the frame, and a lower layer lies further in front. For W = 260 they
  // are 306, 304 and 300 wide, which leaves a black line of 1 and a white one of 2 on each side.
  menu_rect_centred(ui, {W + 46, 99}, MENU_BLACK, 30, {0, 0});
  menu_rect_centred(ui, {W + 44, 97}, MENU_WHITE, 20, {0, 0});
  menu_rect_centred(ui, {W + 40, 93}, MENU_PURPLE, 10, {0, 0});
  ui_children_begin(ui);

  ui_text_data_t* t = menu_text(ui, MENU_FONT_TITLE, "%s", locale_get("str_bonus_modes"));
  menu_place(ui, {W + 46, 30}, {0.5f, 0}, {0.5f, 0}, {0, 0});
  menu_layer(ui, 0, true);
  menu_text_shadow(t, 2, MENU_BLACK, 1);

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {W + 46, 60}, {0.5f, 0}, {0.5f, 0}, {0, 30});
  ui_children_begin(ui);
  for (i32 k = 0; k < BONUS_ITEMS; ++k) {
    const bonus_item_t* item = &m->items[k];
    const bool highlighted = k == m->cursor;
    t = menu_text(ui, MENU_FONT_HINT, "%s", item->text);
    menu_place(ui, {W + 46, 20}, {0.5f, 0}, {0.5f, 0}, {0, 20.0f * (f32)k});
    menu_layer(ui, 0, true);
    ui_current(ui)->color = item_colour(item, highlighted);
    menu_text_shadow(t, 2, MENU_BLACK, 1);
    if (highlighted) {
      // In front of the panel's fill, behind the text.
      ui_children_begin(ui);
      ui_rect(ui, MENU_VIOLET);
      menu_name(ui, "selection_box");
      ui_element_t* box = ui_current(ui);
      // The box is a child of the item's text, so it centres on that row. The relative width flag
      // has to go for W to count as a plain width, which keeps the box equally wide for short and
      // long texts.
      box->flags &= ~UI_FLAG_RELATIVE_WIDTH;
      box->size.x = W;
      box->align = box->anchor = {0.5f, 0.5f};
      menu_layer(ui, 5, true);
      if (auto* quad = (ui_quad_data_t*)box->data) quad->material = ui_material_find(ui, "noise_disolve_edges");
      ui_children_end(ui);
    }
    if (highlighted && item->locked && item->hint) {
      t = menu_text(ui, MENU_FONT_RECORD, "%s", item->hint);
      // The hint's offset follows the row: for item 1 it is 20 + 25 = 45.
      menu_place(ui, {480, 20}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20.0f * (f32)k + 25});
      menu_layer(ui, 0, true);
      ui_current(ui)->color = MENU_GREY;
      menu_text_shadow(t, 2, MENU_BLACK, 1);
    }
  }
  // Closes the item group. The two ends after the hint row close the panel and then the root
  // group; each begin needs its end before ui_end.
  ui_children_end(ui);

  menu_hint_row(ui, W, locale_get("str_gp_select"), locale_get("str_back"));
  menu_place(ui, {W, 23}, {0.5f, 0}, {0.5f, 0}, {0, 73});

  ui_children_end(ui);
  ui_children_end(ui);
  ui_end(ui);
  ui_draw(ui);
  selection_box_shader_params(ui);
}

}  // namespace

// The speed run lock is worked out here and not per frame, so heroes unlocked later count only
// after another reset.
void bonus_menu_reset() {
  s_bonus_menu.cursor = BONUS_COMBAT_TRAINING;
  s_bonus_menu.items[BONUS_COMBAT_TRAINING].locked = 0;
  s_bonus_menu.items[BONUS_SPEED_RUN].locked = s_game.num_unlocked_vigilors < BONUS_HEROES_FOR_SPEED_RUN ? 1 : 0;
}

void bonus_menu_init() {
  // The context is made once and kept, so calling init again only renews the texts, cursor and
  // locks.
  if (!s_bonus_menu.ui) s_bonus_menu.ui = menu_ui_create(MENU_QUEUE, MENU_BASE_LAYER);
  bonus_menu_refresh_texts();
  bonus_menu_reset();
}

void bonus_menu_refresh_texts() {
  bonus_menu_t* m = &s_bonus_menu;
  m->items[BONUS_COMBAT_TRAINING].text = locale_get("str_combat_training");
  m->items[BONUS_COMBAT_TRAINING].hint = nullptr;
  m->items[BONUS_SPEED_RUN].text = locale_get("str_speed_run");
  m->items[BONUS_SPEED_RUN].hint = locale_get("str_speed_run_unlock_tip");
}

void bonus_menu_update() {
  // With the window in the background input is ignored, but the menu is still drawn.
  if (platform_window_in_front()) act(edges_read());
  if (s_bonus_menu.ui) layout(s_bonus_menu.ui);
  ++s_bonus_menu.drawn_frames;
}
