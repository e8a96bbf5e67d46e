// Lightning: single bolts between two points (79), storms that strike inside
// a box of the world every so many frames (81), anchors that keep a bolt's
// start on a vehicle or a time crystal (80), and the one-frame arc of curved
// pieces that crackling objects spawn every frame (330); and the two older
// kinds: a particle burst from a point toward another (77) and a bolt that
// crackles from the first vehicle to a point around it (78).
//
// Bolt words: health its life left, misc6 (data8) its full life, r the
// segment length, fmisc2 (data5) the jaggedness, fmisc3 (data6) the start's
// scatter, misc5 (data7) the frames between re-seeds, misc7 (data9) the seed.
// Storm words: the box centre (x, y, z) and size (vx, vy, vz), health its
// life (0 endless), r, fmisc2, fmisc3 and misc5 handed to its bolts, misc7
// (data9) the bolts' life and misc8 (data10) the frames between bolts.
// Old bolt words: 77 runs from (x, y, z) toward (vx, vy, vz) with r
// particles and counts fmisc2 (data5) down; 78 steps r at a time toward
// (tx, ty, tz), its own generator seeded with misc5 (data7).
#include <math.h>

#include "draw/draw_calls.h"
#include "fx/fx_bursts.h"
#include "game_common/fx_trunc.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  MOBJ_TYPE_TROVAK_LIGHTNING = 79,
  MOBJ_TYPE_TIME_CRYSTAL = 216,
  ANCHOR_VEHICLE = 0,
  ANCHOR_OBJECT = 2,
  ARC_MAX = 100,
  SCREEN_QUEUE = 4,
  OLD_BOLT_PIECES = 1000,  // a damaged step or end point cannot make a frame's bolt endless
};

const u32 BOLT_COLOUR = 255u | (255u << 8) | (100u << 16) | (255u << 24);
const u32 WHITE = 0xFFFFFFFFu;
const u32 ARC_GLOW = 2u | (2u << 8) | (25u << 16) | (255u << 24);
const u32 FLARE_BLUE = 32u | (32u << 8) | (255u << 16) | (255u << 24);
const u32 OLD_GLOW_1 = 90u | (90u << 8) | (255u << 16) | (255u << 24);
const u32 OLD_GLOW_2 = 0u | (0u << 8) | (255u << 16) | (255u << 24);
const u32 OLD_HALO = 55u | (55u << 8) | (255u << 16) | (128u << 24);
const u32 BLACK = 0xFF000000u;

// A period of 0 or less re-seeds every second frame.
i32 reseed_period(i32 tpc) { return tpc > 0 ? tpc : 2; }

// Magnitudes below 0.01 count as 0.01.
f32 at_least_hundredth(f32 v) { return fabsf(v) < 0.01f ? 0.01f : v; }

f32 held(f32 v, f32 lo, f32 hi) { return v >= lo && v <= hi ? v : v > hi ? hi : lo; }

void arc_quad(f32 x, f32 y, f32 z) {
  const i32 blank = ss_sprite_cached(ss_sprite_bank, "blank");
  ss_draw_scaled_sprite(ss_sprite_bank, blank, 1, 0, x, y, z, 8, 11, 16, 22, WHITE, SS_EFFECT_FOG, 0, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, blank, 1, 0, x, y - 1, z, 12, 16.5f, 24, 33, ARC_GLOW, 3, 0, 0, 0);
}

void arc_flare(const ss_point3_t& p) {
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "vfx/flare"), 1, 0, p.x, p.y - 1, p.z, 190,
                        190, 400, 400, FLARE_BLUE, 3, 0, 0, 0);
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_trovak_lightning) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.misc6 = m.health;
    m.misc7 = game_rand();
    if (m.vx != 0) m.misc5 = fx_trunc(m.vx);
    if (m.vy != 0) m.fmisc2 = m.vy;
    if (m.vz != 0) m.fmisc3 = m.vz;
    m.state = 3;
  }
  const i32 life = m.health;
  m.health -= 1;
  if (life < 1) {
    mobj_clear(slot);
    return true;
  }
  if (s_game.frame % (u32)reseed_period(m.misc5) == 0) m.misc7 = game_rand();
  u32 seed = (u32)m.misc7;
  const f32 u1 = ss_lcg_random01(&seed);
  const f32 u2 = ss_lcg_random01(&seed);
  const f32 a = at_least_hundredth(m.fmisc3);
  const ss_point3_t s = {m.x - a * 20 * (u2 - 0.5f), m.y, m.z - a * 10 * u1};
  const ss_point3_t e = {m.tx, m.ty, m.tz};
  const f32 front = trovak_front_pos().y;
  if (s.y <= front || e.y <= front) {
    const f32 full = m.misc6 > 0 ? (f32)m.misc6 : 1;
    ss_draw_lightning(&s, &e, m.r, (i32)seed, ((f32)m.misc6 - (f32)m.health) / full, at_least_hundredth(m.fmisc2),
                      BOLT_COLOUR);
  } else if (front + 500 < s.y && front + 500 < e.y) {
    mobj_clear(slot);
  }
  return true;
}

