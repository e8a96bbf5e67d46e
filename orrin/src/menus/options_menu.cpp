/*
 * Turns input into changes of an item's value and writes that value through to the live setting
 * behind it. While open, an update handles input first, then rebuilds and draws the element tree.
 * A change goes from step_value or the accept branch to options_apply, which looks only at the
 * selected item. An item's count decides both how it reacts and how it is drawn. options_menu_init
 * has to run before the first opening, because the texts it loads also set the counts that
 * read_settings checks values against.
 */
#include "menus/options_menu.h"

#include <math.h>
#include <stdio.h>

#include "credits/credits.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "hud/action_glyphs.h"
#include "input/input.h"
#include "menus/language.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menu_sound.h"
#include "menus/menus.h"
#include "menus/pause_menu.h"
#include "menus/popup.h"
#include "online/netplay.h"
#include "opt/locale/locale.h"
#include "platform/platform.h"
#include "players/players.h"
#include "save/settings.h"
#include "shell/crt.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/rumble.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "state/state_sections.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

options_menu_t s_options_menu;

namespace {

// Indexed by the item constants of the header, so the order here must follow them.
const char* const k_label_keys[OPTIONS_ITEM_COUNT] = {
    "str_music",       "str_rumble",   "str_scanlines",       "str_gamepad",         "str_options_full_screen",
    "str_window_size", "str_language", "str_options_credits", "str_options_licenses"};
const char* const k_numbers[OPTIONS_MAX_VALUES] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
const char* const k_language_keys[LANGUAGE_COUNT] = {
    "str_options_language_english", "str_options_language_french", "str_options_language_italian",
    "str_options_language_german", "str_options_language_spanish"};
const char* const k_pads[3] = {"XBOX", "PLAYSTATION", "NINTENDO"};
// The index plus one is the window scale: index 2 is scale 3, 3 * 480 by 3 * 270.
const char* const k_sizes[4] = {"480x270", "960x540", "1440x810", "1920x1080"};
// The first and last entries are blanks that options_menu_refresh_texts fills with localized
// words.
const char* const k_crt_names[5] = {"", "CRT 1", "CRT 2", "720p", ""};

constexpr u32 ROW_SELECTED = MENU_ORANGE;
constexpr u32 ROW_PLAIN = MENU_GREY;
constexpr f32 PI = 3.14159265358979f;

// The fresh presses, plus the held state of left and right that input_step needs to repeat a step.
struct edges_t {
  menu_edges_t e;
  bool held_left, held_right;
};

// The kind of an item follows from its count alone. A count of 0, as between the clearing in
// options_menu_init and the loading of the texts, is none of the three.
bool is_toggle(const options_item_t& item) { return item.count == 2; }
bool is_action(const options_item_t& item) { return item.count == 1; }
bool is_list(const options_item_t& item) { return item.count > 2; }

// Stores the pointers and not the characters: the array passed in may be a local, but the strings
// must outlive the item's use of them. Entries from count on become empty strings, never null, so
// layout can measure all of them. The item's value is left alone, which lets a language change
// reload the texts without moving a setting.
void set_values(options_item_t* item, i32 count, const char* const* texts) {
  item->count = count;
  for (i32 i = 0; i < OPTIONS_MAX_VALUES; ++i) item->values[i] = i < count && texts ? texts[i] : "";
}

// The live settings into the values of items 0-6; credits and licences at 0.
void read_settings() {
  options_item_t* items = s_options_menu.items;
  items[OPTIONS_MUSIC].value = s_music_setting;
  items[OPTIONS_RUMBLE].value = s_rumble_setting;
  items[OPTIONS_SCANLINES].value = s_crt_setting;
  items[OPTIONS_GAMEPAD].value = s_button_glyph_style;
  items[OPTIONS_FULL_SCREEN].value = s_fullscreen ? 1 : 0;
  items[OPTIONS_WINDOW_SIZE].value = s_window_scale - 1;
  items[OPTIONS_LANGUAGE].value = locale_get_language_index();
  items[OPTIONS_CREDITS].value = items[OPTIONS_LICENSES].value = 0;
  // The settings are held to their ranges when read; the menu never shows a value outside its list.
  for (options_item_t& item : s_options_menu.items) {
    // Falls back to 0, not to the nearest bound: a music setting of 12 against 11 values shows as
    // 0. Only the item changes; the live setting keeps its number until the user steps the value.
    if (item.value < 0 || item.value >= item.count) item.value = 0;
  }
}

i32 visible_count() {
  i32 n = 0;
  for (const options_item_t& item : s_options_menu.items) n += item.visible ? 1 : 0;
  return n;
}

// With a negative player the presses and holds of every device are merged; otherwise both come
// from the one player who owns the pause.
edges_t read_edges() {
  const options_menu_t* m = &s_options_menu;
  edges_t in = {};
  if (m->player < 0) {
    menu_edges_from_devices(&in.e, MENU_ACCEPT_ENTER_ONLY);
    in.held_left = menu_key_held(INPUT_KEY_LEFT) || menu_any_pad_held(INPUT_BUTTON_DPAD_LEFT);
    in.held_right = menu_key_held(INPUT_KEY_RIGHT) || menu_any_pad_held(INPUT_BUTTON_DPAD_RIGHT);
  } else {
    menu_held_t held;
    pause_menu_owner_input(m->player, &in.e, &held);
    in.held_left = held.left;
    in.held_right = held.right;
  }
  return in;
}

// Stops at both ends of a list without wrapping and without a sound. The value has to be stored
// before options_apply, which reads it back from the selected item.
void step_value(i32 delta) {
  options_item_t& item = s_options_menu.items[s_options_menu.selected];
  const i32 next = item.value + delta;
  if (!is_list(item) || next < 0 || next >= item.count) return;
  item.value = next;
  menu_sound_play("sfx_ui_toggle");
  options_apply();
}

// True when the menu closed (nothing is drawn this frame).
bool input_step(i32 n) {
  options_menu_t* m = &s_options_menu;
  const bool scrolling = s_credits && s_credits->active;
  // Input waits for the settle updates and also for the whole time a credits scroller runs, so the
  // selection stands still while it scrolls.
  if (scrolling || m->open_frames < OPTIONS_SETTLE_UPDATES) return false;
  edges_t in = read_edges();
  const menu_edges_t& e = in.e;

  bool left = e.left, right = e.right;
  // Any fresh direction restarts the count, up and down included. The count rises once per update,
  // so with a start of 30 and a step of 8 a held direction first repeats 32 updates after the
  // press, then at 40, 48 and so on.
  if (e.up || e.down || e.left || e.right) {
    m->repeat_frames = 0;
  } else if (m->repeat_frames > OPTIONS_REPEAT_START && m->repeat_frames % OPTIONS_REPEAT_EVERY == 0) {
    left = in.held_left;
    right = in.held_right;
  }

  // selected counts all items, row only the visible ones. With the window size hidden, down from
  // full screen (item 4, row 4) passes item 5 and lands on the language, item 6, row 5. The test
  // against n - 1 guarantees a visible item further down for the loop to stop at.
  if (e.down && m->row < n - 1) {
    ++m->selected;
    ++m->row;
    while (m->selected < OPTIONS_ITEM_COUNT - 1 && !m->items[m->selected].visible) ++m->selected;
    menu_sound_play("sfx_ui_cursor");
  }
  // The first item is never hidden, so the loop going up always ends on a visible one and row
  // stays in step.
  if (e.up && m->selected > 0) {
    --m->selected;
    --m->row;
    while (m->selected > 0 && !m->items[m->selected].visible) --m->selected;
    menu_sound_play("sfx_ui_cursor");
  }
  // Runs after the cursor has moved, so a left or right in the same update acts on the newly
  // selected item.
  if (right) step_value(+1);
  if (left) step_value(-1);

  if (e.back) {
    settings_store();
    // Over a pause the menu closes itself at once. As a screen it only asks for the mode change
    // here and still goes on to draw this update.
    if (m->over_pause) {
      m->open = 0;
      return true;
    }
    game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_FADE, 30);
  }
  // Accept does nothing on a list; its values move with left and right only.
  if (e.accept) {
    options_item_t& item = m->items[m->selected];
    if (is_toggle(item)) {
      item.value = 1 - item.value;
      menu_sound_play(item.value == 1 ? "sfx_ui_check" : "sfx_ui_uncheck");
      options_apply();
    } else if (is_action(item)) {
      options_apply();
    }
  }
  return false;
}

