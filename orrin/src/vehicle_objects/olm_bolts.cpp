// Two effects of the olm stages that other objects spawn: the sliced
// lightning (303), a one-frame bolt between two points along a walk of at
// most 100 points, and the laser burst (304), a shot whose head and tail run
// from a start point to a target, hurting the vehicles at its head, and that
// leaves a scorch mark fading over 256 frames.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order.
#include <math.h>

#include "core/log.h"
#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

const log_channel_t s_log_bolts = {"VEHICLE_OBJECTS", LOG_LEVEL_WARN, LOG_PREFIX_FORMAT, log_sink_stderr};

enum : i32 {
  BOLT_POINTS = 100,       // the point table of the sliced lightning
  LASER_PIECES_MAX = 4096,  // a beam from a damaged record still ends its walk
  SCREEN_QUEUE = 4,
  LASER_MATERIAL = 3,
};

const u32 WHITE = 0xFFFFFFFFu;

bool s_bolt_points_logged;

u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
f32 jitter() { return -20 + 40 * game_randf(); }

ss_point3_t along(const ss_point3_t& a, const ss_point3_t& b, f32 t) {
  return {ss_lerp(a.x, b.x, t), ss_lerp(a.y, b.y, t), ss_lerp(a.z, b.z, t)};
}

void bolt_flare(const ss_point3_t& p) {
  const i32 bank = ss_sprite_bank;
  ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "vfx/flare"), 1, 0, p.x, p.y - 5, p.z, 190, 190, 400, 400,
                        rgba(32, 32, 255, 255), 3, 0, 0, 0);
}

u16 depth_key(i32 d) { return (u16)(d < 0 ? 0 : d > 65535 ? 65535 : d); }

}  // namespace

// The sliced lightning (303): from A (x, y, z) to B (vx, vy, vz) through
// `health` points (held to 0..100), `r` quads a segment; one frame.
MOBJ_BEHAVIOUR(mobj_olm_sliced_lightning) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  m.state = 2;
  m.tx = 1;
  if (m.health > BOLT_POINTS && !s_bolt_points_logged) {
    s_bolt_points_logged = true;
    LOG_WARN(s_log_bolts, "sliced lightning asked for %d points; it draws %d", m.health, (i32)BOLT_POINTS);
  }
  const i32 n = m.health < 0 ? 0 : m.health > BOLT_POINTS ? BOLT_POINTS : m.health;
  const i32 steps = !(m.r > 0) ? 0 : m.r > (f32)BOLT_POINTS ? BOLT_POINTS : fx_trunc(m.r);
  const ss_point3_t a = {m.x, m.y, m.z}, b = {m.vx, m.vy, m.vz};
  ss_point3_t p[BOLT_POINTS];
  ss_point3_t j = {0, 0, 0};
  for (i32 k = 0; k < n; ++k) {
    if (k == 0 || k >= n - 3) {
      j = {0, 0, 0};
    } else {
      const f32 envelope = 1 - 2 * fabsf((f32)k / (f32)n - 0.5f);
      const f32 jx = j.x + jitter(), jy = j.y + jitter(), jz = j.z + jitter();
      j = {jx * envelope, jy * envelope, jz * envelope};
    }
    const ss_point3_t q = along(a, b, (f32)k / (f32)n);
    p[k] = {q.x + j.x, q.y + j.y, q.z + j.z};
  }
  const i32 bank = ss_sprite_bank;
  const i32 blank = ss_sprite_cached(bank, "blank");
  const f32 t = m.tx;
  for (i32 k = 0; k + 1 < n; ++k) {
    const f32 mx = jitter(), my = jitter(), mz = jitter();
    const ss_point3_t mid = {(p[k].x + p[k + 1].x) / 2 + mx, (p[k].y + p[k + 1].y) / 2 + my,
                             (p[k].z + p[k + 1].z) / 2 + mz};
    for (i32 s = 0; s < steps; ++s) {
      ss_point3_t q;
      ss_bezier2(&q, &p[k], &mid, &p[k + 1], (f32)s / (f32)steps);
      ss_draw_scaled_sprite(bank, blank, 1, 0, q.x, q.y, q.z, 8 * t, 11 * t, 16 * t, 22 * t, WHITE, 13, 0, 0, 0);
      ss_draw_scaled_sprite(bank, blank, 1, 0, q.x, q.y - 1, q.z, 12 * t, 16.5f * t, 24 * t, 33 * t,
                            rgba(2, 2, 25, 255), 3, 0, 0, 0);
    }
  }
  bolt_flare(a);
  bolt_flare(b);
  mobj_clear(slot);
  return false;
}

