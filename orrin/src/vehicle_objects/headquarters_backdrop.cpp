// The heroes' headquarters behind the main menu (237), whose camera rises and
// sinks with the menu cursor until an enter command cues its flight into the
// mentor's stage; the same backdrop scrolling faster without the camera or the
// menu (355); and the palace stage's title pictures (231), which fade to black
// once the camera stops and then load the next story level.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order. Headquarters: fmisc3 (data6) the scroll
// clock; state 1 set-up, 3000 behind the menu, 2 cued, 3 flying; (tx, ty, tz)
// the camera where the flight began and tr its progress; misc3 (data2) 1 once
// the mode switch was asked for; fmisc1 (data4) the camera's X at set-up;
// misc6 (data8) the fade counter and misc8 (data10) the frames after it filled.
// Titles: (x, y, z) the first picture's point; misc7 (data9) and misc5
// (data7) the two pictures' opacities; misc6 (data8) the black's; misc8
// (data10) the frames after full black; fmisc2 (data5) the camera's last Y.
#include <math.h>

#include "draw/draw_calls.h"
#include "menus/main_menu.h"
#include "players/players.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  WORLD_QUEUE = 4,
  SCREEN_LAYER = 1,
  SKY_TOP_DEPTH = 100,
  BLACK_DEPTH = 14,
  EFFECT_PLAIN = 1,
  TYPE_CAMERA_MODS = 230,
  HQ_SETUP = 1,
  HQ_CUED = 2,
  HQ_FLYING = 3,
  HQ_WAITING = 3000,
  HALVEX_LEVEL = 5,  // the mentor's stage
  FADE_FULL = 255,
  FRAMES_TO_THAW = 10,
  TITLE_STYLE = 7,
};

constexpr f32 SCROLL_WIDTH = 640;
constexpr f32 FLIGHT_STEP = 0.007f;
constexpr f32 FLIGHT_END_Y = 2400;
constexpr f32 FLIGHT_NEAR = 2780;  // the camera's distance from the end's Y at which the switch is asked for

constexpr u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

i32 up_to(i32 v, i32 step, i32 limit) { return v >= limit - step ? limit : v + step; }

// One layer of the backdrop at screen (x, y); a scrolling one twice, at x and
// x - 640, so that it tiles.
void layer(const char* name, f32 x, f32 y, f32 depth, bool scrolls, bool mirrored) {
  if (!isfinite(y)) return;  // an anchor at the camera's own place has no screen point
  const i32 sprite = ss_sprite_cached(ss_sprite_bank, name);
  const u16 key = mcam_depth_key(depth);
  const u32 white = rgba(255, 255, 255, 255);
  ss_draw_screen_sprite(WORLD_QUEUE, ss_sprite_bank, sprite, SCREEN_LAYER, key, x, y, 0, 1, 1, mirrored, 0, white);
  if (scrolls) {
    ss_draw_screen_sprite(WORLD_QUEUE, ss_sprite_bank, sprite, SCREEN_LAYER, key, x - SCROLL_WIDTH, y, 0, 1, 1,
                          mirrored, 0, white);
  }
}

// The headquarters: five screen layers hung on four anchors projected through
// the active camera, the sky's three scrolling at their own speeds.
void draw_backdrop(mobj_t& m, f32 clock_step) {
  m.fmisc3 += clock_step;
  const f32 t = m.fmisc3;
  const f32 s1 = fmodf(t / 5 + 783, SCROLL_WIDTH), s2 = fmodf(t, SCROLL_WIDTH);
  const f32 s3 = fmodf(2 * t + 200, SCROLL_WIDTH), s4 = fmodf(3 * t + 400, SCROLL_WIDTH);
  const i32 cam = mcam_active_index();
  const f32 a1 = mcam_project(cam, 0, 2800, -2992, 0).sy, a2 = mcam_project(cam, 0, 300, -2242, 0).sy;
  const f32 a3 = mcam_project(cam, 0, 700, -992, 0).sy, a4 = mcam_project(cam, 0, -20000, -2992, 0).sy;
  const f32 far = truncf(16384 - 0.2f * ss_draw_distance);
  layer("backgrounds/command_bkg_01", 240 + s1, a4 + 30, far - 1, true, false);
  layer("backgrounds/command_bkg_03", 240, a4, far - 2, false, false);
  layer("backgrounds/command_bkg_sky_bottom", 240 + s2, a3, far - 3, true, false);
  layer("backgrounds/command_bkg_sky_mid", 240 + s3, a2, far - 4, true, true);
  layer("backgrounds/command_bkg_sky_top", 240 + s4, a1, SKY_TOP_DEPTH, true, false);
}

