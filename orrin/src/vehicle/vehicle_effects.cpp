// The vehicle mode's shared effects (vehicle_effects.h).
#include "vehicle/vehicle_effects.h"

#include <math.h>

#include "coaster/coaster.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "render2d/sprite_file.h"
#include "state/game_state.h"
#include "state/stage_flow.h"

namespace {

enum : u32 {
  BEAM_QUEUE = 4,
  BEAM_MATERIAL = 1,  // plain blended
  RING_QUEUE = 3,
  RING_MATERIAL = 3,  // additive
  RING_DEPTH = 900,
  RING_PIECES = 75,
};

// A depth key as the render queues take it.
u16 depth_key(i32 depth) { return (u16)(depth < 0 ? 0 : depth > 0xFFFF ? 0xFFFF : depth); }

u32 with_opacity(u32 color, f32 factor) {
  const i32 a = fx_trunc((f32)(color >> 24) * factor);
  return (color & 0x00FFFFFFu) | ((u32)a & 0xFFu) << 24;
}

void set_xy(vertex2d_t* v, f32 x, f32 y) {
  v->x = x;
  v->y = y;
}

}  // namespace

const u32 ss_hero_colors[VEHICLE_COLORS] = {
    0xFF2C3BEAu,  // red (234, 59, 44)
    0xFFEA595Cu,  // blue (92, 89, 234)
    0xFF6B6566u,  // black (102, 101, 107)
    0xFFEB62ECu,  // pink (236, 98, 235)
    0xFF5BCAE7u,  // yellow (231, 202, 91)
    0xFF55C55Du,  // green (93, 197, 85)
};

// ---- beams -------------------------------------------------------------------------------------

void ss_draw_beam_segment(ss_point2_t p0, ss_point2_t p1, i32 depth, f32 half_width, u8 fresh, vertex2d_t quad_a[4],
                          vertex2d_t quad_b[4], const f32 across[2], const f32 along[2], u32 color) {
  const f32 dx = p1.x - p0.x, dy = p1.y - p0.y;
  const f32 length = sqrtf(dx * dx + dy * dy);
  f32 nx = 0.0f, ny = 0.0f;  // a segment of no length has no direction to widen across
  if (length > 0.0f) {
    nx = -dy / length * half_width;
    ny = dx / length * half_width;
  }
  if (fresh) {
    set_xy(&quad_a[0], p0.x - nx, p0.y - ny);
    set_xy(&quad_a[1], p0.x, p0.y);
    set_xy(&quad_b[0], p0.x, p0.y);
    set_xy(&quad_b[1], p0.x + nx, p0.y + ny);
  } else {
    set_xy(&quad_a[0], quad_a[3].x, quad_a[3].y);
    set_xy(&quad_a[1], quad_a[2].x, quad_a[2].y);
    set_xy(&quad_b[0], quad_b[3].x, quad_b[3].y);
    set_xy(&quad_b[1], quad_b[2].x, quad_b[2].y);
  }
  set_xy(&quad_a[2], p1.x, p1.y);
  set_xy(&quad_a[3], p1.x - nx, p1.y - ny);
  set_xy(&quad_b[2], p1.x + nx, p1.y + ny);
  set_xy(&quad_b[3], p1.x, p1.y);

  // Outer vertices take the edge factor, those on the beam's line the centre one.
  quad_a[0].colour = with_opacity(color, across[0] * along[0]);
  quad_a[1].colour = with_opacity(color, across[1] * along[0]);
  quad_a[2].colour = with_opacity(color, across[1] * along[1]);
  quad_a[3].colour = with_opacity(color, across[0] * along[1]);
  quad_b[0].colour = with_opacity(color, across[1] * along[0]);
  quad_b[1].colour = with_opacity(color, across[0] * along[0]);
  quad_b[2].colour = with_opacity(color, across[0] * along[1]);
  quad_b[3].colour = with_opacity(color, across[1] * along[1]);
  draw_quad_vertices(BEAM_QUEUE, BEAM_MATERIAL, depth_key(depth), quad_a);
  draw_quad_vertices(BEAM_QUEUE, BEAM_MATERIAL, depth_key(depth), quad_b);
}

// ---- mega ring ---------------------------------------------------------------------------------

void ss_draw_mega_ring(ss_point2_t end, const ss_point2_t* start, i32 hero_color, i32 phase) {
  const bool known_color = hero_color >= 0 && hero_color < VEHICLE_COLORS;
  const sprite_t* ring = known_color ? sprite_find_by_name("props/rollercoaster/mega_ring") : nullptr;
  const sprite_t* shot = coaster_mega_shot_sprite((u32)hero_color);
  const u32 ring_color = known_color ? (ss_hero_colors[hero_color] & 0x00FFFFFFu) | 128u << 24 : 0;
  const f64 frame = (f64)s_game.frame;
  const u32 bright = (4u * s_game.frame) % RING_PIECES;
  for (u32 i = 0; i < RING_PIECES; ++i) {
    const f32 k = (f32)i * 0.75f / 74.0f + 0.15f;
    const f32 r1 = game_randf(), r2 = game_randf();
    const f64 theta = (37.0 * (f64)phase + frame) * 0.125 + (f64)i / 9.0;
    const f32 wave_x = (f32)(cos((f64)i / 5.0 + frame / 3.0) + cos(theta));
    const f32 wave_y = (f32)(sin((f64)i / 7.0 + frame / 3.0) + sin(theta));
    const f32 x = start->x + 5.0f * k * wave_x + (r1 * 4.0f * k - 2.0f * k) + (f32)i * (end.x - start->x) / 75.0f;
    const f32 y =
        start->y + 5.0f * k * wave_y + (r2 * 4.0f * k - 2.0f * k) + (f32)i * (end.y + 20.0f - start->y) / 75.0f;
    // Every angle is drawn whether or not its sprite exists: the steps are game state.
    if (RING_PIECES - i == bright) {
      const f32 angle = (f32)(game_rand() % 360);
      if (ring) draw_sprite_centered(RING_QUEUE, ring, RING_MATERIAL, RING_DEPTH, x, y, 0.0f, 0.8f * k, 0.8f * k, 0, 0, ring_color);
      const f32 s = 0.8f * k * 2.6f;
      if (shot) draw_sprite_centered(RING_QUEUE, shot, RING_MATERIAL, RING_DEPTH, x, y, angle, s, s, 0, 0, 0x58585858u);
    } else {
      const f32 a1 = (f32)(game_rand() % 360), a2 = (f32)(game_rand() % 360);
      if (shot) {
        draw_sprite_centered(RING_QUEUE, shot, RING_MATERIAL, RING_DEPTH, x, y, a1, k, k, 0, 0, 0x30303030u);
        draw_sprite_centered(RING_QUEUE, shot, RING_MATERIAL, RING_DEPTH, x, y, a2, 0.6f * k, 0.6f * k, 0, 0,
                             0x30303030u);
      }
    }
  }
}

// ---- boss bar ----------------------------------------------------------------------------------

void ss_boss_health_bar(f32 max, f32 second, f32 current, f32 y, i32 boss, u8 invulnerable) {
  (void)second;
  if (s_game.cutscene_freeze || results_active()) return;
  s_hud.boss.y = y;
  hud_boss_bar_draw(boss, max > 0.0f ? current / max : 0.0f, invulnerable);
}
