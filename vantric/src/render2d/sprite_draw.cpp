// Sprite commands: recording and the executors that expand them into quads.
#include "render2d/sprite_draw.h"

#include <math.h>

#include "gfx/gfx.h"
#include "render2d/batch.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"

namespace {

// Fills a pushed command field by field: a command built on the stack and
// copied whole would be read back in pieces the processor cannot forward.
void sprite_cmd_fill(sprite_cmd_t* c, const sprite_t* s, vec2 position, vec2 pivot_offset, vec2 quad_size, vec2 scale,
                     f32 angle, u8 flip_x, u8 flip_y, f32 z, u32 colour) {
  c->position = position;
  c->pivot_offset = pivot_offset;
  c->quad_size = quad_size;
  c->scale = scale;
  c->angle = angle;
  c->atlas_position = {(f32)s->x, (f32)s->y};
  c->rect_size = {(f32)s->width, (f32)s->height};
  c->atlas_size = {(f32)s->atlas_width, (f32)s->atlas_height};
  c->flip_x = flip_x;
  c->flip_y = flip_y;
  c->z = z;
  c->colour = colour;
}

vec2 pivot_in_rect(const sprite_t* s, vec2 pivot) { return {pivot.x - (f32)s->origin_x, pivot.y - (f32)s->origin_y}; }

sprite_cmd_t* push(render_list_t* list, u16 material, u16 depth, const sprite_t* s) {
  return (sprite_cmd_t*)render_list_push(list, render2d_exec_sprite, render_cmd_size<sprite_cmd_t>(),
                                         render_key_make(depth, material, s->texture, 0));
}

}  // namespace

void sprite_draw_push(render_list_t* list, u16 material, u16 depth, const sprite_t* sprite, vec2 position, vec2 pivot,
                      vec2 scale, f32 angle, u8 flip_x, u8 flip_y, f32 z, u32 colour) {
  sprite_cmd_t* c = push(list, material, depth, sprite);
  if (!c) return;
  const vec2 size = {(f32)sprite->width, (f32)sprite->height};
  sprite_cmd_fill(c, sprite, position, pivot_in_rect(sprite, pivot), size, scale, angle, flip_x, flip_y, z, colour);
}

void sprite_draw_push_sized(render_list_t* list, const sprite_t* sprite, vec2 position, vec2 size, f32 z, u32 colour) {
  sprite_cmd_t* c = push(list, 1, 500, sprite);
  if (!c) return;
  const vec2 pivot_offset = {-(f32)sprite->origin_x, -(f32)sprite->origin_y};
  sprite_cmd_fill(c, sprite, position, pivot_offset, size, {1, 1}, 0, 0, 0, z, colour);
}

void sprite_draw_push_tex2(render_list_t* list, u16 material, u16 depth, const sprite_t* sprite, u16 texture1,
                           vec2 position, vec2 pivot, vec2 scale, f32 angle, u8 flip_x, u8 flip_y, f32 z, u32 colour) {
  auto* out = (sprite_tex2_cmd_t*)render_list_push(list, render2d_exec_sprite_tex2,
                                                   render_cmd_size<sprite_tex2_cmd_t>(),
                                                   render_key_make(depth, material, sprite->texture, 0));
  if (!out) return;
  const vec2 size = {(f32)sprite->width, (f32)sprite->height};
  out->texture1 = texture1;
  sprite_cmd_fill(&out->sprite, sprite, position, pivot_in_rect(sprite, pivot), size, scale, angle, flip_x, flip_y, z,
                  colour);
}

void render2d_exec_sprite(render_batch_t* b, const void* payload) {
  const sprite_cmd_t* c = (const sprite_cmd_t*)payload;
  if (!render2d_reserve(b, 4, 6)) return;
  const f32 u0 = c->atlas_position.x / c->atlas_size.x, u1 = (c->atlas_position.x + c->rect_size.x) / c->atlas_size.x;
  const f32 v0 = c->atlas_position.y / c->atlas_size.y, v1 = (c->atlas_position.y + c->rect_size.y) / c->atlas_size.y;
  const f32 sx = c->flip_x ? -c->scale.x : c->scale.x, sy = c->flip_y ? -c->scale.y : c->scale.y;
  // Most sprites are not turned: cos and sin of a zero angle are 1 and the
  // zero itself (its sign kept), without the call.
  const bool turned = c->angle != 0.0f;
  const f32 cs = turned ? cosf(c->angle) : 1.0f, sn = turned ? sinf(c->angle) : c->angle;
  // Each corner is written field by field straight into the frame: a table
  // of corners on the stack is stored in pieces and read back whole, which
  // the processor cannot forward.
  const f32 X0 = (0.0f - c->pivot_offset.x) * sx, X1 = (c->quad_size.x - c->pivot_offset.x) * sx;
  const f32 Y0 = (0.0f - c->pivot_offset.y) * sy, Y1 = (c->quad_size.y - c->pivot_offset.y) * sy;
  const f32 px = c->position.x, py = c->position.y, z = c->z;
  const u32 colour = c->colour;
  vertex2d_t* out = (vertex2d_t*)b->vertex_blob->data + b->segment_base + b->vertex_count;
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
  static const u16 k_order[2][6] = {{0, 1, 2, 1, 3, 2}, {0, 2, 1, 1, 2, 3}};
  const u16* order = k_order[sx * sy < 0 ? 1 : 0];
  u16* index = (u16*)b->index_blob->data + b->index_count;
  for (u32 i = 0; i < 6; ++i) index[i] = (u16)(b->vertex_count + order[i]);
  b->vertex_count += 4;
  b->index_count += 6;
  b->pending.index_count += 6;
}

void render2d_exec_sprite_tex2(render_batch_t* b, const void* payload) {
  const sprite_tex2_cmd_t* c = (const sprite_tex2_cmd_t*)payload;
  gfx_binding_set(&b->pending.bindings, GFX_BIND_TEXTURE, 1, c->texture1);
  gfx_binding_set_sampler(&b->pending.bindings, 1, GFX_NONE);
  render2d_exec_sprite(b, &c->sprite);
}
