// The first vehicle loop of the frame: each player's action flags become the
// travel, steering, dodges, jumps, supers and shots of that player's vehicle
// record, then gravity, landing and the lane limits.
#include <math.h>

#include "players/players.h"
#include "shell/game_log.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/frame_phases.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  PINK = 3,

  // The burst counts comp down once a pass and fires on every fourth, so 300 passes give about 75
  // pairs of shots unless the crystal stop cuts it short.
  SUPER_BURST_FRAMES = 300,
  // A dodge sets its counter to 0 and each pass adds one before the test for more than 24, so the
  // next dodge can come on the 25th pass.
  DODGE_READY = 24,
  DODGE_GRACE = 20,
  TALLY_HEALTH = 150,
  FLARE_MATERIAL = 13,
};

const u32 OPAQUE_WHITE = 0xFFFFFFFFu;
const f32 SUPER_FULL = 200;

struct actions_t {
  bool up, down, left, right, left_any, right_any;
  bool attack_held, attack_pressed, attack_released;
  bool dodge_pressed, jump_held, jump_pressed, super_pressed;
};

actions_t actions_of(i32 slot) {
  const player_t& p = s_players[slot];
  actions_t a;
  a.up = p.held[PLAYER_ACTION_UP] != 0;
  a.down = p.held[PLAYER_ACTION_DOWN] != 0;
  a.left = p.held[PLAYER_ACTION_LEFT] != 0;
  a.right = p.held[PLAYER_ACTION_RIGHT] != 0;
  a.left_any = p.held_left_any != 0;
  a.right_any = p.held_right_any != 0;
  a.attack_held = p.held[PLAYER_ACTION_X] != 0;
  a.attack_pressed = p.pressed[PLAYER_ACTION_X] != 0;
  a.attack_released = p.released[PLAYER_ACTION_X] != 0;
  a.dodge_pressed = p.pressed[PLAYER_ACTION_B] != 0;
  a.jump_held = p.held[PLAYER_ACTION_A] != 0;
  a.jump_pressed = p.pressed[PLAYER_ACTION_A] != 0;
  a.super_pressed = p.pressed[PLAYER_ACTION_Y] != 0;
  return a;
}

bool level_takes_no_input(i32 level) { return (level >= 6 && level <= 10) || level == 36 || level == 37; }

// Levels on which the free camera stays where the level puts it.
bool free_camera_fixed(i32 level) {
  return level == 5 || level == 11 || level == 19 || level == 28 || level == 29 || level == 31 || level == 42;
}

bool no_jump_level(i32 level) { return level == 5 || level == 11 || level == 28; }

// Covers 1/n of the remaining gap per call, so the value nears the target without overshooting:
// from 0 toward -40 with n = 24 it goes to -1.67, then -3.26.
f32 ease(f32 v, f32 target, f32 n) { return v + (target - v) / n; }

mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

// These types take their directions from the shared ss_fp_ and ss_dodge_ counters instead of the
// player's own action flags.
bool fight_type() { return ss_player_type == SS_PLAYER_FIRST_PERSON || ss_player_type == SS_PLAYER_FIRST_PERSON_V2; }

// One muzzle flare of a bike's shot; its four random draws happen whether or
// not the bank has the sprite.
void muzzle_flare(const trovak_t& t, const trovak_t& aux, f32 base, f32 x, f32 depth) {
  // Each draw is its own statement because C++ does not fix the order in which the arguments of
  // one call are evaluated, and the order decides which value gets which number.
  const f32 r1 = game_randf();
  const f32 r2 = game_randf();
  const u8 flip = (u8)(game_rand() & 1);
  const f32 rotation = game_randf();
  const f32 a = base + 1.25f * r1;
  const f32 b = base + 1.25f * r2;
  const i32 sprite = ss_fx_sprite(FX_ZFLARE);
  if (sprite < 0) return;
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, rotation, x, t.y + t.fmisc1 + t.y_offset - 4,
                        t.z - 42 + aux.y_offset, 24 * a, 24 * b, 48 * a, 48 * b, OPAQUE_WHITE, FLARE_MATERIAL, flip, 0,
                        depth);
}

