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
// On the battle machines each player fires and aims, steering the crosshair
// across by the machine and up and down with the stick, at the nearest
// runner or fireball ahead, else the boss, else the nearest lock target; it
// steers out of the lane of a fireball that has come close, jumps the slams'
// craters, drives through the pickups hanging over the road and rounds
// whatever solid holds it up.
#include <math.h>

#include "input/input.h"
#include "scripted_vehicle.h"
#include "state/game_state.h"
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

u32 cockpit_fight_think(scripted_vehicle_t* v) {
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

const u32 PAD_DOWN = 1u << INPUT_BUTTON_DPAD_DOWN;
const f32 STEER_SLACK = 40.0f;      // world units off the aim it lets be
const f32 SCREEN_TO_WORLD = 4.0f;   // a crosshair pixel off the target, as world units to steer
const f32 AIM_SLACK = 6.0f;         // crosshair pixels off the target's height it lets be
const f32 AIM_IDLE_Y = 110.0f;      // the crosshair's height with nothing to aim at
const f32 LOCK_RANGE = 3000.0f;     // how far ahead of the machine a target is looked for
const f32 SHOT_NEAR = 900.0f;       // a fireball this close ahead is steered out of
const f32 SHOT_WIDTH = 110.0f;      // half the lane a fireball sweeps, with the machine's own width
const f32 AIR_TICKS = 50.0f;        // a held jump's time in the air
const f32 PIT_MARGIN = 60.0f;       // landed this far past a pit's far edge
const f32 PICKUP_RANGE = 1200.0f;   // a hanging pickup this close ahead is driven through
const u32 FIRE_PERIOD = 8;          // the attack down half of each period
const f32 STUCK_SPEED = 0.5f;       // a machine moving on slower than this is held up
const u32 STUCK_SIDE_TICKS = 90;    // how long it tries one side of what holds it

// What the machine's shots are aimed at: the nearest runner or fireball
// ahead, else the boss, else the nearest lock target.
struct machine_aim_t {
  i32 slot;  // -1 none
  f32 x, y, z;  // the point aimed at
};

machine_aim_t machine_target(const trovak_t& t, f32 cam_y) {
  machine_aim_t best = {-1, 0, 0, 0};
  f32 best_key = 1e30f;
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
    const mobj_t& m = s_mobj[k];
    if (m.state <= 0) continue;
    const bool runner = m.type == MOBJ_TYPE_TROVAK_WATTLOR || m.type == MOBJ_TYPE_TROVAK_WATTLOR_SHOT;
    const bool boss = m.type == MOBJ_TYPE_BOSS_TROVAK_WATTLOR_CLUKKA && m.state >= 5 && m.state <= 7;
    if (!runner && !boss && (!mobj_type_targetable(m.type) || !(m.z <= 0))) continue;
    machine_aim_t aim = {k, m.x, m.y, m.z};
    if (boss) {
      aim.y = m.vr, aim.z = m.z - 70;  // it flies at vr; its hit box stands 70 above its z
    } else if (m.type == MOBJ_TYPE_TROVAK_WATTLOR) {
      aim.z = m.z - 120;
    } else if (!runner) {
      const ss_point3_t a = mobj_aim_offset(m.type, k);
      aim.x += a.x, aim.y += a.y, aim.z += a.z;
    }
    if (!(aim.y < cam_y - 200)) continue;
    const f32 d = t.y - aim.y;
    if (d < -10 || d > LOCK_RANGE) continue;
    const f32 key = d - (runner ? 2 * LOCK_RANGE : boss ? LOCK_RANGE : 0);
    if (key < best_key) best = aim, best_key = key;
  }
  return best;
}

