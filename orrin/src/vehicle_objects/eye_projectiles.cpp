// The projectiles the cockpit bosses throw down the track at the colossar
// (vehicle record 0), and the smoke they leave. One skeleton with three
// tunings: the eye (24) takes a place on a ring in front of the boss, waits,
// then charges; the fast eye (26) slides from the boss into its lane and
// charges almost at once; the cockpit boss's shot (25) does the same and
// looks like an eye, a fireball or a missile by stage. None can be shot: a
// projectile hits when it reaches the colossar close to the camera's
// sideways position, so the players escape it by dodging into another lane.
// The smoke puff (27) glows red and darkens on a corkscrew round the path.
//
// The record: state 1 new, 2 gathering, 3 waiting, 4 charging, 5 impact. x
// the line it flies on (tx the lane it slides to), vx, vz the drawn offset
// (24's ring place, the others' small height offset; tx, tz their targets),
// y along the track, ty the y it settles at, vy the charge speed, z the
// height; tr and vr the phases of the wobble (24 drifts toward tr as it
// charges); misc5 (data7) the gathering's frame counter or the wait's
// countdown; r the shove of an impact. 25 also keeps fmisc1 (data4), the side
// of the centre line the boss stood on, and fmisc3 (data6), the side of the
// boss its missile starts from. The puff: fmisc2 (data5) its size factor,
// misc5 (data7) its frames of life left.
//
// The boss's position is the one the cockpit view publishes every frame:
// ss_boss_track its x and ss_boss_y its y + 120; boss_sweep_t is the fight's
// centre line.
#include <math.h>
#include <stdint.h>

#include "math/math_routines.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  EYE = 24,       // boss_blinkor_eye
  EYE_SHOT = 25,  // boss_blinkor_eye_fast_v2
  FAST_EYE = 26,  // boss_blinkor_eye_fast
  COCKPIT_BOSS = 22,
  BRANNOC_TRAIL = 193,

  ST_NEW = 1,
  ST_GATHER = 2,
  ST_WAIT = 3,
  ST_CHARGE = 4,
  ST_IMPACT = 5,

  LEVEL_BLINKOR = 19,
  LEVEL_BRANNOC = 29,
  LEVEL_SERRAKAR = 31,

  BOSS_IDLE = 4,
  BOSS_JUMP_IN = 17,
  SEQ_DAMAGE = 8,
  TUTORIAL_DODGE = 2,
  TUTORIAL_LUNGE = 3,

  RING_TRIES = 64,
  SMOKE_PUFFS = 10,
  SMOKE_LIFE = 30,
  SMOKE_FRAMES = 11,
  FIREBALL_FRAMES = 6,
  EFFECT_GLOW = 12,
};

const u32 WHITE = 0xFFFFFFFFu;
const f32 RING_SPACING = 120.0f;
const f32 IMPACT_SHOVE = 35.0f;
const f32 MAX_CHARGE = 35.0f;

f32 rf() { return game_randf(); }
bool random_bit() { return (game_rand() & 1) != 0; }
i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }

// The record at ss_boss_slot while it is live; null otherwise.
mobj_t* live_boss() {
  mobj_t* b = mobj_at(ss_boss_slot);
  return mobj_slot_valid(ss_boss_slot) && b->state > 0 ? b : nullptr;
}
bool cockpit_boss_present() {
  const mobj_t* b = live_boss();
  return b && b->type == COCKPIT_BOSS;
}

void small_explosion() { ss_play_one_shot("sfx_kx_small_explosion", 0); }

// The eye's place on the ring: angle and radius drawn until no other eye
// sits within 120 of it, at most RING_TRIES times; the last candidate stands.
void ring_place(i32 slot, mobj_t& m) {
  i32 limit = ss_last_mobj + 10;
  limit = limit < 0 ? 0 : limit > MOBJ_CAPACITY ? MOBJ_CAPACITY : limit;
  for (i32 attempt = 0; attempt < RING_TRIES; ++attempt) {
    const f32 a = 6.28f * rf();
    const f32 d = 210 + 40 * rf();
    m.tx = d * cosf(a), m.tz = d * sinf(a);
    bool crowded = false;
    for (i32 i = 0; i < limit && !crowded; ++i) {
      const mobj_t& o = s_mobj[i];
      if (i == slot || o.state <= 0 || o.type != EYE) continue;
      crowded = math_distance_2d(o.vx, o.vz, m.tx, m.tz) < RING_SPACING ||
                math_distance_2d(o.tx, o.tz, m.tx, m.tz) < RING_SPACING;
    }
    if (!crowded) return;
  }
}