// Record TROVAK_SLOTS + i is the companion of vehicle i. Its y_offset is added to z here, so the
// shot leaves from the bike's current height.
void bike_shot(i32 i, f32 x, f32 y_lift, f32 vx, f32 vy) {
  const trovak_t& t = s_trovak[i];
  const trovak_t& aux = s_trovak[TROVAK_SLOTS + i];
  bullet_fire(BULLET_SHOT, 0, x, t.y + t.fmisc1 - t.vy - y_lift, t.z - 42 + aux.y_offset, vx, vy, 0, 0, i);
}

void bike_flare_pair(i32 i) {
  const trovak_t& t = s_trovak[i];
  const f32 x = t.x + ss_trovak_tilt_v[i] / 1.5f;
  muzzle_flare(t, s_trovak[TROVAK_SLOTS + i], 0.6f, x - 10, 30);
  muzzle_flare(t, s_trovak[TROVAK_SLOTS + i], 0.6f, x + 10, 30);
}

void super_attack(i32 i, f32 cam_y) {
  trovak_t& t = s_trovak[i];
  const f32 meter = player_get_super(i);
  if (ss_player_type == SS_PLAYER_VOLTRIKE) {
    // Forward is toward smaller y, so the bike must be more than 70 units ahead of the camera. A
    // press that fails the test leaves the meter full.
    if (meter >= SUPER_FULL && t.y < cam_y - 70) {
      player_set_super(i, 0);
      t.weapon = 1;
      t.comp = SUPER_BURST_FRAMES;
      player_count_super_used(i);
    }
  } else if (ss_player_type == SS_PLAYER_TROVAK) {
    // A nonzero ss_ground_offset means a wave is still running, which keeps a second one from
    // starting over it.
    if (meter >= SUPER_FULL && trovak_in_play(i) && ss_ground_offset == 0) {
      // The wave clears the offset when it ends: without a wave the offset stays unset.
      if (mobj_spawn(MOBJ_TYPE_TROVAK_GROUND_WAVE, i, 0, 0, 0, 0, 0, 0, 0) < 0) return;
      // The meter is emptied only after the spawn has succeeded, so a press that finds no free
      // object costs the player nothing.
      player_set_super(i, 0);
      ss_ground_offset = cam_y - t.y + 200;
      player_count_super_used(i);
    }
  }
}

// Every bike placed for the crystal stop, once, as the stop begins.
void crystal_stop_place_bikes(f32 cam_y) {
  s_mcam[5].y = s_mcam[4].y;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& b = s_trovak[k];
    trovak_t& aux = s_trovak[TROVAK_SLOTS + k];
    // Drawn for every slot, in play or not, so the number of random steps does not depend on how
    // many players there are.
    const f32 r = game_randf();
    // Folds both offsets into y before they are zeroed below, so the sum of the three, where the
    // bike is drawn, does not jump.
    b.y += b.fmisc1 + b.y_offset;
    // trail is how hard crystal_stop pushes the bike forward: a random part of up to 16 either
    // way, plus more for bikes further back. With r = 0.5, a bike at cam_y - 50 gets 120 and one
    // at cam_y - 200 gets 20.
    aux.trail = 32 * r - 16;
    if (b.y > cam_y - 100) {
      aux.trail += 120;
    } else if (b.y > cam_y - 250) {
      aux.trail += 20;
    }
    s_mcam[5].z = 1;
    b.vy = -14;
    b.y_offset = 0;
    aux.y = b.y;
    b.fmisc1 = b.fmisc2 = 0;
  }
}

