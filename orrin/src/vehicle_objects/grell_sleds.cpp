// The grell sled squadron: a formation of hover sleds (257) that flies ahead
// of the vehicles, each weaving along an idle path, and peels off up to five
// at a time along an attack path when the players come close, lobbing shots
// (311) at the leading vehicle. The squadron (258) spawns the sleds, keeps
// ahead of the leader and sends the attack waves; each sled rides its own two
// waypoint followers, which mobj_grell_sled_spawn made with it.
//
// Squadron fields: health the lifetime (counted down while positive), vx the
// row width, vy the row depth, r the sled count, tr the trigger distance D,
// vz the model scale; misc7 and misc8 the idle and attack path sets, fmisc3
// the attack speed (the sled, hit and explode models are looked up by name
// every frame: the model cache lies outside the saved state, so a record never
// keeps a cache index);
// misc3 the side of the next wave (+1 or -1), misc6 the attack period, misc5
// the live sled count, tx..tz the next formation slot.
//
// Sled fields: misc8 its squadron, tx..tz its formation offset (a sled
// without an idle path holds that place in the formation), misc2 and
// misc1 its idle and attack followers, misc5 and misc6 its firing period and
// phase, misc7 a frame counter, fmisc2 the attack start delay, misc3 the hit
// animation frame, fmisc3 the explode frame.
//
// Shot fields: start x..z, target vx..vz, fmisc2 the progress 0..1.
#include <math.h>
#include <stdint.h>

#include "game_common/fx_trunc.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  TYPE_GRELL_SLED_SHOT = 311,
  WAVE_SIZE = 5,
  SLED_IDLE = 2,
  SLED_ATTACK = 3,
  SLED_EXPLODING = 4,
  SLED_GONE = 5,
  SLED_GONE_FRAMES = 60,
  PLAYER_TYPE_BIKES = 5,
};

const u32 k_white = 0xFFFFFFFFu;
const u32 k_shot_blue = 0xFFFF0000u;  // (0, 0, 255, 255)
const f32 k_two_pi = 6.2831853f;

// The live squadron that sled `m` names; null when its slot holds anything else.
mobj_t* squadron_of(const mobj_t& m) {
  mobj_t* s = mobj_at(m.misc8);
  return s->state > 0 && s->type == MOBJ_TYPE_GRELL_SLED_WAVE ? s : nullptr;
}

// The live follower in `slot`; null when the slot holds anything else.
mobj_t* follower_at(i32 slot) {
  mobj_t* f = mobj_at(slot);
  return f->state > 0 && f->type == MOBJ_TYPE_PROCESS_WAYPOINTS ? f : nullptr;
}

// The squadron's three models, by cache index.
struct sled_models_t {
  i32 sled, hit, explode;
};
sled_models_t sled_models() {
  return {gltf_model_load("flash_bike", "Tesk/Vehicles"), gltf_model_load("monster_truck_hit", "Tesk/Vehicles"),
          gltf_model_load("monster_truck_explode", "Tesk/Vehicles")};
}

// The frames of a model, 0 for a missing one.
u32 model_frames(i32 model) {
  const gltf_model_t* entry = gltf_model_get(model);
  return entry ? entry->nframes : 0;
}

// A frame "modulo (count - 1)": a model of 1 frame or none holds frame 0.
u32 looped_frame(i64 f, u32 count) {
  if (count < 2) return 0;
  const i64 n = (i64)count - 1;
  return (u32)(((f % n) + n) % n);
}

f32 ground_distance(f32 x0, f32 y0, f32 x1, f32 y1) { return sqrtf((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0)); }

// Sends up to five idle sleds of squadron `g` into attack, in slot order.
void send_wave(i32 g) {
  mobj_t& s = s_mobj[g];
  const i32 limit = mobj_scan_limit();
  i32 sent = 0;
  for (i32 k = 0; k < limit && sent < WAVE_SIZE; ++k) {
    mobj_t& sled = s_mobj[k];
    if (sled.state != SLED_IDLE || sled.type != MOBJ_TYPE_GRELL_SLED || sled.misc8 != g) continue;
    sled.state = SLED_ATTACK;
    sled.misc5 = sled.misc5 / 15 + 1;
    sled.misc6 = sled.misc6 / 15;
    const i32 place = s.misc3 >= 0 ? WAVE_SIZE - 1 - sent : sent;
    sled.fmisc2 = -0.35f * (f32)place;
    if (mobj_t* f = follower_at(sled.misc1)) {
      f->misc5 = s.misc3;
      f->fmisc2 = 0;
      f->misc3 = 0;
      f->tx = sled.x, f->ty = sled.y, f->tz = sled.z;
    }
    ++sent;
  }
  if (sent > 0) s.misc3 = -s.misc3;
}

// The sled's explosion: the blast unless it was left behind, then its explode frames.
void sled_explode(mobj_t& m, bool blast) {
  if (blast) bullet_fire(BULLET_EXPLOSION_LARGE, 0, m.x, m.y, m.z - 100, 0, 0, 0, 1.0f, -1);
  m.state = SLED_EXPLODING;
  m.fmisc3 = 0;
}

