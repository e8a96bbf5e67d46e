#include "menus/pause_menu.h"

#include <math.h>
#include <stdio.h>

#include "actors/entity.h"
#include "coaster/coaster.h"
#include "core/hash.h"
#include "draw/draw.h"
#include "heroes/hero.h"
#include "heroes/super_attack.h"
#include "hud/hud_state.h"
#include "input/input.h"
#include "level/level.h"
#include "level/level_ids.h"
#include "level/level_table.h"
#include "math/math_routines.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menu_sound.h"
#include "menus/menus.h"
#include "menus/move_list.h"
#include "online/netplay.h"
#include "online/netplay_session.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "save/collectables.h"
#include "save/goals.h"
#include "save/settings.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/time_format.h"
#include "text/font.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"
#include "vehicle/vehicle.h"

pause_menu_state_t s_pause_menu = {-1, 0, 0, 0, 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0, 0, 0, 0, 0, 0, nullptr, -1};

namespace {

const char* const GOAL_KEYS[3] = {"str_no_lives_lost", "str_s-rank_achieved", "str_secrets_found"};
const char* const ITEM_KEYS[PAUSE_ITEM_COUNT] = {"str_resume", "str_options", "str_move_list", "str_online", ""};
const f32 MUFFLED = 0.96f;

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
    menu_sound_play("sfx_ui_cursor");
  }
  if (e.up && m->cursor > 0) {
    --m->cursor_slot;
    --m->cursor;
    while (m->cursor > 0 && !m->items[m->cursor].enabled) --m->cursor;
    menu_sound_play("sfx_ui_cursor");
  }
}

// The quit to the main menu (the stage's mode change closes the menu).
void quit_to_main_menu() {
  const u32 mode = s_game.mode;
  if (mode != GAME_MODE_BRAWLER && mode != GAME_MODE_VEHICLE) return;
  game_set_mode(GAME_MODE_MAIN_MENU, 0, 5, 60);
  if (mode == GAME_MODE_VEHICLE) {
    super_scaler_loop_sounds_stop();
    music_stop();
    players_reset();
  }
}

// A slot given up: free, one player fewer, its HUD meters back to nothing.
void release_slot(i32 slot) {
  player_slot_clear(slot);
  s_hud.shown_health[slot] = 0;
  s_hud.shown_super[slot] = 0;
  s_hud.activation_frame[slot] = 0;
  s_hud.select_ticks[slot] = 0;
  s_hud.lives_flash[slot] = 0;
  s_hud.slot_mark[slot] = -1;
}

// A second player leaves the brawler stage: his super sequence ends, his hero
// goes (a civilian of his colour stays behind in the hub), his slot is freed
// and the game resumes for the others.
void leave_brawler(i32 slot) {
  if (hero_t* h = s_hero_pool.lookup(s_players[slot].hero)) {
    const entity_handle_t handle = actor_entity(&h->actor);
    if (s_game.super_active && s_game.super_hero == handle) {
      super_sequence_reset();
      s_game.super_starting = 0;  // no hero is left to clear it
    }
    if (h->actor.alive) {
      const actor_t& a = h->actor;
      if (s_level.level_hub) hero_spawn_civilian_npc((i32)a.type, a.pos.x, a.pos.y, a.pos.z, a.facing);
      handle_list_remove(&s_world_entities, handle);
      s_hero_pool.free(h);
    }
  }
  coaster_seat_release(slot);  // a seated rider's seat comes free (nothing off the coaster stage)
  release_slot(slot);
  pause_menu_close();
}

// Online a leave goes out as this machine's next command word, which every
// machine applies in the same frame; a quit shows the notice while the
// session leaves its lobby. Neither resumes the game here.
void online_leave_or_quit() {
  pause_menu_state_t* m = &s_pause_menu;
  netplay_session_t* session = s_netplay;
  if (pause_owner_is_other()) {
    const netplay_peer_t* own = session ? netplay_find_local_peer(session) : nullptr;
    for (i32 k = 0; own && m->owner < (i32)PLAYER_COUNT && k < NETPLAY_LOCAL_PLAYERS; ++k) {
      const u8 c = own->local_map[k].colour;
      if ((c & NETPLAY_MAP_USED) && (c & NETPLAY_MAP_COLOUR) == m->owner) {
        session->pending_command = NETPLAY_COMMAND_LEAVE_FIRST + (u32)k;
        break;
      }
    }
  } else {
    online_shutdown_notice_open();
    if (session && session->lobby_state != NETPLAY_LOBBY_SHUTDOWN) {
      session->lobby_state = NETPLAY_LOBBY_SHUTDOWN;
      session->state_time = 0.0f;
    }
  }
  pause_menu_hide_keep_paused();
}