// Runs on each pass of a bike while the stop lasts. The first bike to arrive places all the bikes
// and starts the tally screen and the sound; ss_flag_crystal_run then keeps later passes,
// including the other bikes' in the same frame, from doing so again.
void crystal_stop(i32 i, f32 cam_y) {
  trovak_t& t = s_trovak[i];
  trovak_t& aux = s_trovak[TROVAK_SLOTS + i];
  if (ss_flag_crystal && !ss_flag_crystal_run) crystal_stop_place_bikes(cam_y);
  t.fmisc1 = t.fmisc2 = 0;
  if (!ss_flag_crystal_run) {
    // A failed spawn is only logged. The run flag is set all the same, so the stop goes on and the
    // spawn is not tried again.
    if (mobj_spawn(MOBJ_TYPE_TALLY_SCREEN, TALLY_HEALTH, 0, 0, 0, 0, 0, 0, 0) < 0) {
      LOG_ERROR(g_log_game, "crystal stop: no free object for the tally screen");
    }
    sound_play_by_name("sfx_motorcycle_skid_stop", nullptr);
  }
  ss_flag_crystal_run = 1;
  t.weapon = 0;
  t.comp = 0;
  t.vy = 0;
  if (s_mcam[4].y > 0) s_mcam[4].y = 0;
  // The slide lives in y_offset while y stays pinned to the place saved in aux.y. As trail shrinks
  // by 0.88 a pass, its share adds up to a limit: a start of 120 gives 0.85 * 120 / 0.12, or 850
  // units forward.
  t.y_offset += 0.85f * (s_mcam[5].y - aux.trail);
  aux.trail *= 0.88f;
  if (aux.y_offset > 0) aux.y_offset = 0;
  t.y = aux.y;
}

void bike_forward(i32 i, const actions_t& a, f32 cam_y) {
  trovak_t& t = s_trovak[i];
  // For a bike this is the sideways speed factor that steer reads later in the pass: 1 by default,
  // 0.8 with up held, and 1.5 when backward_travel sets it afterwards, so down wins over up.
  t.dodge_velocity = 1;
  if (a.up) {
    ss_bike_rev[i] += 0.05f;
    if (!ss_flag_crystal_run) {
      ss_boss_y -= 1;
      t.y_offset = ease(t.y_offset, -40, 24);
      t.dodge_velocity = 0.8f;
      for (i32 k = 0; k < 5; ++k) {
        const f32 r1 = game_randf();
        const f32 r2 = game_randf();
        const f32 r3 = game_randf();
        const f32 r4 = game_randf();
        const f32 b = t.fmisc1 + t.y + t.y_offset - 1;
        bullet_fire(BULLET_SMOKE_WHITE, 0, t.x - 15 + 30 * r4, b - 3 * r3, -4 - 16 * r2, 0, 0, 0, 0.03f + 0.03f * r1,
                    -1);
      }
    }
  }
  // Any team grace left puts the crystal stop off, and the bikes ride on meanwhile.
  if (ss_team_grace >= 1 || (!ss_flag_crystal && !ss_flag_crystal_run)) {
    const f32 phase = t.trail;
    t.trail += 0.05f;
    // A bike rides on with no button held, at 13.5 to 14.5 units a pass. The phase grows by 0.05,
    // so one swell of speed takes about 126 passes.
    t.y -= cosf(phase) * 0.5f + 14;
  } else {
    crystal_stop(i, cam_y);
  }
}

// Both callers pass f of 0 or less, so the camera's z drops while the machine's rises: f = -1
// changes them by -1.25 and +1.
void colossar_bob(trovak_t& t, f32 f) {
  s_mcam[0].z += 1.25f * f;
  t.z -= f;
}

void colossar_walk(trovak_t& t) {
  t.y -= s_trovak[2].vy * 6;
  // The stride follows the distance walked, not time: one full cycle is about 188 units of y. The
  // toggle lets each half of it start its sound once, the step while s is positive and the servo
  // after.
  const f32 s = cosf(t.y / 30) * 1.25f;
  f32 f = 0;
  if (s > 0) {
    if (ss_step_toggle == 0) {
      ss_step_toggle = 1;
      ss_loop_voices[SS_SHOT_VOICE] = sound_play_by_name("sfx_kx_step", nullptr);
    }
  } else {
    if (ss_step_toggle == 1) {
      ss_step_toggle = 0;
      ss_loop_voices[SS_SHOT_VOICE] = sound_play_by_name("sfx_kx_servo", nullptr);
    }
    f = s;
  }
  colossar_bob(t, f);
}

