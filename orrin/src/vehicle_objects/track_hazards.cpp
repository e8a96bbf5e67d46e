// Small hazards and a trigger along the vehicle stages: the homing mine (0)
// that pops out of the ground, patrols across the track, arms as vehicles
// come near and homes in on them; the skimmer (184), a glowing ball that
// drifts towards the vehicles trailing fire; the spokes (183), a turning star
// of blob arms that throws fire; the zapper (196), a swinging bar; and the
// transformation trigger (194).
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order: the mine's data2 (misc3) patrol direction,
// data5 (fmisc2) homing frames, data6 (fmisc3) arming delay and data9 (misc7)
// pop-up frame; the skimmer's data5 (fmisc2) rest height. On a vehicle, mj is
// its vertical speed and vz its hold timer.
#include <math.h>

#include "players/players.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  VEHICLE_PLAYERS = 6,
  MINE_DAMAGE = 25,
  MINE_GRACE = 50,
  MINE_HOMING_FRAMES = 120,
  MINE_LAST_POPUP = 19,
  SPOKE_ARMS = 8,
  SPOKE_BLOBS = 24,
};

const u32 WHITE = 0xFFFFFFFFu;

f32 rf() { return game_randf(); }
i32 rn(i32 m) { return game_rand() % m; }

void score_hitter(i32 points) {
  if (ss_hit_owner >= 0) ss_add_score(ss_hit_owner, points);
}

bool passed(const mobj_t& m) { return m.y > s_mcam[0].y + 400; }

void mine_explodes(const mobj_t& m) {
  bullet_fire(BULLET_EXPLOSION_LARGE, 0, m.x, m.y, -110, 0, 0, 0, 1.4f, -1);
  mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x, m.y, m.z, 48, 0.97f, 0.58f, 0);
  mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 0, m.x, m.y, m.z, 0, 0, 0, 0);
}

// The mine meets vehicle k: a push away, the hurt, and grace or, with no health left, its end.
void mine_contact(const mobj_t& m, i32 k) {
  trovak_t& t = s_trovak[k];
  const f32 a = atan2f(t.y - m.y, t.x - m.x);
  t.vy += 0.25f * sinf(a);
  t.vx += 0.25f * cosf(a);
  mine_explodes(m);
  trovak_hurt(k, MINE_DAMAGE);
  if (player_get_health(k) > 0) {
    if (t.inv < MINE_GRACE) t.inv = MINE_GRACE;
    return;
  }
  for (i32 e = 0; e < 8; ++e) {
    const f32 x = rf(), y = rf(), z = rf(), size = rf();
    bullet_fire(BULLET_EXPLOSION_LARGE, 0, t.x - 20 + 40 * x, t.y + 40 * y, t.z - 20 + 40 * z, 0, 0, 0,
                0.8f + 0.8f * size, -1);
  }
  trovak_destroy(k);
}

void mine_draw(mobj_t& m) {
  if (m.misc7 < 0 || m.misc7 > MINE_LAST_POPUP) m.misc7 = 0;  // a damaged frame starts the pop-up again
  if (s_game.frame % 2 == 0 && m.misc7 < MINE_LAST_POPUP && trovak_leader_pos().y - m.y < 800) m.misc7 += 1;
  const i32 bank = ss_sprite_bank;
  ss_draw_scaled_sprite(bank, ss_bank_sprite("Tesk/Mine/mine_popup/mine_popup_0001", m.misc7), 1, 0, m.x, m.y,
                        m.z + 30, 265, 265, 530, 530, WHITE, 12, 0, 0, 0);
  ss_draw_scaled_sprite(bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y, -5, 75, 7, 150, 8, ss_shadow_color,
                        SS_EFFECT_FOG, 0, 0, 0);
}

}  // namespace

