// The main menu: five items over the vehicle backdrop, a portrait sliding
// in between two slanted bands; a choice lets the item stand alone for 15
// frames before it acts.
#include "menus/main_menu.h"

#include <math.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx.h"
#include "input/input.h"
#include "math/math_routines.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menus.h"
#include "opt/locale/locale.h"
#include "platform/platform.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

// Shared with the title screen. title_menu_init clears the whole record, while main_menu_enter and
// main_menu_save_slots_left reset just state, frames and portrait, so cursor and scroll keep their
// place.
main_menu_t s_main_menu;

const char* const k_main_menu_portraits[MAIN_MENU_PORTRAITS] = {
    "hud/cutscene/portrait_orrin", "hud/cutscene/portrait_black",  "hud/cutscene/portrait_blue",
    "hud/cutscene/portrait_pink",  "hud/cutscene/portrait_red",    "hud/cutscene/portrait_yellow",
    "hud/cutscene/portrait_quessa", "hud/cutscene/portrait_robo",  "hud/cutscene/portrait_green",
};

namespace {

// In the order of MAIN_MENU_STORY to MAIN_MENU_EXIT, because the item index is also the value
// chosen_act switches on.
const char* const k_item_keys[MAIN_MENU_ITEMS] = {
    "str_story_mode", "str_play_online", "str_bonus_modes", "str_options", "str_exit_game",
};
const i32 OUTLINE[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// The frame counter picks the portrait: frame 17 gives 17 % 9 = 8, the last one, with six or more
// unlocked, and 17 % 8 = 1 with fewer.
i32 portrait_choice() { return (i32)(s_game.frame % (s_game.num_unlocked_vigilors >= 6 ? 9u : 8u)); }

f32 ease_out(f32 x) { return x * (2.0f - x); }

i32 enabled_before(i32 index) {
  i32 n = 0;
  for (i32 i = 0; i < index && i < MAIN_MENU_ITEMS; ++i) n += s_main_menu.items[i].enabled ? 1 : 0;
  return n;
}

void item_text(const char* text, f32 x, f32 y, u16 depth, u32 colour) {
  draw_text_params_t t;
  draw_text_params_init(&t);
  t.font = MENU_FONT_TITLE;
  t.text = text;
  t.position = {x, y};
  t.box = {0, 0};
  t.halign = 2;
  t.valign = 2;
  t.colour = colour;
  draw_text(MENU_QUEUE, MENU_MATERIAL_TEXT, depth, &t);
}

// The item under the cursor flickers gold and white for its first 12 frames, then pulses between
// gold and black. A choice restarts the flicker, since frames goes back to 0 and reaches 15 on the
// frame the item acts.
u32 item_colour(const main_menu_t* m, const main_menu_item_t* item, bool under_cursor) {
  if (!under_cursor) return MENU_LIGHT_GREY;
  const bool settled = item->frames_highlighted >= 12 && (m->state != MAIN_MENU_CHOSEN || m->frames >= 15);
  if (settled) return math_color_lerp(MENU_GOLD, MENU_BLACK, math_oscillate_now(0, 0.1f, 0.25f, 0));
  return item->frames_highlighted % 2 ? MENU_GOLD : MENU_WHITE;
}

// Also advances the highlight counters, so it has to run once per frame. A disabled item takes no
// row; after a choice the other items are hidden but keep their rows, so the chosen one does not
// jump.
void items_draw(main_menu_t* m) {
  f32 y = 120;
  for (i32 i = 0; i < MAIN_MENU_ITEMS; ++i) {
    main_menu_item_t* item = &m->items[i];
    if (!item->enabled) continue;
    const bool under_cursor = i == m->cursor;
    if (m->state != MAIN_MENU_CHOSEN || under_cursor) {
      // The lift is cut to whole pixels: step 3 gives 5 * 0.75 = 3.75, so 3, and step 6 gives 5.
      const i32 off = (i32)(5.0f * ease_out((f32)item->highlight_step / 6.0f));
      const char* text = locale_get(item->key);
      const f32 x = floorf(450.0f - (f32)off), ty = floorf(y + m->scroll - (f32)off);
      item_text(text, x, ty, 800, item_colour(m, item, under_cursor));
      // Black copies run from the lifted text back to its resting place, each spread by a pixel to
      // all sides, which gives the item a solid edge. With off = 5 that makes 6 * 8 = 48 extra
      // texts.
      for (i32 j = 0; j <= off; ++j) {
        for (const auto& o : OUTLINE) item_text(text, x + (f32)(j + o[0]), ty + (f32)(j + o[1]), 801, MENU_BLACK);
      }
    }
    if (under_cursor) {
      if (item->highlight_step < 6) ++item->highlight_step;
      ++item->frames_highlighted;
    } else {
      if (item->highlight_step > 0) --item->highlight_step;
      item->frames_highlighted = 0;
    }
    y += 25;
  }
}

void chosen_act(main_menu_t* m) {
  switch (m->cursor) {
    case MAIN_MENU_STORY:
      // From here main_menu_update draws and reads nothing until the state is set again, as
      // main_menu_save_slots_left does.
      m->state = MAIN_MENU_SAVE_SLOTS;
      m->frames = 0;
      save_slots_refresh(1);
      save_slots_open();
      break;
    case MAIN_MENU_ONLINE: game_set_mode(GAME_MODE_ONLINE_MENU, 0, TRANSITION_FADE, 30); break;
    case MAIN_MENU_BONUS:
      bonus_menu_reset();
      game_set_mode(GAME_MODE_BONUS, 0, TRANSITION_FADE, 30);
      break;
    case MAIN_MENU_OPTIONS:
      game_set_mode(GAME_MODE_OPTIONS, 0, TRANSITION_FADE, 30);
      s_burst_pool.clear();
      break;
    case MAIN_MENU_EXIT: s_platform.quit = 1; break;
    default: break;
  }
}

// Skips disabled items and does not wrap: with no enabled item further on, the cursor stays and no
// sound plays.
void cursor_step(main_menu_t* m, i32 direction) {
  for (i32 i = m->cursor + direction; i >= 0 && i < MAIN_MENU_ITEMS; i += direction) {
    if (!m->items[i].enabled) continue;
    m->cursor = i;
    sound_play(sound_find("sfx_ui_cursor_main"), nullptr);
    return;
  }
}

void input_step(main_menu_t* m) {
  if (menu_alt_held() || !platform_window_in_front() || s_game.transition_active || save_slots_is_open()) return;
  menu_edges_t e;
  menu_edges_from_devices(&e, MENU_ACCEPT_ENTER_OR_SPACE);
  if (e.down) cursor_step(m, 1);
  if (e.up) cursor_step(m, -1);
  // The cursor has already moved, so down and accept in the same frame choose the item moved to.
  if (e.accept) {
    sound_play(sound_find("sfx_ui_select"), nullptr);
    m->countdown = MAIN_MENU_COUNTDOWN;
    m->state = MAIN_MENU_CHOSEN;
    m->frames = 0;
    m->chooser = e.device;
  }
}

// One band: a group 700 x 100 turned by 3 degrees holding a violet
// rectangle of its size moved `violet_dy` from its place and a purple one.
void band(ui_ctx_t* ui, f32 y, f32 violet_dy, i32 violet_layer, i32 purple_layer) {
  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {700, 100}, {0.5f, 0}, {0.5f, 0}, {0, y});
  ui_current(ui)->rotation = 0.05235988f;
  ui_children_begin(ui);
  ui_rect(ui, MENU_VIOLET);
  // Purple lies in front, lower layers being nearer, so a 10 pixel strip of violet shows below the
  // upper band and above the lower one.
  menu_place(ui, {700, 100}, {0.5f, 1}, {0.5f, 1}, {0, violet_dy});
  menu_layer(ui, violet_layer, true);
  ui_rect(ui, MENU_PURPLE);
  menu_place(ui, {700, 100}, {0, 0}, {0, 0}, {0, 0});
  menu_layer(ui, purple_layer, true);
  ui_children_end(ui);
}

}  // namespace

