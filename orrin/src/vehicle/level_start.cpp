// The level start of the vehicle mode: the mode state reset, the level's row
// of the level table (its script, snapping, player type, placement and its
// own settings), and the vehicles of the joined players.
#include "vehicle/level_start.h"

#include <math.h>
#include <string.h>

#include "draw/draw.h"
#include "hud/hud.h"
#include "hud/mash_prompt.h"
#include "imgui_impl/imgui_impl.h"
#include "platform/platform.h"
#include "players/players.h"
#include "render2d/batch.h"
#include "render2d/material.h"
#include "shell/game_log.h"
#include "sound/music.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/stage_flow.h"
#include "vehicle/bullets.h"
#include "vehicle/gltf_model.h"
#include "vehicle/level_script.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"
#include "vehicle_objects/behaviours.h"

namespace {

enum : i32 {
  MOBJ_TYPE_FADE_IN = 110,
  WORLD_QUEUE = 4,
  BIKE_GRID_Y = 140000,
  FIXED_ROW_Y = 5000,
};

// Slot 0 stands at 800 and the others alternate outward to 500 and 1000, the same pattern as 800
// plus k_ss_spread_dx.
const f32 k_fixed_row_x[TROVAK_SLOTS] = {800, 700, 900, 600, 1000, 500};

// How place() sets the vehicles once the script has run. The two spread kinds take slot 0 as their
// anchor, so slot 0 must have its position by then.
enum placement_t : u8 {
  PLACE_NONE,
  PLACE_SPREAD_Z_SLOT0,  // across from slot 0, at slot 0's height
  PLACE_SPREAD_Z0,       // across from slot 0, on the ground
  PLACE_FIXED_ROW,
  PLACE_GROUND,  // where they are, on the ground
  PLACE_BIKE_GRID,
};

// Called after the row's script and placement, so what it writes wins over both. The argument is
// true when the start was entered with ss_no_hit below 0.
typedef void (*level_settings_fn)(bool restarting);

// One line of the level table, covering levels first to last, both included. The rows are filled
// by position, so moving a field here shifts the values in every row.
struct level_row_t {
  i32 first, last;
  const char* script;  // null: no script
  u8 snap;
  u8 player_type;
  placement_t placement;
  f32 grid_x;          // the bike grid's centre
  u8 restart_guard;    // a restart keeps the vehicles where they are
  level_settings_fn settings;
};

material_t* material(const char* name) {
  render2d_t* r = s_draw.renderer;
  return r ? material_find(r, name) : nullptr;
}

void material_float(const char* name, const char* uniform, f32 v) {
  if (material_t* m = material(name)) material_set_float(m, uniform, v);
}

mcam_t& active_camera() { return s_mcam[mcam_active_index()]; }

void x_limits(f32 lo, f32 hi) {
  ss_xlimit_min = lo;
  ss_xlimit_max = hi;
}

// The green model is used at exactly 6 unlocked, not from 6 upward.
void intermission_model(const char* base, const char* green) {
  ss_intermission_model = gltf_model_load(s_game.num_unlocked_vigilors == 6 ? green : base, "backgrounds");
}

// ---- the rows' own settings -------------------------------------------------------

void go_prompt(i32 state) { ss_go_prompt_state = state; }

void bike_level_end() {
  go_prompt(1);
  ss_loopback_init = 0;
}

void settings_forest(bool) {
  ss_forest_setup();
  go_prompt(1);
}

void settings_city(bool) {
  ss_city_setup(true);
  bike_level_end();
}

void settings_city_night(bool) {
  mcam_t& cam = active_camera();
  cam.x = 0;
  // 200 past BIKE_GRID_Y, the same distance that settings_city_easy keeps from slot 0.
  cam.y = 140200;
  cam.z = -80;
  intermission_model("bikes_intro_city", "bikes_intro_city_green");
  ss_freeze = 0;
  ss_intermission_slide = 100;
  bike_level_end();
}

void settings_city_easy(bool) {
  x_limits(-431, 431);
  mcam_t& cam = active_camera();
  cam.offset_r = 8;
  // Placement has run, so slot 0 stands on the grid at x 200, y 140000, and the camera goes to
  // 200, 140200, -80.
  cam.x = s_trovak[0].x;
  cam.y = s_trovak[0].y + 200;
  cam.z = -80;
  // Runs with the camera already in place. Camera 0 is copied to camera 7 afterwards, so the copy
  // includes any change this update makes to it.
  mobj_update_all(mcam_active_index());
  ss_overlay_from_level_color();
  s_mcam[7] = s_mcam[0];
  intermission_model("bikes_intro_beach", "bikes_intro_beach_green");
  ss_freeze = 1;
  ss_intermission_slide = 100;
  bike_level_end();
}

void settings_city_medium(bool) {
  ss_city_setup(false);
  ss_freeze = 0;
  ss_intermission_slide = 100;
  bike_level_end();
}

void settings_no_joins(bool) { s_game.join_allowed = 0; }

// Has to follow reset_boss_and_camera_values, which sets the z and y offsets to 0.
void intro_offsets(f32 y) {
  ss_cam_pitch_intro = 50;
  ss_cam_z_intro = 250;
  ss_cam_y_intro = y;
}

void settings_trovak_brannoc(bool) {
  ss_rewind_refresh_scenery();
  x_limits(0, 1600);
  intro_offsets(100);
  go_prompt(1);
}

void settings_trovak_clukka(bool) {
  x_limits(80, 1600);
  go_prompt(1);
}

void settings_desert_arch(bool) {
  x_limits(80, 1600);
  intro_offsets(2300);
  go_prompt(1);
}

void settings_trovak_intro_video(bool restarting) {
  settings_desert_arch(restarting);
  // reset_values has already cleared ss_video_pending, so a restart that returns here leaves it at
  // 0.
  if (restarting) return;
  ss_video_pending = 1;
  ss_video_started = 0;
  ss_intro_video_kind = 0;
}

void settings_trovak_serrakar(bool) {
  x_limits(0, 1600);
  intro_offsets(2300);
  go_prompt(1);
}

void settings_playground(bool) { x_limits(80, 1600); }

void settings_space(bool) {
  // Runs after the script, so it replaces a draw distance set by level.config.
  ss_draw_distance = 4000;
  go_prompt(3);
}

void settings_coaster(bool) {
  ss_draw_distance = 4000;
  go_prompt(0);
}

void settings_first_person(bool) {
  ss_freeze = 0;
  ss_intermission_slide = 100;
  go_prompt(0);
}

void settings_story_start(bool) { players_set_join_allowed(0); }

void settings_haldrum(bool) { ss_activation_range = 1400; }

void settings_haldrum_scene(bool) {
  s_game.join_allowed = 0;
  ss_activation_range = 1400;
}

void settings_no_hud(bool) { hud_set_visible(0); }

// clang-format off
const level_row_t k_level_rows[] = {
  {0, 0, nullptr, 1, 0, PLACE_FIXED_ROW, 0, 0, settings_forest},
  {1, 1, "levels/vtrikes_city.lua", 1, 5, PLACE_BIKE_GRID, 0, 0, settings_city},
  {2, 2, "levels/vtrikes_city_night.lua", 1, 5, PLACE_BIKE_GRID, 0, 0, settings_city_night},
  {3, 3, "levels/vtrikes_city_easy.lua", 1, 5, PLACE_BIKE_GRID, 200, 0, settings_city_easy},
  {4, 4, "levels/vtrikes_city_medium.lua", 1, 5, PLACE_BIKE_GRID, 0, 0, settings_city_medium},
  {5, 5, "levels/halvex.lua", 1, 6, PLACE_SPREAD_Z_SLOT0, 0, 0, nullptr},
  {6, 10, "levels/quessa_selvaine.lua", 0, 6, PLACE_FIXED_ROW, 0, 0, settings_no_joins},
  {11, 11, "levels/level_select.lua", 1, 6, PLACE_SPREAD_Z_SLOT0, 0, 0, nullptr},
  {12, 12, "levels/trovak_brannoc.lua", 1, 1, PLACE_SPREAD_Z0, 0, 1, settings_trovak_brannoc},
  {13, 13, "levels/trovak_wattlor_clukka.lua", 1, 1, PLACE_SPREAD_Z_SLOT0, 0, 1, settings_trovak_clukka},
  {14, 14, "levels/desert_arch.lua", 1, 1, PLACE_SPREAD_Z0, 0, 1, settings_desert_arch},
  {15, 15, "levels/trovak_murla.lua", 1, 1, PLACE_SPREAD_Z0, 0, 1, settings_trovak_intro_video},
  {16, 16, "levels/trovak_vexora.lua", 1, 1, PLACE_SPREAD_Z0, 0, 1, settings_trovak_intro_video},
  {17, 17, "levels/trovak_serrakar.lua", 0, 1, PLACE_SPREAD_Z0, 0, 1, settings_trovak_serrakar},
  {18, 18, "levels/desert.lua", 1, 4, PLACE_SPREAD_Z0, 0, 0, nullptr},
  {19, 19, "levels/kx_blinkor.lua", 1, 7, PLACE_SPREAD_Z0, 0, 0, nullptr},
  {20, 20, "levels/playground.lua", 0, 1, PLACE_GROUND, 0, 0, settings_playground},
  {21, 21, "levels/serrakar_boss.lua", 0, 1, PLACE_GROUND, 0, 0, settings_playground},
  {22, 22, "levels/vinta_playground.lua", 0, 6, PLACE_GROUND, 0, 0, nullptr},
  {23, 23, "levels/trovak_redwoods_revenge.lua", 0, 6, PLACE_FIXED_ROW, 0, 0, nullptr},
  {24, 24, "levels/tesk_playground.lua", 0, 6, PLACE_FIXED_ROW, 0, 0, nullptr},
  {25, 25, "levels/rusk_playground.lua", 0, 1, PLACE_SPREAD_Z0, 0, 1, settings_trovak_serrakar},
  {26, 26, "levels/suvi_playground.lua", 0, 6, PLACE_FIXED_ROW, 0, 0, nullptr},
  {27, 27, "levels/olm_space.lua", 0, 1, PLACE_FIXED_ROW, 0, 0, settings_space},
  {28, 28, "levels/coaster.lua", 0, 6, PLACE_FIXED_ROW, 0, 0, settings_coaster},
  {29, 29, "levels/kx_brannoc.lua", 1, 4, PLACE_SPREAD_Z0, 0, 0, settings_first_person},
  {30, 30, "levels/kx_vexora.lua", 1, 4, PLACE_SPREAD_Z0, 0, 0, settings_first_person},
  {31, 31, "levels/kx_serrakar.lua", 1, 4, PLACE_SPREAD_Z0, 0, 0, settings_first_person},
  {32, 32, "levels/moonshot.lua", 0, 1, PLACE_GROUND, 0, 0, settings_playground},
  {33, 33, "levels/kx_clukka.lua", 1, 4, PLACE_SPREAD_Z0, 0, 0, settings_first_person},
  {34, 34, "levels/selvaine.lua", 0, 6, PLACE_FIXED_ROW, 0, 0, settings_story_start},
  {35, 35, "levels/haldrum.lua", 0, 6, PLACE_FIXED_ROW, 0, 0, settings_haldrum},
  {36, 37, "levels/haldrum_scene.lua", 0, 6, PLACE_FIXED_ROW, 0, 0, settings_haldrum_scene},
  {38, 38, "levels/kx_training.lua", 1, 4, PLACE_SPREAD_Z0, 0, 0, settings_first_person},
  {39, 41, "levels/trovak_intro.lua", 0, 6, PLACE_GROUND, 0, 0, settings_no_hud},
  {42, 42, "levels/ending.lua", 0, 6, PLACE_FIXED_ROW, 0, 0, nullptr},
};
// clang-format on

const level_row_t* level_row(i32 level) {
  for (const level_row_t& row : k_level_rows) {
    // Both ends count and the first match wins: level 8 falls in the row from 6 to 10. A negative
    // level or one past 42 matches nothing.
    if (level >= row.first && level <= row.last) return &row;
  }
  return nullptr;
}

// Slots are placed whether joined or not. For a joined vehicle, the full setup in trovak_init
// later derives x from slot 0 and takes y from camera 0, so z and slot 0's x are what last from
// here.
void place(const level_row_t& row) {
  trovak_t* t = s_trovak;
  switch (row.placement) {
    case PLACE_NONE:
      break;
    case PLACE_SPREAD_Z_SLOT0:
    case PLACE_SPREAD_Z0:
      // Slot 0 is the anchor and keeps its place. With it at x 500, the others go to 400, 600,
      // 300, 700 and 200.
      for (i32 i = 1; i < TROVAK_SLOTS; ++i) {
        t[i].x = t[0].x + k_ss_spread_dx[i];
        t[i].y = t[0].y;
        t[i].z = row.placement == PLACE_SPREAD_Z0 ? 0.0f : t[0].z;
      }
      break;
    case PLACE_FIXED_ROW:
      for (i32 i = 0; i < TROVAK_SLOTS; ++i) t[i].x = k_fixed_row_x[i], t[i].y = FIXED_ROW_Y, t[i].z = 0;
      break;
    case PLACE_GROUND:
      for (i32 i = 0; i < TROVAK_SLOTS; ++i) t[i].z = 0;
      break;
    case PLACE_BIKE_GRID:
      for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
        t[i].x = row.grid_x + k_ss_spread_dx[i];
        t[i].y = BIKE_GRID_Y;
        t[i].z = 0;
        // The handle is set to 0 so that it no longer names the stopped voice; trovak_init may
        // store a new engine loop in the same entry afterwards.
        voice_stop(ss_loop_voices[SS_ENGINE_VOICE_FIRST + i]);
        ss_loop_voices[SS_ENGINE_VOICE_FIRST + i] = 0;
      }
      break;
  }
}