// Every storm seeds its bolt's place with the frame number, so storms
// striking in one frame strike at the same place within their boxes.
MOBJ_BEHAVIOUR(mobj_trovak_lightning_storm) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state < 3) m.state = 3;
  if (m.health > 0) {
    m.health -= 1;
    if (m.health == 0) {
      mobj_clear(slot);
      return true;
    }
  }
  if (m.misc8 <= 0 || s_game.frame % (u32)m.misc8 != 0) return true;
  u32 seed = s_game.frame;
  f32 u[8];
  for (f32& v : u) v = ss_lcg_random01(&seed);
  mobj_spawn_targeted(MOBJ_TYPE_TROVAK_LIGHTNING, m.misc7, m.r, m.x + m.vx * (u[1] - 0.5f), m.y + m.vy * (u[0] - 0.5f),
                      m.z - m.vz / 2, m.x + m.vx * (u[7] - 0.5f), m.y + m.vy * (u[6] - 0.5f), m.z + m.vz / 2,
                      m.fmisc2, m.fmisc3, reseed_period(m.misc5));
  return true;
}

// health the bolt's slot; x the anchor kind, y the vehicle or object; (vx, vy, vz) the offset.
MOBJ_BEHAVIOUR(mobj_trovak_lightning_attach) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  mobj_t& bolt = *mobj_at(m.health);
  if (bolt.state <= 0 || bolt.type != MOBJ_TYPE_TROVAK_LIGHTNING) {
    mobj_clear(slot);
    return true;
  }
  const i32 kind = fx_trunc(m.x);
  const i32 anchor = fx_trunc(m.y);
  if (kind == ANCHOR_VEHICLE && trovak_at(anchor)->active) {
    const trovak_t& v = *trovak_at(anchor);
    bolt.x = v.x + m.vx, bolt.y = v.y + m.vy, bolt.z = v.z + m.vz;
  } else if (kind == ANCHOR_OBJECT) {
    const mobj_t& o = *mobj_at(anchor);
    if (o.state > 0 && o.type == MOBJ_TYPE_TIME_CRYSTAL) bolt.x = o.x + m.vx, bolt.y = o.y + m.vy, bolt.z = o.z + m.vz;
  }
  return true;
}

// From (x, y, z) to (vx, vy, vz) through health nodes, r samples a piece; one frame.
MOBJ_BEHAVIOUR(mobj_sliced_lightning) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  m.state = 2;
  m.tx = 0;
  const i32 n = (i32)held((f32)m.health, 1, ARC_MAX);
  const i32 samples = (i32)held(m.r, 1, ARC_MAX);
  ss_point3_t o[ARC_MAX];
  for (i32 k = 0; k < n; ++k) {
    o[k] = {0, 0, 0};
    if (k == 0 || k >= n - 3) continue;
    o[k].x = o[k - 1].x + (-40 + 80 * game_randf());
    o[k].y = o[k - 1].y + (-40 + 80 * game_randf());
    o[k].z = o[k - 1].z + (-40 + 80 * game_randf());
  }
  const ss_point3_t s = {m.x, m.y, m.z};
  const ss_point3_t e = {m.vx, m.vy, m.vz};
  ss_point3_t node[ARC_MAX];
  for (i32 k = 0; k < n; ++k) {
    const f32 f = (f32)k / (f32)n;
    const f32 w = 1 - 2 * fabsf(f - 0.5f);
    node[k] = {s.x + (e.x - s.x) * f + o[k].x * w, s.y + (e.y - s.y) * f + o[k].y * w,
               s.z + (e.z - s.z) * f + o[k].z * w};
  }
  for (i32 k = 0; k + 1 < n; ++k) {
    ss_point3_t mid = {(node[k].x + node[k + 1].x) / 2, (node[k].y + node[k + 1].y) / 2,
                       (node[k].z + node[k + 1].z) / 2};
    mid.x += (-40 + 80 * game_randf()) / 2;
    mid.y += (-40 + 80 * game_randf()) / 2;
    mid.z += (-40 + 80 * game_randf()) / 2;
    for (i32 j = 0; j < samples; ++j) {
      ss_point3_t p;
      ss_bezier2(&p, &node[k], &mid, &node[k + 1], (f32)j / (f32)samples);
      arc_quad(p.x, p.y, p.z);
    }
  }
  arc_flare(s);
  arc_flare(node[n - 1]);
  mobj_clear(slot);
  return true;
}

