// The joint first-person fight (player type 4): every player in play votes
// with the directions and buttons; the colossar punches, steps aside, walks
// or backs off only on what all of them choose, and the HUD shows how far
// they agree.
#include <math.h>

#include "draw/draw_lookup.h"
#include "players/players.h"
#include "sound/rumble.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/fp_fight.h"
#include "vehicle/frame_phases.h"
#include "vehicle/mobj.h"
#include "vehicle/screen_draw.h"

namespace {

enum : i32 {
  ATTACK_HOLD_FRAMES = 10,
  MOBJ_TYPE_BLINKOR_EYE = 24,
  MOBJ_TYPE_BLINKOR_EYE_FAST = 26,
  MOBJ_TYPE_CHANGE_PILOT = 252,
  STAGE_FIRST_PERSON = 0,
  STAGE_TO_COCKPIT = 1,
  LAST_LEFT = 3,  // ss_fp_last_command: the command plus one
  LAST_RIGHT = 4,
};

// The boss's own attack lays its distance into the lanes it covers.
void boss_attack_lanes(const mobj_t* boss) {
  if (!fp_boss_attacking(boss)) return;
  const i32 d = (i32)(s_trovak[0].y - boss->y);
  const f32 off = boss->x - ss_boss_x;
  if (fabsf(off) < 200) {
    ss_lane_threat[0] = FP_NO_THREAT, ss_lane_threat[1] = d, ss_lane_threat[2] = FP_NO_THREAT;
  } else if (boss->x < ss_boss_x - 201) {
    ss_lane_threat[0] = FP_NO_THREAT, ss_lane_threat[1] = d, ss_lane_threat[2] = d;
  } else if (boss->x > ss_boss_x + 201) {
    ss_lane_threat[0] = d, ss_lane_threat[1] = d, ss_lane_threat[2] = FP_NO_THREAT;
  }
}

// The dodge a player's vote decides: -1 left, +1 right, 0 none. Besides the
// held directions, the lane rules follow the pilot's last command into the
// lane with the farthest threat.
i32 dodge_decision(const player_t& p) {
  const i32 left = ss_lane_threat[0], mid = ss_lane_threat[1], right = ss_lane_threat[2];
  const i32 stage = ss_boss_fight_stage, last = ss_fp_last_command;
  const bool skip_left = stage == STAGE_TO_COCKPIT && last == LAST_LEFT && left < right && mid < right;
  if (!skip_left) {
    const bool by_lanes =
        (stage == STAGE_FIRST_PERSON && last == LAST_LEFT && mid < left && (mid < right || left > right)) ||
        (stage != STAGE_FIRST_PERSON && last == LAST_LEFT && left > mid && left > right) ||
        (stage == STAGE_TO_COCKPIT && last == LAST_LEFT && left > mid);
    if (p.held[PLAYER_ACTION_LEFT] || by_lanes) return -1;
  }
  if (stage == STAGE_TO_COCKPIT && last == LAST_RIGHT && right < left && mid < left) return 0;
  const bool by_lanes = (stage == STAGE_FIRST_PERSON && last == LAST_RIGHT &&
                         ((mid < left && mid < right) || (right > left && right > mid))) ||
                        (stage != STAGE_FIRST_PERSON && last == LAST_RIGHT && right > left && right > mid) ||
                        (stage == STAGE_TO_COCKPIT && last == LAST_RIGHT && right > mid);
  return p.held[PLAYER_ACTION_RIGHT] || by_lanes ? 1 : 0;
}

// One player's vote into command record `rec`; whether the player dodged.
bool vote(i32 slot, fp_command_t& rec) {
  const player_t& p = *player_get(slot);
  rec.command = FP_COMMAND_NONE;
  bool dodged = false;
  const i32 dodge = dodge_decision(p);
  if (dodge != 0 && ss_lane_threat[1] != FP_NO_THREAT) {  // a step aside needs a threat in the middle lane
    if (dodge < 0) {
      ss_dodge_left += 1, rec.command = FP_COMMAND_LEFT;
    } else {
      ss_dodge_right += 1, rec.command = FP_COMMAND_RIGHT;
    }
    rumble_all_players(0);
    dodged = true;
  }
  if (p.held[PLAYER_ACTION_UP]) {
    ss_fp_up += 1;
  } else if (p.held[PLAYER_ACTION_DOWN]) {
    ss_fp_down += 1;
  }
  const bool attack = p.held[PLAYER_ACTION_X] != 0;
  const bool other_button = p.held[PLAYER_ACTION_B] || p.held[PLAYER_ACTION_A];
  if (attack || rec.hold > 0 || other_button) ss_punch_left += 1;
  if (attack || rec.hold > 0) {  // an attack vote outlasts the button by up to 10 frames
    if (rec.hold > 0) rec.hold -= 1;
    if (attack && rec.hold == 0) rec.hold = ATTACK_HOLD_FRAMES;
    rec.command = FP_COMMAND_ATTACK;
  }
  if (other_button) rec.command = FP_COMMAND_ATTACK;
  return dodged;
}

bool eye_near() {
  const i32 limit = mobj_scan_limit();
  for (i32 i = 0; i < limit; ++i) {
    const mobj_t& m = s_mobj[i];
    if ((m.type == MOBJ_TYPE_BLINKOR_EYE || m.type == MOBJ_TYPE_BLINKOR_EYE_FAST) && fabsf(s_mcam[0].x - m.x) < 300) {
      return true;
    }
  }
  return false;
}

}  // namespace

void fp_team_update() {
  fp_requests_clear();
  const mobj_t* boss = fp_boss();
  boss_attack_lanes(boss);

  i32 n = 0;
  bool someone_dodged = false;
  const bool votes_open = !s_game.cutscene_active && !results_active();
  if (votes_open) {
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      if (!s_trovak[i].active) continue;
      someone_dodged |= vote(i, ss_fp_commands[n]);
      n += 1;
    }
  }

  const i32 frame = (i32)s_game.frame;
  const bool eye = eye_near();
  if ((eye || (fp_boss_attacking(boss) && !someone_dodged)) && (frame / 4) % 2 == 0) {
    ss_draw_screen_sprite_ex(FP_HUD_QUEUE, 0, (i32)sprite_bank_find(0, "hud/warning"), FP_HUD_MATERIAL, 8, 240, 85, 8,
                             8, 0, 2, 2, 0, 0, 0xFFFFFFFFu);
  }
  const bool warn = ss_boss_warning > 1.0f || eye;
  const fp_colours_t colours = fp_distance_bars(warn, 0xFFFFFFFFu);
  const fp_votes_t votes = fp_votes_count(n);

  if (warn) {
    if (frame % 30 == 0) fp_play_shot_sound("sfx_scaler_buster_warning");
  } else if (votes.agree == n && frame % 8 == 0) {
    fp_play_shot_sound("sfx_scaler_buster_lock");
  }
  if (!s_game.cutscene_active && mobj_type_count(MOBJ_TYPE_CHANGE_PILOT) == 0) fp_hud_draw(votes, colours, true, true);
  fp_requests_fold(n);
}
