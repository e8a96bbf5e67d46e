// Enemy projectiles that are objects of their own: the monster trucks' shot
// (186), the flyers' red shot (187) and its trails (188, 189), the beetles'
// blue shot (190), the flyers' missile (191) and the brannoc fireball (192)
// with its trail (193). Each flies in a straight line from its start (x, y, z)
// to the target point (vx, vy, vz) the firing object chose, strikes the
// vehicles it meets, and ends on the ground, behind the camera or at its
// target.
//
// A shot's progress from start to target per frame shrinks with the shot's
// length; a shot so long that its step is 0 or less never arrives and ends
// once the camera has passed it. A shot fired from more than half the draw
// distance ahead of the call's camera cannot strike anything until the camera
// has come within that range of its start point.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order: data5 (fmisc2) the progress 0..1, data6
// (fmisc3) a trail's fade, data7 (misc5) the fireball's shot-proof frames and
// the brannoc trail's brightness.
#include <math.h>

#include "math/math_routines.h"
#include "sound/sound.h"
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
  BUMP_FRAMES = 30,
  FIREBALL_SHOT_PROOF = 5,
  BRANNOC_TRAIL_LAST = 9,
};

const u32 WHITE = 0xFFFFFFFFu;

f32 rf() { return game_randf(); }

struct point_t {
  f32 x, y, z;
};

point_t shot_point(const mobj_t& m, f32 t) {
  return {ss_lerp(m.x, m.vx, t), ss_lerp(m.y, m.vy, t), ss_lerp(m.z, m.vz, t)};
}

// The progress a frame adds: long shots fly more slowly per frame.
f32 shot_step(const mobj_t& m, f32 factor) {
  const vec3 a = {m.x, m.y, m.z}, b = {m.vx, m.vy, m.vz};
  return (0.03f - math_distance_3d(&a, &b) / 566666.0f) * factor;
}

f32 type_factor(i32 type) {
  switch (type) {
    case MOBJ_TYPE_TURRET_BULLET_2: return 0.75f * 0.9f;
    case MOBJ_TYPE_TROVAK_GRELL_MISSILE: return 0.65f * 0.35f;
    case MOBJ_TYPE_BRANNOC_BULLET: return 0.65f * 1.25f;
    default: return 0.65f * 0.75f;
  }
}

// Whether the shot may strike: its start lies in the near half of the call's camera's view.
bool may_strike(const mobj_t& m, i32 camera) {
  const mcam_t& c = s_mcam[camera == 1 ? 1 : 0];
  return m.y > c.y - ss_draw_distance / 2 && m.y < c.y + 80;
}

// The usual contact box of the shots against vehicle k.
bool near_box(const trovak_t& k, const point_t& p) {
  return fabsf(k.x - p.x) < 75 && fabsf((k.y - 30) - p.y) < 20 && fabsf((k.z - 100) - p.z) < 110;
}

bool blue_box(const trovak_t& k, const point_t& p) {
  return fabsf(k.x - p.x) < 120 && fabsf((k.y - 30) - p.y) < 96 && fabsf(k.z - p.z) < 120;
}

void knock(trovak_t& k) {
  k.jump_lock = 1;
  k.comp = 0;
  k.hit_stun = BUMP_FRAMES;
}

// Side speed base + spread x r, negated when a fresh draw is even.
void side_throw(trovak_t& k, f32 base, f32 spread) {
  k.vx = base + spread * rf();
  if (game_rand() % 2 == 0) k.vx = -k.vx;
}

void struck_burst(const trovak_t& k, i32 type, i32 count, f32 vy, bool vz_random) {
  for (i32 e = 0; e < count; ++e) {
    const f32 a = rf(), b = rf(), c = rf();
    const f32 vz = vz_random ? 20 * rf() : 0;
    const f32 size = 0.8f + 0.8f * rf();
    bullet_fire(type, 0, k.x - 20 + 40 * a, k.y - 20 - 10 * b, k.z - 100 + 40 * c, 0, vy, vz, size, -1);
  }
}

