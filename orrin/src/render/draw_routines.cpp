/*
 * Turns requests to draw sprites, bent quads and render targets into commands in the render
 * queues, filed under a key made from depth, material and texture. Most routines follow one path:
 * get the queue's list, push a command of the right size, then fill it in. A missing queue or a
 * failed push ends the call with nothing drawn. The wave and interlace effects push nothing
 * themselves but cut the sprite into rows one pixel high and pass these to the crop routines.
 * Their motion comes from the game's frame counter, so they keep no state between calls.
 */
#include "render/draw_routines.h"

#include <math.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "state/game_state.h"
#include "gfx/gfx.h"
#include "render2d/batch.h"
#include "render2d/draw_values.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"

namespace {

const f32 TWO_PI = 6.2831853f;

// The offset of strip r of n rows: amplitude x sin(2 pi p / period), p = (r / n) waves period + t.
f32 wave_offset(i32 r, i32 n, f32 waves, f32 amplitude, f32 period) {
  // The clock is the frame counter at 60 frames a second, so the wave stands still whenever the
  // counter does.
  f32 seconds = (f32)s_game.frame / 60.0f;
  // The period is multiplied in here and divided out below, so the number of waves over the height
  // does not depend on it; it only sets the seconds for one cycle, and must not be 0. With 8 rows,
  // 1 wave, amplitude 4 and period 2, row 2 at frame 0 has phase 0.5 and offset 4 * sin(pi / 2) =
  // 4.
  f32 phase = (f32)r / (f32)n * waves * period + seconds;
  return amplitude * sinf(TWO_PI * phase / period);
}

// Rows of the stored rectangle, each through draw_sprite_crop_ex, shifted by shift(r).
template <typename Shift>
void draw_strips(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 pivot_x,
                 f32 pivot_y, f32 scale_x, f32 scale_y, u8 flip, u32 colour, Shift shift) {
  // Counts the rows of the stored rectangle, not of the full source image. A height of 0 draws
  // nothing.
  const i32 n = sprite->height;
  for (i32 r = 0; r < n; ++r) {
    vec2 a = {0.0f, (f32)r / (f32)n}, b = {1.0f, (f32)(r + 1) / (f32)n};
    // The origin puts back the margin between the source image and its stored rectangle. The row's
    // shift is added as it is, not multiplied by the scale.
    f32 xr = x - pivot_x + (f32)sprite->origin_x + shift(r, n);
    f32 yr = y - pivot_y + (f32)sprite->origin_y;
    draw_sprite_crop_ex(queue, sprite, material, depth, xr, yr, pivot_x, a, b, scale_x, scale_y, flip, colour);
  }
}

}  // namespace

u16 draw_target_texture(u32 k) {
  u16 framebuffer = render_target_framebuffer(k);
  // Framebuffer 0 counts as missing too, so callers need to test for GFX_NONE alone.
  return framebuffer == GFX_NONE || framebuffer == 0 ? (u16)GFX_NONE : gfx_framebuffer_texture(framebuffer);
}

void draw_sprite_tex2(u32 queue, const sprite_t* sprite, u16 texture1, u16 material, u16 depth, f32 x, f32 y,
                      f32 pivot_x, f32 pivot_y, f32 angle, f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y,
                      u32 colour) {
  render_list_t* list = render_queue_get(queue);
  if (!list || !sprite) return;
  // Angles come in as degrees and are passed on as radians with the sign turned, as in
  // draw_sprite_region.
  sprite_draw_push_tex2(list, material, depth, sprite, texture1, {x, y}, {pivot_x, pivot_y}, {scale_x, scale_y},
                        -deg_to_rad(angle), flip_x, flip_y, 0.0f, colour);
}

