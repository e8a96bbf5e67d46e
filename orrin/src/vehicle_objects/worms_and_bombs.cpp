// Hazards that move along fixed curves: the desert worm (63) that weaves in
// and out of the ground, hurts what it touches and dies of shots into its
// surfaced body, throwing off body pieces (64); the harmless scenery worm
// (65); the asteroid (247) that falls from the sky onto the track; the fist
// rocket (251) shot forward from the combined robot's left fist; and the
// chase boss's bombs: the thrown bomb (9), the sliding trap (10) that bites a
// bike or scores a combo when jumped, and the shock ring the trap leaves (11).
//
// A worm's body is the curve X(u) = x + cos((r - u) / vx) tx, Y(u) = y +
// sin((r - u) / vy) ty, Z(u) = cos((r - u) / vz) tz - 250 sampled at u = 0,
// 0.75, ... below 200, its head at u = 0; a period of 0 holds that axis at
// its phase-0 value. The desert worm keeps its frames since the killing hit
// in data1 (misc2). A segment keeps its angle in data6 (fmisc3), its picture
// in data7 (misc5); the asteroid its fall in data5 (fmisc2).
#include <math.h>

#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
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

enum : i32 {
  WORM_SAMPLES = 267,      // u = 0, 0.75, ... 199.5
  WORM_LOOK_AHEAD = 240,   // u' = 0, -0.75, ... -179.25
  // The starting health, not the number of hits: death begins when health drops below 0, so the
  // sixteenth hit kills.
  WORM_HITS = 15,
  // The hit sets misc2 to 1 and each later frame adds 1, so the worm is cleared when the count
  // reaches 13, twelve frames after the hit.
  WORM_GONE = 12,
  WORM_DAMAGE = 20,
  GRACE_FRAMES = 50,
  TRAP_DAMAGE = 25,
  COMBO_WINDOW = 120,
  COMBO_POINTS = 100,
  TYPE_DEBRIS_ROCK = 35,
  TYPE_DESERT_GOUGE = 33,
  TYPE_ROAD_GOUGE = 34,
  TYPE_BRANNOC_FLAME = 56,
  TYPE_DESERT_WORM_SEGMENT = 64,
  TYPE_SHOCK_RING = 11,
  TYPE_VTRIKE_SCORE = 234,
  TYPE_RING_OF_FIRE = 262,
  TYPE_RING_OF_DUST = 263,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 RED = 0xFF0000FFu;
const u32 AMBER = 0xFF00C8FFu;  // (255, 200, 0)

struct point_t {
  f32 x, y, z;
};

// The phase of one axis; 0 (the axis held) for a period of 0.
f32 phase(f32 clock, f32 u, f32 period) { return period != 0 ? (clock - u) / period : 0.0f; }

// The clock r grows by 1 a frame, so sample u lies where the head was u frames ago: at r = 100, u
// = 30 has the phase the head had at r = 70. A negative u gives the head's future path. Up is
// negative z, so with tz = 400 the body swings between -650 and 150.
point_t worm_point(const mobj_t& m, f32 u) {
  return {m.x + cosf(phase(m.r, u, m.vx)) * m.tx, m.y + sinf(phase(m.r, u, m.vy)) * m.ty,
          cosf(phase(m.r, u, m.vz)) * m.tz - 250};
}

i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }
// A missing sprite stays -1; adding k to it would turn -1 into the valid-looking id 0 for k = 1.
i32 sprite_plus(const char* name, i32 k) {
  const i32 first = sprite(name);
  return first < 0 ? -1 : first + k;
}

void draw(i32 id, f32 angle, f32 x, f32 y, f32 z, f32 ax, f32 ay, f32 w, f32 h, u32 colour, i32 effect,
          f32 depth_bias = 0, u8 hflip = 0) {
  ss_draw_scaled_sprite(ss_sprite_bank, id, 1, angle, x, y, z, ax, ay, w, h, colour, effect, hflip, 0, depth_bias);
}

void explosion(f32 x, f32 y, f32 z, f32 vy, f32 vz, f32 size, f32 angle = 0) {
  bullet_fire(BULLET_EXPLOSION_LARGE, angle, x, y, z, 0, vy, vz, size, -1);
}

void dust(f32 x, f32 y, f32 z, f32 size) { bullet_fire(BULLET_DUST, 0, x, y, z, 0, 0, 0, size, -1); }

