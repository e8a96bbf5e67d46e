// Vertex batches: flushing, segments and the built-in executors.
#include "render2d/batch.h"

#include <math.h>
#include <string.h>

#include "gfx/gfx.h"
#include "render2d/batch_emit.h"
#include "render2d/render2d.h"
#include "text/font.h"

void render2d_flush(render_batch_t* b) {
  if (b->pending.index_count == 0) return;
  gfx_draw_push(&b->pending);
  b->pending.first_index += b->pending.index_count;
  b->pending.index_count = 0;
}

bool render2d_reserve_next_segment(render_batch_t* b, u32 vertices, u32 indices) {
  u64 frame_vertices = (u64)b->segment_base + (u64)b->vertex_count + vertices;
  if (frame_vertices > RENDER_FRAME_VERTICES || (u64)b->index_count + indices > RENDER_FRAME_INDICES ||
      vertices > RENDER_SEGMENT_VERTICES || !b->vertex_blob) {
    if (b->refused_vertices++ == 0) {
      LOG_ERROR(g_log_render2d, "frame buffers full: command of %u vertices and %u indices dropped", vertices,
                indices);
    }
    return false;
  }
  if ((u64)b->vertex_count + vertices > RENDER_SEGMENT_VERTICES) {
    render2d_flush(b);
    b->segment_base += b->vertex_count;
    b->vertex_count = 0;
    b->pending.base_vertex = b->segment_base;
  }
  return true;
}

namespace {

u16* next_indices(render_batch_t* b) { return (u16*)b->index_blob->data + b->index_count; }

// Twice the signed area of the polygon: positive when its vertices run
// clockwise on the y-down screen, the winding of every sprite quad. The
// last vertex's successor is the first by a comparison, not a remainder:
// a frame's thousands of quads would each wait on four integer divisions.
f32 winding_area(const vertex2d_t* v, i32 n) {
  f32 area = 0;
  for (i32 i = 0; i < n; ++i) {
    const vertex2d_t& a = v[i];
    const vertex2d_t& b = v[i + 1 < n ? i + 1 : 0];
    area += a.x * b.y - b.x * a.y;
  }
  return area;
}

// The fan (0, 1, 2), (0, 2, 3), ... over the vertices as given. The render
// states cull back faces, so a polygon given the other way round (the shapes
// build theirs counter-clockwise, and game code may give either) is fanned
// in the opposite order to face the viewer like the sprites.
void emit_fan(render_batch_t* b, const vertex2d_t* vertices, i32 n) {
  if (n < 3 || !render2d_reserve(b, (u32)n, 3u * (u32)(n - 2))) return;
  memcpy(render2d_next_vertices(b), vertices, sizeof(vertex2d_t) * (u32)n);
  u16* index = next_indices(b);
  u16 first = (u16)b->vertex_count;
  const bool reversed = winding_area(vertices, n) < 0;
  for (i32 i = 1; i + 1 < n; ++i) {
    *index++ = first;
    *index++ = (u16)(first + (reversed ? i + 1 : i));
    *index++ = (u16)(first + (reversed ? i : i + 1));
  }
  render2d_commit(b, (u32)n, 3u * (u32)(n - 2));
}

void bind_texture(render_batch_t* b, u32 slot, u16 texture) {
  gfx_binding_set(&b->pending.bindings, GFX_BIND_TEXTURE, slot, texture);
  gfx_binding_set_sampler(&b->pending.bindings, slot, GFX_NONE);
}

void emit_rect(render_batch_t* b, i32 x0, i32 y0, i32 x1, i32 y1, f32 z, u32 colour) {
  const render_rect_cmd_t c = {x0, y0, x1, y1, z, colour};
  render2d_emit_rect_inline(b, &c);
}

}  // namespace