// What a shot of `type` does to vehicle k it met.
void strike(i32 type, i32 slot, i32 k) {
  trovak_t& t = s_trovak[k];
  switch (type) {
    case MOBJ_TYPE_TURRET_BULLET:
      struck_burst(t, BULLET_EXPLOSION_LARGE, 3, 0, false);
      t.vy += 2;
      side_throw(t, 10, 20);
      knock(t);
      trovak_hurt(k, 10);
      break;
    case MOBJ_TYPE_TURRET_BULLET_2:
      struck_burst(t, BULLET_EXPLOSION, 1, t.vy, true);
      t.vy += 2;
      side_throw(t, 2, 2);
      knock(t);
      trovak_hurt(k, 10);
      break;
    case MOBJ_TYPE_TURRET_BULLET_3:
      struck_burst(t, BULLET_EXPLOSION, 2, t.vy, true);
      t.vy += 2;
      side_throw(t, 2, 2);
      trovak_spawn_hit(k, 10.0f, t.x < s_mobj[slot].x ? -2.0f : 2.0f, 0);
      break;
    case MOBJ_TYPE_TROVAK_GRELL_MISSILE:
      struck_burst(t, BULLET_EXPLOSION_LARGE, 3, t.vy, false);
      t.vy += ss_player_type == SS_PLAYER_VOLTRIKE ? 2 : 4;
      side_throw(t, 10, 20);
      knock(t);
      trovak_hurt(k, 10);
      break;
    default:  // the brannoc fireball
      struck_burst(t, BULLET_EXPLOSION_LARGE, 3, t.vy, false);
      t.vy += 20;
      t.vx = -10 + 20 * rf();
      knock(t);
      trovak_hurt(k, 10);
      break;
  }
}

bool meets(i32 type, const trovak_t& t, const point_t& p) {
  if (!t.active) return false;
  if (type == MOBJ_TYPE_TURRET_BULLET_3) return t.inv == 0 && t.respawn == 0 && blue_box(t, p);
  if (type == MOBJ_TYPE_TURRET_BULLET_2 && t.inv != 0) return false;
  return near_box(t, p);
}

void draw_shot(i32 slot, const mobj_t& m, const point_t& p) {
  const i32 bank = ss_sprite_bank;
  const f32 f = (f32)s_game.frame;
  f32 shadow = 91;
  switch (m.type) {
    case MOBJ_TYPE_TURRET_BULLET: {
      const f32 c = 1 + 0.25f * cosf(((f32)slot + f) / 5), s = 1 + 0.25f * sinf(((f32)slot + f) / 5);
      ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "vfx/turret_shot_1"), 1, m.r, p.x, p.y, p.z, 42.9f * c,
                            42.9f * s, 86.45f * c, 85.8f * s, WHITE, SS_EFFECT_PLAIN, 0, 0, 0);
      shadow = 86.45f;
      break;
    }
    case MOBJ_TYPE_TURRET_BULLET_2: {
      const i32 circle = ss_fx_sprite(FX_CIRCLE);
      ss_draw_scaled_sprite(bank, circle, 1, m.r, p.x, p.y, p.z, 16.5f, 16.5f, 33.25f, 33, ss_rgb(255, 155, 155),
                            SS_EFFECT_PLAIN, 0, 0, 0);
      ss_draw_scaled_sprite(bank, circle, 1, m.r, p.x, p.y, p.z, 5.5f, 5.5f, 11.08f, 11, WHITE, SS_EFFECT_PLAIN, 0, 0,
                            -1);
      shadow = 133;
      break;
    }
    case MOBJ_TYPE_TURRET_BULLET_3: {
      ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "vfx/turret_shot_2"), 1, m.r, p.x, p.y, p.z, 45.5f, 45.5f,
                            91, 91, WHITE, SS_EFFECT_FOG, 0, 0, 0);
      const f32 c = 1 + 0.5f * cosf(((f32)slot + f) / 2);
      mobj_spawn_sprite_trail(20, bank, ss_bank_sprite("vfx/turret_shot_2", 1), 1, m.r, p.x, p.y - 8, p.z, 45.5f * c,
                              45.5f * c, 91 * c, 91 * c, ss_rgb(55, 192, 224), SS_EFFECT_PLAIN, 0, 0, 0, 0);
      break;
    }
    case MOBJ_TYPE_TROVAK_GRELL_MISSILE:
      ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "vfx/pmissile"), 1, m.r, p.x, p.y, p.z, 45.5f, 45.5f, 91, 91,
                            WHITE, SS_EFFECT_FOG, 0, 0, 0);
      for (i32 puff = 0; puff < 2; ++puff) {
        const f32 a = rf(), b = rf(), c = rf();
        bullet_fire(BULLET_FIRE_YELLOW, 0, p.x - 10 + 20 * a, p.y - 1 - 10 * (f32)puff, p.z - 10 + 20 * b, 0, 0, 0,
                    (0.12f + 0.12f * c) * 0.7f, -1);
      }
      break;
    default:
      ss_draw_scaled_sprite(bank, ss_bank_sprite("bosses/brannoc/brannoc_fireball_01", (i32)((s_game.frame / 3) % 6)),
                            1, m.r, p.x, p.y, p.z, 153, 132, 306, 264, WHITE, 12, 0, 0, -10);
      shadow = 153;
      break;
  }
  mobj_draw_shadow(p.x, p.y - 1, shadow, 8);
}

