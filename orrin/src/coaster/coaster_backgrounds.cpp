// The coaster stage's endless background: the level's parallax layers drawn
// as strips that repeat without end, moved forward by whole sprite widths as
// the camera advances, so that however far the ride goes the view is covered.
// The ordinary background drawing skips this level. Behind the strips an
// opaque backdrop covers the view however it is turned or far it climbs,
// since the world's picture is not cleared between frames: the farthest
// layer's picture stretched over it, so that where the strips do not reach
// (a turned view's corners, above a climbing view, between layers that the
// climb draws apart) the view shows that layer's colours.
#include <math.h>

#include "coaster/coaster.h"
#include "draw/draw_calls.h"
#include "level/camera.h"
#include "level/level.h"
#include "props/props.h"
#include "render2d/sprite_file.h"

namespace {

const u32 QUEUE_BACKDROP = 1;
const u16 MATERIAL = 1;
const u32 DEPTH_LAYER_0 = 60000;
const u16 DEPTH_BACKDROP = 60100;
// Half the side of a square that holds the 480 x 270 view turned any way (its half-diagonal, 275.4).
const f32 BACKDROP_HALF = 276.0f;

void backdrop_draw(f32 vx, f32 vy, const parallax_layer_t* farthest) {
  const f32 left = floorf(vx) - BACKDROP_HALF, top = floorf(vy) - BACKDROP_HALF, side = 2.0f * BACKDROP_HALF;
  draw_rect_outline(QUEUE_BACKDROP, MATERIAL, DEPTH_BACKDROP, left, top, side, side, 1, 0xFF000000u);
  const sprite_t* s = farthest && farthest->sprite_count > 0 ? farthest->sprites[0] : nullptr;
  if (!s || s->source_width <= 0 || s->source_height <= 0) return;
  draw_sprite(QUEUE_BACKDROP, s, MATERIAL, DEPTH_BACKDROP - 1, left, top, 0.0f, 0.0f, 0.0f,
              side / (f32)s->source_width, side / (f32)s->source_height, 0, 0, s_background.tint);
}

}  // namespace

void coaster_backgrounds_draw() {
  const f32 vx = s_camera.view_pos.x, vy = s_camera.view_pos.y;
  const i32 layers = s_background.layer_count < (i32)LEVEL_LAYER_CAPACITY ? s_background.layer_count
                                                                          : (i32)LEVEL_LAYER_CAPACITY;
  // The last layer is drawn farthest back (the largest depth).
  backdrop_draw(vx, vy, layers > 0 ? &s_background.layers[layers - 1] : nullptr);
  for (i32 i = 0; i < layers; ++i) {
    parallax_layer_t* l = &s_background.layers[i];
    const f32 p = l->parallax;
    const u16 depth = (u16)(DEPTH_LAYER_0 + 10 * (u32)i);
    const i32 n = l->sprite_count < (i32)LEVEL_LAYER_SPRITES ? l->sprite_count : (i32)LEVEL_LAYER_SPRITES;
    f32 r = 0.0f;
    for (i32 j = 0; j < n; ++j) {
      const sprite_t* s = l->sprites[j];
      if (!s) continue;
      const f32 w = (f32)s->source_width;
      // A sprite without width holds its place: nothing to step by.
      const f32 skip = w > 0.0f ? floorf(fmaxf((1.0f - p) * (vx - 240.0f) - w, 0.0f) / w) * w : 0.0f;
      const f32 x = skip + (f32)prop_whole(floorf(vx - 240.0f) * p + r) + l->offset[0];
      const f32 y = (f32)prop_whole(floorf(vy - 135.0f) * p) + l->offset[1];
      draw_sprite(QUEUE_BACKDROP, s, MATERIAL, depth, x, y, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, s_background.tint);
      r += w;
    }
    const sprite_t* first = n > 0 ? l->sprites[0] : nullptr;
    if ((l->motion[0] != 0.0f || l->motion[1] != 0.0f) && first && first->source_width > 0 &&
        first->source_height > 0) {
      l->offset[0] = fmodf(l->offset[0] + l->motion[0], (f32)first->source_width);
      l->offset[1] = fmodf(l->offset[1] + l->motion[1], (f32)first->source_height);
    }
  }
}
