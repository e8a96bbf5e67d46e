// The cockpit view of the colossar's fights (player types 3, 4 and 7): the
// colossar's walking body, the cockpit stacked in depth with its five hero
// pilots and windshield, and the two fists in front; and the mechanics those
// pictures show: the pilots' animations, the fists' punch cycle (rest, wind
// up, thrust, draw back), the sideways dodge and its return to the fight's
// centre, and the tracking of the eye boss the fists hit.
//
// The fights start punches and dodges through the one-frame requests of the
// mode state; the boss objects set the pilots' pose, the hits owed and the
// power meter. Type 3 is a pure view: its requests are cleared before the
// fists run, so its fists punch only when an object sets their state.
#include <math.h>

#include "fx/fx_particles.h"
#include "game_common/fx_trunc.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/bullets.h"
#include "vehicle/frame_phases.h"
#include "vehicle/mobj.h"
#include "vehicle/power_sword.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  COCKPIT_LAYERS = 30,
  PILOTS = 5,
  POSE_IDLE = 0,
  POSE_CATCHPHRASE = 1,
  POSE_HIT = 255,
  PILOT_LAST_FRAME = 14,
  IDLE_FRAMES = 9,
  ANIM_ALL_PILOTS = 255,
  SPARKS = 50,
  SPARK_QUEUE = 4,
  SPARK_PALETTE = 1,
  MOBJ_TYPE_BLINKOR = 20,
  MOBJ_TYPE_BLINKOR_V2 = 22,
  MOBJ_TYPE_BLINKOR_EYE_FAST_V2 = 25,
  BOSS_HIDDEN = 5,
  BOSS_REACHED = 16,  // the boss lets the fists pass
  FIST_REST = 0,
  FIST_THRUST = 1,
  FIST_BACK = 2,
  FIST_WIND_UP = 3,
  DODGE_NONE = 0,
  DODGE_OUT = 1,
  DODGE_RETURN = 2,
  DODGE_HOLD = 30,
  HOLD_RECORD = 10,   // its dodge: the dodge's hold countdown
  END_RECORD = 3,     // its fight_b: non-zero ends a dodge at once
  FIST_RECORD = 4,    // its next_fire: cleared when a fist has drawn back
  POWER_RECORD = 9,   // its next_fire: the power meter; its inv: the trail's frames left
  POWER_FULL = 100,
  TRAIL_FRAMES = 120,
};

const u32 OPAQUE_WHITE = 0xFFFFFFFFu;
const u32 FRAME_DARK = 0xFF191919u;  // (25, 25, 25, 255)
const u32 TRAIL_COLOR = 0x19191919u; // (25, 25, 25, 25)

const char* const k_pilot_names[3][PILOTS] = {
    {"cockpit/Red/Cockpit_Red_Idle_00", "cockpit/Blue/Cockpit_Blue_Idle_00", "cockpit/Black/Cockpit_Black_Idle_00",
     "cockpit/Pink/Cockpit_Pink_Idle_00", "cockpit/Yellow/Cockpit_Yellow_Idle_00"},
    {"cockpit/Red/Cockpit_Red_Zestra_00", "cockpit/Blue/Cockpit_Blue_Zestra_00",
     "cockpit/Black/Cockpit_Black_Zestra_00", "cockpit/Pink/Cockpit_Pink_Zestra_00",
     "cockpit/Yellow/Cockpit_Yellow_Zestra_00"},
    {"cockpit/Red/Cockpit_Red_HitReaction_00", "cockpit/Blue/Cockpit_Blue_HitReaction_00",
     "cockpit/Black/Cockpit_Black_HitReaction_00", "cockpit/Pink/Cockpit_Pink_HitReaction_00",
     "cockpit/Yellow/Cockpit_Yellow_HitReaction_00"},
};
const f32 k_pilot_depth[PILOTS] = {-1, 0, 0, 1, 1};

