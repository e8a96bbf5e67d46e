// The vehicle driver on the motorbike city stages: a rider who watches the
// road. It picks what to shoot (an armed truck ahead, else the convoy's
// carrier or the crab taxi, else the nearest car or sign in reach), keeps its
// bike under it, and taps the attack as fast as the gun takes a press; a
// shot flies off sideways with the bike's lean, so it fires only while the
// lean is small. Before any of that it keeps clear of what crashes or hurts a
// bike: oncoming cars in its lane, the crab itself and its bombs where their
// reticule marks the landing, the sliding traps, the concrete barriers, the
// asteroids' and oil trucks' paths and the trucks' shots, moving to the side
// of the threat nearest its aim that is still on the road, with a dodge when
// a crash is only frames away. A full super meter is spent at once.
#include <math.h>

#include "input/input.h"
#include "players/players.h"
#include "scripted_vehicle.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 PAD_X = 1u << INPUT_BUTTON_X;  // attack
const u32 PAD_Y = 1u << INPUT_BUTTON_Y;  // super
const u32 PAD_B = 1u << INPUT_BUTTON_B;  // dodge
const u32 PAD_UP = 1u << INPUT_BUTTON_DPAD_UP;
const u32 PAD_LEFT = 1u << INPUT_BUTTON_DPAD_LEFT;
const u32 PAD_RIGHT = 1u << INPUT_BUTTON_DPAD_RIGHT;

enum : i32 {
  TYPE_DROMBLE = 8,
  TYPE_DROMBLE_BOMB = 9,
  TYPE_DROMBLE_TRAP = 10,
  TYPE_DROMBLE_SLAB = 12,
  TYPE_CAR = 4,
  TYPE_TURN_SIGN = 168,
  TYPE_TRUCK_SHOT = 186,
  TYPE_TIME_CRYSTAL = 216,
  TYPE_MONSTER_TRUCK = 226,
  TYPE_OIL_TRUCK = 228,
  TYPE_ASTEROID = 247,
};

const f32 STEER_SLACK = 12.0f;  // world units off the aim it lets be
const f32 DRIFT_AHEAD = 12.5f;  // a bike's drift carries it this many frames' worth on (1 / (1 - 0.92))
const f32 FIRE_LEAN = 14.0f;    // the most lean a shot may leave with
const f32 SHOT_REACH = 900.0f;  // how far ahead a shot still hits
const f32 ROAD_MARGIN = 30.0f;
const f32 CARRIER_SCALE = 0.3f;   // the convoy's carriers are drawn and boxed at this size on the bike stages

struct threat_t {
  f32 x, half;  // the span across the road it makes unsafe
  bool soon;    // it crashes the bike within a few frames
};

// What would crash or hurt the bike soon, as spans across the road.
i32 threats(const trovak_t& t, threat_t* out, i32 cap) {
  i32 n = 0;
  const f32 ty = t.y + t.fmisc1;
  const i32 limit = mobj_scan_limit();
  for (i32 k = 0; k < limit && n < cap; ++k) {
    const mobj_t& m = s_mobj[k];
    if (m.state <= 0) continue;
    const f32 ahead = ty - m.y;
    switch (m.type) {
      case TYPE_CAR:
        // Oncoming cars crash a bike head-on; cars driving with it only scrape.
        if (m.vy >= 0 && ahead > -60 && ahead < 200 + 30 * m.vy) out[n++] = {m.x - 10, 80, ahead < 150 + 10 * m.vy};
        if (m.vy < 0 && ahead > -60 && ahead < 160) out[n++] = {m.x, 60, false};
        break;
      case TYPE_DROMBLE_BOMB:
        // Its landing x is marked on the road; it lands 220 ahead of the camera.
        if (m.r > 0.3f) out[n++] = {m.tx, 95, m.r > 0.85f};
        break;
      case TYPE_DROMBLE:
        // Riding into the crab gets the bike shoved aside, as often as not under a bomb.
        if (m.tz > 0 && m.fmisc1 < ty + 100 && ty - m.fmisc1 < 400) out[n++] = {m.tx, 120, false};
        break;
      case TYPE_DROMBLE_TRAP:
        if (ahead > -50 && ahead < 900) out[n++] = {m.x, 75, ahead < 200};
        break;
      case TYPE_DROMBLE_SLAB:
        if (ahead > -40 && ahead < 3000) out[n++] = {m.x, 145, ahead < 300};
        break;
      case TYPE_ASTEROID:
        if (ahead > -100 && ahead < 1400) out[n++] = {m.x, 170, false};
        break;
      case TYPE_OIL_TRUCK:
        if (ahead > -200 && ahead < 3000) out[n++] = {m.x, 210, ahead < 400};
        break;
      case TYPE_TRUCK_SHOT: {
        // A truck's shot flies in a line from the truck to the point it was aimed at: where it crosses the bike's
        // track position is what to keep out of.
        const f32 along = m.vy - m.y;
        if (fabsf(along) < 1) break;
        const f32 k = (ty - 30 - m.y) / along;
        if (k > -0.2f && k < 1.5f) out[n++] = {m.x + (m.vx - m.x) * k, 95, false};
        break;
      }
      default:
        break;
    }
  }
  return n;
}

bool unsafe(const threat_t* th, i32 n, f32 x, bool soon_only = false) {
  for (i32 i = 0; i < n; ++i) {
    if ((th[i].soon || !soon_only) && fabsf(x - th[i].x) < th[i].half) return true;
  }
  return false;
}

