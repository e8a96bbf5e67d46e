#include "menus/pause_menu.h"

#include <math.h>

#include "draw/draw.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menus.h"
#include "online/netplay.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "render2d/render2d.h"
#include "save/settings.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "text/font.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

pause_menu_state_t s_pause_menu = {-1, 0, 0, 0, 0, {}, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr};

namespace {

const char* const ITEM_KEYS[PAUSE_ITEM_COUNT] = {"str_resume", "str_options", "str_move_list", "str_online", ""};
const f32 MUFFLED = 0.96f;

void play(const char* name) { sound_play(sound_find(name), nullptr); }

i32 enabled_count() {
  i32 n = 0;
  for (const pause_item_t& item : s_pause_menu.items) n += item.enabled ? 1 : 0;
  return n;
}

void leave_or_quit_text() {
  s_pause_menu.items[PAUSE_ITEM_LEAVE_OR_QUIT].text = locale_get(pause_owner_is_other() ? "str_leave" : "str_quit");
}

// Down first, then up, each skipping disabled items; no wrap-around.
void move_cursor(const menu_edges_t& e) {
  pause_menu_state_t* m = &s_pause_menu;
  if (e.down && m->cursor_slot < enabled_count() - 1) {
    ++m->cursor_slot;
    ++m->cursor;
    while (m->cursor < (i32)PAUSE_ITEM_COUNT - 1 && !m->items[m->cursor].enabled) ++m->cursor;
    play("sfx_ui_cursor");
  }
  if (e.up && m->cursor > 0) {
    --m->cursor_slot;
    --m->cursor;
    while (m->cursor > 0 && !m->items[m->cursor].enabled) --m->cursor;
    play("sfx_ui_cursor");
  }
}

// The quit to the main menu (the stage's mode change closes the menu).
void quit_to_main_menu() {
  const u32 mode = s_game.mode;
  if (mode != GAME_MODE_BRAWLER && mode != GAME_MODE_VEHICLE) return;
  game_set_mode(GAME_MODE_MAIN_MENU, 0, 5, 60);
  if (mode == GAME_MODE_VEHICLE) {
    music_stop();
    players_reset();
  }
}

// True when the menu closed (nothing is drawn this frame).
bool accept(i32 item) {
  pause_menu_state_t* m = &s_pause_menu;
  play("sfx_ui_select");
  switch (item) {
    case PAUSE_ITEM_RESUME:
      if (m->online) {
        m->close_requested = 1;
        return false;
      }
      pause_menu_close();
      return true;
    case PAUSE_ITEM_OPTIONS:
      m->settle_ticks = 0;
      options_menu_open(1, m->owner);
      return false;
    case PAUSE_ITEM_LEAVE_OR_QUIT:
      // A game without a save slot has nothing to write.
      if (s_game.save_slot >= 0) save_slot_write(s_game.save_slot, -1, false);
      if (!m->online && !pause_owner_is_other()) quit_to_main_menu();
      return false;
    default:
      return false;
  }
}

// True when the menu closed.
bool input_step() {
  pause_menu_state_t* m = &s_pause_menu;
  if (menu_overlays_open() || m->settle_ticks < (i32)PAUSE_SETTLE_TICKS) return false;
  menu_edges_t e;
  if (m->owner < 0) {
    menu_edges_from_devices(&e, MENU_ACCEPT_ENTER_OR_SPACE);
  } else {
    menu_edges_from_player(&e, m->owner);
  }
  move_cursor(e);
  if (e.accept && !e.back) return accept(m->cursor);
  return false;
}

f32 text_width(i32 slot, const char* text) {
  const render2d_t* r = s_draw.renderer;
  const font_t* font = r && slot >= 0 && slot < (i32)RENDER_FONT_SLOTS ? r->fonts[slot] : nullptr;
  return font && text ? (f32)font_measure_text(font, text) : 0.0f;
}

void shadowed(ui_text_data_t* t, f32 dy) { menu_text_shadow(t, dy, MENU_BLACK, 1); }

// The slide-in from the left over the first 20 updates, exponential out.
f32 slide_x(i32 t) {
  if (t >= 20) return 0;
  const f32 u = (f32)(t < 0 ? 0 : t) / 20.0f;
  const f32 eased = 1.0f - exp2f(-10.0f * u);
  return floorf(-480.0f * (1.0f - eased));
}

void layout(ui_ctx_t* ui) {
  const pause_menu_state_t* m = &s_pause_menu;
  const i32 n = enabled_count();
  f32 wi = 150;
  for (const pause_item_t& item : m->items) {
    const f32 w = text_width(MENU_FONT_HINT, item.text);
    wi = w > wi ? w : wi;
  }

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {slide_x(m->open_ticks), 0});
  ui_children_begin(ui);

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {wi + 83, (f32)(18 * n + 84)}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  menu_layer(ui, 30, true);
  ui_children_begin(ui);
  menu_panel(ui, {wi + 83, (f32)(18 * n + 84)}, {0, 0});
  ui_children_begin(ui);

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {wi, (f32)(18 * n + 74)}, {0, 0}, {0, 0}, {20, 5});
  menu_layer(ui, 0, true);
  ui_children_begin(ui);

  ui_text_data_t* t = menu_text(ui, MENU_FONT_LARGE, "%s", m->title_text);
  menu_place(ui, {wi, 35}, {0.5f, 0}, {0.5f, 0}, {0, 0});
  menu_layer(ui, 0, true);
  ui_current(ui)->color = MENU_ORANGE;
  shadowed(t, 2);

  // Stages without goals show no clock.
  t = menu_text(ui, MENU_FONT_HINT, "%.24s: 0:00.0", m->time_text);
  menu_place(ui, {wi, 43}, {0.5f, 0}, {0.5f, 0}, {0, 0});
  menu_layer(ui, 0, true);
  menu_text_align(t, UI_ALIGN_CENTRE, UI_ALIGN_END);
  ui_current(ui)->color = 0xFF606060;
  shadowed(t, 2);

  i32 k = 0;
  for (i32 i = 0; i < (i32)PAUSE_ITEM_COUNT; ++i) {
    if (!m->items[i].enabled) continue;
    t = menu_text(ui, MENU_FONT_HINT, "%s", m->items[i].text);
    menu_place(ui, {wi, 18}, {0.5f, 0}, {0.5f, 0}, {0, (f32)(53 + 18 * k)});
    menu_layer(ui, 0, true);
    const bool selected = i == m->cursor;
    ui_current(ui)->color = selected ? MENU_ORANGE : MENU_GREY;
    shadowed(t, 2);
    if (selected) {
      ui_children_begin(ui);
      menu_rect_centred(ui, {wi, 18}, MENU_VIOLET, 10, {0, 0});
      menu_name(ui, "selection_box");
      ui_children_end(ui);
    }
    ++k;
  }

  if (!menu_overlays_open()) {
    const bool keyboard = m->owner >= 0 && player_get_device(m->owner) == PLAYER_DEVICE_KEYBOARD;
    t = menu_text(ui, MENU_FONT_HINT, "%s %s", keyboard ? "{kb_enter}" : "{menu_accept}", m->select_text);
    menu_place(ui, {wi, 5}, {0.5f, 0}, {0.5f, 0}, {0, (f32)(18 * n + 58)});
    menu_layer(ui, -2, false);
    menu_text_align(t, UI_ALIGN_START, UI_ALIGN_START);
    shadowed(t, 1);
  }

  ui_children_end(ui);  // list
  ui_children_end(ui);  // panel
  ui_children_end(ui);  // box
  ui_children_end(ui);  // screen
}

}  // namespace