void set_up(i32 slot, mobj_t& m, i32 type) {
  if (type == EYE) {
    m.misc5 = 30;
    ring_place(slot, m);
    m.ty = m.y + 1 + 40 * rf();
    m.tr = ss_boss_track;
    return;
  }
  m.misc5 = 0;
  m.tx = m.x;
  m.x = ss_boss_track;
  m.tz = -10 + 20 * rf();
  if (type == EYE_SHOT) {
    const f32 c = boss_sweep_t;
    m.fmisc1 = m.x < c ? -1.0f : m.x > c ? 1.0f : 0.0f;
    m.fmisc3 = random_bit() ? 225.0f : -225.0f;
  }
  m.ty = m.y + 1 + 10 * rf();
  m.tr = ss_boss_track;
  if (type != EYE_SHOT) return;
  // The throw's sound by stage; other stages throw in silence.
  if (ss_level_index == LEVEL_BRANNOC) sound_play_by_name("sfx_scaler_fireball_shoot", nullptr);
  if (ss_level_index == LEVEL_SERRAKAR) sound_play_by_name("sfx_boss_qr_missiles_far", nullptr);
  if (ss_level_index == LEVEL_BLINKOR) sound_play_by_name("sfx_scaler_blinkor_eye_fire", nullptr);
}

// One frame of gathering; true once it has arrived.
bool gather(mobj_t& m, i32 type) {
  if (type == EYE) {
    m.vx += (m.tx - m.vx) / 8;
    m.vz += (m.tz - m.vz) / 8;
    m.y += (m.ty - m.y) / 8;
    if (kx_eye_count < INT32_MAX) kx_eye_count += 1;  // a damaged count stays where it is
    return fabsf(m.tx - m.vx) < 0.05f;
  }
  const bool missile = type == EYE_SHOT && ss_level_index == LEVEL_SERRAKAR;
  if (m.misc5 < INT32_MAX) m.misc5 += 1;  // a damaged counter stays where it is
  m.x += (m.tx - m.x) / (missile ? 1.0f : 6.0f);
  m.vz += (m.tz - m.vz) / (missile ? 1.0f : 3.0f);
  m.y += (m.ty - m.y) / (missile ? 1.0f : 3.0f);
  const bool arrived = missile ? m.misc5 > 0 : fabsf(m.tx - m.x) < 2 && m.misc5 > 40;
  if (arrived) m.misc5 = 1;
  return arrived;
}

// The missile's progress from the boss (0) to the active camera (1) at track
// position y.
f32 missile_progress(f32 y) {
  const f32 a = s_mcam[ss_active_cam_index].y;
  const f32 b = mobj_at(ss_boss_slot)->y;
  const f32 span = a - b;
  if (fabsf(span) < 1.0f) return 1.0f;  // boss and camera at one place: the missile has arrived
  return 1 - fabsf(fabsf(a - y) / span);
}

// The explosions an impact throws over the colossar.
void spray(const mobj_t& m, i32 type) {
  const trovak_t& col = s_trovak[0];
  if (type == EYE) {
    for (i32 k = 0; k < 3; ++k) {
      const i32 kind = random_bit() ? BULLET_EXPLOSION : BULLET_EXPLOSION_LARGE;
      if (!random_bit()) continue;
      const f32 x = k == 0 ? m.x + m.vx : col.x;
      bullet_fire(kind, 0, x - 300 + 600 * rf(), col.y - 200 - 100 * rf(), col.z - 700 + 400 * rf(), 0, 0, 0, 1.0f,
                  -1);
    }
    return;
  }
  for (i32 k = 0; k < 5; ++k) {
    const i32 kind = k == 0 || !random_bit() ? BULLET_EXPLOSION_LARGE : BULLET_EXPLOSION;
    if (!random_bit()) continue;
    bullet_fire(kind, 0, col.x - 100 + 200 * rf(), col.y - 200 - 100 * rf(), col.z - 800 + 300 * rf(), 0, 0, 0, 0,
                -1);
  }
}

