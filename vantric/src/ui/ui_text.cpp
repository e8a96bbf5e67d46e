// Text elements: formatting into the kind data, measuring, the draw callback
// and the text command's executor (UTF-8 and "{name}" icons, no markup).
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "render2d/render2d.h"
#include "text/font.h"
#include "ui/ui_kinds.h"

namespace {

// The limit also holds in ui_text_v and ui_text_push, because render_text_cmd_t stores the length
// as a u16.
constexpr u32 UI_TEXT_MAX_LENGTH = 65535;  // the command's length field

// The range test comes first, since ctx->current can be negative or equal to capacity, and neither
// names an element with text data. The kind test is what makes the cast valid.
ui_text_data_t* current_text(ui_ctx_t* ctx) {
  if (ctx->current < 0 || ctx->current >= (i32)ctx->capacity) return nullptr;
  ui_element_t* e = ui_current(ctx);
  return e->kind == UI_KIND_TEXT ? (ui_text_data_t*)e->data : nullptr;
}

// Alignments 1, 2, 3 become 0, 1, 2; any other value is the start.
u8 command_alignment(u32 align) { return align >= UI_ALIGN_START && align <= UI_ALIGN_END ? (u8)(align - 1) : 0; }

}  // namespace

void ui_text(ui_ctx_t* ctx, i32 font_slot, const char* format, ...) {
  va_list args;
  va_start(args, format);
  ui_text_v(ctx, font_slot, format, args);
  va_end(args);
}

// Formats twice: the first pass only counts characters so that the kind data can be sized, the
// second writes them.
void ui_text_v(ui_ctx_t* ctx, i32 font_slot, const char* format, va_list args) {
  ui_push(ctx, nullptr, UI_KIND_TEXT);
  ui_current(ctx)->draw = ui_text_draw;
  // A va_list can be walked only once, so the counting pass uses a copy and leaves args for the
  // real one.
  va_list measure;
  va_copy(measure, args);
  const i32 n = vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // A formatting error makes n negative and gives an empty text; a result above 65535 is cut.
  const u32 length = n < 0 ? 0 : (u32)n > UI_TEXT_MAX_LENGTH ? UI_TEXT_MAX_LENGTH : (u32)n;
  // The text is the tail of the record, so the size runs to its offset plus the characters and the
  // zero: "Play" adds 5 bytes.
  auto* d = (ui_text_data_t*)ui_kind_data(ctx, (u32)offsetof(ui_text_data_t, text) + length + 1);
  if (!d) return;
  vsnprintf(d->text, length + 1, format, args);
  d->shadow_color = 0xFF000000;
  d->material = ui_default_material(ctx);
  // Without a renderer or with a slot out of range the font stays null: the element keeps its text
  // but measures 0 and draws nothing.
  d->font = ctx->renderer && font_slot >= 0 && font_slot < (i32)RENDER_FONT_SLOTS ? font_get(ctx->renderer, (u32)font_slot)
                                                                                  : nullptr;
  d->length = length;
  d->halign = d->valign = UI_ALIGN_CENTRE;
}

// Measures the text as stored, without wrapping. The relative flag must go, or the pixel width
// would be taken for a fraction.
f32 ui_text_width(ui_ctx_t* ctx) {
  const ui_text_data_t* d = current_text(ctx);
  if (!d) return 0;
  ui_element_t* e = ui_current(ctx);
  e->flags &= ~UI_FLAG_RELATIVE_WIDTH;
  e->size.x = d->font ? (f32)font_measure_text(d->font, d->text) : 0;
  return e->size.x;
}

// The height is one line of the font, however many lines the text has.
f32 ui_text_height(ui_ctx_t* ctx) {
  const ui_text_data_t* d = current_text(ctx);
  if (!d) return 0;
  ui_element_t* e = ui_current(ctx);
  e->flags &= ~UI_FLAG_RELATIVE_HEIGHT;
  e->size.y = d->font ? (f32)d->font->line_height : 0;
  return e->size.y;
}

