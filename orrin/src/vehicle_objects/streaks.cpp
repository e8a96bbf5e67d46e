// Explosion streaks (222 around the boss, 223 around the object in the slot
// its health names) fly away from the object that burst, drawing a flat
// tapered quad from a lagging tail to the head, until they leave the band;
// and the muzzle flash (176), a three-frame flare at a battle motorbike's gun.
//
// Streaks: (tx, ty, tz) the tail, vr the direction of flight in the x-z
// plane, tr the head's width (the tail a tenth of it), fmisc2 (data5) the
// tail's lag divisor, color the streak's colour; the age in health (222) or
// misc3 (data2, 223). Muzzle flash: health the player, misc3 (data2) the
// flip, fmisc2 and fmisc3 (data5, data6) its width and height factors, misc5
// (data7) frames left.
#include <math.h>

#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  MOBJ_TYPE_BOSS_EXPLOSION_PARTICLE = 222,
  SCREEN_QUEUE = 4,
  STREAK_DEPTH = 100,
  STREAK_MAX_AGE = 500,
  FLASH_FRAMES = 2,
};

const u32 WHITE = 0xFFFFFFFFu;

bool bike_stage() { return ss_player_type == SS_PLAYER_VOLTRIKE; }

// The streak's far colour, toward which its own is blended from white.
void streak_far_colour(bool boss, i32* r, i32* g, i32* b) {
  if (!boss) *r = 55, *g = 255, *b = 55;
  else if (bike_stage()) *r = 255, *g = 165, *b = 0;
  else if (ss_level_index == 29) *r = 255, *g = 220, *b = 13;
  else if (ss_level_index == 31) *r = 55, *g = 220, *b = 55;
  else *r = 198, *g = 115, *b = 255;
}

void streak_setup(mobj_t& m, bool boss) {
  m.state = 2;
  m.vy = 15 + 30 * game_randf();
  const mobj_t& source = *mobj_at(boss ? ss_boss_slot : m.health);
  f32 u = m.x - source.x;
  f32 w = boss ? m.z - (source.z - 400) : m.z - source.z;
  if (bike_stage()) {
    u = m.x - source.tx;
    w = m.z - (source.z - 80);
  }
  m.vr = atan2f(w, u);
  f32 speed = 5 + 55 * game_randf();
  if (bike_stage()) speed *= 2;
  m.vx = speed * cosf(m.vr);
  m.vz = speed * sinf(m.vr);
  m.tr = 10 + 30 * game_randf();
  m.fmisc2 = 10 + 20 * game_randf();
  m.tx = m.x, m.ty = m.y, m.tz = m.z;
  if (boss) m.health = 0;
  else m.misc3 = 0;
  i32 r, g, b;
  streak_far_colour(boss, &r, &g, &b);
  m.color = ss_lerp_rgba(game_randf(), 255, 255, 255, 255, r, g, b, 255);
}

vertex2d_t corner(const mcam_projection_t& p, f32 angle, f32 width, f32 u, f32 v, u32 colour) {
  vertex2d_t c;
  c.x = p.sx + cosf(angle) * p.scale * width;
  c.y = p.sy + sinf(angle) * p.scale * width;
  c.z = 0;
  c.u = u, c.v = v;
  c.colour = colour;
  return c;
}

void streak(i32 slot, bool boss) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) streak_setup(m, boss);
  m.x += m.vx, m.y += m.vy, m.z += m.vz;
  // A divisor below 1 (a damaged record) would throw the tail past the head: it holds the head.
  const f32 lag = m.fmisc2 >= 1 ? m.fmisc2 : 1;
  m.tx += (m.x - m.tx) / lag;
  m.ty += (m.y - m.ty) / lag;
  m.tz += (m.z - m.tz) / lag;
  const i32 act = mcam_active_index();
  const f32 drop = boss ? 0 : 40;
  const mcam_projection_t tail = mcam_project(act, m.tx, m.ty, m.tz + drop, 0);
  const mcam_projection_t head = mcam_project(act, m.x, m.y, m.z + drop, 0);
  const f32 cy = s_mcam[act].y;
  if (m.y < cy) {
    const vertex2d_t quad[4] = {corner(head, m.vr - 1.57f, m.tr, 0, 1, m.color),
                                corner(tail, m.vr - 1.57f, 0.1f * m.tr, 1, 1, m.color),
                                corner(tail, m.vr + 1.57f, 0.1f * m.tr, 1, 0, m.color),
                                corner(head, m.vr + 1.57f, m.tr, 0, 0, m.color)};
    draw_quad_corners(SCREEN_QUEUE, 1, STREAK_DEPTH, quad, 4, m.color);
  }
  i32& age = boss ? m.health : m.misc3;
  const bool gone = m.y > cy + 800 || m.y < cy - ss_draw_distance || m.z > 500 || m.z < -4000 || age > STREAK_MAX_AGE;
  age += 1;
  if (gone) mobj_clear(slot);
  else mobj_move_to_lower_slot(slot);
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_boss_explosion_particle) {
  (void)camera, (void)difficulty, (void)player_scale;
  streak(slot, true);
  return true;
}

MOBJ_BEHAVIOUR(mobj_crystal_explosion_particle) {
  (void)camera, (void)difficulty, (void)player_scale;
  streak(slot, false);
  return true;
}

MOBJ_BEHAVIOUR(mobj_muzzle_flash) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = FLASH_FRAMES;
    m.fmisc2 = 1.5f + 0.5f * game_randf();
    m.fmisc3 = 1.5f + 0.5f * game_randf();
  }
  const i32 k = m.health;
  const trovak_t& bike = *trovak_player_at(k);
  const trovak_t& companion = *trovak_at(k + 6);
  const f32 steer = k >= 0 && k < 6 ? ss_bike_steer[k] : 0;
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "voltrikes/zflare"), 1, m.r,
                        bike.x + steer / 1.5f, bike.y - 14 + bike.fmisc1 - 2 * bike.vy - 3,
                        bike.z - 42 + companion.y_offset, 24 * m.fmisc2, 24 * m.fmisc3, 48 * m.fmisc2,
                        48 * m.fmisc3, WHITE, SS_EFFECT_FOG, m.misc3 != 0, 0, 0);
  if (m.misc5 < 1) mobj_clear(slot);
  else m.misc5 -= 1;
  return true;
}