// A cockpit shot that struck the colossar throws the fight into its damage
// sequence with the push-back.
void damage_sequence() {
  if (!cockpit_boss_present()) return;
  mobj_t& boss = *mobj_at(ss_boss_slot);
  if (ss_level_index == LEVEL_BRANNOC) sound_play_by_name("sfx_scaler_fireball_explosion", nullptr);
  boss.misc6 = 0;
  kx_fight_state() = KX_FIGHT_NORMAL;
  boss.state = BOSS_JUMP_IN;
  boss.misc2 = SEQ_DAMAGE;
  boss.misc7 = 0;  // the sequence's frames count from its start, as after a lunge's hit
  kx_cockpit_voice = sound_play_by_name("sfx_kx_cockpit_damage_reaction", nullptr);
  s_trovak[0].vy = 10.0f;
  ss_player_type = SS_PLAYER_COCKPIT;
  for (i32 k = 0; k < 6; ++k) ss_cockpit_frame[k] = 0;
}

// A shot that flew past in the tutorial's dodge practice; the third ends it.
void practice_dodged() {
  kx_tutorial_count = kx_tutorial_count > 2 ? 3 : kx_tutorial_count + 1;  // a damaged count cannot overflow
  sound_play_by_name("sfx_ui_tutorial_check", nullptr);
  if (kx_tutorial_count > 2) {
    kx_tutorial_step() = TUTORIAL_LUNGE;
    kx_tutorial_count = 0;
    if (mobj_t* boss = live_boss()) boss->state = BOSS_IDLE;
  }
}

// The nearest threat ahead of the colossar in each lane; a line 200 to 201
// from the centre belongs to no lane.
void lane_warning(const mobj_t& m) {
  const f32 cy = s_trovak[0].y;
  if (!(m.y < cy)) return;
  const f32 g = cy - m.y;
  const f32 c = boss_sweep_t;
  i32 lane = -1;
  if (fabsf(m.x - c) < 200) lane = 1;
  else if (m.x < c - 201) lane = 0;
  else if (m.x > c + 201) lane = 2;
  if (lane >= 0 && g < (f32)ss_lane_threat[lane]) ss_lane_threat[lane] = (i32)g;
}

i32 blink_effect(const mobj_t& m, i32 plain, u32 period) {
  return m.vy < 4 && ((s_game.frame / period) & 1) ? EFFECT_GLOW : plain;
}

void draw_shadow(const mobj_t& m) {
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -16, 36.3f, 6.6f, 74.25f, 9.9f,
                        ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
}

void draw_eye(const mobj_t& m, f32 s, f32 wobble, f32 pivot_y, i32 effect, f32 depth) {
  ss_draw_scaled_sprite(ss_sprite_bank, sprite("bosses/blinkor/boss_blinkor_04"), 1, 0,
                        m.x + m.vx + wobble * cosf(m.vr), m.y, m.z + m.vz + wobble * cosf(m.tr), 66 * s, pivot_y * s,
                        133 * s, 132 * s, WHITE, effect, 0, 0, depth);
}

// The missile's curve from the boss's launcher up toward a point 2800 above
// the boss and down onto its lane as it nears the camera.
void draw_missile(i32 slot, const mobj_t& m, const ss_point3_t& p, i32 effect) {
  const mobj_t& b = *mobj_at(ss_boss_slot);
  const f32 t = missile_progress(p.y);
  const ss_point3_t launch = {b.x + m.fmisc3, b.y, b.z - 720};
  const ss_point3_t apex = {b.x - 1000 * m.fmisc1, b.y - 1000, b.z - 2800};
  ss_point3_t q, at;
  ss_bezier2(&q, &launch, &apex, &p, t);
  ss_bezier2(&at, &q, &p, &p, t);
  for (i32 k = 0; k < 2; ++k) {
    bullet_fire(BULLET_FIRE_ORANGE, 0, at.x - 10 + 20 * rf(), at.y + 1, at.z - 10 + 20 * rf(), 0, 0, 0,
                0.1f + 0.1f * rf(), -1);
  }
  const f32 turn = (f32)(s_game.frame / 5) + 339.0f * (f32)slot + m.r;
  ss_draw_scaled_sprite(ss_sprite_bank, sprite("vfx/pmissile_2"), 1, turn, at.x, at.y + 2, at.z, 50, 50, 100, 100,
                        WHITE, effect, 0, 0, -80);
}