// A vehicle touched by the worm's body: thrown off, hurt unless in grace, destroyed when its player has no health.
void worm_strikes(const mobj_t& m, i32 k, f32 height) {
  trovak_t& t = s_trovak[k];
  const f32 a = atan2f(t.y - m.y, t.x - m.x);
  // The push in y is positive whichever side the vehicle is on, from 4 to 36, while vx takes the
  // sign of its side. The angle is measured from the worm's own x and y, not from the sample that
  // touched.
  t.vy = fabsf(32 * sinf(a)) + 4;
  t.vx = 32 * cosf(a);
  explosion(t.x, t.y - 32, height - 60, 0, 0, 0.6f);
  if (t.inv == 0) trovak_hurt(k, WORM_DAMAGE);
  if (player_get_health(k) > 0) {
    // Raising inv here keeps the remaining samples of the same pass from hurting the vehicle
    // again; a longer grace is left as it is.
    if (t.inv < GRACE_FRAMES) t.inv = GRACE_FRAMES;
    return;
  }
  for (i32 i = 0; i < 8; ++i) {
    // The draws go into locals because C++ does not fix the order in which call arguments are
    // evaluated; inline they could be consumed in a different order.
    const f32 p = game_randf(), q = game_randf(), r = game_randf(), s = game_randf(), u = game_randf();
    explosion(t.x - 20 + 40 * u, t.y + 40 * s, t.z - 20 + 40 * r, 0, 20 * q, 0.8f + 0.8f * p);
  }
  trovak_destroy(k);
}

// What differs between the two worms that share worm_body. The desert flag turns on shots, vehicle
// contact, the death effects and the debris sound; without it, health and misc2 are not touched.
struct worm_kind_t {
  bool desert;
  const char *head, *body;
  // spin is added to vr once per sample, not per frame, so the desert head turns 267 * 0.0015,
  // about 0.4 radians, a frame. Changing WORM_SAMPLES changes the turning speed too.
  f32 head_k, body_k, spin, small_dust, small_dust_range;
  i32 effect;
};

const worm_kind_t k_desert = {true, "worm_1", "worm_6", 1.625f, 1.25f, 0.0015f, 0.25f, 0.25f, 12};
const worm_kind_t k_moon = {false, "selvaine/worm_1", "selvaine/worm_6", 1.4f, 1.4f, 0.00075f, 0.15f, 0.25f, 13};