// 0: the homing mine.
MOBJ_BEHAVIOUR(mobj_trovak_spiked_mine) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.vr = 128;
    m.fmisc2 = 0;
    m.fmisc3 = 20;
    m.misc3 = game_rand() % 2;
  }
  bool touched = false, shot_down = false, aimed = false;
  for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
    const trovak_t& t = s_trovak[k];
    if (!t.active) continue;
    const f32 h = t.z + t.mj + t.vz;
    const f32 d = hypotf(t.x - m.x, t.y - m.y);
    if (d < 70 && fabsf((h - 40) - m.z) < 90) {
      mine_contact(m, k);  // every vehicle it touches this frame, not the first alone
      touched = true;
    }
    if (d < 600 && m.fmisc2 < (f32)MINE_HOMING_FRAMES && m.r == 0) {
      if (m.fmisc3 > 0) {
        m.fmisc3 -= 1;  // each vehicle in range counts the arming delay down
      } else {
        m.tx = t.x;
        if (m.y < t.y + 80) m.ty = t.y;
        m.tz = h - 120;
        m.fmisc2 += 1;
        aimed = true;
      }
    }
  }
  if (!touched) {
    if (m.fmisc2 <= 0) {
      if (m.r == 0) {
        if (m.misc3 == 0) {
          m.x -= 2;
          if (m.x < ss_xlimit_min) m.misc3 = 1;
        } else {
          m.x += 2;
          if (m.x > ss_xlimit_max) m.misc3 = 0;
        }
      }
    } else if (m.vr != 0) {
      m.x += (m.tx - m.x) / m.vr;
      m.y += (m.ty - m.y) / m.vr;
      m.z += (m.tz - m.z) / m.vr;
      if (aimed && m.vr > 16) m.vr *= 0.975f;  // the chase speeds up
    }
    if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, -110, 60, 32, 64, 0)) {
      m.health = (i32)((u32)m.health - 1u);
      if (ss_hit_damage == 1) {
        m.health = (i32)((u32)m.health - 2u);
        score_hitter(25);
      }
      if (m.health < 0) {
        score_hitter(125);
        shot_down = true;
      } else {
        score_hitter(25);
        bullet_fire(BULLET_EXPLOSION, 0, m.x, m.y + 12, -90, 0, 0, 0, 1, -1);
      }
    }
  }
  if (!touched && !shot_down && mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y - 20, -110, 60, 64, 64, 0)) {
    bullet_fire(BULLET_EXPLOSION_LARGE, 0, ss_hit_x, ss_hit_y + 10, ss_hit_z, 0, 0, 0, 1, -1);
    mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x, m.y, m.z, 48, 0.97f, 0.58f, 0);
    mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 0, m.x, m.y, m.z, 0, 0, 0, 0);
    bullets_release_target(slot);
    score_hitter(15);
    mobj_clear(slot);
    return false;
  }
  if (touched || shot_down) {
    if (shot_down) mine_explodes(m);  // a touch has set its explosion off already
    mobj_clear(slot);
    return false;
  }
  mine_draw(m);
  return true;
}

// 184: the skimmer.
MOBJ_BEHAVIOUR(mobj_trovak_skimmer) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1 && trovak_front_pos().y < m.y + m.r) {
    m.state = 2;
    m.fmisc2 = m.z;
    if (m.tz != 0) m.z = m.tz;
  }
  if (m.state == 2) {
    const i32 bank = ss_sprite_bank, circle = ss_fx_sprite(FX_CIRCLE);
    ss_draw_scaled_sprite(bank, circle, 1, 0, m.x, m.y, m.z, 83.125f, 82.5f, 166.25f, 165, WHITE, SS_EFFECT_FOG, 0, 0,
                          0);
    ss_draw_scaled_sprite(bank, circle, 1, 0, m.x, m.y - 1, m.z, 82.5f, 4, 166.25f, 8, ss_shadow_color,
                          SS_EFFECT_FOG, 0, 0, 0);
    if ((s_game.frame + (u32)slot) % 3 == 0) {
      const f32 f = fmaxf(1 - fabsf(m.z) / 500, 0);
      const f32 x = m.x - 110 + (f32)rn(220), y = m.y - 32 - (f32)rn(16), z = 5 - (f32)rn(90);
      bullet_fire(BULLET_DUST, 0, x, y, z, 0, 0, 0, 0.35f * f, -1);
    }
    m.x += m.vx, m.y += m.vy, m.z += m.vz;
    m.vx *= 0.98f, m.vy *= 0.98f, m.vz *= 0.98f;
    m.z += (m.fmisc2 - m.z) / 24;
    if (m.vx < 2) m.vy = fminf(m.vy + 0.4f, 10);
    if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 90, 90, 64, 0)) {
      for (i32 s = 0; s < 3; ++s) {
        const f32 a = rf(), b = rf();
        bullet_fire(BULLET_EXPLOSION, 0, m.x - 20 + 40 * a, m.y + 12, m.z - 20 + 40 * b, 0, 0, 0, 1, -1);
      }
      m.health = (i32)((u32)m.health - 1u);
      m.vy -= 24;  // knocked away
      if (m.health < 0) {
        bullet_fire(BULLET_EXPLOSION_LARGE, 0, m.x, m.y + 12, m.z, 0, 0, 0, 0.5f, -1);
        score_hitter(125);
        mobj_clear(slot);
        return false;
      }
    }
  }
  if (passed(m)) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