// The shot's look by stage: a fireball on the brannoc stage, a missile on the
// serrakar stage, an eye elsewhere.
void draw_shot(i32 slot, const mobj_t& m, f32 s) {
  const i32 effect = blink_effect(m, SS_EFFECT_PLAIN, 4);
  if (ss_level_index == LEVEL_BRANNOC) {
    const i32 first = sprite("bosses/brannoc/brannoc_fireball_01");
    const i32 image = first < 0 ? -1 : first + (i32)((s_game.frame / 3) % FIREBALL_FRAMES);
    ss_draw_scaled_sprite(ss_sprite_bank, image, 1, 0, m.x + m.vx + 40 * cosf(m.vr), m.y,
                          m.z + m.vz + 40 * cosf(m.tr), 255, 220, 510, 440, WHITE, effect, 0, 0, -10);
  } else if (ss_level_index == LEVEL_SERRAKAR) {
    const ss_point3_t p = {m.x + m.vx + 40 * cosf(m.vr), m.y, m.z + m.vz + 40 * cosf(m.tr)};
    draw_missile(slot, m, p, effect);
  } else {
    draw_eye(m, s, 40, 66.5f, effect, -10);
  }
  draw_shadow(m);
}

// Ten puffs spread over the stretch flown this frame.
void smoke(const mobj_t& m) {
  for (i32 k = 0; k < SMOKE_PUFFS; ++k) {
    const f32 f = 0.1f * (f32)k;
    if (mobj_spawn(MOBJ_TYPE_BOSS_BLINKOR_EYE_FAST_TRAIL, 0, m.x + m.vx + 10 * cosf(m.vr), m.y - f * m.vy,
                   m.z + m.vz + 10 * cosf(m.tr), 0, 0, 0, 0) < 0) {
      return;
    }
  }
}

// The fireball's own trail, every third frame in any state.
void fireball_trail(const mobj_t& m) {
  if (s_game.frame % 3 != 0) return;
  for (i32 k = 0; k < 5; ++k) {
    const f32 f = 0.2f * (f32)k;
    if (mobj_spawn(BRANNOC_TRAIL, 0, m.x + m.vx + 10 * cosf(m.vr), m.y - f * m.vy, m.z + m.vz + 10 * cosf(m.tr), 0, 0,
                   0, 6.28f * rf()) < 0) {
      return;
    }
  }
}

bool projectile(i32 slot, i32 type) {
  mobj_t& m = s_mobj[slot];
  trovak_t& col = s_trovak[0];
  const bool shot = type == EYE_SHOT;
  const mobj_t* boss = live_boss();

  if (type == EYE && m.y < ss_boss_y + 2) m.y = ss_boss_y + 2;
  if (shot && ss_level_index != LEVEL_SERRAKAR && boss && m.y < boss->y) {
    mobj_clear(slot);
    return false;
  }

  if (m.state == ST_NEW) {
    set_up(slot, m, type);
    m.state = ST_GATHER;
  } else if (m.state == ST_GATHER) {
    if (gather(m, type)) m.state = ST_WAIT;
  } else if (m.state == ST_WAIT) {
    if (m.misc5 > 0) m.misc5 -= 1;
    if (m.misc5 < 1) {
      m.state = ST_CHARGE;
      m.vy = type == EYE ? 8.0f : 20.0f;
    }
  }

  bool marked = false;
  if (m.state == ST_CHARGE) {
    m.vy *= 1.5f;
    if (m.vy > MAX_CHARGE) m.vy = MAX_CHARGE;
    f32 step = m.vy;
    if (shot && ss_level_index == LEVEL_SERRAKAR) step = m.vy * (0.8f * missile_progress(m.y) + 0.2f);
    m.y += step;
    m.vx *= 0.97f;
    m.vz *= 0.98f;
    m.z += ((col.z - 470) - m.z) / 120;

    const i32 cam = ss_active_cam_index;
    if (shot ? m.y > s_mcam[cam].y + 200 : m.y > s_mcam[0].y + 100) {
      if (shot && kx_tutorial_step() == TUTORIAL_DODGE) practice_dodged();
      mobj_clear(slot);
      return false;
    }
    const bool hit = shot ? s_trovak[cam].y - 220 < m.y && fabsf(s_mcam[cam].x - m.x) < 180
                          : col.y - 200 < m.y && fabsf(s_mcam[0].x - m.x) < 300;
    if (hit) {
      m.state = ST_IMPACT;
      m.r = IMPACT_SHOVE;
      bullet_fire(BULLET_EXPLOSION, 0, m.x + m.vx, m.y + 40, m.z, 0, 0, 0, 0, -1);
      small_explosion();
      spray(m, type);
      if (shot) {
        damage_sequence();
        marked = true;
      }
    }
    if (type == EYE) m.x += (m.tr - m.x) / 32;
  }

  if (m.state == ST_IMPACT) {
    col.y += m.r;
    m.r *= 0.85f;
    if (!shot && fabsf(m.r) < 0.05f) {
      mobj_clear(slot);
      return false;
    }
  }

  // The power sword and the lunge practice burst every shot in the air.
  if (shot && (kx_sword_phase() > 0 || kx_fight_state() == KX_FIGHT_SWORD || kx_tutorial_step() == TUTORIAL_LUNGE)) {
    bullet_fire(BULLET_EXPLOSION_LARGE, ss_random_quarter_turn(), m.x + m.vx, m.y + 40, m.z, 0, 0, 0, 1.0f, -1);
    small_explosion();
    if (cockpit_boss_present() && ss_level_index == LEVEL_BRANNOC) {
      sound_play_by_name("sfx_scaler_fireball_explosion", nullptr);
    }
    marked = true;
  }

  if (shot && ss_level_index == LEVEL_BRANNOC) fireball_trail(m);
  const f32 s = type == EYE ? 0.75f + 0.2f * cosf(m.vr) : 1.25f + 0.1f * cosf(m.vr);
  m.vr += 0.1f;
  m.tr += 0.13f;

  const bool flying = m.state >= ST_NEW && m.state <= ST_CHARGE;
  if (flying) {
    if (shot) {
      draw_shot(slot, m, s);
    } else {
      draw_eye(m, s, 10, 66, blink_effect(m, SS_EFFECT_FOG, 8), 0);
      draw_shadow(m);
    }
  }
  if (m.state == ST_CHARGE) {
    const bool eye_look = ss_level_index != LEVEL_BRANNOC && ss_level_index != LEVEL_SERRAKAR;
    if (type == FAST_EYE || (type == EYE && m.y > ss_boss_y + 30) || (shot && eye_look)) smoke(m);
  }

  const bool passed = m.y > s_mcam[0].y + 40;
  if (shot) {
    if (marked) {
      mobj_clear(slot);
      return false;
    }
    if (passed && kx_tutorial_step() == TUTORIAL_DODGE) {
      practice_dodged();
      mobj_clear(slot);
      return false;
    }
    return true;
  }
  if (passed) {
    mobj_clear(slot);
    return false;
  }
  if (type == EYE || m.state >= ST_WAIT) lane_warning(m);
  return true;
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_boss_blinkor_eye) {
  (void)camera, (void)difficulty, (void)player_scale;
  return projectile(slot, EYE);
}

