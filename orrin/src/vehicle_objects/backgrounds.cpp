// A vehicle stage's backdrop and passing scenery: the level's background
// picture (157) and a chosen one that follows the camera's pitch (362), the
// crossfade of background and colours once the leader reaches a line (144),
// the beach picture hung on the horizon (139), a flickering light shaft
// (354), textured rectangles along the track (345, 346), a bobbing ring of
// discs (135), a drifting ember (177) and the bend warning sign (168), the
// one that can be shot down.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order; colour0..colour3 are the bytes of `color`
// (red in the low byte). Crossfade: y the line, health the new background
// (below 0 none), r the frames left, (tx, ty, tz) the overlay target and
// (vx, vy, vz) the shadow target; misc3 (data2) the old background, fmisc2
// (data5) the fade length, colour0..2 the old overlay colour, misc5..misc7
// (data7..data9) the old shadow colour. Light shaft: fmisc3 (data6) its
// phase offset, fmisc2 (data5) the running phase, misc8 (data10) the frames
// left of a dark pause, tx its drift. Ember: misc5 (data7) its first
// picture, fmisc2 (data5) the sway angle, fmisc3 (data6) the tumble. Sign:
// misc3 (data2) 1 when it stands on the left, mirrored.
#include <math.h>

#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/level_start.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  SCREEN_QUEUE = 4,
  RING_DISC_LIMIT = 1000,
  SHAFT_DEPTH_LIMIT = 13000,
  TURN_SIGN_LEVEL = 1,
  SIGN_DEBRIS = 5,
  SPRITE_INDEX_LIMIT = 0xFFFF,
};

const u32 WHITE = 0xFFFFFFFFu;
const f32 DEGREES = 57.2958f;

u32 channel(f32 v) { return (u32)fx_trunc(v) & 255u; }
u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
u32 opacity(f32 v) { return v > 0 ? (v < 255 ? (u32)v : 255u) : 0u; }

// Behind everything else on screen.
u16 far_depth() { return mcam_depth_key((f32)fx_trunc(16384 - 0.2f * ss_draw_distance - 1)); }

const mcam_t& active_camera() { return s_mcam[mcam_active_index()]; }

}  // namespace

MOBJ_BEHAVIOUR(mobj_alternate_background) {
  (void)camera, (void)difficulty, (void)player_scale;
  const mobj_t& m = s_mobj[slot];
  ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, ss_background_sprite, 1, far_depth(), 240, m.z + 135,
                        active_camera().r * DEGREES, m.r, m.r, 0, 0, WHITE);
  return true;
}

MOBJ_BEHAVIOUR(mobj_alternate_background_2) {
  (void)camera, (void)difficulty, (void)player_scale;
  const mobj_t& m = s_mobj[slot];
  const mcam_t& cam = active_camera();
  ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, m.health, 1, far_depth(), 240,
                        135 - (cam.offset_pitch + cam.pitch + m.z), cam.r * DEGREES, m.r, m.r, 0, 0, WHITE);
  return true;
}

