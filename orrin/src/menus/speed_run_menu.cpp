// The speed-run menu of mode 13: the current record (time, difficulty, hero)
// and two items, start a speed run in the fourth save slot or erase the
// record after a yes/no prompt.
#include <stdio.h>
#include <string.h>

#include "hud/hud.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menu_sound.h"
#include "menus/menus.h"
#include "menus/popup.h"
#include "menus/speed_run_menu.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "save/goals.h"
#include "save/settings.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/time_format.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"
#include "vehicle/vehicle.h"

speed_run_menu_state_t s_speed_run_menu;

namespace {

// Index of the fourth slot. The save-slot menu's cursor covers 0 to 2, so it cannot reach this
// one.
constexpr i32 SPEED_RUN_SLOT = 3;
constexpr i32 SPEED_RUN_FIRST_LEVEL = 5;

// The shared menu edges without the erase edge, which this menu ignores: erasing is an item here,
// not a key.
struct edges_t {
  u8 accept, back, up, down;
  i32 device;
};

// Enter (never Space) or a pad's accept, Escape or the east button, the arrows or the d-pad.
edges_t read_edges() {
  const speed_run_menu_state_t* m = &s_speed_run_menu;
  menu_edges_t e;
  // A negative player means that every local device may steer the menu; otherwise only that
  // player's edges are read.
  if (m->player < 0) {
    menu_edges_from_devices(&e, MENU_ACCEPT_ENTER_ONLY);
  } else {
    menu_edges_from_player(&e, m->player);
  }
  return {e.accept, e.back, e.up, e.down, e.device};
}

void start_run(i32 device) {
  menu_sound_play("sfx_ui_select");
  menu_sound_play("sfx_ui_start");
  if (player_join(device) == 0) s_players[0].input_active = 1;
  s_game.save_slot = SPEED_RUN_SLOT;
  // The slot is emptied before it is loaded, so each run begins from a blank game whatever the
  // previous run left there.
  save_slot_erase(SPEED_RUN_SLOT);
  save_slot_load(SPEED_RUN_SLOT);
  ss_level_select_reset();
  s_hud_speed_run.active = 1;
  game_set_mode(GAME_MODE_VEHICLE, SPEED_RUN_FIRST_LEVEL, TRANSITION_FADE, 30);
}

void prompt_erase() {
  // Opens on "no" and accepts an answer from any local device, even when the menu itself listens
  // to one player.
  popup_params_t prompt = {speedrun_erase, locale_get("str_prompt_erase_speed_run"), nullptr,
                           s_speed_run_menu.popup_queue, -1, POPUP_KIND_SPEED_RUN, 0, 0, 0};
  popup_open(&prompt);
  menu_sound_play("sfx_ui_popup");
}

void input_step() {
  speed_run_menu_state_t* m = &s_speed_run_menu;
  // `frames` starts at 0 and rises after each update, so six updates pass (0 to 5) before the
  // seventh takes input.
  if (!menu_input_allowed() || m->frames <= 5) return;
  const edges_t e = read_edges();
  // Each edge acts on its own, in this order; the cursor moves without a sound.
  if (e.down && m->cursor == 0) m->cursor = 1;
  // Tested after the move down, so up and down in the same frame end on the first item. Accept
  // comes later still and acts on the moved cursor: down and accept together on the first item
  // open the erase prompt.
  if (e.up && m->cursor == 1) m->cursor = 0;
  if (e.accept) {
    if (m->cursor == 0) {
      start_run(e.device);
    } else {
      prompt_erase();
    }
  }
  if (e.back) {
    menu_sound_play("sfx_ui_select");
    game_set_mode(GAME_MODE_BONUS, 0, TRANSITION_FADE, 30);
  }
}

void record_line(ui_ctx_t* ui, const char* key, const char* value, f32 y, f32 w) {
  ui_text_data_t* t = menu_text(ui, MENU_FONT_RECORD, "%s: %s", locale_get(key), value);
  menu_place(ui, {w, 12}, {0.5f, 0}, {0.5f, 0}, {0, y});
  menu_layer(ui, 0, true);
  menu_text_align(t, UI_ALIGN_CENTRE, UI_ALIGN_START);
  menu_text_shadow(t, 1, MENU_BLACK, 1);
}

void layout(ui_ctx_t* ui) {
  const speed_run_menu_state_t* m = &s_speed_run_menu;
  const char* items[2] = {m->start_text, m->erase_text};
  // The least width of the items; a longer translation widens the panel, the selection box and the
  // hint row together. At 200 the panel is 246 wide.
  f32 widest = 200;
  for (const char* text : items) {
    const f32 w = menu_text_width(MENU_FONT_HINT, text);
    widest = w > widest ? w : widest;
  }
  const f32 w = widest + 46, h = 169;

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {0, 0});
  ui_children_begin(ui);
  menu_bolts_backdrop(ui, 50);
  menu_dimming(ui);
  menu_panel(ui, {w, h}, {0, 0});
  ui_children_begin(ui);

