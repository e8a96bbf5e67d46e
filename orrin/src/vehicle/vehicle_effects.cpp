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
#include "shell/game_log.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_math.h"

namespace {

// Both halves of a beam and the ring pieces share these queue and material pairs, so changing one
// moves every draw that uses it. RING_PIECES is both the loop count and the divisor that spaces
// the spiral.
enum : u32 {
  BEAM_QUEUE = 4,
  BEAM_MATERIAL = 1,  // plain blended
  RING_QUEUE = 3,
  RING_MATERIAL = 3,  // additive
  RING_DEPTH = 900,
  RING_PIECES = 75,
  GLOW_COLOR = 0xFFFF3232u,  // opaque blue with a little red and green
};

// The colour with its opacity times the two factors.
u32 with_opacity(u32 color, f32 across, f32 along) {
  // The product is masked to eight bits, not clamped, so across * along must stay within 0..1: a
  // product of 2 on an alpha of 255 gives 510, which wraps to 254.
  const i32 a = fx_trunc((f32)(color >> 24) * across * along);
  return (color & 0x00FFFFFFu) | ((u32)a & 0xFFu) << 24;
}

void set_xy(vertex2d_t* v, f32 x, f32 y) {
  v->x = x;
  v->y = y;
}

}  // namespace

// Indexed by hero colour, so the order of the entries matters. The table itself checks no range; a
// caller tests the index first.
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
  // (nx, ny) is the segment's normal scaled to half_width. From (0, 0) to (10, 0) with half_width
  // 2 it is (0, 2), so quad_a covers y -2 to 0 and quad_b 0 to 2.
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
    // Take over the previous far corners as the new near ones, which leaves no gap where the
    // direction changes. This must run before the far corners are overwritten below. In this
    // branch p0 only serves to work out the normal.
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
  quad_a[0].colour = with_opacity(color, across[0], along[0]);
  quad_a[1].colour = with_opacity(color, across[1], along[0]);
  quad_a[2].colour = with_opacity(color, across[1], along[1]);
  quad_a[3].colour = with_opacity(color, across[0], along[1]);
  quad_b[0].colour = with_opacity(color, across[1], along[0]);
  quad_b[1].colour = with_opacity(color, across[0], along[0]);
  quad_b[2].colour = with_opacity(color, across[0], along[1]);
  quad_b[3].colour = with_opacity(color, across[1], along[1]);
  const u16 key = mcam_depth_key((f32)depth);
  draw_quad_vertices(BEAM_QUEUE, BEAM_MATERIAL, key, quad_a);
  draw_quad_vertices(BEAM_QUEUE, BEAM_MATERIAL, key, quad_b);
}

// ---- lightning ---------------------------------------------------------------------------------

