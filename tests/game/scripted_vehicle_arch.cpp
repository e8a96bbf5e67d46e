// The vehicle driver's policies for the desert arch of the battle machines
// (level 14) and the blinkor's cockpit fight (level 19). Each looks at what a
// player sees and returns the pad buttons it holds; it never writes a game
// record.
//
// The cockpit fight is boxed as the desert's (scripted_vehicle_cockpit.cpp).
// On the battle machines each player fires, aims and steers as on the
// wattlor-clukka stretch and drives into the hidden collectable; while the
// harvester stands over the road it steers instead to the point of the road
// farthest from the harvester's feet and shards that stays near the body,
// whose arms it shoots from there; in the eye boss's fight it steers out of
// the lanes of the small eyes ahead, the drop bombs and the beam's sweep, and
// jumps a small eye it cannot round and the beam's end as it sweeps by. It keeps its missiles from before the
// underground base for the nodes of its hall, locks them on the node facing
// it, turns the hall when none does and keeps out from under the laser ships'
// low beams.
#include <math.h>

#include "input/input.h"
#include "players/players.h"
#include "scripted_vehicle.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  LEVEL_DESERT_ARCH = 14,
  LEVEL_BLINKOR = 19,
};

const u32 PAD_A = 1u << INPUT_BUTTON_A;  // jump
const u32 PAD_X = 1u << INPUT_BUTTON_X;  // attack
const u32 PAD_UP = 1u << INPUT_BUTTON_DPAD_UP;
const u32 PAD_DOWN = 1u << INPUT_BUTTON_DPAD_DOWN;
const u32 PAD_LEFT = 1u << INPUT_BUTTON_DPAD_LEFT;
const u32 PAD_RIGHT = 1u << INPUT_BUTTON_DPAD_RIGHT;

const f32 FOOT_REACH = 1200.0f;    // feet farther along the road than this are no danger
const f32 FOOT_SAFE = 420.0f;      // a foot this far to the side can neither stamp nor grind
const f32 SHARD_CLEAR = 200.0f;    // a shard's burst to the side, with the machine's own width
const f32 SHOT_AHEAD = 900.0f;     // a small eye this close ahead is steered around
const f32 SHOT_CLEAR = 170.0f;     // a small eye's reach to the side, with the machine's own width
const f32 DROP_CLEAR = 230.0f;     // a drop bomb's burst to the side, likewise
const f32 BEAM_CLEAR = 260.0f;     // the beam's cut to the side, likewise
const f32 JUMP_AHEAD = 260.0f;     // a small eye this close ahead in the lane is jumped
const f32 BEAM_JUMP = 200.0f;      // the beam's end this close to the side is jumped
const f32 SECRET_RANGE = 3000.0f;  // a hidden collectable this close ahead is driven into
const f32 STUCK_SPEED = 0.5f;      // a machine moving on slower than this is held up
const f32 BASE_AHEAD = 5000.0f;    // missiles are kept from this far before the base on
const f32 SCREEN_TO_WORLD = 4.0f;  // a crosshair pixel off a node, as world units to steer
const f32 NODE_SLACK = 6.0f;       // world units off a node's aim point it lets be
const f32 STEER_SLACK = 30.0f;     // world units off the chosen x it lets be
const f32 CANDIDATE_STEP = 20.0f;  // the road's width searched in steps of this

// What threatens a machine from the side: a place on the road and how far
// from it the machine must keep.
struct danger_t {
  f32 x, clear;
};

struct dangers_t {
  danger_t d[64];
  i32 n = 0;
  void add(f32 x, f32 clear) {
    if (n < 64) d[n++] = {x, clear};
  }
  // How far the nearest danger's reach is from x, at most `cap`.
  f32 room(f32 x, f32 cap) const {
    f32 r = cap;
    for (i32 k = 0; k < n; ++k) r = fminf(r, fabsf(x - d[k].x) - d[k].clear);
    return r;
  }
};

// The x of the road nearest `want` among those with the most room (room
// beyond `cap` counting the same).
f32 safest_x(const dangers_t& dangers, f32 want, f32 cap) {
  f32 best_x = want, best_score = -1e30f;
  for (f32 x = ss_xlimit_min; x <= ss_xlimit_max; x += CANDIDATE_STEP) {
    const f32 score = dangers.room(x, cap) * 10 - fabsf(x - want);
    if (score > best_score) best_score = score, best_x = x;
  }
  return best_x;
}

// The harvester body standing over the road near the machine, -1 none.
i32 harvester_near(const trovak_t& t) {
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
    const mobj_t& m = s_mobj[k];
    if (m.state > 0 && m.type == MOBJ_TYPE_HARVESTER && m.state != 1 && fabsf(m.y - t.y) < 2600) return k;
  }
  return -1;
}

