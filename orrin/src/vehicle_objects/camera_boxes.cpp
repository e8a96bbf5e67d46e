// The invisible objects that steer the two cameras of a vehicle stage:
// camera boxes ease one camera value while the camera travels through a
// stretch of track (201 horizontal bend, 202 vertical bend, 203 pitch
// offset, 204 the camera height override, 205 roll offset); scripted moves
// ease the camera's position (229) or its bends and roll (230) over a number
// of frames; 232 is a placeholder that ends at once; the height camera (195)
// ties camera 1 to the first vehicle's height; and the opening fly-in (86)
// brings camera 1 in from the script's point and hands over to camera 0.
//
// Box words: y its near end, vy its length (the far end at y - vy), r the
// target; z and vz the values at the near and far end, fixed on entry; x the
// progress through it; misc3 (data2) the camera a vertical-bend box chose;
// misc5 (data7) 1 once a bend box has reset its bend; state 1 armed, 2
// engaged. Move words: (x, y, z) the channels' starts, (vx, vy, vz) their
// ends, r the progress a frame, health the curve, fmisc2 (data5) the
// progress. Fly-in words: (x, z) camera 1's start, vz its start pitch, vy
// the blend rate; r the position blend, vr the height and pitch blend,
// fmisc2 (data5) the height easing's divisor, health the smoke frames left.
#include <math.h>

#include "core/log.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  TYPE_HBEND_BOX = 201,
  TYPE_VBEND_BOX = 202,
  TYPE_PITCH_BOX = 203,
  TYPE_Z_OVERRIDE_BOX = 204,
  TYPE_RCAM_BOX = 205,
  TYPE_SCALER_CAMERA = 229,
  BOX_ARMED = 1,
  BOX_ENGAGED = 2,
  INTRO_SMOKE_FRAMES = 480,
};

const log_channel_t s_log_camera_objects = {"VEHICLE_OBJECTS", LOG_LEVEL_WARN, LOG_PREFIX_FORMAT, log_sink_stderr};

// A refusal of the script's placement, logged the first time it is met.
void log_once(bool* logged, const char* what, i32 type, f32 value) {
  if (*logged) return;
  *logged = true;
  LOG_WARN(s_log_camera_objects, "object of type %d: %s %g, ignored", type, what, (double)value);
}

i32 camera_index(i32 c) { return c == 1 ? 1 : 0; }

// The camera a box consults this frame.
i32 box_camera(const mobj_t& m) {
  if (m.type == TYPE_VBEND_BOX) return camera_index(m.misc3);
  if (m.type == TYPE_RCAM_BOX) return ss_active_cam_index;
  return mcam_active_index();
}

// The value a box eases on camera c.
f32* box_value(const mobj_t& m, i32 c) {
  mcam_t& cam = s_mcam[c];
  switch (m.type) {
    case TYPE_HBEND_BOX: return &cam.hbend;
    case TYPE_VBEND_BOX: return &cam.vbend;
    case TYPE_PITCH_BOX: return &cam.offset_pitch;
    case TYPE_Z_OVERRIDE_BOX: return &ss_cam_override_z;
    default: return &cam.offset_r;
  }
}

bool bend_box(const mobj_t& m) { return m.type == TYPE_HBEND_BOX || m.type == TYPE_VBEND_BOX; }

f32 curve(i32 kind, f32 a, f32 b, f32 t, bool* known) {
  *known = true;
  switch (kind) {
    case 0: return ss_lerp(a, b, t);
    case 1: return ss_ease_out(a, b, t);
    case 2: return ss_ease_in(a, b, t);
    case 3: return ss_smoothstep(a, b, t);
    default: *known = false; return 0;
  }
}

// Two puffs of dust beside the rear of each grounded vehicle, player k's
// stopping once the smoke frames fall to (6 - k) x 30.
void intro_smoke(const mobj_t& m) {
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& v = s_trovak[k];
    if (!v.active || v.z != 0 || v.mj != 0 || !(m.health > (6 - k) * 30)) continue;
    const f32 a = (f32)(game_rand() % 20), b = (f32)(game_rand() % 20);
    const f32 c = (f32)(game_rand() % 20), d = (f32)(game_rand() % 40);
    const f32 size = 0.05f + 0.15f * game_randf();
    bullet_fire(BULLET_DUST, 0, v.x - 30 + a, v.y - 10 + c, -d, 0, 0, 0, size, -1);
    bullet_fire(BULLET_DUST, 0, v.x + 10 + b, v.y - 10 + c, -d, 0, 0, 0, size, -1);
  }
}

}  // namespace

