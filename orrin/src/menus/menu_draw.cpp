/*
 * Builds the elements that the front-end screens share. The small helpers change whatever element
 * is current, so a screen pushes an element and then places, names and layers it before pushing
 * the next; the larger pieces are made from the same helpers. Lower layers lie in front, which is
 * how the panel's frame and the dimming stack. selection_box_shader_params stands apart: it reads
 * a tree's resolved transforms and hands them to a material.
 */
#include "menus/menu_draw.h"

#include <stdarg.h>
#include <stdio.h>

#include "core/hash.h"

#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "state/game_state.h"
#include "text/font.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

ui_ctx_t* menu_ui_create(u32 queue, u32 base_layer) {
  ui_ctx_desc_t desc = {s_draw.renderer, render_queue_get(queue), {480, 270}, base_layer, 0, 0};
  return ui_create(&desc);
}

void menu_place(ui_ctx_t* ui, vec2 size, vec2 align, vec2 anchor, vec2 offset) {
  ui_element_t* e = ui_current(ui);
  // With these flags left set, the pixel size below would be taken as relative to the parent.
  e->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT);
  e->size = size;
  e->align = align;
  e->anchor = anchor;
  e->position = offset;
}

void menu_name(ui_ctx_t* ui, const char* name) {
  ui_element_t* e = ui_current(ui);
  snprintf(e->name, sizeof e->name, "%s", name);
  // Hashed from the stored copy, so a name cut to fit the buffer is hashed in its cut form.
  e->hash = hash_name(e->name);
}

void menu_layer(ui_ctx_t* ui, i32 layer, bool absolute) {
  ui_element_t* e = ui_current(ui);
  e->layer = layer;
  if (absolute) {
    e->flags &= ~UI_FLAG_LAYER_OFFSET;
  } else {
    e->flags |= UI_FLAG_LAYER_OFFSET;
  }
}

f32 menu_text_width(i32 slot, const char* text) {
  const render2d_t* r = s_draw.renderer;
  const font_t* font = r && slot >= 0 && slot < (i32)RENDER_FONT_SLOTS ? r->fonts[slot] : nullptr;
  return font && text ? (f32)font_measure_text(font, text) : 0.0f;
}

// The format follows printf rules: wording from a table or a player belongs in an argument behind
// "%s", where a percent sign is plain text.
ui_text_data_t* menu_text(ui_ctx_t* ui, i32 font, const char* format, ...) {
  va_list args;
  va_start(args, format);
  ui_text_v(ui, font, format, args);
  va_end(args);
  auto* t = (ui_text_data_t*)ui_current(ui)->data;
  if (t) {
    t->snap = 1;
    t->material = MENU_MATERIAL_TEXT;
  }
  return t;
}

void menu_text_align(ui_text_data_t* t, u32 halign, u32 valign) {
  if (!t) return;
  t->halign = halign;
  t->valign = valign;
}

void menu_text_shadow(ui_text_data_t* t, f32 dy, u32 colour, u32 layer_offset) {
  if (!t) return;
  t->shadow_offset = {0, dy};
  t->shadow_color = colour;
  t->shadow_layer_offset = layer_offset;
}

void menu_rect_centred(ui_ctx_t* ui, vec2 size, u32 colour, i32 layer, vec2 offset) {
  ui_rect(ui, colour);
  menu_place(ui, size, {0.5f, 0.5f}, {0.5f, 0.5f}, offset);
  menu_layer(ui, layer, true);
}

void menu_panel(ui_ctx_t* ui, vec2 size, vec2 offset) {
  menu_rect_centred(ui, size, MENU_BLACK, 30, offset);
  // The insets leave a black line of 1 pixel and a white one of 2: a 200 x 90 panel gets white 198
  // x 88 and purple 194 x 84.
  menu_rect_centred(ui, {size.x - 2, size.y - 2}, MENU_WHITE, 20, offset);
  menu_rect_centred(ui, {size.x - 6, size.y - 6}, MENU_PURPLE, 10, offset);
}

void menu_dimming(ui_ctx_t* ui) {
  ui_rect(ui, MENU_DIM);
  menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {0, 0});
  menu_layer(ui, 40, true);
}

void menu_bolts_backdrop(ui_ctx_t* ui, i32 layer) {
  const sprite_t* bolts = sprite_find_by_name("noatlas_purple_bolts");
  if (!bolts) return;
  // The division drops the remainder, so the pattern moves one whole pixel every second frame.
  const f32 drift = (f32)(s_game.frame / 2);
  ui_quad_textured(ui, bolts, {480, 270}, {drift, drift}, MENU_WHITE);
  menu_place(ui, {480, 270}, {0, 0}, {0, 0}, {0, 0});
  menu_layer(ui, layer, true);
}

void menu_hint_row(ui_ctx_t* ui, f32 width, const char* accept_word, const char* back_word) {
  ui_push(ui, nullptr, UI_KIND_GROUP);
  menu_place(ui, {width, 23}, {0, 0}, {0, 0}, {0, 0});
  ui_children_begin(ui);
  ui_text_data_t* t = menu_text(ui, MENU_FONT_HINT, "{menu_accept} %s", accept_word);
  menu_text_align(t, UI_ALIGN_START, UI_ALIGN_START);
  menu_text_shadow(t, 1, MENU_BLACK, 1);
  menu_layer(ui, -2, false);
  if (back_word) {
    t = menu_text(ui, MENU_FONT_HINT, "{menu_cancel} %s", back_word);
    menu_text_align(t, UI_ALIGN_END, UI_ALIGN_START);
    menu_text_shadow(t, 1, MENU_BLACK, 1);
    menu_layer(ui, -2, false);
  }
  ui_children_end(ui);
}

void selection_box_shader_params(ui_ctx_t* ui) {
  if (!ui || !s_draw.renderer) return;
  const u32 hash = hash_name("selection_box");
  // Starts at 1, so element 0 is never matched; the second bound keeps the index inside the
  // storage should count exceed capacity. The first match ends the search.
  for (u32 i = 1; i < ui->count && i < ui->capacity; ++i) {
    if (ui->elements[i].hash != hash) continue;
    material_t* m = material_find(s_draw.renderer, "noise_disolve_edges");
    if (!m) return;
    const f32 x = ui->transforms[i].position.x, w = ui->transforms[i].size.x;
    // Each edge gets a zone 60 pixels wide, 10 outside the box and 50 inside: x = 100 and w = 200
    // give 90 to 150 on the left and 250 to 310 on the right.
    const f32 min_x[2] = {x - 10, x + 50}, max_x[2] = {x + w - 50, x + w + 10}, burn[3] = {0, 0, 0};
    const f32 speed = 6.0f, distance = 150.0f, lower = 0.1f, upper = 0.1f;
    material_set_uniform(m, "u_edge_min_x", min_x, sizeof min_x);
    material_set_uniform(m, "u_edge_max_x", max_x, sizeof max_x);
    material_set_uniform(m, "u_burn_color", burn, sizeof burn);
    material_set_uniform(m, "u_speed", &speed, sizeof speed);
    material_set_uniform(m, "u_distance", &distance, sizeof distance);
    material_set_uniform(m, "u_threshold_lower", &lower, sizeof lower);
    material_set_uniform(m, "u_threshold_upper", &upper, sizeof upper);
    return;
  }
}