// Draws the part of a sprite between two points given in pixels, not in fractions as the crop
// routines take them.
void draw_sprite_region(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 pivot_x,
                        f32 pivot_y, vec2 start, vec2 end, f32 angle, f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y,
                        u32 colour) {
  render_list_t* list = render_queue_get(queue);
  if (!list || !sprite) return;
  auto* c = (sprite_cmd_t*)render_list_push(list, render2d_exec_sprite, render_cmd_size<sprite_cmd_t>(),
                                            render_key_make(depth, material, sprite->texture, 0));
  if (!c) return;
  const vec2 size = {end.x - start.x, end.y - start.y};
  *c = sprite_cmd_t{};
  // Shifts the part to where it lies within the whole sprite, and to the other side when flipped:
  // with x 50 and start.x 8 it goes to 58, or to 42 if flipped.
  c->position = {flip_x ? x - start.x : x + start.x, flip_y ? y - start.y : y + start.y};
  c->pivot_offset = {pivot_x, pivot_y};
  c->quad_size = size;
  c->scale = {scale_x, scale_y};
  c->angle = -deg_to_rad(angle);
  // Start is measured from the full image's corner while the atlas holds the stored rectangle, so
  // the origin is taken off first: atlas x 100, origin 4 and start 10 give 106.
  c->atlas_position = {(f32)(sprite->x - sprite->origin_x) + start.x, (f32)(sprite->y - sprite->origin_y) + start.y};
  c->rect_size = size;
  c->atlas_size = {(f32)sprite->atlas_width, (f32)sprite->atlas_height};
  c->flip_x = flip_x, c->flip_y = flip_y;
  c->z = 0.0f;
  c->colour = colour;
}

void draw_sprite_wave(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 pivot_x,
                      f32 pivot_y, f32 scale_x, f32 scale_y, f32 waves, f32 amplitude, f32 period, u8 flip,
                      u32 colour) {
  // Tested once here, so a missing queue or sprite does not cost a pass over the rows.
  if (!render_queue_get(queue) || !sprite) return;
  draw_strips(queue, sprite, material, depth, x, y, pivot_x, pivot_y, scale_x, scale_y, flip, colour,
              [&](i32 r, i32 n) { return wave_offset(r, n, waves, amplitude, period); });
}

void draw_sprite_wave_simple(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 scale_x,
                             f32 scale_y, f32 waves, f32 amplitude, f32 period, u32 colour) {
  if (!render_queue_get(queue) || !sprite) return;
  // Goes by the full source height, unlike draw_strips, and so adds no origin to the position.
  const i32 n = sprite->source_height;
  for (i32 r = 0; r < n; ++r) {
    vec2 a = {0.0f, (f32)r / (f32)n}, b = {1.0f, (f32)(r + 1) / (f32)n};
    draw_sprite_crop(queue, sprite, material, depth, x + wave_offset(r, n, waves, amplitude, period), y, a, b, scale_x,
                     scale_y, colour);
  }
}

void draw_sprite_interlaced(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 pivot_x,
                            f32 pivot_y, f32 offset, f32 scale_x, f32 scale_y, u8 flip, u32 colour) {
  if (!render_queue_get(queue) || !sprite) return;
  // Even rows move by the offset and odd rows by its opposite, so neighbours end up twice the
  // offset apart: 6 for an offset of 3.
  draw_strips(queue, sprite, material, depth, x, y, pivot_x, pivot_y, scale_x, scale_y, flip, colour,
              [&](i32 r, i32) { return r % 2 == 0 ? offset : -offset; });
}

void draw_fullscreen_target(u16 depth, u32 target, u32 colour) {
  render_list_t* list = render_queue_get(9);
  if (!list) return;
  const u16 framebuffer = render_target_framebuffer(target);
  // Both sides come packed in one 64-bit value, the width in the low half and the height in the
  // high half, and are split again below. A missing framebuffer gives 0 by 0.
  const u64 size = framebuffer == GFX_NONE ? 0 : gfx_framebuffer_size(framebuffer);
  auto* c = (render_fullscreen_tex2_cmd_t*)render_list_push(
      list, render2d_exec_fullscreen_tex2, render_cmd_size<render_fullscreen_tex2_cmd_t>(),
      render_key_make(depth, 8, draw_target_texture(target), 0));
  if (!c) return;
  *c = render_fullscreen_tex2_cmd_t{};
  // Target 4 always supplies the second texture; the requested target's own texture travels in the
  // sort key.
  c->texture1 = draw_target_texture(4);
  c->x1 = (i32)(u32)size, c->y1 = (i32)(u32)(size >> 32);
  c->z = 0.0f;
  c->colour = colour;
}