void ui_text_draw(ui_ctx_t*, const ui_transform_t* t) {
  const auto* d = (const ui_text_data_t*)t->data;
  if (!d || !d->font) return;
  ui_text_style_t style = {};
  style.font = d->font;
  style.position = t->position;
  style.z = 1;
  style.box = t->size;
  style.scale = t->world_scale;
  style.rotation = t->rotation;
  style.color = t->color;
  style.halign = command_alignment(d->halign);
  style.valign = command_alignment(d->valign);
  style.text = d->text;
  // Whole pixels; 0 means no wrapping to ui_text_push and ui_text_exec.
  style.wrap_width = d->wrap ? (i32)t->size.x : 0;
  style.line_height = d->line_height;
  style.snap = d->snap;
  ui_text_push(t->render_queue, (u16)d->material, (u16)t->layer, &style);
  // A zero offset means no shadow, whatever the shadow colour.
  if (d->shadow_offset.x == 0 && d->shadow_offset.y == 0) return;
  // The shadow's colour is premultiplied by its opacity.
  const u32 a = d->shadow_color >> 24;
  // The factor repeats the opacity in the three colour bytes and keeps 0xFF on top: an opacity of
  // 0x80 gives 0xFF808080.
  style.color = ui_color_mul(d->shadow_color, a | a << 8 | a << 16 | 0xFF000000u);
  style.position = {t->position.x + d->shadow_offset.x, t->position.y + d->shadow_offset.y};
  ui_text_push(t->render_queue, (u16)d->material, (u16)((t->layer + d->shadow_layer_offset) & 0xFFFF), &style);
}

// Copies the text and the style into a command that ui_text_exec reads later, so the caller's
// string may go after the call. The font is kept by pointer and must outlive the command.
void ui_text_push(render_list_t* list, u16 material, u16 depth, const ui_text_style_t* style) {
  if (!list || !style->font || !style->text) return;
  const size_t text_length = strlen(style->text);
  const u32 length = text_length > UI_TEXT_MAX_LENGTH ? UI_TEXT_MAX_LENGTH : (u32)text_length;
  // Enlarges the command by the room for the wrapped copy, so it must agree with the wrap_width
  // test in ui_text_exec.
  const bool wrapping = style->wrap_width > 0;
  const u64 key = render_key_make(depth, material, style->font->pages[0].texture, 0);
  auto* c = (render_text_cmd_t*)render_list_push(list, ui_text_exec, render_text_cmd_size(length, wrapping), key);
  if (!c) return;
  c->font = style->font;
  c->x = style->position.x, c->y = style->position.y;
  c->z = style->z;
  c->box_width = style->box.x, c->box_height = style->box.y;
  c->pivot_x = style->pivot.x, c->pivot_y = style->pivot.y;
  c->scale_x = style->scale.x, c->scale_y = style->scale.y;
  c->angle = style->rotation;
  c->colour = style->color;
  c->halign = style->halign;
  c->valign = style->valign;
  c->length = (u16)length;
  c->wrap_width = style->wrap_width;
  c->line_height = style->line_height;
  c->snap = style->snap;
  memcpy(c->text, style->text, length);
  // The copy above leaves out the zero, and the layout loop stops on it.
  c->text[length] = 0;
}

