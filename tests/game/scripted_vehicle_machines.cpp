// The vehicle driver on the brannoc stages: the battle machines' stretch to
// the trovak-brannoc (level 12) and the cockpit fight against the villain
// general (level 29). Like the rest of the driver it reads what a player sees
// (the machine, its crosshair, the objects on the track and where they are
// headed) and returns pad buttons only.
#include <math.h>

#include "input/input.h"
#include "scripted_vehicle.h"
#include "vehicle/cockpit_boxer.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/brannoc_fight.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 PAD_B = 1u << INPUT_BUTTON_B;  // dodge
const u32 PAD_X = 1u << INPUT_BUTTON_X;  // attack
const u32 PAD_BACK = 1u << INPUT_BUTTON_BACK;  // skips a sequence
const u32 PAD_UP = 1u << INPUT_BUTTON_DPAD_UP;
const u32 PAD_DOWN = 1u << INPUT_BUTTON_DPAD_DOWN;
const u32 PAD_LEFT = 1u << INPUT_BUTTON_DPAD_LEFT;
const u32 PAD_RIGHT = 1u << INPUT_BUTTON_DPAD_RIGHT;

const i32 BRANNOC_STAGE = 12;
const i32 BRANNOC_FIGHT = 29;
const i32 BLINKOR_SWORD_HIT = 25;  // the cockpit boss struck by the sword; 26 while the mash runs
const i32 BLINKOR_MASH = 26;

const f32 STEER_SLACK = 40;        // world units off the aim it lets be
const f32 CROSSHAIR_SLACK = 3;     // pixels
const f32 WAVE_REACH = 460 + 200 + 80;  // a ground wave's reach across, its jitter and a margin
const f32 FIREBALL_REACH = 190 + 120;   // a fireball's reach and a margin
const f32 LOOK_AHEAD = 2200;        // how far ahead an enemy is looked for
const f32 PICKUP_AHEAD = 1200;      // how far ahead a pickup is steered for

// ---- the pieces of a tick's buttons ------------------------------------------------------

u32 tap(const scripted_vehicle_t* v, u32 period) { return v->tick % period < period / 2 ? PAD_X : 0; }

// Left or right toward world x `aim`.
u32 steer(const trovak_t& t, f32 aim) {
  if (!isfinite(aim)) return 0;
  if (aim > t.x + STEER_SLACK) return PAD_RIGHT;
  if (aim < t.x - STEER_SLACK) return PAD_LEFT;
  return 0;
}

// Up or down until the crosshair sits on screen height `sy`.
u32 raise_crosshair(i32 slot, f32 sy) {
  const f32 c = ss_crosshair_pos[slot].y;
  if (sy < c - CROSSHAIR_SLACK) return PAD_UP;
  if (sy > c + CROSSHAIR_SLACK) return PAD_DOWN;
  return 0;
}

// Steering and crosshair onto world point (x, y, z): the crosshair's x is
// the machine's screen x, so the machine steers until it lies under the
// point on the screen; a far target is only a few pixels wide.
u32 aim_at(const scripted_vehicle_t* v, const trovak_t& t, f32 x, f32 y, f32 z) {
  const mcam_projection_t p = mcam_project(mcam_active_index(), x, y, z, 0);
  if (!(p.dist >= 1)) return steer(t, x);
  const ss_point2_t c = ss_crosshair_pos[v->slot];
  const u32 across = p.sx > c.x + CROSSHAIR_SLACK ? PAD_RIGHT : p.sx < c.x - CROSSHAIR_SLACK ? PAD_LEFT : 0;
  return across | raise_crosshair(v->slot, p.sy);
}

const mobj_t* live_of_type(i32 type) {
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == type) return &m;
  }
  return nullptr;
}

f32 mid_track() { return 0.5f * (ss_xlimit_min + ss_xlimit_max); }

