// The vehicle driver's policies for the medium city's motorbikes (level 4),
// the battle machines' beach stretch (level 15) and the moonshot (level 32).
// Each looks at what a player sees and returns the pad buttons it holds; it
// never writes a game record.
//
// On the bikes each rider holds up, taps the attack and steers under the
// chase's boss (toward the road's middle while it is away), clear of the cars
// and trucks coming down the road, of the traps on it and of where a falling
// bomb's mark says it lands; it jumps a barrier in its lane, and boosts (the
// dodge with a direction) into the boss once it is in reach and out from
// under a bomb about to land.
#include <math.h>

#include "input/input.h"
#include "scripted_vehicle.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 PAD_A = 1u << INPUT_BUTTON_A;  // jump
const u32 PAD_B = 1u << INPUT_BUTTON_B;  // dodge: the bikes' boost
const u32 PAD_X = 1u << INPUT_BUTTON_X;  // attack
const u32 PAD_UP = 1u << INPUT_BUTTON_DPAD_UP;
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

const f32 BIKE_SLACK = 30.0f;  // world units off the aim it lets be
const f32 LANE_REACH = 360.0f;  // the lanes it weighs, either side of the road's middle
const f32 LANE_STEP = 40.0f;
const u32 FIRE_PERIOD = 8;     // the attack down half of each period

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
    if (ahead > 0 && ahead < 3000 && ahead < nearest_truck) nearest_truck = ahead, want = o.x;
  }
  v->policy = chasing ? "under the chase's boss" : "to the road's middle";
  // Each lane across the road costs its distance from where the rider wants
  // to be and far more for what lies in it ahead: the traffic, the traps and
  // where a bomb lands. The rider heads for the cheapest.
  bool jump = false, bomb_below = false;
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
    if (o.type == BOMB && o.r > 0.9f && fabsf(o.tx - t.x) < 70) bomb_below = true;
    if (is_shot(o.type) && o.fmisc2 > 0.4f && fabsf(o.vx - t.x) < 80) bomb_below = true, shot_x = o.vx;
    if (o.type == SLAB && fabsf(o.x - t.x) < 150 && ahead > 90 && ahead < 300) jump = true;
    if ((o.type == TRAP || o.type == TRAP_2) && fabsf(o.x - t.x) < 70 && ahead > -20 && ahead < 260) jump = true;
  }
  if (fabsf(best - want) > LANE_STEP) v->policy = "round the traffic";
  const f32 aim = best;
  const f32 off = aim - t.x;
  const bool reach = chasing && fabsf(p - boss->fmisc1) < 140 && fabsf(boss->tx - t.x) < 95;
  const bool boost = (reach || bomb_below) && v->tick % 2 == 0;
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

}  // namespace

bool scripted_vehicle_medium_drives() {
  const i32 level = super_scaler_current_level();
  return level == LEVEL_CITY_MEDIUM;
}

u32 scripted_vehicle_medium_think(scripted_vehicle_t* v) {
  return bike_think(v);
}