// A world sprite of the cockpit: drawn at once, in the fog-faded material.
void cockpit_sprite(i32 sprite, f32 r, f32 x, f32 y, f32 z, f32 rx, f32 ry, f32 w, f32 h, u32 color = OPAQUE_WHITE,
                    u8 hflip = 0) {
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, r, x, y, z, rx, ry, w, h, color, SS_EFFECT_FOG, hflip, 0, 0);
}

bool fight_type() { return ss_player_type == SS_PLAYER_FIRST_PERSON || ss_player_type == SS_PLAYER_FIRST_PERSON_V2; }

// The boss object the fight names; null while no slot is named.
const mobj_t* fight_boss() {
  return ss_boss_slot >= 0 && ss_boss_slot < MOBJ_CAPACITY ? &s_mobj[ss_boss_slot] : nullptr;
}

// ---- pilots ----------------------------------------------------------------------------------

// Advances pilot k's frame of the pose by the pose's rule; whether it is drawn.
bool pilot_frame(i32 k, i32 pose, u32 tick) {
  i32& frame = ss_cockpit_frame[k];
  const bool beat = k == 0 ? tick % 3 == 0 : tick % 4 == 0;  // red steps a little faster
  switch (pose) {
    case POSE_IDLE:
      frame = (i32)(tick / 4 % IDLE_FRAMES);
      return true;
    case POSE_CATCHPHRASE:
      if ((ss_cockpit_pilot_anim == k || ss_cockpit_pilot_anim == ANIM_ALL_PILOTS) && frame < PILOT_LAST_FRAME &&
          beat) {
        frame += 1;
      }
      return true;
    case POSE_HIT:
      if (frame < PILOT_LAST_FRAME && beat) frame += 1;
      return true;
    default:
      return false;
  }
}

i32 pose_row(i32 pose) { return pose == POSE_IDLE ? 0 : pose == POSE_CATCHPHRASE ? 1 : 2; }

// The body, the cockpit's layers, the pilots and the windshield.
void draw_cockpit(const trovak_t& t, i32 pose, u32 tick) {
  cockpit_sprite(ss_bank_sprite("colossar/NewWalk/KX_walk_0001", 0), 0, t.x, t.y, t.z - 2, 576, 1024, 1152, 1152);
  f32 yo = 40, zo = -500;
  const i32 frame_layer = ss_bank_sprite("cockpit/cockpit_1", 0);
  for (i32 i = 0; i < COCKPIT_LAYERS; ++i) {
    cockpit_sprite(frame_layer, 0, t.x, t.y - yo + 20, t.z + zo, 96.12f, 96, 192.24f, 108.00001f);
    yo += 3;
  }
  zo += 4;
  cockpit_sprite(ss_bank_sprite("cockpit/cockpit_6", 0), 0, t.x, t.y - yo + 2, t.z + zo + 30, 120.15f, 120, 240.3f,
                 135);
  yo += 8, zo += 4;
  for (i32 k = 0; k < PILOTS; ++k) {
    if (!pilot_frame(k, pose, tick)) continue;
    const i32 sprite = ss_bank_sprite(k_pilot_names[pose_row(pose)][k], ss_cockpit_frame[k]);
    cockpit_sprite(sprite, 0, t.x, t.y - yo + k_pilot_depth[k], t.z + zo, 120.15f, 120, 240.3f, 135);
  }
  // The cockpit's frame flashes dark every four frames while the pilots are hit.
  const u32 c = pose == POSE_HIT && (tick / 4) % 2 == 0 ? FRAME_DARK : OPAQUE_WHITE;
  cockpit_sprite(ss_bank_sprite("cockpit/cockpit_5", 0), 0, t.x, t.y - yo + 2, t.z + zo + 30, 120.15f, 120, 240.3f,
                 135);
  yo += 8, zo += 4;
  cockpit_sprite(ss_bank_sprite("cockpit/kx_cockpit_4", 0), 0, t.x, t.y - yo, t.z + zo + 20, 144.5242f, 140.4f,
                 289.0485f, 157.95f, c);
}