// The x farthest from every danger in `xs` (each with reach `reach`) that lies on the track, or NAN when the
// machine at x is clear of them all.
f32 escape_from(f32 x, const f32* xs, i32 n, f32 reach) {
  bool threatened = false;
  for (i32 i = 0; i < n; ++i) threatened |= fabsf(x - xs[i]) < reach;
  if (!threatened) return NAN;
  f32 best = x, best_gap = -1;
  for (f32 c = ss_xlimit_min + 20; c <= ss_xlimit_max - 20; c += 40) {
    f32 gap = 1e9f;
    for (i32 i = 0; i < n; ++i) gap = fminf(gap, fabsf(c - xs[i]));
    // Ties go to the nearer point: less way to cover under the danger.
    if (gap > best_gap + 1 || (fabsf(gap - best_gap) <= 1 && fabsf(c - x) < fabsf(best - x))) best = c, best_gap = gap;
  }
  return best;
}

// ---- the underground base ------------------------------------------------------------------

// A laser ship's beam burns a machine under it only when the ship flies low.
// Where the low ship's sweep will pass over x (between the beam and the
// point it sweeps toward, with a margin) the x beyond that point, which the
// beam never crosses; NAN while no sweep threatens.
f32 beam_escape(f32 x) {
  const f32 cam_x = s_mcam[mcam_active_index()].x;
  for (const mobj_t& m : s_mobj) {
    if (m.state != 3 || m.type != MOBJ_TYPE_ELEVATOR_FLYER || !(m.z > -270 || m.tz > -270)) continue;
    const f32 wx = cam_x + m.x, to = cam_x + m.tx;
    const f32 lo = fminf(wx, to) - 110, hi = fmaxf(wx, to) + 110;
    if (x < lo || x > hi) continue;
    f32 escape = to >= wx ? hi + 60 : lo - 60;
    if (escape > ss_xlimit_max - 20 || escape < ss_xlimit_min + 20) escape = to >= wx ? lo - 60 : hi + 60;
    return escape;
  }
  return NAN;
}

// In the hall: out from under the laser ships' low beams; the crosshair onto
// the nearest node that faces the camera, with the attack held while
// missiles are loaded so that one flies whenever the lock holds, tapped
// otherwise; with no node facing, pushing against the right side turns the hall.
u32 base_fight(scripted_vehicle_t* v, const trovak_t& t) {
  const f32 escape = beam_escape(t.x);
  if (isfinite(escape)) {
    v->policy = "out from under a laser beam";
    return steer(t, escape) | tap(v, 8);
  }
  const i32 cam = mcam_active_index();
  const ss_point2_t c = ss_crosshair_pos[v->slot];
  const mobj_t* best = nullptr;
  f32 best_d = 1e9f;
  // The crosshair goes no lower than a little above the machine's head.
  const f32 lowest = mcam_project(cam, t.x, t.y, t.z - 120, 0).sy - 24;
  for (const mobj_t& m : s_mobj) {
    if (m.state <= 0 || m.type != MOBJ_TYPE_BASE_ARMS_ROCKET_TEST || m.misc3 != 1) continue;
    const mcam_projection_t p = mcam_project(cam, m.x, m.y, m.z + 20, 0);
    if (p.sy > lowest + CROSSHAIR_SLACK) continue;  // out of the crosshair's reach
    const f32 d = fabsf(p.sx - c.x);
    if (d < best_d) best = &m, best_d = d;
  }
  const bool locking = t.weapon == TROVAK_WEAPON_MISSILES && ss_trovak_ammo[v->slot] > 0;
  const u32 attack = locking ? PAD_X : tap(v, 8);
  if (!best) {
    v->policy = "turning the hall";
    return PAD_RIGHT | attack;
  }
  v->policy = "locking on a node";
  v->target = (i32)(best - s_mobj);
  return aim_at(v, t, best->x, best->y, best->z + 20) | attack;
}

// ---- the trovak-brannoc --------------------------------------------------------------------