// The models that stage objects load by name on their first frame. They are
// loaded with every level, after its script, so that the model cache (which
// is outside the saved state) holds them from the level's first frame on,
// and a replay or a rollback across such an object's first frame finds the
// cache as the first run found it.
const struct {
  const char* name;
  const char* label;
} k_object_models[] = {
    {"bikes_intro_city", "backgrounds"},
    {"bikes_intro_city_green", "backgrounds"},
    {"building_explode_1", "Tesk/Industrial/Debri"},
    {"tower_1", "Tesk/Murla"},
    {"tower_2", "Tesk/Murla"},
    {"tower_3", "Tesk/Murla"},
    {"bunker", "Tesk/Murla"},
    {"flash_bike", "Tesk/Vehicles"},
    {"monster_truck_idle", "Tesk/Vehicles"},
    {"monster_truck_hit", "Tesk/Vehicles"},
    {"monster_truck_explode", "Tesk/Vehicles"},
    {"monster_truck_jump_1", "Tesk/Vehicles"},
    {"monster_truck_jump_2", "Tesk/Vehicles"},
    {"monster_truck_jump_3", "Tesk/Vehicles"},
    {"oil_truck", "Tesk/Vehicles"},
    {"q_ground_trench_lift", "Tesk/Murla"},
    {"carrier", "Tesk/Murla"},
    {"carrier_explode", "Tesk/Murla"},
    {"harvester", "Tesk/Murla"},
    {"harvester_wheels", "Tesk/Murla"},
    {"harvester_explode", "Tesk/Murla"},
};