void forward_travel(i32 i, const actions_t& a, f32 cam_y) {
  trovak_t& t = s_trovak[i];
  const bool up = fight_type() ? ss_fp_up >= 1 : a.up;
  // The bike goes through without up because bike_forward also carries its steady ride and the
  // crystal stop. For the others this branch ends the call, so a forced walk and a held up cannot
  // add together.
  if (!up && ss_player_type != SS_PLAYER_VOLTRIKE) {
    if (ss_player_type == SS_PLAYER_COLOSSAR && ss_fp_force_up > 0) {
      if (i == 0) {
        ss_step_counter += 1;
        t.y -= 1.5f;
      } else {
        t.y -= 4;
      }
    }
    return;
  }
  switch (ss_player_type) {
    case SS_PLAYER_VOLTRIKE:
      bike_forward(i, a, cam_y);
      break;
    case SS_PLAYER_COLOSSAR:
      if (i == 0) {
        ss_step_counter += 1;
        t.y -= 1.5f;
      } else {
        t.y -= 4;
      }
      break;
    case SS_PLAYER_FIRST_PERSON:
    case SS_PLAYER_FIRST_PERSON_V2:
      if (i != 0) {
        // Slot 0 walks only while dodge is 0; steer sets it to 1 for a sidestep, which stops the
        // walk in both directions until it is 0 again.
        t.y -= 4;
      } else if (t.dodge == 0) {
        colossar_walk(t);
      }
      break;
    case SS_PLAYER_NO_CHARACTER:
      if (!free_camera_fixed(ss_level_index)) active_cam().y -= 4;
      break;
    case SS_PLAYER_VIGILOR:
      t.y -= 4;
      break;
    default:
      break;
  }
}

void backward_travel(i32 i, const actions_t& a) {
  trovak_t& t = s_trovak[i];
  const bool down = fight_type() ? ss_fp_down > 0 : a.down;
  if (!down) return;
  switch (ss_player_type) {
    case SS_PLAYER_NO_CHARACTER:
      if (!free_camera_fixed(ss_level_index)) active_cam().y += 4;
      break;
    case SS_PLAYER_FIRST_PERSON:
    case SS_PLAYER_FIRST_PERSON_V2:
      if (t.dodge == 0) {
        t.y += 4;
        const f32 s = cosf(t.y / 30) * 1.25f;
        colossar_bob(t, s < 0 ? s : 0);
      }
      break;
    case SS_PLAYER_VOLTRIKE:
      ss_bike_rev[i] -= 0.03f;
      if (!ss_flag_crystal_run) {
        t.y_offset = ease(t.y_offset, 20, 24);
        // This runs after bike_forward has taken about 14 off y, so a braking bike still gains
        // about 12 units a pass.
        t.y += 2;
        t.dodge_velocity = 1.5f;
      }
      break;
    case SS_PLAYER_VIGILOR:
      t.y += 4;
      break;
    default:
      break;
  }
}

void trovak_dodge(trovak_t& t, const actions_t& a) {
  t.dodge += 1;
  // Needs a vehicle with no vertical speed. A press without a direction returns below before the
  // counter is reset, so it does not use up the dodge; with both directions held, left wins.
  if (t.dodge <= DODGE_READY || t.mj != 0 || !a.dodge_pressed) return;
  if (a.left) {
    t.vx = -12;
    t.dodge_velocity = -1;
  } else if (a.right) {
    t.vx = 12;
    t.dodge_velocity = 1;
  } else {
    return;
  }
  t.trail = 10;
  t.dodge = 0;
  t.inv = DODGE_GRACE;
}

// Returns whether the bike moved sideways.
bool bike_dodge(trovak_t& t, trovak_t& aux, const actions_t& a) {
  aux.dodge += 1;
  if (aux.dodge <= DODGE_READY || !a.dodge_pressed || !(t.z - 1 + aux.y_offset > -10)) return false;
  sound_play_by_name("sfx_motorcycle_dodge", nullptr);
  if (a.left || a.right) {
    aux.dodge = 0;
    aux.dodge_velocity = a.left ? -10.0f : 10.0f;
    t.inv = DODGE_GRACE;
  }
  return true;
}

