// The vehicle mode's developer window and pointer editor.
#include "vehicle/debug_window.h"

#include <imgui.h>
#include <math.h>

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "online/netplay.h"
#include "players/players.h"
#include "shell/app_view.h"
#include "state/game_state.h"
#include "vehicle/frame_phases.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"

namespace {

// Builds the window anew on each call, with the pickers first, so a picked level or type is stored
// before the figures under it are read. The pickers work on local copies and store a choice
// through the two ss_debug_pick functions, while the sliders write straight into the active camera
// record. The pointer editor stands apart: it turns the mouse position into a world point at the
// edit depth and draws guides through it. Both entry points return before touching any state
// during an online session.
enum : i32 {
  LEVEL_NAMES = 43,
  QUEUE = 4,
  MAT_PLAIN = 1,
};

const char* const TITLE = "Vehicle mode";

void camera_lines(const char* label, i32 index) {
  const mcam_t& c = s_mcam[index];
  ImGui::Text("%s [%d]: X:%f Y:%f Z:%f R:%f OX:%f OY:%f OZ:%f OR:%f TWIST:%f", label, index, c.x, c.y, c.z, c.r,
              c.offset_x, c.offset_y, c.offset_z, c.offset_r, c.twist);
  ImGui::Text("pitch[%d]:%f hbend:%f vbend:%f", index, c.pitch, c.hbend, c.vbend);
}

void pickers() {
  const char* levels[LEVEL_NAMES];
  for (i32 k = 0; k < LEVEL_NAMES; ++k) levels[k] = super_scaler_level_name(k);
  // Combo writes to this copy and returns true when an entry is chosen, so the index changes
  // through ss_debug_pick_level, which also requests the restart.
  i32 level = ss_level_index;
  if (ImGui::Combo("Current Level", &level, levels, LEVEL_NAMES, -1)) ss_debug_pick_level(level);

  const char* types[SS_PLAYER_TYPE_COUNT];
  for (i32 k = 0; k < SS_PLAYER_TYPE_COUNT; ++k) types[k] = super_scaler_player_type_name(k);
  i32 type = ss_player_type;
  if (ImGui::Combo("PlayerType", &type, types, SS_PLAYER_TYPE_COUNT, -1)) ss_debug_pick_player_type(type);
}

void figures() {
  i32 minutes = 0, seconds = 0;
  ss_scaler_time_min_sec(ss_scaler_time, &minutes, &seconds);
  ImGui::Text("LeaderYValue: %f y_stop: %f ScalerTime: %d", trovak_leader_pos().y, ss_y_stop, ss_scaler_time);
  ImGui::Text("xlimits [%.2f, %.2f]", ss_xlimit_min, ss_xlimit_max);
  ImGui::Text("ActiveCam: %d time:%d:%d", mcam_active_index(), minutes, seconds);
  camera_lines("Cam", ss_active_cam_index);
  // Camera 1 is listed beside the active one; while camera 1 is itself active, the same record
  // appears twice.
  camera_lines("Cam", 1);
  ImGui::Text("EditW:%d EditH:%d DebugCount: %d", fx_trunc(ss_edit_w), fx_trunc(ss_edit_h), ss_debug_count);
  ImGui::Text("Total Active MSprites (Drawn/List):%d/%d", ss_msprite_drawn, ss_msprite_listed);
  ImGui::Text("Total Inactive:%d", ss_msprite_inactive_total);
  // The last slot may lie outside the array, so the state is read for a valid index and shown as 0
  // otherwise.
  const bool last_ok = ss_msprite_last >= 0 && ss_msprite_last < MSPRITE_CAPACITY;
  ImGui::Text("Last Active MSprites Slot:%d %d", ss_msprite_last, last_ok ? s_msprite_active[ss_msprite_last].state : 0);
  ImGui::Text("Total mObjs:%d  Total bullets:%d", ss_live_count, ss_bullet_count);
  ImGui::Text("Last mObj:%d GameCheckPnt:%d", ss_last_mobj, s_game.checkpoint);
  ImGui::Text("Loopback_init:%d LB_ForwardRange:%d", ss_loopback_init, ss_loopback_forward_range);

  // The window also re-applies the letterbox viewport of the screen view.
  i32 rect[4];
  view_letterbox_rect(rect);
  view_set_viewport(0, (u32)rect[0], (u32)rect[1], (u32)rect[2], (u32)rect[3]);
  ImGui::Text("Screen: X:%d Y:%d", rect[2], rect[3]);
  ImGui::Text("Respawn: x:%d y:%d z:%d", fx_trunc(ss_respawn_x), fx_trunc(ss_respawn_y), fx_trunc(ss_respawn_z));
}

void sliders() {
  // The widgets hold pointers into the live record, so a drag takes effect at once and stays until
  // other code writes the field. The limits bind dragging; a value typed in with Ctrl+click can
  // pass them, as no clamp flag is given.
  mcam_t& c = s_mcam[ss_active_cam_index];
  ImGui::DragFloat("mcam_offset_x", &c.offset_x, 1, -1500, 1500, "%.3f", 0);
  ImGui::DragFloat("mcam_offset_y", &c.offset_y, 1, -1500, 1500, "%.3f", 0);
  ImGui::DragFloat("mcam_offset_z", &c.offset_z, 1, -1500, 1500, "%.3f", 0);
  ImGui::DragFloat("mcam_offset_r", &c.offset_r, 0.01f, -8, 8, "%.3f", 0);
  ImGui::DragFloat("mcam_offset_pitch", &c.offset_pitch, 1, -1500, 1500, "%.3f", 0);
  ImGui::DragFloat("mcam_vbend", &c.vbend, 1, -1500, 1500, "%.3f", 0);
  ImGui::DragFloat("mcam_hbend", &c.hbend, 1, -1500, 1500, "%.3f", 0);
  ImGui::DragFloat("mcam_pitch", &c.pitch, 1, -1500, 1500, "%.3f", 0);
  // This one is a global of the mode, not a field of the active camera.
  ImGui::DragFloat("mcam_override_z", &ss_cam_override_z, 1, -1500, 1500, "%.3f", 0);
  ImGui::DragFloat("mcam_twist", &c.twist, 0.01f, -100, 100, "%.3f", 0);
}

void vehicle_lines() {
  ImGui::Text("Mouse: X:%d Y:%d", ss_mouse_x, ss_mouse_y);
  ImGui::Text("TrovakExtents: Left:%d Right:%d", fx_trunc(ss_trovak_extent_left), fx_trunc(ss_trovak_extent_right));
  // Inactive records are listed too, marked by A:0.
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    ImGui::Text(
        "Trovak: ReSpawn: %d A:%d Con:%d X:%d Y:%d Z:%d TYPE:%d VX:%d VY:%d MJ:%d PIT:%d TARGS:%d Ammo: %d "
        "fmisc1: %f fmisc2: %f INV:%d comp:%d ttt:%f",
        t.respawn, t.active, player_get_assigned_device(i), fx_trunc(t.x), fx_trunc(t.y), fx_trunc(t.z), t.type,
        fx_trunc(t.vx), fx_trunc(t.vy), fx_trunc(t.mj), t.pit, ss_lock_markers[i], fx_trunc(ss_trovak_ammo[i]),
        t.fmisc1, t.fmisc2, t.inv, t.comp, ss_trovak_tilt[i]);
  }
}

}  // namespace