// Fifty sparks from one random point of the screen's upper band, every
// seventh frame of the hit pose in the pure cockpit view. Their depth key is
// held to 0..65535: a key outside would read as "follow the height".
void hit_sparks() {
  const f32 r1 = game_randf(), r2 = game_randf(), r3 = game_randf();
  const f64 key = 16444.0 - (f64)fx_trunc(ss_draw_distance);
  const u32 depth = key > 0 ? (key < 65535 ? (u32)key : 65535u) : 0u;
  fx_particle_desc_t d = {};
  d.pos = {r3 * 480, r2 * 50, 200 + r1 * 40};
  d.palette = SPARK_PALETTE;
  for (i32 n = 0; n < SPARKS; ++n) {
    const i32 life = fx_trunc(game_randf_range(5, 30));
    const i32 thickness = game_rand_upto(10) == 0 ? 2 : 1;
    const f32 angle = game_randf_range(0, 360) * 0.017453292f;
    const f32 speed = game_randf_range(4, 8);
    const f32 vz = game_randf_range(-1, 1);
    const f32 drag = game_randf_range(0.75f, 0.95f);
    d.vel = {speed * cosf(angle) + 2, speed * sinf(angle) + 8, vz};
    d.damping = drag;
    d.life = life;
    d.thickness = thickness;
    fx_particle_spawn(SPARK_QUEUE, depth, &d);
  }
}

// Every eye boss in view: the last one in slot order is the one tracked.
void scan_eye_boss() {
  for (const mobj_t& m : s_mobj) {
    if ((m.type != MOBJ_TYPE_BLINKOR && m.type != MOBJ_TYPE_BLINKOR_V2) || m.state == BOSS_HIDDEN) continue;
    ss_boss_track = m.x;
    ss_boss_y = m.y + 120;
    ss_boss_param = m.z;
    if (ss_boss_x < 0) ss_boss_x = m.x;
  }
}

// ---- dodge -----------------------------------------------------------------------------------

bool dodge_held(i32 dir) { return (dir == -1 && ss_dodge_left > 0) || (dir == 1 && ss_dodge_right > 0); }

// The fists spread apart as the colossar leans out of the fight's centre.
void fist_spread(const trovak_t& t) {
  const f32 d = t.x - ss_boss_x;
  if (ss_dodge_dir == -1) {
    lfz[0] = (f32)dodge_lfz[0] - d / 40;
    lfz[1] = (f32)dodge_lfz[1] - d / 60;
    lbob[1] = -d / 50;
  } else if (ss_dodge_dir == 1) {
    lfz[1] = (f32)dodge_lfz[1] + d / 40;
    lfz[0] = (f32)dodge_lfz[0] + d / 60;
    lbob[0] = d / 50;
  }
}

void slide(trovak_t& t, f32 v) {
  t.x += v;
  s_mcam[0].x += v;
}

// The dodge's hold: it lasts while fast or held, then the boss's place and
// the fast eyes decide when it turns back. With no boss slot named the tests
// on the boss count as not met.
void dodge_hold(trovak_t& t) {
  i32& hold = s_trovak[HOLD_RECORD].dodge;
  if (fabsf(t.dodge_velocity) >= 3 || dodge_held(ss_dodge_dir)) {
    hold = DODGE_HOLD;
    return;
  }
  const mobj_t* b = fight_boss();
  const f32 by = b ? ss_lerp(b->y, b->ty, b->fmisc3) : 0;
  const bool shielded = b && b->state >= 12 && b->state <= 15;
  if (s_trovak[END_RECORD].fight_b != 0 || (b && !shielded && (b->state == 4 || by <= t.y - 300))) {
    t.dodge = DODGE_RETURN;
  }
  if (b && (by > t.y - 100 || b->state == 19 || b->state == 20)) {
    if (hold > 0) {
      hold -= 1;
    } else {
      t.dodge = DODGE_RETURN;
    }
  }
  if (mobj_type_count(MOBJ_TYPE_BLINKOR_EYE_FAST_V2) > 0 && hold == 0) {
    t.dodge = DODGE_RETURN;
  } else if (hold > 0) {
    hold -= 1;
  }
}