// ---- applying ---------------------------------------------------------------------

void apply_window_size(i32 scale) {
  s_window_scale = scale;
  window_set_client_size((u32)(480 * scale), (u32)(270 * scale));
}

// The locale switches first because the refresh reads every text through it. The refresh includes
// this menu, so the drawing that follows in the same update already has the new language.
void apply_language(i32 value) {
  locale_set_language_index(value);
  s_language = value;
  options_refresh_every_screen();
  settings_store();
}


// ---- drawing ------------------------------------------------------------------------

f32 value_width(const char* text, f32 arrow) {
  return (text && *text ? menu_text_width(MENU_FONT_HINT, text) : 0.0f) + 2 * arrow + 4;
}

void checkbox(ui_ctx_t* ui, const options_item_t& item, f32 w, i32 material) {
  const options_menu_t* m = &s_options_menu;
  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {w, 20}, {1, 0}, {1, 0}, {11, 0});
  ui_children_begin(ui);
  // The mark is drawn over the box at the same place, and only for a value of 1. A sprite that was
  // not found is skipped.
  const sprite_t* sprites[2] = {m->check_box, item.value == 1 ? m->check_mark : nullptr};
  for (const sprite_t* sprite : sprites) {
    if (!sprite) continue;
    ui_sprite(ui, sprite);
    ui_current(ui)->align = ui_current(ui)->anchor = {0, 0};
    menu_layer(ui, 0, true);
    if (auto* d = (ui_sprite_data_t*)ui_current(ui)->data) d->material = material;
  }
  ui_children_end(ui);
}