MOBJ_BEHAVIOUR(mobj_crossfade_bkg) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (!(trovak_leader_pos().y <= m.y)) return true;
  if (m.state == 1) {
    m.state = 2;
    if (m.health >= 0) {
      m.misc3 = ss_background_sprite;
      ss_background_sprite = m.health;
    }
    if (m.r == 0) m.r = 255;
    m.fmisc2 = m.r;
    m.color = ss_level_color;
    m.misc5 = (i32)(ss_shadow_color & 255), m.misc6 = (i32)(ss_shadow_color >> 8 & 255);
    m.misc7 = (i32)(ss_shadow_color >> 16 & 255);
  }
  const f32 f = m.r / m.fmisc2;
  const auto blend = [f](f32 target, u32 previous) {
    return channel(ss_lerp((f32)fx_trunc(target), (f32)previous, f));
  };
  ss_level_color = (ss_level_color & 0xFF000000u) | rgba(blend(m.tx, m.color & 255), blend(m.ty, m.color >> 8 & 255),
                                                         blend(m.tz, m.color >> 16 & 255), 0);
  ss_shadow_color =
      (ss_shadow_color & 0xFF000000u) |
      rgba(blend(m.vx, (u32)m.misc5 & 255), blend(m.vy, (u32)m.misc6 & 255), blend(m.vz, (u32)m.misc7 & 255), 0);
  ss_overlay_from_level_color();
  if (m.health >= 0) {
    const mcam_t& cam = active_camera();
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, m.misc3, 1, far_depth(), 240, -cam.pitch - 0.05f * cam.z,
                          cam.r * DEGREES, 1, 1, 0, 0, (WHITE & 0x00FFFFFFu) | opacity(f * 255) << 24);
  }
  // A whole-number length stops at 0, where the record stays and keeps the target colours.
  if (m.r > 0) {
    m.r -= 1;
    if (m.r < 0) mobj_clear(slot);
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_beach_background) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 c = mcam_active_index();
  const mcam_t& cam = s_mcam[c];
  if (m.state == 1) {
    m.state = 2;
    m.vy = cam.y;
  }
  const f32 s = fmaxf((cam.y - m.vy) / 4000 + 70, 0);
  const f32 y = cam.y - 1000 + m.y, z = m.z + 300;
  const mcam_projection_t p = mcam_project(c, cam.x, y, z, 0);
  const mcam_projection_t l = mcam_project(c, cam.x - 400, y, z, 0);
  const mcam_projection_t r = mcam_project(c, cam.x + 400, y, z, 0);
  const f32 tilt = (f32)atan2((f64)(r.sy - l.sy), (f64)(r.sx - l.sx)) * DEGREES;
  ss_draw_screen_sprite_ex(SCREEN_QUEUE, ss_sprite_bank, m.health, 1, far_depth(), p.sx, p.sy, 320, 240 - s, tilt, 1, 1,
                           0, 0, WHITE);
  return true;
}

MOBJ_BEHAVIOUR(mobj_light_shaft) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.fmisc3 = 6.28f * game_randf();
    m.state = 2;
  }
  if (m.misc8 < 8) m.fmisc2 += 0.02f + 0.005f * game_randf();
  const i32 b = fx_trunc((28 * cosf(m.fmisc3 + m.fmisc2) + 28) / 8) * 8;
  if (b < 1 && m.misc8 == 0) {
    m.misc8 = 10 + game_rand() % 30;
    m.tx = -10 - 10 * game_randf();
  }
  if (m.misc8 != 0) {
    // A damaged negative pause ends rather than counting down forever.
    m.misc8 = m.misc8 > 0 ? m.misc8 - 1 : 0;
    return true;
  }
  const mcam_projection_t p = mcam_project(mcam_active_index(), m.x, m.y, m.z, 0);
  const i64 depth = (i64)p.depth + m.health;
  const i32 sprite = ss_sprite_cached(ss_sprite_bank, "vfx/light_shaft_2");
  const u32 v = b < 0 ? 0u : b > 255 ? 255u : (u32)b;
  if (sprite >= 0) {
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, sprite, 3,
                          (u16)(depth < 0                        ? 0
                                : depth > (i64)SHAFT_DEPTH_LIMIT ? (i64)SHAFT_DEPTH_LIMIT
                                                                 : depth),
                          p.sx + m.tx, p.sy, m.vr, m.r * p.scale * m.vx, m.r * p.scale * m.vy, 0, 0,
                          rgba(v, v, v, 255));
  }
  m.tx += 3 * p.scale;
  return true;
}

MOBJ_BEHAVIOUR(mobj_texture_rect) {
  (void)camera, (void)difficulty, (void)player_scale;
  const mobj_t& m = s_mobj[slot];
  const bool ext = m.type == MOBJ_TYPE_TEXTURE_RECT_EXT;
  ss_draw_depth_strip(m.health, 1, fx_trunc(m.r), m.x, m.y, m.z, m.vx, m.vy, m.vz, ext ? m.color : WHITE,
                      ext ? fx_trunc(m.vr) : 0);
  const f32 y = active_camera().y;
  if (m.y > y && m.vy > y) mobj_clear(slot);
  return true;
}

