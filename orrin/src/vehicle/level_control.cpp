#include "vehicle/level_control.h"

#include "hud/hud.h"
#include "players/players.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "sound/music.h"
#include "vehicle/level_start.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  LEVEL_COUNT = 43,
  RESPAWN_GRACE = 240,
};

const f32 RESPAWN_BEHIND = 800;  // vehicles come back this far behind the respawn point
const f32 BOSS_RESPAWN_BEHIND = 400;

bool level_hides_hud(i32 level) { return level == 5 || level == 11 || level == 34 || level == 35; }

void respawn_point_from_vehicle_0() {
  ss_respawn_x = s_trovak[0].x;
  ss_respawn_y = s_trovak[0].y;
  ss_respawn_z = s_trovak[0].z > 0 ? 0.0f : s_trovak[0].z;
}

void selected_level_restart() {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) s_trovak[i].dodge = 0;
  mobj_clear_all();
  ss_hold_a = 0;
  ss_restart_request = 0;
  super_scaler_loop_sounds_stop();
  ss_loopback_forward_range = 0;
  ss_level_index = (ss_level_index + 1) % LEVEL_COUNT;
  if (players_get_count() != 0 && !level_hides_hud(ss_level_index)) hud_set_visible(1);
  // An object asked for the level after the one playing (a boss carrying its
  // fight on): where that level is the story's next position the story moves
  // on with it, so that the fight's rules read its own position and its end
  // leads past it instead of into it again.
  s_game.vehicle_level = ss_level_index;
  story_follow_level(GAME_MODE_VEHICLE, ss_level_index);
  super_scaler_start_level(ss_level_index);
  // After the start, which puts the mode's values back at their start-up values.
  ss_freeze_timer = 50;
  respawn_point_from_vehicle_0();
}

void player_back(i32 i) {
  player_set_health(i, 100);
  player_set_super(i, 0);
}

// Everyone restarts at the respawn point, keeping the player type and the camera.
void restart_from_respawn_point() {
  const i32 player_type = ss_player_type;
  const i32 cam_index = ss_active_cam_index;
  const mcam_t cam = s_mcam[cam_index];
  mobj_clear_all();
  super_scaler_start_level(-1);
  ss_player_type = player_type;
  s_mcam[cam_index] = cam;
  ss_freeze = 0;
  ss_go_prompt_state = 0;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    t.x = ss_respawn_x + k_ss_spread_dx[k];
    t.y = ss_respawn_y + RESPAWN_BEHIND;
    t.z = ss_respawn_z;
    t.pit = 0;
    t.weapon = 0;
    t.vx = t.vy = t.vz = 0;
    t.mj = 0;
    t.y_offset = 0;
    t.inv = RESPAWN_GRACE;
    t.next_fire = 0;
    t.respawn = 0;
    player_back(k);
  }
  s_mcam[cam_index].y = ss_respawn_y + RESPAWN_BEHIND;
  ss_rewind_refresh_scenery();
}

void boss_fight_respawn() {
  trovak_t& t = s_trovak[0];
  if (t.respawn != 0) return;
  t.x = ss_respawn_x;
  t.z = 0;
  t.mj = 0;
  t.y_offset = 0;
  t.vz = 0;
  t.y = s_mcam[mcam_active_index()].y + BOSS_RESPAWN_BEHIND;
  t.pit = 0;
  t.weapon = 0;
  t.next_fire = 0;
  player_back(0);
  ss_no_hit = 0;
}

void loss_restart() {
  if (ss_boss_fight) {
    boss_fight_respawn();
    return;
  }
  voice_stop(ss_loop_voices[0]);
  music_stop();
  level_music_play(0, 0);
  if (trovak_count_active() == ss_count_players_out()) {
    super_scaler_start_level(ss_level_index);
    return;
  }
  restart_from_respawn_point();
}

}  // namespace

void ss_level_control() {
  if (ss_restart_request) selected_level_restart();
  if (ss_no_hit < 0) loss_restart();
  if (ss_team_grace > 0) {
    ss_team_grace -= 1;
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) s_trovak[i].inv = ss_team_grace;
  }
}