void object_models_load() {
  for (const auto& m : k_object_models) gltf_model_load(m.name, m.label);
}

// The level's row: script, snapping, player type, placement and settings.
void run_level_row(bool restarting) {
  const level_row_t* row = level_row(ss_level_index);
  // Without a row the level runs on the defaults from super_scaler_start_level, with no script,
  // placement or settings of its own.
  if (!row) return;
  // The order matters: level.config can move slot 0, place() may anchor on it, and the settings
  // may read the placed position, as settings_city_easy does. Snap and player type are written
  // after the script and so override it.
  if (row->script) super_scaler_load_lua_level(row->script);
  ss_scenery_subpixel = row->snap;
  ss_player_type = row->player_type;
  // Skipping placement on a guarded restart leaves whatever positions the script wrote over the
  // cleared records.
  if (!(restarting && row->restart_guard)) place(*row);
  if (row->settings) row->settings(restarting);
  ss_bolt_scale = 0.005f;
}

// The mode state that every start resets, soft or full.
void reset_members() {
  ss_bullet_cursor = 0;
  ss_bullet_step = 0;
}

void reset_loops_and_tables() {
  memset(ss_bike_rev, 0, sizeof ss_bike_rev);
  memset(ss_trovak_flash, 0, sizeof ss_trovak_flash);
  super_scaler_loop_sounds_stop();
  memset(ss_fp_commands, 0, sizeof ss_fp_commands);
  ss_step_counter = 0;
  for (map_node_t& node : s_map_nodes) node.x = -1.0f;
}