// 183: the spokes, eight arms of blobs turning about (x, y).
MOBJ_BEHAVIOUR(mobj_trovak_spokes) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.vz = 1;
    m.vr = m.vx > 0 ? 1.0f : -1.0f;
  }
  const i32 bank = ss_sprite_bank, circle = ss_fx_sprite(FX_CIRCLE);
  const f32 f = (f32)s_game.frame;
  const bool fire_frame = s_game.frame % 3 == 0;
  for (i32 j = 0; j < SPOKE_ARMS; ++j) {
    const f32 phi = (f32)j * 0.785f;
    const bool wavy = j % 2 == 0;
    f32 px = 0, py = 0, pz = 0;
    for (i32 q = 0; q < SPOKE_BLOBS; ++q) {
      const f32 t = (f32)q / (f32)SPOKE_BLOBS;
      const f32 step = wavy ? 6.25f * (1 - t) : 30.9375f;
      const f32 w = wavy ? t * (350 * cosf(6.28f * phi + f / 40) - 1000) : 0;
      const f32 s = wavy ? 500 * t * sinf((f32)q / 4 + f / 60 + 357 * (f32)slot + (f32)j / 2) : 0;
      const f32 a = phi + m.r - ((f32)q / 20) * m.vr;
      const f32 x = m.x + 1.8f * (f32)q * step * cosf(a) + s, y = m.y + (f32)q * step * sinf(a), z = m.z + w;
      u32 colour = WHITE;
      if (wavy) {
        const i32 g = (i32)((f32)slot + (f32)q + phi);
        colour = ss_rgb(55, (u8)(255 - (2 * g) % 155), 55);
      }
      const f32 bw = 166.25f * (1 - t), bh = 165 * (1 - t);
      ss_draw_scaled_sprite(bank, circle, 1, 0, x, y, z, bw / 2, bh / 2, bw, bh, colour, SS_EFFECT_FOG, 0, 0, 0);
      if (wavy && q > 0)
        ss_draw_scaled_sprite(bank, circle, 1, 0, (x + px) / 2, (y + py) / 2, (z + pz) / 2, bw / 2, bh / 2, bw, bh,
                              colour, SS_EFFECT_FOG, 0, 0, 0);
      if (!wavy && q % 4 == 0 && fire_frame && game_rand() % 3 == 0) {
        const f32 bx = x - 110 + (f32)rn(220), by = y - 90 + (f32)rn(180) - 48, bz = m.z - 45 + (f32)rn(90) + 30;
        bullet_fire(BULLET_DUST, 0, bx, by, bz, 0, 0, 0, 0.15f + 0.2f * rf(), -1);
      }
      px = x, py = y, pz = z;
    }
  }
  m.r += m.vx;
  if (passed(m)) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

// 196: the zapper, a white bar swinging from side to side.
MOBJ_BEHAVIOUR(mobj_trovak_zapper) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_BLANK), 1, 0, m.x + m.vx * cosf(m.r), m.y, m.z, 82.5f, 1000,
                        166.25f, 1000, WHITE, SS_EFFECT_FOG, 0, 0, 0);
  m.r += m.vy;
  if (passed(m)) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

// 194: starts the mode's transformation video once and ends.
MOBJ_BEHAVIOUR(mobj_trovak_xform) {
  (void)camera, (void)difficulty, (void)player_scale;
  ss_video_pending = 1;
  mobj_clear(slot);
  return false;
}
