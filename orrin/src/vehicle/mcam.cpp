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

mcam_projection_t mcam_project(i32 camera, f32 x, f32 y, f32 z, f32 r) {
  const mcam_t& k = s_mcam[camera];
  const f32 dd = ss_draw_distance;

  // A smoothstep bump that travels with the camera; a half length of 0 or
  // less (or no number) contains no point, so nothing divides by it.
  if (ss_ground_offset != 0) {
    const f32 crest = k.y - ss_ground_offset;
    const f32 half = ss_wave_half_length;
    if (crest - half < y && y < crest + half) {
      const f32 u = 1.0f - fabsf(y - crest) / half;
      z = z + ss_wave_amplitude * (u * u * (3.0f - 2.0f * u));
    }
  }

  const f32 yc = k.y + k.offset_y + ss_shake_y;
  const f32 xc = k.x + k.offset_x + ss_shake_x;
  const f32 zc = k.z + k.offset_z;
  const f32 roll = k.r + k.twist * (k.y - y) / 4000.0f;

  const double dy = (double)y - (double)yc;
  double d_wide = sqrt(dy * dy);
  if (d_wide < 1e-6) d_wide = 1e-6;
  const f32 d = (f32)d_wide;

  const f32 lift = 135.0f / d;
  const f32 s = (lift + 135.0f) / d;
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