// The x nearest `want` that no threat covers, searched outward in steps.
f32 safe_x(const threat_t* th, i32 n, f32 want, f32 from) {
  const f32 lo = ss_xlimit_min + ROAD_MARGIN, hi = ss_xlimit_max - ROAD_MARGIN;
  want = fminf(fmaxf(want, lo), hi);
  if (!unsafe(th, n, want) && !unsafe(th, n, 0.5f * (want + from))) return want;
  if (!unsafe(th, n, from)) {
    // Where it is is safe: the aim is worth moving for only when the way there is clear.
    bool clear = true;
    const f32 step = want > from ? 20.0f : -20.0f;
    for (f32 x = from; (step > 0 ? x < want : x > want); x += step) clear = clear && !unsafe(th, n, x);
    if (!clear) return from;
  }
  f32 best = from;
  f32 best_d = 1e30f;
  for (f32 x = lo; x <= hi; x += 10.0f) {
    if (unsafe(th, n, x)) continue;
    const f32 d = fabsf(x - from) + 0.25f * fabsf(x - want);
    if (d < best_d) best = x, best_d = d;
  }
  return best;
}

const mobj_t* live(i32 slot, i32 type) {
  if (slot < 0 || slot >= MOBJ_CAPACITY) return nullptr;
  const mobj_t& m = s_mobj[slot];
  return m.state > 0 && m.type == type ? &m : nullptr;
}

// The convoy's current carrier, while the manager names one.
const mobj_t* carrier() {
  const i32 manager = ss_crystal_manager_slot;
  if (manager < 0 || manager >= MOBJ_CAPACITY || s_mobj[manager].type != MOBJ_TYPE_TIME_CRYSTAL_MANAGER) {
    return nullptr;
  }
  return live(s_mobj[manager].misc4, TYPE_TIME_CRYSTAL);
}

// The object to shoot at (-1 none), with the x to aim at and how far ahead it is.
i32 pick_target(const trovak_t& t, f32* x, f32* ahead) {
  const f32 ty = t.y + t.fmisc1;
  // An armed truck ahead shoots back: it goes first.
  const i32 limit = mobj_scan_limit();
  i32 truck = -1;
  for (i32 k = 0; k < limit; ++k) {
    const mobj_t& m = s_mobj[k];
    if (m.state != 2 || m.type != TYPE_MONSTER_TRUCK || m.health < 1) continue;
    const f32 a = ty - m.y;
    if (a < 0 || a > SHOT_REACH + 200 || (truck >= 0 && a > *ahead)) continue;
    truck = k, *x = m.x, *ahead = a;
  }
  if (truck >= 0) return truck;
  if (const mobj_t* c = carrier()) {
    if (c->state == 2) {
      // The armour's box is centred on the carrier, the exposed crystal's 50 (at the bikes' scale) to its left.
      *x = c->misc2 == 1 ? c->x - 50 * CARRIER_SCALE : c->x;
      *ahead = ty - (c->y + 150);
      return (i32)(c - s_mobj);
    }
  }
  if (const mobj_t* d = live(ss_boss_slot, TYPE_DROMBLE)) {
    if (d->tz > 0) {
      *x = d->tx;
      *ahead = ty - d->fmisc1;
      return ss_boss_slot;
    }
  }
  i32 best = -1;
  f32 best_cost = 1e30f;
  for (i32 k = 0; k < limit; ++k) {
    const mobj_t& m = s_mobj[k];
    if (m.state <= 0 || (m.type != TYPE_CAR && m.type != TYPE_TURN_SIGN)) continue;
    const f32 a = ty - m.y;
    if (a < 100 || a > SHOT_REACH) continue;
    const f32 cost = a + 2 * fabsf(m.x - t.x);
    if (cost < best_cost) best = k, best_cost = cost, *x = m.type == TYPE_CAR ? m.x + 10 : m.x, *ahead = a;
  }
  return best;
}

}  // namespace

u32 scripted_vehicle_bikes_think(scripted_vehicle_t* v) {
  const trovak_t& t = s_trovak[v->slot];
  u32 b = PAD_UP;
  if (!t.active) {
    v->policy = "waiting for the bike";
    v->target = -1;
    return b;
  }
  threat_t th[64];
  const i32 n = threats(t, th, 64);
  f32 aim = t.x, ahead = 0;
  v->target = pick_target(t, &aim, &ahead);
  const bool target = v->target >= 0;
  const f32 want = target ? aim : 0.5f * (ss_xlimit_min + ss_xlimit_max);
  const f32 goal = safe_x(th, n, want, t.x);
  v->policy = goal != fminf(fmaxf(want, ss_xlimit_min + ROAD_MARGIN), ss_xlimit_max - ROAD_MARGIN)
                  ? "keeping clear"
                  : target ? "under its target" : "to the road's middle";
  const f32 off = goal - (t.x + DRIFT_AHEAD * t.drift);
  if (off > STEER_SLACK) b |= PAD_RIGHT;
  if (off < -STEER_SLACK) b |= PAD_LEFT;
  // About to be crashed and far from out of the way: a dodge throws the bike sideways at once.
  if (unsafe(th, n, t.x, true) && fabsf(goal - t.x) > 40 && s_trovak[6 + v->slot].dodge > 24 && v->tick % 2 == 0) {
    b = (b & ~(PAD_LEFT | PAD_RIGHT)) | PAD_B | (goal > t.x ? PAD_RIGHT : PAD_LEFT);
  }
  // A press fires when the gun is ready; every other pair of frames gives the most shots.
  const f32 lean = ss_trovak_tilt_v[v->slot];
  const bool in_reach = target && ahead > -50 && ahead < SHOT_REACH + 200;
  if ((v->tick % 4) < 2 && (fabsf(lean) < FIRE_LEAN || !in_reach)) b |= PAD_X;
  if (player_get_super(v->slot) >= 200 && in_reach && v->tick % 2 == 0) b |= PAD_Y;
  return b;
}