void arrow(ui_ctx_t* ui, const sprite_t* sprite, f32 x, i32 material) {
  ui_sprite(ui, sprite);
  ui_element_t* e = ui_current(ui);
  e->align = e->anchor = {0, 0.5f};
  e->position = {x, 0};
  menu_layer(ui, 0, true);
  if (auto* d = (ui_sprite_data_t*)e->data) d->material = material;
}

void list_value(ui_ctx_t* ui, const options_item_t& item, f32 w, u32 colour, bool selected, f32 a, i32 material) {
  const char* text = item.values[item.value];
  ui_text_data_t* t = menu_text(ui, MENU_FONT_HINT, "%s", text);
  menu_place(ui, {w, 20}, {1, 0}, {1, 0}, {15, 0});
  menu_layer(ui, 0, true);
  menu_text_align(t, UI_ALIGN_START, UI_ALIGN_CENTRE);
  menu_text_shadow(t, 2, MENU_BLACK, 1);
  ui_current(ui)->color = colour;
  if (!selected) return;
  // Swings between 0 and 3 twice in 60 game frames: 1.5 at frame 0, 3 between frames 7 and 8. Both
  // arrows add it outwards, so they move apart and together in step.
  const f32 b = 1.5f + 1.5f * sinf(4 * PI * ((f32)s_game.frame / 60.0f));
  const sprite_t* right = sprite_find_by_name("arrow_0");
  const sprite_t* left = sprite_find_by_name("arrow_1");
  ui_children_begin(ui);
  // An arrow appears only where step_value would accept a step, so the first value has no left
  // arrow and the last no right one.
  if (right && item.value < item.count - 1) arrow(ui, right, menu_text_width(MENU_FONT_HINT, text) + 2 + b, material);
  if (left && item.value > 0) arrow(ui, left, -(a + 2 + b), material);
  ui_children_end(ui);
}

// index identifies the item for the selection test, visible_row sets its height on the panel. With
// the window size hidden, the language has index 6 but is drawn at row 5, 100 down.
void row(ui_ctx_t* ui, const options_item_t& item, i32 index, i32 visible_row, f32 w, f32 a, i32 sprite_material) {
  const bool selected = index == s_options_menu.selected;
  const u32 colour = selected ? ROW_SELECTED : ROW_PLAIN;
  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {2 * w, 20}, {0.5f, 0}, {0.5f, 0}, {0, (f32)(20 * visible_row)});
  ui_children_begin(ui);

  ui_text_data_t* t = menu_text(ui, MENU_FONT_HINT, "%s", item.label);
  // An action has no value, so its label is centred over the full width. Other labels end at the
  // middle of the row, where the value's half begins.
  menu_place(ui, {is_action(item) ? 2 * w : w, 20}, {0, 0}, {0, 0}, {0, 0});
  menu_layer(ui, 0, true);
  menu_text_align(t, is_action(item) ? UI_ALIGN_CENTRE : UI_ALIGN_END, UI_ALIGN_CENTRE);
  menu_text_shadow(t, 2, MENU_BLACK, 1);
  ui_current(ui)->color = colour;

  if (is_toggle(item)) checkbox(ui, item, w, sprite_material);
  if (is_list(item)) list_value(ui, item, w, colour, selected, a, sprite_material);
  if (selected) {
    menu_rect_centred(ui, {2 * w, 20}, MENU_VIOLET, 10, {0, 0});
    menu_name(ui, "selection_box");
  }
  ui_children_end(ui);
}