void title_menu_init(render_list_t* portraits) {
  main_menu_t* m = &s_main_menu;
  *m = main_menu_t{};
  for (i32 i = 0; i < MAIN_MENU_ITEMS; ++i) m->items[i] = main_menu_item_t{k_item_keys[i], 0, 0, 1};
  m->item_count = MAIN_MENU_ITEMS;
  m->scroll = 400.0f;
  ui_ctx_desc_t desc = {s_draw.renderer, portraits, {480, 270}, MENU_BASE_LAYER, 0, 0};
  m->ui = ui_create(&desc);
}

void main_menu_enter() {
  s_main_menu.state = MAIN_MENU_ENTERING;
  s_main_menu.frames = 0;
  s_main_menu.portrait = portrait_choice();
}

void main_menu_save_slots_left() {
  s_main_menu.state = MAIN_MENU_ENTERING;
  s_main_menu.frames = 0;
  s_main_menu.portrait = portrait_choice();
}

f32 main_menu_cursor_fraction() {
  const i32 span = s_main_menu.item_count - 1;
  return span > 0 ? (f32)enabled_before(s_main_menu.cursor) / (f32)span : 0.0f;
}

// p is the slide's progress from 0, off screen, to 40, in place; portrait, bands and darkening all
// derive from it. This is also the clock that advances frames, so a second call in one frame would
// speed up the slides.
void main_menu_draw_portraits() {
  main_menu_t* m = &s_main_menu;
  if (m->state == MAIN_MENU_SAVE_SLOTS) return;
  f32 p = 40;
  if (m->state == MAIN_MENU_ENTERING) {
    if (m->frames == 0) sound_play(sound_find("sfx_ui_portrait_whoosh"), nullptr);
    p = math_ease_clamped((f32)m->frames, 0, 60, 0, 40, 11);
    if (++m->frames >= 60) {
      m->state = MAIN_MENU_IDLE;
      m->frames = 0;
    }
  } else if (m->state == MAIN_MENU_CHOSEN) {
    if (m->frames == 0) sound_play(sound_find("sfx_ui_portrait_whoosh"), nullptr);
    p = math_ease_clamped((f32)m->frames, 0, 15, 40, 0, 4);
    ++m->frames;
  }
  ui_ctx_t* ui = m->ui;
  if (p <= 0 || !ui) return;

  ui_begin(ui);
  ui_rect(ui, (u32)(p * 64.0f / 40.0f) << 24);
  menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {0, 0});
  menu_layer(ui, 60000, true);
  const i32 index = m->portrait >= 0 && m->portrait < MAIN_MENU_PORTRAITS ? m->portrait : 0;
  if (const sprite_t* portrait = sprite_find_by_name(k_main_menu_portraits[index])) {
    // Runs from -480 at p = 0 to 10 at p = 40; halfway, p = 20 gives 245 - 480 = -235.
    const f32 x = p * 490.0f / 40.0f - 480.0f;
    const struct {
      f32 dx, dy;
      u32 colour;
      i32 layer;
    } k_copies[] = {{0, 0, MENU_WHITE, 900}, {10, 10, 0x40000000, 901}};
    for (const auto& c : k_copies) {
      ui_sprite(ui, portrait);
      ui_element_t* e = ui_current(ui);
      e->align = {0, 1};
      e->anchor = {0, 1};
      e->position = {x + c.dx, c.dy};
      e->color = c.colour;
      menu_layer(ui, c.layer, true);
      if (auto* d = (ui_sprite_data_t*)e->data) d->material = MENU_MATERIAL_ALPHA;
    }
  }
  // At p = 40 the tops are at -83 and 253, which leaves 17 of the 100 pixels in view at each
  // screen edge before the turn; p = 0 would put them at -123 and 293, beyond the screen.
  band(ui, p - 123, 10, 950, 940);
  band(ui, 293 - p, -10, 110, 100);
  ui_end(ui);
  ui_draw(ui);
}

void main_menu_update() {
  main_menu_t* m = &s_main_menu;
  // Comes first because it advances frames, which item_colour reads further down.
  main_menu_draw_portraits();
  if (m->state == MAIN_MENU_SAVE_SLOTS) return;

  const f32 c = (f32)enabled_before(m->cursor);
  // Each frame covers a tenth of the way to -12.5 pixels per enabled item above the cursor, half a
  // row each; with four above, the list settles towards -50.
  m->scroll = -12.5f * c * 0.1f + m->scroll * 0.9f;
  // Ends the slow approach to 0. It cannot hold the list there after a cursor move, as the first
  // step away is at least 1.25 pixels.
  if (fabsf(m->scroll) < 0.5f) m->scroll = 0;
  items_draw(m);

  if (m->state == MAIN_MENU_CHOSEN) {
    // Input is read after this block, so the first decrement falls on the frame after the choice
    // and the item acts 15 frames after the accept press.
    if (--m->countdown <= 0) {
      m->countdown = 0;
      chosen_act(m);
    }
    return;
  }
  input_step(m);
}