// Lays the glyphs out from a pen at (0, 0), aligns each line, then moves, scales and rotates the
// vertices in place before committing them.
void ui_text_exec(render_batch_t* b, const void* payload) {
  const auto* c = (const render_text_cmd_t*)payload;
  const font_t* font = c->font;
  // Reserves the worst case of one quad per byte: 4 bytes of text take 16 vertices and 24 indices.
  if (!font || c->length == 0 || font->page_count < 1 || !render2d_reserve(b, 4u * c->length, 6u * c->length)) return;
  const char* layout = c->text;
  if (c->wrap_width > 0) {
    char* wrapped = (char*)c->text + c->length + 1;  // the room the push left after the text
    s_font_wrap_text(font, wrapped, (i32)render_text_wrap_capacity(c->length), c->text, c->wrap_width);
    layout = wrapped;
  }
  const f32 line_height = (f32)(c->line_height > 0 ? c->line_height : font->line_height);
  const f32 margin = (f32)font->glyph_margin;
  const f32 page_w = (f32)font->pages[0].width, page_h = (f32)font->pages[0].height;

  vertex2d_t* out = ui_batch_vertices(b);
  // The loop checks this besides the terminator. Vertices come in fours and the limit is a
  // multiple of 4, so writing never passes the reservation.
  const u32 limit = 4u * c->length;
  u32 written = 0, line_start = 0;
  f32 pen_x = 0, pen_y = 0, top = FLT_MAX, bottom = -FLT_MAX;
  u32 previous = 0;
  // Here pen_x is the width of the finished line, so this must run before the pen is reset. A line
  // of 60 in a box of 100 shifts by 20 when centred and by 40 at the end.
  auto align_line = [&]() {
    const f32 shift = c->halign == 1 ? (c->box_width - pen_x) / 2 : c->halign == 2 ? c->box_width - pen_x : 0;
    for (u32 i = line_start; i < written; ++i) out[i].x += shift;
    line_start = written;
  };
  for (i32 position = 0; layout[position] && written < limit;) {
    if (layout[position] == '\r') {
      ++position;
      continue;
    }
    if (layout[position] == '\n') {
      ++position;
      align_line();
      pen_x = 0;
      pen_y += line_height;
      // No kerning between the last glyph of one line and the first of the next.
      previous = 0;
      continue;
    }
    const glyph_t* g = font_next_char(font, layout, &position);
    if (!g) break;
    pen_x += (f32)font_kerning_amount(font, previous, g->id);
    previous = g->id;
    // A glyph without width makes no quad but still advances the pen.
    if (g->width != 0) {
      // The margin widens the quad and its texture rectangle by the same number of texels, so the
      // glyph keeps its size: width 8 with margin 1 gives 10 in both.
      const f32 x0 = pen_x + g->xoffset - margin, y0 = pen_y + g->yoffset - margin;
      const f32 x1 = x0 + g->width + 2 * margin, y1 = y0 + g->height + 2 * margin;
      const f32 s0 = ((f32)g->x - margin) / page_w, t0 = ((f32)g->y - margin) / page_h;
      const f32 s1 = s0 + (g->width + 2 * margin) / page_w, t1 = t0 + (g->height + 2 * margin) / page_h;
      out[written++] = {x0, y0, c->z, s0, t0, c->colour};
      out[written++] = {x1, y0, c->z, s1, t0, c->colour};
      out[written++] = {x0, y1, c->z, s0, t1, c->colour};
      out[written++] = {x1, y1, c->z, s1, t1, c->colour};
      top = fminf(top, y0);
      bottom = fmaxf(bottom, y1);
    }
    pen_x += (f32)g->xadvance;
  }
  // The last line has no newline to align it.
  align_line();
  f32 dy = (f32)font->base;
  // Centres the extent of the quads rather than the line height. With top -10, bottom 6 and a box
  // of 40, dy is 20 - 8 + 10 = 22 and the quads span 12 to 28.
  if (c->valign == 1) dy = written ? c->box_height / 2 - (bottom - top) / 2 - top : c->box_height / 2;
  if (c->valign == 2) dy = c->box_height - pen_y;
  const f32 cs = cosf(c->angle), sn = sinf(c->angle);
  for (u32 i = 0; i < written; ++i) {
    // The pivot is taken off before scaling and rotating, so it is the point that lands on (c->x,
    // c->y). A quarter turn takes (10, 0) to (0, -10).
    const f32 x = (out[i].x - c->pivot_x) * c->scale_x, y = (out[i].y + dy - c->pivot_y) * c->scale_y;
    out[i].x = c->x + cs * x + sn * y;
    out[i].y = c->y - sn * x + cs * y;
    if (c->snap) out[i].x = floorf(out[i].x), out[i].y = floorf(out[i].y);
  }
  ui_batch_commit_quads(b, written / 4);
}