void draw_polygon_textured(u32 queue, const sprite_t* sprite, u16 material, u16 depth, const vertex2d_t vertices[4],
                           const u32* colour) {
  render_list_t* list = render_queue_get(queue);
  if (!list) return;
  auto* c = (render_polygon_cmd_t*)render_list_push(list, render2d_exec_polygon, render_cmd_size<render_polygon_cmd_t>(),
                                                    render_key_make(depth, material, 0, 0));
  if (!c) return;
  c->texture0 = 0;
  // A null sprite is allowed here and leaves texture 0, unlike in the sprite routines.
  c->texture1 = sprite ? sprite->texture : 0;
  c->count = 4;
  for (i32 i = 0; i < 4; ++i) {
    // The corners are stored in reverse, which turns the winding of the caller's order round. With
    // a null colour each vertex keeps its own.
    c->vertices[i] = vertices[3 - i];
    if (colour) c->vertices[i].colour = *colour;
  }
}

void draw_sprite_warped(u32 queue, const sprite_t* sprite, u16 material, u16 depth, const vec2 corners[4], f32 u0,
                        f32 v0, f32 u1, f32 v1, u32 colour) {
  render_list_t* list = render_queue_get(queue);
  // The atlas sides are divisors below, so an empty atlas is turned away before a command is
  // pushed.
  if (!list || !sprite || sprite->atlas_width <= 0 || sprite->atlas_height <= 0) return;
  const u64 key = render_key_make(depth, material, sprite->texture, 0);
  auto* c = (render_polygon_cmd_t*)render_list_push(list, render2d_exec_polygon, render_cmd_size<render_polygon_cmd_t>(), key);
  if (!c) return;
  const f32 x = (f32)sprite->x, y = (f32)sprite->y, w = (f32)sprite->width, h = (f32)sprite->height;
  const f32 aw = (f32)sprite->atlas_width, ah = (f32)sprite->atlas_height;
  // The u and v values are fractions of the stored rectangle: with x 64, width 32 and an atlas 256
  // wide, 0 to 1 becomes 0.25 to 0.375.
  const f32 left = (x + u0 * w) / aw, right = (x + u1 * w) / aw;
  const f32 top = (y + v0 * h) / ah, bottom = (y + v1 * h) / ah;
  // Corners are expected in a ring: top left, top right, bottom right, bottom left. Another order
  // would twist the picture.
  const f32 us[4] = {left, right, right, left}, vs[4] = {top, top, bottom, bottom};
  c->texture0 = sprite->texture;
  c->texture1 = 0;
  c->count = 4;
  for (i32 i = 0; i < 4; ++i) c->vertices[i] = vertex2d_t{corners[i].x, corners[i].y, 0, us[i], vs[i], colour};
}

void draw_target_stretched(u32 queue, u16 material, u16 depth, u32 target, f32 width, f32 height, u32 colour) {
  render_list_t* list = render_queue_get(queue);
  u16 texture = draw_target_texture(target);
  if (!list || texture == GFX_NONE) return;
  auto* c = (render_rect_cmd_t*)render_list_push(list, render2d_exec_rect, render_cmd_size<render_rect_cmd_t>(),
                                                 render_key_make(depth, material, texture, 0));
  // Width and height lose their fractions here, as the rectangle is held in whole pixels.
  if (c) *c = {0, 0, (i32)width, (i32)height, 0.0f, colour};
}

void draw_textures_quad(u32 queue, u16 material, u16 depth, u16 texture0, u16 texture1, u16 texture2, f32 width,
                        f32 height, u32 colour) {
  render_list_t* list = render_queue_get(queue);
  // Only the first texture is required; the other two are passed on unchecked.
  if (!list || texture0 == GFX_NONE) return;
  auto* c = (render_quad_tex3_cmd_t*)render_list_push(list, render2d_exec_quad_tex3,
                                                      render_cmd_size<render_quad_tex3_cmd_t>(),
                                                      render_key_make(depth, material, texture0, 0));
  if (!c) return;
  c->texture0 = texture0, c->texture1 = texture1, c->texture2 = texture2, c->reserved = GFX_NONE;
  // The corners go row by row, top left, top right, bottom left, bottom right, not round in a ring
  // as in draw_sprite_warped.
  c->vertices[0] = vertex2d_t{0, 0, 0, 0, 0, colour};
  c->vertices[1] = vertex2d_t{width, 0, 0, 1, 0, colour};
  c->vertices[2] = vertex2d_t{0, height, 0, 0, 1, colour};
  c->vertices[3] = vertex2d_t{width, height, 0, 1, 1, colour};
}
