/*
 * Drives and draws one scrolling panel of control rows. Constant tables hold the text keys, which
 * move_list_refresh_texts resolves into s_move_list. Opening resets the scroll state and sets
 * is_open; from then on each update reads the owner's input, scrolls by at most one row, and then
 * either closes or rebuilds the whole panel. move_list_init has to run first, since it creates the
 * UI context and fills the rows.
 */
#include "menus/move_list.h"

#include <math.h>
#include <stdio.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "input/input.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menu_sound.h"
#include "menus/menus.h"
#include "menus/pause_menu.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "shell/game_init.h"
#include "render2d/sprite_file.h"
#include "state/game_state.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

move_list_t s_move_list;

namespace {

struct row_keys_t {
  const char* name;
  const char* input;
  const char* condition;
};

// Rows stand in section order: 15 for the heroes, 5 for the machines, 8 for the robot. layout
// walks them with one running index, so adding or moving a row means keeping k_section_rows in
// step, or rows appear under the wrong title.
const row_keys_t k_rows[MOVE_LIST_ROWS] = {
    {"str_move_walk", "{game_up}{game_down}{game_left}{game_right}", nullptr},
    {"str_move_dash", "{game_right}{game_right} / {game_left}{game_left}", nullptr},
    {"str_move_jump", "{game_jump}", nullptr},
    {"str_move_double_jump", "{game_jump}{game_jump}", nullptr},
    {"str_move_dodge", "{game_dodge}", nullptr},
    {"str_move_attack", "{game_attack}", nullptr},
    {"str_move_dash_kick", "{game_right}{game_right}{game_attack} / {game_left}{game_left}{game_attack}", nullptr},
    {"str_move_rising_attack", "{game_up}{game_attack}", nullptr},
    {"str_move_dive_kick", "{game_jump}{game_attack}", nullptr},
    {"str_move_down_smash", "{game_jump}{game_jump}{game_attack}", nullptr},
    {"str_move_super_attack", "{game_super}", nullptr},
    {"str_move_grab", "{game_left}{game_right}", "str_move_condition_grab"},  // a grab is walked into
    {"str_move_grab_attack", "{game_attack}", "str_move_condition_grab_attack"},
    {"str_move_throw", "{game_right}{game_attack}", "str_move_condition_throw"},
    {"str_move_taunt", "{game_super}", "str_move_condition_taunt"},
    {"str_move_move", "{game_up}{game_down}{game_left}{game_right}", nullptr},
    {"str_move_shoot", "{game_attack}", nullptr},
    {"str_move_dodge", "{game_dodge}", nullptr},
    {"str_move_jump", "{game_jump}", nullptr},
    {"str_move_super_attack", "{game_super}", nullptr},
    {"str_move_move", "{game_up}{game_down}", nullptr},
    {"str_move_dodge", "{game_left}{game_right}", nullptr},
    {"str_move_left_punch", "{game_attack}", nullptr},
    {"str_move_right_punch", "{game_jump}", nullptr},
    {"str_move_run", "{game_up}{game_up}", nullptr},
    {"str_move_hop_back", "{game_down}{game_down}", nullptr},
    {"str_move_rocket_fist", "{game_attack}", "str_move_condition_rocket_fist"},
    {"str_move_power_sword", "{game_attack}", "str_move_condition_power_sword"},
};
const char* const k_section_keys[3] = {"str_power_vigilor_caps", "str_trovaks_and_bikes", "str_colossar"};
const i32 k_section_rows[3] = {MOVE_LIST_HERO_ROWS, MOVE_LIST_MACHINE_ROWS, MOVE_LIST_ROBOT_ROWS};

constexpr u32 SCREEN_QUEUE = 5;
constexpr f32 PANEL_H = 198;
constexpr f32 LINE = (f32)MOVE_LIST_LINE;
// Screen y limits of the visible band: 127 units, enough for six 21-unit lines.
constexpr f32 CLIP_TOP = 79, CLIP_BOTTOM = 206;

struct signals_t {
  bool cancel, up, down, up_held, down_held;
};

// Reduces both input sources to the same five signals. A negative owner takes the keyboard and any
// connected pad; otherwise the pause menu's reading for that slot is used.
signals_t read_signals() {
  signals_t in = {};
  const i32 owner = s_move_list.owner;
  if (owner < 0) {
    in.cancel = menu_key_pressed(INPUT_KEY_ESCAPE) || menu_any_pad_pressed(INPUT_BUTTON_MENU_BACK);
    in.up = menu_key_pressed(INPUT_KEY_UP) || menu_any_pad_pressed(INPUT_BUTTON_DPAD_UP);
    in.down = menu_key_pressed(INPUT_KEY_DOWN) || menu_any_pad_pressed(INPUT_BUTTON_DPAD_DOWN);
    in.up_held = menu_key_held(INPUT_KEY_UP) || menu_any_pad_held(INPUT_BUTTON_DPAD_UP);
    in.down_held = menu_key_held(INPUT_KEY_DOWN) || menu_any_pad_held(INPUT_BUTTON_DPAD_DOWN);
  } else {
    menu_edges_t e;
    menu_held_t held;
    pause_menu_owner_input(owner, &e, &held);
    in.cancel = e.back;
    in.up = e.up;
    in.down = e.down;
    in.up_held = held.up;
    in.down_held = held.down;
  }
  return in;
}

// One step at most: an edge first (down before up), else a held direction's repeat.
void scroll_step(const signals_t& in) {
  move_list_t* m = &s_move_list;
  if (in.down && m->scroll < MOVE_LIST_LAST_SCROLL) {
    ++m->scroll;
    m->hold_ticks = 0;
    menu_sound_play("sfx_ui_cursor");
  } else if (in.up && m->scroll > 0) {
    --m->scroll;
    m->hold_ticks = 0;
    menu_sound_play("sfx_ui_cursor");
  } else if (!in.up && !in.down && (in.up_held || in.down_held)) {
    // Up wins when both directions are held.
    const i32 step = in.up_held ? -1 : 1;
    const bool room = step < 0 ? m->scroll > 0 : m->scroll < MOVE_LIST_LAST_SCROLL;
    // The press sets the counter to 0, so it passes 29 on the 31st held tick. Going back to 25,
    // plus the increment below, leaves 26, and further steps follow every fifth tick.
    if (room && m->hold_ticks > 29) {
      m->scroll += step;
      m->hold_ticks = 25;
      menu_sound_play("sfx_ui_cursor");
    }
    ++m->hold_ticks;
  }
}

// Width of the name column, or of the input column with its conditions, never under 50. Measuring
// the current texts lets the panel adapt to a language change.
f32 widest(i32 font, bool inputs) {
  f32 w = 50;
  for (const move_list_row_t& row : s_move_list.rows) {
    const f32 v = inputs ? menu_text_width(font, row.input) + (row.condition ? menu_text_width(2, row.condition) : 0)
                         : menu_text_width(font, row.name);
    w = v > w ? v : w;
  }
  return w;
}

// The per-frame clone of "rect_mask" that shows only the band between the
// header and the back hint; the menus' text material without it.
i32 clip_material(f32 panel_w) {
  render2d_t* r = s_draw.renderer;
  const material_t* mask = r ? material_find(r, "rect_mask") : nullptr;
  const i32 clone = mask ? material_clone(r, mask->index) : -1;
  if (clone < 0) return MENU_MATERIAL_TEXT;
  material_t* m = material_get(r, (u32)clone);
  // As wide as the panel and centred on x 240: a 336-wide panel gives 72 to 408.
  const f32 invert = 0, top_left[2] = {240 - panel_w / 2, CLIP_TOP}, lower_right[2] = {240 + panel_w / 2, CLIP_BOTTOM};
  material_set_uniform(m, "u_invert", &invert, sizeof invert);
  material_set_uniform(m, "u_top_left", top_left, sizeof top_left);
  material_set_uniform(m, "u_lower_right", lower_right, sizeof lower_right);
  return clone;
}

// Adds one grey text drawn with the material `clip`. The new text is the current element, so its
// placing, layer and colour must be set before another element is added.
ui_text_data_t* clipped_text(ui_ctx_t* ui, i32 font, const char* text, vec2 size, vec2 at, u32 halign, i32 clip) {
  ui_text_data_t* t = menu_text(ui, font, "%s", text);
  menu_place(ui, size, {0, 0}, {0, 0}, at);
  menu_layer(ui, 0, true);
  menu_text_align(t, halign, UI_ALIGN_END);
  menu_text_shadow(t, 2, MENU_BLACK, 1);
  ui_current(ui)->color = MENU_GREY;
  if (t) t->material = clip;
  return t;
}

void draw_arrows(f32 panel_w) {
  const sprite_t* down = sprite_find_by_name("hud/nav_arrow_down");
  if (!down) return;
  const sprite_t* up = sprite_find_by_name("hud/nav_arrow_up");
  // The sine's absolute value peaks every 30 frames, so the lower arrow sways between y 193 and
  // 196 and the upper one between 91 and 94.
  const f32 bob = fabsf(sinf(2 * 3.14159265f * (f32)s_game.frame / 60.0f)) * 3 + 3;
  const f32 x = floorf(240 + panel_w / 2 - 25);
  const f32 px = floorf((f32)down->source_width / 2), py = floorf((f32)down->source_height / 2);
  if (s_move_list.scroll < MOVE_LIST_LAST_SCROLL) {
    draw_sprite(SCREEN_QUEUE, down, MATERIAL_SPRITE_ALPHA, 100, x, 199 - bob, px, py, 0, 1, 1, 0, 0, MENU_WHITE);
  }
  if (up && s_move_list.scroll > 0) {
    draw_sprite(SCREEN_QUEUE, up, MATERIAL_SPRITE_ALPHA, 100, x, 88 + bob, px, py, 0, 1, 1, 0, 0, MENU_WHITE);
  }
}

void layout(ui_ctx_t* ui) {
  move_list_t* m = &s_move_list;
  const f32 wn = widest(MENU_FONT_HINT, false), wi = widest(MENU_FONT_HINT, true);
  // 106 is 53 units left of the names, 3 between the columns and 50 at the right. With wn 80 and
  // wi 150 the panel is 336 wide and the inputs run from 136 to 286.
  const f32 wp = wn + wi + 106;
  const f32 target = -LINE * (f32)m->scroll;
  // Covers a tenth of the remaining distance per update: one row down goes 0, -2.1, -3.99 and so
  // on. The snap below ends this after 39 updates; without it the offset would keep creeping
  // towards the target.
  m->scroll_offset = 0.1f * target + 0.9f * m->scroll_offset;
  if (fabsf(m->scroll_offset - target) <= 0.35f) m->scroll_offset = target;
  draw_arrows(wp);
  const i32 clip = clip_material(wp);

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {0, 0});
  ui_children_begin(ui);
  menu_dimming(ui);
  menu_panel(ui, {wp, PANEL_H}, {0, 0});
  ui_children_begin(ui);