void dodge_out(trovak_t& t) {
  ss_punch_hits = 0;
  if (ss_dodge_dir == 0) {
    ss_dodge_dir = t.dodge_velocity < 0 ? -1 : 1;
    for (i32 s = 0; s < 2; ++s) dodge_lfz[s] = fx_trunc(lfz[s]);
  }
  slide(t, t.dodge_velocity);
  t.dodge_velocity *= 0.85f;
  ss_cam_x_smooth = (t.x - ss_boss_x) / 2800;
  dodge_hold(t);
  fist_spread(t);
}

void dodge_return(trovak_t& t) {
  const i32 dir = ss_dodge_dir;
  f32 speed = t.dodge_velocity;
  // Held again: a fresh dodge from the centre that would carry further than
  // where the colossar is goes out again with the speed it would have here.
  if (dodge_held(dir)) {
    f32 p = ss_boss_x, v = 100 * (f32)dir;
    while (fabsf(v) > 1) {
      p += v;
      v *= 0.85f;
      if (dir > 0 ? p > t.x : p < t.x) {
        t.dodge = DODGE_OUT;
        speed = v;
        break;
      }
    }
  }
  fist_spread(t);
  ss_cam_x_smooth = (t.x - ss_boss_x) / 2800;
  slide(t, speed);
  t.dodge_velocity = speed - (f32)dir * 1.8f;
  if ((dir == 1 && t.x < ss_boss_x) || (dir == -1 && t.x > ss_boss_x)) {
    for (i32 s = 0; s < 2; ++s) lfz[s] = (f32)dodge_lfz[s];
    t.dodge = DODGE_NONE;
    ss_dodge_dir = 0;
  }
}

// ---- fists -----------------------------------------------------------------------------------

void wind_up(trovak_t& t, i32 s, i32 o, f32 sgn) {
  ss_punch_carry = 0;
  lfy[s] += (40 - ss_fist_speed[s]) * 0.125f;
  ss_cam_x_smooth += sgn * 0.025f;
  lhook[s] += (-40 - lhook[s]) * 0.125f;
  if (lfy[s] > 39) {
    lfy[s] = 0.3f;
    lstate[s] = FIST_THRUST;
  }
  lfy[o] -= 1;
  t.y += 11;
  s_mcam[0].y += 11;
  lbob[s] += (ss_fist_bob_target[s] - lbob[s]) * 0.25f;
}

// Returns whether the fist, owed hits, thrusts again at once.
bool draw_back(i32 s) {
  if (ss_punch_hits > 0) {
    lstate[s] = FIST_THRUST;
    return true;
  }
  lfy[s] += ss_fist_speed[s];
  ss_fist_speed[s] *= 1.5f;
  if (lfy[s] > 0) {
    lfy[s] = 0;
    lstate[s] = FIST_REST;
    ss_powered = 0;
    s_trovak[FIST_RECORD].next_fire = 0;
  }
  lbob[s] *= 0.6f;
  return false;
}

// How deep the fist would pass the front of the eye boss in reach; 0 when
// none is in reach or the boss lets it pass.
f32 reach_depth(const trovak_t& t, i32 s) {
  const mobj_t* b = fight_boss();
  f32 q = 0;
  if ((!b || b->state != BOSS_REACHED) && fabsf(ss_boss_track - t.x) < 100) {
    q = ss_boss_y - (t.y - ss_fist_reach + lfy[s]);
  }
  return q > 0 ? q : 0;
}

