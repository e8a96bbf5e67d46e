// The vehicle driver's policies for the medium city's motorbikes (level 4),
// the battle machines' beach stretch (level 15) and the moonshot (level 32).
// Each looks at what a player sees and returns the pad buttons it holds; it
// never writes a game record.
//
// On the bikes each rider holds up, taps the attack and steers under the
// chase's boss (toward the road's middle while it is away), clear of the cars
// and trucks coming down the road, of the traps on it and of where a falling
// bomb's mark or a truck's shot says it lands; it shoots the monster trucks
// before the boss, jumps a barrier or a trap in its lane, and boosts (the
// dodge with a direction) into the boss once it is in reach and out from
// under a bomb or a shot about to land.
//
// On the battle machines each player fires and aims at the nearest lock
// target ahead, drives through the pickups over the road, steps out of a
// shot's lane and rounds whatever solid holds it up.
#include <math.h>

#include "input/input.h"
#include "scripted_vehicle.h"
#include "state/game_state.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 PAD_A = 1u << INPUT_BUTTON_A;  // jump
const u32 PAD_B = 1u << INPUT_BUTTON_B;  // dodge: the bikes' boost
const u32 PAD_X = 1u << INPUT_BUTTON_X;  // attack
const u32 PAD_UP = 1u << INPUT_BUTTON_DPAD_UP;
const u32 PAD_DOWN = 1u << INPUT_BUTTON_DPAD_DOWN;
const u32 PAD_LEFT = 1u << INPUT_BUTTON_DPAD_LEFT;
const u32 PAD_RIGHT = 1u << INPUT_BUTTON_DPAD_RIGHT;

enum : i32 {
  LEVEL_CITY_MEDIUM = 4,
  LEVEL_TROVAK_MURLA = 15,
  LEVEL_MOONSHOT = 32,
};

// The bike stages' objects the riders look at.
enum : i32 {
  CAR = 4,
  DROMBLE = 8,
  BOMB = 9,
  TRAP = 10,
  TRAP_2 = 11,
  SLAB = 12,
  MONSTER_TRUCK = 226,
  OIL_TRUCK = 228,
};

const u32 FIRE_PERIOD = 8;  // the attack down half of each period

const f32 BIKE_SLACK = 30.0f;   // world units off the aim a rider lets be
const f32 LANE_REACH = 360.0f;  // the lanes a rider weighs, either side of the road's middle
const f32 LANE_STEP = 40.0f;
const f32 TRUCK_RANGE = 3000.0f;  // a monster truck this close ahead is shot at first

const f32 STEER_SLACK = 40.0f;     // world units off the aim a machine lets be
const f32 SCREEN_TO_WORLD = 4.0f;  // a crosshair pixel off the target, as world units to steer
const f32 AIM_SLACK = 6.0f;        // crosshair pixels off the target's height it lets be
const f32 AIM_IDLE_Y = 110.0f;     // the crosshair's height with nothing to aim at
const f32 LOCK_RANGE = 3000.0f;    // how far ahead of the machine a target is looked for
const f32 SHOT_WIDTH = 110.0f;     // half the lane a shot sweeps, with the machine's own width
const f32 PICKUP_RANGE = 1200.0f;  // a hanging pickup this close ahead is driven through
const f32 STUCK_SPEED = 0.5f;      // a machine moving on slower than this is held up
const u32 STUCK_SIDE_TICKS = 90;   // how long it tries one side of what holds it

bool is_shot(i32 type) {
  return type == MOBJ_TYPE_TURRET_BULLET || type == MOBJ_TYPE_TURRET_BULLET_2 || type == MOBJ_TYPE_TURRET_BULLET_3 ||
         type == MOBJ_TYPE_TROVAK_GRELL_MISSILE;
}

i32 chase_boss() {
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
    if (s_mobj[i].state > 0 && s_mobj[i].type == DROMBLE) return i;
  }
  return -1;
}

