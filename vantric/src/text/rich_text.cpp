// Rich text: tokens, line breaking, the text command and its executor.
#include "text/rich_text.h"

#include <math.h>
#include <string.h>

#include "core/hash.h"
#include "core/str.h"
#include "render2d/batch.h"
#include "render2d/render2d.h"
#include "text/font.h"

static_assert(__builtin_offsetof(text_draw_cmd_t, text) == 64, "the text follows the style and its length");

// ---- tokens -----------------------------------------------------------------------------

void text_next_token(const char* text, i32* position, text_token_t* out) {
  out->length = 0;
  out->code_point = 0;
  if (!text || text[*position] == 0) {
    out->kind = TEXT_TOKEN_END;
    return;
  }
  const char open = text[*position];
  if (open == '{' || open == '<') {
    const char close = open == '{' ? '}' : '>';
    const i32 start = *position + 1;
    if (text[start] == open) {
      out->kind = TEXT_TOKEN_CHAR;
      out->code_point = (u8)open;
      *position = start + 1;
      return;
    }
    i32 end = start;
    while (text[end] && text[end] != close) ++end;
    if (!text[end]) {
      out->kind = TEXT_TOKEN_UNTERMINATED;
      out->end = end;
      *position = end;
      return;
    }
    u32 length = (u32)(end - start);
    if (length > TEXT_NAME_CAPACITY - 1) length = TEXT_NAME_CAPACITY - 1;
    memcpy(out->name, text + start, length);
    out->name[length] = 0;
    out->length = length;
    out->kind = open == '{' ? TEXT_TOKEN_ICON : TEXT_TOKEN_TAG;
    *position = end + 1;
    return;
  }
  // utf8_decode stops on a zero inside a cut sequence without consuming it,
  // so the next call ends the text there.
  i32 at = *position;
  const i32 code_point = utf8_decode(text, &at);
  if (code_point == 0) {
    // An overlong zero: the text ends here, and stays ended.
    out->kind = TEXT_TOKEN_END;
    return;
  }
  out->kind = TEXT_TOKEN_CHAR;
  out->code_point = (u32)code_point;
  *position = at;
}

// The glyph a character or icon token draws.
static const glyph_t* text_token_glyph(const font_t* font, const text_token_t* t) {
  if (t->kind == TEXT_TOKEN_ICON) return font_find_glyph_by_name(font, hash_bytes(0, t->name, t->length));
  return font_find_glyph(font, t->code_point);
}

// ---- line breaking ----------------------------------------------------------------------

// The glyph of the next character or icon of a rich text; markup takes no
// width and is passed over.
static const glyph_t* text_next_glyph(const font_t* font, const char* text, i32* position) {
  for (;;) {
    text_token_t t;
    text_next_token(text, position, &t);
    if (t.kind == TEXT_TOKEN_END) return nullptr;
    if (t.kind == TEXT_TOKEN_CHAR || t.kind == TEXT_TOKEN_ICON) return text_token_glyph(font, &t);
  }
}

i32 text_wrap_rich(const font_t* font, char* out, i32 out_size, const char* text, i32 width) {
  return font_wrap_at_spaces(font, out, out_size, text, width, text_next_glyph);
}

// ---- style and command ------------------------------------------------------------------

void text_style_init(text_style_t* style) {
  *style = {};
  style->size = {1, 1};
  style->scale = {1, 1};
  style->color = 0xFFFFFFFF;
  style->max_glyphs = 0xFFFFFFFF;
  style->wrap = 1;
  style->color_tags = 1;
}

