// Moving atmosphere: drifting, breathing banks of mist (178 pink and faded by
// the depth fog, 179 in its creator's colour and faded with distance, 349 a
// grey sheet that sways) and the open sea (96), a carpet of water strips from
// 5000 units ahead of the camera to 300 behind it, rolling toward the players
// with a swell that grows with distance, which sends rolling waves (341).
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order; colour0 is `color`. Mist: r the size,
// fmisc2 (data5) the breathing phase, fmisc3 (data6) the drift phase, misc5
// (data7) the first picture, misc6 (data8) the picture 0..5, misc7 (data9)
// the animation step 0..10, ty the full opacity (179, 349); 349's health its
// brightness and vx, vy its phase speeds. Sea: x its centre line, misc1
// (data0) the picture counter 0..8999, fmisc1 (data4) the scroll 0..24,
// fmisc2 (data5) the swell phase.
#include <math.h>

#include "game_common/fx_trunc.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"

namespace {

enum : i32 {
  TYPE_KX_FOG = 178,
  TYPE_KX_FOG_COLORED = 179,
  TYPE_HALVEX_FOG_COLORED = 349,
  TYPE_WATER_WAVE = 341,
  MIST_STEPS = 11,
  MIST_FRAME_PERIOD = 20,
  DESERT_ARCH_LEVEL = 14,
  CITY_EASY_LEVEL = 3,
  SEA_PICTURES = 9,
  SEA_COUNTER = 9000,
  SEA_WAVE_PERIOD = 40,
  SPRITE_INDEX_LIMIT = 0xFFFF,
  SEA_STRIP_LIMIT = 400,  // about 221 strips fill the sea; damaged cameras never loop longer
};

const f32 SEA_STRIP = 24;

u32 byte_of(f32 v) { return v > 0 ? (v < 255 ? (u32)v : 255u) : 0u; }

const char* mist_picture(i32 type) {
  if (type == TYPE_KX_FOG) return "backgrounds/front_mist_1";
  if (type == TYPE_KX_FOG_COLORED) return "backgrounds/nfront_mist_1";
  return "backgrounds/zfog";
}

}  // namespace

// 178, 179 and 349.
MOBJ_BEHAVIOUR(mobj_kx_fog) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 type = m.type;
  const bool sheet = type == TYPE_HALVEX_FOG_COLORED;
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = ss_sprite_cached(ss_sprite_bank, mist_picture(type));
    m.misc7 = game_rand() % 6;
    if (type == TYPE_KX_FOG_COLORED) m.ty = (f32)(m.color >> 24);
    if (sheet) {
      const u32 h = byte_of((f32)m.health);
      m.ty = (f32)m.health;
      m.color = h | h << 8 | h << 16 | h << 24;
      m.fmisc2 = 6.28f * game_randf();
      m.fmisc3 = 6.28f * game_randf();
    }
  }
  const f32 s = m.r + 0.4f * cosf(m.fmisc2);
  m.fmisc2 += sheet ? m.vx : 0.001f;
  // The banks drift for good; the sheet sways about its x, which stays put.
  if (sheet) {
    m.fmisc3 += m.vy;
  } else {
    m.x += 0.5f * cosf(m.y + m.fmisc3);
    m.fmisc3 += 0.05f;
  }
  const f32 x = sheet ? m.x + 300 * cosf(m.y + m.fmisc3) : m.x;
  if (s_game.frame % MIST_FRAME_PERIOD == 0) {
    const i32 step = m.misc7 >= 0 && m.misc7 < MIST_STEPS ? m.misc7 : 0;
    m.misc7 = (step + 1) % MIST_STEPS;
    m.misc6 = fx_trunc(ss_ping_pong((f32)m.misc7 / 10, 0, 5));
  }
  const f32 camera_y = s_mcam[mcam_active_index()].y;
  if (type == TYPE_KX_FOG) {
    m.color = 255u | 195u << 8 | 195u << 16 | 20u << 24;
  } else {
    const f32 a = m.ty * (1 - fabsf(camera_y - m.y) / ss_draw_distance);
    m.color = (m.color & 0x00FFFFFFu) | byte_of((f32)fx_trunc(a)) << 24;
  }
  if (m.misc5 >= 0 && m.misc5 <= SPRITE_INDEX_LIMIT) {  // a damaged first picture draws nothing
    const i32 picture = sheet ? m.misc5 : m.misc5 + (m.misc6 >= 0 && m.misc6 <= 5 ? m.misc6 : 0);
    const i32 effect = type == TYPE_KX_FOG ? SS_EFFECT_FOG : sheet ? 3 : SS_EFFECT_PLAIN;
    ss_draw_scaled_sprite(ss_sprite_bank, picture, 1, 0, x, m.y, m.z, 152 * s, 64 * s, 304 * s, 64 * s, m.color, effect,
                          0, 0, 0);
  }
  // Some levels drop their banks once passed; 178 and 349 go by the level's camera, 179 by the active one.
  const bool removable =
      ss_level_index == DESERT_ARCH_LEVEL || (ss_level_index == CITY_EASY_LEVEL && type != TYPE_KX_FOG);
  const f32 passed_y = type == TYPE_KX_FOG_COLORED ? camera_y : s_mcam[ss_active_cam_index].y;
  if (removable && m.y > passed_y) {
    mobj_clear(slot);
    return true;
  }
  if (type != TYPE_KX_FOG_COLORED || !removable) mobj_move_to_lower_slot(slot);
  return true;
}

// It has no set-up and never leaves.
MOBJ_BEHAVIOUR(mobj_ocean) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = s_mcam[mcam_active_index()];
  const f32 far = cam.y - 5000;
  m.fmisc2 += 0.05f;
  if (m.fmisc1 > SEA_STRIP) {
    m.fmisc1 -= SEA_STRIP;
    m.misc1 -= m.misc1 > (i32)0x80000000;
    if (m.misc1 < 0) m.misc1 += SEA_COUNTER;
  }
  // The strips roll 2 units a frame toward the camera and hand their pictures on after a whole strip.
  const i32 first = ss_sprite_cached(ss_sprite_bank, "water/water_01");
  u32 k = (u32)m.misc1;
  const f32 o = m.fmisc1;
  m.fmisc1 += 2;
  const f32 time = (f32)s_game.frame / 250;
  for (i32 j = 0; first >= 0 && j < SEA_STRIP_LIMIT; ++j, ++k) {
    const f32 y = far + o + SEA_STRIP * (f32)j;
    if (!(y < cam.y + 300 + o)) break;
    const f32 w = 11968 + 2400 * sinf(((y - far) / 2 + time) / 20);
    const f32 e = ss_ease_in(1, 0, (y - far) / 4000);
    const f32 h = -10 - (80 + 80 * cosf(y / 80 - m.fmisc2)) * e;
    const u32 rg = (u32)fx_trunc(fabsf(2 * h) + 55) & 255u;
    const f32 bias = y > ss_y_stop - 60 ? -80.0f : 0.0f;
    ss_draw_scaled_sprite(ss_sprite_bank, first + (i32)(k % SEA_PICTURES), 1, 0, m.x, y, h, w / 2, 0, w, 50,
                          rg | rg << 8 | 200u << 16 | 0xFF000000u, SS_EFFECT_FOG, 0, 0, bias);
  }
  if (s_game.frame % SEA_WAVE_PERIOD == 0) {
    const f32 b = game_randf(), a = game_randf();
    mobj_spawn(TYPE_WATER_WAVE, 0, cam.x - 3000 + 6000 * a, cam.y - 4000 * b, 0, 0, 0, 0, 0);
  }
  return true;
}