// The harvester's feet near the machine, planted, drawn and landing alike,
// and the crystal shards it throws, where they fly and where they land.
void harvester_dangers(const trovak_t& t, dangers_t* out) {
  for (const mobj_t& m : s_mobj) {
    if (m.state <= 0) continue;
    if (m.type == MOBJ_TYPE_HARVESTER_LEG) {
      if (fabsf(m.vy - t.y) < FOOT_REACH) out->add(m.vx, 0);
      if (fabsf(m.ty - t.y) < FOOT_REACH) out->add(m.tx, 0);
      if (fabsf(m.vr - t.y) < FOOT_REACH) out->add(m.r, 0);  // where it is drawn, its saw grinding
    }
    // A shard's room counts against FOOT_SAFE, the room the feet are measured by.
    if (m.type == MOBJ_TYPE_HARVESTER_SHARD && m.state > 1 && fabsf(m.ty - t.y) < FOOT_REACH) {
      out->add(m.tx, SHARD_CLEAR - FOOT_SAFE);
      out->add(m.vz, SHARD_CLEAR - FOOT_SAFE);
    }
  }
}

// The eye boss's fight near the machine: the small eyes ahead, the drop
// bombs over it and the beam's end on the ground, with the side it sweeps to.
void eye_dangers(const trovak_t& t, dangers_t* out) {
  for (const mobj_t& m : s_mobj) {
    if (m.state <= 0) continue;
    const f32 ahead = t.y - m.y;
    if (m.type == MOBJ_TYPE_WAVE_EYE_SHOT && ahead > -80 && ahead < SHOT_AHEAD) out->add(m.x, SHOT_CLEAR);
    if (m.type == MOBJ_TYPE_BOSS_EYE_DROP && fabsf(ahead) < 600) out->add(m.x, DROP_CLEAR);
    if (m.type == MOBJ_TYPE_BOSS_EYE && m.state == 6 && m.fmisc2 > 0.3f) {
      const f32 end_x = ss_smoothstep(-500, 2100, m.vz);
      const bool rightward = m.misc8 == 0 || m.misc8 == 2;
      out->add(end_x, BEAM_CLEAR);
      out->add(end_x + (rightward ? 1 : -1) * BEAM_CLEAR, BEAM_CLEAR);  // where it sweeps next
    }
  }
}

// Whether a small eye lies so close ahead in the machine's lane that only a
// jump clears it: it strikes what passes under its height, not over it.
bool small_eye_close(const trovak_t& t) {
  for (const mobj_t& m : s_mobj) {
    if (m.state <= 0 || m.type != MOBJ_TYPE_WAVE_EYE_SHOT) continue;
    const f32 ahead = t.y - m.y;
    if (ahead > -40 && ahead < JUMP_AHEAD && fabsf(m.x - t.x) < SHOT_CLEAR - 40) return true;
  }
  return false;
}

// Whether the beam's end sweeps so close by the machine that it is jumped:
// the beam cuts only the ground at its end, and a machine in the air lets it
// pass beneath.
bool beam_end_close(const trovak_t& t) {
  for (const mobj_t& m : s_mobj) {
    if (m.state != 6 || m.type != MOBJ_TYPE_BOSS_EYE || !(m.fmisc2 > 0.3f)) continue;
    if (fabsf(ss_smoothstep(-500, 2100, m.vz) - t.x) < BEAM_JUMP) return true;
  }
  return false;
}

// A hidden collectable standing on the road within SECRET_RANGE ahead, -1 none.
i32 secret_ahead(const trovak_t& t) {
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
    const mobj_t& m = s_mobj[k];
    if (m.state > 0 && m.type == MOBJ_TYPE_SECRET && t.y - m.y > -40 && t.y - m.y < SECRET_RANGE) return k;
  }
  return -1;
}

// Whether the underground base lies ahead, its hall not yet fought in.
bool base_ahead(const trovak_t& t) {
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == MOBJ_TYPE_UNDERGROUND_BASE) return m.misc2 < 2 && t.y - m.y < BASE_AHEAD;
  }
  return false;
}

// Whether the underground base's hall fight is on (its phase 2).
bool base_fighting() {
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == MOBJ_TYPE_UNDERGROUND_BASE) return m.misc2 == 2;
  }
  return false;
}

