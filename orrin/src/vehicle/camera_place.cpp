// The cameras after the vehicles have moved: the level camera's placement by
// player type (the battle machines' group camera with its game-over watch,
// the motorbikes' pace, the free camera, the follows of vehicle 0), then its
// shake, height and roll, the far scenery of the fights, the colossar's fists
// and the motorbikes' engine mix.
#include <math.h>
#include <string.h>

#include "draw/draw_calls.h"
#include "players/players.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/frame_phases.h"
#include "vehicle/mcam.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  BIKE_LEAN_VOICE = 12,

  FIT_PASSES = 50,
  KEY_HELP_QUEUE = 3,
  KEY_HELP_MATERIAL = 2,
  KEY_HELP_DEPTH = 800,
  FLASH_QUEUE = 4,
  FLASH_MATERIAL = 1,
  FLASH_DEPTH = 4,
  FLAT_MATERIAL = 13,
  ALIGN_RIGHT = 2,
};

const u32 OPAQUE_WHITE = 0xFFFFFFFFu;
const u32 OPAQUE_BLACK = 0xFF000000u;
const f32 ALL_DOWN_FRAMES = 300;
const f32 RESPAWN_DX[TROVAK_SLOTS] = {0, -100, 100, -200, 200, -300};
const f32 FIT_STEP = 5;

f32 ease(f32 v, f32 target, f32 n) { return v + (target - v) / n; }
f32 ease_by(f32 v, f32 target, f32 f) { return v + (target - v) * f; }

mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

bool vehicle_up(const trovak_t& t) { return t.z <= 0; }

// Levels without the free camera's key help.
bool key_help_hidden(i32 level) {
  return (level >= 5 && level <= 11) || level == 19 || level == 28 || level == 29 || level == 31 ||
         (level >= 34 && level <= 37) || (level >= 39 && level <= 42);
}

void key_help_line(const char* text, f32 x, f32 y, u8 halign) {
  draw_text_params_t t;
  draw_text_params_init(&t);
  t.font = 0;
  t.text = text;
  t.position = {x, y};
  t.box = {0, 0};
  t.halign = halign;
  t.colour = OPAQUE_WHITE;
  draw_text(KEY_HELP_QUEUE, KEY_HELP_MATERIAL, KEY_HELP_DEPTH, &t);
}

void free_camera(const mcam_t& lc) {
  // A transparent marker keeps the scenery pass anchored to the camera.
  ss_draw_scaled_sprite(ss_sprite_bank, 0, 1, 0, -30000, lc.y + 100, 0, 1, 1, 1, 1, 0, FLAT_MATERIAL, 0, 0, 0);
  if (key_help_hidden(ss_level_index)) return;
  key_help_line("FREE CAMERA KEY", 16, 248, 0);
  key_help_line("MOVE: ARROW KEYS  ", 460, 246, ALIGN_RIGHT);
  key_help_line("Z-SHIFT: LEFT SHIFT  ", 460, 238, ALIGN_RIGHT);
  key_help_line("FAST: LEFT CONTROL", 460, 230, ALIGN_RIGHT);
}

void follow_vehicle_0(mcam_t& lc) {
  const trovak_t& a0 = s_trovak[0];
  switch (ss_player_type) {
    case SS_PLAYER_COLOSSAR:
      lc.x = ease(lc.x, a0.x, 20);
      lc.y = ease(lc.y, a0.y + 500, 10);
      return;
    case SS_PLAYER_COCKPIT:
    case SS_PLAYER_FIRST_PERSON:
    case SS_PLAYER_FIRST_PERSON_V2: {
      const f32 d = ss_player_type == SS_PLAYER_COCKPIT ? -80.0f : -160.0f;
      lc.x = ease(lc.x, a0.x, 5);
      const i32 passes = ss_powered ? 3 : 1;
      for (i32 k = 0; k < passes; ++k) lc.y = ease(lc.y, a0.y + d, 3);
      return;
    }
    default:
      lc.x = ease(lc.x, a0.x, 20);
      lc.y = ease(lc.y, a0.y + 140, 10);
      return;
  }
}

