// The pilot's first-person fight (player type 7): one player steers the
// colossar alone. Attack punches with the left fist and jump with the right
// (presses buffered, held buttons repeating), an up double tap held powers
// it up, a down double tap jumps, and the HUD shows the power meter.
#include <math.h>

#include <imgui.h>

#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "players/players.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/fp_fight.h"
#include "vehicle/frame_phases.h"
#include "vehicle/screen_draw.h"

namespace {

enum : i32 {
  MOBJ_TYPE_BLINKOR_V2 = 22,
  BOSS_STATE_HUD_HIDDEN = 26,
  SWORD_PHASE_GRANTING = 1,
  SWORD_PHASE_IN_USE = 2,
  FIGHT_SCRIPT_HOLD = 128,  // vehicle record 2's `dodge` from here on: no pilot input
  FIGHT_SCRIPT_RELEASE = 3,
  TAP_WINDOW = 30,  // a second press while the timer runs 1..39 is the double tap
  TAP_DONE = 255,
  POWER_HOLD_FRAMES = 6,
  BUFFER_FRAMES = 20,
  PUNCH_COOLDOWN = 42,
  METER_FULL = 100,
};

const f32 JUMP_SPEED = -14;

// The pilot's counters in fixed fields of the vehicle records.
i32& punch_cooldown() { return s_trovak[1].next_fire; }
i32& up_taps() { return s_trovak[4].next_fire; }
i32& down_taps() { return s_trovak[5].next_fire; }
i32& jumping() { return s_trovak[5].comp; }
i32& power_meter() { return s_trovak[9].next_fire; }
f32& attack_buffer() { return s_trovak[10].x; }
f32& jump_buffer() { return s_trovak[10].y; }
i32& power_hold() { return s_trovak[10].inv; }

struct pilot_buttons_t {
  bool left, right, left_any, right_any, up, down, up_pressed, down_pressed;
  bool attack, attack_pressed, jump, jump_pressed;
};

pilot_buttons_t buttons_of(const player_t& p) {
  pilot_buttons_t b;
  b.left = p.held[PLAYER_ACTION_LEFT] != 0;
  b.right = p.held[PLAYER_ACTION_RIGHT] != 0;
  b.left_any = p.held_left_any != 0;
  b.right_any = p.held_right_any != 0;
  b.up = p.held[PLAYER_ACTION_UP] != 0;
  b.down = p.held[PLAYER_ACTION_DOWN] != 0;
  b.up_pressed = p.pressed[PLAYER_ACTION_UP] != 0;
  b.down_pressed = p.pressed[PLAYER_ACTION_DOWN] != 0;
  b.attack = p.held[PLAYER_ACTION_X] != 0;
  b.attack_pressed = p.pressed[PLAYER_ACTION_X] != 0;
  b.jump = p.held[PLAYER_ACTION_A] != 0;
  b.jump_pressed = p.pressed[PLAYER_ACTION_A] != 0;
  return b;
}

bool boss_in_state(const mobj_t* boss, i32 lo, i32 hi) { return boss && boss->state >= lo && boss->state <= hi; }

bool blocked(const mobj_t* boss) {
  return (s_trovak[2].dodge != 0 && players_get_count() > 1) ||
         (boss && boss->type == MOBJ_TYPE_BLINKOR_V2 && boss->misc2 >= 0);
}

// The power meter at the right edge, pulsing, with the fist icon fading in as it fills.
void power_meter_draw() {
  const i32 frame = (i32)s_game.frame;
  const i32 m = power_meter();
  const u32 a = (u32)(i32)(cosf((f32)frame * 0.25f) * 31 + 192);
  draw_rect_outline(FP_HUD_QUEUE, FP_HUD_MATERIAL, 10, 452, 90, 8, 82, 0, fp_rgba(255, 255, 255, a));
  u32 fill = fp_rgba(55, 255, 55, 128);
  if (m >= METER_FULL && (frame / 4) % 2 != 0) {
    fill = fp_rgba(255, 255, 255, 200);
    if (frame % 90 == 1) sound_play_by_name("sfx_ui_warning_prompt", nullptr);
  }
  const f32 h = 0.8f * (f32)m;
  draw_rect_outline(FP_HUD_QUEUE, FP_HUD_MATERIAL, 11, 454, (f32)(i32)(171 - h), 6, (f32)(i32)(h + 1), 1, fill);
  const u32 icon_alpha = (u32)(i32)((f32)m / 100 * (f32)a) & 255;
  ss_draw_screen_sprite(FP_HUD_QUEUE, ss_sprite_bank, (i32)sprite_bank_find(ss_sprite_bank, "HUD/kx_hud_fist"),
                        FP_HUD_MATERIAL, 9, 458, 192, 0, 1, 1, 0, 0, fp_rgba(255, 255, 255, icon_alpha));
}

// Up pressed twice within 29 frames and held powers up; held it stays so,
// and for six frames after while the hold timer forces up.
void up_double_tap(const pilot_buttons_t& b, bool forced) {
  i32& t = up_taps();
  if (ss_powered) t = TAP_DONE;
  if (b.up_pressed) {
    if (t == 0) {
      t = TAP_WINDOW;
    } else if (t >= 1 && t <= 39) {
      t = TAP_DONE;
    }
  }
  if (lstate[0] != 2 && lstate[1] != 2) ss_powered = 0;
  if (b.up && t > 40) {
    ss_powered = 1;
    t = TAP_DONE;
    if (!forced) power_hold() = POWER_HOLD_FRAMES;
  }
  if (!b.up && t > TAP_WINDOW) t = TAP_WINDOW;
  if (t > 0) t -= 1;
}

// Down pressed twice within 29 frames jumps, unless a punch is asked for or a side step runs.
void down_double_tap(const pilot_buttons_t& b, bool punch_phase) {
  i32& d = down_taps();
  trovak_t& t0 = s_trovak[0];
  if (punch_phase && b.down_pressed && t0.z >= 0) {
    if (d == 0) {
      d = TAP_WINDOW;
      s_trovak[10].dodge = 0;
      power_hold() = 0;
    } else if (d >= 1 && d <= 39) {
      d = TAP_DONE;
      s_trovak[10].dodge = 0;
      power_hold() = 0;
      if (ss_punch_left == 0 && ss_punch_right == 0 && t0.dodge == 0) {
        t0.mj = JUMP_SPEED;
        jumping() = 1;
      }
    }
  }
  if (punch_phase && !b.down && d > TAP_WINDOW) d = TAP_WINDOW;
  if (d > 0) d -= 1;
}

// One fist's punch: a fist far out while the other is pulled back is called
// back first, unless powered.
void punch(bool attack_fist) {
  const i32 out = attack_fist ? 1 : 0, back = 1 - out;
  if (!ss_powered && lfy[out] < -18 && lfy[back] > 15) {
    lstate[out] = 0;
    lfy[out] = 0;
    ss_punch_hits = 0;
  }
  ss_punch_left += 1;  // the punch count
  ss_punch_toggle = attack_fist ? 1 : 0;
  punch_cooldown() = PUNCH_COOLDOWN;
  if (ss_sword_phase == SWORD_PHASE_IN_USE) sound_play_by_name("sfx_scaler_power_sword_swing", nullptr);
}

void punches(const pilot_buttons_t& b, f32 a, f32 bb) {
  i32& p = punch_cooldown();
  bool unpowered = !ss_powered;
  if (ss_powered && power_meter() >= METER_FULL) {
    if ((b.attack && p == 0) || b.attack_pressed) punch(true);
    if ((b.jump && p == 0) || b.jump_pressed) punch(false);
  } else if (ss_powered && (b.attack_pressed || b.jump_pressed)) {
    up_taps() = 0;  // a press below a full meter ends the power-up
    ss_powered = 0;
    unpowered = true;
  }
  if (unpowered) {
    if ((b.attack && p == 0) || b.attack_pressed || a != 0) punch(true);
    if ((b.jump && p == 0) || b.jump_pressed || bb > 0) punch(false);
  }
}

// The pilot's input for this frame into command record `rec`; false when the
// boss's state takes it (the pilot then does not count).
bool pilot_input(player_t& pl, fp_command_t& rec, const mobj_t* boss) {
  trovak_t& t0 = s_trovak[0];
  rec.command = FP_COMMAND_NONE;
  if (s_trovak[2].dodge == FIGHT_SCRIPT_RELEASE) s_trovak[2].dodge = 0;

  bool forced = false;
  if (power_hold() > 0) {  // the rest of the frame sees up held and pressed
    ss_powered = 1;
    power_hold() -= 1;
    forced = true;
    up_taps() = TAP_DONE;
    pl.held[PLAYER_ACTION_UP] = 1;
    pl.pressed[PLAYER_ACTION_UP] = 1;
  } else {
    power_hold() = 0;
  }
  if (boss && (boss->state == 33 || boss_in_state(boss, 24, 26))) return false;
  const pilot_buttons_t b = buttons_of(pl);

  if (b.left || b.right) {
    rec.command = b.left ? FP_COMMAND_LEFT : FP_COMMAND_RIGHT;
    if (t0.dodge == 0) rumble_all_players(0);
  }
  if (b.left && t0.dodge != 0 && ss_dodge_dir == 1) {
    t0.dodge = 2, t0.dodge_velocity = -50;
  } else if (b.right && t0.dodge != 0 && ss_dodge_dir == -1) {
    t0.dodge = 2, t0.dodge_velocity = 50;
  }
  if (ss_powered) s_trovak[2].vy = 2.0f;
  if (b.left_any && t0.dodge == 0) {
    ss_dodge_left += 1, rec.command = FP_COMMAND_LEFT;
  } else if (b.right_any && t0.dodge == 0) {
    ss_dodge_right += 1, rec.command = FP_COMMAND_RIGHT;
  }

  up_double_tap(b, forced);
  power_meter_draw();
  const bool punch_phase = ss_sword_phase != SWORD_PHASE_GRANTING;
  down_double_tap(b, punch_phase);

  t0.mj += 0.5f;
  if (jumping() > 0) t0.y += 10;
  if (t0.z >= 0 && t0.mj >= 0) jumping() = 0;

  if (b.up) {
    ss_fp_up += 1;
  } else if (b.down && jumping() == 0 && punch_phase) {
    ss_fp_down += 1;
  }

  f32& fl = attack_buffer();
  f32& fr = jump_buffer();
  if (fl > 0) fl -= 1;
  if (b.attack_pressed) {
    fl = BUFFER_FRAMES, fr = 0, power_hold() = 0;
  } else if (fr > 0) {
    fr -= 1;
  }
  if (b.jump_pressed) fr = BUFFER_FRAMES, fl = 0, power_hold() = 0;
  if (ss_powered) fl = fr = 0;
  f32 a = lstate[1] != 0 ? 0 : fl;
  f32 bb = lstate[0] != 0 ? 0 : fr;
  if (punch_cooldown() < 20) a = bb = 0;

  if (punch_phase) punches(b, a, bb);
  if (punch_cooldown() > 0) punch_cooldown() -= 1;
  if (ss_sword_phase == 0 && (b.attack || b.jump)) rec.command = FP_COMMAND_ATTACK;
  return true;
}

void debug_window() {
  if (ss_debug_level <= 0 || !ImGui::GetCurrentContext()) return;
  ImGui::Begin("KX Fist STuff");
  ImGui::Text("trovak[2].dodge:%d", s_trovak[2].dodge);
  ImGui::Text("dodge_left:%d dodge_right:%d", ss_dodge_left, ss_dodge_right);
  ImGui::Text("dodge_velocity:%f trovak_dodge: %d", (double)s_trovak[0].dodge_velocity, s_trovak[0].dodge);
  for (i32 k = 0; k < 2; ++k) {
    ImGui::Text("lstate[%d]:%d", k, lstate[k]);
    ImGui::Text("dodge_lfz[%d]:%f", k, (double)dodge_lfz[k]);
    ImGui::Text("lfx[%d]:%f", k, (double)lfx[k]);
    ImGui::Text("lfy[%d]:%f", k, (double)lfy[k]);
    ImGui::Text("lfz[%d]:%f", k, (double)lfz[k]);
    ImGui::Text("lhook[%d]:%f", k, (double)lhook[k]);
    ImGui::Text("lbob[%d]:%f", k, (double)lbob[k]);
  }
  ImGui::End();
}

}  // namespace

