// The shield bubbles.
#include <math.h>

#include "draw/draw_calls.h"
#include "fx/fx.h"
#include "state/game_state.h"

// Draws each visible shield as stacked rings of points, joining neighbours with lines and filling
// the gaps between rings with panels. The rotation comes from the game's frame counter and is not
// stored in the record. fx_shield_spawn returns the handle through which a shield can be changed
// later, and the update itself never ends one.
sparse_array<fx_shield_t> s_shield_pool;

namespace {

struct point_t {
  f32 x, y;
};

vertex2d_t corner(point_t p) { return {p.x, p.y, 0.0f, 0.0f, 0.0f, 0xFFFFFFFF}; }

void draw_shield(const fx_shield_t* s) {
  // One ring would divide by zero in the rings - 1 below, and zero segments in the angle step.
  if (s->rings < 2 || s->segments < 1) return;
  // The loops run to k == segments, so a limit of 64 just fits the arrays of 65.
  if (s->rings > (i32)FX_SHIELD_MAX_SEGMENTS || s->segments > (i32)FX_SHIELD_MAX_SEGMENTS) return;
  const f32 dh = s->height / (f32)s->rings, da = 360.0f / (f32)s->segments;
  const f32 turn = (f32)s_game.frame * 0.25f;
  point_t below[FX_SHIELD_MAX_SEGMENTS + 1];  // the previous ring's points
  point_t here[FX_SHIELD_MAX_SEGMENTS + 1];
  // Every ring turns its points by the same angles: their cosines and sines once.
  f32 cos_k[FX_SHIELD_MAX_SEGMENTS + 1], sin_k[FX_SHIELD_MAX_SEGMENTS + 1];
  for (i32 k = 0; k <= s->segments; ++k) {
    const f32 ang = ((f32)k * da + turn) * 0.017453292f;
    cos_k[k] = cosf(ang), sin_k[k] = sinf(ang);
  }
  u32 panel = 0;
  for (i32 r = 0; r < s->rings; ++r) {
    const f32 h = (f32)r * dh;
    const f32 t = (f32)r / (f32)(s->rings - 1);
    // The radius narrows mostly near the top. With 8 rings from 90 to 20, ring 6 has f = 0.37 and
    // a radius of about 64. The bottom ring is set to 0 because the power would give 1/1024.
    const f32 f = t == 0.0f ? 0.0f : powf(2.0f, 10.0f * (t - 1.0f));
    const f32 radius = s->bottom_radius * (1.0f - f) + s->top_radius * f;
    f32 previous_gz = 0.0f;
    for (i32 k = 0; k <= s->segments; ++k) {
      // Halving the z extent flattens the circle into an ellipse.
      const f32 gx = s->x + cos_k[k] * radius, gz = s->z + sin_k[k] * radius * 0.5f;
      here[k] = {gx, gz - (s->y + h)};
      if (k > 0) {
        const u16 depth = (u16)fx_trunc(30000.0f - (gz + previous_gz) / 2.0f);
        draw_line_vec2(2, depth, vec2{here[k - 1].x, here[k - 1].y}, vec2{here[k].x, here[k].y}, 1.0f, s->line_color);
        if (r > 0) {
          draw_line_vec2(2, depth, vec2{below[k].x, below[k].y}, vec2{here[k].x, here[k].y}, 1.0f, s->line_color);
          u32 colour = s->panel_color;
          if (panel % 2 == 0) {
            // Each even panel draws one game random number, so hiding a shield or changing its
            // segments alters the sequence for later users. A draw of 0.5 gives an alpha of 78.
            const u32 alpha = (u32)fx_trunc(game_randf() * 28.0f + 64.0f);
            colour = (s->flicker_color & 0x00FFFFFFu) | alpha << 24;
          }
          const vertex2d_t quad[4] = {corner(below[k - 1]), corner(below[k]), corner(here[k]), corner(here[k - 1])};
          // The same corners in reverse order give the opposite winding.
          const vertex2d_t back[4] = {quad[3], quad[2], quad[1], quad[0]};
          draw_quad_corners(2, 1, depth, quad, 4, colour);
          draw_quad_corners(2, 1, depth, back, 4, colour);
          ++panel;
        }
      }
      previous_gz = gz;
    }
    for (i32 k = 0; k <= s->segments; ++k) below[k] = here[k];
  }
}

}  // namespace

u32 fx_shield_spawn(const fx_shield_t* s) {
  fx_shield_t* slot = s_shield_pool.lookup(s_shield_pool.try_alloc());
  if (!slot) return 0;
  const u32 handle = slot->handle_word;
  *slot = *s;
  slot->handle_word = handle;
  return handle;
}

void fx_shields_update() {
  fx_pool_update(&s_shield_pool, [](fx_shield_t* s) {
    if (s->visible) draw_shield(s);
    return false;
  });
}