void bike_pace(mcam_t& lc) {
  const f32 y0 = s_mcam[0].y;
  const f32 y1 = s_mcam[1].y;
  f32 zmin = 10000;
  f32 xmin = lc.x + 15000, xmax = lc.x - 15000;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    if (ss_player_is_out(k)) continue;
    const trovak_t& t = s_trovak[k];
    if (t.z < zmin) zmin = t.z;
    if (!t.active || !(t.y < lc.y + 30)) continue;
    if (t.x < xmin) xmin = t.x;
    if (t.x > xmax) xmax = t.x;
  }
  const bool not_all_respawning = trovak_not_all_respawning();
  if (xmax - xmin > 210) lc.y += (xmax - xmin - 210) * 0.0625f;  // falls back to fit a spread pack
  if (zmin < -40) lc.y += fabsf(zmin) * 0.125f;                  // and for a bike high in the air
  f32 k = 100;
  if (ss_flag_crystal_run) {
    k = 100 * s_mcam[5].z;
    s_mcam[5].z *= 0.985f;
  }
  lc.x = ease(lc.x, (xmin + xmax) / 2, 12);

  const f32 cam_y = active_cam().y;
  f32 reference = trovak_rear_pos().y;
  if (reference == 0) reference = trovak_front_pos().y;
  const bool held = ss_flag_crystal_run || s_game.cutscene_active || results_active();
  if ((reference != 0 && !not_all_respawning && !held) || players_count_active() == 0) reference = cam_y - 150;

  f32& pace = s_mcam[4].y;
  const f32 step = (reference + k - cam_y) / 6;
  if (step > 0) {
    if (pace > 8) pace = 8;
    lc.y += pace;
    pace *= 0.998f;
    if (ss_flag_crystal_run) pace *= 0.8f;
  } else {
    active_cam().y += step;
    pace = step;
  }
  // Camera 0 never moves back more than 8 a frame.
  const f32 d0 = s_mcam[0].y - y0;
  s_mcam[0].y = y0 + (d0 < 8 ? d0 : 8);
  if (s_mcam[1].y - y1 > 8) s_mcam[0].y = y0 + 8;
}

// The players are brought back behind the camera after every machine was down too long.
void group_bring_back() {
  trovak_t& a0 = s_trovak[0];
  a0.x = ss_respawn_x;
  a0.y = active_cam().y + 400;
  a0.z = ss_respawn_z;
  const f32 x = a0.x, y = a0.y, z = a0.z;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    t.x = x + RESPAWN_DX[k];
    t.y = y;
    t.z = z;
    t.pit = 0;
    t.vx = t.vy = t.vz = 0;
    t.mj = 0;
    t.y_offset = 0;
    t.weapon = 0;
    player_set_health(k, 100);
    player_set_super(k, 0);
  }
  active_cam().y = y + 800;
  draw_rect_outline(FLASH_QUEUE, FLASH_MATERIAL, FLASH_DEPTH, 0, 0, 480, 270, 1, OPAQUE_BLACK);
  ss_rewind_refresh_scenery();
  ss_no_hit = -1;  // the next frame restarts the level
}