// Has to run before the row's script and settings. Called later, it would undo them, for example
// the activation range of settings_haldrum or the pending video.
void reset_values() {
  ss_speed_line_prev_y = 0;
  ss_team_grace = 0;
  ss_crystal_manager_slot = -1;
  ss_hold_b = 0;
  ss_max_trucks = 100;
  ss_crystal_hold = 0;
  ss_fp_value = 0;
  ss_video_pending = 0;
  ss_video_ticks_left = 0;
  ss_flag_coaster = 0;
  ss_boss_fight = 0;
  ss_cam_override_z = 0;
  ss_rewind_frames = 0;
  ss_rewind_done = 0;
  ss_flag_crystal = 0;
  ss_flag_crystal_run = 0;
  ss_ground_offset = 0;
  ss_coin_counter_shown = 0;
  ss_flyer_laser_voice = -1;
  for (i32& h : ss_part_health) h = -1;
  for (f32& a : ss_player_aux) a = 0;
  for (i32& n : ubase_node_slots) n = -1;
  for (f32& f : ubase_node_flash) f = 0;
  ubase_core_flash = 0;
  ss_elevator_voice = -1;
  ss_rocket_voice = -1;
  for (f32& q : ss_harvester_arm_recoil) q = 0;
  coaster_ride_capture();
  ss_wave_half_length = 0;
  ss_wave_amplitude = 0;
  ss_wave_param = 0;
  ss_activation_range = MSPRITE_ACTIVATION_RANGE;
  ss_y_stop = 0;
  // level_config reads and writes the camera at this index, so with 0 the script's camera lands in
  // camera 0, from which trovak_init takes the vehicles' y.
  ss_active_cam_index = 0;
  ss_cam_x_smooth = 0;
  ss_crystal_traffic = 0;
  ss_crystal_aux = 0;
  ss_shake_x = ss_shake_y = ss_shake = 0;
  // The camera's follow eases the fists from here, so that a level entered
  // from a mode that does not stream them starts the same every time.
  ss_fist_reach = 200;
  ss_fist_height = 0;
  ss_sword_tip_x = ss_sword_tip_y = ss_sword_base_x = ss_sword_base_y = 0;
  ss_sword_tip_prev_x = ss_sword_tip_prev_y = ss_sword_base_prev_x = ss_sword_base_prev_y = 0;
  ss_go_prompt_flag = 0;
  ss_pilot_slot = 0;
  ss_lane_threat_clear();
  memset(s_mobj_census, 0, sizeof s_mobj_census);
}

