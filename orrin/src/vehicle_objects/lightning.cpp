// Lightning: single bolts between two points (79), storms that strike inside
// a box of the world every so many frames (81), anchors that keep a bolt's
// start on a vehicle or a time crystal (80), and the one-frame arc of curved
// pieces that crackling objects spawn every frame (330).
//
// Bolt words: health its life left, misc6 (data8) its full life, r the
// segment length, fmisc2 (data5) the jaggedness, fmisc3 (data6) the start's
// scatter, misc5 (data7) the frames between re-seeds, misc7 (data9) the seed.
// Storm words: the box centre (x, y, z) and size (vx, vy, vz), health its
// life (0 endless), r, fmisc2, fmisc3 and misc5 handed to its bolts, misc7
// (data9) the bolts' life and misc8 (data10) the frames between bolts.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "state/game_state.h"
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
};

const u32 BOLT_COLOUR = 255u | (255u << 8) | (100u << 16) | (255u << 24);
const u32 WHITE = 0xFFFFFFFFu;
const u32 ARC_GLOW = 2u | (2u << 8) | (25u << 16) | (255u << 24);
const u32 FLARE_BLUE = 32u | (32u << 8) | (255u << 16) | (255u << 24);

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