// y its near end, vy its length, r the target of the value it eases.
MOBJ_BEHAVIOUR(mobj_camera_box) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (bend_box(m) && m.state == BOX_ARMED && m.misc5 == 0) {
    m.misc5 = 1;
    mcam_t& active = s_mcam[mcam_active_index()];
    if (m.type == TYPE_HBEND_BOX) {
      active.hbend = 0;
    } else {
      active.vbend = 0;
      m.misc3 = mcam_active_index();
    }
  }
  const i32 c = box_camera(m);
  f32* value = box_value(m, c);
  const f32 cam_y = s_mcam[c].y;
  if (!(m.vy > 0)) {
    // A box with no length would divide by it: it never engages.
    static bool s_logged = false;
    log_once(&s_logged, "camera box length", m.type, m.vy);
  } else {
    const bool inside = m.y - m.vy <= cam_y && cam_y <= m.y;
    if (m.state == BOX_ARMED) {
      if (m.type == TYPE_PITCH_BOX && cam_y <= m.y - m.vy) {
        s_mcam[c].pitch = s_mcam[c].offset_pitch = m.r;
        m.state = BOX_ENGAGED;
      } else if (inside) {
        // The end the camera came in through keeps the value it had, the other end gets the target.
        if (cam_y <= m.y - m.vy / 2) {
          m.vz = *value, m.z = m.r;
        } else {
          m.z = *value, m.vz = m.r;
        }
        m.state = BOX_ENGAGED;
      }
    }
    if (m.state == BOX_ENGAGED && inside) {
      m.x = (m.y - cam_y) / m.vy;
      *value = ss_lerp(m.z, m.vz, m.x);
    }
  }
  mcam_t& other = s_mcam[1 - c];
  if (bend_box(m)) {
    other.hbend = s_mcam[c].hbend;
    other.vbend = s_mcam[c].vbend;
  } else if (m.type == TYPE_PITCH_BOX) {
    other.offset_pitch = s_mcam[c].offset_pitch;
  }
  return true;
}

// (x, y, z) the channels' starts, (vx, vy, vz) their ends, r the progress a
// frame, health the curve (0 linear, 1 ease-out, 2 ease-in, 3 smoothstep).
MOBJ_BEHAVIOUR(mobj_scaler_camera) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (!(m.r > 0)) {
    // A move that never progresses would never end.
    static bool s_logged = false;
    log_once(&s_logged, "camera move step", m.type, m.r);
    mobj_clear(slot);
    return true;
  }
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = 0;
  }
  mcam_t& cam = s_mcam[mcam_active_index()];
  const bool position = m.type == TYPE_SCALER_CAMERA;
  f32* const targets[3] = {position ? &cam.x : &cam.hbend, position ? &cam.y : &cam.vbend,
                           position ? &cam.z : &cam.offset_r};
  const f32 starts[3] = {m.x, m.y, m.z}, ends[3] = {m.vx, m.vy, m.vz};
  for (i32 k = 0; k < 3; ++k) {
    bool known = false;
    const f32 v = curve(m.health, starts[k], ends[k], m.fmisc2, &known);
    // The position move leaves a coordinate whose start is exactly 0 to the camera.
    if (known && !(position && starts[k] == 0.0f)) *targets[k] = v;
  }
  m.fmisc2 += m.r;
  if (m.fmisc2 > 1.0f) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_camera_presets) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_clear(slot);
  return true;
}

// Camera 1 rides 80 above the first vehicle at the current camera's place,
// which makes it the active camera from then on.
MOBJ_BEHAVIOUR(mobj_trovak_zcam) {
  (void)slot, (void)camera, (void)difficulty, (void)player_scale;
  ss_draw_distance = 6000.0f;
  const mcam_t& current = s_mcam[ss_active_cam_index];
  mcam_t& high = s_mcam[1];
  high.z = s_trovak[0].z - 80.0f;
  const f32 x = current.x, y = current.y;
  high.x = x, high.y = y;
  return true;
}

// (x, z) camera 1's start, vz its start pitch, vy the blend rate a frame.
MOBJ_BEHAVIOUR(mobj_trovak_intro) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 leader = trovak_leader_pos().y;
  if (m.state == 1) {
    m.state = 2;
    m.r = m.vr = 0;
    m.fmisc2 = 32.0f;
    m.health = INTRO_SMOKE_FRAMES;
    if (leader < m.y - 1000.0f) m.r = m.vr = 1.0f;  // the leader is already well past the point
    m.y = leader - 1000.0f;
  }
  mcam_t& lead = s_mcam[0];
  mcam_t& fly = s_mcam[1];
  fly.offset_x = lead.offset_x, fly.offset_y = lead.offset_y, fly.offset_z = lead.offset_z, fly.r = lead.r;
  if (m.r + m.vr < 2.0f) {
    if (m.health > 0) {
      m.health -= 1;
      if (s_game.frame % 4 == 0) intro_smoke(m);
    }
    if (m.y > leader + 40.0f) m.y += (leader + 40.0f - m.y) / 32;
    // A damaged divisor below 1 counts as 1.
    const f32 d = m.fmisc2 >= 1.0f ? m.fmisc2 : 1.0f;
    if (m.fmisc2 > 1.0f) m.fmisc2 = fmaxf(m.fmisc2 - 0.01f, 1.0f);
    fly.x = ss_lerp_unit_or_zero(m.x, lead.x, m.r);
    fly.y = ss_lerp_unit_or_zero(m.y, lead.y, m.r);
    fly.pitch = ss_lerp_unit_or_zero(m.vz, lead.pitch, m.vr);
    fly.z += (ss_lerp_unit_or_zero(m.z, lead.z, m.vr) - fly.z) / d;
    if (m.r < 1.0f) m.r = fminf(m.r + m.vy, 1.0f);
    if (m.vr < 1.0f) m.vr = fminf(m.vr + m.vy / 2, 1.0f);
  }
  if (m.r >= 1.0f && m.vr >= 1.0f) {
    fly.x = 0.0f;  // camera 0 is the active camera again
    mobj_clear(slot);
  }
  return true;
}