// A low laser ship's beam burns a machine under it. Where a low ship's sweep
// will pass over the machine (between the beam and the point it sweeps
// toward, with a margin), the x beyond that point, which the beam never
// crosses; false while no sweep threatens.
bool beam_escape(const trovak_t& t, f32* escape) {
  const f32 cam_x = s_mcam[mcam_active_index()].x;
  for (const mobj_t& m : s_mobj) {
    if (m.state != 3 || m.type != MOBJ_TYPE_ELEVATOR_FLYER || !(m.z > -270 || m.tz > -270)) continue;
    const f32 wx = cam_x + m.x, to = cam_x + m.tx;
    const f32 lo = fminf(wx, to) - 110, hi = fmaxf(wx, to) + 110;
    if (t.x < lo || t.x > hi) continue;
    *escape = to >= wx ? hi + 60 : lo - 60;
    if (*escape > ss_xlimit_max - 20 || *escape < ss_xlimit_min + 20) *escape = to >= wx ? lo - 60 : hi + 60;
    return true;
  }
  return false;
}

// The buttons `b` with the steering toward x, within `slack`.
u32 steer_to(u32 b, f32 x, const trovak_t& t, f32 slack = STEER_SLACK) {
  b &= ~(PAD_LEFT | PAD_RIGHT);
  if (x - t.x > slack) b |= PAD_RIGHT;
  if (x - t.x < -slack) b |= PAD_LEFT;
  return b;
}

// In the base's hall: out from under the laser ships' low beams; else the
// crosshair onto the node facing the camera nearest it, the attack held while
// missiles last so that one flies whenever the lock holds; with no node
// facing, pushing against the right side turns the hall.
u32 base_think(scripted_vehicle_t* v, const trovak_t& t, u32 b) {
  b &= ~(PAD_UP | PAD_DOWN);
  if (t.weapon == 2 && ss_trovak_ammo[v->slot] > 0) b |= PAD_X;
  f32 escape = 0;
  if (beam_escape(t, &escape)) {
    v->policy = "out from under a laser ship";
    return steer_to(b, escape, t);
  }
  const i32 cam = mcam_active_index();
  const ss_point2_t c = ss_crosshair_pos[v->slot];
  f32 best_d = 1e30f;
  mcam_projection_t best = {};
  v->target = -1;
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
    const mobj_t& m = s_mobj[k];
    if (m.state <= 0 || m.type != MOBJ_TYPE_BASE_ARMS_ROCKET_TEST || m.misc3 != 1) continue;
    const mcam_projection_t p = mcam_project(cam, m.x, m.y, m.z + 20, 0);
    const f32 d = fabsf(p.sx - c.x);
    if (d < best_d) v->target = k, best_d = d, best = p;
  }
  if (v->target < 0) {
    v->policy = "turning the hall";
    return steer_to(b, ss_xlimit_max + 100, t);
  }
  if (best.sy < c.y - 3) b |= PAD_UP;
  if (best.sy > c.y + 3) b |= PAD_DOWN;
  v->policy = "aiming at a node";
  return steer_to(b, t.x + (best.sx - c.x) * SCREEN_TO_WORLD, t, NODE_SLACK);
}

u32 machine_arch_think(scripted_vehicle_t* v) {
  const u32 b = scripted_vehicle_machine_think(v);
  const trovak_t& t = s_trovak[v->slot];
  if (!t.active) return b;
  if (base_fighting()) return base_think(v, t, b);
  if (base_ahead(t) && t.weapon == 2) {
    v->policy = "keeping the missiles for the base's nodes";
    return b & ~PAD_X;
  }
  dangers_t dangers;
  if (const i32 body = harvester_near(t); body >= 0) {
    harvester_dangers(t, &dangers);
    v->policy = "clear of the harvester's feet";
    return steer_to(b, safest_x(dangers, s_mobj[body].x, FOOT_SAFE), t);
  }
  // A machine held up rounds what holds it, as the machines' policy steers it.
  const bool held_up = t.z >= 0 && t.prev_y - t.y < STUCK_SPEED;
  if (const i32 secret = secret_ahead(t); secret >= 0 && !held_up) {
    v->policy = "to the hidden collectable";
    return steer_to(b, s_mobj[secret].x, t);
  }
  eye_dangers(t, &dangers);
  if (dangers.room(t.x, 1) >= 1) return b;
  v->policy = "out of the eye's fire";
  const bool jump = small_eye_close(t) || beam_end_close(t);
  return steer_to(b | (jump ? PAD_A : 0), safest_x(dangers, t.x, 1), t);
}

}  // namespace

bool scripted_vehicle_arch_drives() {
  const i32 level = super_scaler_current_level();
  return level == LEVEL_DESERT_ARCH || level == LEVEL_BLINKOR;
}

u32 scripted_vehicle_arch_think(scripted_vehicle_t* v) {
  if (super_scaler_current_level() == LEVEL_BLINKOR) return scripted_vehicle_boxer_think(v);
  return machine_arch_think(v);
}