// The laser burst (304): from (x, y, z) to (vx, vy, vz) at `r` of the way a frame.
MOBJ_BEHAVIOUR(mobj_olm_laser_burst) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = 0;
  }
  if (m.state == 2) {
    const ss_point3_t start = {m.x, m.y, m.z}, target = {m.vx, m.vy, m.vz};
    const f32 f = m.fmisc2 + 2 * m.r;
    const ss_point3_t h = along(start, target, f), t = along(start, target, m.fmisc2);
    if (f < 0.99f) {
      const i32 active = mcam_active_index();
      const f32 cam_y = s_mcam[active].y;
      const f32 span = fabsf(h.y - t.y) / 10 + 2;
      const i32 pieces = span < (f32)LASER_PIECES_MAX ? (i32)span : LASER_PIECES_MAX;
      for (i32 s = 0; s < pieces; ++s) {
        const ss_point3_t p0 = along(h, t, (f32)s / (f32)pieces), p1 = along(h, t, (f32)(s + 1) / (f32)pieces);
        if (!(p0.y < cam_y && p1.y < cam_y)) continue;
        const mcam_projection_t a = mcam_project(active, p0.x, p0.y, p0.z, 0);
        const mcam_projection_t b = mcam_project(active, p1.x, p1.y, p1.z, 0);
        const f32 w = fmaxf(8 * a.scale, 1);
        draw_line(SCREEN_QUEUE, LASER_MATERIAL, depth_key(a.depth), a.sx, a.sy, b.sx, b.sy, w, rgba(255, 80, 80, 255));
        draw_line(SCREEN_QUEUE, LASER_MATERIAL, depth_key(a.depth + 15), a.sx, a.sy, b.sx, b.sy, 2 * w,
                  rgba(255, 0, 0, 255));
      }
    }
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      if (!trovak_can_be_hurt(i)) continue;
      const trovak_t& v = s_trovak[i];
      if (!(fabsf(v.x - h.x) < 60 && fabsf(v.y - h.y) < 60 && fabsf(v.z - h.z) < 60)) continue;
      const f32 x = h.x - 110 + (f32)(game_rand() % 220);
      const f32 y = h.y - 90 + (f32)(game_rand() % 180);
      const f32 z = h.z - 45 + (f32)(game_rand() % 90);
      const f32 turn = ss_random_quarter_turn();
      const f32 scale = 1 + game_randf();
      bullet_fire(BULLET_EXPLOSION, turn, x, y, z, 0, 0, 0, scale, -1);
      trovak_spawn_hit(i, 10, 0, 0);
    }
    m.fmisc2 += m.r;
    if (m.fmisc2 > 1) {
      mobj_spawn(MOBJ_TYPE_SPARK_GENERATOR, 15, t.x, t.y, 0, 10, 10, -10, 0);
      m.state = 3;
      m.misc6 = 255;
    }
    return true;
  }
  const i32 bank = ss_sprite_bank;
  const i32 burn = ss_sprite_cached(bank, "vfx/burn_1");
  if (burn >= 0) {
    ss_draw_depth_strip(burn + slot % 3, 1, 10, m.vx - 16, m.vy - 8, 0, m.vx + 16, m.vy + 8, 0,
                        rgba(0, 0, 0, (u32)(m.misc6 < 0 ? 0 : m.misc6 > 255 ? 255 : m.misc6)), 0);
  }
  m.misc6 -= 1;
  if (m.misc6 < 0) {
    mobj_clear(slot);
    return false;
  }
  return true;
}