void layout(ui_ctx_t* ui) {
  const options_menu_t* m = &s_options_menu;
  const i32 n = visible_count();
  const sprite_t* arrow_right = sprite_find_by_name("arrow_0");
  const f32 a = arrow_right ? (f32)arrow_right->source_width : 0.0f;
  f32 l = 0, v = 0;
  // Measures hidden items and every value, not just the current ones, so the panel keeps its width
  // when a value changes or the window size row comes and goes.
  for (const options_item_t& item : m->items) {
    const f32 lw = menu_text_width(MENU_FONT_HINT, item.label);
    l = lw > l ? lw : l;
    for (const char* text : item.values) {
      const f32 vw = value_width(text, a);
      v = vw > v ? vw : v;
    }
  }
  // Both halves take the larger width, which keeps the line between labels and values in the
  // middle of the panel.
  const f32 w = l > v ? l : v;
  const vec2 panel = {2 * w + 46, (f32)(20 * n + 59)};
  const i32 sprite_material = ui_material_find(ui, "sprite_alpha");

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {0, 0});
  ui_children_begin(ui);
  if (!m->over_pause) menu_bolts_backdrop(ui, 50);
  menu_dimming(ui);
  menu_panel(ui, panel, {0, 0});
  ui_children_begin(ui);

  ui_text_data_t* t = menu_text(ui, MENU_FONT_TITLE, "%s", locale_get("str_options"));
  menu_place(ui, {panel.x, 30}, {0.5f, 0}, {0.5f, 0}, {0, 0});
  menu_layer(ui, 0, true);
  menu_text_shadow(t, 2, MENU_BLACK, 1);

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {2 * w, (f32)(20 * n)}, {0.5f, 0}, {0.5f, 0}, {0, 30});
  ui_children_begin(ui);
  i32 visible_row = 0;
  for (i32 i = 0; i < OPTIONS_ITEM_COUNT; ++i) {
    if (!m->items[i].visible) continue;
    row(ui, m->items[i], i, visible_row++, w, a, sprite_material);
  }
  ui_children_end(ui);

  // The hint row: accept for toggles and actions, left and right for lists.
  const options_item_t& item = m->items[m->selected];
  const char* select = locale_get("str_gp_select");
  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {2 * w, 23}, {0.5f, 0}, {0.5f, 0}, {0, panel.y - 36});  // the glyphs end inside the panel
  ui_children_begin(ui);
  t = is_list(item) ? menu_text(ui, MENU_FONT_HINT, "{menu_left}{menu_right} %s", select)
                    : menu_text(ui, MENU_FONT_HINT, "{menu_accept} %s", select);
  menu_text_align(t, UI_ALIGN_START, UI_ALIGN_START);
  menu_text_shadow(t, 1, MENU_BLACK, 1);
  menu_layer(ui, -2, false);
  t = menu_text(ui, MENU_FONT_HINT, "{menu_cancel} %s", locale_get("str_back"));
  menu_text_align(t, UI_ALIGN_END, UI_ALIGN_START);
  menu_text_shadow(t, 1, MENU_BLACK, 1);
  menu_layer(ui, -2, false);
  ui_children_end(ui);

  ui_children_end(ui);  // panel fill
  ui_children_end(ui);  // screen
}

}  // namespace

void options_refresh_every_screen() {
  save_slots_refresh(0);
  pause_menu_refresh_texts();
  bonus_menu_refresh_texts();
  online_menu_refresh_texts();
  yes_no_refresh_texts();
  game_over_refresh_texts();
  move_list_refresh_texts();
  options_menu_refresh_texts();
  speed_run_menu_refresh_texts();
  tally_goal_texts_build();
}

