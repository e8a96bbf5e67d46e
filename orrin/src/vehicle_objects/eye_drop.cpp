// The eye boss's drop bomb (49): a small eye that appears high above the
// track at a place across it away from the other bombs, hangs there for 100
// frames while a blinking reticule marks the ground below, then falls,
// keeping pace with the leading vehicle, and bursts on the ground or on the
// vehicles it touches.
#include <math.h>

#include "players/players.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/eye_fight.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  DROP_FIRST = 1,
  DROP_HANGING = 2,
  DROP_FALLING = 3,
  DROP_HANG_FRAMES = 100,
  DROP_PLACE_TRIES = 8,
};

const f32 DROP_START_Z = -900;
const f32 DROP_SPREAD = 160;
const u32 WHITE = 0xFFFFFFFFu;
const u32 RETICULE_COLOUR = 255u | 200u << 8 | 0u << 16 | 255u << 24;

bool another_drop_near(i32 slot, f32 x) {
  const i32 limit = mobj_scan_limit();
  for (i32 i = 0; i < limit; ++i) {
    const mobj_t& o = s_mobj[i];
    if (i != slot && o.state > 0 && o.type == MOBJ_TYPE_BOSS_EYE_DROP && fabsf(o.x - x) < DROP_SPREAD) return true;
  }
  return false;
}

void place(mobj_t& m, i32 slot) {
  for (i32 k = 0; k < DROP_PLACE_TRIES; ++k) {
    m.x = ss_xlimit_min + game_randf() * (ss_xlimit_max - ss_xlimit_min);
    if (!another_drop_near(slot, m.x)) break;
  }
  m.z = DROP_START_Z;
  m.vz = 0;
  m.misc4 = DROP_HANG_FRAMES;  // data3: hang frames left
}

void reticule(const mobj_t& m) {
  if (!(m.z > -899) && (s_game.frame / 3) % 2 != 0) return;  // it blinks while the bomb hangs
  const mcam_projection_t p = mcam_project(ss_active_cam_index, m.x, m.y - 1, -16, 0);
  f32 f = fabsf((fabsf(m.z) - (f32)m.misc4) / 800);
  f = f < 0.5f ? 0.5f : f > 1 ? 1 : f;
  ss_draw_screen_sprite_ex(4, ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "reticule"), SS_EFFECT_PLAIN,
                           (u16)p.depth, p.sx, p.sy + 13, 17, 12, p.angle, 1.5f * f, 1.5f * f, 0, 0,
                           RETICULE_COLOUR);
}

// A vehicle the bomb touches: thrown back and aside, an explosion at it, hurt unless its grace holds.
void strike(const mobj_t& m, i32 k) {
  trovak_t& t = s_trovak[k];
  const f32 a = atan2f(t.y - m.y, t.x - m.x);
  t.vy = fabsf(12 * sinf(a));
  t.vx = 22 * cosf(a);
  t.vx += t.vx > 0 ? 18.0f : -18.0f;
  bullet_fire(BULLET_EXPLOSION_LARGE, ss_random_quarter_turn(), t.x, t.y - 32, t.z + t.mj + t.vz - 60, 0, 0, 0, 0.6f,
              -1);
  if (t.inv == 0) trovak_hurt(k, 50);
  eye_after_strike(k);
  eye_spark(BULLET_EXPLOSION_LARGE, m.x, m.y + 12, -90, 0, 1);
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_boss_eye_drop) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == DROP_FIRST) {
    m.state = DROP_HANGING;
    place(m, slot);
  } else if (m.state == DROP_HANGING) {
    m.misc4 = eye_add(m.misc4, -1);
    if (m.misc4 < 1) m.state = DROP_FALLING;
  } else if (m.state == DROP_FALLING) {
    m.vz += 0.75f;
  }
  m.y = trovak_leader_pos().y;
  m.z += m.vz;

  const f32 k = 0.75f * (1.25f + 0.1f * cosf(m.vr));
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "bosses/blinkor/boss_blinkor_04"), 1, 0, m.x,
                        m.y, m.z, 66 * k, 66 * k, 133 * k, 132 * k, WHITE, SS_EFFECT_FOG, 0, 0, 0);
  reticule(m);
  if (m.z >= -500) eye_small_shadow(m.x, m.y, 4.65f * 0.75f);

  bool hit = false;
  for (i32 v = 0; v < TROVAK_SLOTS; ++v) {
    const trovak_t& t = s_trovak[v];
    if (!t.active || !(fabsf(t.x - m.x) < 120 && fabsf(t.y - m.y) < 120 && fabsf(t.z - m.z) < 120)) continue;
    strike(m, v);
    hit = true;
  }

  // A position that is no number (a damaged saved state) ends the bomb as well.
  if (!(m.y <= s_mcam[mcam_active_index()].y + 40)) {
    mobj_clear(slot);
  } else if (m.z > -110 || hit || !(m.z == m.z)) {
    bullet_fire(BULLET_EXPLOSION_LARGE, 0, m.x, m.y - 80, -40, 0, 0, 0, 1, -1);
    mobj_clear(slot);
  }
  return true;
}