// Also has to precede the row, because rows set ss_freeze, ss_go_prompt_state and the intro
// offsets themselves.
void reset_boss_and_camera_values() {
  ss_boss_x = -1;
  ss_boss_y = 0;
  ss_boss_track = 0;
  ss_boss_param = 0;
  ss_boss_timer = 0;
  ss_boss_slot = 0;
  ss_boss_eye_state = 0;
  ss_boss_flags = 0;
  ss_boss_eye_aux = 0;
  ss_city_scroll = 0;
  ss_city_last_cam_y = 0;
  ss_cam_z_intro = 0;
  ss_cam_y_intro = 0;
  ss_cam_z_smooth = 0;
  ss_freeze = 0;
  ss_go_prompt_state = 0;
  s_game.cutscene_active = 0;
  ss_prev_cam_y = 0;
  ss_cam_bump = 0;
  memset(ss_trovak_tilt, 0, sizeof ss_trovak_tilt);
  memset(ss_trovak_tilt_v, 0, sizeof ss_trovak_tilt_v);
}

void set_materials() {
  material_float("rainbow", "u_zoom", 2);
  material_float("rainbow", "u_speed", 200);
  material_float("rainbow", "u_alpha", 0.55f);
  material_float("noise_displacement", "u_zoom", 60);
  material_float("noise_displacement", "u_speed", 10);
  material_float("noise_displacement", "u_amount", 0.0022f);
}

