// The vehicle driver's policies for the serrakar's stages: the battle
// machines' run through the mines (level 17), the serrakar's beach and its
// fight (level 21) and the dragon's cockpit fight (level 31). Each looks
// at what a player sees and returns the pad buttons it holds; it never writes
// a game record.
//
// On the way to the mines each player drives as on the other battle-machine
// stages, keeping its missiles for the crystal carrier and the underground
// base, shooting the carrier while it climbs away, and steering onto a
// collectable ahead (the one at the canyon's edge, the one the crystal
// carrier drops). In the base's hall it keeps out from under the elevator
// ships' low beams, raises its crosshair onto the nearest node that faces the
// camera and holds attack while it has missiles, so that a lock-on missile
// flies whenever the lock holds; with no node facing it pushes against the
// right side to turn the hall.
//
// On the beach each player drives as on the other battle-machine stages until
// the serrakar stands in the sea. Then the machines ride on by themselves and
// each player keeps firing, its crosshair (across by the machine, up and down
// with the stick) on the green warrior while he stands on his rock under his
// shield, and on the machine while the shield is down, jumping the finger
// missiles, the tail blasts and the laser beam's low end as they come. The
// dragon is boxed as the other cockpit bosses are.
#include <math.h>

#include "input/input.h"
#include "scripted_vehicle.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 PAD_A = 1u << INPUT_BUTTON_A;  // jump
const u32 PAD_X = 1u << INPUT_BUTTON_X;  // attack: the machines' gun
const u32 PAD_UP = 1u << INPUT_BUTTON_DPAD_UP;
const u32 PAD_DOWN = 1u << INPUT_BUTTON_DPAD_DOWN;
const u32 PAD_LEFT = 1u << INPUT_BUTTON_DPAD_LEFT;
const u32 PAD_RIGHT = 1u << INPUT_BUTTON_DPAD_RIGHT;

enum : i32 {
  LEVEL_TROVAK_SERRAKAR = 17,
  LEVEL_SERRAKAR_BOSS = 21,
  LEVEL_DRAGON = 31,
};

const u32 FIRE_PERIOD = 8;       // the attack down half of each period
const f32 AIM_SLACK = 3.0f;      // crosshair pixels off the target it lets be, up and down
const f32 STEER_SLACK = 40.0f;   // world units off the aim it lets be
// A crosshair pixel off the target, as world units to steer: the warrior's
// box 2000 ahead is only a few pixels wide, so the slack is two pixels.
const f32 SCREEN_TO_WORLD = 20.0f;

// The pad's left or right added to b while the machine stands more than the slack off x.
u32 steer_to(const trovak_t& t, f32 x, u32 b) {
  if (!isfinite(x)) return b;
  if (x - t.x > STEER_SLACK) b |= PAD_RIGHT;
  if (x - t.x < -STEER_SLACK) b |= PAD_LEFT;
  return b;
}

// The serrakar machine while the boss slot names it; null otherwise.
const mobj_t* serrakar() {
  const i32 slot = ss_boss_slot;
  if (slot < 0 || slot >= MOBJ_CAPACITY || s_mobj[slot].state <= 0 || s_mobj[slot].type != MOBJ_TYPE_TROVAK_SERRAKAR) {
    return nullptr;
  }
  return &s_mobj[slot];
}

// The point to shoot: the warrior over the rock that carries him once he has
// arrived there, while his shield (vr) holds and no weakened window (tr) runs;
// else the machine's body.
ss_point3_t serrakar_aim_point(const mobj_t& m) {
  ss_point3_t at = {m.x, m.y, m.z - 400};
  for (i32 k = 0; k < 6 && m.tr <= 0; ++k) {
    const i32 slot = ss_part_health[k];
    if (slot < 0 || slot >= MOBJ_CAPACITY) continue;
    const mobj_t& r = s_mobj[slot];
    if (r.state > 0 && r.type == MOBJ_TYPE_SERRAKAR_ROCK && r.vx == 1 && r.misc6 == 0) at = {r.tx, r.ty, r.tz + 120};
  }
  return at;
}

const i32 ATTACK_LASER = 6;
const i32 BEAM_POINTS = 180;
const f32 THREAT_WIDTH = 150.0f;  // a missile, blast or beam point this far across is jumped
const f32 THREAT_AHEAD = 320.0f;  // ... once it is this close ahead
const f32 THREAT_BEHIND = 100.0f;
const f32 THREAT_LOW = -220.0f;   // ... and lower than this over the ground

bool threatens(const trovak_t& t, f32 x, f32 y, f32 z) {
  const f32 ahead = t.y - y;
  return fabsf(x - t.x) < THREAT_WIDTH && ahead > -THREAT_BEHIND && ahead < THREAT_AHEAD && z > THREAT_LOW;
}