// The missile is shot down: an explosion and a ring of fire where it was.
bool missile_shot_down(const point_t& p) {
  if (!mobj_hit_by_bullets(OBJ_FILTER_SHOT, p.x, p.y, p.z, 105, 105, 64, 0)) return false;
  const f32 a = rf(), b = rf();
  bullet_fire(BULLET_EXPLOSION_LARGE, 0, p.x - 20 + 40 * a, p.y + 12, p.z - 20 + 40 * b, 0, 0, 0, 0.175f, -1);
  mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 1, p.x, p.y, p.z, 24, 0.8f, 1.1f, 0);
  return true;
}

// The fireball is shot: explosions, two rings, 200 points and a split into two fireballs.
bool fireball_shot(mobj_t& m, const point_t& p) {
  if (p.z > -10) return false;
  if (m.misc5 > 0) {
    m.misc5 -= 1;
    return false;
  }
  if (!mobj_hit_by_bullets(OBJ_FILTER_SHOT, p.x, p.y, p.z, 99, 40, 99, 0)) return false;
  for (i32 e = 0; e < 3; ++e) {
    const f32 a = rf(), b = rf(), c = rf();
    bullet_fire(BULLET_EXPLOSION_LARGE, 0, p.x - 20 + 40 * a, p.y + 30 + 30 * b, p.z, 0, 0, 0, 0.4f + 0.4f * c, -1);
  }
  mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, p.x, p.y, p.z, 0, 0, 0, -1);
  const i32 ring = mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, p.x, p.y, p.z, 0, 0, 0, -1);
  if (ring >= 0) {
    mobj_t& g = s_mobj[ring];
    g.state = 2;
    g.vr = 160;
    g.vy = s_mcam[mcam_active_index()].y - m.y;
    g.misc5 = 255;
  }
  if (ss_hit_owner >= 0) ss_add_score(ss_hit_owner, 200);
  const f32 step = s_trovak[0].y - s_trovak[0].prev_y;
  for (i32 side = -1; side <= 1; side += 2)
    mobj_spawn(MOBJ_TYPE_BRANNOC_BULLET, 0, p.x, p.y, p.z, m.vx + 800.0f * (f32)side, m.vy, m.vz, step);
  return true;
}

void fireball_lands(const point_t& p) {
  bullet_fire(BULLET_EXPLOSION_LARGE, 0, p.x, p.y + 2, p.z, 0, 0, 0, 0.75f, -1);
  mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, p.x, p.y, p.z - 40, 32, 0.95f, 0.58f, 0);
  mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 0, p.x, p.y, p.z - 80, 0, 0, 0, 0);
}

}  // namespace

// Types 186, 187, 190, 191 and 192.
MOBJ_BEHAVIOUR(mobj_turret_shot) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 type = m.type;
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = 0;
    m.r = rf();
    if (type == MOBJ_TYPE_BRANNOC_BULLET) {
      sound_play_by_name("sfx_scaler_fireball_shoot", nullptr);
      m.misc5 = FIREBALL_SHOT_PROOF;
    }
  }
  if (m.fmisc2 > 1) m.fmisc2 = 1;
  const f32 step = shot_step(m, type_factor(type));
  const point_t p = shot_point(m, m.fmisc2);
  if (type == MOBJ_TYPE_TURRET_BULLET_3) m.r += 0.15f;
  draw_shot(slot, m, p);
  if (type == MOBJ_TYPE_TURRET_BULLET_2) {
    mobj_spawn(MOBJ_TYPE_TURRET_BULLET_2_TRAIL, 0, p.x, p.y, p.z, 0, 0, 0, 0);
    const point_t back = shot_point(m, m.fmisc2 - step / 2);
    mobj_spawn(MOBJ_TYPE_TURRET_BULLET_2_TRAIL, 0, back.x, back.y, back.z, 0, 0, 0, m.r);
  }
  if (type == MOBJ_TYPE_BRANNOC_BULLET && s_game.frame % 3 == 0)
    mobj_spawn(MOBJ_TYPE_BRANNOC_BULLET_TRAIL, 0, p.x - 16, p.y, p.z - 22, 0, 0, 0, 6.28f * rf());
  m.fmisc2 += step;

  bool spent = false;
  if (may_strike(m, camera)) {
    for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
      if (!meets(type, s_trovak[k], p)) continue;
      strike(type, slot, k);
      spent = true;
    }
  }
  if (!spent && type == MOBJ_TYPE_TROVAK_GRELL_MISSILE) spent = missile_shot_down(p);
  if (!spent && type == MOBJ_TYPE_BRANNOC_BULLET) spent = fireball_shot(m, p);

  const bool grounded = type == MOBJ_TYPE_TURRET_BULLET_2 ? p.z > -1 : p.z > -10;
  if (grounded && type == MOBJ_TYPE_TURRET_BULLET_2)
    bullet_fire(BULLET_COLUMN_DUST, 0, p.x, p.y + 8, 0, 0, 0, 4 + 5 * rf(), 2, 0);
  if (grounded && type == MOBJ_TYPE_BRANNOC_BULLET) fireball_lands(p);
  if (spent || grounded || p.y > s_mcam[0].y + 400 || m.fmisc2 > 1) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