// The developer windows keep a 1280 x 720 layout on a monitor taller than 1440 pixels.
void developer_window_size() {
  // The height is in the upper 32 bits. A height of 1440 changes nothing; 2160 sets the fixed
  // size, packed the same way with 720 shifted up.
  const u64 monitor = platform_monitor_size();
  if ((u32)(monitor >> 32) > 1440) imgui_impl_set_display_size(1280ull | 720ull << 32);
}

void pools_free() {
  msprite_lists_reset();
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) bullet_clear(i);
  ss_bullet_hits = 0;
  // Every slot goes back to a default mobj_t before mobj_pool_emptied is called, so that call
  // finds the pool already cleared.
  for (mobj_t& m : s_mobj) m = mobj_t{};
  mobj_pool_emptied();
}

// A soft restart after more than two seconds of play fades the picture in from black.
void soft_restart_fade() {
  // A time of 120 still returns, 121 fades. The caller empties the pools first, because otherwise
  // the object spawned here would be wiped again.
  if (ss_scaler_time <= 120) return;
  mobj_spawn(MOBJ_TYPE_FADE_IN, 0, 0, 0, 0, 0, 0, 0, 0);
  if (render_list_t* list = render_queue_get(WORLD_QUEUE)) {
    const i32 rect[4] = {0, 0, 480, 270};
    render2d_push_rect_outline(list, 1, 4, rect, 1, 0, 0xFF000000u);
  }
}

void start_players() {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    // The middle of the 480 x 270 picture, set for every slot whether joined or not.
    ss_crosshair_pos[i] = ss_point2_t{240, 135};
    if (s_players[i].joined) {
      s_trovak[i].active = 1;
      trovak_init(i);
    } else {
      // A slot without a player must not keep an engine loop sounding.
      sound_stop(ss_loop_voices[SS_ENGINE_VOICE_FIRST + i]);
      s_trovak[i].active = 0;
    }
  }
}

// Motorbikes start staggered along the track: 200, then 300 to 400 further each.
void bikes_stagger() {
  // Has to run after start_players, since trovak_init writes 800 into fmisc1 and would replace the
  // stagger.
  if (ss_player_type != SS_PLAYER_VOLTRIKE) return;
  i32 v = 200;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    if (!s_trovak[i].active) continue;
    s_trovak[i].fmisc1 = (f32)v;
    s_trovak[i].fmisc2 = 20;
    // A draw of 0 adds 300 and one of 32767 adds 400, so the first bike gets 200 and the second
    // 500 to 600. Inactive slots are skipped before this, so they leave no gap and take no random
    // number.
    v = (i32)((f32)v + 300 + 100 * (f32)rng_next(&s_game.rng_state) / 32767);
  }
}

// Caps z at 0 from above: 50 gives 0, -30 stays -30.
f32 respawn_height(f32 z) { return z > 0 ? 0.0f : z; }