  char title[128];
  speed_run_title(title, sizeof title, m->title);
  ui_text_data_t* t = menu_text(ui, MENU_FONT_TITLE, "%s", title);
  menu_place(ui, {w, 30}, {0.5f, 0}, {0.5f, 0}, {0, 0});
  menu_layer(ui, 0, true);
  menu_text_shadow(t, 2, MENU_BLACK, 1);

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {w, 64}, {0.5f, 0}, {0.5f, 0}, {0, 30});
  ui_children_begin(ui);
  ui_rect(ui, MENU_VIOLET);
  menu_place(ui, {w - 6, 60}, {0.5f, 0}, {0.5f, 0}, {0, 4});
  menu_layer(ui, 10, true);
  t = menu_text(ui, 8, "%s", locale_get("str_current_record"));
  menu_place(ui, {w, 30}, {0.5f, 0}, {0.5f, 0}, {0, 0});
  menu_layer(ui, 0, true);
  ui_current(ui)->color = MENU_ORANGE;
  char time[32], difficulty[64], hero[64];
  // Read again on every frame, so an erased record shows as missing without a refresh. One size
  // serves all three buffers and therefore has to be that of the smallest, the 32 bytes of `time`;
  // longer names are cut to 31.
  speed_run_record_texts(time, difficulty, hero, sizeof time);
  record_line(ui, "str_time", time, 20, w);
  record_line(ui, "str_difficulty", difficulty, 32, w);
  record_line(ui, "str_power_vigilor", hero, 44, w);
  ui_children_end(ui);

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {w, 20}, {0.5f, 0}, {0.5f, 0}, {0, 100});
  ui_children_begin(ui);
  for (i32 i = 0; i < 2; ++i) {
    const bool selected = i == m->cursor;
    t = menu_text(ui, MENU_FONT_HINT, "%s", items[i]);
    menu_place(ui, {w, 20}, {0.5f, 0}, {0.5f, 0}, {0, (f32)(20 * i)});
    menu_layer(ui, 0, true);
    menu_text_shadow(t, 2, MENU_BLACK, 1);
    // Set before the selection box is added, while the item's text is still the current element.
    ui_current(ui)->color = selected ? MENU_ORANGE : MENU_GREY;
    if (selected) {
      ui_children_begin(ui);
      menu_rect_centred(ui, {widest, 20}, MENU_VIOLET, 10, {0, 0});
      menu_name(ui, "selection_box");
      ui_children_end(ui);
    }
  }
  ui_children_end(ui);

  menu_hint_row(ui, widest, locale_get("str_gp_select"), locale_get("str_back"));
  menu_place(ui, {widest, 23}, {0.5f, 0}, {0.5f, 0}, {0, 143});

  ui_children_end(ui);  // panel fill
  ui_children_end(ui);  // screen
}

}  // namespace

// Only the ASCII letters a to z change. The bytes of a multi-byte UTF-8 character lie outside that
// range, so "é" stays as it is and the text stays valid.
void speed_run_title(char* out, u32 size, const char* text) {
  // Upper-casing ASCII keeps every byte's length, so the cut can come first.
  popup_copy_text(out, size, text);
  for (u32 i = 0; i < size && out[i]; ++i) {
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = (char)(out[i] - 'a' + 'A');
  }
}

// Each of the three buffers must hold at least `size` bytes. A total below 1 means no record, a
// negative difficulty or hero means none stored, and an index without a name gets the same
// placeholder as a missing one.
void speed_run_record_texts(char* time, char* difficulty, char* hero, u32 size) {
  const i32 total = speedrun_get_best_total();
  if (total < 1) {
    snprintf(time, size, "N/A");
  } else {
    time_format_frames(total, time, size);
  }
  const char* d = speedrun_get_best_difficulty() < 0 ? nullptr : difficulty_display_name(speedrun_get_best_difficulty());
  snprintf(difficulty, size, "%s", d ? d : "N/A");
  const char* h = speedrun_get_best_vigilor() < 0 ? nullptr : hero_colour_display_name(speedrun_get_best_vigilor());
  snprintf(hero, size, "%s", h ? h : locale_get("str_na"));
}

// Leaves the menu inactive, so `active` has to be set afterwards for the update to do anything. It
// also restarts the input delay and lets any device steer.
void speed_run_menu_init() {
  speed_run_menu_state_t* m = &s_speed_run_menu;
  m->frames = 0;
  m->popup_queue = MENU_QUEUE;
  m->active = 0;
  m->cursor = 0;
  m->player = -1;
  speed_run_menu_refresh_texts();
  if (!m->ui) m->ui = menu_ui_create(MENU_QUEUE, MENU_BASE_LAYER);
}

// These three strings are held as pointers between frames, so this has to run again after a
// language change. The other labels are looked up on each layout and need no refresh.
void speed_run_menu_refresh_texts() {
  speed_run_menu_state_t* m = &s_speed_run_menu;
  m->title = locale_get("str_speed_run");
  m->start_text = locale_get("str_start");
  m->erase_text = locale_get("str_erase");
}

void speed_run_menu_update() {
  speed_run_menu_state_t* m = &s_speed_run_menu;
  // While inactive, neither input nor the frame count advances, so the input delay runs only while
  // the menu is active.
  if (!m->active) return;
  input_step();
  if (ui_ctx_t* ui = m->ui) {
    ui_begin(ui);
    layout(ui);
    ui_end(ui);
    ui_draw(ui);
    selection_box_shader_params(ui);
  }
  ++m->frames;
}
