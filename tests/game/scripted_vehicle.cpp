/*
 * Turns the current level and game state into one tick's pad buttons. Each think call advances the
 * driver's tick and passes it to the first policy that claims the level, the track policy being
 * the fallback. That one picks a target from the object pool and steers by the gap between its
 * projection and the crosshair. Init must run first, since the slot later indexes the global
 * arrays unchecked.
 */
#include "scripted_vehicle.h"

#include <math.h>

#include "input/input.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

const u32 PAD_X = 1u << INPUT_BUTTON_X;  // attack
const u32 PAD_UP = 1u << INPUT_BUTTON_DPAD_UP;
const u32 PAD_LEFT = 1u << INPUT_BUTTON_DPAD_LEFT;
const u32 PAD_RIGHT = 1u << INPUT_BUTTON_DPAD_RIGHT;

const f32 STEER_SLACK = 40.0f;   // world units off the aim it lets be
const f32 SCREEN_TO_WORLD = 4.0f;  // a crosshair pixel off the target, as world units to steer
const f32 LOCK_RANGE = 2000.0f;    // how far ahead of the machine a target is looked for
const u32 FIRE_PERIOD = 8;         // the attack down half of each period

// The nearest lockable object ahead of the machine, as lock_on.cpp qualifies one; -1 none.
i32 nearest_target(const trovak_t& t, f32 cam_y) {
  i32 best = -1;
  f32 best_d = 1e30f;
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
    const mobj_t& m = s_mobj[k];
    // The negated comparisons also reject a NaN position.
    if (m.state <= 0 || !mobj_type_targetable(m.type) || !(m.y < cam_y - 200) || !(m.z <= 0)) continue;
    const f32 d = t.y - m.y;
    // Track y falls as the machine advances, so a positive d is ahead; up to 10 units behind still
    // counts.
    if (d < -10 || d > LOCK_RANGE) continue;
    if (d < best_d) best = k, best_d = d;
  }
  return best;
}

}  // namespace

void scripted_vehicle_init(scripted_vehicle_t* v, i32 slot) {
  *v = scripted_vehicle_t{};
  v->slot = slot >= 0 && slot < TROVAK_SLOTS ? slot : 0;
  v->target = -1;
  v->policy = "none";
}

u32 scripted_vehicle_think(scripted_vehicle_t* v) {
  ++v->tick;
  if (scripted_vehicle_cockpit_drives()) return scripted_vehicle_cockpit_think(v);
  if (super_scaler_current_level() == 1 || super_scaler_current_level() == 3) return scripted_vehicle_bikes_think(v);
  if (scripted_vehicle_machines_level(super_scaler_current_level())) return scripted_vehicle_machines_think(v);
  if (scripted_vehicle_medium_drives()) return scripted_vehicle_medium_think(v);
  if (scripted_vehicle_serrakar_drives()) return scripted_vehicle_serrakar_think(v);
  if (scripted_vehicle_arch_drives()) return scripted_vehicle_arch_think(v);
  return scripted_vehicle_track_think(v);
}

u32 scripted_vehicle_track_think(scripted_vehicle_t* v) {
  const trovak_t& t = s_trovak[v->slot];
  // Ticks 8 to 11 hold the attack and 12 to 15 release it, so fresh presses keep coming.
  u32 b = PAD_UP | (v->tick % FIRE_PERIOD < FIRE_PERIOD / 2 ? PAD_X : 0);
  if (!t.active) {
    v->policy = "waiting for the machine";
    v->target = -1;
    return b;
  }
  const i32 camera = mcam_active_index();
  const f32 cam_y = s_mcam[camera].y;
  f32 aim = 0.5f * (ss_xlimit_min + ss_xlimit_max);
  v->target = nearest_target(t, cam_y);
  if (v->target >= 0) {
    const mobj_t& m = s_mobj[v->target];
    const ss_point3_t a = mobj_aim_offset(m.type, v->target);
    const mcam_projection_t p = mcam_project(camera, m.x + a.x, m.y + a.y, m.z + a.z, 0);
    const ss_point2_t c = ss_crosshair_pos[v->slot];
    // A target 20 pixels right of the crosshair puts the aim 80 units right, past the slack, so
    // right is held; at 10 pixels neither side is.
    aim = t.x + (p.sx - c.x) * SCREEN_TO_WORLD;
    v->policy = "steer under a target";
  } else {
    v->policy = "to the track's middle";
  }
  // An infinite aim would otherwise hold one direction.
  if (!isfinite(aim)) return b;
  const f32 off = aim - t.x;
  if (off > STEER_SLACK) b |= PAD_RIGHT;
  if (off < -STEER_SLACK) b |= PAD_LEFT;
  return b;
}