void render2d_emit_quad(render_batch_t* b, const vertex2d_t corners[4]) {
  if (!render2d_reserve(b, 4, 6)) return;
  memcpy(render2d_next_vertices(b), corners, sizeof(vertex2d_t) * 4);
  render2d_commit_quad(b);
}

void render2d_exec_sprite(render_batch_t* b, const void* payload) {
  render2d_emit_sprite_inline(b, (const sprite_cmd_t*)payload);
}

void render2d_exec_rect(render_batch_t* b, const void* payload) {
  render2d_emit_rect_inline(b, (const render_rect_cmd_t*)payload);
}

void render2d_exec_line(render_batch_t* b, const void* payload) {
  render2d_emit_line_inline(b, (const render_line_cmd_t*)payload);
}

void render2d_exec_line_pair(render_batch_t* b, const void* payload) {
  render2d_emit_line_pair_inline(b, (const render_line_pair_cmd_t*)payload);
}

void render2d_exec_quad(render_batch_t* b, const void* payload) {
  const render_quad_cmd_t* c = (const render_quad_cmd_t*)payload;
  emit_fan(b, c->vertices, c->count);
}

void render2d_exec_quad_tex3(render_batch_t* b, const void* payload) {
  const render_quad_tex3_cmd_t* c = (const render_quad_tex3_cmd_t*)payload;
  bind_texture(b, 1, c->texture1);
  bind_texture(b, 2, c->texture2);
  // Its builders give the corners top-left, top-right, bottom-left,
  // bottom-right, so the two triangles are those of a sprite quad.
  render2d_emit_quad(b, c->vertices);
}

void render2d_exec_fullscreen_tex2(render_batch_t* b, const void* payload) {
  const render_fullscreen_tex2_cmd_t* c = (const render_fullscreen_tex2_cmd_t*)payload;
  bind_texture(b, 1, c->texture1);
  emit_rect(b, c->x0, c->y0, c->x1, c->y1, c->z, c->colour);
}

void render2d_exec_polygon(render_batch_t* b, const void* payload) {
  const render_polygon_cmd_t* c = (const render_polygon_cmd_t*)payload;
  bind_texture(b, 0, c->texture0);
  bind_texture(b, 1, c->texture1);
  emit_fan(b, c->vertices, c->count < 4 ? c->count : 4);
}

void render2d_push_rect_outline(render_list_t* list, u32 material, u32 depth, const i32 rect[4], i32 filled, f32 z,
                                u32 colour) {
  u64 key = render_key_make(depth, material, 0, 0);
  i32 x = rect[0], y = rect[1], w = rect[2], h = rect[3];
  if (filled) {
    auto* c = (render_rect_cmd_t*)render_list_push(list, render2d_exec_rect, render_cmd_size<render_rect_cmd_t>(), key);
    if (c) *c = {x, y, x + w, y + h, z, colour};
    return;
  }
  const f32 lines[4][4] = {{(f32)x, (f32)y, (f32)(x + w), (f32)y},
                           {(f32)x, (f32)(y + h), (f32)(x + w), (f32)(y + h)},
                           {(f32)x, (f32)y, (f32)x, (f32)(y + h)},
                           {(f32)(x + w), (f32)y, (f32)(x + w), (f32)(y + h)}};
  for (const auto& l : lines) {
    auto* c = (render_line_cmd_t*)render_list_push(list, render2d_exec_line, render_cmd_size<render_line_cmd_t>(), key);
    if (c) *c = {l[0], l[1], l[2], l[3], 2, z, colour};
  }
}

namespace {

// Shifts the x of vertices [first, end) by the line's alignment in the box.
void align_line(vertex2d_t* vertices, u32 first, u32 end, const render_text_cmd_t* c, f32 line_width) {
  f32 dx = c->halign == RENDER_ALIGN_CENTRE ? (c->box_width - line_width) / 2
           : c->halign == RENDER_ALIGN_END  ? c->box_width - line_width
                                            : 0;
  for (u32 i = first; i < end; ++i) vertices[i].x += dx;
}

}  // namespace