void group_camera(mcam_t& lc) {
  const f32 x0_cam0 = s_mcam[0].x;
  const f32 x0_cam1 = s_mcam[1].x;

  // The rearmost moving machine near the camera, with its speed.
  f32 reference = trovak_front_pos().y;
  f32 running = lc.y - 10000;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& t = s_trovak[k];
    if (!t.active || !vehicle_up(t) || ss_player_is_out(k) || t.prev_y == t.y || !(t.y < lc.y + 80)) continue;
    if (t.y + t.vy > running) running = reference = t.y + t.vy;
  }

  bool someone_in_play = false, all_down = true;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& t = s_trovak[k];
    if (!t.active) continue;
    if (!ss_player_is_out(k)) someone_in_play = true;
    if (vehicle_up(t)) all_down = false;
  }
  if (!all_down) {
    ss_no_hit = 0;
    ss_cam_bump = lc.y - ss_prev_cam_y;
  } else {
    ss_no_hit += 1;
    active_cam().y += ss_cam_bump;  // the camera coasts to a stop
    ss_cam_bump *= 0.954f;
    if (ss_no_hit > ALL_DOWN_FRAMES && someone_in_play) group_bring_back();
  }
  ss_prev_cam_y = lc.y;

  const f32 leader = trovak_leader_pos().y;
  i32 n = 0;
  f32 zmax = -10000, gmin = 10000;
  f32 xmin = lc.x + 15000, xmax = lc.x - 15000;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    if (!vehicle_up(t) || !t.active || ss_player_is_out(k)) continue;
    ++n;
    if (t.z > zmax) zmax = t.z;
    if (t.ground_z < gmin) gmin = t.ground_z;
    if (t.y < lc.y + 30) {
      if (t.x < xmin) xmin = t.x;
      if (t.x > xmax) xmax = t.x;
    }
    if (t.y > leader) t.y += (leader - t.y) / 40;  // a machine behind the leader catches up
  }

  ss_cam_x_smooth = ease_by(ss_cam_x_smooth, ((ss_xlimit_min + ss_xlimit_max) / 2 - (xmin + xmax) / 2) / 7200, 0.0625f);
  const f32 spread = fabsf(xmax - xmin);
  f32 e = 0;
  if (spread > 490 && n > 0) {
    lc.y += (spread - 490) / 50;
    lc.z -= (spread - 490) / 9;
    e = -(spread - 490) / 10;
  }
  if (n > 0) {
    const f32 target = reference + 430 - ss_cam_z_intro;
    if (target < lc.y) lc.y = ease(lc.y, target, 10);  // only ever forward
  }

  // Every machine that is up kept between screen x 100 and 380.
  const f32 before_fit = lc.x;
  ss_camera_screen_fit();
  const f32 fit = lc.x - before_fit;
  const f32 cam_y = active_cam().y;
  bool any_ahead = false;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& t = s_trovak[k];
    if (t.active && vehicle_up(t) && t.y < cam_y - 80) any_ahead = true;
  }
  if (!any_ahead) {
    lc.x = before_fit;
  } else {
    lc.x += ((xmin + xmax) / 2 - lc.x + fit) / 64;
  }

  lc.pitch = ss_cam_pitch_intro - 45;
  if (n > 0) {
    lc.z = ease_by(lc.z, (zmax + gmin) / 2 - 1119, 0.0625f);
    if (someone_in_play) {
      ss_cam_z_smooth = ease_by(ss_cam_z_smooth, gmin, 0.03125f);
      lc.z = ss_cam_z_smooth - 240;
      lc.offset_z = 0.7f * ss_cam_z_smooth + e + ss_cam_override_z - 50;
      if (lc.z > ss_cam_y_intro - 511) {
        lc.z = ss_cam_y_intro - 511;
      } else {
        lc.z += ss_cam_y_intro;
      }
    }
  }

  // The level start's glide decays.
  ss_cam_pitch_intro *= 0.985f;
  ss_cam_y_intro *= 0.982f;
  if (lc.y < 3300 && ss_cam_y_intro > 100) ss_cam_y_intro = 100;
  ss_cam_z_intro *= lc.y <= 6000 ? 0.98f : 0.999f;
  if (active_cam().z > 0) active_cam().z = 0;

  s_mcam[1].x = x0_cam1 + (s_mcam[1].x - x0_cam1) / 32;
  s_mcam[0].x = x0_cam0 + (s_mcam[0].x - x0_cam0) / 32;
}

void camera_height(mcam_t& lc) {
  const trovak_t& a0 = s_trovak[0];
  switch (ss_player_type) {
    case SS_PLAYER_COLOSSAR:
      lc.z = ease_by(lc.z, 0.5f * a0.z - 550, 0.125f);
      return;
    case SS_PLAYER_COCKPIT:
    case SS_PLAYER_FIRST_PERSON:
      lc.z = ease_by(lc.z, 0.5f * a0.z - 535, 0.125f);
      return;
    case SS_PLAYER_FIRST_PERSON_V2:
      lc.z += (0.75f * a0.z - 535 - lc.z) / 3;
      return;
    case SS_PLAYER_VOLTRIKE: {
      u32 n = players_get_count();
      if (n > TROVAK_SLOTS) n = TROVAK_SLOTS;
      f32 m = 10000;
      for (u32 k = 0; k < n; ++k) {
        if (s_trovak[k].z < m) m = s_trovak[k].z;
      }
      if (players_count_active() > 0) lc.z = ease_by(lc.z, m - 120, 0.125f);
      return;
    }
    case SS_PLAYER_NO_CHARACTER:
      if (ss_level_index == 5 || ss_level_index == 11 || ss_level_index == 28) {
        lc.z = ease_by(lc.z, 0.5f * a0.z - 80, 0.125f);
      }
      return;
    case SS_PLAYER_TROVAK:
      return;  // the group camera sets it
    default:
      lc.z = ease_by(lc.z, 0.5f * a0.z - 80, 0.125f);
      return;
  }
}

// Where the extents lie against the fit's four lines.
struct fit_sides_t {
  bool left_below_100, left_below_80, right_above_380, right_above_400;
};

// 1 when a value within [lo, hi] is below `line`, 0 when it is not, -1 when the bound cannot tell.
i32 below(double lo, double hi, double line) { return hi < line ? 1 : lo >= line ? 0 : -1; }