// Vehicle k pushed 9 units away from the sled, and the sled 9 units back.
void sled_contact(mobj_t& m, trovak_t& t) {
  const f32 dx = t.x - m.x, dy = t.y - m.y;
  const f32 d = sqrtf(dx * dx + dy * dy);
  if (!(d > 0)) return;  // on top of each other: no direction to push in
  const f32 ux = dx / d * 9, uy = dy / d * 9;
  t.x += ux, t.y += uy;
  m.x -= ux, m.y -= uy;
}

// A shot from the bobbing muzzle at the leading vehicle, aimed a little wide and ahead of it.
void sled_fire(const mobj_t& m, const trovak_t& v, u32 frame, u32 count) {
  const f32 r1 = game_randf(), r2 = game_randf();
  const f32 bob = count > 0 ? sinf(k_two_pi * (f32)frame / (f32)count) : 0;
  const f32 tx = (f32)(fx_trunc(v.x) + fx_trunc((v.x - m.x) * 0.75f * (r1 - 0.5f)));
  const f32 lead = (f32)((fx_trunc(v.y) - fx_trunc(v.prev_y)) * 40);
  const f32 ty = (f32)fx_trunc(v.y + (f32)fx_trunc((v.y - m.y) * 0.25f * (r2 - 0.5f)) + lead);
  const f32 tz = (f32)(fx_trunc(v.z) - 50);
  mobj_spawn(TYPE_GRELL_SLED_SHOT, 0, m.x, m.y, m.z + 52 + 36 * bob, tx, ty, tz, v.y - v.prev_y);
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_grell_sled_wave) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc3 = 1;
    m.misc6 = 180;
    sled_models();  // its three models, loaded on its first frame (the level start has them already)
  }
  if (m.state == 2) {
    m.state = 3;
    m.tx = -m.vx / 2, m.ty = 0, m.tz = 0;
    m.misc5 = 0;
    const i32 n = m.r >= 2 ? fx_trunc(m.r) : 2;
    for (i32 k = 0; k < n; ++k) mobj_grell_sled_spawn(slot);
  }
  const ss_point3_t L = trovak_leader_pos();
  const f32 D = (f32)fx_trunc(m.tr);
  if (m.health > 0) m.health -= 1;
  if (m.health == 0 || L.y - m.y < -5 * D || m.misc5 == 0) {
    mobj_clear(slot);
    return false;
  }
  const f32 d = ground_distance(L.x, L.y, m.x, m.y);
  if (d < 2 * D) {
    m.x += (L.x - m.x) * 0.0012f;
    m.y = fminf(m.y, L.y - 0.95f * D);
  }
  if (d < D && m.misc6 > 0 && s_game.frame % (u32)m.misc6 == 0) send_wave(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_grell_sled) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  mobj_t* s = squadron_of(m);
  if (!s) {
    mobj_clear(slot);
    return false;
  }
  if (m.state == 1) {
    m.fmisc3 = 1.0f;
    m.state = SLED_IDLE;
    m.tx = m.x, m.ty = m.y, m.tz = m.z;
    m.misc5 = fx_trunc(m.vx);
    m.misc6 = fx_trunc(m.vy);
    m.misc3 = 0;
  }
  const f32 D = (f32)fx_trunc(s->tr);
  const sled_models_t models = sled_models();
  const f32 scale = 100 * s->vz;
  const gltf_vec3_t at = {m.x, m.y, m.z}, scales = {scale, scale, scale};
  const f32 size[2] = {scale, scale};

  if (m.state == SLED_IDLE || m.state == SLED_ATTACK) {
    m.fmisc2 += 0.008f;
    if (mobj_t* f = follower_at(m.state == SLED_IDLE ? m.misc2 : m.misc1)) {
      f->x = s->x + m.tx, f->y = s->y + m.ty, f->z = s->z + m.tz;
      m.x = f->tx, m.y = f->ty, m.z = f->tz;
      if (m.state == SLED_ATTACK && m.fmisc2 < 0.1f) f->fmisc2 = 0;  // staggered starts
    } else if (m.state == SLED_IDLE) {
      m.x = s->x + m.tx, m.y = s->y + m.ty, m.z = s->z + m.tz;  // no idle path: it holds its formation place
    }
    const u32 count = model_frames(models.sled);
    const u32 f = looped_frame(((i64)s_game.frame + m.misc6) / 2, count);
    const u32 hit_count = model_frames(models.hit);
    if (m.misc3 > 0 && (u32)m.misc3 > hit_count) m.misc3 = 0;  // after the hit's last frame
    if (m.misc3 <= 0) {
      gltf_model_draw_culled(1, models.sled, f, SS_EFFECT_FOG, at, scales, size, k_white);
    } else {
      gltf_model_draw_culled(1, models.hit, (u32)(m.misc3 - 1), SS_EFFECT_FOG, at, scales, size, k_white);
      if (s_game.frame % 2 == 0) m.misc3 += 1;
    }

    // Firing: every period at the sled's phase, at a leader behind it in reach.
    m.misc7 = m.misc7 < INT32_MAX ? m.misc7 + 1 : 0;
    const i32 leader = trovak_leader_index();
    const trovak_t* v = leader >= 0 ? trovak_at(leader) : nullptr;
    if (m.misc5 > 0 && m.misc7 % m.misc5 == m.misc6 && v && m.y + 100 < v->y && v->y < m.y + 2 * D &&
        fabsf(v->x - m.x) < 350) {
      sled_fire(m, *v, f, count);
    }

    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      trovak_t& t = s_trovak[k];
      if (t.active && ground_distance(t.x, t.y, m.x, m.y) < 150 && fabsf((m.z - t.z) + 60) < 80) sled_contact(m, t);
    }
    if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, m.z, 60, 48, 100, 0)) {
      bullet_fire(BULLET_EXPLOSION, 0, ss_hit_x, ss_hit_y + 10, ss_hit_z, 0, 0, 0, 4.0f, -1);
      m.health = m.health > INT32_MIN + 20 ? m.health - 20 : INT32_MIN;
      if (ss_hit_owner >= 0 && ss_hit_owner <= 5) ss_add_score(ss_hit_owner, 5);
      m.misc3 = 1;
    }
    if (m.health < 1) {
      sled_explode(m, true);
    } else if (v && v->y - m.y < -10 * D) {
      sled_explode(m, false);  // left far behind
    }
  } else if (m.state == SLED_EXPLODING) {
    const u32 count = model_frames(models.explode);
    const i32 frame = fx_trunc(m.fmisc3);
    if (frame >= 0 && (u32)frame < count) {
      gltf_model_draw_culled(1, models.explode, (u32)frame, SS_EFFECT_FOG, at, scales, size, k_white);
    }
    if (s_game.frame % 2 == 0) m.fmisc3 += 1;
    if (!(m.fmisc3 < (f32)count)) {  // past the last frame (at once without the model)
      m.misc5 = SLED_GONE_FRAMES;
      m.state = SLED_GONE;
    }
  }
  if (m.state < SLED_GONE) {
    ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -5, 75, 15, 150, 30,
                          ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
  }
  if (m.state == SLED_GONE) {
    if (m.misc5 < 0 || --m.misc5 < 0) {
      if (s->misc5 > INT32_MIN) s->misc5 -= 1;
      mobj_clear(slot);
      return false;
    }
    return true;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_grell_sled_shot) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.fmisc2 = 0;
    m.state = 2;
    m.r = 0;
  }
  if (m.fmisc2 > 1) m.fmisc2 = 1;
  const f32 t = m.fmisc2;
  const f32 px = m.x + (m.vx - m.x) * t, py = m.y + (m.vy - m.y) * t, pz = m.z + (m.vz - m.z) * t;
  const i32 circle = ss_fx_sprite(FX_CIRCLE);
  ss_draw_scaled_sprite(ss_sprite_bank, circle, 1, m.r, px, py, pz, 11.2f, 5.6f, 23.1f, 11.2f, k_shot_blue,
                        SS_EFFECT_FOG, 0, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, circle, 1, 0, px, py - 1, -4, 11.2f, 4, 23.1f, 8, ss_shadow_color,
                        SS_EFFECT_FOG, 0, 0, 0);
  const f32 dx = m.vx - m.x, dy = m.vy - m.y, dz = m.vz - m.z;
  const f32 d = sqrtf(dx * dx + dy * dy + dz * dz);
  const f32 step = (0.04f - d / 566666) * 1.25f * 0.55f;
  // A target so far away that the step is 0 or less (or no number) would never arrive.
  if (!(step > 0)) {
    mobj_clear(slot);
    return false;
  }
  m.fmisc2 += step;

  const mcam_t& cam = s_mcam[camera == 1 ? 1 : 0];
  if (m.y > cam.y - ss_draw_distance / 2 && m.y < cam.y + 80) {
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      trovak_t& v = s_trovak[k];
      if (!v.active || !(fabsf(v.x - px) < 45 && fabsf((v.y - 24) - py) < 16 && fabsf((v.z - 100) - pz) < 110)) {
        continue;
      }
      for (i32 b = 0; b < 3; ++b) {
        const f32 rx = game_randf(), ry = game_randf(), rz = game_randf();
        bullet_fire(BULLET_EXPLOSION, 0, v.x - 5 + 10 * rx, v.y - 10 - 5 * ry, v.z - 100 + 20 * rz, 0, v.vy, 0, 0.2f,
                    -1);
      }
      v.vy += ss_player_type == PLAYER_TYPE_BIKES ? 2 : 10;
      const f32 side = 10 + 20 * game_randf();
      v.vx = (game_rand() & 1) ? side : -side;
      v.jump_lock = 1;
      v.comp = 0;
      v.hit_stun = 30;
      trovak_hurt(k, 2.5f);
      mobj_clear(slot);
      return false;
    }
  }
  if (pz > -10 || py > s_mcam[0].y + 400 || m.fmisc2 > 1) {
    mobj_clear(slot);
    return false;
  }
  return true;
}