// Whether a finger missile, a tail blast or the laser beam's low end is about
// to reach the machine: it jumps over them. The beam is where the machine's
// fields put it, from the mouth to its sweep's point on the stop line.
bool serrakar_threat(const trovak_t& t, const mobj_t& boss) {
  for (const mobj_t& m : s_mobj) {
    if (m.state <= 0 || (m.type != MOBJ_TYPE_FINGER_MISSILE && m.type != MOBJ_TYPE_SERRAKAR_TAIL_BLAST)) continue;
    if (threatens(t, m.x, m.y, m.z)) return true;
  }
  if (boss.misc2 != ATTACK_LASER || boss.misc6 < 20) return false;
  const f32 mouth_x = boss.x + 20, mouth_y = boss.y + 1, mouth_z = boss.z - 460;
  const f32 end_x = boss.x + 2000 * cosf(boss.fmisc2);
  const f32 end_y = ss_ease_out(mouth_y, ss_y_stop, boss.fmisc3);
  for (i32 k = 0; k < BEAM_POINTS; ++k) {
    const f32 f = (f32)k / (f32)BEAM_POINTS;
    if (threatens(t, mouth_x + (end_x - mouth_x) * f, mouth_y + (end_y - mouth_y) * f, mouth_z * (1 - f))) return true;
  }
  return false;
}

u32 serrakar_fight_think(scripted_vehicle_t* v, const mobj_t& m) {
  u32 b = v->tick % FIRE_PERIOD < FIRE_PERIOD / 2 ? PAD_X : 0;
  const trovak_t& t = s_trovak[v->slot];
  v->target = ss_boss_slot;
  if (!t.active) {
    v->policy = "waiting for the machine";
    return b;
  }
  if (serrakar_threat(t, m)) b |= PAD_A;
  const ss_point3_t at = serrakar_aim_point(m);
  v->policy = m.tr > 0 ? "shooting the weakened serrakar" : "shooting the warrior's shield";
  const mcam_projection_t p = mcam_project(mcam_active_index(), at.x, at.y, at.z, 0);
  const ss_point2_t c = ss_crosshair_pos[v->slot];
  if (!isfinite(p.sx) || !isfinite(p.sy)) return b;
  if (p.sy < c.y - AIM_SLACK) b |= PAD_UP;
  if (p.sy > c.y + AIM_SLACK) b |= PAD_DOWN;
  return steer_to(t, t.x + (p.sx - c.x) * SCREEN_TO_WORLD, b);
}

// ---- the mines ---------------------------------------------------------------------------------------

const f32 COLLECTABLE_RANGE = 1800.0f;  // a collectable this close ahead is driven into
const f32 BEAM_MARGIN = 110.0f;         // room kept either side of an elevator ship's sweep
const f32 NODE_TO_WORLD = 4.0f;         // a crosshair pixel off a node, as world units to steer

const mobj_t* live_of_type(i32 type) {
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == type) return &m;
  }
  return nullptr;
}

// An elevator ship's beam burns a machine under it only while the ship flies
// low. Where a low ship's sweep will pass over the machine (between the beam
// and the point it sweeps toward, with a margin), the x beyond that point,
// which the beam never crosses; false while no sweep threatens. The ships
// keep their x from the camera's.
bool beam_escape(f32 x, f32* escape) {
  const f32 cam_x = s_mcam[mcam_active_index()].x;
  for (const mobj_t& m : s_mobj) {
    if (m.state != 3 || m.type != MOBJ_TYPE_ELEVATOR_FLYER || !(m.z > -270 || m.tz > -270)) continue;
    const f32 wx = cam_x + m.x, to = cam_x + m.tx;
    const f32 lo = fminf(wx, to) - BEAM_MARGIN, hi = fmaxf(wx, to) + BEAM_MARGIN;
    if (x < lo || x > hi) continue;
    *escape = to >= wx ? hi + 60 : lo - 60;
    if (*escape > ss_xlimit_max - 20 || *escape < ss_xlimit_min + 20) *escape = to >= wx ? lo - 60 : hi + 60;
    return true;
  }
  return false;
}