// The quadratic curve from p0 through p1 to p2 at t.
f32 bezier(f32 p0, f32 p1, f32 p2, f32 t) { return (1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * p1 + t * t * p2; }

// The level change behind the titles, through the level-change latch; false
// while another level change holds it.
bool leave_for_next_level() {
  if (mobj_type_count(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL) >= 1) return false;
  story_load_next_level(TITLE_STYLE);
  mobj_spawn(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL, 0, 0, 0, 0, 0, 0, 0, 0);
  mobj_census_bump(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL);
  return true;
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_haldrum) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  draw_backdrop(m, 0.1f);
  mcam_t& cam = s_mcam[mcam_active_index()];
  if (m.state == HQ_SETUP) {
    m.misc5 = m.misc6 = m.misc7 = m.misc8 = 0;
    m.r = 0;
    cam.x = 14900;
    cam.y = 7000;
    m.misc3 = 0;
    mobj_spawn(TYPE_CAMERA_MODS, 1, 0, -35, 0, 0, -15, 0, 0);
    m.fmisc1 = cam.x;
    m.state = HQ_WAITING;
    m.tr = 0;
  }
  if (m.state < HQ_CUED || m.state == HQ_WAITING) {
    // The view rises and sinks as the menu's cursor moves.
    cam.z += (main_menu_cursor_fraction() * 200 - 2280 - cam.z) / 12;
  }
  if (m.state == HQ_CUED) {
    m.state = HQ_FLYING;
    m.tx = cam.x, m.ty = cam.y, m.tz = cam.z;
  }
  if (m.state != HQ_FLYING) return true;
  const f32 t = m.tr;
  cam.x = bezier(m.tx, -180, -180, t);
  cam.y = bezier(m.ty, m.ty + 8000, FLIGHT_END_Y, t);
  cam.z = bezier(m.tz, -1930, -2180, t);
  m.tr = t + FLIGHT_STEP < 1 ? t + FLIGHT_STEP : 1;
  if (fabsf(cam.y - FLIGHT_END_Y) < FLIGHT_NEAR || m.misc6 > 0) {
    if (m.misc3 == 0) {
      m.misc3 = 1;
      game_set_mode(GAME_MODE_VEHICLE, HALVEX_LEVEL, TRANSITION_FADE, 60);
    }
    m.misc6 = up_to(m.misc6, 16, FADE_FULL);
  }
  if (m.misc6 == FADE_FULL && m.misc8 < FADE_FULL) {
    m.misc8 += 1;
    if (m.misc8 == FRAMES_TO_THAW) s_game.cutscene_freeze = 0;
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_haldrum_brainless) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  draw_backdrop(m, 0.25f);
  if (m.state == HQ_SETUP) {
    m.misc5 = m.misc6 = m.misc7 = m.misc8 = 0;
    m.r = 0;
    m.misc3 = 0;
    m.tr = 0;
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_selvaine_intro_text) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  players_set_join_allowed(0);
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = m.misc6 = m.misc7 = m.misc8 = 0;
    m.r = 0;
  }
  const u32 first = rgba(255, 255, 255, (u32)m.misc7 & 255), second = rgba(255, 255, 255, (u32)m.misc5 & 255);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "text/intro_00"), 1, 0, m.x, m.y, m.z, 2400,
                        1350, 4800, 2700, first, EFFECT_PLAIN, 0, 0, 0);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "text/intro_01"), 1, 0, m.x, m.y - 2000,
                        m.z + 200, 2400, 1350, 4800, 2700, second, EFFECT_PLAIN, 0, 0, 0);
  m.y -= 2;
  const f32 cam_y = s_mcam[mcam_active_index()].y;
  if (m.y > cam_y - 840 && m.misc5 < FADE_FULL) m.misc5 = up_to(m.misc5, 4, FADE_FULL);
  if (fabsf(cam_y - m.fmisc2) < 6 || m.misc6 > 0) {
    draw_rect_outline(WORLD_QUEUE, SCREEN_LAYER, BLACK_DEPTH, 0, 0, 480, 270, 1,
                      rgba(0, 0, 0, (u32)m.misc6 & 255));
    m.misc6 = up_to(m.misc6, 4, FADE_FULL);
  }
  m.fmisc2 = cam_y;
  m.misc7 = up_to(m.misc7, 6, FADE_FULL);
  if (m.misc6 == FADE_FULL && m.misc8 < FADE_FULL) {
    m.misc8 += 1;
    if (m.misc8 == FRAMES_TO_THAW) {
      s_game.cutscene_freeze = 0;
      // Behind another screen (game over runs this level as its backdrop)
      // the titles fade but never start the story's next level.
      if (s_game.mode == GAME_MODE_VEHICLE) leave_for_next_level();
    }
  }
  return true;
}
