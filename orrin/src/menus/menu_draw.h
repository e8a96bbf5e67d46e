// The drawing pieces the front-end screens share, on the engine's element
// tree: a screen's context, texts with their shadow, the framed panel, the
// dimming, the drifting bolts backdrop and the row of button hints.
//
//     ui_begin(ui);
//     menu_dimming(ui);
//     menu_panel(ui, 200, 90);            // the purple fill is current
//     ui_children_begin(ui);
//       menu_text(ui, 10, "%s", question);
//     ui_children_end(ui);
//     ui_end(ui);
//     ui_draw(ui);
//
// Sizes are in pixels, layers absolute unless a helper says otherwise.
// Main thread only.
#pragma once

#include "core/types.h"
#include "math/vec2.h"

struct ui_ctx_t;
struct ui_element_t;
struct ui_text_data_t;

// The menus' colours (RGBA, red in the low byte).
enum : u32 {
  MENU_BLACK = 0xFF000000,
  MENU_WHITE = 0xFFFFFFFF,
  MENU_PURPLE = 0xFF531133,
  MENU_GOLD = 0xFF03C1FF,
  MENU_VIOLET = 0xFFA61761,
  MENU_LIGHT_GREY = 0xFFC8C8C8,
  MENU_ORANGE = 0xFF00C8FF,
  MENU_GREY = 0xFFC0C0C0,
  MENU_DIM = 0x80000000,
};

// Font slots of the screens.
enum : i32 {
  MENU_FONT_SMALL = 2,
  MENU_FONT_RECORD = 7,
  MENU_FONT_HINT = 10,
  MENU_FONT_CHOICE = 11,
  MENU_FONT_TITLE = 13,
  MENU_FONT_LARGE = 14,
};

enum : u32 { MENU_QUEUE = 5, MENU_BASE_LAYER = 500 };
// Texts are drawn alpha-blended: the font pages hold straight, not premultiplied, alpha.
enum : u16 { MENU_MATERIAL_NONE = 0, MENU_MATERIAL_ALPHA = 1, MENU_MATERIAL_TEXT = 1, MENU_MATERIAL_SOLID = 12 };

// A screen's context: 480 x 270 over render queue `queue`, default capacity.
ui_ctx_t* menu_ui_create(u32 queue, u32 base_layer);

// The current element's placement: absolute size, align and anchor, offset.
void menu_place(ui_ctx_t* ui, vec2 size, vec2 align, vec2 anchor, vec2 offset);
// Names the current element (so that a search or a hit test finds it).
void menu_name(ui_ctx_t* ui, const char* name);
// The current element's layer, absolute or added to its parent's.
void menu_layer(ui_ctx_t* ui, i32 layer, bool absolute);

// The width of `text` in font slot `slot` (0 without the font or the text).
f32 menu_text_width(i32 slot, const char* text);

// Pushes a text element (snapped, centred both ways, white); its data, or
// null when the element got none.
ui_text_data_t* menu_text(ui_ctx_t* ui, i32 font, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The text data's alignment (UI_ALIGN_*) and its drop shadow.
void menu_text_align(ui_text_data_t* t, u32 halign, u32 valign);
void menu_text_shadow(ui_text_data_t* t, f32 dy, u32 colour, u32 layer_offset);

// A rectangle of `colour` over `size` at absolute `layer`, anchored at its centre on the parent's.
void menu_rect_centred(ui_ctx_t* ui, vec2 size, u32 colour, i32 layer, vec2 offset);

// The framed panel W x H centred on its parent at `offset`: black, white and
// purple at absolute layers 30, 20 and 10. The purple fill is left current.
void menu_panel(ui_ctx_t* ui, vec2 size, vec2 offset);

// The half-black full-screen rectangle behind a panel (absolute layer 40).
void menu_dimming(ui_ctx_t* ui);

// "noatlas_purple_bolts" over 480 x 270, its texture drifting by half the
// frame counter, at absolute `layer`; left out when no bank holds it.
void menu_bolts_backdrop(ui_ctx_t* ui, i32 layer);

// A group `width` x 23 (placed by the caller afterwards) holding the accept
// hint at its left and, unless `back_word` is null, the back hint at its
// right: font 10, white, top-aligned, shadow one pixel down, layer -2 relative.
void menu_hint_row(ui_ctx_t* ui, f32 width, const char* accept_word, const char* back_word);

// After a tree with a highlighted row was resolved: the shared material
// "noise_disolve_edges" dissolves the edges of the element named
// "selection_box" (its resolved left x and width); nothing without one.
void selection_box_shader_params(ui_ctx_t* ui);
