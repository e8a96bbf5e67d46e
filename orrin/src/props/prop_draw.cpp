// Recording a prop's sprite and shadow into its render queue.
//
// A world point (x, height, depth) lands on screen at (x, depth - height),
// each truncated to whole pixels, at render depth 30000 - depth (a larger
// depth is drawn first). A sliced prop is cut into one-pixel strips recorded
// at increasing depths, so an actor standing beside it sorts between its
// front face and its body; each strip keeps to the pixels of the sprite's
// stored rectangle. Depths are 16-bit in the render queue: a negative one
// wraps to the far end, so the -2 of a shadow whose surface is gone is the
// furthest depth.
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "level/level.h"
#include "math/math_routines.h"
#include "props/props.h"
#include "render/draw_routines.h"
#include "render2d/sprite_file.h"

namespace {

// The live prop of a pool handle, or null.
prop_t* live_prop(u32 pool_handle) {
  prop_t* p = pool_handle ? s_prop_pool.lookup(pool_handle) : nullptr;
  return p && p->actor.alive ? p : nullptr;
}

// Darkened world: the backgrounds fade to a tint whose red and green are below full.
bool world_darkened() {
  u32 target = level_background_tint_target();
  return (target & 0xFF) < 255 && (target >> 8 & 0xFF) < 255;
}

// The render depth of this tick, stored in `depth`.
i32 depth_of(prop_t* p) {
  actor_t* a = &p->actor;
  i32 depth = prop_whole((f32)ACTOR_DEPTH_BASE - a->pos.z);
  if (a->ground > 0) {
    const prop_t* under = live_prop(a->surface_prop);
    if (!under) {
      a->surface_prop = 0;
    } else {
      f32 d = (f32)ACTOR_DEPTH_BASE - under->actor.pos.z - (under->sliced ? 2.0f : 0.0f);
      if (prop_whole(d) < 0) {
        a->surface_prop = 0;
      } else {
        depth = prop_whole(d) - 2;  // just in front of the prop it stands on
      }
    }
  }
  if (a->on_top) depth = PROP_DEPTH_IN_HOLE;
  if (a->depth_override) depth = a->depth_override;
  depth = (i32)((u32)depth + (u32)a->depth_bias);
  a->depth = depth;
  return depth;
}

struct placement_t {
  f32 x, y;
  f32 pivot_x, pivot_y;
};

void draw_plain(const prop_t* p, const placement_t& at, i32 depth, u32 colour) {
  const actor_t* a = &p->actor;
  bool flash = colour_alpha(a->flash_colour) > 0;
  if (a->interlace > 0) {
    draw_sprite_interlaced(a->queue, a->sprite, (u16)a->material, (u16)depth, at.x, at.y, at.pivot_x, at.pivot_y,
                           a->interlace, a->scale, a->scale, a->facing, colour);
    if (flash) {
      draw_sprite_interlaced(a->queue, a->sprite, PROP_OVERLAY_LAYER, (u16)depth, at.x, at.y, at.pivot_x, at.pivot_y,
                             a->interlace, a->scale, a->scale, a->facing, a->flash_colour);
    }
    return;
  }
  if (p->wave.x > 0 && p->has_constant_motion) {
    draw_sprite_wave(a->queue, a->sprite, (u16)a->material, (u16)depth, at.x, at.y, at.pivot_x, at.pivot_y, a->scale,
                     a->scale, p->wave.x, p->wave.y, p->wave.z, a->facing, colour);
  } else {
    draw_sprite(a->queue, a->sprite, (u16)a->material, (u16)depth, at.x, at.y, at.pivot_x, at.pivot_y, a->angle,
                a->scale, a->scale, a->facing, a->flip_y, colour);
  }
  if (flash) {
    draw_sprite(a->queue, a->sprite, PROP_OVERLAY_LAYER, (u16)(depth - 1), at.x, at.y, at.pivot_x, at.pivot_y,
                a->angle, a->scale, a->scale, a->facing, a->flip_y, a->flash_colour);
  }
}

// The first region named `name` at `tick`; null when absent.
const anim_region_t* region_named(i32 anim, u32 tick, const char* name) {
  u16 n = anim_count_regions(anim, tick);
  for (u16 i = 0; i < n; ++i) {
    const anim_region_t* r = anim_get_region(anim, tick, i);
    if (r && strcmp(r->name, name) == 0) return r;
  }
  return nullptr;
}

void draw_sliced(const prop_t* p, const placement_t& at, i32 depth, u32 colour) {
  const actor_t* a = &p->actor;
  if (!a->sprite) return;  // nothing to cut
  i32 anim = (i32)a->anim;
  const anim_region_t* front = region_named(anim, a->tick, "front");
  const anim_region_t* back = region_named(anim, a->tick, "back");
  // The band in 64 bits: the surface's corners may hold any integer.
  i64 left, right, top, bottom, n;
  if (front && back && front->w > 0 && front->h > 0 && back->w > 0 && back->h > 0) {
    left = front->x;
    right = (i64)front->x + front->w;
    top = front->y;
    bottom = (i64)front->y + front->h;
    n = (i64)front->y - back->y;
  } else {
    const prop_point_t* s = p->surface;
    left = s[3].x;
    right = left + llabs((i64)s[2].x - s[3].x);
    bottom = s[3].z;
    top = (i64)s[3].z - s[3].height;
    n = (i64)s[3].z - s[0].z;
  }
  if (n < 0) return;
  const sprite_t* sprite = a->sprite;
  bool flash = colour_alpha(a->flash_colour) > 0;
  // Where the image has pixels: a strip shifted past them would show the
  // atlas's neighbouring sprites, so each strip is cut to it, and the strips
  // that keep none are not recorded (nor walked).
  const i64 lo_x = sprite->origin_x, lo_y = sprite->origin_y;
  const i64 hi_x = lo_x + sprite->width, hi_y = lo_y + sprite->height;
  i64 first = std::max<i64>({0, lo_x - right + 1, top - hi_y + 1});
  i64 last = std::min<i64>({n, hi_x - left, bottom - lo_y});  // one past the last strip that keeps pixels
  auto strip = [&](i64 i, vec2 start, vec2 end) {
    draw_sprite_region(a->queue, sprite, (u16)a->material, (u16)((i64)depth + i), at.x, at.y, at.pivot_x, at.pivot_y,
                       start, end, 0.0f, a->scale, a->scale, a->facing, a->flip_y, colour);
    if (flash) {
      draw_sprite_region(a->queue, sprite, PROP_OVERLAY_LAYER, (u16)((i64)depth - 1 + i), at.x, at.y, at.pivot_x,
                         at.pivot_y, start, end, 0.0f, a->scale, a->scale, a->facing, a->flip_y, a->flash_colour);
    }
  };
  for (i64 i = first; i < last; ++i) {
    i64 x0 = std::max(left + i, lo_x), y0 = std::max(top - i, lo_y);
    i64 x1 = std::min(right + i, hi_x), y1 = std::min(bottom - i, hi_y);
    if (x1 > x0 && y1 > y0) strip(i, vec2{(f32)x0, (f32)y0}, vec2{(f32)x1, (f32)y1});
  }
  strip(n, vec2{(f32)lo_x, (f32)lo_y}, vec2{(f32)hi_x, (f32)hi_y});  // the last strip: the whole trimmed image
}

}  // namespace

