// Expanding rings that mark an event (a collected bonus 58, a hit on a boss
// 59, a time-device pulse 60 and its hit 61), the inverted bars of the time
// effects (249), and the time-space dilation (62): a stretch of track over
// which the active camera's twist swings while a banner announces it.
//
// Words: bonus_ring r the hero colour, vr its size, vx its growth, misc5
// (data7) its age. trovak_eye_hit_ring vr its size, vy its distance ahead of
// the camera, misc5 its opacity. time_ring and time_ring_hit health the slot
// they follow (-1 none), vr the size factor and vz its growth, vy the
// distance ahead of the camera, fmisc2 (data5) and fmisc3 (data6) the line
// width and its growth, misc5 frames left, misc8 (data10) the hit's centre
// opacity. time_space_dilation y the near end and vy (negative) the length,
// x the swing's amplitude and vx its rate, fmisc2 the swing's phase, r the
// resting twist, misc3 (data2) the warning given, misc5 the first frame
// done, misc7 (data9) banner frames. invert_line y its screen height, vy its
// speed, tx its thickness.
#include <math.h>

#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  HUD_QUEUE = 4,
  PLAIN = 1,
  INVERT = 5,  // the inverting material of the time effects
  EFFECT_OWN_ALPHA = 1,
  BONUS_RING_FULL_FRAMES = 20,
  BONUS_RING_FRAMES = 30,
  TIME_RING_FRAMES = 100,
  RING_SIDES = 20,
  BANNER_FRAMES = 360,
  BANNER_BLINK_FRAMES = 40,
  BANNER_FONT = 13,
  NO_WARNING_LEVEL = 17,  // the stage that swings without a warning or banner
  INVERT_LINE_DEPTH = 20,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 BLACK = 0xFF000000u;

u32 with_alpha(u32 colour, i32 a) {
  const u32 clamped = a < 0 ? 0u : a > 255 ? 255u : (u32)a;
  return (colour & 0x00FFFFFFu) | clamped << 24;
}

