// The missiles of the projectile pool: the lock-on and free missiles along
// their curves, the homing missile steering into its target, their lock
// markers and trails.
#include <math.h>

#include "players/players.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/bullets_update.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/screen_draw.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"

namespace {

ss_point3_t aim_point(i32 slot) {
  const mobj_t& m = s_mobj[slot];
  const ss_point3_t a = mobj_aim_offset(m.type, slot);
  return ss_point3_t{m.x + a.x, m.y + a.y, m.z + a.z};
}

void missile_sound(f32 pan) {
  sound_override_t o;
  sound_override_init(&o);
  o.pan = pan;
  ss_loop_voices[SS_SHOT_VOICE] = sound_play(sound_find("sfx_missile_shot"), &o);
}

void lock_marker(i32 target, u32 colour) {
  const ss_point3_t a = aim_point(target);
  const mcam_projection_t p = mcam_project(mcam_active_index(), a.x, a.y, a.z, 0);
  const bool even = s_game.frame % 2 == 0;
  const i32 sprite = ss_fx_sprite(even ? FX_ZLOCKON : FX_LOCKON);
  const f32 scale = p.scale + 0.25f;
  ss_draw_screen_sprite_ex(4, ss_sprite_bank, sprite, even ? 3 : 1, 20, p.sx, p.sy, 32, 32, 0, scale, scale, 0, 0,
                           colour);
}

// A fire puff of the trail around point c.
void trail_puff(ss_point3_t c) {
  const f32 param = 0.04f + 0.04f * fx_random_fraction();
  const f32 z = c.z - 10 + 20 * fx_random_fraction();
  const f32 x = c.x - 10 + 20 * fx_random_fraction();
  bullet_fire(BULLET_FIRE_YELLOW, 0, x, c.y + 1, z, 0, 0, 0, param, -1);
}

// The missile at p with its flare, its trail (the second puff around `trail`) and its shadow.
void missile_draw(ss_point3_t p, ss_point3_t trail) {
  // Drawing a missile also changes the game: both trail puffs are projectiles fired into the pool,
  // and the sizes use up game random numbers. A missile out of sight does neither.
  const i32 circle = ss_fx_sprite(FX_CIRCLE);
  const u32 smoke = fx_rgba(155, 155, 155, 255);
  for (f32 back : {20.0f, 15.0f, 10.0f}) {
    fx_draw(circle, 1, SS_EFFECT_FOG, p.x, p.y - back, p.z, 20, 20, 10, 10, smoke, 0, 0, 0);
  }
  const f32 w = 110 + 30 * fx_random_fraction();
  const f32 h = 30 + 20 * fx_random_fraction();
  const u8 flip = (u8)(game_rand() & 1);
  fx_draw(ss_fx_sprite(FX_ZFLARE), 1, SS_EFFECT_FOG, p.x, p.y, p.z, w, h, w / 2, h / 2, FX_WHITE, 0, flip, 0);
  trail_puff(p);
  trail_puff(trail);
  fx_draw_shadow(p.x, p.y, 1);
}

// The curve of a lock-on or free missile towards e: drawn while in sight, then t advances.
void curve_flight(i32 slot, ss_point3_t e) {
  // From start_curve on, the velocity fields hold the curve: vx is the position along it from 0 to
  // 1, vy the extra step, which grows each pass, and vz the sideways shift of the control point.
  // x, y and z stay at the launch point, so the control point lies 150 behind it and 700 above.
  bullet_t& b = s_bullets[slot];
  const ss_point3_t p0 = {b.x, b.y, b.z}, c = {b.x + b.vz, b.y + 150, b.z - 700};
  const f32 t = b.vx;
  f32 t_back = t - (b.vy + 0.003f);
  if (t_back < 0) t_back = t;
  ss_point3_t at, back;
  ss_bezier2(&at, &p0, &c, &e, t);
  ss_bezier2(&back, &p0, &c, &e, t_back);
  const f32 cam_y = s_mcam[mcam_active_index()].y;
  if (b.y < cam_y + 1000 && at.y > cam_y - ss_draw_distance) missile_draw(at, back);

  const f32 growth = b.vy;
  b.vy += 0.0004f;
  // The slot number spreads the speeds, so missiles launched together draw apart: the first step
  // is 0.005 in slot 0 and 0.015 in slot 50.
  b.vx = t + growth + 0.005f + (f32)(slot % 100) / 5000.0f;
  if (b.vx > 1) {
    b.vx = 1;
    b.vy -= 0.0001f;
    b.age = fx_count_down(b.age);
  }
}

void start_curve(bullet_t& b) {
  b.state = 2;
  b.age = 10;
  b.vx = b.vy = 0;
  b.vz = 1000 * fx_random_fraction() - 500;
}

// Where a missile whose target is gone flies on to: 2000 ahead of its owner, 80 up.
ss_point3_t lost_end(const trovak_t& v) { return ss_point3_t{v.x, v.y - 2000, v.z - 80}; }

void update_lock_missile(i32 slot) {
  // State 1 is a new missile, 2 one that waits to be launched and 3 one in flight. A missile that
  // ends while still waiting gives its round back through ss_trovak_ammo.
  bullet_t& b = s_bullets[slot];
  const i32 owner = b.owner;
  trovak_t& v = s_trovak[owner];
  if (b.state == 1) {
    start_curve(b);
    sound_override_t o;
    sound_override_init(&o);
    o.volume_db = -6;
    ss_loop_voices[SS_SHOT_VOICE] = sound_play(sound_find("sfx_scaler_buster_lock"), &o);
    const i32 device = player_get_device(owner);
    if (device >= 0) rumble_constant(device, 0.3f);
  }

  const i32 target = bullet_target_slot(b.target);
  const f32 cam_y = s_mcam[mcam_active_index()].y;
  bool passed = false, refunded = false;
  if (target >= 0) {
    const mobj_t& m = s_mobj[target];
    if (m.y < cam_y) {
      lock_marker(target, v.type >= 0 && v.type < VEHICLE_COLORS ? ss_hero_colors[v.type] : FX_WHITE);
      ss_lock_markers[owner] += 1;
    }
    if (b.state == 2 && m.y > v.y + 10) {
      ss_trovak_ammo[owner] += 1;
      passed = true;
    }
    if (!v.active) {
      b.target = -1;
      ss_trovak_ammo[owner] += 1;
      // Stops the block for lost targets below from giving the same round back a second time.
      refunded = true;
    } else if (b.state != 3 && (!s_players[owner].held[PLAYER_ACTION_X] || ss_lock_markers[owner] > 0)) {
      // Launch comes when the owner lets go of the button, or at once when a marker is already
      // counted for this owner, the one just drawn included. The start is taken from the vehicle
      // here because the curve keeps it fixed from now on.
      b.state = 3;
      b.x = v.x, b.y = v.y, b.z = v.z;
      missile_sound(v.x / 480);
    }
    if (b.state > 2) {
      // The end point is taken anew each pass, so the curve bends after a moving target. It is
      // chosen before the target is dropped: an object that stops being targetable is still
      // followed for this pass, and lost_end serves from the next.
      const ss_point3_t e = b.target >= 0 ? aim_point(target) : lost_end(v);
      if (!mobj_type_targetable(m.type)) b.target = -1;
      curve_flight(slot, e);
    }
  } else if (b.state > 2) {
    curve_flight(slot, lost_end(v));
  }
  // A waiting missile that has no target any more goes back into the supply.
  if (b.state == 2 && bullet_target_slot(b.target) < 0) {
    if (!refunded) ss_trovak_ammo[owner] += 1;
    passed = true;
  }
  if (b.age < 0 || passed) bullet_clear(slot);
}

void update_free_missile(i32 slot) {
  bullet_t& b = s_bullets[slot];
  const i32 owner = b.owner;
  trovak_t& v = s_trovak[owner];
  if (b.state == 1) {
    start_curve(b);
    b.x = v.x, b.y = v.y, b.z = v.z;
    return;
  }
  if (b.state == 2) {
    // The markers are zeroed at the start of the pass, so this sees those counted by lock-on
    // missiles in lower slots. One is enough to withdraw the free missile.
    if (ss_lock_markers[owner] > 0) {
      bullet_clear(slot);
      // Tested before the round is given back: with 0 rounds left the weapon changes, while after
      // the credit the count would be 1 and the test would fail.
      if (ss_trovak_ammo[owner] <= 0) {
        v.weapon = TROVAK_WEAPON_MISSILES;
        ss_lock_target[owner] = -1;
        ss_lock_markers[owner] = 0;
      }
      ss_trovak_ammo[owner] += 1;
      return;
    }
    missile_sound(b.x / 480);
    b.state = 3;
  }
  curve_flight(slot, bullet_free_missile_end(owner));
  if (b.age < 0) bullet_clear(slot);
}

// One half of the homing missile's update; false when it reached the ground.
bool homing_step(bullet_t& b) {
  b.x += b.vx, b.y += b.vy, b.z += b.vz;
  b.vx *= 0.997f;
  if (b.vy > -16) b.vy -= 0.15f;
  // Up is negative z. From its start at -7, vz gains 0.05 a step while the missile is more than 40
  // above the ground and its homing strength is 0, so it passes -3, where homing begins, after
  // about 80 steps or 40 passes.
  if (b.z < -40 && b.vz < 10) b.vz += fmaxf(0, 1 - b.param) * 0.05f;
  i32 target = bullet_target_slot(b.target);
  if (target >= 0 && !mobj_type_targetable(s_mobj[target].type)) b.target = -1, target = -1;
  if (b.vz > -3 && target >= 0) {
    const mobj_t& m = s_mobj[target];
    if (m.state == 0 || !mobj_type_targetable(m.type)) {
      b.target = -1;
    } else {
      const ss_point3_t a = mobj_aim_offset(m.type, target);
      // param is the share of the remaining distance closed per step. Nearness in y adds to it:
      // about 0.005 a step at 400 units and 0.01 when level.
      if (fabsf(b.y - m.y) < 800) b.param += (800 - fabsf(b.y - (m.y + a.y))) / 80000;
      b.x += (m.x + a.x - b.x) * b.param;
      // The object's height is taken as at least 40 above the ground, since a missile that passes
      // z 0 is freed.
      b.z += (fminf(m.z, -40) + a.z - b.z) * b.param;
      b.param += 0.0005f;
      if (b.param > 1) b.param = 1;
    }
  }
  b.age = fx_count_down(b.age);
  return !(b.z > 0);
}

void update_homing_missile(bullets_pass_t* pass, i32 slot) {
  bullet_t& b = s_bullets[slot];
  if (b.state == 1) {
    b.state = 2;
    // Two steps a pass each count this down, so it lasts about 300 passes.
    b.age = 600;
    b.vz = -7;
    b.vx = 32 * fx_random_fraction() - 16;
    b.param = 0;
    missile_sound(b.x / 480);
  }
  const i32 target = bullet_target_slot(b.target);
  if (b.target > 0 && target >= 0 && s_mobj[target].y < s_mcam[ss_active_cam_index].y) {
    lock_marker(target, b.owner >= 0 && b.owner < VEHICLE_COLORS ? ss_hero_colors[b.owner] : FX_WHITE);
  }
  if (fx_in_view(pass->cam, b.y)) {
    missile_draw(ss_point3_t{b.x, b.y, b.z}, ss_point3_t{b.x + b.vx * 0.5f, b.y + b.vy * 0.5f, b.z + b.vz * 0.5f});
  }
  const bool grounded = !homing_step(b) || !homing_step(b);
  if (grounded || b.y < s_mcam[pass->cam].y - 0.6f * ss_draw_distance || b.age < 0) bullet_clear(slot);
}

}  // namespace

void bullet_update_missile(bullets_pass_t* pass, i32 slot) {
  switch (s_bullets[slot].type) {
    case BULLET_LOCK_MISSILE:
      update_lock_missile(slot);
      break;
    case BULLET_FREE_MISSILE:
      update_free_missile(slot);
      break;
    case BULLET_HOMING_MISSILE:
      update_homing_missile(pass, slot);
      break;
    default:
      break;
  }
}
