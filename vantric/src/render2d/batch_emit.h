// The bodies of the executors that draw almost every command of a busy frame
// (sprites, rectangles, lines and line pairs), inline: the exported executors
// (batch.h, sprite_draw.h) are these, and render2d_execute_list runs them in
// place of a call through the command's executor pointer, so that the batch's
// counters stay in registers from one command to the next.
#pragma once

#include <math.h>
#include <string.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "math/math_routines.h"
#include "render2d/batch.h"
#include "render2d/render2d.h"
#include "render2d/sprite_draw.h"

static inline vertex2d_t* render2d_next_vertices(render_batch_t* b) {
  return (vertex2d_t*)b->vertex_blob->data + b->segment_base + b->vertex_count;
}

// Counts `vertices` and `indices` just written into the segment and the pending draw.
static inline void render2d_commit(render_batch_t* b, u32 vertices, u32 indices) {
  b->vertex_count += (i32)vertices;
  b->index_count += (i32)indices;
  b->pending.index_count += indices;
}

// The two triangles of the quad whose four vertices were just written at the
// segment's vertex count (after render2d_reserve(b, 4, 6)), as the six
// indices v + order: `order` packs them four and two to a word, lowest first.
// The segment's first vertex plus 3 is at most 65,535, so no index carries
// into the next; two stores write the six.
static inline void render2d_commit_quad_in(render_batch_t* b, u64 order_0123, u32 order_45) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "indices packed lowest first");
  const u64 v = (u64)(u16)b->vertex_count;
  const u64 first = order_0123 + v * 0x0001000100010001ull;
  const u32 last = order_45 + (u32)v * 0x00010001u;
  u8* index = (u8*)((u16*)b->index_blob->data + b->index_count);
  memcpy(index, &first, 8);
  memcpy(index + 8, &last, 4);
  render2d_commit(b, 4, 6);
}

// The order (0, 1, 2), (1, 3, 2) of a sprite quad, and its mirror (0, 2, 1), (1, 2, 3).
enum : u64 { RENDER_QUAD_ORDER_0123 = 0x0001000200010000ull, RENDER_QUAD_MIRROR_0123 = 0x0001000100020000ull };
enum : u32 { RENDER_QUAD_ORDER_45 = 0x00020003u, RENDER_QUAD_MIRROR_45 = 0x00030002u };

static inline void render2d_commit_quad(render_batch_t* b) {
  render2d_commit_quad_in(b, RENDER_QUAD_ORDER_0123, RENDER_QUAD_ORDER_45);
}

// The executors make their corners write them straight into the frame: built
// on the stack first, each vertex would be stored in pieces and read back
// whole, which the processor cannot forward.
static inline void render2d_emit_rect_inline(render_batch_t* b, const render_rect_cmd_t* c) {
  if (!render2d_reserve(b, 4, 6)) return;
  const f32 x0 = (f32)c->x0, y0 = (f32)c->y0, x1 = (f32)c->x1, y1 = (f32)c->y1, z = c->z;
  const u32 colour = c->colour;
  vertex2d_t* v = render2d_next_vertices(b);
  v[0] = {x0, y0, z, 0, 0, colour};
  v[1] = {x1, y0, z, 1, 0, colour};
  v[2] = {x0, y1, z, 0, 1, colour};
  v[3] = {x1, y1, z, 1, 1, colour};
  render2d_commit_quad(b);
}

// A line of its thickness as a quad; a line of no length draws nothing.
static inline void render2d_emit_line_inline(render_batch_t* b, const render_line_cmd_t* c) {
  const f32 dx = c->x1 - c->x0, dy = c->y1 - c->y0;
  if (fabsf(dx) <= 1e-7f && fabsf(dy) <= 1e-7f) return;
  const f32 len = sqrtf(dx * dx + dy * dy);
  const f32 h = (f32)c->thickness / 2;
  const f32 nx = -dy * h / len, ny = dx * h / len;
  if (!render2d_reserve(b, 4, 6)) return;
  vertex2d_t* v = render2d_next_vertices(b);
  v[0] = {c->x0 + nx, c->y0 + ny, c->z, 0, 0, c->colour};
  v[1] = {c->x0 - nx, c->y0 - ny, c->z, 1, 0, c->colour};
  v[2] = {c->x1 + nx, c->y1 + ny, c->z, 0, 1, c->colour};
  v[3] = {c->x1 - nx, c->y1 - ny, c->z, 1, 1, c->colour};
  render2d_commit_quad(b);
}