// One pass over the body; whether a drawn sample lay ahead of the active camera.
bool worm_body(mobj_t& m, const worm_kind_t& kind) {
  const mcam_t& view = s_mcam[ss_active_cam_index];
  const f32 active_y = s_mcam[mcam_active_index()].y;
  const ss_point3_t leader = trovak_leader_pos();
  const u32 frame = s_game.frame;
  bool in_view = false;
  for (i32 s = 0; s < WORM_SAMPLES; ++s) {
    const f32 u = 0.75f * (f32)s;
    const point_t p = worm_point(m, u);
    if (kind.desert) {
      // Runs on the even counts 2 to 12, for 34 of the samples at a chance of one in four, so
      // about eight explosions in each such frame.
      if (m.misc2 > 1 && m.misc2 % 2 == 0 && s % 8 == 0 && game_rand() % 4 == 0) {
        const f32 a = game_randf(), b = game_randf(), c = game_randf();
        const f32 angle = ss_random_quarter_turn();
        explosion(p.x - 100 + 200 * a, p.y + 8, p.z - 100 + 200 * b, 0, 0, 0.5f + 1.5f * c, angle);
      }
      // The count is raised before this pass runs, so it equals 2 in a single frame and the pieces
      // are thrown once, 34 at most.
      if (m.misc2 == 2 && s % 8 == 0 && p.z < -80)
        mobj_spawn(TYPE_DESERT_WORM_SEGMENT, 0, p.x, p.y, p.z, 0, 0, 0, u);
      if (p.z <= 0) {
        if (mobj_shot_test(p.x, p.y, p.z, 80, 80, 80) >= 0) {
          // Health stops at -1, and the misc2 test below keeps later hits from restarting the
          // death count.
          if (m.health > -1) m.health -= 1;
          if (m.health < 0 && m.misc2 == 0) m.misc2 = 1;
        }
      }
      if (s % 3 == 0) {
        for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
          const trovak_t& t = s_trovak[k];
          if (!t.active) continue;
          const f32 dx = t.x - p.x, dy = t.y - p.y;
          const f32 height = t.z + t.mj + t.vz;
          // A vehicle at height 0 is touched by samples with z between -130 and 50, so the body
          // still strikes from just under the ground.
          if (sqrtf(dx * dx + dy * dy) < 70 && fabsf(height - 40 - p.z) < 90) worm_strikes(m, k, height);
        }
      }
    }
    m.vr += kind.spin;
    if (s % 3 == 0 && p.y < view.y - 100) {
      const bool head = s == 0;
      const f32 k = head ? kind.head_k : kind.body_k;
      // The head turns by the accumulated vr; body pictures turn with the frame counter,
      // neighbours 0.6 radians apart because s advances by 3 between drawn samples.
      const f32 angle = head ? -m.vr : (f32)frame / 6 + (f32)s / 5;
      if (p.z < 100)
        draw(sprite(head ? kind.head : kind.body), angle, p.x, p.y, p.z, 150 * k, 150 * k, 300 * k, 300 * k, WHITE,
             kind.effect);
      // Kept outside the z < 100 drawing test, so a worm that is wholly underground still counts
      // as in view and is not cleared between surfacings.
      if (p.y < active_y) in_view = true;
      if (p.z >= -50) {
        if (p.z > 20 && frame % 20 == 0) {
          const i32 a = game_rand() % 40, b = game_rand() % 40;
          dust(p.x - 20 + (f32)a, p.y + 50, 180 + (f32)b, 1);
        }
      } else {
        const f32 ax = kind.desert ? 100 * k : 140, w = kind.desert ? 200 * k : 280;
        draw(ss_fx_sprite(FX_CIRCLE), 0, p.x, p.y, 0, ax, 32, w, 48, ss_shadow_color, kind.effect);
      }
      if (-40 < p.z && p.z < 200 && frame % 20 == 0) {
        const i32 a = game_rand() % 40, b = game_rand() % 40;
        dust(p.x - 20 + (f32)a, p.y + 50, p.z - 20 + (f32)b, 1);
      }
    }
    const bool near_leader = leader.y - p.y < 3000 && p.z < 20;
    // game_rand() is called before near_leader is looked at, so these samples consume random
    // numbers even far from the leader; reordering the test would shift the draws that follow.
    if (s % 20 == 0 && game_rand() % 20 == 2 && near_leader) {
      mobj_spawn(TYPE_DEBRIS_ROCK, 0, p.x, p.y, p.z, 0, 0, 0, 0);
      if (kind.desert && fabsf(p.x - s_mcam[mcam_active_index()].x) < 700) {
        sound_override_t o;
        sound_override_init(&o);
        o.volume_db = math_remap_clamped(fabsf(p.y - leader.y), 3000, 0, 0, -19);
        sound_play(sound_find("sfx_prop_boulder_debris"), &o);
      }
    }
    if (s % 8 == 0 && game_rand() % 84 == 2 && near_leader) {
      const f32 size = kind.small_dust + kind.small_dust_range * game_randf();
      const i32 a = game_rand() % 80, b = game_rand() % 80;
      dust(p.x - 40 + (f32)a, p.y, p.z - 40 + (f32)b, size);
    }
  }
  return in_view;
}

// Where the head will break the ground next: the first point ahead at which Z changes sign.
void surfacing_mark(const mobj_t& m) {
  point_t prev = worm_point(m, 0);
  for (i32 i = 1; i < WORM_LOOK_AHEAD; ++i) {
    const point_t p = worm_point(m, -0.75f * (f32)i);
    // Both directions count, so the mark also shows where the head will dive. With no crossing in
    // the range looked at, nothing is drawn.
    if ((p.z < 0 && prev.z >= 0) || (p.z > 0 && prev.z <= 0)) {
      // Over four frames the mark measures 250 by 250, 100 by 100, 250 by 500 and 100 by 200,
      // which makes it flicker and stretch.
      const f32 a = 1.25f - 0.75f * (f32)(s_game.frame % 2);
      const f32 b = 1 + (f32)((s_game.frame / 2) % 2);
      draw(ss_fx_sprite(FX_CIRCLE), 0, p.x, p.y, p.z, 100 * a, 100 * a * b, 200 * a, 200 * a * b, WHITE, 13);
      return;
    }
    prev = p;
  }
}

