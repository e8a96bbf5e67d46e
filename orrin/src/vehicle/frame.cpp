// One tick of vehicle gameplay: the prologue (vehicle activation, the
// pointer, the world update) and the phases after it in their fixed order.
#include "draw/draw_lookup.h"
#include "players/players.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/frame_phases.h"
#include "vehicle/level_control.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  JOIN_GRACE = 240,
  HELD_GRACE = 10,  // grace while a cutscene or the results screen holds the game
  SS_LEVEL_COASTER = 28,
  WORLD_QUEUE = 4,
};

const u32 OPAQUE_WHITE = 0xFFFFFFFFu;

// Each vehicle follows its player slot: a slot that has just joined starts at
// camera 0's track position with its grace frames.
void vehicles_follow_slots() {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    trovak_t& t = s_trovak[i];
    if (!s_players[i].joined) {
      t.active = 0;
      continue;
    }
    if (!t.active) {
      t.y = s_mcam[0].y;
      if (ss_level_index != SS_LEVEL_COASTER) t.inv = JOIN_GRACE;
    }
    t.active = 1;
    if (s_game.cutscene_active) {
      t.inv = HELD_GRACE;
    } else if (results_active() && t.inv < HELD_GRACE) {
      t.inv = HELD_GRACE;
    }
  }
}

void pointer_to_screen() {
  ss_mouse_x = (i32)((f32)mouse_get_x() / 1280 * 480);
  ss_mouse_y = (i32)((f32)mouse_get_y() / 720 * 270);
}

// The full-screen background behind everything of the world, sliding with
// the camera's pitch and height and turning with its roll.
void background_draw(i32 cam) {
  const mcam_t& c = s_mcam[cam];
  const f64 depth = 16384 - 0.2 * (f64)ss_draw_distance;
  const u16 key = depth > 0 ? (depth < 65535 ? (u16)depth : (u16)65535) : (u16)0;  // NaN gives 0
  const f32 y = (f32)((f64)(135 - (c.pitch + 135)) - 0.05 * (f64)c.z);
  ss_draw_screen_sprite(WORLD_QUEUE, ss_sprite_bank, ss_background_sprite, 1, key, 240, y, c.r * 57.2958f, 1, 1, 0, 0,
                        OPAQUE_WHITE);
}

// Objects and projectiles move and draw only while the world is not frozen.
void world_update(i32 cam) {
  if (ss_freeze != 0) return;
  mobj_update_all(cam);
  bullets_update_all(cam);
  ss_scaler_time += 1;
}

void vehicle_pass(i32 i, const i32 steer_dir[TROVAK_SLOTS], i32 grounded) {
  switch (ss_player_type) {
    case SS_PLAYER_VOLTRIKE:
      bike_update_and_draw(i);
      return;
    case SS_PLAYER_COLOSSAR:
      if (i == 0) colossar_walk_update();
      return;
    default:
      break;
  }
  const bool cockpit = ss_player_type == SS_PLAYER_COCKPIT || ss_player_type == SS_PLAYER_FIRST_PERSON ||
                       ss_player_type == SS_PLAYER_FIRST_PERSON_V2;
  if (i == 0 && cockpit) ss_cockpit_draw();
  if (ss_player_type == SS_PLAYER_VIGILOR) hero_on_foot_draw(i, steer_dir[i]);
  if (ss_player_type == SS_PLAYER_TROVAK) trovak_update_and_draw(i, grounded);
}

}  // namespace

void super_scaler_frame() {
  vehicles_follow_slots();
  pointer_to_screen();
  const i32 cam = s_mcam[1].x != 0 ? 1 : ss_active_cam_index;
  background_draw(cam);
  msprite_draw_all(cam);
  world_update(cam);

  if (ss_player_type == SS_PLAYER_COCKPIT) {
    s_mcam[0].offset_r = (f32)((f64)s_mcam[0].offset_r * 0.7);
  } else if (ss_player_type == SS_PLAYER_FIRST_PERSON) {
    fp_team_update();
  } else if (ss_player_type == SS_PLAYER_FIRST_PERSON_V2 && !ss_hold_b) {
    fp_pilot_update();
  }
  ss_level_control();

  i32 steer_dir[TROVAK_SLOTS] = {};
  ss_vehicle_input(steer_dir);
  ss_camera_placement();
  const i32 grounded = ss_camera_follow();
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    if (s_trovak[i].active) vehicle_pass(i, steer_dir, grounded);
  }

  if (ss_debug_level > 0) {
    ss_debug_window_draw();
    if (ss_debug_level == 2) ss_debug_mouse_edit();
  }
  ss_go_prompt_update();
  ss_speed_lines_draw();
  ss_intermission_update();
  ss_city_background_update();
}