// From the bounds where they tell all four, else from the extents themselves.
fit_sides_t fit_sides(const trovak_extent_points_t& p) {
  double lo[2], hi[2];
  if (trovak_extents_bounds(p, lo, hi)) {
    const i32 l100 = below(lo[0], hi[0], 100), l80 = below(lo[0], hi[0], 80);
    const i32 r380 = below(-hi[1], -lo[1], -380), r400 = below(-hi[1], -lo[1], -400);
    if (l100 >= 0 && l80 >= 0 && r380 >= 0 && r400 >= 0) return {l100 == 1, l80 == 1, r380 == 1, r400 == 1};
  }
  f32 left, right;
  trovak_extents_of(p, &left, &right);
  return {left < 100, left < 80, right > 380, right > 400};
}

}  // namespace

// A pass needs only to know on which side of each line the extents lie.
// Cheap bounds on them tell that, except where an extent comes too close to
// a line to call: there, and once for the camera's last x, the extents
// themselves are found.
void ss_camera_screen_fit() {
  mcam_t& cam = s_mcam[ss_active_cam_index];
  trovak_extent_points_t p;
  trovak_extent_points(&p, true);
  for (i32 pass = 0; pass < FIT_PASSES; ++pass) {
    if (p.active != mcam_active_index()) trovak_extent_points(&p, true);
    const fit_sides_t s = fit_sides(p);
    if (!s.left_below_100 && !s.right_above_380) break;
    const f32 x = cam.x;
    if (s.left_below_80) cam.x -= FIT_STEP;
    if (s.right_above_400) cam.x += FIT_STEP;
    // A pass that leaves the camera where it was finds the same extents: so would every later one.
    if (memcmp(&x, &cam.x, sizeof x) == 0) break;
  }
  if (p.active != mcam_active_index()) trovak_extent_points(&p, false);
  trovak_extents_of(p, &ss_trovak_extent_left, &ss_trovak_extent_right);
}

void ss_camera_placement() {
  mcam_t& lc = s_mcam[ss_active_cam_index];
  if (ss_player_type == SS_PLAYER_VOLTRIKE && ss_freeze == 0) {
    if (lc.offset_r == 8) voice_stop(ss_loop_voices[BIKE_LEAN_VOICE]);
    lc.offset_r = ease_by(lc.offset_r, -lc.hbend / 800, 0.04f);  // the view leans into the bends
  }
  switch (ss_player_type) {
    case SS_PLAYER_NO_CHARACTER:
      free_camera(lc);
      return;
    case SS_PLAYER_VOLTRIKE:
      bike_pace(lc);
      return;
    case SS_PLAYER_TROVAK:
      group_camera(lc);
      return;
    default:
      follow_vehicle_0(lc);
      return;
  }
}

i32 ss_camera_follow() {
  mcam_t& lc = s_mcam[ss_active_cam_index];
  ss_shake *= 0.8f;
  if (ss_shake <= 0.001f) ss_shake = 0;
  const f32 r1 = game_randf();
  const f32 r2 = game_randf();
  ss_shake_x += (r1 * ss_shake - 0.5f * ss_shake - ss_shake_x) / 3;
  ss_shake_y += (r2 * ss_shake - 0.5f * ss_shake - ss_shake_y) / 3;

  camera_height(lc);
  lc.r = ss_cam_x_smooth + lc.offset_r;

  const bool fight = ss_player_type == SS_PLAYER_FIRST_PERSON || ss_player_type == SS_PLAYER_FIRST_PERSON_V2;
  if (fight) {
    // The scenery far ahead wakes up from a point 2000 behind the camera.
    const f32 y = lc.y;
    lc.y += 2000;
    msprite_activate_in_range(ss_active_cam_index, 8000);
    lc.y = y;
    ss_fist_height = ease_by(ss_fist_height, 0, 0.25f);
    ss_fist_reach = ease_by(ss_fist_reach, 200, 0.25f);
  } else {
    ss_fist_height = ease_by(ss_fist_height, -180, 0.125f);
    ss_fist_reach = ease_by(ss_fist_reach, 100, 0.125f);
  }

  if (ss_player_type == SS_PLAYER_VOLTRIKE) {
    f32 engines = 0;
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) engines += voice_get_volume(ss_loop_voices[SS_ENGINE_VOICE_FIRST + i]);
    sound_fade_bus0(0, sound_linear_to_db(engines > 0 ? 0.4f : 1.0f), 0);
  }

  i32 grounded = 0;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& t = s_trovak[k];
    if (t.active && vehicle_up(t) && !ss_player_is_out(k)) ++grounded;
  }
  return grounded;
}