void ss_debug_pick_level(i32 level) {
  // Until the restart adds the one back, the index reads one too low: picking entry 31 leaves 30,
  // and picking entry 0 leaves -1.
  ss_level_index = level - 1;
  s_game.cutscene_active = 0;
  ss_freeze = 0;
  ss_restart_request = 1;
}

void ss_debug_pick_player_type(i32 type) {
  // A type outside the range is ignored and the current one stays.
  if (type >= 0 && type < SS_PLAYER_TYPE_COUNT) ss_player_type = type;
}

void ss_debug_window_draw() {
  if (s_netplay) return;
  ImGui::Begin(TITLE, nullptr, 0);
  pickers();
  figures();
  sliders();
  vehicle_lines();
  ImGui::End();
  // Cleared after figures() has printed it, so the window shows what was counted since the
  // previous draw.
  ss_debug_count = 0;
}

void ss_debug_mouse_edit() {
  if (s_netplay) return;
  ss_cam_x_smooth = 0;
  const f32 mx = (f32)ss_mouse_x, my = (f32)ss_mouse_y;
  ss_edit_mouse_x = mx;
  ss_edit_mouse_y = my;

  const f32 d = ss_edit_depth;
  const mcam_t& k = s_mcam[ss_active_cam_index];
  // cos(pi) is -1 and cos(-pi/2) is practically 0, so a is -3.3 * d, b vanishes, and x runs
  // linearly with the pointer. With d = 100, a pointer at 480 gives k.x + 173.25, one at 240 gives
  // k.x, and one at 0 gives k.x - 173.25.
  const f32 a = (f32)((f64)d * 3.3 * cos(M_PI));
  const f32 b = (f32)((f64)d * 3.3 * cos(-M_PI / 2));
  const f32 x = (f32)((f64)k.x + (f64)((a - b) * ((240 - mx) / 480)) * 1.05);
  const f32 y = k.y - d;
  // The screen row of that world point, which the guides compare with the pointer's own row my.
  const f32 sy = mcam_project(0, x, y, 0, 0).sy;

  const u32 faint = 0x80FFFFFFu, white = 0xFFFFFFFFu;
  draw_line(QUEUE, MAT_PLAIN, 0, 0, my, 480, my, 1, faint);
  draw_line(QUEUE, MAT_PLAIN, 0, mx, sy, mx, my, 1, faint);
  draw_line(QUEUE, MAT_PLAIN, 0, mx, sy, 240, 135, 1, faint);
  draw_line(QUEUE, MAT_PLAIN, 0, 240, 135, mx, my, 1, faint);
  draw_line(QUEUE, MAT_PLAIN, 0, 0, sy, 480, sy, 1, white);
  ss_draw_scaled_sprite(-1, -1, 1, 0, k.x, y, 0, 10000, 20000, 20000, 20000, 0x58FFFFFFu, MAT_PLAIN, 0, 0, 0);
}
