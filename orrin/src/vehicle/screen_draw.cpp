// Screen sprites, the depth strip and the hit marker.
#include "vehicle/screen_draw.h"

#include <math.h>

#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_state.h"

namespace {

// Tests that a projected point can be drawn, not that it lies inside the view: the scale must pass
// the guard and both coordinates must be finite. A point beyond the screen edge still passes.
bool on_screen(const mcam_projection_t& p) {
  return mcam_scale_drawable(p.scale) && isfinite(p.sx) && isfinite(p.sy);
}

// Adds in 64 bits so that two large i32 values cannot wrap, then clamps to the range of a depth
// key: 65000 + 1000 gives 65535, and 100 - 300 gives 0.
u16 depth_sum(i32 depth, i32 depthmod) {
  const i64 key = (i64)depth + (i64)depthmod;
  return (u16)(key < 0 ? 0 : key > 65535 ? 65535 : key);
}

}  // namespace

void ss_draw_screen_sprite_ex(i32 queue, i32 bank, i32 sprite, u16 material, u16 depth, f32 x, f32 y, f32 pivot_x,
                              f32 pivot_y, f32 angle, f32 scale_x, f32 scale_y, u8 hflip, u8 vflip, u32 color) {
  if (!mcam_scale_drawable(scale_x) || !mcam_scale_drawable(scale_y)) return;
  draw_bank_sprite((u32)queue, bank, sprite, material, depth, x, y, pivot_x, pivot_y, angle, scale_x, scale_y, hflip,
                   vflip, color);
}

void ss_draw_screen_sprite(i32 queue, i32 bank, i32 sprite, u16 material, u16 depth, f32 x, f32 y, f32 angle,
                           f32 scale_x, f32 scale_y, u8 hflip, u8 vflip, u32 color) {
  if (!mcam_scale_drawable(scale_x) || !mcam_scale_drawable(scale_y)) return;
  draw_bank_sprite_centered((u32)queue, bank, sprite, material, depth, x, y, angle, scale_x, scale_y, hflip, vflip,
                            color);
}

void ss_draw_depth_strip(i32 sprite, i32 material, i32 segments, f32 ax, f32 ay, f32 az, f32 bx, f32 by, f32 bz,
                         u32 color, i32 depthmod) {
  const i32 c = mcam_active_index();
  const f32 ycam = s_mcam[c].y;
  const f32 dd = ss_draw_distance;
  if (!(dd > 0) || !sprite_lookup(ss_sprite_bank, sprite)) return;
  if (ay > ycam && by > ycam) return;

  // Fewer pieces for a strip whose far end lies deep in the distance.
  f32 n = (f32)segments;
  // With 16 segments, a draw distance of 4000 and the camera at y 0, a far end at -1500 leaves 4
  // pieces. At -2500 one piece is left, which the test below rejects, so the strip is not drawn at
  // all.
  if ((double)by < (double)ycam - (double)dd * 0.25) {
    n *= 0.25f;
    if ((double)by < (double)ycam - (double)dd * 0.5) n *= 0.25f;
  }
  if (!(n > 1.0f)) return;
  const f32 step = 1.0f / n;
  const f32 last = 1.0f - step;
  if (!(ay > ycam - dd && by > ycam - dd) || !(last > 0)) return;

  f32 t = 0;
  do {
    const f32 t2 = t + step;
    const f32 y1 = ay + (by - ay) * t, z1 = az + (bz - az) * t;
    const f32 y2 = ay + (by - ay) * t2, z2 = az + (bz - az) * t2;
    // Smaller y is further ahead. A piece with an edge level with the camera or behind it is
    // skipped whole.
    if (y1 < ycam && y2 < ycam) {
      const mcam_projection_t p1 = mcam_project(c, ax, y1, z1, 0);
      const mcam_projection_t p2 = mcam_project(c, bx, y1, z1, 0);
      const mcam_projection_t p3 = mcam_project(c, ax, y2, z2, 0);
      const mcam_projection_t p4 = mcam_project(c, bx, y2, z2, 0);
      if (on_screen(p1) && on_screen(p2) && on_screen(p3) && on_screen(p4)) {
        // t doubles as the texture coordinate along the track, so the sprite is stretched over the
        // track as a whole instead of repeating per piece.
        const vertex2d_t corners[4] = {
            {p4.sx, p4.sy, 0, 1, t2, color},
            {p2.sx, p2.sy, 0, 1, t, color},
            {p1.sx, p1.sy, 0, 0, t, color},
            {p3.sx, p3.sy, 0, 0, t2, color},
        };
        // One key sorts the whole piece, taken from its t2 edge at x = ax.
        draw_sprite_corners(4, ss_sprite_bank, sprite, (u16)material, depth_sum(p3.depth, depthmod), corners, 4,
                            color);
      }
    }
    t = t2;
  } while (t < last);
}

void ss_draw_hit_indicator(f32 x, f32 y, f32 z, f32 depthmod) {
  const u32 first = sprite_bank_find(ss_sprite_bank, "HUD/hit_indicator_01");
  if (first == SPRITE_INDEX_NONE) return;
  const mcam_projection_t p = mcam_project(ss_active_cam_index, x, y, z, 0);
  if (!on_screen(p)) return;
  // Phases 4 and 5 walk back down: frame 16 gives phase 4 and offset 2. Adding the offset to the
  // first index relies on the marker's sprites lying consecutively in the bank.
  const u32 phase = s_game.frame / 4 % 6;
  const u32 offset = phase < 3 ? phase : 6 - phase;
  draw_bank_sprite(4, ss_sprite_bank, (i32)(first + offset), 1, mcam_depth_key((f32)p.depth + depthmod), p.sx, p.sy,
                   12.5f, 27, 0, 1, 1, 0, 0, 0xFFFFFFFFu);
}