  ui_text_data_t* t = menu_text(ui, MENU_FONT_TITLE, "%s", locale_get("str_move_list"));
  menu_place(ui, {wp - 6, 40}, {0.5f, 0}, {0.5f, 0}, {0, 0});
  menu_layer(ui, 0, true);
  menu_text_shadow(t, 2, MENU_BLACK, 1);
  ui_rect(ui, MENU_VIOLET);
  menu_place(ui, {wp - 6, 40}, {0.5f, 0}, {0.5f, 0}, {0, 0});
  menu_layer(ui, 5, true);
  menu_name(ui, "header_band");

  ui_push(ui, nullptr, UI_KIND_GROUP);
  // 33 lines are 28 rows, 3 titles and 2 blank lines. Flooring keeps the text on whole units while
  // it eases.
  menu_place(ui, {wp - 6, 33 * LINE}, {0, 0}, {0, 0}, {0, floorf(m->scroll_offset) + 35});
  ui_children_begin(ui);
  f32 y = 0;
  i32 row = 0;
  for (i32 section = 0; section < 3; ++section) {
    // Leaves a blank line before each later title: the hero rows end at y 336, so the machines'
    // title stands at 357.
    if (section > 0) y += LINE;
    t = menu_text(ui, MENU_FONT_HINT, "%s", m->section_titles[section]);
    menu_place(ui, {wp, LINE}, {0.5f, 0}, {0.5f, 0}, {0, y});
    menu_layer(ui, 0, true);
    menu_text_align(t, UI_ALIGN_CENTRE, UI_ALIGN_END);
    menu_text_shadow(t, 2, MENU_BLACK, 1);
    ui_current(ui)->color = MENU_ORANGE;
    if (t) t->material = clip;
    y += LINE;
    for (i32 i = 0; i < k_section_rows[section]; ++i, ++row, y += LINE) {
      const move_list_row_t& r = m->rows[row];
      char name[160];
      snprintf(name, sizeof name, "%s:", r.name);
      clipped_text(ui, MENU_FONT_HINT, name, {wn, LINE}, {53, y}, UI_ALIGN_END, clip);
      clipped_text(ui, MENU_FONT_HINT, r.input, {wi, LINE}, {wn + 56, y}, UI_ALIGN_START, clip);
      if (r.condition) {
        // A condition follows its own input by 3 units instead of lining up in a column.
        const f32 x = floorf(menu_text_width(MENU_FONT_HINT, r.input)) + wn + 59;
        clipped_text(ui, 2, r.condition, {wi, LINE}, {x, y}, UI_ALIGN_START, clip);
      }
    }
  }
  ui_children_end(ui);

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {wn, 23}, {0, 0}, {0, 0}, {0, 172});
  ui_children_begin(ui);
  t = menu_text(ui, MENU_FONT_HINT, "{menu_cancel} %s", locale_get("str_back"));
  menu_place(ui, {wn, 23}, {0, 0}, {0, 0}, {20, 0});
  menu_layer(ui, -2, false);
  menu_text_align(t, UI_ALIGN_START, UI_ALIGN_START);
  menu_text_shadow(t, 1, MENU_BLACK, 1);
  ui_children_end(ui);

  ui_children_end(ui);  // panel fill
  ui_children_end(ui);  // screen
}

}  // namespace