u32 bike_think(scripted_vehicle_t* v) {
  const trovak_t& t = s_trovak[v->slot];
  const trovak_t& companion = s_trovak[TROVAK_SLOTS + v->slot];
  u32 b = PAD_UP;
  if (!t.active) {
    v->policy = "waiting for the bike";
    return b | (v->tick % FIRE_PERIOD < FIRE_PERIOD / 2 ? PAD_X : 0);
  }
  v->target = chase_boss();
  const mobj_t* boss = v->target >= 0 ? &s_mobj[v->target] : nullptr;
  const bool chasing = boss && boss->tz > 0;
  const f32 p = t.y + t.fmisc1 + companion.y_offset;
  // The monster trucks shoot back: shot down first, the chase's boss after.
  f32 want = chasing ? boss->tx : 0;
  f32 nearest_truck = 1e30f;
  for (const mobj_t& o : s_mobj) {
    if (o.state <= 0 || o.type != MONSTER_TRUCK) continue;
    const f32 ahead = p - o.y;
    if (ahead > 0 && ahead < TRUCK_RANGE && ahead < nearest_truck) nearest_truck = ahead, want = o.x;
  }
  v->policy = chasing ? "under the chase's boss" : "to the road's middle";
  // Each lane across the road costs its distance from where the rider wants
  // to be and far more for what lies in it ahead: the traffic, the traps and
  // where a bomb or a shot lands. The rider heads for the cheapest.
  bool jump = false, boost_out = false;
  f32 shot_x = 1e30f;
  f32 best = t.x, best_cost = 1e30f;
  for (f32 lane = -LANE_REACH; lane <= LANE_REACH; lane += LANE_STEP) {
    f32 cost = fabsf(lane - want) + 0.3f * fabsf(lane - t.x);
    for (const mobj_t& o : s_mobj) {
      if (o.state <= 0) continue;
      const f32 ahead = p - o.y;
      if ((o.type == CAR || o.type == OIL_TRUCK) && ahead > -250 && ahead < 1100 && fabsf(o.x - lane) < 110)
        cost += 4000 - ahead;
      if ((o.type == TRAP || o.type == TRAP_2) && ahead > -40 && ahead < 800 && fabsf(o.x - lane) < 80) cost += 3000;
      if (o.type == BOMB && o.r > 0.5f && fabsf(o.tx - lane) < 120) cost += 3000;
      // A turret's shot flies to the point it was aimed at (vx, vy).
      if (is_shot(o.type) && fabsf(o.vx - lane) < 110) cost += 2500;
    }
    if (cost < best_cost) best = lane, best_cost = cost;
  }
  for (const mobj_t& o : s_mobj) {
    if (o.state <= 0) continue;
    const f32 ahead = p - o.y;
    if (o.type == BOMB && o.r > 0.9f && fabsf(o.tx - t.x) < 70) boost_out = true;
    if (is_shot(o.type) && o.fmisc2 > 0.4f && fabsf(o.vx - t.x) < 80) boost_out = true, shot_x = o.vx;
    if (o.type == SLAB && fabsf(o.x - t.x) < 150 && ahead > 90 && ahead < 300) jump = true;
    if ((o.type == TRAP || o.type == TRAP_2) && fabsf(o.x - t.x) < 70 && ahead > -20 && ahead < 260) jump = true;
  }
  if (fabsf(best - want) > LANE_STEP) v->policy = "round the traffic";
  const f32 aim = best;
  const f32 off = aim - t.x;
  const bool reach = chasing && fabsf(p - boss->fmisc1) < 140 && fabsf(boss->tx - t.x) < 95;
  const bool boost = (reach || boost_out) && v->tick % 2 == 0;
  if (!reach && v->tick % FIRE_PERIOD < FIRE_PERIOD / 2) b |= PAD_X;
  // A boost away from a shot's mark goes to the side the road has room on.
  const f32 away = shot_x < 1e29f ? (t.x > shot_x ? 1.0f : -1.0f) * (fabsf(t.x) > 300 ? -1.0f : 1.0f) : off;
  const f32 dir = reach ? off : away;
  if (off > BIKE_SLACK || (boost && dir >= 0)) b |= PAD_RIGHT;
  if (off < -BIKE_SLACK || (boost && dir < 0)) b |= PAD_LEFT;
  if (boost) b |= PAD_B;
  if (jump && v->tick % 2 == 0) b |= PAD_A;
  return b;
}

// ---- the battle machines --------------------------------------------------------------------------

// The nearest lockable object ahead of the machine, at its aim point; slot -1 none.
struct machine_aim_t {
  i32 slot;
  f32 x, y, z;
};

