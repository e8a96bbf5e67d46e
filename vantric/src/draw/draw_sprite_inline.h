// The one step every sprite draw call ends in, inline: it records the sprite
// command. The calls in draw_calls.h are these behind a call; a caller that
// draws thousands of sprites a frame (the particles) records through them
// directly and records the same command.
#pragma once

#include <math.h>

#include "draw/draw.h"
#include "render2d/draw_values.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"

// Records `sprite` into queue `queue`'s list (nothing for no list or no sprite).
static inline void draw_sprite_record(u32 queue, const sprite_t* sprite, u16 material, u16 depth, f32 x, f32 y,
                                      vec2 pivot, f32 angle, f32 scale_x, f32 scale_y, u8 flip_x, u8 flip_y,
                                      u32 colour) {
  render_list_t* list = render_queue_get(queue);
  if (!list || !sprite) return;
  // Degrees clockwise on screen become radians the other way round, as the executor turns.
  sprite_draw_push_inline(list, material, depth, sprite, {x, y}, pivot, {scale_x, scale_y}, -deg_to_rad(angle),
                          flip_x, flip_y, 0.0f, colour);
}

// The pivot at the fractions (fx, fy) of the sprite's untrimmed source image, floored.
static inline vec2 draw_sprite_pivot_of(const sprite_t* sprite, f32 fx, f32 fy) {
  return {floorf((f32)sprite->source_width * fx), floorf((f32)sprite->source_height * fy)};
}
