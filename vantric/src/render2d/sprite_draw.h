// Sprite commands: one quad showing a sprite at a position, turned about a
// pivot, scaled, optionally mirrored, tinted and at a z value.
//
//     sprite_draw_push(list, material, depth, sprite, {x, y}, {pivot_x, pivot_y}, {1, 1},
//                      -deg_to_rad(degrees), flip_x, flip_y, 0, 0xFFFFFFFF);
//
// A push records an 80-byte command (88 with a second texture) and one key;
// the corners are computed at draw time by render2d_exec_sprite. The pivot is
// a point of the sprite's untrimmed source image; it lands on the position.
// The stored angle is in radians, and a positive stored angle turns the
// sprite counter-clockwise on a y-down screen (the draw calls store
// -degrees). Mirroring happens about the pivot. The sprite must not be null.
#pragma once

#include "core/types.h"
#include "math/vec2.h"
#include "render2d/batch.h"
#include "render2d/render_list.h"
#include "render2d/sprite_file.h"

struct sprite_cmd_t {
  vec2 position;      // where the pivot lands
  vec2 pivot_offset;  // pivot - sprite origin: the pivot in the stored rectangle
  vec2 quad_size;     // before scaling
  vec2 scale;
  f32 angle;  // radians as stored
  vec2 atlas_position;
  vec2 rect_size;
  vec2 atlas_size;
  u8 flip_x, flip_y;
  f32 z;
  u32 colour;  // RGBA, multiplies the texture
};
static_assert(sizeof(sprite_cmd_t) == 72, "a sprite command is 80 bytes with its executor");

struct sprite_tex2_cmd_t {
  u16 texture1;  // bound to texture slot 1
  sprite_cmd_t sprite;
};
static_assert(sizeof(sprite_tex2_cmd_t) == 76, "a second-texture sprite command is 88 bytes with its executor");

void render2d_exec_sprite(render_batch_t* batch, const void* payload);

// Fills a pushed command field by field: a command built on the stack and
// copied whole would be read back in pieces the processor cannot forward.
static inline void sprite_cmd_fill(sprite_cmd_t* c, const sprite_t* s, vec2 position, vec2 pivot_offset,
                                   vec2 quad_size, vec2 scale, f32 angle, u8 flip_x, u8 flip_y, f32 z, u32 colour) {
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

// The pivot, a point of the untrimmed source image, as a point of the stored rectangle.
static inline vec2 sprite_pivot_in_rect(const sprite_t* s, vec2 pivot) {
  return {pivot.x - (f32)s->origin_x, pivot.y - (f32)s->origin_y};
}

// sprite_draw_push's body, inline for the draw calls that record a sprite
// for almost every particle and effect of a frame: the push, its key and the
// fill take no calls.
static inline void sprite_draw_push_inline(render_list_t* list, u16 material, u16 depth, const sprite_t* sprite,
                                           vec2 position, vec2 pivot, vec2 scale, f32 angle, u8 flip_x, u8 flip_y,
                                           f32 z, u32 colour) {
  sprite_cmd_t* c = (sprite_cmd_t*)render_list_push(list, render2d_exec_sprite, render_cmd_size<sprite_cmd_t>(),
                                                    render_key_make(depth, material, sprite->texture, 0));
  if (!c) return;
  const vec2 size = {(f32)sprite->width, (f32)sprite->height};
  sprite_cmd_fill(c, sprite, position, sprite_pivot_in_rect(sprite, pivot), size, scale, angle, flip_x, flip_y, z,
                  colour);
}

void sprite_draw_push(render_list_t* list, u16 material, u16 depth, const sprite_t* sprite, vec2 position, vec2 pivot,
                      vec2 scale, f32 angle, u8 flip_x, u8 flip_y, f32 z, u32 colour);

// Stretched to `size` with the source image's top-left at `position`; depth
// 500, material 1, no turn, no flips.
void sprite_draw_push_sized(render_list_t* list, const sprite_t* sprite, vec2 position, vec2 size, f32 z, u32 colour);

// As sprite_draw_push, with `texture1` bound to texture slot 1.
void sprite_draw_push_tex2(render_list_t* list, u16 material, u16 depth, const sprite_t* sprite, u16 texture1,
                           vec2 position, vec2 pivot, vec2 scale, f32 angle, u8 flip_x, u8 flip_y, f32 z, u32 colour);

void render2d_exec_sprite_tex2(render_batch_t* batch, const void* payload);