const mobj_t* brannoc() {
  const i32 b = ss_boss_slot;
  if (b < 0 || b >= MOBJ_CAPACITY) return nullptr;
  const mobj_t& m = s_mobj[b];
  return m.state > 0 && m.type == MOBJ_TYPE_BOSS_TROVAK_BRANNOC ? &m : nullptr;
}

// Where the fireball now thrown comes down across the track, the twin's too:
// the throw flies from the boss to its aim, and the aim walks across the
// track from throw to throw. 0, 1 or 2 points.
i32 fireball_landings(const mobj_t& b, f32 out[2]) {
  if (b.state != BRANNOC_SWEEPS || boss_sweep_t < 0.2f) return 0;
  const f32 tx = ss_smoothstep(-500, 2100, b.vz);
  out[0] = tx;
  if (b.misc8 != 2) return 1;  // the throw's leg: 2 is the double throw
  out[1] = 2 * b.x - tx;
  return 2;
}

// The boss fight: clear of the ground waves its slams send down the track
// and of the fireballs' landings, otherwise under it with the crosshair on
// its body and the attack tapped (missiles left over fly as free missiles).
u32 brannoc_fight(scripted_vehicle_t* v, const trovak_t& t, const mobj_t& b) {
  f32 dangers[4] = {0, 0, 0, 0};
  i32 n = 0;
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == MOBJ_TYPE_BRANNOC_WAVE_MANAGER && n < 2) dangers[n++] = m.x;
  }
  // A slam to come sends its waves from under the boss, where it is headed (its target x) or still stands.
  const bool slamming = b.state == BRANNOC_HOVER && b.misc8 == 0 && b.misc4 % 170 < 80;
  if (slamming) {
    dangers[n++] = b.x;
    if (b.fmisc2 >= 0) dangers[n++] = b.fmisc2;
  }
  f32 escape = escape_from(t.x, dangers, n, WAVE_REACH);
  if (isfinite(escape)) {
    v->policy = "clear of the ground waves";
    const bool far = fabsf(escape - t.x) > 250;
    return steer(t, escape) | (far && v->tick % 30 == 0 ? PAD_B : 0) | tap(v, 8);
  }
  f32 landings[2] = {0, 0};
  const i32 k = fireball_landings(b, landings);
  escape = escape_from(t.x, landings, k, FIREBALL_REACH);
  if (isfinite(escape)) {
    v->policy = "clear of a fireball";
    return steer(t, escape) | (fabsf(escape - t.x) > 200 && v->tick % 30 == 0 ? PAD_B : 0) | tap(v, 8);
  }
  v->policy = "shooting the boss";
  v->target = (i32)(&b - s_mobj);
  if (n > 0 || k > 0) {
    // Aimed but held where it stands: under the boss lies a danger.
    const mcam_projection_t p = mcam_project(mcam_active_index(), b.x, b.vr, b.z - 70, 0);
    return raise_crosshair(v->slot, p.sy) | tap(v, 8);
  }
  return aim_at(v, t, b.x, b.vr, b.z - 70) | tap(v, 8);
}

// ---- the road ------------------------------------------------------------------------------

// The nearest pickup or collectable ahead, as a player steers through one.
const mobj_t* pickup_ahead(const trovak_t& t) {
  const mobj_t* best = nullptr;
  for (const mobj_t& m : s_mobj) {
    const bool ring = m.state == 1 && m.type == MOBJ_TYPE_TROVAK_RING;
    if (!ring && !(m.state > 0 && m.type == MOBJ_TYPE_SECRET)) continue;
    const f32 d = t.y - m.y;
    if (d < 40 || d > PICKUP_AHEAD) continue;
    if (!best || m.y > best->y) best = &m;
  }
  return best;
}