// Keeps an existing UI context when called again, so `list` is used just for the first creation.
// is_open and hold_ticks are left to move_list_open.
void move_list_init(render_list_t* list) {
  move_list_t* m = &s_move_list;
  if (!m->ui) {
    ui_ctx_desc_t desc = {s_draw.renderer, list, {480, 270}, 100, 0, 0};
    m->ui = ui_create(&desc);
  }
  m->scroll = m->open_ticks = 0;
  m->scroll_offset = 0;
  m->owner = 0;
  move_list_refresh_texts();
}

// Has to run again after a language change, because the rows keep the pointers that locale_get
// returned. The inputs are constant strings and need no lookup.
void move_list_refresh_texts() {
  move_list_t* m = &s_move_list;
  for (i32 i = 0; i < 3; ++i) m->section_titles[i] = locale_get(k_section_keys[i]);
  for (i32 i = 0; i < MOVE_LIST_ROWS; ++i) {
    m->rows[i].name = locale_get(k_rows[i].name);
    m->rows[i].input = k_rows[i].input;
    m->rows[i].condition = k_rows[i].condition ? locale_get(k_rows[i].condition) : nullptr;
  }
}

// Zeroing the drawn offset along with scroll shows the top at once, instead of easing back from
// where the list was last closed.
void move_list_open(i32 owner) {
  move_list_t* m = &s_move_list;
  m->owner = owner;
  m->scroll = m->open_ticks = m->hold_ticks = 0;
  m->scroll_offset = 0;
  m->is_open = 1;
}

void move_list_update() {
  move_list_t* m = &s_move_list;
  if (!m->is_open) return;
  const signals_t in = read_signals();
  scroll_step(in);
  // Returns before drawing, so the list disappears in the same update as the cancel press.
  if (in.cancel) {
    m->is_open = 0;
    return;
  }
  // Without a context the list still takes input and can be closed, but draws nothing.
  if (ui_ctx_t* ui = m->ui) {
    ui_begin(ui);
    layout(ui);
    ui_end(ui);
    ui_draw(ui);
    selection_box_shader_params(ui);
  }
  ++m->open_ticks;
}