// Types 188 and 189: a glow that shrinks and fades where it was left.
MOBJ_BEHAVIOUR(mobj_turret_shot_trail) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = m.fmisc3 = 1;
  }
  const i32 bank = ss_sprite_bank;
  if (m.type == MOBJ_TYPE_TURRET_BULLET_2_TRAIL) {
    const f32 g = 1.5f * m.fmisc2;
    const f32 q = fminf(fmaxf((2 - m.fmisc3) * 205, 0), 255);
    const u32 colour = ss_rgb((u8)(255 - q / 4), (u8)(255 - q), (u8)(255 - q));
    const i32 circle = ss_fx_sprite(FX_CIRCLE);
    ss_draw_scaled_sprite(bank, circle, 1, m.r, m.x, m.y, m.z, 16.5f * g, 16.5f * g, 33.25f * g, 33 * g, colour,
                          SS_EFFECT_PLAIN, 0, 0, 10);
    ss_draw_scaled_sprite(bank, circle, 1, m.r, m.x, m.y, m.z, 5.5f * g, 5.5f * g, 11.08f * g, 11 * g, WHITE,
                          SS_EFFECT_PLAIN, 0, 0, 4);
    m.fmisc2 *= 0.6f, m.fmisc3 *= 0.3f;
  } else {
    const f32 g = 0.5f * m.fmisc2;
    const f32 t = 1 - m.fmisc2;
    const u8 red = (u8)ss_lerp(152, 38, t), green = (u8)ss_lerp(14, 3, t);
    ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "vfx/turret_shot_1"), 1, m.r, m.x, m.y, m.z, 33 * g, 33 * g,
                          66.5f * g, 66 * g, ss_rgb(red, green, green), 12, 0, 0, 5);
    m.fmisc2 *= 0.8f, m.fmisc3 *= 0.7f;
  }
  if (!(m.fmisc2 >= 0.05f)) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

// Type 193: the fireball's burning trail, ten frames of its animation fading out.
MOBJ_BEHAVIOUR(mobj_brannoc_bullet_trail) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = 255;
    m.health = 0;
  }
  if (m.health < 0 || m.health >= BRANNOC_TRAIL_LAST) {  // a damaged frame past its animation
    mobj_clear(slot);
    return false;
  }
  const f32 e = ss_ease_out(0.65f, 2.25f, (f32)m.misc5 / 255) * 1.8f;
  const i32 bank = ss_sprite_bank;
  ss_draw_scaled_sprite(bank, ss_bank_sprite("bosses/brannoc/firetrail/brannoc_fireball_destroyed_01", m.health), 1,
                        m.r, m.x, m.y, m.z, 66.5f * e, 56 * e, 133 * e, 112 * e, WHITE, SS_EFFECT_PLAIN, 0, 0, 0);
  if (m.misc5 > 0) m.misc5 -= 6;
  if (s_game.frame % 4 == 0 && m.health < BRANNOC_TRAIL_LAST) m.health += 1;
  if (m.health >= BRANNOC_TRAIL_LAST || m.misc5 < 0 || m.z > -10 || m.y > s_mcam[0].y + 400) {
    mobj_clear(slot);
    return false;
  }
  return true;
}
