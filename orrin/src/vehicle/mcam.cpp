// The camera choice and the projection.
#include "vehicle/mcam.h"

#include <math.h>

#include "game_common/fx_trunc.h"
#include "vehicle/vehicle_state.h"

i32 mcam_active_index() { return s_mcam[1].x != 0 ? 1 : 0; }

u16 mcam_depth_key(f32 v) {
  const i32 key = fx_trunc(v);
  return (u16)(key < 0 ? 0 : key > 65535 ? 65535 : key);
}

namespace {

// The camera's x as every projection through it sees it.
inline f32 camera_x(const mcam_t& k) { return k.x + k.offset_x + ss_shake_x; }

// What every point at track position y shares in one camera's projection.
struct mcam_plane_t {
  const mcam_t* k;
  f32 yc, xc, zc, roll, d, lift, s;
  bool bumped;  // inside the ground wave: z gains `bump`
  f32 bump;
};

// Inlined into each caller: the projection is the mode's hottest call.
__attribute__((always_inline)) inline mcam_plane_t mcam_plane(i32 camera, f32 y) {
  mcam_plane_t p;
  const mcam_t& k = s_mcam[camera];
  p.k = &k;

  // A smoothstep bump that travels with the camera; a half length of 0 or
  // less (or no number) contains no point, so nothing divides by it.
  p.bumped = false;
  p.bump = 0;
  if (ss_ground_offset != 0) {
    const f32 crest = k.y - ss_ground_offset;
    const f32 half = ss_wave_half_length;
    if (crest - half < y && y < crest + half) {
      const f32 u = 1.0f - fabsf(y - crest) / half;
      p.bumped = true;
      p.bump = ss_wave_amplitude * (u * u * (3.0f - 2.0f * u));
    }
  }

  p.yc = k.y + k.offset_y + ss_shake_y;
  p.xc = camera_x(k);
  p.zc = k.z + k.offset_z;
  p.roll = k.r + k.twist * (k.y - y) / 4000.0f;

  // |dy|: the correctly rounded root of a correctly rounded square is the
  // value itself, and a difference of two floats neither overflows nor
  // underflows when squared in double.
  const double dy = (double)y - (double)p.yc;
  double d_wide = fabs(dy);
  if (d_wide < 1e-6) d_wide = 1e-6;
  p.d = (f32)d_wide;

  p.lift = 135.0f / p.d;
  p.s = (p.lift + 135.0f) / p.d;
  return p;
}

}  // namespace

mcam_projection_t mcam_project(i32 camera, f32 x, f32 y, f32 z, f32 r) {
  const mcam_plane_t pl = mcam_plane(camera, y);
  const mcam_t& k = *pl.k;
  const f32 dd = ss_draw_distance;
  if (pl.bumped) z = z + pl.bump;
  const f32 yc = pl.yc, xc = pl.xc, zc = pl.zc, roll = pl.roll, d = pl.d, lift = pl.lift, s = pl.s;
  const f32 px = (x - xc) * s;
  const f32 py = s * (z - zc) + lift;

  const double rho = sqrt((double)px * (double)px + (double)py * (double)py);
  const double theta = atan2((double)py, (double)px) + (double)roll;
  const f32 t = dd > 0 ? (yc - y) / dd : 0.0f;
  const f32 bend_x = t * k.hbend;
  const f32 bend_y = t * k.vbend;
  const f32 pitch = k.pitch + k.offset_pitch;

  mcam_projection_t p;
  p.sx = (f32)(240.0 + rho * cos(theta) - (double)bend_x);
  p.sy = (f32)(rho * sin(theta) - (double)bend_y - (double)pitch - (double)lift);
  p.angle = (roll + r) * 57.2958f;
  const i64 depth = (i64)MCAM_DEPTH_BASE - (i64)fx_trunc(dd - (yc - y));
  p.depth = (i32)(depth < 0 ? 0 : depth > 65535 ? 65535 : depth);
  p.dist = d;
  p.scale = s;
  return p;
}

mcam_row_t mcam_row(i32 camera, f32 y, f32 z) {
  const mcam_plane_t pl = mcam_plane(camera, y);
  if (pl.bumped) z = z + pl.bump;
  const f32 dd = ss_draw_distance;
  const f32 t = dd > 0 ? (pl.yc - y) / dd : 0.0f;
  mcam_row_t row;
  row.s = pl.s;
  row.py = pl.s * (z - pl.zc) + pl.lift;
  row.bend_x = t * pl.k->hbend;
  row.roll = pl.roll;
  row.cos_roll = cos((double)pl.roll);
  row.sin_roll = sin((double)pl.roll);
  return row;
}

bool mcam_row_sx_bounds(i32 camera, const mcam_row_t& row, f32 x, double* lo, double* hi) {
  const f32 px = (x - camera_x(s_mcam[camera])) * row.s;
  // rho cos(atan2(py, px) + roll) is px cos(roll) - py sin(roll). The
  // projection's own rounding (the radius, the angle and its sum with the
  // roll, the cosine, the sums in double) stays below 1e-14 of the radius
  // times the roll's size plus a few, and of the shifts; the margin holds it
  // a hundred times over, and then the rounding to single precision.
  const double sx = 240.0 + (double)px * row.cos_roll - (double)row.py * row.sin_roll - (double)row.bend_x;
  const double spread = fabs((double)px) + fabs((double)row.py);
  const double margin = 1e-12 * (spread * (fabs((double)row.roll) + 8) + 240 + fabs((double)row.bend_x)) +
                        1.2e-7 * fabs(sx) + 1e-30;
  if (!(fabs(sx) < 1e30 && margin < 1e30)) return false;  // also no number
  *lo = sx - margin;
  *hi = sx + margin;
  return true;
}

bool mcam_screen_y_range(i32 camera, const f32 xs[4], f32 y, const f32 zs[4], f32* lo, f32* hi) {
  const mcam_plane_t pl = mcam_plane(camera, y);
  if (!(fabsf(pl.roll) < 1000)) return false;  // the angle's own rounding would outgrow the margin
  const mcam_t& k = *pl.k;
  const f32 dd = ss_draw_distance;
  const f32 t = dd > 0 ? (pl.yc - y) / dd : 0.0f;
  const f32 bend_y = t * k.vbend;
  const f32 pitch = k.pitch + k.offset_pitch;
  // rho sin(atan2(py, px) + roll) is py cos(roll) + px sin(roll); the margin
  // holds the rounding of both ways of reaching it many times over.
  const double c = cos((double)pl.roll), sn = sin((double)pl.roll);
  const double shift = (double)bend_y + (double)pitch + (double)pl.lift;
  double low = INFINITY, high = -INFINITY;
  for (i32 i = 0; i < 4; ++i) {
    const f32 z = pl.bumped ? zs[i] + pl.bump : zs[i];
    const f32 px = (xs[i] - pl.xc) * pl.s;
    const f32 py = pl.s * (z - pl.zc) + pl.lift;
    const double rho = fabs((double)px) + fabs((double)py);
    const double sy = (double)py * c + (double)px * sn - shift;
    const double margin = 1e-5 * (rho + fabs(shift) + 1.0);
    if (sy - margin < low) low = sy - margin;
    if (sy + margin > high) high = sy + margin;
  }
  if (!(low > -1e30 && high < 1e30)) return false;  // also no number
  *lo = (f32)low;
  *hi = (f32)high;
  return *lo < *hi;
}