// Leave for a second player's menu, quit to the main menu for the first.
bool leave_or_quit() {
  const pause_menu_state_t* m = &s_pause_menu;
  // A game without a save slot has nothing to write.
  if (s_game.save_slot >= 0) save_slot_write(s_game.save_slot, -1, false);
  if (m->online) {
    online_leave_or_quit();
    return true;
  }
  if (!pause_owner_is_other()) {
    quit_to_main_menu();
    return false;
  }
  const i32 slot = m->owner;
  if (s_game.mode == GAME_MODE_BRAWLER) {
    leave_brawler(slot);
    return true;
  }
  if (s_game.mode == GAME_MODE_VEHICLE) {
    release_slot(slot);
    pause_menu_close();
    return true;
  }
  return false;
}

// True when the menu closed (nothing is drawn this frame).
bool accept(i32 item) {
  pause_menu_state_t* m = &s_pause_menu;
  menu_sound_play("sfx_ui_select");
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
      options_menu_open(true, m->owner);
      return false;
    case PAUSE_ITEM_MOVE_LIST:
      m->settle_ticks = 0;
      move_list_open(m->owner);
      return false;
    case PAUSE_ITEM_ONLINE:
      online_player_list_open(m->owner);
      return false;
    case PAUSE_ITEM_LEAVE_OR_QUIT:
      return leave_or_quit();
    default:
      return false;
  }
}

// Online, the device of `player` on this machine: keys or its pad's buttons
// that went down this tick, and the directions held. Escape or Start toggles
// the menu closed. False when the slot plays on no device here.
bool online_device_edges(i32 player, menu_edges_t* e, menu_held_t* held, bool* toggle) {
  const i32 device = netplay_local_device(s_netplay, player);
  if (device == PLAYER_DEVICE_KEYBOARD) {
    e->down = menu_key_pressed(INPUT_KEY_DOWN);
    e->up = menu_key_pressed(INPUT_KEY_UP);
    e->left = menu_key_pressed(INPUT_KEY_LEFT);
    e->right = menu_key_pressed(INPUT_KEY_RIGHT);
    e->back = menu_key_pressed(INPUT_KEY_ESCAPE);
    e->accept = menu_key_pressed(INPUT_KEY_ENTER) || menu_key_pressed(INPUT_KEY_SPACE);
    *held = {menu_key_held(INPUT_KEY_UP), menu_key_held(INPUT_KEY_DOWN), menu_key_held(INPUT_KEY_LEFT),
             menu_key_held(INPUT_KEY_RIGHT)};
    *toggle = e->back;
    return true;
  }
  if (!s_input || device < 0 || device >= (i32)INPUT_PAD_COUNT) return false;
  const i32 pad = s_input->activity[device];
  if (pad < 0 || pad >= (i32)INPUT_PAD_COUNT) return false;
  const u32 now = s_input->pads[pad].current.buttons;
  const u32 down = now & ~s_input->pads[pad].previous.buttons;
  e->down = down >> INPUT_BUTTON_DPAD_DOWN & 1;
  e->up = down >> INPUT_BUTTON_DPAD_UP & 1;
  e->left = down >> INPUT_BUTTON_DPAD_LEFT & 1;
  e->right = down >> INPUT_BUTTON_DPAD_RIGHT & 1;
  e->back = down >> INPUT_BUTTON_MENU_BACK & 1;
  e->accept = down >> INPUT_BUTTON_MENU_ACCEPT & 1;
  *held = {(u8)(now >> INPUT_BUTTON_DPAD_UP & 1), (u8)(now >> INPUT_BUTTON_DPAD_DOWN & 1),
           (u8)(now >> INPUT_BUTTON_DPAD_LEFT & 1), (u8)(now >> INPUT_BUTTON_DPAD_RIGHT & 1)};
  *toggle = down >> INPUT_BUTTON_START & 1;
  return true;
}