// Vehicle k's along-track position and height on the bike stages.
f32 bike_track_y(const trovak_t& t) { return t.y + t.fmisc1 + t.y_offset; }
// The height offset comes from the companion record TROVAK_SLOTS further on, whereas bike_track_y
// reads the vehicle's own, so k must be a player slot and not a companion's.
f32 bike_height(i32 k) { return s_trovak[k].z + s_trovak[k + TROVAK_SLOTS].y_offset; }

}  // namespace

MOBJ_BEHAVIOUR(mobj_desert_worm) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // Until the camera comes this close the worm sleeps with its state still 1 and its clock
  // stopped, so its curve starts at the spawned phase.
  if (m.y < s_mcam[mcam_active_index()].y - ss_draw_distance - 1000) return true;
  if (m.state == 1) {
    m.state = 2;
    m.vr = 0;
    m.health = WORM_HITS;
    m.misc2 = 0;
  }
  surfacing_mark(m);
  m.r += 1;
  // Must come before worm_body, which relies on seeing 2 in the frame after the killing hit.
  // Negative counts are not raised and are cleared below.
  if (m.misc2 > 0 && m.misc2 <= WORM_GONE) m.misc2 += 1;
  const bool in_view = worm_body(m, k_desert);
  if (m.misc2 > WORM_GONE || m.misc2 < 0 || !in_view) mobj_clear(slot);
  return true;
}

// Uses the shared body pass for drawing, dust and debris and ignores its result, so it does not
// clear itself when it leaves view.
MOBJ_BEHAVIOUR(mobj_moon_worm) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.vr = 0;
  }
  m.r += 1;
  worm_body(m, k_moon);
  return true;
}

// A thrown piece flies under a constant downward pull of 0.75 a frame with slight drag, keeps the
// angle it was given, and bursts when it comes down through z = -40.
MOBJ_BEHAVIOUR(mobj_desert_worm_segment) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = m.r;
    m.vx = -10 + 20 * game_randf();
    m.vy = -10 + 20 * game_randf();
    m.vz = -20 + 28 * game_randf();
    m.fmisc3 = 6.28f * game_randf();
    m.misc5 = game_rand() % 2;
  }
  if (m.z < 100)
    draw(sprite_plus("worm_5", m.misc5 == 1 ? 1 : 0), m.fmisc3, m.x, m.y, m.z, 165, 165, 330, 330, WHITE, 13);
  if (m.z < -50) draw(ss_fx_sprite(FX_CIRCLE), 0, m.x, m.y, 0, 110, 32, 220, 48, ss_shadow_color, 13);
  const point_t old = {m.x, m.y, m.z};
  m.x += m.vx, m.y += m.vy, m.z += m.vz;
  if (m.z < -40) {
    m.vz += 0.75f;
    m.vx *= 0.98f, m.vy *= 0.98f;
    return true;
  }
  m.vx = m.vy = m.vz = 0;
  // Only a piece that was above -40 before this step bursts and is cleared. One that starts at or
  // below that height just lies still.
  if (old.z < -40) {
    mobj_spawn(TYPE_RING_OF_DUST, 0, m.x, m.y, -20, 40, 0.95f, 0.58f, 0);
    const i32 n = 8 + game_rand() % 8;
    for (i32 i = 0; i < n; ++i) {
      const i32 dy = game_rand() % 8;
      // A negative result means no object was created, so the remaining rocks are not tried.
      if (mobj_spawn(TYPE_DEBRIS_ROCK, 0, m.x, m.y - 4 + (f32)dy, -4, 0, 0, 0, 0) < 0) break;
    }
    const f32 a = game_randf(), b = game_randf(), c = game_randf();
    explosion(old.x - 100 + 200 * a, old.y + 8, old.z - 100 + 200 * b, 0, 0, 0.5f + 1.5f * c);
    mobj_clear(slot);
  }
  return true;
}