// A ring with a disc step of 0 or less draws nothing; its discs sit at k x
// step (a running float sum of a tiny step would stall short of a full turn)
// and it holds at most 1000 of them.
MOBJ_BEHAVIOUR(mobj_halvex_3d_ring) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.color = rgba(channel(m.tx), channel(m.ty), channel(m.tz), 255);
  }
  const f32 z = m.z + 10 * cosf(((f32)s_game.frame + 357 * (f32)slot) / 80);
  m.fmisc2 += 0.2f;
  if (!(m.y < active_camera().y) || !(m.vz > 0)) return true;
  const i32 circle = ss_fx_sprite(FX_CIRCLE);
  for (i32 k = 0; k < RING_DISC_LIMIT; ++k) {
    const f32 a = (f32)k * m.vz;
    if (!(a < 6.28f)) break;
    // The far side of the ring (sin a near 1) is the brightest; a ring of no radius is lit evenly from its side.
    const f32 side = m.r != 0 ? (m.r * cosf(a + 1.57f) + m.r) / (2 * m.r) : (cosf(a + 1.57f) + 1) / 2;
    const f32 shade = 0.5f + 0.5f * (1 - side);
    const u32 colour = rgba(channel((f32)(m.color & 255) * shade), channel((f32)(m.color >> 8 & 255) * shade),
                            channel((f32)(m.color >> 16 & 255) * shade), 255);
    ss_draw_scaled_sprite(ss_sprite_bank, circle, 1, 0, m.x + m.r * cosf(a), m.y + 0.5f * m.r * sinf(a), z, m.vx / 2,
                          m.vy / 2, m.vx, m.vy, colour, SS_EFFECT_PLAIN, 0, 0, 0);
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_falling_embers) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = ss_sprite_cached(ss_sprite_bank, "vfx/ember0");
    m.vx = 0.005f + 0.025f * game_randf();
    m.vy = 1 + 5 * game_randf();
    m.tx = 8 + 9 * game_randf();
    m.r = 0.25f + 0.75f * game_randf();
    (void)game_rand();  // drawn and not used: the sequence moves on by it
  }
  const f32 f = 0.5f * sinf(m.fmisc3) + 0.5f;
  m.color = rgba(255, channel(ss_lerp(255, 165, f)), channel(ss_lerp(255, 0, f)), 255);
  if (m.misc5 >= 0 && m.misc5 <= SPRITE_INDEX_LIMIT) {  // a damaged first picture draws nothing
    const i32 frame = (i32)(((u32)slot + s_game.frame / 4) % 8);
    const f32 w = 64 * m.r, h = 64 * m.r * sinf(m.fmisc3);
    ss_draw_scaled_sprite(ss_sprite_bank, m.misc5 + frame, 1, m.fmisc2, m.x, m.y, m.z, w / 2, h / 2, w, h, m.color,
                          SS_EFFECT_FOG, 0, 0, 0);
  }
  if (fabsf(m.vz) < 0.25f) m.x += cosf(m.fmisc2) * m.tx;
  m.fmisc2 += m.vx;
  m.z += 1.5f * sinf(m.fmisc3) + 1;
  m.fmisc3 += 0.1f;
  m.y += m.vy;
  m.z += m.vz;
  m.vz *= 0.998f;
  const f32 y = s_mcam[ss_active_cam_index].y;
  if (!(m.y >= y - ss_draw_distance && m.y <= y - 200)) {
    mobj_clear(slot);
    return true;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_turn_sign) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = s_mcam[ss_active_cam_index];
  bool first_frame_only = false;
  if (m.state == 1) {
    m.state = 2;
    m.misc3 = 0;
    m.x = 580;
    if (cam.hbend < 0) m.x = -580, m.misc3 = 1;
    // Level 1 leaves out the sign of every fifth stretch after showing it once.
    first_frame_only = ss_level_index == TURN_SIGN_LEVEL && fx_trunc(m.y / 390) % 5 == 0;
  }
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "backgrounds/turn_sign"), 1, 0, m.x, m.y, -4,
                        64, 120, 128, 128, WHITE, SS_EFFECT_FOG, m.misc3 == 1, 0, 0);
  if (m.y > cam.y - 500 && mobj_hit_by_bullets(0, m.x, m.y - 30, -40, 40, 40, 30, 0)) {
    const f32 d = game_randf(), c = game_randf(), b = game_randf(), a = game_randf();
    bullet_fire(2, 0, ss_hit_x - 10 + 20 * a, ss_hit_y + 3, ss_hit_z - 10 + 20 * b, 0, -10 - 4 * c, 0, 2 + 2 * d, -1);
    mobj_spawn_n(SIGN_DEBRIS, MOBJ_TYPE_DEBRIS_SIGN, 0, m.x, m.y, m.z - 50, 0, 0, 0, 0);
    mobj_clear(slot);
    return true;
  }
  if (first_frame_only || m.y > cam.y) mobj_clear(slot);
  return true;
}