// True when the menu closed.
bool input_step() {
  pause_menu_state_t* m = &s_pause_menu;
  if (menu_overlays_open() || m->settle_ticks < (i32)PAUSE_SETTLE_TICKS) return false;
  menu_edges_t e = {};
  bool toggle = false;
  if (m->owner < 0) {
    menu_edges_from_devices(&e, MENU_ACCEPT_ENTER_OR_SPACE);
  } else if (m->online && s_netplay && s_netplay->frames_advanced == 0) {
    menu_held_t held = {};
    if (!online_device_edges(m->owner, &e, &held, &toggle)) return false;
  } else {
    menu_edges_from_player(&e, m->owner);
  }
  if (toggle) {
    m->close_requested = 1;
    return false;
  }
  move_cursor(e);
  if (e.accept && !e.back) return accept(m->cursor);
  return false;
}

void shadowed(ui_text_data_t* t, f32 dy) { menu_text_shadow(t, dy, MENU_BLACK, 1); }

f32 clamp_f(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The slide-in from the left over the first 20 updates.
f32 slide_x(i32 t) {
  if (t > 20) return 0;
  const f32 x = math_ease(clamp_f((f32)t, 0, 20), 0, 20, -480, 0, MATH_EASE_EXPO_OUT);
  return floorf(clamp_f(x, -480, 0));
}

// How far the goals panel has slid out from behind the list, 0 to 1.
f32 goals_slide(i32 t) {
  if (t >= 26) return 1;
  return clamp_f(math_ease(clamp_f((f32)t, 5, 25), 5, 25, 0, 1, MATH_EASE_EXPO_IN_OUT), 0, 1);
}

u32 bits(u32 v) { return (u32)__builtin_popcount(v); }

// The stage's goal rows: texts into `rows` and whether each is met; the
// secrets row is left out when the level holds none. Returns the row count.
i32 goal_rows(char rows[3][160], bool met[3]) {
  const pause_menu_state_t* m = &s_pause_menu;
  const i32 p = s_game.progress, slot = s_game.save_slot, stage = level_stage_number(p);
  snprintf(rows[0], sizeof rows[0], "%s", m->goal_texts[0]);
  met[0] = stage_get_no_death(slot, stage);
  const u32 t = stage_srank_time(stage);
  snprintf(rows[1], sizeof rows[1], "%s (%u:%02u.%u)", m->goal_texts[1], t / 3600, t % 3600 / 60, t % 60 / 6);
  const i32 best = stage_get_best_time(slot, stage);
  met[1] = best != 0 && (u32)best <= t;
  if (p < 0 || p >= (i32)GAME_LEVEL_CONTENTS_CAPACITY) return 2;
  const level_contents_t& c = s_game.level_contents[p];
  const u32 total = bits(c.collectables) + bits(c.lost_npcs) + bits(c.arcade_parts);
  if (total == 0) return 2;
  const u32 found = bits(c.collectables & s_game.found_collectables) + bits(c.lost_npcs & s_game.found_lost_npcs) +
                    bits(c.arcade_parts & s_game.found_arcade_parts);
  snprintf(rows[2], sizeof rows[2], "%s (%u/%u)", m->goal_texts[2], found, total);
  met[2] = found == total;
  return 3;
}

// The goals panel beside the list, its text column `wg_text` wide, with the
// n goal rows of goal_rows.
void goals_panel(ui_ctx_t* ui, f32 wg_text, const char rows[3][160], const bool met[3], i32 n) {
  const pause_menu_state_t* m = &s_pause_menu;
  const f32 wt = wg_text, wp = wt + 83;
  const f32 g = goals_slide(m->open_ticks);
  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {wp, 120}, {1, 1}, {1, 1}, {floorf(-(1 - g) * (wp - 10)), -10});
  menu_layer(ui, 50, true);
  ui_children_begin(ui);
  menu_rect_centred(ui, {wp, 120}, 0xFF323232, 50, {0, 0});
  menu_rect_centred(ui, {wp + 4, 124}, MENU_WHITE, 70, {0, 0});
  menu_rect_centred(ui, {wp + 6, 126}, MENU_BLACK, 80, {0, 0});

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {wt + 17, 86}, {1, 0.5f}, {1, 0.5f}, {0, 0});
  menu_layer(ui, 40, true);
  ui_children_begin(ui);
  // The title's glyphs hang far below its box's top, the small fonts' less:
  // the title, the difficulty and the goal rows each on lines of their own.
  ui_text_data_t* t = menu_text(ui, MENU_FONT_TITLE, "%s", m->goals_title);
  menu_place(ui, {wt + 17, 23}, {0, 0}, {0, 0}, {0, -36});
  menu_layer(ui, 40, true);
  menu_text_align(t, UI_ALIGN_START, UI_ALIGN_START);
  shadowed(t, 2);
  t = menu_text(ui, MENU_FONT_SMALL, "%s: %s", m->difficulty_text, difficulty_display_name(s_game.difficulty));
  menu_place(ui, {wt + 17, 10}, {0, 0}, {0, 0}, {0, 0});
  menu_layer(ui, 40, true);
  menu_text_align(t, UI_ALIGN_START, UI_ALIGN_START);
  shadowed(t, 2);

  for (i32 i = 0; i < n; ++i) {
    t = menu_text(ui, MENU_FONT_HINT, "%s", rows[i]);
    menu_place(ui, {wt + 17, 20}, {0, 0}, {0, 0}, {0, (f32)(10 + 20 * i)});
    menu_layer(ui, 40, true);
    menu_text_align(t, UI_ALIGN_START, UI_ALIGN_END);
    ui_current(ui)->color = met[i] ? MENU_ORANGE : MENU_GREY;
    menu_name(ui, met[i] ? "goal_met" : "goal_open");
    shadowed(t, 2);
  }
  ui_children_end(ui);
  ui_children_end(ui);
}