// One turn, s = -1 left or +1 right; returns whether a bike moved.
bool steer(i32 i, f32 s) {
  trovak_t& t = s_trovak[i];
  switch (ss_player_type) {
    case SS_PLAYER_VOLTRIKE:
      if (t.z == 0 && t.mj == 0) {
        if (!ss_flag_crystal_run) {
          ss_trovak_tilt[i] = 80 * s;
          ss_cam_x_smooth = ease(ss_cam_x_smooth, -0.08f * s, 40);
          ss_trovak_tilt_v[i] = ease(ss_trovak_tilt_v[i], 80 * s, 22);
          // The sideways speed grows with the lean. From upright the first pass leans to 80 / 22 =
          // 3.6 and moves 1.2 units; at the full lean of 80 it is 16.5, each times dodge_velocity.
          t.x += s * (fabsf(ss_trovak_tilt_v[i] / 5) + 0.5f) * t.dodge_velocity;
        }
      } else {
        // In the air a turn against the current lean drops it to 0 at once. Movement is also far
        // weaker there, 2.8 units a pass at full lean.
        if (ss_trovak_tilt_v[i] * s < 0) ss_trovak_tilt_v[i] = 0;
        if (!ss_flag_crystal_run) t.x += s * (fabsf(ss_trovak_tilt_v[i] / 10) + 0.1f) * 0.35f;
      }
      return true;
    case SS_PLAYER_TROVAK:
      if (!trovak_is_untouchable(i)) {
        ss_trovak_tilt[i] = 20 * s;
        ss_trovak_tilt_v[i] = ease(ss_trovak_tilt_v[i], 20 * s, t.type == PINK ? 24.0f : 48.0f);
        t.x += s * (fabsf(ss_trovak_tilt_v[i] / 10) + 8);
      }
      return false;
    case SS_PLAYER_NO_CHARACTER:
      if (!free_camera_fixed(ss_level_index)) active_cam().x += 4 * s;
      return false;
    case SS_PLAYER_FIRST_PERSON:
    case SS_PLAYER_FIRST_PERSON_V2:
      if (i != 0) {
        t.x += 4 * s;
      } else if (t.dodge == 0) {
        // Only starts the sidestep: x is left alone here, and further turns are ignored until
        // dodge is back at 0.
        t.dodge = 1;
        t.dodge_velocity = 100 * s;
        sound_play_by_name("sfx_kx_servo_high", nullptr);
      }
      return false;
    default:  // the hero on foot
      t.x += 4 * s;
      return false;
  }
}

bool standing(const trovak_t& t) { return t.z == 0 || (t.on_block && t.mj == 0); }

void jumps(i32 i, const actions_t& a) {
  trovak_t& t = s_trovak[i];
  trovak_t& aux = s_trovak[TROVAK_SLOTS + i];
  if (a.jump_held && (t.z == 0 || t.on_block) && ss_go_prompt_state == 0 && !no_jump_level(ss_level_index)) {
    if (ss_player_type == SS_PLAYER_VOLTRIKE) {
      // Right after a jump floor_z is -10.5, so the first half fails until it is back within 4 of
      // zero; the second half ignores floor_z once the offset is above -1.
      const bool settled = (aux.y_offset > -20 && fabsf(t.floor_z) < 4) || aux.y_offset > -1;
      if (a.jump_pressed && !ss_flag_crystal_run && settled) {
        t.floor_z = -10.5f;
        aux.y_offset = 0;
      }
    } else if (ss_player_type == SS_PLAYER_VIGILOR || ss_player_type == SS_PLAYER_NO_CHARACTER) {
      // Negative mj is upward. Gravity adds 0.5 a pass, so this jump peaks 189 units up after 27
      // passes.
      t.mj = -14;
    }
  }
  if (ss_player_type != SS_PLAYER_TROVAK) return;
  if (t.type == PINK) {
    // Climbs or sinks until the nose sits on the crosshair line.
    const mcam_projection_t p = mcam_project(mcam_active_index(), t.x, t.y, t.z - 100, 0);
    const f32 c = ss_crosshair_pos[i].y;
    // The target line runs a little faster than the crosshair: a crosshair at 135 gives 155, one
    // at 235 gives 275.
    const f32 target = (c - 135) / 5 + c + 20;
    const f32 d = fabsf(target - p.sy) / 110;
    if (t.z <= 0) {
      // Written as a negated test so that a distance that is no number also skips the correction.
      // Otherwise the speed is set afresh from the gap, 15 for every 110 screen units: a gap of 55
      // gives 7.5.
      if (!(p.dist >= 1) || p.sy == target) {
        t.mj = 0.5f * t.y_offset;
      } else if (p.sy > target) {
        t.mj = 0.5f * t.y_offset - 15 * d;
      } else {
        t.mj = 0.5f * t.y_offset + 15 * d;
      }
    }
  } else if (a.jump_held && (standing(t) || (t.mj > 0 && t.mj < 4)) && t.jump_lock == 0) {
    t.mj = 0.5f * t.y_offset - 30;
    t.y_offset = 0;
    t.jump_lock = 1;
    t.comp = 0;
  }
  // The lock opens only while standing with the button up, so holding jump gives one jump and not
  // a row of hops.
  if (standing(t) && !a.jump_held) t.jump_lock = 0;
}