machine_aim_t machine_target(const trovak_t& t, f32 cam_y) {
  machine_aim_t best = {-1, 0, 0, 0};
  f32 best_d = LOCK_RANGE;
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
    const mobj_t& m = s_mobj[k];
    if (m.state <= 0 || !mobj_type_targetable(m.type) || !(m.z <= 0)) continue;
    const ss_point3_t a = mobj_aim_offset(m.type, k);
    const machine_aim_t aim = {k, m.x + a.x, m.y + a.y, m.z + a.z};
    if (!(aim.y < cam_y - 200)) continue;
    const f32 d = t.y - aim.y;
    if (d > -10 && d < best_d) best = aim, best_d = d;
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

// The side (-1 left, 1 right, 0 none) to steer to from the nearest shot
// flying at the machine's lane, toward the track's roomier side: a turret's
// shot flies to the point it was aimed at (vx, vy).
i32 shot_escape(const trovak_t& t) {
  const f32 mid = 0.5f * (ss_xlimit_min + ss_xlimit_max);
  for (const mobj_t& m : s_mobj) {
    if (m.state <= 0 || !is_shot(m.type) || m.fmisc2 < 0.3f || fabsf(m.vx - t.x) > SHOT_WIDTH) continue;
    i32 side = m.vx > t.x ? -1 : m.vx < t.x ? 1 : (t.x < mid ? 1 : -1);
    if (side < 0 && t.x - ss_xlimit_min < SHOT_WIDTH) side = 1;
    if (side > 0 && ss_xlimit_max - t.x < SHOT_WIDTH) side = -1;
    return side;
  }
  return 0;
}

// Each player fires and aims, steering the crosshair across by the machine
// and up and down with the stick, at the nearest lock target ahead; it drives
// through the pickups hanging over the road, steps out of a shot's lane and
// rounds whatever solid holds it up.
u32 machine_think(scripted_vehicle_t* v) {
  const trovak_t& t = s_trovak[v->slot];
  u32 b = v->tick % FIRE_PERIOD < FIRE_PERIOD / 2 ? PAD_X : 0;
  if (!t.active) {
    v->policy = "waiting for the machine";
    v->target = -1;
    return b;
  }
  const i32 camera = mcam_active_index();
  const machine_aim_t target = machine_target(t, s_mcam[camera].y);
  v->target = target.slot;
  const ss_point2_t c = ss_crosshair_pos[v->slot];
  f32 aim_x = 0.5f * (ss_xlimit_min + ss_xlimit_max), aim_y = AIM_IDLE_Y;
  v->policy = "to the track's middle";
  if (v->target >= 0) {
    const mcam_projection_t p = mcam_project(camera, target.x, target.y, target.z, 0);
    aim_x = t.x + (p.sx - c.x) * SCREEN_TO_WORLD;
    aim_y = p.sy;
    v->policy = "aiming at a target";
  }
  if (const i32 p = pickup_ahead(t); p >= 0) {
    aim_x = s_mobj[p].x;
    v->policy = "to a pickup";
  }
  if (isfinite(aim_y)) {
    if (c.y > aim_y + AIM_SLACK) b |= PAD_UP;
    if (c.y < aim_y - AIM_SLACK) b |= PAD_DOWN;
  }
  if (const i32 side = shot_escape(t); side != 0) {
    v->policy = "out of a shot's lane";
    return b | (side < 0 ? PAD_LEFT : PAD_RIGHT);
  }
  if (t.z >= 0 && t.prev_y - t.y < STUCK_SPEED && !s_game.cutscene_active) {
    v->policy = "rounding an obstacle";
    return b | ((v->tick / STUCK_SIDE_TICKS) % 2 == 0 ? PAD_LEFT : PAD_RIGHT);
  }
  if (!isfinite(aim_x)) return b;
  if (aim_x - t.x > STEER_SLACK) b |= PAD_RIGHT;
  if (aim_x - t.x < -STEER_SLACK) b |= PAD_LEFT;
  return b;
}

}  // namespace

bool scripted_vehicle_medium_drives() {
  const i32 level = super_scaler_current_level();
  return level == LEVEL_CITY_MEDIUM || level == LEVEL_TROVAK_MURLA || level == LEVEL_MOONSHOT;
}

u32 scripted_vehicle_medium_think(scripted_vehicle_t* v) {
  return super_scaler_current_level() == LEVEL_CITY_MEDIUM ? bike_think(v) : machine_think(v);
}