// The panel's shape: a quad over `size` whose lower right corner is pulled in
// to three quarters of the width, at absolute `layer`, with a border of
// `thickness` outside its edges when `border` is not transparent. Its kind
// data, or null.
ui_quad_data_t* trapezoid(ui_ctx_t* ui, vec2 size, u32 colour, i32 layer, u32 border, f32 thickness) {
  const vertex2d_t corners[4] = {
      {0, 0, 1, 0, 0, colour}, {1, 0, 1, 1, 0, colour}, {0, 1, 1, 0, 1, colour}, {0.75f, 1, 1, 0.75f, 1, colour}};
  ui_quad(ui, corners);
  menu_place(ui, size, {0, 0}, {0, 0}, {0, 0});
  menu_layer(ui, layer, true);
  auto* d = (ui_quad_data_t*)ui_current(ui)->data;
  if (d) {
    d->border_color = border;
    d->border_thickness = thickness;
    d->border_offset = UI_BORDER_OUTSIDE;
  }
  return d;
}

// The purple panel, its violet header band (drawn with this frame's clone of
// "rect_mask", which the header parameters cut to the panel's top 36 pixels
// once the tree is resolved) and, behind them, its white and black borders.
void panel(ui_ctx_t* ui, vec2 size) {
  pause_menu_state_t* m = &s_pause_menu;
  trapezoid(ui, size, MENU_PURPLE, 10, 0, 0);
  render2d_t* r = s_draw.renderer;
  const material_t* mask = r ? material_find(r, "rect_mask") : nullptr;
  m->header_material = mask ? material_clone(r, mask->index) : -1;
  if (m->header_material >= 0) {
    ui_quad_data_t* d = trapezoid(ui, size, MENU_VIOLET, 5, 0, 0);
    menu_name(ui, "header_background");
    if (d) d->material = m->header_material;
  }
  trapezoid(ui, size, MENU_VIOLET, 40, MENU_WHITE, 2);
  trapezoid(ui, size, MENU_VIOLET, 80, MENU_BLACK, 3);
}