// The nearest lockable object ahead that stands on or over the track; not
// the general on his fly-by, whom shots do not harm.
const mobj_t* enemy_ahead(const trovak_t& t, f32 cam_y) {
  const mobj_t* best = nullptr;
  for (const mobj_t& m : s_mobj) {
    if (m.state <= 0 || !mobj_type_targetable(m.type) || m.type == MOBJ_TYPE_BASE_ARMS_ROCKET_TEST) continue;
    if (m.type == MOBJ_TYPE_FLYING_BRANNOC) continue;
    if (!(m.y < cam_y - 200) || !(m.z <= 0)) continue;
    const f32 d = t.y - m.y;
    if (d < 100 || d > LOOK_AHEAD) continue;
    if (!best || m.y > best->y) best = &m;
  }
  return best;
}

u32 brannoc_stage(scripted_vehicle_t* v) {
  const trovak_t& t = s_trovak[v->slot];
  v->target = -1;
  if (!t.active) {
    v->policy = "waiting for the machine";
    return tap(v, 8);
  }
  const mobj_t* base = live_of_type(MOBJ_TYPE_UNDERGROUND_BASE);
  if (base && base->misc2 == 2) return base_fight(v, t);
  const mobj_t* b = brannoc();
  if (b && b->state >= BRANNOC_HOVER && b->state <= BRANNOC_FIRE_ARM) return brannoc_fight(v, t, *b);
  const bool missiles = t.weapon == TROVAK_WEAPON_MISSILES;
  // Missiles are kept for the hall's nodes: on the road only plain shots are tapped.
  const u32 attack = missiles && base ? 0 : tap(v, 8);
  const f32 cam_y = s_mcam[mcam_active_index()].y;
  const mobj_t* e = enemy_ahead(t, cam_y);
  u32 crosshair = 0;
  if (e) {
    v->target = (i32)(e - s_mobj);
    const ss_point3_t a = mobj_aim_offset(e->type, v->target);
    crosshair = aim_at(v, t, e->x + a.x, e->y + a.y, e->z + a.z);
  }
  if (const mobj_t* p = pickup_ahead(t)) {
    // Through the pickup, the crosshair still on what lies ahead.
    v->policy = "through a pickup";
    return steer(t, p->x) | (crosshair & (PAD_UP | PAD_DOWN)) | attack;
  }
  if (e) {
    v->policy = "shooting what lies ahead";
    return crosshair | attack;
  }
  v->policy = "down the middle";
  return steer(t, mid_track()) | attack;
}

// ---- the cockpit fight ---------------------------------------------------------------------

// The boxer of the cockpit fights, its keys as pad buttons, a punch every
// twelfth tick (quicker presses mostly fall inside a punch that is still
// out); every player's driver boxes, and only the pilot's buttons reach the
// colossar. While the sword's button mash runs, every player hammers the attack.
u32 cockpit_fight(scripted_vehicle_t* v) {
  const i32 b = ss_boss_slot;
  const bool mash = b >= 0 && b < MOBJ_CAPACITY && s_mobj[b].type == MOBJ_TYPE_BOSS_BLINKOR_V2 &&
                    (s_mobj[b].state == BLINKOR_SWORD_HIT || s_mobj[b].state == BLINKOR_MASH);
  if (mash) {
    v->policy = "mashing";
    return tap(v, 2);
  }
  const cockpit_boxer_keys_t k = cockpit_boxer_keys(v->tick, 12);
  v->policy = k.skip ? "skipping the sequence" : k.left || k.right ? "stepping aside" : k.up ? "walking up" : "boxing";
  return (k.skip ? PAD_BACK : 0) | (k.attack ? PAD_X : 0) | (k.up ? PAD_UP : 0) | (k.left ? PAD_LEFT : 0) |
         (k.right ? PAD_RIGHT : 0);
}

}  // namespace

bool scripted_vehicle_machines_level(i32 level) { return level == BRANNOC_STAGE || level == BRANNOC_FIGHT; }

u32 scripted_vehicle_machines_think(scripted_vehicle_t* v) {
  return super_scaler_current_level() == BRANNOC_FIGHT ? cockpit_fight(v) : brannoc_stage(v);
}