bool bike_settled(const trovak_t& t) { return fabsf(t.fmisc2) < 4 && t.fmisc1 > -40 && t.fmisc1 <= 0; }

void bike_weapons(i32 i, const actions_t& a) {
  trovak_t& t = s_trovak[i];
  const trovak_t& aux = s_trovak[TROVAK_SLOTS + i];
  const f32 tilt_v = ss_trovak_tilt_v[i];
  if (t.weapon == 1) {
    if (t.next_fire == 0) {
      t.next_fire = 4;
      // The pair swings in mirror image, up to 24 to either side of the bike's lean, over about 75
      // frames; when c is 0 both shots fly together.
      const f32 c = cosf((f32)s_game.frame / 12);
      bike_shot(i, t.x - 10, 42, tilt_v + 24 * c, -28);
      bike_shot(i, t.x + 10, 42, tilt_v - 24 * c, -28);
      muzzle_flare(t, aux, 1.0f, t.x + tilt_v / 1.5f, 10);
      t.inv = t.comp;
    }
    t.comp -= 1;
    if (t.comp < 1) t.weapon = 0;
  }
  const bool can_fire = t.y < s_mcam[0].y && t.weapon == 0 && !ss_flag_crystal_run;
  // Holding repeats every 7 passes, while a fresh press below waits only 4. The pressed flag keeps
  // the two branches from both firing in one pass. The repeat sound follows the frame count, not
  // the shots.
  if (a.attack_held && !a.attack_pressed && can_fire && (bike_settled(t) || aux.fmisc2 > 0)) {
    if (s_game.frame % 9 == 0) ss_loop_voices[SS_SHOT_VOICE] = sound_play_by_name("sfx_laser_single_shot", nullptr);
    if (t.next_fire == 0) {
      t.next_fire = 7;
      bike_shot(i, t.x + tilt_v / 3, 22, tilt_v, -32);
      bike_flare_pair(i);
    }
  }
  if (a.attack_pressed && can_fire && bike_settled(t) && t.next_fire == 0) {
    t.next_fire = 4;
    bike_shot(i, t.x + tilt_v / 1.5f, 22, tilt_v, -28);
    bike_flare_pair(i);
  }
}

void weapons(i32 i, const actions_t& a) {
  trovak_t& t = s_trovak[i];
  if (ss_player_type == SS_PLAYER_VOLTRIKE) {
    bike_weapons(i, a);
    return;
  }
  if (ss_player_type == SS_PLAYER_TROVAK && (a.attack_held || a.attack_released) && t.next_fire == 0) {
    trovak_fire(i, 2);
  }
  if (!a.attack_pressed) return;
  if (ss_player_type == SS_PLAYER_VIGILOR) {
    bullet_fire(BULLET_SHOT, 0, t.x, t.y - 4, t.z - 50, 0, -15, 0, 0, i);
  } else if (ss_player_type == SS_PLAYER_TROVAK && t.next_fire == 0) {
    trovak_fire(i, 0);
  }
}