namespace {

// The fall is measured back from the object's own position: t = 0 is 3000 to the side, 500 further
// ahead and 3000 up, and t = 1 is the object itself.
point_t asteroid_point(const mobj_t& m, f32 t) {
  return {m.x + ss_lerp(-3000, 0, t), m.y + ss_lerp(-500, 0, t), m.z + ss_lerp(-3000, 0, t)};
}

void asteroid_impact(const mobj_t& m, const point_t& p) {
  explosion(p.x, p.y + 5, -40, 0, 0, 1);
  {
    const f32 a = game_randf(), b = game_randf();
    explosion(p.x - 20 + 40 * a, p.y + 15, -60 + 40 * b, 0, 0, 1);
  }
  sound_play(sound_find("sfx_scaler_fireball_explosion"), nullptr);
  const i32 sparks = 2 + game_rand() % 2;
  for (i32 i = 0; i < sparks; ++i) {
    // The spark speed is q * (4 + 5r), so q scales both parts: two draws of 0.5 give q = 3 and a
    // speed of 19.5.
    const f32 q = 4 - 2 * game_randf();
    const f32 r = game_randf();
    bullet_fire(BULLET_COLUMN_DUST, 0, p.x, p.y + 8, 0, 0, 0, 4 * q + 5 * r * q, 3, -1);
  }
  mobj_spawn(TYPE_RING_OF_DUST, 0, p.x, p.y, -40, 32, 0.95f, 0.58f, 0);
  mobj_spawn(TYPE_RING_OF_FIRE, 0, p.x, p.y, -179.75f, 0, 0, 0, 0);
  const bool desert = ss_level_index == 12 || ss_level_index == 14 || ss_level_index == 17;
  mobj_spawn(desert ? TYPE_DESERT_GOUGE : TYPE_ROAD_GOUGE, 0, p.x, p.y + 19, p.z - 10, 0, 0, 0, 0.6f);
  const f32 side = desert ? 4.0f : 20.0f;
  mobj_spawn(TYPE_BRANNOC_FLAME, 0, p.x, p.y + 30, 0, 0, 0, 0, 0);
  mobj_spawn(TYPE_BRANNOC_FLAME, 0, p.x - side, p.y + 20, 0, 0, 0, 0, 0);
  mobj_spawn(TYPE_BRANNOC_FLAME, 0, p.x + side, p.y + 20, 0, 0, 0, 0, 0);
  for (i32 i = 0; i < 16; ++i) {
    const i32 dx = game_rand() % 400, dy = game_rand() % 8;
    if (mobj_spawn(TYPE_DEBRIS_ROCK, 0, m.x - 200 + (f32)dx, m.y - 4 + (f32)dy, -4, 0, 0, 0, 0) < 0) break;
  }
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_asteroid) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = 0;
    sound_play(sound_find("sfx_scaler_fireball_shoot"), nullptr);
  }
  m.y -= 12;
  const f32 t = m.fmisc2;
  // Taken before the fall advances, so the impact effects appear where the rock is drawn this
  // frame, a step short of the end, while the debris rocks scatter around m.
  const point_t p = asteroid_point(m, t);
  bool impact = false;
  if (m.fmisc2 <= 1) {
    // The fall takes about 125 frames, during which the landing point itself moves some 1500 units
    // ahead at 12 a frame.
    m.fmisc2 += 0.008f;
    if (m.fmisc2 > 1) m.fmisc2 = 1, impact = true;
  } else {
    m.fmisc2 = 1;  // a damaged fall past its end lands now
    impact = true;
  }
  // Adding the slot puts asteroids that fall together out of step in their turning and smoke.
  const u32 turn = s_game.frame + (u32)slot;
  draw(sprite_plus("props/moon_rock_01", (i32)((s_game.frame / 4) % 5)), (f32)turn / 16, p.x, p.y, p.z, 139.75f,
       139.75f, 279.5f, 279.5f, WHITE, 13, -20);
  draw(ss_fx_sprite(FX_CIRCLE), 0, p.x, p.y - 1, -16, 139.75f, 4, 279.5f, 19.5f, ss_shadow_color, 13);
  if (turn % 2 == 0) {
    const point_t q = asteroid_point(m, fminf(m.fmisc2 + 0.002f, 1));
    const f32 size = 0.25f + 0.25f * game_randf();
    const f32 angle = ss_random_quarter_turn();
    const f32 a = game_randf(), b = game_randf(), c = game_randf();
    bullet_fire(BULLET_SMOKE_SPARKS, angle, q.x - 10 + 20 * a, q.y - 48 * b, q.z - 50 + 20 * c, 0, 0, 0, size, -1);
  }
  if (impact) {
    // The impact reads m, which refers to the slot itself, so the slot is cleared afterwards.
    asteroid_impact(m, p);
    mobj_clear(slot);
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_fist_rocket) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 c = cosf(m.vx);
  if (m.state == 1) {
    // The launch point is built once from vehicle 0 and the fist's current offsets; from then on
    // the rocket no longer follows the robot's position.
    const trovak_t& v = s_trovak[0];
    m.state = 2;
    m.ty = 0;
    m.vx = ss_fist_bob_phase[0];
    m.x = v.x + lfx[0] + lhook[0] - lbob[0];
    m.y = v.y - ss_fist_reach + lfy[0];
    m.z = v.z + (2 * c - 500) - 30 + lfz[0];
    // The speed grows by an eighth of itself each frame, so it needs a start other than 0. From
    // -0.001 it takes about 85 frames to reach the limit of -20.
    m.vy = -0.001f;
  }
  const f32 s = m.ty + 0.35f;
  draw(sprite("colossar/lfist_00"), ss_fist_tilt[0] / 2, m.x, m.y, m.z, 47 * s, 54 * s, 94 * s, 108 * s, WHITE, 13,
       0, 1);
  if (s_game.frame % 3 == 0) {
    const f32 size = (0.08f + 0.08f * game_randf()) * s;
    const f32 a = game_randf(), b = game_randf();
    bullet_fire(BULLET_FIRE_YELLOW, 0, m.x - 20 + 40 * a, m.y - 1, m.z - 20 + 40 * b, 0, 0, 0, size, -1);
  }
  m.vy += m.vy / 8;
  if (m.vy < -20) m.vy = -20;
  m.y += m.vy;
  // The size follows the distance flown: every 320 units add 1 to the scale, which starts at 0.35.
  m.ty += fabsf(m.vy) / 320;
  if (m.y < s_mcam[mcam_active_index()].y - ss_draw_distance) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_dromble_bomb) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = s_mcam[ss_active_cam_index];
  if (m.state == 1) {
    m.state = 2;
    m.tx = -500 + 1000 * game_randf();
    m.r = 0;
    // The arc's control height rises with the length of the throw: 400 units from the aim line
    // gives -700.
    m.tz = -300 - fabsf((cam.y - 240) - m.y);
    m.ty = cam.y;
    m.tr = 6.28f * game_randf();
    m.vr = -0.1f + 0.2f * game_randf();
  }
  const f32 x = ss_lerp(m.x, m.tx, m.r), y = ss_lerp(m.y, cam.y - 220, m.r);
  ss_point3_t p0 = {0, 0, -150}, ctrl = {0, 0, m.tz}, p2 = {0, 0, -40}, arc;
  ss_bezier2(&arc, &p0, &ctrl, &p2, m.r);
  const f32 z = arc.z;
  const u32 frame = s_game.frame;
  const bool red = ((frame + (u32)slot) / 2) % 8 == 0;
  draw(sprite_plus("vfx/bomb_01", (i32)((frame / 4) % 4)), m.tr, x, y, z, 50, 50, 100, 100, red ? RED : WHITE,
       red ? 12 : 13);
  draw(ss_fx_sprite(FX_CIRCLE), 0, x, y - 3, 5, 40, 4, 80, 8, ss_shadow_color, 13);
  const mcam_projection_t mark = mcam_project(ss_active_cam_index, m.tx, cam.y - 200, -4, 0);
  if (mcam_scale_drawable(mark.scale))
    ss_draw_screen_sprite_ex(4, ss_sprite_bank, sprite("reticule"), 1, (u16)mark.depth, mark.sx, mark.sy + 10, 17, 12,
                             mark.angle, 1.25f, 1.25f, 0, 0, (frame / 3) % 2 == 0 ? AMBER : WHITE);
  m.tr += m.vr;
  // Shifts the throw's starting point by the camera's movement since the last frame, so the flight
  // keeps its shape on screen. It needs ty refreshed at the end of each frame that continues.
  m.y += cam.y - m.ty;
  if (m.r < 1) {
    // The flight lasts 112 frames; the blast is tested once, on the frame that passes 1, at the x
    // and y just drawn.
    m.r += 0.009f;
    if (m.r > 1) {
      f32 f = 0.65f;
      for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
        trovak_t& t = s_trovak[k];
        if (!t.active || ss_trovak_flash[k] != 0 || t.inv != 0) continue;
        // The loop goes on after a hit, so one bomb can take several bikes; any hit also lowers
        // the drift of the explosions from 0.65 to 0.15 of ss_cam_bump.
        if (fabsf(t.x - x) < 60 && fabsf(bike_track_y(t) - y) < 60 && fabsf(bike_height(k) - m.z) < 60) {
          ss_bike_flag[k] = 1;
          player_set_health(k, 0);
          t.vy = 50;
          f = 0.15f;
        }
      }
      const f32 drift = ss_cam_bump * f;
      bullet_fire(BULLET_EXPLOSION_LARGE, 0, x, y + 12, -20, 0, drift, 0, 0.35f, -1);
      bullet_fire(BULLET_EXPLOSION_LARGE, 0, x - 20, y - 3, -30, 0, drift, 0, 0.25f, -1);
      bullet_fire(BULLET_EXPLOSION_LARGE, 0, x + 20, y - 3, -30, 0, drift, 0, 0.25f, -1);
      mobj_clear(slot);
      return true;
    }
  } else {
    mobj_clear(slot);  // a damaged flight past its end
    return true;
  }
  m.ty = cam.y;
  return true;
}

