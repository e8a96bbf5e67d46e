// The cockpit eye monster's small eyes and slime: an eye that flies from
// around the camera into the monster and waits there until the monster shows
// in full (102), an eye that flies out of the monster while it is destroyed
// (103), and a slime splash of 28 frames (104).
//
// Fields: 102 and 103 keep the far end of their flight in x, y, z, the end at
// the monster in tx, ty, tz, the curve's control point in vx, vy, vz, the
// progress 0..1 in r and its step in vr; 102 its size factor in data5
// (fmisc2). 104 keeps its turn in r and its age in data7 (misc5).
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  EFFECT_PLAIN = 1,
  EFFECT_ADD = 2,
  GUNK_LAST_AGE = 27,
  GUNK_FRAMES = 10,
};

const u32 k_white = 0xFFFFFFFFu;

// The flight of a small eye: from a random point around the active camera,
// bent through a random control point, to a random point at the monster in
// slot ss_boss_slot.
void eye_flight_set_up(mobj_t& m) {
  const mcam_t& k = s_mcam[mcam_active_index()];
  const mobj_t& b = *mobj_at(ss_boss_slot);
  m.state = 2;
  m.x = k.x - 4000 + 8000 * game_randf();
  m.y = k.y + 1000 * game_randf();
  m.z = k.z - 1000 + 2000 * game_randf();
  m.tx = b.x - 200 + 400 * game_randf();
  m.ty = b.y;
  m.tz = b.z - 800 * game_randf();
  m.vx = b.x - 4000 + 8000 * game_randf();
  m.vy = (b.y + k.y) / 2;
  m.vz = b.z - 2000 * game_randf();
}

// The small eye at point t of its flight.
void draw_eye(const mobj_t& m, f32 t, f32 w, f32 h, f32 pivot_x, f32 pivot_y) {
  const ss_point3_t from = {m.x, m.y, m.z}, bend = {m.vx, m.vy, m.vz}, to = {m.tx, m.ty, m.tz};
  ss_point3_t p;
  ss_bezier2(&p, &from, &bend, &to, t);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "bosses/blinkor/boss_blinkor_04"), 1, 0, p.x,
                        p.y, p.z, pivot_x, pivot_y, w, h, k_white, EFFECT_PLAIN, 0, 0, 0);
}

// The progress a frame on, at most 1 (a progress that is no number counts as done).
void advance(mobj_t& m) {
  m.r += m.vr;
  if (!(m.r < 1)) m.r = 1;
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_eye_form) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    eye_flight_set_up(m);
    m.fmisc2 = 1;
    if (game_rand() % 4 == 0) m.fmisc2 -= 0.5f * game_randf();
    m.r = 0;
    m.vr = 0.01f + 0.01f * game_randf();
  }
  const f32 s = 0.75f * m.fmisc2;
  draw_eye(m, m.r, 133 * s, 132 * s, 66 * s, 66.5f * s);
  advance(m);
  // Parked at the monster until the monster shows in full.
  if (m.r >= 1 && s_mcam[mcam_active_index()].x > 600) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_eye_blast) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    eye_flight_set_up(m);
    m.r = 0;
    m.vr = 0.01f + 0.01f * game_randf();
  }
  draw_eye(m, 1 - m.r, 99.75f, 99, 49.5f, 49.875f);
  advance(m);
  if (m.r >= 1) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_eye_gunk) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = 0;
    m.r = 6.28f * game_randf();
  }
  // Three game frames a picture; an age a damaged record holds outside the
  // splash's life shows its first picture.
  const i32 frame = m.misc5 >= 0 && m.misc5 / 3 < GUNK_FRAMES ? m.misc5 / 3 : 0;
  ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite("vfx/small_slime_explosion1", frame), 1, m.r, m.x, m.y, m.z,
                        226.875f, 226.875f, 457.1875f, 453.75f, k_white, EFFECT_ADD, 0, 0, 0);
  if (m.misc5 >= GUNK_LAST_AGE) {
    mobj_clear(slot);
    return false;
  }
  m.misc5 += 1;
  return true;
}