MOBJ_BEHAVIOUR(mobj_boss_blinkor_eye_fast) {
  (void)camera, (void)difficulty, (void)player_scale;
  return projectile(slot, FAST_EYE);
}

MOBJ_BEHAVIOUR(mobj_boss_blinkor_eye_fast_v2) {
  (void)camera, (void)difficulty, (void)player_scale;
  return projectile(slot, EYE_SHOT);
}

// A puff of smoke on a corkscrew round its projectile's path: a red glow that
// darkens to black over its 31 frames.
MOBJ_BEHAVIOUR(mobj_boss_blinkor_eye_fast_trail) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == ST_NEW) {
    m.misc5 = SMOKE_LIFE;
    m.fmisc2 = 0.35f;
    m.state = ST_GATHER;
  }
  const bool walking = kx_fight_phase == 0;
  const f32 s = m.fmisc2 * (walking ? 0.65f : 1.0f);
  const u32 life = m.misc5 < 0 ? 0u : m.misc5 > 50 ? 50u : (u32)m.misc5;  // 4 x 50 + 55 is the brightest red
  const u32 colour = (4 * life + 55) | life << 8 | life << 16 | 0xFF000000u;
  m.fmisc2 *= 0.97f;

  if (m.state >= ST_NEW && m.state <= ST_CHARGE) {
    const i32 first = sprite("bosses/vfx/smoke_01");
    const i32 image = first < 0 ? -1 : first + (i32)(((u32)slot + s_game.frame / 2) % SMOKE_FRAMES);
    const f32 u = (m.y + 324.35784f) / (walking ? 20.0f : 40.0f);
    const f32 w = 35 + 15 * cosf((m.y + (f32)slot) / 30);
    ss_draw_scaled_sprite(ss_sprite_bank, image, 1, 0, m.x + w * cosf(u), m.y, m.z + w * sinf(u), 66 * s, 66 * s,
                          133 * s, 132 * s, colour, EFFECT_GLOW, 0, 0, 0);
  }
  // A count at 0 or below (a damaged record) ends it as the last frame does.
  if (m.y > s_mcam[0].y + 40 || m.misc5 <= 0) {
    mobj_clear(slot);
    return false;
  }
  m.misc5 -= 1;
  m.fmisc2 *= 0.98f;
  return true;
}