// The vehicles that are down come back 800 behind the respawn point.
void soft_restart_players() {
  // Runs after start_players on purpose: it overwrites what trovak_init gave these vehicles, such
  // as the y from the camera and an inv of 0.
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    trovak_t& t = s_trovak[i];
    if (!t.active || !(t.z > 0) || t.respawn != 0) continue;
    // With a respawn x of 900, slots 0 to 5 come back at 900, 800, 1000, 700, 1100 and 600.
    t.x = ss_respawn_x + k_ss_spread_dx[i];
    t.y = ss_respawn_y + 800;
    t.z = respawn_height(ss_respawn_z);
    t.pit = 0;
    t.weapon = 0;
    t.vx = t.vy = t.vz = 0;
    t.mj = 0;
    t.y_offset = 0;
    t.inv = 240;
    player_set_health(i, 100);
    player_set_super(i, 0);
    ss_bike_spawn_b[i] = 0;
    ss_bike_spawn_a[i] = 0;
    ss_trovak_ammo[i] = 0;
  }
  // The vehicles stand at the respawn y + 800 and the camera at y - 800, so 1600 lie between them.
  active_camera().y = ss_respawn_y - 800;
  ss_rewind_refresh_scenery();
}

// Level 38 counts when with_training is true: trovak_init asks that way,
// trovak_enable_from_players does not.
bool first_person_level(i32 level, bool with_training) {
  return level == 18 || level == 19 || level == 29 || level == 31 || (with_training && level == 38);
}

}  // namespace

// One x offset per slot, alternating outward from slot 0. Loops index it up to TROVAK_SLOTS, so a
// larger slot count needs more entries here.
const f32 k_ss_spread_dx[6] = {0, -100, 100, -200, 200, -300};

// Uses the colour as it is at the moment of the call, so a later change of ss_level_color does not
// reach the overlay until it is tinted again.
void ss_overlay_from_level_color() {
  const u32 c = ss_level_color;
  if (material_t* m = material("color_overlay")) {
    material_set_vec3(m, "u_solid_color", (f32)(c & 255) / 255.0f, (f32)(c >> 8 & 255) / 255.0f,
                      (f32)(c >> 16 & 255) / 255.0f);
  }
}

// A cosine around 900 with a swing of 800: x stays between 100 and 1700, with 1700 at y = 0 and
// 100 about 2827 further on.
f32 ss_forest_path_center(f32 y) { return (f32)(cos((f64)(y / 900)) * 800 + 900); }

// Starts a level from 0 up in full, or restarts the current one softly when `level` is negative; a
// number above SS_LEVEL_LAST is refused before anything changes. State is cleared first, then
// defaults are set, then the row's script, placement and settings run over them. The joined
// players' vehicles come after that because they build on those results.
void super_scaler_start_level(i32 level) {
  if (level > SS_LEVEL_LAST) {
    LOG_ERROR(g_log_game, "super_scaler_start_level: level %d refused", level);
    return;
  }
  const bool full = level >= 0;
  // Read at the top, because ss_no_hit is set to 0 near the end. It is separate from `full`: a
  // full start can also count as a restart for the row's guard and settings.
  const bool restarting = ss_no_hit < 0;
  reset_members();
  // The streamed state has to be reset ahead of the writes below, which the reset could otherwise
  // undo.
  if (full) {
    // Every streamed value back as start-up left it (the loopback, the play
    // time, the vehicles, the cameras among them); then what lies outside the stream.
    vehicle_state_level_reset();
    rewind_ring_reset();
    ss_rewind_loop_voice = 0;
  } else {
    sound_stop_all_sfx();
  }
  hud_mash_start(0, vec2{0, 0}, nullptr);
  results_close();
  waypoints_reset();
  rumble_stop_all();
  // A soft restart passes a negative level, so lives are reset on a full start of level 31 but not
  // when it is restarted softly.
  if (level == 31) players_reset_lives();
  reset_loops_and_tables();
  reset_values();
  set_materials();
  // A soft restart keeps the index, so run_level_row runs the current level's row again.
  if (full) ss_level_index = level;
  developer_window_size();
  pools_free();
  if (!full) soft_restart_fade();
  ss_wavebank_looked_up = 1;
  ss_level_started = 1;
  reset_boss_and_camera_values();
  // Clears the whole array, including the second records from index 6 on that trovak_init uses.
  memset(s_trovak, 0, sizeof s_trovak);

  // The values from here to the fog scale are defaults and must be set before the row runs, since
  // the row may replace them.
  ss_player_type = SS_PLAYER_VIGILOR;
  s_mcam[0] = s_mcam[1] = mcam_t{};
  s_mcam[0].pitch = s_mcam[1].pitch = -135;
  x_limits(-10000, 10000);
  ss_scenery_subpixel = 1;
  ss_fog_scale = 1.0f;

  run_level_row(restarting);
  object_models_load();
  // trovak_init needs the row's results: the player type, slot 0's x and camera 0's y.
  start_players();
  bikes_stagger();
  ss_no_hit = 0;
  if (full) {
    // Taken after trovak_init, so for a joined slot 0 the respawn y is camera 0's y and not the
    // placed one.
    ss_respawn_x = s_trovak[0].x;
    ss_respawn_y = s_trovak[0].y;
    ss_respawn_z = respawn_height(s_trovak[0].z);
  } else {
    soft_restart_players();
  }
}

