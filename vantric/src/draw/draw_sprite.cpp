// The sprite draw calls: every form resolves its queue and sprite, then
// records one sprite command.
#include <math.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "draw/draw_sprite_inline.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"

namespace {

// Half the sprite's source size, with no rounding: a 33 x 20 source gives (16.5, 10), where
// draw_sprite_pivot_norm at 0.5, 0.5 floors to (16, 10). A null sprite gives a zero pivot, so
// callers may pass one on and leave the null check to draw_sprite_record.
vec2 centre_of(const sprite_t* s) {
  return s ? vec2{0.5f * (f32)s->source_width, 0.5f * (f32)s->source_height} : vec2{0, 0};
}

}  // namespace

// The pivot goes through unchanged, in the same source pixels that centre_of yields. The angle is
// in degrees.
void draw_sprite(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 pivot_x, f32 pivot_y,
                 f32 angle, f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y, u32 colour) {
  draw_sprite_record(queue, sprite, material, depth, x, y, {pivot_x, pivot_y}, angle, scale_x, scale_y, flip_x, flip_y,
                     colour);
}

// Turns and scales about pivot (0, 0) and cannot flip vertically: flip_y is fixed at 0.
void draw_sprite_simple(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 angle,
                        f32 scale_x, f32 scale_y, u8 flip_x, u32 colour) {
  draw_sprite_record(queue, sprite, material, depth, x, y, {0, 0}, angle, scale_x, scale_y, flip_x, 0, colour);
}

void draw_sprite_centered(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 angle,
                          f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y, u32 colour) {
  draw_sprite_record(queue, sprite, material, depth, x, y, centre_of(sprite), angle, scale_x, scale_y, flip_x, flip_y,
                     colour);
}

void draw_sprite_pivot_norm(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y, f32 fx, f32 fy,
                            f32 angle, f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y, u32 colour) {
  // This check must come first: draw_sprite_pivot_of reads the sprite's size while the arguments
  // are built, before draw_sprite_record can test for null.
  if (!sprite) return;
  draw_sprite_record(queue, sprite, material, depth, x, y, draw_sprite_pivot_of(sprite, fx, fy), angle, scale_x,
                     scale_y, flip_x, flip_y, colour);
}

void draw_bank_sprite(u32 queue, i32 bank, i32 index, u16 material, u16 depth, f32 x, f32 y, f32 pivot_x, f32 pivot_y,
                      f32 angle, f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y, u32 colour) {
  draw_sprite_record(queue, sprite_lookup(bank, index), material, depth, x, y, {pivot_x, pivot_y}, angle, scale_x,
                     scale_y, flip_x, flip_y, colour);
}

void draw_bank_sprite_centered(u32 queue, i32 bank, i32 index, u16 material, u16 depth, f32 x, f32 y, f32 angle,
                               f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y, u32 colour) {
  // Looked up once, because both the pivot and the command need the same sprite. A null result
  // passes through centre_of and records nothing.
  const sprite_t* sprite = sprite_lookup(bank, index);
  draw_sprite_record(queue, sprite, material, depth, x, y, centre_of(sprite), angle, scale_x, scale_y, flip_x, flip_y,
                     colour);
}

// Fixes queue 3, material 1 and pivot (0, 0); otherwise the same as draw_bank_sprite.
void draw_bank_sprite_rq3(i32 bank, i32 index, u16 depth, f32 x, f32 y, f32 angle, f32 scale_x, f32 scale_y,
                          u8 flip_x, u8 flip_y, u32 colour) {
  draw_sprite_record(3, sprite_lookup(bank, index), 1, depth, x, y, {0, 0}, angle, scale_x, scale_y, flip_x, flip_y,
                     colour);
}

// Takes a target size instead of scales, so it pushes to queue 6 itself rather than through
// draw_sprite_record, and must repeat that function's list and sprite checks.
void draw_sprite_sized_rq6(const sprite_t* sprite, f32 x, f32 y, f32 width, f32 height, u32 colour) {
  render_list_t* list = render_queue_get(6);
  if (!list || !sprite) return;
  // The sign of a size is dropped: a width of -32 draws as 32 and does not mirror the sprite.
  sprite_draw_push_sized(list, sprite, {x, y}, {fabsf(width), fabsf(height)}, 0.0f, colour);
}
