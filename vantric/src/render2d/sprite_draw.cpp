// Sprite commands: recording and the executors that expand them into quads.
#include "render2d/sprite_draw.h"

#include <math.h>

#include "gfx/gfx.h"
#include "render2d/batch.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"

namespace {

// Reserves a sprite command keyed by depth, material and the sprite's texture. Its fields are
// unset until the caller runs sprite_cmd_fill, and a null result means there is nothing to fill.
sprite_cmd_t* push(render_list_t* list, u16 material, u16 depth, const sprite_t* s) {
  return (sprite_cmd_t*)render_list_push(list, render2d_exec_sprite, render_cmd_size<sprite_cmd_t>(),
                                         render_key_make(depth, material, s->texture, 0));
}

}  // namespace

void sprite_draw_push(render_list_t* list, u16 material, u16 depth, const sprite_t* sprite, vec2 position, vec2 pivot,
                      vec2 scale, f32 angle, u8 flip_x, u8 flip_y, f32 z, u32 colour) {
  sprite_draw_push_inline(list, material, depth, sprite, position, pivot, scale, angle, flip_x, flip_y, z, colour);
}

void sprite_draw_push_sized(render_list_t* list, const sprite_t* sprite, vec2 position, vec2 size, f32 z, u32 colour) {
  sprite_cmd_t* c = push(list, 1, 500, sprite);
  if (!c) return;
  // This is sprite_pivot_in_rect for a pivot of {0, 0}: an origin of (3, 5) gives (-3, -5),
  // outside the stored rectangle.
  const vec2 pivot_offset = {-(f32)sprite->origin_x, -(f32)sprite->origin_y};
  // With scale at 1, the requested size is the quad size itself; the sprite's width and height
  // enter only as rect_size.
  sprite_cmd_fill(c, sprite, position, pivot_offset, size, {1, 1}, 0, 0, 0, z, colour);
}

void sprite_draw_push_tex2(render_list_t* list, u16 material, u16 depth, const sprite_t* sprite, u16 texture1,
                           vec2 position, vec2 pivot, vec2 scale, f32 angle, u8 flip_x, u8 flip_y, f32 z, u32 colour) {
  // The key takes only the sprite's own texture, so commands differing only in texture1 get equal
  // keys.
  auto* out = (sprite_tex2_cmd_t*)render_list_push(list, render2d_exec_sprite_tex2,
                                                   render_cmd_size<sprite_tex2_cmd_t>(),
                                                   render_key_make(depth, material, sprite->texture, 0));
  if (!out) return;
  const vec2 size = {(f32)sprite->width, (f32)sprite->height};
  out->texture1 = texture1;
  sprite_cmd_fill(&out->sprite, sprite, position, sprite_pivot_in_rect(sprite, pivot), size, scale, angle, flip_x,
                  flip_y, z, colour);
}

void render2d_exec_sprite_tex2(render_batch_t* b, const void* payload) {
  const sprite_tex2_cmd_t* c = (const sprite_tex2_cmd_t*)payload;
  // Slot 1 is set before the sprite executor adds the quad that needs it.
  gfx_binding_set(&b->pending.bindings, GFX_BIND_TEXTURE, 1, c->texture1);
  gfx_binding_set_sampler(&b->pending.bindings, 1, GFX_NONE);
  // The nested command starts 4 bytes into the payload, behind texture1, so its own address is
  // passed.
  render2d_exec_sprite(b, &c->sprite);
}