void pause_header_shader_params(ui_ctx_t* ui) {
  const pause_menu_state_t* m = &s_pause_menu;
  render2d_t* r = s_draw.renderer;
  if (!ui || !r || m->header_material < 0) return;
  const u32 hash = hash_name("header_background");
  for (u32 i = 1; i < ui->count && i < ui->capacity; ++i) {
    if (ui->elements[i].hash != hash) continue;
    material_t* header = material_get(r, (u32)m->header_material);
    const f32 invert = 0, top_left[2] = {0, 0}, lower_right[2] = {480, ui->transforms[i].position.y + 36};
    material_set_uniform(header, "u_invert", &invert, sizeof invert);
    material_set_uniform(header, "u_top_left", top_left, sizeof top_left);
    material_set_uniform(header, "u_lower_right", lower_right, sizeof lower_right);
    return;
  }
}

void layout(ui_ctx_t* ui) {
  const pause_menu_state_t* m = &s_pause_menu;
  const i32 n = enabled_count();
  f32 wi = 150;
  for (const pause_item_t& item : m->items) {
    const f32 w = menu_text_width(MENU_FONT_HINT, item.text);
    wi = w > wi ? w : wi;
  }

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {slide_x(m->open_ticks), 0});
  ui_children_begin(ui);

  // The goals panel is as wide as its widest line as drawn: the goal rows
  // with their times and counts, and the difficulty.
  f32 wg = 100;
  char rows[3][160];
  bool met[3];
  const i32 goals = goal_rows(rows, met);
  for (i32 i = 0; i < goals; ++i) {
    const f32 w = menu_text_width(MENU_FONT_HINT, rows[i]);
    wg = w > wg ? w : wg;
  }
  char difficulty[160];
  snprintf(difficulty, sizeof difficulty, "%s: %s", m->difficulty_text, difficulty_display_name(s_game.difficulty));
  const f32 wd = menu_text_width(MENU_FONT_SMALL, difficulty);
  wg = wd > wg ? wd : wg;
  const f32 wt_title = menu_text_width(MENU_FONT_TITLE, m->goals_title);
  const f32 wt = wt_title > wg ? wt_title : wg;
  const f32 h = (f32)(18 * n + 84);

  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {wi + wt + 106, h}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  menu_layer(ui, 30, true);
  ui_children_begin(ui);
  if (m->has_goals) goals_panel(ui, wt, rows, met, goals);
  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {wi + 83, h}, {0, 0}, {0, 0}, {0, 0});
  ui_children_begin(ui);
  panel(ui, {wi + 83, h});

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
  char clock[32];
  if (m->has_goals) {
    time_format_frames((i32)s_game.stage_time, clock, sizeof clock);
  } else {
    snprintf(clock, sizeof clock, "0:00.0");
  }
  char line[160];
  snprintf(line, sizeof line, "%s: %s", m->time_text, clock);
  line[31] = 0;
  t = menu_text(ui, MENU_FONT_HINT, "%s", line);
  menu_place(ui, {wi, 37}, {0.5f, 0}, {0.5f, 0}, {0, 0});  // its glyphs end above the first item's bar
  menu_layer(ui, 0, true);
  menu_text_align(t, UI_ALIGN_CENTRE, UI_ALIGN_END);
  ui_current(ui)->color = m->has_goals ? MENU_WHITE : 0xFF606060;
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
    menu_place(ui, {wi, 5}, {0.5f, 0}, {0.5f, 0}, {0, (f32)(18 * n + 50)});  // its glyphs end inside the panel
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
  m->goals_title = locale_get("str_s_goals");
  m->difficulty_text = locale_get("str_difficulty");
  for (u32 i = 0; i < 3; ++i) m->goal_texts[i] = locale_get(GOAL_KEYS[i]);
}

// The goals flag of the level being played; false without its record.
bool current_level_has_goals() {
  const bool brawler = s_game.resume_mode == GAME_MODE_BRAWLER;
  const char* name = level_name_from_id(brawler ? GAME_MODE_BRAWLER : GAME_MODE_VEHICLE,
                                        brawler ? s_game.brawler_level : s_game.vehicle_level);
  const level_record_t* record = name ? level_record_find(&s_level_table, name) : nullptr;
  return record && record->has_goals;
}