// The thrust: a fist owed hits scores once a frame where it stands;
// otherwise it flies on and lands at -30 or at the boss's front, firing the
// probe that the objects' hit test finds. Returns the reach depth left.
f32 thrust(trovak_t& t, i32 s, i32 o, f32 sgn, f32 q, f32 fz) {
  f32 f = lfy[s];
  bool scored = false;
  if ((f < -10 || q != 0) && ss_punch_hits > 0) {
    ss_punch_hits -= 1;
    ss_shake = 20;
    q = 0;
    ss_punch_carry = ss_fist_speed[s];
    scored = true;
  } else {
    lhook[s] *= 0.6f;
  }
  if (!scored && q == 0) {
    f -= ss_fist_speed[s];
    lfy[s] = f;
  }
  ss_fist_speed[s] += 1.8f;
  if (f < -10 && ss_punch_hits == 0) ss_shake = 20;
  if (!scored && (f < -30 || q != 0)) {
    lstate[s] = FIST_BACK;
    if (q == 0) lfy[s] = f = -30;
    ss_fist_speed[s] = q == 0 ? 0.001f : 0.05f;
    if (ss_punch_carry != 0) {
      ss_fist_speed[s] = ss_punch_carry;
      ss_punch_carry = 0;
    }
    ss_shake = 20;
    bullet_fire(BULLET_SIGNAL, 0, t.x + sgn * (lfx[s] + lhook[s]), q + t.y - ss_fist_reach + f,
                fz + t.z - 30 + lfz[s], 0, 0, 0, 0.05f, -1);
  }
  lfy[o] += 4;
  if (!scored && ss_player_type != SS_PLAYER_COCKPIT) {
    const f32 lunge = fabsf(ss_fist_speed[s]) * 5 * 0.5f;
    t.y -= lunge;
    s_mcam[0].y -= lunge;
  }
  lbob[s] *= 0.86f;
  return q;
}

// The power trail behind a fist drawing back while powered: a full meter
// starts 120 frames of it.
void power_trail(i32 s, f32 x, f32 y, f32 z, f32 k) {
  trovak_t& power = s_trovak[POWER_RECORD];
  if (lstate[s] == FIST_BACK && ss_powered) {
    if (power.next_fire >= POWER_FULL && power.inv <= 0) {
      power.inv = TRAIL_FRAMES;
      power.next_fire = 0;
    }
    if (power.inv > 0) {
      const i32 sprite = ss_bank_sprite("circle_2", 0);
      for (i32 d = 0; d <= 10; d += 2) {
        mobj_spawn_sprite_trail(5, ss_sprite_bank, sprite, 1, ss_fist_tilt[s] * 0.5f, x, y + (f32)d - 10, z,
                                70.5f * k, 70.5f * k, 141 * k, 141 * k, TRAIL_COLOR, 3, 0, 0, 0, 0);
      }
    }
  }
  if (!ss_powered) {
    power.inv = 0;
  } else if (power.inv > 0) {
    power.inv -= 1;
  }
}

void draw_fist(const trovak_t& t, i32 s, f32 sgn, f32 q, f32 fz, u32 tick) {
  const f32 k = fabsf(lfy[s]) / 310 + 0.3f;
  f32 j = 0;
  if (ss_powered) {
    const f32 wave = 10 * cosf((f32)tick / 5);
    j = s == 0 ? 10 - wave : 10 + wave;
  }
  if (ss_sword_phase != 0) return;
  const f32 x = t.x + sgn * (lfx[s] + lhook[s] - lbob[s]);
  const f32 y0 = q + j + t.y - ss_fist_reach;
  const f32 f = lfy[s];
  const f32 z = fz + t.z - 30 + lfz[s];
  const u8 flip = s == 1;
  cockpit_sprite(ss_bank_sprite("colossar/lfist_00", 0), ss_fist_tilt[s] * 0.5f, x, y0 + f, z, 47 * k, 54 * k, 94 * k,
                 108 * k, OPAQUE_WHITE, flip);
  power_trail(s, x, y0 + f, z, k);
  const i32 arm = ss_bank_sprite("colossar/lfist_01", 0);
  const f32 m = 0.8f * k, n = 1.4f * m;
  const f32 x2 = x - sgn * (8 + fabsf(f) * 0.125f);
  cockpit_sprite(arm, 0, x2, y0 + 0.9f * f + 5, z + 2, 67 * m, 82 * m, 134 * m, 164 * m, OPAQUE_WHITE, flip);
  cockpit_sprite(arm, 0, x2 - sgn * 58 * n, y0 + 30 + 0.9f * f + 5, z + 22, 67 * n, 82 * n, 134 * n, 164 * n,
                 OPAQUE_WHITE, flip);
  cockpit_sprite(ss_bank_sprite("colossar/lfist_02", 0), ss_fist_tilt[s] / 10, x - sgn * 30, y0 + 0.75f * f + 10,
                 z + 21, 36.6912f, 43.9824f, 73.6176f, 88.2f, OPAQUE_WHITE, flip);
}

