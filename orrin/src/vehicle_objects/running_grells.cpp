// Grell foot soldiers that dress the road stages: the small grell (180) that
// runs across the road, turns to flee a vehicle that comes near and is flung
// tumbling when one reaches it, and the large grell (181) that runs along an
// overpass high above the track, wrapping from one side to the other and, on
// a looping stage, coming round again with the scenery. Neither does harm or
// takes any.
//
// Fields: misc3 facing (1 runs towards -x and flips the sprites), misc6 the
// run speed in x, misc5 the first run image, misc7 the run frame 0..7, misc8
// the frame of each six on which the stride advances; the small grell keeps
// misc4 1 once knocked down, and its height speed and fling speed in vz, vx.
// The image fields are written for what reads a record; the draws look the
// images up by name, so a saved state cannot point them elsewhere.
#include <math.h>
#include <stdint.h>

#include "game_common/fx_trunc.h"
#include "state/game_state.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  RUN_FRAMES = 8,
  KNOCKDOWN_FRAMES = 3,
  STRIDE_TICKS = 6,
  FACE_POSITIVE = 1,  // a placed health of 1 runs towards +x
  FACE_NEGATIVE = 2,  // 2 towards -x; anything else picks at random
};

const u32 k_white = 0xFFFFFFFFu;

// The set-up both grells share: stride frame and phase, then the facing.
void grell_setup(mobj_t& m) {
  m.misc7 = game_rand() % RUN_FRAMES;
  m.misc8 = game_rand() % STRIDE_TICKS;
  m.misc3 = game_rand() & 1;
  if (m.health == FACE_POSITIVE) m.misc3 = 0;
  if (m.health == FACE_NEGATIVE) m.misc3 = 1;
  m.misc5 = ss_sprite_cached(ss_sprite_bank, "grells/run_01");
  m.health = ss_fx_sprite(FX_CIRCLE);
}

// Advances the stride on the frame of each six that the grell's phase names
// (a saved state's frame outside 0..7 is taken modulo 8 first).
void grell_stride(mobj_t& m) {
  if ((i64)(s_game.frame % STRIDE_TICKS) == (i64)m.misc8) m.misc7 = (m.misc7 % RUN_FRAMES + RUN_FRAMES + 1) % RUN_FRAMES;
}

// -v, with the one value that has no negative held at the largest.
i32 negated(i32 v) { return v == INT32_MIN ? INT32_MAX : -v; }

// The run image of the grell's stride; -1 (nothing drawn) without the run.
i32 grell_run_image(const mobj_t& m) {
  const i32 first = ss_sprite_cached(ss_sprite_bank, "grells/run_01");
  const i32 frame = ((m.misc7 % RUN_FRAMES) + RUN_FRAMES) % RUN_FRAMES;
  return first < 0 ? -1 : first + frame;
}

// The small grell's flight from vehicle k, and its fling when the vehicle reaches it.
void kx_grell_meet(mobj_t& m, const trovak_t& t) {
  if (m.x < t.x && m.misc6 > 0) m.misc6 = -m.misc6;
  if (m.x > t.x && m.misc6 < 0) m.misc6 = negated(m.misc6);
  if (fabsf(m.x - t.x) < 70 && m.z == 0) {
    m.vz = -4 - 5 * game_randf();
    m.vx = game_randf() * (f32)m.misc6 * 2;
    m.misc4 = 1;
  }
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_kx_grell) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = s_mcam[camera == 1 ? 1 : 0];
  if (m.y < cam.y - ss_draw_distance) return true;  // still beyond the view: nothing at all
  if (m.state == 1) {
    m.state = 2;
    grell_setup(m);
    m.misc6 = m.misc3 == 1 ? -2 : 2;
    m.misc4 = 0;
  }
  m.color = k_white;
  m.x += (f32)m.misc6;
  for (i32 k = 0; k < 6; ++k) {
    const trovak_t& t = s_trovak[k];
    if (t.active && fabsf(t.y - m.y) < 40 && fabsf(t.x - m.x) < 160) kx_grell_meet(m, t);
  }
  grell_stride(m);

  // The bob: a whole number of half units from the slot's own phase.
  const f64 s = (f64)slot;
  const f64 phase = ((f64)s_game.frame + 3535.0 * s * s) / 8.0;
  const f32 bob = floorf(fabsf(16.0f * (f32)cos(phase))) / 2;
  const u8 flip = m.misc3 != 0;
  i32 image = grell_run_image(m);
  if (m.misc4 > 0) {
    const i32 first = ss_sprite_cached(ss_sprite_bank, "grells/knockdown_03");
    image = first < 0 ? -1 : first + (i32)((s_game.frame / 4) % KNOCKDOWN_FRAMES);
  }
  ss_draw_scaled_sprite(ss_sprite_bank, image, 1, 0, m.x, m.y, m.z - bob, 50, 77, 100, 100, k_white, SS_EFFECT_FOG,
                        flip, 0, 0);
  const f32 t = 0.25f - (bob / 16) * 0.08f;
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, 0, 50 * t, 16 * t, 100 * t,
                        16 * t, ss_shadow_color, SS_EFFECT_FOG, flip, 0, 0);

  m.z += m.vz;
  m.vz += 0.2f;
  if (m.z >= 0) {
    m.vz *= -0.6f;
    m.z = 0;
  }
  m.x += m.vx;
  m.vx *= 0.98f;
  // Behind the camera, or at a place that is no number (a damaged saved state).
  if (!(m.y <= cam.y)) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_overpass_grell) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    grell_setup(m);
    const i32 speed = fx_trunc(8 + 3 * game_randf());
    m.misc6 = m.misc3 == 1 ? -speed : speed;
  }
  m.color = k_white;
  m.x += (f32)m.misc6;
  if (m.x < 3 * ss_xlimit_min) {
    m.x = 3 * ss_xlimit_max;
  } else if (m.x > 3 * ss_xlimit_max) {
    m.x = 3 * ss_xlimit_min;
  }
  grell_stride(m);

  const i64 q = ((i64)s_game.frame + slot + (i64)fx_trunc(m.y)) / 3;
  const f32 lift = fabsf(25.0f * (f32)cos((f64)q));
  ss_draw_scaled_sprite(ss_sprite_bank, grell_run_image(m), 1, 0, m.x, m.y, m.z - lift, 200, 308, 400, 400, k_white,
                        SS_EFFECT_FOG, m.misc3 != 0, 0, 0);

  if (!(m.y <= s_mcam[ss_active_cam_index].y)) {
    if (ss_loopback_forward_range < 1 || m.y != m.y) {  // a place that is no number never comes round
      mobj_clear(slot);
    } else {
      m.y -= (f32)ss_loopback_forward_range;
    }
  }
  return true;
}
