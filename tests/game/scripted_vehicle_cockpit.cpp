// The vehicle driver's policies for the cockpit tutorial (level 38), the
// desert's cockpit fight (level 18) and the wattlor-clukka stretch of the
// battle machines (level 13). Each looks at what a player sees and returns
// the pad buttons it holds; it never writes a game record.
//
// In the cockpit fights one player, the pilot, boxes the boss: the fists take
// turns (jump the right, attack the left), the colossar walks up to a boss
// that stands off, steps aside from a shot flying down the middle lane and
// leans toward the side a lunging boss leapt to. Every player holds the skip
// button while the robot's transformation or the sword sequence plays, and
// taps attack for the button mash that ends the fight. In the tutorial's
// lunge practice the pilot only dodges, as the practice asks.
//
// On the battle machines each player holds on up the track, fires, steers
// under the nearest lock target ahead (the runners and their fireballs
// first, then the boss) and out of the lane of a fireball that has come close.
#include <math.h>

#include "input/input.h"
#include "scripted_vehicle.h"
#include "vehicle/cockpit_boxer.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 PAD_A = 1u << INPUT_BUTTON_A;  // jump: the right fist
const u32 PAD_X = 1u << INPUT_BUTTON_X;  // attack: the left fist, the machines' gun, the mash
const u32 PAD_BACK = 1u << INPUT_BUTTON_BACK;  // skip
const u32 PAD_UP = 1u << INPUT_BUTTON_DPAD_UP;
const u32 PAD_LEFT = 1u << INPUT_BUTTON_DPAD_LEFT;
const u32 PAD_RIGHT = 1u << INPUT_BUTTON_DPAD_RIGHT;

enum : i32 {
  LEVEL_WATTLOR_CLUKKA = 13,
  LEVEL_DESERT = 18,
  LEVEL_TRAINING = 38,
};

const u32 PUNCH_PERIOD = 6;     // ticks between the pilot's punches, the fists in turn
const u32 PRACTICE_PERIOD = 30;  // in the punch practice, one landed punch each before the next
const u32 MASH_PERIOD = 4;      // the mash's taps

// ---- the cockpit fights ----------------------------------------------------------------------------

// Whether the robot's transformation or the sword sequence plays. The pool is
// read as it stands: the census query would write its counters.
bool sequence_plays() {
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && (m.type == MOBJ_TYPE_COLOSSAR_INTERMISSION || m.type == MOBJ_TYPE_COLOSSWORD_INTERMISSION)) {
      return true;
    }
  }
  return false;
}

u32 cockpit_think(scripted_vehicle_t* v) {
  const u32 t = v->tick;
  u32 b = sequence_plays() ? PAD_BACK : 0;
  if (v->slot != kx_pilot()) {
    v->policy = "riding along, mashing";
    return b | (t % MASH_PERIOD == 0 ? PAD_X : 0);
  }
  const i32 slot = ss_boss_slot;
  if (slot < 0 || slot >= MOBJ_CAPACITY || s_mobj[slot].type != MOBJ_TYPE_BOSS_BLINKOR_V2) {
    v->policy = "waiting for the boss";
    return b | (t % MASH_PERIOD == 0 ? PAD_X : 0);
  }
  v->target = slot;
  const mobj_t& boss = s_mobj[slot];
  const trovak_t& c = s_trovak[0];
  const bool leaping = boss.state == 12 || boss.state == 13;
  const bool lunge = boss.state == 14 || boss.state == 15 || (leaping && boss.misc6 > 40);
  const bool lunge_left = lunge && (boss.state == 12 || boss.state == 14);
  const i32 side = lunge ? 0 : cockpit_boxer_shot_side();
  if (side < 0 || (lunge_left && t % 4 < 2)) b |= PAD_LEFT;
  if (side > 0 || (lunge && !lunge_left && t % 4 < 2)) b |= PAD_RIGHT;
  if (!lunge && !leaping && c.y - boss.y > (kx_sword_phase() > 0 ? 340 : 460)) b |= PAD_UP;
  const i32 step = kx_tutorial_step();
  if (lunge || step == 3) {
    v->policy = lunge ? "dodging a lunge" : "waiting for the lunge to dodge";
    return b;
  }
  const u32 period = step == 1 ? PRACTICE_PERIOD : PUNCH_PERIOD;
  if (t % period == 0) b |= (t / period) % 2 == 0 ? PAD_A : PAD_X;
  v->policy = side != 0 ? "stepping aside from a shot" : "boxing";
  return b;
}