// Puts one vehicle into its starting state and clears its player's input. A slot out of range is
// ignored.
void trovak_init(i32 slot) {
  if (slot < 0 || slot >= TROVAK_SLOTS) return;
  trovak_t& t = s_trovak[slot];
  // On these levels the vehicles above slot 0 skip the setup: they are made active and keep the
  // position and other values they had.
  if (slot > 0 && first_person_level(ss_level_index, true)) {
    hud_sync_meters();
    t.active = 1;
  } else {
    hud_sync_meters();
    ss_trovak_tilt_v[slot] = 0;
    ss_trovak_tilt[slot] = 0;
    // Each vehicle has a second record six places on, slot 2 at index 8, so s_trovak must hold at
    // least 6 + TROVAK_SLOTS entries.
    trovak_t& aux = s_trovak[6 + slot];
    aux.fmisc2 = 0;
    aux.dodge = 0;
    aux.dodge_velocity = 0;
    t.dodge = 0;
    t.hit_stun = 0;
    t.vx = t.vy = t.vz = 0;
    t.fight_b = 0;
    if (ss_level_index == 1 || ss_level_index == 3) {
      ss_trovak_flash[slot] = 0;
      ss_bike_flag[slot] = 0;
    }
    t.coins = 0;
    t.comp = 0;
    t.dodge_velocity = 0;
    t.inv = 0;
    t.next_fire = 1;
    t.weapon = 0;
    t.mj = 0;
    t.y_offset = 0;
    t.respawn = 0;
    t.type = slot;
    t.active = 1;
    t.on_block = 0;
    t.pit = 0;
    // The draw advances the shared generator, so the number and order of these calls affect later
    // random values, the bikes' stagger among them.
    t.trail = (f32)rng_next(&s_game.rng_state) / 32767;
    t.fmisc1 = 800;
    t.fmisc2 = 20;
    // Slot 0 keeps its own x; with it at 900, slot 3 goes to 660. For the slots above 0 this
    // replaces the x from place().
    t.x = s_trovak[0].x - 80 * (f32)slot;
    t.y = s_mcam[0].y;
    // A reference, so the new loop's handle is stored in the table, where start_players and
    // place() find it to stop it.
    u64& engine = ss_loop_voices[SS_ENGINE_VOICE_FIRST + slot];
    if (ss_player_type == SS_PLAYER_VOLTRIKE) {
      t.vy = -14;
      t.vz = 3;
      engine = sound_play(sound_find("sfx_motorcycle_engine_loop"), nullptr);
    } else {
      sound_stop(engine);
    }
  }
  // Done on both paths, so a vehicle that skipped the setup starts with cleared input too.
  s_players[slot].input_active = 1;
  s_players[slot].input = 0;
}

// Brings the active flags in line with the players without touching positions; a player who joined
// but is out gets an inactive vehicle.
void trovak_enable_from_players() {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    trovak_t& t = s_trovak[i];
    t.active = s_players[i].joined && !s_players[i].out;
    // Asked without training, so on level 38 dodge and hit_stun are cleared here.
    if (!first_person_level(ss_level_index, false)) {
      t.dodge = 0;
      t.hit_stun = 0;
    }
  }
  // Opens joining again even if the row's settings had closed it.
  s_game.join_allowed = 1;
}