// Positive z is below the ground line. From z 0 with y_offset 0, a held jump of the landing
// machines climbs about 360 units in 25 passes; letting go right after the start cuts that to
// about 233.
void gravity(i32 i, const actions_t& a) {
  trovak_t& t = s_trovak[i];
  const bool pink = ss_player_type == SS_PLAYER_TROVAK && t.type == PINK;
  const f32 m0 = t.mj;
  t.mj += 0.5f;
  if (ss_player_type == SS_PLAYER_TROVAK && !pink) {
    t.mj += 0.7f;
    if (!a.jump_held) t.mj += 0.7f;  // a released jump falls faster
  }
  t.z += t.mj;
  if (t.z > 1000) t.pit = 1;
  // Once pit is set the ground no longer catches the fall, and vehicle_move clears it only when z
  // is back at 0 or above the ground.
  if (t.z > 0 && t.pit == 0) {
    if (pink) {
      t.z = -1;  // the pink machine hovers and never lands at 0
    } else {
      t.z = 0;
      t.mj = 0;
    }
  }
  // m0 is the speed before this pass, so the test holds only on the pass that lands: a vehicle at
  // rest starts with 0.
  if (m0 > 0 && t.mj == 0 && fabsf(t.z - t.floor_z) < 4 && t.comp == 0) trovak_obstacle_impact(i);
}

// Returns the steering direction of this frame.
i32 vehicle_move(i32 i) {
  trovak_t& t = s_trovak[i];
  const actions_t a = actions_of(i);
  const f32 cam_y = active_cam().y;
  if (a.super_pressed) super_attack(i, cam_y);
  forward_travel(i, a, cam_y);
  backward_travel(i, a);

  bool moved = false;
  if (ss_player_type == SS_PLAYER_TROVAK && t.type != PINK) trovak_dodge(t, a);
  if (ss_player_type == SS_PLAYER_VOLTRIKE) moved = bike_dodge(t, s_trovak[TROVAK_SLOTS + i], a);

  const bool steers = ss_player_type != SS_PLAYER_COLOSSAR && ss_player_type != SS_PLAYER_COCKPIT;
  const bool left = fight_type() ? ss_dodge_left >= 1 : a.left_any;
  const bool right = fight_type() ? ss_dodge_right >= 1 : a.right_any;
  f32 turn = 0;
  if (steers && left) {
    turn = -1;
  } else if (steers && right) {
    turn = 1;
  }
  if (turn != 0) {
    if (steer(i, turn)) moved = true;
  } else if (!(fight_type() && s_trovak[0].dodge >= 1)) {
    ss_cam_x_smooth *= 0.96f;
  }

  jumps(i, a);
  if (ss_player_type == SS_PLAYER_VOLTRIKE) {
    if (moved) {
      // ss_vehicle_input saved prev_x before this pass, so drift is the distance just steered.
      // Without steering it carries on and fades: a drift of 10 coasts 10 + 9.2 + ..., about 125
      // units in all.
      t.drift = t.x - t.prev_x;
    } else {
      t.x += t.drift;
      t.drift *= 0.92f;
    }
  }
  weapons(i, a);
  gravity(i, a);

  if (t.x < ss_xlimit_min) t.x = ss_xlimit_min;
  if (t.x > ss_xlimit_max) t.x = ss_xlimit_max;
  // Counted down after weapons, so a delay of 4 set in this pass allows the next shot exactly four
  // passes later.
  if (t.next_fire > 0 && ss_player_type != SS_PLAYER_FIRST_PERSON_V2) t.next_fire -= 1;
  // Cleared after jumps has read it, so standing on a block has to be reported again before each
  // pass.
  t.on_block = 0;
  if (t.z <= 0) t.pit = 0;
  if (t.mj != 0 && t.z <= t.floor_z) t.vy = (t.vy < 0 ? t.vy : 0) - 0.05f;
  return (i32)turn;
}

}  // namespace

void ss_vehicle_input(i32 steer_dir[6]) {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    trovak_t& t = s_trovak[i];
    // Set first, so a slot that is frozen, held or not in play reports no turn. The previous
    // position is saved for such slots too.
    steer_dir[i] = 0;
    t.prev_x = t.x;
    t.prev_y = t.y;
    t.prev_z = t.z;
    // Set anew for each slot because the flag is cleared at the end of every turn of this loop.
    if (level_takes_no_input(ss_level_index)) ss_hold_a = 1;
    if (ss_freeze == 0 && t.active && !ss_hold_a) {
      steer_dir[i] = vehicle_move(i);
    }
    // A boss's hold covers only the vehicle whose pass comes next.
    ss_hold_a = 0;
  }
}