void fist(trovak_t& t, i32 s, f32 zb, u32 tick) {
  const i32 o = 1 - s;
  const f32 sgn = s == 0 ? 1.0f : -1.0f;
  const f32 amplitude = ss_powered ? 8.0f : 2.0f;
  if (ss_powered && t.dodge == DODGE_NONE) ss_fist_bob_phase[s] += 0.4f;
  const f32 fz = cosf(ss_fist_bob_phase[s]) * amplitude + zb;
  if (t.dodge == DODGE_NONE) ss_fist_bob_phase[s] += 0.05f;

  const i32 request = s == 0 ? ss_punch_left : ss_punch_right;
  if (ss_sword_phase == 0 && lstate[0] == FIST_REST && lstate[1] == FIST_REST && t.dodge == DODGE_NONE &&
      request > 0) {
    ss_loop_voices[SS_SHOT_VOICE] = sound_play_by_name("sfx_kx_servo_high", nullptr);
    ss_fist_speed[s] = 0;
    lstate[s] = FIST_WIND_UP;
    ss_fist_bob_target[s] = (f32)(game_rand() % 240);
  }
  if (lstate[0] == FIST_REST && lstate[1] == FIST_REST) lfy[o] *= 0.8f;
  if (lstate[s] == FIST_WIND_UP) wind_up(t, s, o, sgn);
  const bool again = lstate[s] == FIST_BACK && draw_back(s);
  if (!again && lstate[s] == FIST_REST) lhook[s] *= 0.6f;
  if (t.dodge == DODGE_NONE) t.x += (ss_boss_x - t.x) / 96;
  f32 q = reach_depth(t, s);
  if (lstate[s] == FIST_THRUST) q = thrust(t, s, o, sgn, q, fz);
  ss_fist_tilt[s] = fabsf(lfy[s]) / 30 * sgn;
  draw_fist(t, s, sgn, q, fz, tick);
}

}  // namespace

void ss_cockpit_draw() {
  trovak_t& t = s_trovak[0];
  const u32 tick = s_game.frame;
  const f32 pose_value = t.fmisc1;
  const i32 pose = pose_value == 0 ? POSE_IDLE : pose_value == 1 ? POSE_CATCHPHRASE : pose_value == 255 ? POSE_HIT : -1;
  draw_cockpit(t, pose, tick);
  if (ss_player_type == SS_PLAYER_COCKPIT) {
    if (tick % 7 == 0 && pose == POSE_HIT) hit_sparks();
    ss_punch_left = ss_punch_right = 0;
    ss_cam_x_smooth = 0;
  }
  scan_eye_boss();
  if (t.dodge == DODGE_OUT) {
    dodge_out(t);
  } else if (t.dodge == DODGE_RETURN) {
    dodge_return(t);
  }

  const f32 zb = -488 - (ss_fist_height + 12);
  fist(t, 0, zb, tick);
  if (fight_type() && ss_sword_phase > 0) {
    ss_power_sword_update();
    if (ss_servo_level > 0) ss_servo_level -= 1;
  }
  fist(t, 1, zb, tick);
}