// Start (x, y, z), end (vx, vy, vz), r particles: while the start is in view,
// a burst of bolts from it pointing away from the end.
MOBJ_BEHAVIOUR(mobj_trovak_lightning_old) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  const i32 c = mcam_active_index();
  const f32 cam_y = s_mcam[c].y;
  if (m.y > cam_y - ss_draw_distance && m.y < cam_y) {
    const mcam_projection_t a = mcam_project(c, m.x, m.y, m.z, 0);
    const mcam_projection_t b = mcam_project(c, m.vx, m.vy, m.vz, 0);
    fx_burst_desc_t d;
    fx_burst_desc_defaults(&d);
    d.start_x = fx_trunc(a.sx), d.start_y = fx_trunc(a.sy);
    d.target_x = d.target_y = FX_BURST_NO_TARGET;
    const i32 count = fx_trunc(m.r);
    d.segment_count = count > 0 ? (u32)count : 0;
    d.heading = atan2f(b.sy - a.sy, b.sx - a.sx) * 57.28f + 180;
    d.segment_length = 18 * a.scale;
    d.width = 0.5f + game_randf();
    d.jaggedness = 0.9f;
    d.core_colour = WHITE, d.glow_colour_1 = OLD_GLOW_1, d.glow_colour_2 = OLD_GLOW_2;
    d.start_taper = 8, d.end_taper = 2, d.branch_interval = 0;
    fx_burst_spawn(SCREEN_QUEUE, 1, a.depth, &d);
  }
  if (m.fmisc2 > 0) m.fmisc2 -= 1;
  return true;
}

// r the step; misc5 (data7) the seed; (tx, ty, tz) the end, placed around
// the first vehicle on the first frame. A new seed every other pair of frames.
MOBJ_BEHAVIOUR(mobj_trovak_lightning_old_2) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const trovak_t& v = s_trovak[0];
  u32 seed = (u32)m.misc5;
  if (m.state == 1) {
    m.state = 2;
    const f32 u = ss_lcg_random01(&seed), w = ss_lcg_random01(&seed);
    m.tx = v.x - 1000 + 2000 * u, m.ty = v.y - 1000 + 2000 * w, m.tz = v.z;
  }
  if ((s_game.frame / 2) % 2 == 0) m.misc5 = game_rand();
  const f32 u = ss_lcg_random01(&seed), w = ss_lcg_random01(&seed);
  const ss_point3_t start = {v.x - 40 + 80 * u, v.y, v.z - 120 * w};
  const ss_point3_t end = {m.tx, m.ty, m.tz};
  const f32 step = m.r;
  const f32 dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
  const f32 length = sqrtf(dx * dx + dy * dy + dz * dz);
  if (!(step > 0) || !(length > 0) || !isfinite(length)) return true;
  const i32 c = mcam_active_index();
  ss_point3_t from = start;
  f32 s = 0;
  for (i32 piece = 0; s < length && piece < OLD_BOLT_PIECES; ++piece) {
    const f32 h = step * ss_lcg_random01(&seed) * 1.5f;
    const f32 t = (s + step) / length;
    ss_point3_t to = {start.x + dx * t, start.y + dy * t, start.z + dz * t};
    if (!(s + 3 * step > length)) {
      to.x += -h + 2 * h * ss_lcg_random01(&seed);
      to.y += -h + 2 * h * ss_lcg_random01(&seed);
      to.z += -h + 2 * h * ss_lcg_random01(&seed);
    }
    if (to.z > 0) to.z = -fabsf(to.z) - 10;
    const mcam_projection_t a = mcam_project(c, from.x, from.y, from.z, 0);
    const mcam_projection_t b = mcam_project(c, to.x, to.y, to.z, 0);
    const mcam_projection_t ga = mcam_project(c, from.x, from.y, -1, 0);
    const mcam_projection_t gb = mcam_project(c, to.x, to.y, -1, 0);
    const f32 width = 1 + 8 * (1 - fabsf(s - length / 2) / (length / 2));
    const i32 depth = b.depth;
    draw_line(SCREEN_QUEUE, 1, (u16)(depth - 3), a.sx, a.sy, b.sx, b.sy, width, WHITE);
    draw_line(SCREEN_QUEUE, 1, (u16)(depth - 2), a.sx, a.sy, b.sx, b.sy, 2.5f * width, OLD_HALO);
    draw_line(SCREEN_QUEUE, 1, (u16)(depth - 1), ga.sx, ga.sy, gb.sx, gb.sy, width, BLACK);
    from = to;
    s += ss_lcg_random01(&seed) * step * 3;
  }
  return true;
}