// The nearest hanging pickup ahead within PICKUP_RANGE, -1 none.
i32 pickup_ahead(const trovak_t& t) {
  i32 best = -1;
  f32 best_d = PICKUP_RANGE;
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
    const mobj_t& m = s_mobj[k];
    if (m.state != 1 || m.type != MOBJ_TYPE_TROVAK_RING || m.r != 0) continue;
    const f32 d = t.y - m.y;
    if (d > 0 && d < best_d) best = k, best_d = d;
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

// Whether to hold jump: a pit lies across the machine's way close enough
// that a jump now lands past its far edge at the machine's speed, or the
// machine is in the air over one.
bool pit_jump(const trovak_t& t) {
  const f32 speed = t.prev_y - t.y > 1 ? t.prev_y - t.y : 1;
  const bool airborne = t.z < 0;
  for (const mobj_t& m : s_mobj) {
    if (m.state <= 0 || m.type != MOBJ_TYPE_OBSTACLE_PIT || t.x <= m.x || t.x >= m.x + m.vx) continue;
    const f32 ahead = t.y - m.y;  // to the near edge
    if (airborne && ahead > -m.vz - PIT_MARGIN && ahead < speed * AIR_TICKS) return true;
    const f32 lead = speed * AIR_TICKS - m.vz - PIT_MARGIN;
    if (ahead > 0 && ahead < (lead > 2 * speed ? lead : 2 * speed)) return true;
  }
  return false;
}

u32 machine_drive_think(scripted_vehicle_t* v) {
  const trovak_t& t = s_trovak[v->slot];
  u32 b = v->tick % FIRE_PERIOD < FIRE_PERIOD / 2 ? PAD_X : 0;
  if (!t.active) {
    v->policy = "waiting for the machine";
    v->target = -1;
    return b;
  }
  if (pit_jump(t)) b |= PAD_A;
  const i32 camera = mcam_active_index();
  const machine_aim_t target = machine_target(t, s_mcam[camera].y);
  v->target = target.slot;
  const ss_point2_t c = ss_crosshair_pos[v->slot];
  f32 aim_x = 0.5f * (ss_xlimit_min + ss_xlimit_max), aim_y = AIM_IDLE_Y;
  if (v->target >= 0) {
    const mcam_projection_t p = mcam_project(camera, target.x, target.y, target.z, 0);
    aim_x = t.x + (p.sx - c.x) * SCREEN_TO_WORLD;
    aim_y = p.sy;
    v->policy = "aiming at a target";
  } else {
    v->policy = "to the track's middle";
  }
  // In the boss's fight the pickups it drops are left: its fire sweeps the road.
  const i32 target_type = target.slot >= 0 ? s_mobj[target.slot].type : -1;
  const bool fight = target_type == MOBJ_TYPE_BOSS_TROVAK_WATTLOR_CLUKKA || target_type == MOBJ_TYPE_TROVAK_WATTLOR ||
                     target_type == MOBJ_TYPE_TROVAK_WATTLOR_SHOT;
  if (const i32 p = fight ? -1 : pickup_ahead(t); p >= 0) {
    aim_x = s_mobj[p].x;
    v->policy = "to a pickup";
  }
  if (isfinite(aim_y)) {
    if (c.y > aim_y + AIM_SLACK) b |= PAD_UP;
    if (c.y < aim_y - AIM_SLACK) b |= PAD_DOWN;
  }
  if (const i32 side = shot_escape(t); side != 0) {
    v->policy = "out of a fireball's lane";
    return b | (side < 0 ? PAD_LEFT : PAD_RIGHT);
  }
  if (t.z >= 0 && t.prev_y - t.y < STUCK_SPEED && !s_game.cutscene_active) {
    // Held up by something solid on the road: round it, a side at a time.
    v->policy = "rounding an obstacle";
    return b | ((v->tick / STUCK_SIDE_TICKS) % 2 == 0 ? PAD_LEFT : PAD_RIGHT);
  }
  if (!isfinite(aim_x)) return b;
  if (aim_x - t.x > STEER_SLACK) b |= PAD_RIGHT;
  if (aim_x - t.x < -STEER_SLACK) b |= PAD_LEFT;
  return b;
}

}  // namespace

bool scripted_vehicle_cockpit_drives() {
  const i32 level = super_scaler_current_level();
  return level == LEVEL_TRAINING || level == LEVEL_DESERT || level == LEVEL_WATTLOR_CLUKKA;
}

u32 scripted_vehicle_cockpit_think(scripted_vehicle_t* v) {
  return super_scaler_current_level() == LEVEL_WATTLOR_CLUKKA ? machine_drive_think(v) : cockpit_fight_think(v);
}

u32 scripted_vehicle_cockpit_fight_think(scripted_vehicle_t* v) { return cockpit_fight_think(v); }

u32 scripted_vehicle_machine_think(scripted_vehicle_t* v) { return machine_drive_think(v); }