namespace {

// How much of a bolt shows at fade f: fully from 1/7 to 6/7, nothing outside 0..1.
f32 lightning_along(f32 f) {
  // Two ramps, rising from f = 0 and falling to f = 1, of which the lower counts: f = 0.1 gives
  // 0.7 and f = 0.95 gives 0.35.
  const f32 v = fminf(7.0f * f, 7.0f * (1.0f - f));
  return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

ss_point2_t screen_of(const mcam_projection_t& p) { return ss_point2_t{p.sx, p.sy}; }

}  // namespace

void ss_draw_lightning(const ss_point3_t* a, const ss_point3_t* b, f32 segment, i32 seed, f32 intensity, f32 jag,
                       u32 color) {
  if (intensity > 1.0f) intensity = 1.0f;
  const f32 d = ss_distance3(a->x, a->y, a->z, b->x, b->y, b->z);
  const i32 c = mcam_active_index();
  const f32 ylimit = s_mcam[c].y + 100.0f;
  // A step of no length would never reach the end; a bolt of no length has none.
  if (!(d > 0.0f) || !(segment > 0.0f)) return;

  // Core and glow each keep their own pair of quads, because a joined segment reads its near
  // corners from the pair drawn before it.
  vertex2d_t core_a[4] = {}, core_b[4] = {}, glow_a[4] = {}, glow_b[4] = {};
  const f32 core_across[2] = {0.6f, 1.0f}, glow_across[2] = {0.0f, 0.7f};
  u8 fresh = 1;
  f32 t = 0.0f;
  ss_point3_t previous = *a;
  u32 s = (u32)seed;
  const f32 half = d / 2.0f;
  for (i32 n = 0; t < d; ++n) {
    if (n == SS_LIGHTNING_MAX_SEGMENTS) {
      // Static, so several overlong bolts in one frame share a single warning.
      static u32 s_logged_frame = 0xFFFFFFFFu;
      if (s_logged_frame != s_game.frame) {
        LOG_WARN(g_log_game, "ss_draw_lightning: a bolt of %g units in steps of %g stops after %d segments", d, segment,
                 SS_LIGHTNING_MAX_SEGMENTS);
        s_logged_frame = s_game.frame;
      }
      return;
    }
    f32 u[5];
    // Five numbers are taken for each segment, even where the bend or the drawing is skipped, so
    // visibility never changes the bolt's shape.
    for (f32& v : u) v = ss_lcg_random01(&s);
    const f32 step = (u[0] + 0.5f) * segment;
    // The point lies a whole segment beyond t, while t itself advances by the random step. With
    // segment 40 and u[0] = 0.25, the first point is at 40, t becomes 30 and the next point is at
    // 70.
    const f32 reach = t + segment;
    ss_point3_t next = {a->x + (b->x - a->x) * reach / d, a->y + (b->y - a->y) * reach / d,
                        a->z + (b->z - a->z) * reach / d};
    // Points beyond d get no bend and stay on the line through a and b.
    if (!(reach > d)) {
      // With segment 40 and jag 1, amp lies within 20 either way, so each axis moves by at most
      // 10.
      const f32 amp = (u[1] - 0.5f) * segment * jag;
      next.x += (u[2] - 0.5f) * amp;
      next.y += (u[3] - 0.5f) * amp;
      next.z += (u[4] - 0.5f) * amp;
    }
    const mcam_projection_t p0 = mcam_project(c, previous.x, previous.y, previous.z, 0.0f);
    const mcam_projection_t p1 = mcam_project(c, next.x, next.y, next.z, 0.0f);
    // The half width is 1.4 at the start and peaks at 2.8 halfway. Since d is above 0, half is
    // too, and the division holds.
    const f32 w = 1.4f + 1.4f * (1.0f - fabsf(t - half) / half);
    // f falls by 0.2 along the bolt. At intensity 0.9 it is 1.08 at the start, which is invisible,
    // and 0.88 at the end, which shows at about 0.84. f1 equals the next segment's f0, so opacity
    // matches at the joint.
    const f32 f0 = 1.2f * intensity - 0.2f * t / d, f1 = 1.2f * intensity - 0.2f * (t + step) / d;
    const f32 along[2] = {lightning_along(f0), lightning_along(f1)};
    t += step;
    if ((along[0] > 0.0f || along[1] > 0.0f) && previous.y < ylimit && next.y < ylimit) {
      ss_draw_beam_segment(screen_of(p0), screen_of(p1), p0.depth - 3, w, fresh, core_a, core_b, core_across, along,
                           color);
      ss_draw_beam_segment(screen_of(p0), screen_of(p1), p0.depth - 2, 1.8f * w, fresh, glow_a, glow_b, glow_across,
                           along, GLOW_COLOR);
      // Cleared only once a segment has been drawn, so the first visible one starts at its own p0
      // instead of joining the zeroed quads.
      fresh = 0;
    }
    previous = next;
  }
}

// ---- mega ring ---------------------------------------------------------------------------------

void ss_draw_mega_ring(ss_point2_t end, const ss_point2_t* start, i32 hero_color, i32 phase) {
  // Guards the index into ss_hero_colors; an unknown colour leaves the ring sprite null and its
  // draw is skipped.
  const bool known_color = hero_color >= 0 && hero_color < VEHICLE_COLORS;
  const sprite_t* ring = known_color ? sprite_find_by_name("props/rollercoaster/mega_ring") : nullptr;
  const sprite_t* shot = coaster_mega_shot_sprite((u32)hero_color);
  const u32 ring_color = known_color ? (ss_hero_colors[hero_color] & 0x00FFFFFFu) | 128u << 24 : 0;
  const f64 frame = (f64)s_game.frame;
  // The bright piece is i = 75 - bright, so it runs from the end toward the start, four pieces a
  // frame: 71 on frame 1, 67 on frame 2. When bright is 0 no piece matches.
  const u32 bright = (4u * s_game.frame) % RING_PIECES;
  for (u32 i = 0; i < RING_PIECES; ++i) {
    // The scale grows from 0.15 at the first piece to 0.9 at the last, and widens the waves and
    // the jitter with it.
    const f32 k = (f32)i * 0.75f / 74.0f + 0.15f;
    // Separate declarators fix the order of the draws, x before y; a1 and a2 below rely on the
    // same.
    const f32 r1 = game_randf(), r2 = game_randf();
    const f64 theta = (37.0 * (f64)phase + frame) * 0.125 + (f64)i / 9.0;
    const f32 wave_x = (f32)(cos((f64)i / 5.0 + frame / 3.0) + cos(theta));
    const f32 wave_y = (f32)(sin((f64)i / 7.0 + frame / 3.0) + sin(theta));
    // Two waves of up to 5k each plus the jitter, around a point i/75 of the way. The last piece
    // is therefore centred at 74/75 of the path, one step short of the end.
    const f32 x = start->x + 5.0f * k * wave_x + (r1 * 4.0f * k - 2.0f * k) + (f32)i * (end.x - start->x) / 75.0f;
    const f32 y =
        start->y + 5.0f * k * wave_y + (r2 * 4.0f * k - 2.0f * k) + (f32)i * (end.y + 20.0f - start->y) / 75.0f;
    // The angles are drawn whether or not their sprites exist: the random numbers are game state.
    if (RING_PIECES - i == bright) {
      const f32 angle = (f32)(game_rand() % 360);
      const f32 s = 0.8f * k;
      if (ring) draw_sprite_centered(RING_QUEUE, ring, RING_MATERIAL, RING_DEPTH, x, y, 0.0f, s, s, 0, 0, ring_color);
      const f32 t = s * 2.6f;
      if (shot) draw_sprite_centered(RING_QUEUE, shot, RING_MATERIAL, RING_DEPTH, x, y, angle, t, t, 0, 0, 0x58585858u);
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
  if (s_game.cutscene_active || results_active()) return;
  // The bar's height travels through the shared HUD state, not as an argument, so it is set before
  // the draw. The early return above leaves it untouched.
  s_hud.boss.y = y;
  hud_boss_bar_draw(boss, max > 0.0f ? current / max : 0.0f, invulnerable);
}
