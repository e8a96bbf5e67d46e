// The blade grell: it picks its hero itself, keeps a standoff (further off,
// up to the wall behind it, while the hero faces it), slashes when close, and
// at its chosen spot winds up and charges across the screen.
#include <math.h>

#include "enemies/enemies.h"
#include "enemies/grell_common.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/navigation.h"
#include "state/game_state.h"

namespace {

const grell_anim_name_t k_anims[] = {
    {ENEMY_IDLE, "grell_blade_idle"},
    {ENEMY_WALK, "grell_blade_walk"},
    {ENEMY_RUN, "grell_patroller_run"},
    {ENEMY_JUMP, "grell_blade_jump"},
    {ENEMY_FALL, "grell_blade_fall"},
    {ENEMY_LAND, "grell_blade_land"},
    {ENEMY_ATTACK_1, "grell_blade_combo"},
    {ENEMY_ATTACK_2, "grell_blade_slice"},
    {ENEMY_QUICKCOMBO, "grell_patroller_quickcombo"},
    {ENEMY_DIVE_ATTACK, "grell_patroller_dive_attack"},
    {ENEMY_RUNNING_KICK, "grell_patroller_runningkick"},
    {ENEMY_KNOCKDOWN, "grell_blade_knockdown"},
    {ENEMY_RECOVER, "grell_blade_recover"},
    {ENEMY_HIT_LOW, "grell_blade_hit_low"},
    {ENEMY_HIT_HIGH, "grell_blade_hit_high"},
    {ENEMY_HIT_BACK, "grell_blade_hit_back"},
    {ENEMY_TELEGRAPH, "grell_blade_readying"},
    {ENEMY_CHARGE, "grell_blade_charge"},
    {ENEMY_STUN, "grell_blade_stun"},
    {ENEMY_GRAB, "grell_patroller_grab"},
    {ENEMY_DEATH, "grell_blade_death"},
    {ENEMY_SPAWN_WARP, "grell_blade_spawn_warp"},
};

// The standoff, the destination and the path towards it; then the slash or the wind-up.
// False when no path exists (the target is dropped and the step ends).
bool with_target(enemy_t* e, hero_t* h) {
  actor_t* a = &e->actor;
  const vec3& hp = h->actor.pos;
  bool right_of_hero = hp.x <= a->pos.x;
  bool hero_faces = right_of_hero ? !h->actor.facing : h->actor.facing;
  bool faces_hero = right_of_hero ? a->facing : !a->facing;
  f32 standoff = e->attack_distance;
  if (hero_faces) {
    vec3 from{a->pos.x, 0.0f, a->pos.z}, stop;
    nav_grid_scan_row(&stop, &from, right_of_hero ? 0 : 1);
    standoff = fminf(fabsf(hp.x - stop.x), 200.0f);
  }
  if (e->cooldown[ENEMY_COOLDOWN_ROAM] == 0) {
    e->cooldown[ENEMY_COOLDOWN_ROAM] = (i32)(game_randf() * 60.0f);
    f32 c = floorf(camera_x()), w = camera_half_play_width();
    f32 x = right_of_hero ? hp.x + standoff : hp.x - standoff;
    if (x < c - w) x = c - w;
    if (x > c + w) x = c + w;
    e->destination = vec3{x, 0.0f, hp.z};
    e->type_flag = fabsf(a->pos.x - x) < 10.0f;
  }
  i32 dc = 0, dr = 0;
  if (!grell_path(e, e->destination.x, e->destination.z, &dc, &dr)) return false;
  grell_steer(e, dc, dr, fabsf(e->destination.z - a->pos.z), hp.z);
  // No turns by side and no exclusion by the hero's state: the blade strikes whenever it may.
  if (grell_moving(e) || a->grab_intent || e->attack_delay > 0 || h->hold_timer > 0 || h->actor.untouchable) {
    return true;
  }
  if (h->frames_since_hit <= (h->state == HERO_STATE_HELD ? 20 : 40)) return true;
  if (e->type_flag) {
    if (!faces_hero) a->facing = !a->facing;
    grell_press(e, PLAYER_ACTION_X);
    grell_press(e, PLAYER_PRESSED_LEFT_STICK);  // the wind-up, then the charge
  } else if (fabsf(hp.x - a->pos.x) - 10.0f <= e->attack_distance) {
    grell_press(e, PLAYER_ACTION_X);
    if (game_rand() & 1) grell_press(e, PLAYER_PRESSED_LEFT_SHOULDER);
  }
  return true;
}

}  // namespace

void grell_blade_set_anims(enemy_t* e) { grell_set_anims(e, k_anims, sizeof k_anims / sizeof k_anims[0]); }

void grell_blade_update(enemy_t* e) {
  actor_t* a = &e->actor;
  hero_t* h = grell_target_hero(e);
  if (e->state == ENEMY_STUN) {
    grell_struggle(e);
  } else {
    if (e->action_count > e->action_index) {
      enemy_run_action_sequence(e);
      return;
    }
    if (!h && actor_inside_walkable(a)) {
      h = hero_find_nearest(a);
      if (h) {
        a->related = actor_entity(&h->actor);
        e->target_side = a->pos.x > h->actor.pos.x ? 1 : 0;
      }
    }
    if (e->state == ENEMY_TELEGRAPH) {
      e->queued_state = ENEMY_CHARGE;
      e->queued_velocity = vec3{0, 0, 0};
      e->has_queued_state = 1;
    }
  }
  if (e->state == ENEMY_CHARGE) {
    grell_hold(e, a->facing ? PLAYER_ACTION_LEFT : PLAYER_ACTION_RIGHT);
  } else if (h) {
    if (!with_target(e, h)) return;
  } else if (e->carried) {
    enemy_approach_target(e);
  } else {
    enemy_choose_destination(e);
  }
  grell_tail(e);
}

void grell_blade_attack_setup(enemy_t* e) {
  grell_attack_row_t row = grell_soldier_attack_row(e->state);
  bool charge = e->state == ENEMY_CHARGE;
  if (charge) row = {10.0f, 12, 11, 5, 3.0f, 5.0f, 1, 0, 1, 0};
  grell_fill_attack(e, row);
  // The charge knocks the blade back off a time-device crystal it runs into.
  if (charge) e->actor.attack.options[ATTACK_OPTION_CRYSTAL_KNOCK] = 1;
}