// The hall's fight: nodes, beams and the hall's turning.
u32 base_fight_think(scripted_vehicle_t* v) {
  const trovak_t& t = s_trovak[v->slot];
  const bool locking = t.weapon == TROVAK_WEAPON_MISSILES && ss_trovak_ammo[v->slot] > 0;
  u32 b = locking || v->tick % FIRE_PERIOD < FIRE_PERIOD / 2 ? PAD_X : 0;
  f32 escape = 0;
  if (beam_escape(t.x, &escape)) {
    v->policy = "out from under a beam";
    return steer_to(t, escape, b);
  }
  const i32 camera = mcam_active_index();
  const ss_point2_t c = ss_crosshair_pos[v->slot];
  i32 best = -1;
  f32 best_d = 1e9f;
  mcam_projection_t best_p = {};
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
    const mobj_t& m = s_mobj[k];
    if (m.state <= 0 || m.type != MOBJ_TYPE_BASE_ARMS_ROCKET_TEST || m.misc3 != 1) continue;
    const mcam_projection_t p = mcam_project(camera, m.x, m.y, m.z + 20, 0);
    const f32 d = fabsf(p.sx - c.x);
    if (d < best_d) best = k, best_d = d, best_p = p;
  }
  v->target = best;
  if (best < 0) {
    v->policy = "turning the hall";
    return steer_to(t, ss_xlimit_max + 100, b);
  }
  v->policy = "shooting a node";
  if (best_p.sy < c.y - AIM_SLACK) b |= PAD_UP;
  if (best_p.sy > c.y + AIM_SLACK) b |= PAD_DOWN;
  return steer_to(t, t.x + (best_p.sx - c.x) * NODE_TO_WORLD, b);
}

// The nearest collectable ahead within reach, -1 none.
i32 collectable_ahead(const trovak_t& t) {
  i32 best = -1;
  f32 best_d = COLLECTABLE_RANGE;
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
    const mobj_t& m = s_mobj[k];
    if (m.state <= 0 || (m.type != MOBJ_TYPE_SECRET && m.type != MOBJ_TYPE_SECRET_DROP)) continue;
    const f32 d = t.y - m.y;
    if (d > -20 && d < best_d) best = k, best_d = d;
  }
  return best;
}

// The crystal carrier while it climbs away with its bin, when the shots can
// hurt it; null otherwise.
const mobj_t* climbing_carrier() {
  for (const mobj_t& m : s_mobj) {
    if (m.state == 4 && m.type == MOBJ_TYPE_TROVAK_CRYSTAL_CARRIER) return &m;
  }
  return nullptr;
}

u32 mines_think(scripted_vehicle_t* v) {
  const trovak_t& t = s_trovak[v->slot];
  const mobj_t* base = live_of_type(MOBJ_TYPE_UNDERGROUND_BASE);
  if (t.active && base && base->misc2 == 2) return base_fight_think(v);
  u32 b = scripted_vehicle_machine_think(v);
  if (!t.active) return b;
  // Missiles are kept for the base's nodes: on the road only plain shots are tapped.
  if (t.weapon == TROVAK_WEAPON_MISSILES && ss_trovak_ammo[v->slot] > 0 && base) b &= ~PAD_X;
  f32 escape = 0;
  if (base && beam_escape(t.x, &escape)) {
    v->policy = "out from under a beam";
    return steer_to(t, escape, b & ~(PAD_LEFT | PAD_RIGHT));
  }
  if (const mobj_t* carrier = climbing_carrier()) {
    // The crosshair goes onto the point a lock is taken on, the machine under
    // it; with missiles the attack is held, so that a missile flies at the
    // lock and none flies free on a release.
    const i32 slot = (i32)(carrier - s_mobj);
    const ss_point3_t a = mobj_aim_offset(carrier->type, slot);
    const mcam_projection_t p =
        mcam_project(mcam_active_index(), carrier->x + a.x, carrier->y + a.y, carrier->z + a.z, 0);
    const ss_point2_t c = ss_crosshair_pos[v->slot];
    if (isfinite(p.sx) && isfinite(p.sy)) {
      v->policy = "shooting the climbing carrier";
      v->target = slot;
      const bool missiles = t.weapon == TROVAK_WEAPON_MISSILES && ss_trovak_ammo[v->slot] > 0;
      b = (b & ~(PAD_X | PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT)) |
          (missiles || v->tick % FIRE_PERIOD < FIRE_PERIOD / 2 ? PAD_X : 0);
      if (p.sy < c.y - AIM_SLACK) b |= PAD_UP;
      if (p.sy > c.y + AIM_SLACK) b |= PAD_DOWN;
      return steer_to(t, t.x + (p.sx - c.x) * NODE_TO_WORLD, b);
    }
  }
  if (const i32 k = collectable_ahead(t); k >= 0) {
    v->policy = "to a collectable";
    v->target = k;
    return steer_to(t, s_mobj[k].x, b & ~(PAD_LEFT | PAD_RIGHT));
  }
  return b;
}

}  // namespace

bool scripted_vehicle_serrakar_drives() {
  const i32 level = super_scaler_current_level();
  return level == LEVEL_TROVAK_SERRAKAR || level == LEVEL_SERRAKAR_BOSS || level == LEVEL_DRAGON;
}

u32 scripted_vehicle_serrakar_think(scripted_vehicle_t* v) {
  const i32 level = super_scaler_current_level();
  if (level == LEVEL_DRAGON) return scripted_vehicle_boxer_think(v);
  if (level == LEVEL_SERRAKAR_BOSS) {
    if (const mobj_t* m = serrakar()) return serrakar_fight_think(v, *m);
  }
  return mines_think(v);
}