MOBJ_BEHAVIOUR(mobj_dromble_bomb_2) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  const f32 old_y = m.y;
  m.y += m.vy;
  // With this damping the whole slide comes to 50 times the starting speed: a vy of -10 carries
  // the trap 500 units.
  m.vy *= 0.98f;
  const u32 frame = s_game.frame;
  // The ring gets the damped speed and damps it at the same rate, so it slides along with the trap
  // while it spreads.
  if (frame % 32 == 0) mobj_spawn(TYPE_SHOCK_RING, 0, m.x, old_y, 0, 0, m.vy, 0, 0);
  const i32 effect = frame % 32 < 5 ? 12 : 13;
  draw(sprite("beartrap_01"), 0, m.x, m.y + 4, 0, 48, 48, 96, 48, WHITE, effect);
  draw(sprite("beartrap_02"), 0, m.x, m.y + 1, 0, 48, 48, 96, 48, WHITE, effect);
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    // Written as negated comparisons, so a position that is not a number is skipped as well.
    if (!t.active || !(fabsf(t.x - m.x) < 37.5f) || !(fabsf(bike_track_y(t) - old_y) < 37.5f)) continue;
    if (fabsf(bike_height(k) - m.z) < 60) {
      // A bike in grace at biting height is neither hurt nor credited with a jump, and the trap
      // stays.
      if (t.inv != 0) continue;
      trovak_hurt(k, TRAP_DAMAGE);
      t.vx = 15 + 20 * game_randf();
      if (t.x < m.x) t.vx = -t.vx;
      bullet_fire(BULLET_EXPLOSION, 0, m.x, old_y + 12, -20, 0, 0, 0, 1, -1);
      bullet_fire(BULLET_EXPLOSION, 0, m.x, old_y - 12, -20, 0, 0, 0, 1, -1);
      mobj_clear(slot);
      return true;
    }
    // A trap pays for one jump in all, whichever player makes it; without this mark it would score
    // on every frame a bike is above it.
    if (m.misc2 != 0) continue;
    m.misc2 = 1;
    trovak_t& companion = s_trovak[k + TROVAK_SLOTS];
    // The count is raised first and zeroed if the window has lapsed, so an opening jump scores 0,
    // the next one inside the window 100 and the third 200. The spawned score object receives at
    // most 4, though the points keep rising.
    companion.comp += 1;
    if (companion.next_fire <= 0) companion.comp = 0;  // the first jump opens the window
    ss_add_score(k, COMBO_POINTS * companion.comp);
    mobj_spawn(TYPE_VTRIKE_SCORE, k, m.x, m.y - 50, -120, 0, (t.y - t.prev_y) / 2, 0,
               (f32)(companion.comp < 4 ? companion.comp : 4));
    companion.next_fire = COMBO_WINDOW;
  }
  if (m.y > s_mcam[ss_active_cam_index].y) mobj_clear(slot);
  return true;
}

// The ring widens from about 29 to about 510 units as tx grows by ever smaller steps, and goes
// after 21 frames, when the step falls below 0.07, or sooner if it passes the camera.
MOBJ_BEHAVIOUR(mobj_dromble_bomb_3) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.tr = 0.18f;
    m.tx = 0.75f;
  }
  const f32 s = m.tx * m.tx / 2.5f;
  m.tx += m.tr;
  const f32 old_y = m.y;
  m.y += m.vy;
  m.vy *= 0.98f;
  draw(sprite("beartrap_03"), 0, m.x, old_y - 4, 2, 64 * s, 48, 128 * s, 48, WHITE, 13);
  m.tr *= 0.955f;
  if (m.y > s_mcam[ss_active_cam_index].y || m.tr < 0.07f) mobj_clear(slot);
  return true;
}