void prop_draw(prop_t* p) {
  actor_t* a = &p->actor;
  if (!a->alive) return;
  if (a->blink_timer != 0 && ((i32)((f32)a->blink_timer * 0.25f) & 1) == 0) return;
  u32 colour = a->colour;
  f32 x = a->pos.x + a->draw_offset.x, height = a->pos.y + a->draw_offset.y;
  if (world_darkened() && p->type_index != s_prop_types.bomb_marker && p->type_index != s_prop_types.fireball_rain) {
    colour = level_background_tint();
  }
  i32 depth = depth_of(p);
  i32 anim = (i32)a->anim;
  i32 ox, oy;
  actor_anim_origin(anim, &ox, &oy);
  if (!p->sliced) {
    placement_t at = {(f32)prop_whole(x), (f32)prop_whole(a->pos.z) - (f32)prop_whole(height), (f32)ox, (f32)oy};
    draw_plain(p, at, depth, colour);
  } else {
    placement_t at = {(f32)prop_whole(x), (f32)((i64)prop_whole(a->pos.z) - prop_whole(height)), (f32)ox, (f32)oy};
    draw_sliced(p, at, depth, colour);
  }
}

void prop_draw_shadow(prop_t* p) {
  if (p->casts_dynamic_shadow) {
    prop_draw_dynamic_shadow(p);
    return;
  }
  const actor_t* a = &p->actor;
  const sprite_t* shadow = a->shadow_sprite;
  if (!shadow) return;
  f32 s = math_remap_clamped(a->pos.y - (f32)a->ground, 0.0f, 100.0f, 1.0f, 0.5f);
  f32 pivot_x = (f32)(i32)((f32)shadow->source_width * 0.5f), pivot_y = (f32)shadow->source_height;
  draw_sprite(a->queue, shadow, (u16)a->material, PROP_DEPTH_SHADOW, (f32)prop_whole(a->pos.x + a->draw_offset.x),
              (f32)prop_whole(a->pos.z), pivot_x, pivot_y, 0.0f, s, s, a->facing, a->flip_y, PROP_SHADOW_COLOUR);
}

void prop_draw_dynamic_shadow(prop_t* p) {
  const actor_t* a = &p->actor;
  f32 s = math_remap_clamped(a->pos.y, 0.0f, 150.0f, 1.0f, 0.5f);
  i32 g = 0, depth = PROP_DEPTH_SHADOW;
  if (a->on_prop) {
    g = a->ground;
    const prop_t* under = live_prop(a->surface_prop);
    if (under) {
      f32 d = (f32)ACTOR_DEPTH_BASE - under->actor.pos.z - (under->sliced ? 2.0f : 0.0f);
      depth = (i32)((i64)prop_whole(d) - 1);
    } else {
      depth = -2;  // the furthest 16-bit depth
    }
  }
  i32 ox, oy;
  actor_anim_origin((i32)a->anim, &ox, &oy);
  draw_sprite(a->queue, a->sprite, 1, (u16)depth, (f32)prop_whole(a->pos.x + a->draw_offset.x),
              (f32)((i64)prop_whole(a->pos.z) - g),
              (f32)ox, (f32)oy, 0.0f, s, s * 0.25f, a->facing, a->flip_y, PROP_SHADOW_COLOUR);
}