// Leaves the element context alone; options_menu_open makes it when it is first needed.
void options_menu_init() {
  options_menu_t* m = &s_options_menu;
  m->open = 0;
  m->selected = m->row = m->open_frames = m->repeat_frames = 0;
  m->player = -1;
  for (options_item_t& item : m->items) {
    item.label[0] = 0;
    set_values(&item, 0, nullptr);
    item.value = 0;
    item.visible = 1;
  }
  m->check_box = sprite_find_by_name("hud/tutorial_checkbox_01");
  // A set toggle shows the ticked box; the plain box of the tallies and the
  // training panels ("hud/tutorial_checkbox_00") is their unticked one.
  m->check_mark = sprite_find_by_name("hud/goal_checkbox_01");
  // Must come before read_settings: the loop above set every count to 0, and against a count of 0
  // each value would be thrown back to 0.
  options_menu_refresh_texts();
  read_settings();
}

void options_menu_refresh_texts() {
  options_item_t* items = s_options_menu.items;
  for (i32 i = 0; i < OPTIONS_ITEM_COUNT; ++i) {
    // Two bytes longer than the item's label, room for the colon and space that follow a setting's
    // name. Credits and licences have no value and go without them.
    char label[OPTIONS_LABEL_BYTES + 2];
    snprintf(label, sizeof label, i < OPTIONS_CREDITS ? "%s: " : "%s", locale_get(k_label_keys[i]));
    popup_copy_text(items[i].label, OPTIONS_LABEL_BYTES, label);
  }
  set_values(&items[OPTIONS_MUSIC], 11, k_numbers);
  const char* const toggles[2] = {"OFF", "ON"};
  const char* const full_screen[2] = {"ON", "OFF"};
  set_values(&items[OPTIONS_RUMBLE], 2, toggles);
  // Local arrays are enough here and for the languages, since set_values copies the pointers out
  // of them.
  const char* crt[5];
  for (i32 i = 0; i < 5; ++i) crt[i] = k_crt_names[i];
  crt[0] = locale_get("str_off");
  crt[4] = locale_get("str_telescope");
  set_values(&items[OPTIONS_SCANLINES], 5, crt);
  set_values(&items[OPTIONS_GAMEPAD], 3, k_pads);
  set_values(&items[OPTIONS_FULL_SCREEN], 2, full_screen);
  set_values(&items[OPTIONS_WINDOW_SIZE], 4, k_sizes);
  const char* languages[LANGUAGE_COUNT];
  for (i32 i = 0; i < LANGUAGE_COUNT; ++i) languages[i] = locale_get(k_language_keys[i]);
  set_values(&items[OPTIONS_LANGUAGE], LANGUAGE_COUNT, languages);
  set_values(&items[OPTIONS_CREDITS], 1, nullptr);
  set_values(&items[OPTIONS_LICENSES], 1, nullptr);
}

// Closing clears only the open flag. Opening starts again at the first item and reads the settings
// anew, so changes made elsewhere since the last opening are shown.
void options_menu_open(bool open, i32 player) {
  options_menu_t* m = &s_options_menu;
  if (!open) {
    m->open = 0;
    return;
  }
  m->open = 1;
  m->selected = m->row = m->open_frames = m->repeat_frames = 0;
  m->player = player;
  m->over_pause = game_is_paused() ? 1 : 0;
  read_settings();
  options_item_t* items = m->items;
  // Visibility is rebuilt from scratch, since the flags still hold what the last opening left. The
  // window size needs windowed mode, the scrollers need an opening outside a pause, and a netplay
  // session hides the language and both scrollers in either case.
  for (i32 i = 0; i < OPTIONS_ITEM_COUNT; ++i) items[i].visible = 1;
  items[OPTIONS_WINDOW_SIZE].visible = !s_fullscreen;
  items[OPTIONS_CREDITS].visible = items[OPTIONS_LICENSES].visible = !m->over_pause;
  if (s_netplay) items[OPTIONS_LANGUAGE].visible = items[OPTIONS_CREDITS].visible = items[OPTIONS_LICENSES].visible = 0;
  // The element tree has no free call: the context is made once and its base layer set at each opening.
  if (!m->ui) m->ui = menu_ui_create(MENU_QUEUE, MENU_BASE_LAYER);
  if (m->ui) m->ui->base_layer = m->over_pause ? 100u : (u32)MENU_BASE_LAYER;
}

void options_menu_close() { options_menu_open(false, -1); }

// Unlike options_menu_init it keeps the texts, values and element context, so the menu can be
// opened again straight afterwards.
void options_menu_reset() {
  options_menu_t* m = &s_options_menu;
  m->open = 0;
  m->selected = m->row = m->open_frames = m->repeat_frames = 0;
}