void text_draw_push(render_list_t* list, u16 material, u16 depth, const text_style_t* style) {
  const char* text = style->text ? style->text : "";
  size_t length = strlen(text);
  // The length field holds 16 bits; a longer text is cut rather than let the
  // executor lay out more than it reserved for.
  if (length > TEXT_MAX_LENGTH) length = TEXT_MAX_LENGTH;
  const u32 size = ((u32)length + 82) & ~7u;
  const u16 texture = style->font ? style->font->pages[0].texture : 0;
  auto* c = (text_draw_cmd_t*)render_list_push(list, text_draw_execute, size,
                                               render_key_make(depth, material, texture, 0));
  if (!c) return;
  c->font = style->font;
  c->position = style->position;
  c->size = style->size;
  c->pivot = style->pivot;
  c->scale = style->scale;
  c->rotation = style->rotation;
  c->color = style->color;
  c->max_glyphs = style->max_glyphs;
  c->line_height = style->line_height;
  c->align_x = style->align_x;
  c->align_y = style->align_y;
  c->wrap = style->wrap;
  c->color_tags = style->color_tags;
  c->snap = style->snap;
  c->length = (u16)length;
  memcpy(c->text, text, length);
  c->text[length] = 0;
}

// ---- the executor -----------------------------------------------------------------------

// The colours of nested tags. Tags nested deeper than the stack still colour
// their text; their closing tags fall back to the deepest colour kept.
struct text_colors_t {
  u32 stack[TEXT_COLOR_STACK];
  u32 count;
  u32 overflow;  // open tags beyond the stack
  u32 current;
};

static void text_colors_push(text_colors_t* c, u32 colour) {
  if (c->count < TEXT_COLOR_STACK) {
    c->stack[c->count++] = colour;
  } else {
    ++c->overflow;
  }
  c->current = colour;
}

static void text_colors_pop(text_colors_t* c) {
  if (c->overflow > 0) {
    --c->overflow;
  } else if (c->count > 1) {
    --c->count;  // the style's own colour is never popped
  }
  c->current = c->stack[c->count - 1];
}

// Hexadecimal digits of `value`, anything else skipped; the low 24 bits are
// red, green and blue from the top.
static u32 text_parse_color(const char* value) {
  u32 v = 0;
  for (const char* p = value; *p; ++p) {
    const char ch = *p;
    if (ch >= '0' && ch <= '9') {
      v = v << 4 | (u32)(ch - '0');
    } else if (ch >= 'a' && ch <= 'f') {
      v = v << 4 | (u32)(ch - 'a' + 10);
    } else if (ch >= 'A' && ch <= 'F') {
      v = v << 4 | (u32)(ch - 'A' + 10);
    }
  }
  return (v >> 16 & 0xFF) | (v >> 8 & 0xFF) << 8 | (v & 0xFF) << 16 | 0xFFu << 24;
}

// "color=value" pushes a colour, "/color" pops one; every other tag, and any
// name with two '=', does nothing.
static void text_apply_tag(const text_token_t* t, text_colors_t* colors) {
  const char* equals = strchr(t->name, '=');
  if (!equals) {
    if (strcmp(t->name, "/color") == 0) text_colors_pop(colors);
    return;
  }
  if (strchr(equals + 1, '=')) return;
  if (equals - t->name == 5 && memcmp(t->name, "color", 5) == 0) text_colors_push(colors, text_parse_color(equals + 1));
}

// Moves the x of vertices [first, end) by the line's alignment in the box.
static void text_align_line(vertex2d_t* vertices, u32 first, u32 end, u8 align, f32 box_width, f32 line_width) {
  const f32 dx = align == 1 ? (box_width - line_width) / 2 : align == 2 ? box_width - line_width : 0;
  for (u32 i = first; i < end; ++i) vertices[i].x += dx;
}