// Offline player 0 and the unowned menu quit; online the first local player
// of each machine quits and every other player leaves.
bool pause_owner_is_other() {
  const i32 owner = s_pause_menu.owner;
  if (!s_netplay) return owner > 0;
  if (owner < 0 || owner >= (i32)PLAYER_COUNT) return false;
  const netplay_peer_t* own = netplay_find_local_peer(s_netplay);
  if (!own || !(own->colour_bits >> owner & 1)) return true;
  const u8 first = own->local_map[0].colour;
  return !(first & NETPLAY_MAP_USED) || (first & NETPLAY_MAP_COLOUR) != owner;
}

void pause_menu_open(i32 owner) {
  pause_menu_state_t* m = &s_pause_menu;
  // Online the game runs on under the menu: the pause step records the
  // request, and neither the game state's flag nor the loops change.
  if (!s_netplay) s_game.paused = 1;
  m->owner = owner;
  m->open = 1;
  m->online = s_netplay ? 1 : 0;
  m->open_ticks = 0;
  m->cursor = m->cursor_slot = 0;
  for (u32 i = 0; i < PAUSE_ITEM_COUNT; ++i) m->items[i].enabled = i != PAUSE_ITEM_ONLINE || m->online;
  leave_or_quit_text();
  if (!s_netplay) sound_loops_mute(1);
  music_set_lowpass(0, MUFFLED);
  m->has_goals = current_level_has_goals() ? 1 : 0;
  menu_sound_play("sfx_ui_pause_slide");
  if (m->has_goals) menu_sound_play("sfx_ui_goals_slide");
}

void pause_menu_owner_input(i32 player, menu_edges_t* e, menu_held_t* held) {
  *held = {};
  const bool in_range = player >= 0 && player < (i32)PLAYER_COUNT;
  if (in_range && s_netplay && (s_pause_menu.online_requests >> player & 1)) {
    *e = menu_edges_t{};
    e->device = MENU_DEVICE_NONE;
    bool toggle = false;
    if (s_netplay->frames_advanced == 0) online_device_edges(player, e, held, &toggle);
    return;
  }
  menu_edges_from_player(e, player);
  if (!in_range) return;
  const player_t& p = s_players[player];
  *held = {p.held[PLAYER_ACTION_UP], p.held[PLAYER_ACTION_DOWN], p.held[PLAYER_ACTION_LEFT],
           p.held[PLAYER_ACTION_RIGHT]};
}

void pause_menu_close() {
  pause_menu_state_t* m = &s_pause_menu;
  if (!m->open && !s_game.paused && !m->online_requests) return;
  s_game.paused = 0;
  m->open = 0;
  m->owner = -1;
  m->online_requests = 0;
  m->close_requested = 0;
  m->settle_ticks = 0;
  m->close_tick = m->app_ticks;
  music_set_lowpass(0, 0);
  if (!m->online) sound_loops_mute(0);  // online the loops were never muted
}

// Closes the menu without touching the game state's pause flag; online the
// owner's request goes with it, so the game is no longer paused here.
void pause_menu_hide_keep_paused() {
  pause_menu_state_t* m = &s_pause_menu;
  if (m->owner >= 0 && m->owner < (i32)PLAYER_COUNT) m->online_requests &= (u8)~(1u << m->owner);
  m->close_requested = 0;
  m->open = 0;
  m->settle_ticks = 0;
  music_set_lowpass(0, 0);
}

void pause_menu_update() {
  pause_menu_state_t* m = &s_pause_menu;
  if (!m->open || !game_is_paused() || s_game.transition_active || popup_is_active()) return;
  if (input_step()) return;
  if (ui_ctx_t* ui = m->ui) {
    ui_begin(ui);
    layout(ui);
    ui_end(ui);
    ui_draw(ui);
    selection_box_shader_params(ui);
    pause_header_shader_params(ui);
  }
  ++m->open_ticks;
  if (!menu_overlays_open()) ++m->settle_ticks;
}