void fp_pilot_update() {
  if (ss_hold_b) return;
  fp_requests_clear();
  s_trovak[2].vy = 1.0f;
  for (i32 k = 0; k < 2; ++k) {
    if (lstate[k] == 0) lbob[k] *= 0.6f;
  }
  trovak_t& t0 = s_trovak[0];
  if (ss_powered && t0.dodge != 0) t0.y -= 9;  // the powered lunge
  if (ss_sword_phase == SWORD_PHASE_IN_USE) ss_powered = 1, up_taps() = TAP_DONE;

  const mobj_t* boss = fp_boss();
  i32 n = 0;
  if (!s_game.cutscene_active && !results_active() && !blocked(boss) && s_trovak[2].dodge < FIGHT_SCRIPT_HOLD) {
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
      if (!s_trovak[i].active || i != ss_pilot_slot) continue;
      if (pilot_input(*player_get(i), ss_fp_commands[n], boss)) n += 1;
    }
  }

  if (!boss || boss->state != BOSS_STATE_HUD_HIDDEN) {
    const bool warn = ss_boss_warning > 1.0f;
    const fp_colours_t colours = fp_distance_bars(warn, fp_rgba(90, 255, 0, 150));
    const fp_votes_t votes = fp_votes_count(n);
    if (votes.agree_all == n && n > 0) ss_fp_last_command = ss_fp_commands[n - 1].command + 1;
    if (warn && (i32)s_game.frame % 30 == 0) fp_play_shot_sound("sfx_scaler_buster_warning");
    fp_hud_draw(votes, colours, false, !s_game.cutscene_active);
  }
  fp_requests_fold(n);
  debug_window();
}
