// The collectables gallery: its input, the grid and panel of the element
// tree, and the direct draws around them.
#include "menus/gallery.h"

#include <stdio.h>

#include "anim/anim.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menus.h"
#include "opt/locale/locale.h"
#include "render2d/render2d.h"
#include "save/collectables.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "players/players.h"
#include "state/game_state.h"
#include "state/state_sections.h"
#include "text/font.h"
#include "text/rich_text.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

// Owner -1 means any device, and the null sprites and context are filled in by gallery_init.
gallery_state_t s_gallery = {nullptr, GALLERY_COLUMNS, 0, -1, 3, nullptr, nullptr, nullptr, 0};

namespace {

enum : u32 {
  GALLERY_QUEUE = 3,
  GALLERY_BASE_LAYER = 100,
  TITLE_BAND = 0xFFA61761,
  PANEL_FILL = 0xFF531133,
  FOUND_TITLE = 0xFF00C8FF,
  LOST_TITLE = 0xFFC0C0C0,
  FONT_TITLE = 11,
  FONT_DESCRIPTION = 8,
  FONT_HINT = 10,
  FONT_HEADING = 14,
  TEXT_DEPTH = 500,
};

// Item i is bit i of the mask, and the shift binds before the &. A mask of 5 means items 0 and 2
// are found. Twenty items use bits 0 to 19.
bool found(i32 i) { return s_game.found_collectables >> i & 1u; }

i32 found_count() {
  i32 n = 0;
  for (i32 i = 0; i < GALLERY_ITEMS; ++i) n += found(i) ? 1 : 0;
  return n;
}

void play_cursor() { sound_play(sound_find("sfx_ui_cursor_memento"), nullptr); }

// Moves from the row and column the cursor had before this frame's moves.
void gallery_input() {
  menu_edges_t e = {};
  // With an owner, only that player's input moves the cursor; with -1 every device is read, and
  // Enter or Space counts as accept.
  if (s_gallery.owner >= 0) {
    menu_edges_from_player(&e, s_gallery.owner);
  } else {
    menu_edges_from_devices(&e, MENU_ACCEPT_ENTER_OR_SPACE);
  }
  // The fallback keeps the division below from dividing by zero if columns was not set.
  const i32 columns = s_gallery.columns > 0 ? s_gallery.columns : GALLERY_COLUMNS;
  const i32 row = s_gallery.cursor / columns, column = s_gallery.cursor % columns;
  // Each test uses the old row and column, so the cursor stops at the edges and does not wrap, and
  // a diagonal press stays in the grid. From cursor 7 (row 1, column 2), down and right together
  // give 7 + 5 + 1 = 13, which is row 2, column 3.
  if (e.down && row < GALLERY_ROWS - 1) s_gallery.cursor += columns, play_cursor();
  if (e.up && row > 0) s_gallery.cursor -= columns, play_cursor();
  if (e.right && column < columns - 1) s_gallery.cursor += 1, play_cursor();
  if (e.left && column > 0) s_gallery.cursor -= 1, play_cursor();
  // Only asks for the mode change; is_open stays set, so the gallery goes on drawing until
  // gallery_exit clears it.
  if (e.back) game_set_mode(GAME_MODE_BRAWLER, 0, TRANSITION_PIXELATE, 60);
}

// Takes two corners, while the draw call wants a width and height: the bottom bar from y 246 to
// 270 becomes 24 high.
void solid_rect(f32 x0, f32 y0, f32 x1, f32 y1, u16 depth) {
  draw_rect_outline(GALLERY_QUEUE, MENU_MATERIAL_SOLID, depth, x0, y0, x1 - x0, y1 - y0, 1, MENU_BLACK);
}

// Depth 600 lies behind the bars at 580, and the texts at 500 lie in front of both. If the bolts
// sprite is missing, the black fill still covers the screen.
void backdrop() {
  solid_rect(0, 0, 480, 270, 600);
  if (const sprite_t* bolts = sprite_find_by_name("noatlas_purple_bolts")) {
    const f32 t = (f32)(s_game.frame / 2);
    draw_texture_rect_480(GALLERY_QUEUE, bolts, t, t, MENU_WHITE);
  }
  solid_rect(0, 0, 480, 24, 580);
  solid_rect(0, 246, 480, 270, 580);
}

// Leaves the new sprite as the current element, so the caller can set its layer or material
// straight afterwards.
void sprite_at(ui_ctx_t* ui, const sprite_t* sprite, f32 x, f32 y, u32 colour) {
  ui_sprite(ui, sprite);
  ui_element_t* e = ui_current(ui);
  e->align = {0, 0}, e->anchor = {0, 0}, e->position = {x, y};
  e->color = colour;
}

void grid(ui_ctx_t* ui, i32 sprite_alpha) {
  ui_push(ui, "grid", UI_KIND_GROUP);
  ui_children_begin(ui);
  for (i32 i = 0; i < GALLERY_ITEMS; ++i) {
    const i32 c = i % GALLERY_COLUMNS, r = i / GALLERY_COLUMNS;
    // Each column sits 6 lower than the one to its left. Item 7 is column 2, row 1, so x = 11 +
    // 114 = 125 and y = 25 + 52 + 12 = 89.
    const f32 x = (f32)(11 + 57 * c), y = (f32)(25 + 52 * r + 6 * c);
    const i32 s = i == s_gallery.cursor ? 1 : 0;
    // The highlight frame wins over the found and lost frames, so on the highlighted item only the
    // picture's tint shows whether it was found.
    const sprite_t* frame = s ? s_gallery.selected_sprite : found(i) ? s_gallery.found_sprite : s_gallery.lost_sprite;
    // The frame is drawn 4 above its shadow, or 6 when highlighted, so the highlighted one seems
    // to lift. The picture is placed from this value too and rises with it.
    const f32 raised = y - (f32)(4 + 2 * s);
    sprite_at(ui, frame, x, y, MENU_BLACK);  // its shadow
    menu_layer(ui, 1, false);
    sprite_at(ui, frame, x, raised, MENU_WHITE);
    const i32 anim = anim_find(collectable_id_name(i));
    // A black tint turns the picture of a lost item into a silhouette.
    sprite_at(ui, anim_get_sprite(anim, 0), x + 28, raised + 24, found(i) ? MENU_WHITE : MENU_BLACK);
    ui_element_t* picture = ui_current(ui);
    picture->anchor = {0.5f, 0.5f};
    menu_layer(ui, -2, false);
    if (auto* d = (ui_sprite_data_t*)picture->data) d->material = sprite_alpha;
  }
  ui_children_end(ui);
}

// Leaves the text as the current element and may return null, so callers check the pointer before
// setting fields through it.
ui_text_data_t* panel_text(ui_ctx_t* ui, i32 font, vec2 size, u32 colour, const char* text) {
  ui_text_data_t* t = menu_text(ui, font, "%s", text);
  menu_place(ui, size, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  menu_name(ui, "brisko");
  menu_layer(ui, -2, false);
  ui_current(ui)->color = colour;
  menu_text_shadow(t, 2, MENU_BLACK, 1);
  if (t) t->wrap = 1;
  return t;
}

void panel(ui_ctx_t* ui) {
  const i32 i = s_gallery.cursor;
  // The range test comes first because found would otherwise shift by an out-of-range amount.
  const bool is_found = i >= 0 && i < GALLERY_ITEMS && found(i);
  char key[48];
  // The keys count from 1: cursor 0 reads str_collectable_1_description.
  snprintf(key, sizeof key, "str_collectable_%d_description", i + 1);

  // Positions are relative to the parent, so the title band's corner is at 303 + 1 + 2 = 306
  // across and 40 + 1 + 2 = 43 down.
  ui_rect(ui, MENU_BLACK);
  menu_place(ui, {171, 211}, {0, 0}, {0, 0}, {303, 40});
  ui_children_begin(ui);
  ui_rect(ui, MENU_WHITE);
  menu_place(ui, {169, 207}, {0, 0}, {0, 0}, {1, 1});
  ui_children_begin(ui);
  ui_rect(ui, TITLE_BAND);
  menu_place(ui, {165, 32}, {0, 0}, {0, 0}, {2, 2});
  ui_children_begin(ui);
  ui_text_data_t* title = panel_text(ui, FONT_TITLE, {149, 32}, is_found ? FOUND_TITLE : LOST_TITLE,
                                     is_found ? collectable_display_name(i) : locale_get("str_lost_item"));
  menu_text_align(title, UI_ALIGN_START, UI_ALIGN_CENTRE);
  if (title) title->line_height = 14;
  // Applies to the title text, which is still the current element here; a new element pushed
  // before this line would get the flag instead.
  ui_current(ui)->flags |= UI_FLAG_NAVIGABLE;
  ui_children_end(ui);
  ui_rect(ui, PANEL_FILL);
  menu_place(ui, {165, 165}, {0, 0}, {0, 0}, {2, 36});
  menu_name(ui, "olm");
  // The child list is opened and closed inside the branch, so the begin and end calls stay paired
  // for a lost item.
  if (is_found) {
    ui_children_begin(ui);
    ui_text_data_t* text = panel_text(ui, FONT_DESCRIPTION, {149, 149}, MENU_WHITE, locale_get(key));
    menu_text_align(text, UI_ALIGN_START, UI_ALIGN_START);
    ui_children_end(ui);
  }
  ui_children_end(ui);
  ui_rect(ui, PANEL_FILL);
  // The strip closes the frame at the bottom: the white box ends at 1 + 207 = 208, the strip fills
  // 208 to 210, and 1 unit of the 211-high black box is left as its border.
  menu_place(ui, {169, 2}, {0, 0}, {0, 0}, {1, 208});
  ui_children_end(ui);
}

void rich_text(u32 font_slot, vec2 at, u8 align_x, const char* text) {
  render_list_t* list = render_queue_get(GALLERY_QUEUE);
  const font_t* font = s_draw.renderer ? font_get(s_draw.renderer, font_slot) : nullptr;
  if (!list || !font) return;
  text_style_t style;
  text_style_init(&style);
  style.text = text;
  style.font = font;
  style.position = at;
  style.size = {1, 1};
  // The pivot follows the alignment, so `at` is the text's bottom right corner for align_x 2 and
  // its bottom left otherwise. The two footer lines at x 16 and 464 thus keep equal margins of 16.
  style.pivot = {align_x == 2 ? 1.0f : 0.0f, 1.0f};
  style.align_x = align_x;
  style.align_y = 2;
  style.color = MENU_WHITE;
  style.color_tags = 1;
  style.snap = 1;
  text_draw_push(list, MENU_MATERIAL_TEXT, TEXT_DEPTH, &style);
}

void heading(f32 x, f32 y, u32 colour, u16 depth) {
  const font_t* font = s_draw.renderer ? font_get(s_draw.renderer, FONT_HEADING) : nullptr;
  draw_text_params_t t;
  draw_text_params_init(&t);
  t.font = FONT_HEADING;
  t.position = {x, y};
  t.colour = colour;
  t.halign = RENDER_ALIGN_END;
  t.valign = RENDER_ALIGN_END;
  t.line_height = font ? font->line_height + 2 : 0;
  t.text = locale_get("str_memories");
  draw_text(GALLERY_QUEUE, MENU_MATERIAL_TEXT, depth, &t);
}

void texts() {
  char line[256];
  snprintf(line, sizeof line, "<color=FFFFC800>%d</color> %s <color=FFFFC800>%d</color> %s", found_count(),
           locale_get("str_out_of"), GALLERY_ITEMS, locale_get("str_collected"));
  rich_text(FONT_TITLE, {16, 263}, 0, line);
  snprintf(line, sizeof line, "{menu_cancel} <color=FFA9A8C6>%s</color>", locale_get("str_back"));
  rich_text(FONT_HINT, {464, 263}, 2, line);
  heading(460, 30, FOUND_TITLE, TEXT_DEPTH);
  // Three black copies one depth behind the heading, 1 to each side and 4 below, form its outline
  // and drop shadow.
  heading(461, 30, MENU_BLACK, TEXT_DEPTH + 1);
  heading(459, 30, MENU_BLACK, TEXT_DEPTH + 1);
  heading(460, 34, MENU_BLACK, TEXT_DEPTH + 1);
}

}  // namespace

void gallery_init() {
  s_gallery.columns = GALLERY_COLUMNS;
  s_gallery.cursor = 0;
  s_gallery.owner = -1;
  s_gallery.queue = GALLERY_QUEUE;
  s_gallery.is_open = 0;
  s_gallery.lost_sprite = sprite_find_by_name("collectables/item_frame_lost");
  s_gallery.found_sprite = sprite_find_by_name("collectables/item_frame_found");
  s_gallery.selected_sprite = sprite_find_by_name("collectables/item_frame_selected");
  // The context is kept when init runs again; the sprites are looked up anew each time.
  if (!s_gallery.ui) s_gallery.ui = menu_ui_create(GALLERY_QUEUE, GALLERY_BASE_LAYER);
}

// Does not touch the cursor or change the mode: gallery_init and gallery_exit reset the cursor,
// and the caller switches the mode.
void gallery_open(i32 owner) {
  s_gallery.owner = owner;
  s_gallery.is_open = 1;
}

void gallery_update() {
  if (!s_gallery.is_open) return;
  // Input runs before the drawing, so a move shows in the same frame.
  gallery_input();
  backdrop();
  if (ui_ctx_t* ui = s_gallery.ui) {
    ui_begin(ui);
    grid(ui, ui_material_find(ui, "sprite_alpha"));
    panel(ui);
    ui_end(ui);
    ui_draw(ui);
  }
  texts();
}

void gallery_exit() {
  // The owner is left as it was; the next gallery_open sets it.
  s_gallery.columns = GALLERY_COLUMNS;
  s_gallery.cursor = 0;
  s_gallery.is_open = 0;
}

// The gallery's place in the whole-state stream: the cursor, the owner and
// whether it is open (a state taken in the gallery goes back to the hub with
// the owner's input). The sprites and the element context are start-up's.
void gallery_serialize(state_stream_t* s) {
  // Fields are read into a copy, so a rejected state leaves the live gallery unchanged, and the
  // copy carries the current sprite and context pointers through the final assignment.
  gallery_state_t g = s_gallery;
  // The order and sizes of these three calls are the stream's layout for both reading and writing,
  // so changing them makes earlier states unreadable.
  state_sync(s, &g.cursor, 4);
  state_sync(s, &g.owner, 4);
  state_sync(s, &g.is_open, 1);
  if (!state_reading(s)) return;
  if (!state_check(s, g.cursor >= 0 && g.cursor < GALLERY_ITEMS && g.owner >= -1 && g.owner < (i32)PLAYER_COUNT &&
                          g.is_open <= 1)) {
    return;
  }
  if (state_committing(s) && !s->overflow) s_gallery = g;
}