void text_draw_execute(render_batch_t* b, const void* payload) {
  const text_draw_cmd_t* c = (const text_draw_cmd_t*)payload;
  const font_t* font = c->font;
  if (!font || c->length == 0 || !render2d_reserve(b, 4u * c->length, 6u * c->length)) return;
  const f32 line_height = (f32)(c->line_height > 0 ? c->line_height : font->line_height);
  const f32 margin = (f32)font->glyph_margin;
  const f32 page_w = (f32)font->pages[0].width, page_h = (f32)font->pages[0].height;

  const char* layout = c->text;
  char wrapped[TEXT_MAX_LENGTH + 1 + TEXT_MAX_LENGTH / 2];
  if (c->wrap) {
    text_wrap_rich(font, wrapped, c->length + 1 + c->length / 2, c->text, (i32)c->size.x);
    layout = wrapped;
  }

  // Every token takes at least one byte, so the quads fit the 4 vertices per
  // byte reserved above.
  vertex2d_t* out = (vertex2d_t*)b->vertex_blob->data + b->segment_base + b->vertex_count;
  text_colors_t colors = {};
  colors.stack[0] = colors.current = c->color;
  colors.count = 1;
  f32 pen_x = 0, pen_y = 0;
  f32 top = INFINITY, bottom = -INFINITY;
  u32 previous = 0, quads = 0, line_start = 0;
  for (i32 at = 0;;) {
    text_token_t t;
    text_next_token(layout, &at, &t);
    if (t.kind == TEXT_TOKEN_END || t.kind == TEXT_TOKEN_UNTERMINATED) break;
    if (t.kind == TEXT_TOKEN_TAG) {
      if (c->color_tags) text_apply_tag(&t, &colors);
      continue;
    }
    if (quads >= c->max_glyphs) break;
    const glyph_t* g = text_token_glyph(font, &t);
    pen_x += (f32)font_kerning_amount(font, previous, g->id);
    previous = g->id;
    if (g->id == '\r') continue;
    if (g->id == '\n') {
      text_align_line(out, 4 * line_start, 4 * quads, c->align_x, c->size.x, pen_x);
      line_start = quads;
      pen_x = 0;
      pen_y += line_height;
      continue;
    }
    if (g->width != 0) {
      const f32 x0 = pen_x + (f32)g->xoffset - margin, y0 = pen_y + (f32)g->yoffset - margin;
      const f32 x1 = x0 + (f32)g->width + 2 * margin, y1 = y0 + (f32)g->height + 2 * margin;
      const f32 s0 = ((f32)g->x - margin) / page_w, t0 = ((f32)g->y - margin) / page_h;
      const f32 s1 = s0 + ((f32)g->width + 2 * margin) / page_w, t1 = t0 + ((f32)g->height + 2 * margin) / page_h;
      vertex2d_t* v = out + 4 * quads++;
      v[0] = {x0, y0, 0, s0, t0, colors.current};
      v[1] = {x1, y0, 0, s1, t0, colors.current};
      v[2] = {x0, y1, 0, s0, t1, colors.current};
      v[3] = {x1, y1, 0, s1, t1, colors.current};
      top = fminf(top, y0);
      bottom = fmaxf(bottom, y1);
    }
    pen_x += (f32)g->xadvance;
  }
  text_align_line(out, 4 * line_start, 4 * quads, c->align_x, c->size.x, pen_x);
  if (quads == 0) return;

  const f32 w = c->size.x, h = c->size.y;
  const f32 offset_y = c->align_y == 0   ? (f32)font->base
                       : c->align_y == 1 ? h / 2 - (bottom - top) / 2 - top
                                         : h - pen_y;
  // The pivot point of the box lands on the position; negative scales move
  // the pivot offset but do not mirror the glyphs.
  const f32 cs = cosf(c->rotation), sn = sinf(c->rotation);
  const f32 sx = c->scale.x, sy = c->scale.y, ax = fabsf(sx), ay = fabsf(sy);
  const f32 px = -c->pivot.x * w, py = -c->pivot.y * h;
  const f32 ox = c->position.x + cs * sx * px - sn * sy * py, oy = c->position.y + sn * sx * px + cs * sy * py;
  for (u32 i = 0; i < 4 * quads; ++i) {
    const f32 x = out[i].x, y = out[i].y + offset_y;
    out[i].x = ox + cs * ax * x - sn * ay * y;
    out[i].y = oy + sn * ax * x + cs * ay * y;
    if (c->snap) {
      out[i].x = floorf(out[i].x);
      out[i].y = floorf(out[i].y);
    }
  }

  u16* index = (u16*)b->index_blob->data + b->index_count;
  static const u16 ORDER[6] = {0, 1, 2, 1, 3, 2};
  for (u32 q = 0; q < quads; ++q) {
    const u16 first = (u16)(b->vertex_count + 4 * q);
    for (u16 o : ORDER) *index++ = (u16)(first + o);
  }
  b->vertex_count += (i32)(4 * quads);
  b->index_count += (i32)(6 * quads);
  b->pending.index_count += 6 * quads;
}