static inline void render2d_emit_line_pair_inline(render_batch_t* b, const render_line_pair_cmd_t* c) {
  render2d_emit_line_inline(b, &c->lines[0]);
  render2d_emit_line_inline(b, &c->lines[1]);
}

// The sprite's texture coordinates: its rectangle's edges over the atlas's
// size. The four quotients are independent, so one packed division gives
// each exactly as its own division would.
static inline void render2d_sprite_uv(const sprite_cmd_t* c, f32* u0, f32* u1, f32* v0, f32* v1) {
#if defined(__SSE2__) || defined(_M_X64)
  const __m128 at = _mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)&c->atlas_position));
  const __m128 rect = _mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)&c->rect_size));
  const __m128 size = _mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)&c->atlas_size));
  // {x, x + w, y, y + h} / {width, width, height, height}
  const __m128 uv = _mm_div_ps(_mm_unpacklo_ps(at, _mm_add_ps(at, rect)), _mm_unpacklo_ps(size, size));
  alignas(16) f32 out[4];
  _mm_store_ps(out, uv);
  *u0 = out[0], *u1 = out[1], *v0 = out[2], *v1 = out[3];
#else
  *u0 = c->atlas_position.x / c->atlas_size.x, *u1 = (c->atlas_position.x + c->rect_size.x) / c->atlas_size.x;
  *v0 = c->atlas_position.y / c->atlas_size.y, *v1 = (c->atlas_position.y + c->rect_size.y) / c->atlas_size.y;
#endif
}

static inline void render2d_emit_sprite_inline(render_batch_t* b, const sprite_cmd_t* c) {
  if (!render2d_reserve(b, 4, 6)) return;
  f32 u0, u1, v0, v1;
  render2d_sprite_uv(c, &u0, &u1, &v0, &v1);
  const f32 sx = c->flip_x ? -c->scale.x : c->scale.x, sy = c->flip_y ? -c->scale.y : c->scale.y;
  f32 cs, sn;
  math_cos_sin(c->angle, &cs, &sn);  // most sprites are not turned
  const f32 X0 = (0.0f - c->pivot_offset.x) * sx, X1 = (c->quad_size.x - c->pivot_offset.x) * sx;
  const f32 Y0 = (0.0f - c->pivot_offset.y) * sy, Y1 = (c->quad_size.y - c->pivot_offset.y) * sy;
  const f32 px = c->position.x, py = c->position.y, z = c->z;
  const u32 colour = c->colour;
  vertex2d_t* out = render2d_next_vertices(b);
  const auto corner = [&](vertex2d_t* v, f32 X, f32 Y, f32 u, f32 t) {
    v->x = X * cs + Y * sn + px;
    v->y = -X * sn + Y * cs + py;
    v->z = z;
    v->u = u;
    v->v = t;
    v->colour = colour;
  };
  corner(out + 0, X0, Y0, u0, v0);
  corner(out + 1, X1, Y0, u1, v0);
  corner(out + 2, X0, Y1, u0, v1);
  corner(out + 3, X1, Y1, u1, v1);
  // Mirroring one axis turns the triangles over; the other order keeps their winding.
  if (sx * sy < 0) {
    render2d_commit_quad_in(b, RENDER_QUAD_MIRROR_0123, RENDER_QUAD_MIRROR_45);
  } else {
    render2d_commit_quad_in(b, RENDER_QUAD_ORDER_0123, RENDER_QUAD_ORDER_45);
  }
}