// Works on the selected item, so selected and its value must be set before the call. Most cases
// return early when the live setting already equals the value, which spares a needless save or a
// second switch of the window.
void options_apply() {
  options_menu_t* m = &s_options_menu;
  const i32 value = m->items[m->selected].value;
  switch (m->selected) {
    case OPTIONS_MUSIC:
      if (value == s_music_setting) return;
      s_music_setting = value;
      settings_store();
      // The setting is a share of the bus's base volume: 5 of 10 fades to half of it.
      music_bus_fade(value == 0 ? 0.0f : remap_clamped((f32)value, 0, 10, 0, music_bus_base_volume()), 0.25f);
      return;
    case OPTIONS_RUMBLE:
      if (value == s_rumble_setting) return;
      s_rumble_setting = value;
      settings_store();
      if (value == 1 && s_input) {
        // A sample on every connected pad.
        for (i32 i = 0; i < s_input->allocated_count && i < 8; ++i) {
          // Negative entries in the list are passed over, and the loop stops after eight even if
          // the count is higher.
          if (s_input->allocated[i] >= 0) rumble_queue_preset(s_input->allocated[i], 2);
        }
      }
      return;
    case OPTIONS_SCANLINES:
      if (value == s_crt_setting) return;
      s_crt_setting = value;
      crt_apply_preset(value);
      settings_store();
      return;
    case OPTIONS_GAMEPAD:
      // Lasts until the program ends: the settings document does not keep it.
      if (value == s_button_glyph_style) return;
      s_button_glyph_style = value;
      action_glyphs_set_pad_set(value);
      return;
    case OPTIONS_FULL_SCREEN:
      if ((value != 0) == (s_fullscreen != 0)) return;
      s_fullscreen = value != 0;
      platform_set_fullscreen(s_fullscreen ? PLATFORM_FULLSCREEN : PLATFORM_WINDOWED);
      // Comes after the switch to windowed mode. The hidden window size item still follows
      // s_window_scale, so the window returns to the scale it had before full screen.
      if (!s_fullscreen) apply_window_size(m->items[OPTIONS_WINDOW_SIZE].value + 1);
      platform_show_cursor(s_fullscreen ? 0 : 1);
      settings_store();
      return;
    case OPTIONS_WINDOW_SIZE:
      if (value + 1 == s_window_scale) return;
      apply_window_size(value + 1);
      settings_store();
      return;
    case OPTIONS_LANGUAGE:
      // No test for an unchanged value here: each call reloads the texts of every screen.
      apply_language(value);
      return;
    case OPTIONS_CREDITS:
    case OPTIONS_LICENSES:
      // Both items start the same scroller; options_menu_update picks the update that drives it by
      // the selected item.
      credits_roll_start(nullptr);
      return;
    default:
      return;
  }
}

void options_menu_update() {
  options_menu_t* m = &s_options_menu;
  options_item_t* items = m->items;
  // Copied from the live settings at each update, so a switch made outside this menu shows too.
  // This comes before visible_count because n depends on the window size row. After a toggle in
  // input_step that row appears or goes one update later.
  items[OPTIONS_FULL_SCREEN].value = s_fullscreen ? 1 : 0;
  items[OPTIONS_WINDOW_SIZE].value = s_window_scale - 1;
  items[OPTIONS_WINDOW_SIZE].visible = !s_fullscreen;
  const i32 n = visible_count();
  if (!m->open) return;

  if (input_step(n)) return;
  // input_step reports only its own closing. A call made inside it may also have cleared the flag,
  // so it is read again before drawing.
  if (!m->open) return;
  if (ui_ctx_t* ui = m->ui) {
    ui_begin(ui);
    layout(ui);
    ui_end(ui);
    ui_draw(ui);
    selection_box_shader_params(ui);
  }
  // The menu is drawn first and the scroller advanced after it. The selected item can tell the two
  // scrollers apart because input_step ignores the cursor while one is active.
  if (s_credits && s_credits->active) {
    if (m->selected == OPTIONS_CREDITS) credits_update(s_game.dt);
    if (m->selected == OPTIONS_LICENSES) credits_scroll_update(s_game.dt);
  }
  // Both counters rise only in updates that reach the end, so the update that closes the menu does
  // not count.
  ++m->open_frames;
  ++m->repeat_frames;
}

// The menu's record in the whole-state stream is the credits scroller it
// starts (credits/), streamed in its place; the menu itself is local to this
// machine and streams nothing.
void options_menu_serialize(state_stream_t* s) { (void)s; }