// ---- the battle machines ---------------------------------------------------------------------------

const f32 STEER_SLACK = 40.0f;      // world units off the aim it lets be
const f32 SCREEN_TO_WORLD = 4.0f;   // a crosshair pixel off the target, as world units to steer
const f32 LOCK_RANGE = 2600.0f;     // how far ahead of the machine a target is looked for
const f32 SHOT_NEAR = 900.0f;       // a fireball this close ahead is steered out of, not shot
const f32 SHOT_WIDTH = 110.0f;      // half the lane a fireball sweeps, with the machine's own width
const u32 FIRE_PERIOD = 8;          // the attack down half of each period

// The lock target steered under: the nearest runner or fireball ahead, else the nearest target.
i32 machine_target(const trovak_t& t, f32 cam_y) {
  i32 best = -1;
  f32 best_d = 1e30f;
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
    const mobj_t& m = s_mobj[k];
    if (m.state <= 0 || !mobj_type_targetable(m.type) || !(m.y < cam_y - 200) || !(m.z <= 0)) continue;
    const f32 d = t.y - m.y;
    if (d < -10 || d > LOCK_RANGE) continue;
    const bool runner = m.type == MOBJ_TYPE_TROVAK_WATTLOR || m.type == MOBJ_TYPE_TROVAK_WATTLOR_SHOT;
    const f32 key = d - (runner ? LOCK_RANGE : 0);
    if (key < best_d) best = k, best_d = key;
  }
  return best;
}

// The side (-1 left, 1 right, 0 none) to steer to from the nearest fireball
// whose lane the machine stands in; toward the track's roomier side.
i32 shot_escape(const trovak_t& t) {
  f32 nearest = SHOT_NEAR;
  i32 side = 0;
  for (const mobj_t& m : s_mobj) {
    if (m.state <= 0 || m.type != MOBJ_TYPE_TROVAK_WATTLOR_SHOT) continue;
    const f32 d = t.y - m.y;
    if (d < -60 || d > nearest || fabsf(m.x - t.x) > SHOT_WIDTH) continue;
    nearest = d;
    const f32 mid = 0.5f * (ss_xlimit_min + ss_xlimit_max);
    side = m.x > t.x ? -1 : m.x < t.x ? 1 : (t.x < mid ? 1 : -1);
    if (side < 0 && t.x - ss_xlimit_min < SHOT_WIDTH) side = 1;
    if (side > 0 && ss_xlimit_max - t.x < SHOT_WIDTH) side = -1;
  }
  return side;
}

u32 machine_think(scripted_vehicle_t* v) {
  const trovak_t& t = s_trovak[v->slot];
  u32 b = PAD_UP | (v->tick % FIRE_PERIOD < FIRE_PERIOD / 2 ? PAD_X : 0);
  if (!t.active) {
    v->policy = "waiting for the machine";
    v->target = -1;
    return b;
  }
  if (const i32 side = shot_escape(t); side != 0) {
    v->policy = "out of a fireball's lane";
    v->target = -1;
    return b | (side < 0 ? PAD_LEFT : PAD_RIGHT);
  }
  const i32 camera = mcam_active_index();
  f32 aim = 0.5f * (ss_xlimit_min + ss_xlimit_max);
  v->target = machine_target(t, s_mcam[camera].y);
  if (v->target >= 0) {
    const mobj_t& m = s_mobj[v->target];
    const ss_point3_t a = mobj_aim_offset(m.type, v->target);
    const mcam_projection_t p = mcam_project(camera, m.x + a.x, m.y + a.y, m.z + a.z, 0);
    aim = t.x + (p.sx - ss_crosshair_pos[v->slot].x) * SCREEN_TO_WORLD;
    v->policy = "steer under a target";
  } else {
    v->policy = "to the track's middle";
  }
  if (!isfinite(aim)) return b;
  if (aim - t.x > STEER_SLACK) b |= PAD_RIGHT;
  if (aim - t.x < -STEER_SLACK) b |= PAD_LEFT;
  return b;
}

}  // namespace

bool scripted_vehicle_cockpit_drives() {
  const i32 level = super_scaler_current_level();
  return level == LEVEL_TRAINING || level == LEVEL_DESERT || level == LEVEL_WATTLOR_CLUKKA;
}

u32 scripted_vehicle_cockpit_think(scripted_vehicle_t* v) {
  return super_scaler_current_level() == LEVEL_WATTLOR_CLUKKA ? machine_think(v) : cockpit_think(v);
}