void draw_ring(f32 x, f32 y, f32 z, f32 size, u32 colour) {
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "vfx/ring"), 1, (f32)s_game.frame, x, y, z,
                        size / 2, size / 2, size, size, colour, EFFECT_OWN_ALPHA, 0, 0, 0);
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_bonus_ring) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = 0;
    m.vr = 320;
    m.vx = 8 * m.r + 40;
    ss_play_one_shot("sfx_scaler_coin", 0);
  }
  // A damaged age is held to the ring's life, so nothing below overflows.
  const i32 age = m.misc5 < 0 ? 0 : m.misc5 > BONUS_RING_FRAMES ? BONUS_RING_FRAMES + 1 : m.misc5;
  const i32 a = age < BONUS_RING_FULL_FRAMES ? 255 : (10 - (age - BONUS_RING_FULL_FRAMES)) * 12;
  draw_ring(m.x, m.y, m.z, m.vr, with_alpha(ss_hero_colors[ss_colour_index(fx_trunc(m.r))], a));
  m.y -= m.vx / 10;
  m.vr += m.vx;
  m.vx *= 0.92f;
  m.misc5 = age + 1;
  // Through mobj_clear, so the missiles aimed at it are released.
  if (m.y > s_mcam[0].y || m.misc5 > BONUS_RING_FRAMES) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_trovak_eye_hit_ring) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 cam_y = s_mcam[mcam_active_index()].y;
  if (m.state == 1) {
    m.state = 2;
    m.vr = 320;
    m.vy = cam_y - m.y;
    m.misc5 = 255;
  }
  const f32 y = cam_y - m.vy;
  draw_ring(m.x, y, m.z, m.vr, with_alpha(WHITE, m.misc5));
  m.misc5 = m.misc5 < -255 ? -1 : m.misc5 - 15;
  m.vr *= 1.15f;
  if (y > cam_y || m.misc5 < 0) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_time_ring) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const bool hit = m.type == MOBJ_TYPE_TIME_RING_HIT;
  const i32 cam = mcam_active_index();
  if (m.state == 1) {
    m.state = 2;
    m.vr = 1.0f;
    m.vy = s_mcam[cam].y - m.y;
    m.misc5 = TIME_RING_FRAMES;
    m.fmisc3 = 0;
    m.fmisc2 = hit ? 2.0f : 1.0f;
    m.vz = 0.03f;
    if (hit) m.misc8 = 255;
  }
  m.fmisc2 += m.fmisc3;
  m.fmisc3 += 0.02f;
  f32 px = m.x - 20, py = s_mcam[cam].y - m.vy, pz = m.z;
  if (mobj_slot_valid(m.health)) {
    const mobj_t& o = *mobj_at(m.health);
    px = o.x - 20, py = o.y + 4, pz = o.z;
  }
  const mcam_projection_t p = mcam_project(cam, px, py, pz, 0);
  if (mcam_scale_drawable(p.scale)) {
    const f32 radius = 25 * p.scale * m.vr;
    const u16 depth = mcam_depth_key((f32)p.depth - 1);
    draw_polygon_ring(HUD_QUEUE, hit ? PLAIN : INVERT, depth, p.sx, p.sy, radius, RING_SIDES, m.fmisc2, WHITE, WHITE,
                      0, 0);
    if (hit) {
      draw_polygon_filled(HUD_QUEUE, PLAIN, depth, p.sx, p.sy, radius / 4, RING_SIDES, with_alpha(WHITE, m.misc8));
    }
  }
  if (hit) m.misc8 = m.misc8 > 255 ? 255 - 7 : m.misc8 < 7 ? 0 : m.misc8 - 7;
  m.vr *= m.vz + (hit ? 1.15f : 1.05f);
  m.vz *= 0.94f;
  if (m.misc5 <= 1) {
    mobj_clear(slot);
  } else {
    m.misc5 -= 1;
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_time_space_dilation) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 cam = mcam_active_index();
  mcam_t& c = s_mcam[cam];
  const f32 yc = c.y;
  const f32 s = m.x * cosf(m.fmisc2);
  m.fmisc2 += m.vx;
  const f32 near_end = m.y, far_end = m.y + m.vy;
  const bool quiet = ss_level_index == NO_WARNING_LEVEL;
  if (m.state == 1) {
    if (m.misc5 == 0) {
      m.misc5 = 1;
      c.twist = 0;
    }
    m.misc3 = 0;
    if (far_end < yc && yc < near_end) {
      m.r = 0;
      m.state = 2;
    }
  }
  if (m.state == 2) {
    const f32 e1 = m.y + 0.25f * m.vy, e2 = m.y + 0.75f * m.vy;
    if (yc >= near_end) {
      c.twist = m.r;
    } else if (yc <= far_end) {
      c.twist = m.r;
      m.state = 1;
    } else if (yc > e1) {
      if (m.misc3 == 0) {
        m.misc3 = 1;
        if (!quiet) {
          mobj_spawn(MOBJ_TYPE_WARNING, 0, 0, 0, 0, 0, 0, 0, 0);
          m.misc7 = BANNER_FRAMES;
        }
      }
      c.twist = ss_smoothstep(m.r, m.r + s, fabsf(yc - near_end) / fabsf(e1 - near_end));
    } else if (yc > e2) {
      c.twist = m.r + s;
    } else {
      c.twist = ss_smoothstep(m.r + s, m.r, fabsf(yc - e2) / fabsf(far_end - e2));
    }
  }
  if (m.misc7 > 0) {
    m.misc7 -= 1;
    const bool shown = m.misc7 >= BANNER_BLINK_FRAMES || (m.misc7 / 2) % 2 == 0;
    if (!quiet && shown) {
      const char* text = "Time Space Dilation Event!";
      ss_draw_wrapped_text(BANNER_FONT, text, 242, 258, 320, BLACK, PLAIN, 3);
      ss_draw_wrapped_text(BANNER_FONT, text, 240, 256, 320, WHITE, PLAIN, 2);
    }
  }
  s_mcam[1 - cam].twist = c.twist;
  return true;
}

MOBJ_BEHAVIOUR(mobj_invert_line) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.y = game_randf_range(-270, 270);
    m.vy = game_randf_range(-5, 5);
    m.tx = game_randf_range(8, 32);
  }
  // A line a stream placed beyond where play moves one (or made as no line) goes undrawn.
  if (!(fabsf(m.y) <= 900 && m.tx >= 8 && m.tx <= 32)) {
    mobj_clear(slot);
    return true;
  }
  draw_rect_outline(HUD_QUEUE, INVERT, INVERT_LINE_DEPTH, 0, m.y, 480, m.tx, 1, WHITE);
  m.y += m.vy;
  if (!(fabsf(m.y) <= 900)) mobj_clear(slot);
  return true;
}