void pause_menu_init() {
  pause_menu_state_t* m = &s_pause_menu;
  if (!m->ui) m->ui = menu_ui_create(MENU_QUEUE, MENU_BASE_LAYER);
  m->cursor = m->cursor_slot = m->open_ticks = 0;
  m->close_requested = 0;
  for (u32 i = 0; i < PAUSE_ITEM_COUNT; ++i) m->items[i] = {"", (u8)(i != PAUSE_ITEM_ONLINE)};
  pause_menu_refresh_texts();
}

void pause_menu_refresh_texts() {
  pause_menu_state_t* m = &s_pause_menu;
  for (u32 i = 0; i < PAUSE_ITEM_LEAVE_OR_QUIT; ++i) m->items[i].text = locale_get(ITEM_KEYS[i]);
  leave_or_quit_text();
  m->title_text = locale_get("str_paused");
  m->time_text = locale_get("str_time");
  m->select_text = locale_get("str_gp_select");
}

bool pause_owner_is_other() { return s_pause_menu.owner > 0; }

void pause_menu_open(i32 owner) {
  pause_menu_state_t* m = &s_pause_menu;
  s_game.paused = 1;
  m->owner = owner;
  m->open = 1;
  m->online = s_netplay ? 1 : 0;
  m->open_ticks = 0;
  m->cursor = m->cursor_slot = 0;
  for (u32 i = 0; i < PAUSE_ITEM_COUNT; ++i) m->items[i].enabled = i != PAUSE_ITEM_ONLINE || m->online;
  leave_or_quit_text();
  sound_loops_mute(1);
  music_set_lowpass(0, MUFFLED);
  play("sfx_ui_pause_slide");
}

void pause_menu_close() {
  pause_menu_state_t* m = &s_pause_menu;
  if (!m->open && !s_game.paused) return;
  s_game.paused = 0;
  m->open = 0;
  m->owner = -1;
  m->settle_ticks = 0;
  m->close_tick = m->app_ticks;
  music_set_lowpass(0, 0);
  sound_loops_mute(0);
}

void pause_menu_update() {
  pause_menu_state_t* m = &s_pause_menu;
  if (!m->open || !s_game.paused || s_game.transition_active || popup_is_active()) return;
  if (input_step()) return;
  if (ui_ctx_t* ui = m->ui) {
    ui_begin(ui);
    layout(ui);
    ui_end(ui);
    ui_draw(ui);
    selection_box_shader_params(ui);
  }
  ++m->open_ticks;
  if (!menu_overlays_open()) ++m->settle_ticks;
}
