// The UI element kinds other than text: quads, sprites, three- and
// nine-slices and canvases, with their draw callbacks and executors.
#include "ui/ui_kinds.h"

#include <math.h>
#include <string.h>

#include "gfx/gfx.h"
#include "math/mat4.h"
#include "render2d/draw_values.h"
#include "render2d/render2d.h"

namespace {

// The four corners of a whole element: top-left, top-right, bottom-left, bottom-right.
constexpr vec2 UNIT_CORNERS[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
// The two triangles of a quad over those corners.
constexpr u16 QUAD_INDICES[6] = {0, 1, 2, 1, 3, 2};

// The caller names the payload type `C` and fills the returned space itself. Null comes back when
// the element has no queue, so callers test the result before writing. Layer, material and texture
// all go into the sort key.
template <typename C>
C* push_command(render_list_t* list, render_cmd_fn executor, u32 depth, i32 material, u32 texture) {
  if (!list) return nullptr;
  return (C*)render_list_push(list, executor, render_cmd_size<C>(), render_key_make(depth, (u32)material, texture, 0));
}

// Pushes the element of a constructor with its draw callback.
void push_kind(ui_ctx_t* ctx, u32 kind, ui_draw_fn draw) {
  ui_push(ctx, nullptr, kind);
  ui_current(ctx)->draw = draw;
}

// Clears both relative-size flags along with storing the size, so neither axis of the new size is
// read as relative. The other flags stay as they are.
void set_absolute_size(ui_ctx_t* ctx, vec2 size) {
  ui_element_t* e = ui_current(ctx);
  e->flags &= ~(UI_FLAG_RELATIVE_WIDTH | UI_FLAG_RELATIVE_HEIGHT);
  e->size = size;
}

// Indices of `quads` quads over a grid of vertices, each given by its top-left
// vertex, with the vertex below it `stride` further on and the one to its right `step` further on.
u32 grid_indices(u16* out, const u16* top_lefts, u32 quads, u16 step, u16 stride) {
  u32 n = 0;
  for (u32 q = 0; q < quads; ++q) {
    // With step 2 and stride 1 (pairs of top and bottom vertices), top-left 2 gives tr 4, bl 3, br
    // 5 and the indices 2, 4, 3, 4, 5, 3. With step 1 and stride 4 (rows of four), top-left 5
    // gives 6, 9 and 10.
    const u16 tl = top_lefts[q], tr = (u16)(tl + step), bl = (u16)(tl + stride), br = (u16)(tl + step + stride);
    const u16 quad[6] = {tl, tr, bl, tr, br, bl};
    memcpy(out + n, quad, sizeof quad);
    n += 6;
  }
  // Six per quad. The caller's array must hold that many, as nothing here checks its length.
  return n;
}

}  // namespace

// ---- shared helpers -----------------------------------------------------------------------

i32 ui_material_find(const ui_ctx_t* ctx, const char* name) {
  if (!ctx->renderer) return -1;
  const material_t* m = material_find(ctx->renderer, name);
  return m ? (i32)m->index : -1;
}

i32 ui_default_material(const ui_ctx_t* ctx) { return ui_material_find(ctx, "sprite_premultiply"); }

void* ui_kind_data(ui_ctx_t* ctx, u32 size) {
  // The range test comes before ui_current, so a refused element is never looked up.
  if (ctx->current < 0 || ctx->current >= (i32)ctx->capacity) return nullptr;
  ui_element_t* e = ui_current(ctx);
  // Only the first call for an element allocates. A later call returns the same block whatever
  // `size` it passes, and a failed allocation leaves `data` null, which the draw callbacks test
  // for.
  if (!e->data) e->data = ui_data_alloc(ctx, size);
  return e->data;
}

// The matrix is stored by columns: m[0..1] is the image of the x axis, m[3..4] that of the y axis
// and m[6..7] the translation. The third row is not read.
vec2 ui_place(const f32 m[9], f32 x, f32 y) { return {m[0] * x + m[3] * y + m[6], m[1] * x + m[4] * y + m[7]}; }

void ui_placement_matrix(f32 m[9], const ui_placement_t* at) {
  transform2d_compute(m, at->position, {0, 0}, at->world_scale, at->rotation);
}

ui_placement_t ui_placement(const ui_transform_t* t) {
  // The values follow the field order of ui_placement_t, which differs from a transform's usual
  // listing: world scale and rotation come before size.
  return {t->position, t->world_scale, t->rotation, t->size, t->color};
}

u32 ui_color_mul(u32 a, u32 b) {
  u32 out = 0;
  // 255 leaves the other factor unchanged and the division rounds down: 128 x 128 / 255 gives 64.
  // A quotient never exceeds 255, so no channel spills into the next one.
  for (u32 shift = 0; shift < 32; shift += 8) out |= ((a >> shift & 255) * (b >> shift & 255) / 255) << shift;
  return out;
}

vertex2d_t* ui_batch_vertices(render_batch_t* b) {
  // Vertices are addressed from the start of the blob, hence the segment base. Indices are written
  // from `vertex_count` alone, so they count from the start of the segment.
  return (vertex2d_t*)b->vertex_blob->data + b->segment_base + b->vertex_count;
}

void ui_batch_commit_quads(render_batch_t* b, u32 quads) {
  u16* out = (u16*)b->index_blob->data + b->index_count;
  for (u32 q = 0; q < quads; ++q) {
    // `vertex_count` is the index base and grows by 4 per quad: starting from 8, the first quad
    // writes 8, 9, 10, 9, 11, 10 and the second starts at 12.
    for (u16 index : QUAD_INDICES) *out++ = (u16)(b->vertex_count + index);
    b->vertex_count += 4;
  }
  b->index_count += (i32)(6 * quads);
  // The pending draw keeps its own index count. It has to grow with the batch's, or the new
  // indices would not belong to the draw.
  b->pending.index_count += 6 * quads;
}

bool ui_batch_emit(render_batch_t* b, const vertex2d_t* vertices, u32 n, const u16* indices, u32 index_count) {
  // Room is made before any position in the batch is read. On failure this function has written
  // nothing and advanced no count.
  if (!render2d_reserve(b, n, index_count)) return false;
  memcpy(ui_batch_vertices(b), vertices, sizeof(vertex2d_t) * n);
  u16* out = (u16*)b->index_blob->data + b->index_count;
  // Runs before `vertex_count` moves, since the base must be the first of the vertices just
  // copied.
  for (u32 i = 0; i < index_count; ++i) out[i] = (u16)(b->vertex_count + indices[i]);
  b->vertex_count += (i32)n;
  b->index_count += (i32)index_count;
  b->pending.index_count += index_count;
  return true;
}

// ---- quads ------------------------------------------------------------------------------

namespace {

// Pushes first, because ui_kind_data works on the current element. When it returns null the
// element is still in the tree and current, but has nothing to draw.
ui_quad_data_t* quad_begin(ui_ctx_t* ctx) {
  push_kind(ctx, UI_KIND_QUAD, ui_quad_draw);
  auto* d = (ui_quad_data_t*)ui_kind_data(ctx, sizeof(ui_quad_data_t));
  if (!d) return nullptr;
  d->texture = 0;
  d->texture2 = GFX_NONE;
  d->material = ui_default_material(ctx);
  return d;
}

}  // namespace

void ui_rect(ui_ctx_t* ctx, u32 color) {
  ui_quad_data_t* d = quad_begin(ctx);
  if (!d) return;
  for (int i = 0; i < 4; ++i) {
    const vec2 c = UNIT_CORNERS[i];
    // The corner fractions double as texture coordinates. The size is left alone, so the rectangle
    // covers whatever size the element has or is given later.
    d->corners[i] = {c.x, c.y, 1, c.x, c.y, color};
  }
}

void ui_quad(ui_ctx_t* ctx, const vertex2d_t corners[4]) {
  ui_quad_data_t* d = quad_begin(ctx);
  // The corners are copied, so the caller's array need not outlive the call.
  if (d) memcpy(d->corners, corners, sizeof d->corners);
}

void ui_quad_textured(ui_ctx_t* ctx, const sprite_t* sprite, vec2 size, vec2 offset, u32 color) {
  ui_quad_data_t* d = quad_begin(ctx);
  if (!d) return;
  set_absolute_size(ctx, size);
  d->texture = sprite->texture;
  if (ctx->renderer) gfx_set_texture_sampler(sprite->texture, ctx->renderer->samplers[3]);
  const f32 aw = (f32)sprite->atlas_width, ah = (f32)sprite->atlas_height;
  const f32 s0 = ((f32)sprite->x + offset.x) / aw;
  // The span is the number of source widths in `size`, times the sprite's share of the atlas. A 64
  // pixel sprite filling a 64 pixel atlas at size 160 spans 2.5, so it repeats two and a half
  // times. Wrapping repeats the whole texture: in a 256 pixel atlas the span is 0.625 and runs on
  // into the neighbouring images.
  const f32 s1 = s0 + size.x / (f32)sprite->source_width * ((f32)sprite->width / aw);
  const f32 t0 = ((f32)sprite->y + offset.y) / ah;
  const f32 t1 = t0 + size.y / (f32)sprite->source_height * ((f32)sprite->height / ah);
  const f32 s[2] = {s0, s1}, t[2] = {t0, t1};
  for (int i = 0; i < 4; ++i) {
    const vec2 c = UNIT_CORNERS[i];
    // Bit 0 of the corner number selects the right edge and bit 1 the bottom one: corner 2,
    // bottom-left, gets s0 and t1.
    d->corners[i] = {c.x, c.y, 1, s[i & 1], t[i >> 1], color};
  }
}

void ui_quad_draw(ui_ctx_t*, const ui_transform_t* t) {
  const auto* d = (const ui_quad_data_t*)t->data;
  if (!d) return;
  auto* c = push_command<ui_quad_cmd_t>(t->render_queue, ui_quad_exec, t->layer, d->material, d->texture);
  if (!c) return;
  c->at = ui_placement(t);
  c->texture = d->texture;
  c->texture2 = d->texture2;
  // The command carries its own copy of the corners, so the executor never reads the element's
  // kind data.
  memcpy(c->corners, d->corners, sizeof c->corners);
  c->border_color = d->border_color;
  c->border_thickness = d->border_thickness;
  c->border_offset = d->border_offset;
}

void ui_quad_exec(render_batch_t* b, const void* payload) {
  const auto* c = (const ui_quad_cmd_t*)payload;
  gfx_binding_set(&b->pending.bindings, GFX_BIND_TEXTURE, 1, c->texture2);
  gfx_binding_set_sampler(&b->pending.bindings, 1, GFX_NONE);
  f32 m[9];
  ui_placement_matrix(m, &c->at);
  const f32 w = c->at.size.x, h = c->at.size.y;
  vertex2d_t quad[4];
  vec2 scaled[4];
  for (int i = 0; i < 4; ++i) {
    const vertex2d_t& k = c->corners[i];
    // Corners are scaled to the element's size here, before the matrix, and kept because the
    // border is built from the same points.
    scaled[i] = {k.x * w, k.y * h};
    const vec2 p = ui_place(m, scaled[i].x, scaled[i].y);
    quad[i] = {p.x, p.y, 1, k.u, k.v, ui_color_mul(k.colour, c->at.color)};
  }
  if (!ui_batch_emit(b, quad, 4, QUAD_INDICES, 6)) return;

  const f32 t = c->border_thickness;
  // Written as !(t > 0) so that a NaN thickness is turned away too.
  if ((c->border_color >> 24) == 0 || !(t > 0)) return;
  f32 inner = 0, outer = 0;  // multiples of the thickness, away from the centre
  if (c->border_offset == UI_BORDER_INSIDE) inner = -1, outer = 0;
  if (c->border_offset == UI_BORDER_CENTRED) inner = -0.5f, outer = 0.5f;
  if (c->border_offset == UI_BORDER_OUTSIDE) inner = 0, outer = 1;
  // The frame is drawn untextured; the quad's texture is bound again after it,
  // so later commands that share the quad's key still sample it.
  const u16 sampler0 = gfx_binding_get(&b->pending.bindings, GFX_BIND_SAMPLER, 0);
  if (c->texture != 0) {
    // Draws what is batched so far, the quad included, while its texture is still bound. An
    // untextured quad already uses the white texture and needs no flush.
    render2d_flush(b);
    gfx_binding_set(&b->pending.bindings, GFX_BIND_TEXTURE, 0, 0);
    gfx_binding_set_sampler(&b->pending.bindings, 0, GFX_NONE);
  }
  vertex2d_t ring[8];
  for (int i = 0; i < 4; ++i) {
    // Points diagonally away from the centre, chosen by corner number and not by the corner's
    // actual position. For a centred border of 4 on a plain rectangle, the top-left corner gives
    // an outer point at (-2, -2) and an inner one at (2, 2). The offsets are added before the
    // matrix, so the border scales and turns with the element.
    const vec2 dir = {UNIT_CORNERS[i].x * 2 - 1, UNIT_CORNERS[i].y * 2 - 1};
    const vec2 o = ui_place(m, scaled[i].x + dir.x * t * outer, scaled[i].y + dir.y * t * outer);
    const vec2 n = ui_place(m, scaled[i].x + dir.x * t * inner, scaled[i].y + dir.y * t * inner);
    ring[i] = {o.x, o.y, 1, 0.5f, 0.5f, c->border_color};
    ring[4 + i] = {n.x, n.y, 1, 0.5f, 0.5f, c->border_color};
  }
  // Vertices 0 to 3 are the outer corners and 4 to 7 the inner ones. Each side (top, right,
  // bottom, left) takes two triangles, leaving the middle uncovered.
  static const u16 FRAME[24] = {0, 1, 4, 1, 5, 4, 1, 3, 7, 1, 7, 5, 3, 2, 7, 2, 6, 7, 2, 0, 4, 2, 4, 6};
  ui_batch_emit(b, ring, 8, FRAME, 24);
  if (c->texture != 0) {
    // The frame must be drawn before the texture comes back, or it would sample it. The restore
    // runs even when the ring found no room.
    render2d_flush(b);
    gfx_binding_set(&b->pending.bindings, GFX_BIND_TEXTURE, 0, c->texture);
    gfx_binding_set_sampler(&b->pending.bindings, 0, sampler0);
  }
}

// ---- sprites ------------------------------------------------------------------------------

void ui_sprite(ui_ctx_t* ctx, const sprite_t* sprite) {
  push_kind(ctx, UI_KIND_SPRITE, ui_sprite_draw);
  // A null sprite still pushes an element, so the caller's later use of the current element refers
  // to this one. It has no data and draws nothing.
  if (!sprite) return;
  auto* d = (ui_sprite_data_t*)ui_kind_data(ctx, sizeof(ui_sprite_data_t));
  if (!d) return;
  d->sprite = *sprite;
  d->material = ui_default_material(ctx);
  d->sampler = GFX_NONE;
  set_absolute_size(ctx, {(f32)sprite->source_width, (f32)sprite->source_height});
}

void ui_sprite_draw(ui_ctx_t*, const ui_transform_t* t) {
  const auto* d = (const ui_sprite_data_t*)t->data;
  if (!d) return;
  const sprite_t& s = d->sprite;
  ui_sprite_cmd_t cmd = {};
  cmd.sampler = d->sampler;
  sprite_cmd_t& p = cmd.sprite;
  p.position = t->position;
  p.pivot_offset = {-(f32)s.origin_x, -(f32)s.origin_y};
  p.quad_size = {(f32)s.width, (f32)s.height};
  // Scale is the element's size over the untrimmed source size, times the world scale: a 64 pixel
  // source shown at 128 with world scale 1.5 gives 3.
  p.scale = {t->size.x / (f32)s.source_width * t->world_scale.x, t->size.y / (f32)s.source_height * t->world_scale.y};
  p.angle = t->rotation;
  p.atlas_position = {(f32)s.x, (f32)s.y};
  p.rect_size = {(f32)s.width, (f32)s.height};
  if (d->flags & UI_SPRITE_CROP) {
    // Only the atlas window changes; `quad_size` keeps the whole sprite's size. The sum is made in
    // 64 bits so that a huge crop offset cannot overflow it.
    p.atlas_position = {(f32)((i64)s.x + d->crop[0]), (f32)((i64)s.y + d->crop[1])};  // crops come from scripts
    p.rect_size = {(f32)d->crop[2], (f32)d->crop[3]};
  }
  p.atlas_size = {(f32)s.atlas_width, (f32)s.atlas_height};
  p.flip_x = d->flip_x;
  p.z = 1;
  p.colour = t->color;
  auto* c = push_command<ui_sprite_cmd_t>(t->render_queue, ui_sprite_exec, t->layer, d->material, s.texture);
  if (c) *c = cmd;
  if (d->shadow_offset.x == 0 && d->shadow_offset.y == 0) return;
  // The same command is reused for the shadow, which is why the first one was copied out above.
  // The shadow drops the crop and the element's colour, and is opaque black.
  p.position = {p.position.x + d->shadow_offset.x, p.position.y + d->shadow_offset.y};
  p.atlas_position = {(f32)s.x, (f32)s.y};
  p.rect_size = {(f32)s.width, (f32)s.height};
  p.colour = 0xFF000000;
  // The offset is unsigned, so a negative one arrives wrapped and the mask brings it back: layer 5
  // with 0xFFFFFFFF gives 4. Layer 0 with that offset becomes 65535.
  c = push_command<ui_sprite_cmd_t>(t->render_queue, ui_sprite_exec, (t->layer + d->shadow_layer_offset) & 0xFFFF,
                                    d->material, s.texture);
  if (c) *c = cmd;
}

void ui_sprite_exec(render_batch_t* b, const void* payload) {
  const auto* c = (const ui_sprite_cmd_t*)payload;
  // The sampler is not part of the sort key, so neighbouring sprites of one key may differ in it.
  // What is batched must be drawn before the binding changes.
  if (gfx_binding_get(&b->pending.bindings, GFX_BIND_SAMPLER, 0) != c->sampler) {
    render2d_flush(b);
    gfx_binding_set_sampler(&b->pending.bindings, 0, c->sampler);
  }
  render2d_exec_sprite(b, &c->sprite);
}

// ---- slices -------------------------------------------------------------------------------

void ui_three_slice(ui_ctx_t* ctx, const sprite_t* sprite, i32 left_cut, i32 right_cut) {
  push_kind(ctx, UI_KIND_THREESLICE, ui_three_slice_draw);
  if (!sprite) return;
  auto* d = (ui_three_slice_data_t*)ui_kind_data(ctx, sizeof(ui_three_slice_data_t));
  if (!d) return;
  const f32 aw = (f32)sprite->atlas_width, ah = (f32)sprite->atlas_height, x = (f32)sprite->x;
  d->texture = sprite->texture;
  d->material = ui_default_material(ctx);
  d->sprite_height = (f32)sprite->height;
  // Both cuts are measured from the left edge. In a 256 pixel atlas, a sprite at x 64, 48 wide,
  // with cuts 16 and 32 gives 0.25, 0.3125, 0.375 and 0.4375, and a right cap of 48 - 32 = 16.
  const f32 u[4] = {x / aw, (x + (f32)left_cut) / aw, (x + (f32)right_cut) / aw, (x + (f32)sprite->width) / aw};
  memcpy(d->u, u, sizeof u);
  d->v[0] = (f32)sprite->y / ah;
  d->v[1] = (f32)(sprite->y + sprite->height) / ah;
  d->left_cap = (f32)left_cut;
  d->right_cap = (f32)(sprite->width - right_cut);
}

void ui_nine_slice(ui_ctx_t* ctx, const sprite_t* sprite, i32 left_cut, i32 right_cut, i32 top_cut, i32 bottom_cut) {
  push_kind(ctx, UI_KIND_NINESLICE, ui_nine_slice_draw);
  if (!sprite) return;
  auto* d = (ui_nine_slice_data_t*)ui_kind_data(ctx, sizeof(ui_nine_slice_data_t));
  if (!d) return;
  const f32 aw = (f32)sprite->atlas_width, ah = (f32)sprite->atlas_height;
  const f32 x = (f32)sprite->x, y = (f32)sprite->y;
  d->texture = sprite->texture;
  d->material = ui_default_material(ctx);
  // Kept so that the executor can tell whether the element is smaller than the sprite and its caps
  // have to shrink.
  d->sprite_size = {(f32)sprite->width, (f32)sprite->height};
  const f32 u[4] = {x / aw, (x + (f32)left_cut) / aw, (x + (f32)right_cut) / aw, (x + (f32)sprite->width) / aw};
  const f32 v[4] = {y / ah, (y + (f32)top_cut) / ah, (y + (f32)bottom_cut) / ah, (y + (f32)sprite->height) / ah};
  memcpy(d->u, u, sizeof u);
  memcpy(d->v, v, sizeof v);
  d->left_cap = (f32)left_cut;
  d->right_cap = (f32)(sprite->width - right_cut);
  d->top_cap = (f32)top_cut;
  d->bottom_cap = (f32)(sprite->height - bottom_cut);
}

void ui_three_slice_draw(ui_ctx_t*, const ui_transform_t* t) {
  const auto* d = (const ui_three_slice_data_t*)t->data;
  if (!d) return;
  auto* c = push_command<ui_three_slice_cmd_t>(t->render_queue, ui_three_slice_exec, t->layer, d->material, d->texture);
  if (c) *c = {ui_placement(t), *d};
}

void ui_nine_slice_draw(ui_ctx_t*, const ui_transform_t* t) {
  const auto* d = (const ui_nine_slice_data_t*)t->data;
  if (!d) return;
  auto* c = push_command<ui_nine_slice_cmd_t>(t->render_queue, ui_nine_slice_exec, t->layer, d->material, d->texture);
  if (c) *c = {ui_placement(t), *d};
}

void ui_three_slice_exec(render_batch_t* b, const void* payload) {
  const auto* c = (const ui_three_slice_cmd_t*)payload;
  const ui_three_slice_data_t& s = c->slice;
  // The caps scale with the height to keep their proportions, and only the middle stretches. A 32
  // pixel high sprite with caps of 16, drawn 300 x 64, has k = 2 and columns 0, 32, 268, 300.
  const f32 w = c->at.size.x, h = c->at.size.y, k = h / s.sprite_height;
  const f32 columns[4] = {0, s.left_cap * k, w - s.right_cap * k, w};
  f32 m[9];
  ui_placement_matrix(m, &c->at);
  vertex2d_t v[8];
  for (int i = 0; i < 4; ++i) {
    const vec2 top = ui_place(m, columns[i], 0), bottom = ui_place(m, columns[i], h);
    v[2 * i] = {top.x, top.y, 0, s.u[i], s.v[0], c->at.color};
    v[2 * i + 1] = {bottom.x, bottom.y, 0, s.u[i], s.v[1], c->at.color};
  }
  static const u16 TOP_LEFTS[3] = {0, 2, 4};
  u16 indices[18];
  // grid_indices fills `indices` while the arguments are evaluated, so the array is complete when
  // ui_batch_emit starts.
  ui_batch_emit(b, v, 8, indices, grid_indices(indices, TOP_LEFTS, 3, 2, 1));
}

void ui_nine_slice_exec(render_batch_t* b, const void* payload) {
  const auto* c = (const ui_nine_slice_cmd_t*)payload;
  const ui_nine_slice_data_t& s = c->slice;
  const f32 w = c->at.size.x, h = c->at.size.y;
  const f32 kx = w / s.sprite_size.x, ky = h / s.sprite_size.y;
  // Caps shrink but never grow, and each axis is handled separately. With a 48 pixel sprite and
  // caps of 16, a width of 200 gives columns 0, 16, 184, 200, and a width of 24 gives 0, 8, 16,
  // 24.
  const f32 sx = fabsf(kx) < 1 ? kx : 1, sy = fabsf(ky) < 1 ? ky : 1;
  const f32 columns[4] = {0, s.left_cap * sx, w - s.right_cap * sx, w};
  const f32 rows[4] = {0, s.top_cap * sy, h - s.bottom_cap * sy, h};
  f32 m[9];
  ui_placement_matrix(m, &c->at);
  vertex2d_t v[16];
  for (int r = 0; r < 4; ++r) {
    for (int col = 0; col < 4; ++col) {
      const vec2 p = ui_place(m, columns[col], rows[r]);
      v[r * 4 + col] = {p.x, p.y, 1, s.u[col], s.v[r], c->at.color};
    }
  }
  // The top-left vertices of the nine cells. Vertices 3, 7 and 11 end their rows and 12 to 15 form
  // the bottom edge, so no cell starts there.
  static const u16 TOP_LEFTS[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
  u16 indices[54];
  ui_batch_emit(b, v, 16, indices, grid_indices(indices, TOP_LEFTS, 9, 1, 4));
}

// ---- canvases -----------------------------------------------------------------------------

void ui_canvas(ui_ctx_t* ctx, vec2 size) {
  push_kind(ctx, UI_KIND_CANVAS, ui_canvas_draw);
  auto* d = (ui_canvas_data_t*)ui_kind_data(ctx, sizeof(ui_canvas_data_t));
  if (!d) return;
  // Fractions are cut off, and the element takes the truncated size too, so it matches its target
  // pixel for pixel before scaling. The size must not be negative.
  const u32 w = (u32)size.x, h = (u32)size.y;
  set_absolute_size(ctx, {(f32)w, (f32)h});
  d->size = {(f32)w, (f32)h};
  // Views count down from 14; a frame past view 0 gets no more targets.
  if (!ctx->renderer || ctx->next_canvas_view >= RENDER_VIEW_COUNT) return;
  const render_pass_desc_t request = {UI_CANVAS_COMMANDS, UI_CANVAS_DATA_BYTES, w, h, ctx->next_canvas_view};
  // The view number is used up even if no target is acquired. Going below view 0 gives, as an
  // unsigned number, a value beyond RENDER_VIEW_COUNT, which the test above rejects.
  ctx->next_canvas_view -= 1;
  render_pass_t* pass = render_target_acquire(ctx->renderer, &request);
  if (!pass) return;
  d->list = pass->list;
  // Pointers into the pass, not copies: the draw callback reads the framebuffer and writes the
  // view through them, so the pass must still exist then.
  d->framebuffer = &pass->framebuffer;
  d->view = &pass->view;
}

void ui_canvas_draw(ui_ctx_t*, const ui_transform_t* t) {
  const auto* d = (const ui_canvas_data_t*)t->data;
  // Data without a framebuffer means the constructor got no target.
  if (!d || !d->framebuffer) return;
  const u16 texture = gfx_framebuffer_texture(*d->framebuffer);
  auto* c = push_command<ui_canvas_cmd_t>(t->render_queue, ui_canvas_exec, t->layer, (i32)d->material, texture);
  if (c) c->at = ui_placement(t);
  // What the children record in screen coordinates lands in the target: undo
  // the element's placement, then centre on the target for its camera.
  f32* view = d->view->view;
  mat4_identity(view);
  mat4_translate_2d(view, {-d->size.x / 2, -d->size.y / 2});
  // A zero scale has no inverse; 0 collapses that axis instead of putting infinities into the
  // matrix.
  const f32 inverse_scale[2] = {t->world_scale.x != 0 ? 1 / t->world_scale.x : 0,
                                t->world_scale.y != 0 ? 1 / t->world_scale.y : 0};
  for (int column = 0; column < 2; ++column) {
    // Scales the first two columns, which applies the inverse scale to points before the centring
    // translation already in the matrix.
    for (int row = 0; row < 4; ++row) view[column * 4 + row] *= inverse_scale[column];
  }
  mat4_rotate_z(view, t->rotation);
  // Added last, so it acts on points first. Unrotated, at position (100, 50), scale 2 and size 200
  // x 100, the screen point (300, 150) becomes (200, 100), then (100, 50), then (0, 0), the middle
  // of the target.
  mat4_translate_2d(view, {-t->position.x, -t->position.y});
  // The product has to be rebuilt after the view is complete, as it is stored separately.
  mat4_mul(d->view->view_proj, d->view->projection, view);
}

void ui_canvas_exec(render_batch_t* b, const void* payload) {
  const auto* c = (const ui_canvas_cmd_t*)payload;
  f32 m[9];
  ui_placement_matrix(m, &c->at);
  vertex2d_t v[4];
  for (int i = 0; i < 4; ++i) {
    const vec2 k = UNIT_CORNERS[i];
    // The unit corners serve as both position fractions and texture coordinates, so the whole
    // target is stretched over the element.
    const vec2 p = ui_place(m, k.x * c->at.size.x, k.y * c->at.size.y);
    v[i] = {p.x, p.y, 1, k.x, k.y, c->at.color};
  }
  render2d_emit_quad(b, v);
}