void render2d_exec_text(render_batch_t* b, const void* payload) {
  const render_text_cmd_t* c = (const render_text_cmd_t*)payload;
  const font_t* font = c->font;
  if (!font || c->length == 0 || !render2d_reserve(b, 4u * c->length, 6u * c->length)) return;
  f32 pen_y = (f32)font->base;
  const f32 line_height = (f32)(c->line_height > 0 ? c->line_height : font->line_height);
  const char* layout = c->text;
  if (c->wrap_width > 0) {
    // The builder leaves room for the wrapped copy after the text.
    char* wrapped = (char*)c->text + c->length + 1;
    s_font_wrap_text(font, wrapped, (i32)render_text_wrap_capacity(c->length), c->text, c->wrap_width);
    layout = wrapped;
  }
  vertex2d_t* out = render2d_next_vertices(b);
  const u32 limit = 4u * c->length;
  u32 written = 0, line_start = 0;
  f32 line_width = 0;
  u32 previous = 0;  // the glyph before, for kerning; 0 at the start of a line
  for (i32 position = 0; layout[position] && written < limit;) {
    if (layout[position] == '\r') {
      ++position;
      continue;
    }
    if (layout[position] == '\n') {
      ++position;
      align_line(out, line_start, written, c, line_width);
      line_start = written;
      line_width = 0;
      previous = 0;
      pen_y += line_height;
      continue;
    }
    const glyph_t* g = font_next_char(font, layout, &position);
    if (!g) break;
    // Kerning moves the glyph as measuring counts it, so drawn lines keep their measured widths.
    line_width += (f32)font_kerning_amount(font, previous, g->id);
    previous = g->id;
    if (g->width != 0 && g->page < font->page_count) {
      const font_page_t* page = &font->pages[g->page];
      f32 pw = (f32)page->width, ph = (f32)page->height;
      f32 x0 = (f32)g->xoffset + line_width - 1, y0 = (f32)g->yoffset + pen_y - 1;
      f32 x1 = x0 + g->width + 2, y1 = y0 + g->height + 2;
      f32 u0 = ((f32)g->x - 1) / pw, v0 = ((f32)g->y - 1) / ph;
      f32 u1 = u0 + (g->width + 2) / pw, v1 = v0 + (g->height + 2) / ph;
      out[written++] = {x0, y0, c->z, u0, v0, c->colour};
      out[written++] = {x1, y0, c->z, u1, v0, c->colour};
      out[written++] = {x0, y1, c->z, u0, v1, c->colour};
      out[written++] = {x1, y1, c->z, u1, v1, c->colour};
    }
    line_width += (f32)g->xadvance;
  }
  align_line(out, line_start, written, c, line_width);
  f32 dy = c->valign == RENDER_ALIGN_CENTRE ? (c->box_height - pen_y) / 2
           : c->valign == RENDER_ALIGN_END  ? c->box_height - pen_y
                                            : 0;
  const f32 cs = cosf(c->angle), sn = sinf(c->angle);
  for (u32 i = 0; i < written; ++i) {
    f32 x = (out[i].x - c->pivot_x) * c->scale_x, y = (out[i].y + dy - c->pivot_y) * c->scale_y;
    out[i].x = x * cs + y * sn + c->x;
    out[i].y = -x * sn + y * cs + c->y;
    if (c->snap) {
      out[i].x = floorf(out[i].x);
      out[i].y = floorf(out[i].y);
    }
  }
  const u32 quads = written / 4;
  u16* index = next_indices(b);
  const u16 order[6] = {0, 1, 2, 1, 3, 2};
  for (u32 q = 0; q < quads; ++q) {
    u16 v = (u16)(b->vertex_count + 4 * q);
    for (u16 o : order) *index++ = (u16)(v + o);
  }
  render2d_commit(b, 4 * quads, 6 * quads);
}
