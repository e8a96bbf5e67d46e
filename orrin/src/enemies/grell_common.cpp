// The foot-soldier grells' shared pieces: attack rows, the grid chase and the
// turn-taking attack decision.
#include "enemies/grell_common.h"

#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "heroes/hero.h"
#include "level/navigation.h"
#include "state/game_state.h"

grell_attack_row_t grell_patroller_attack_row(u32 state) {
  switch (state) {
    case ENEMY_ATTACK_1: return {2.0f, 12, 11, 5, 2.0f, 0.0f, 0, 0, 1, 0};
    case ENEMY_ATTACK_2: return {2.0f, 12, 12, 5, 2.0f, 0.0f, 0, 0, 1, 0};
    case ENEMY_QUICKCOMBO: return {2.0f, 12, 13, 5, 5.0f, 6.0f, 0, 0, 1, 0};
    case ENEMY_COMBO_4: return {5.0f, 12, 11, 5, 5.0f, 0.0f, 0, 0, 1, 0};
    case ENEMY_COMBO_5: return {2.0f, 6, 11, 5, 3.0f, 10.0f, 1, 0, 0, 0};
    case ENEMY_DIVE_ATTACK: return {2.0f, 6, 11, 5, 3.0f, -3.0f, 0, 0, 1, 0};
    case ENEMY_RUNNING_KICK: return {2.0f, 12, 11, 5, 5.0f, 5.0f, 1, 0, 1, 0};
    case ENEMY_KNOCKDOWN: return {2.0f, 12, 11, 6, 1.5f, 5.0f, 1, 0, 0, 0};
    case ENEMY_STUN: return {2.0f, 0, 11, 1, 5.0f, 5.0f, 1, 0, 0, 0};
    case ENEMY_GRAB: return {0.0f, 0, 0, 1, 0.0f, 0.0f, 0, 1, 0, 0};
    case ENEMY_THROW: return {2.0f, 0, 0, 5, 3.0f, 10.0f, 1, 0, 0, 0};
    default: return {2.0f, 12, 11, 5, 0.0f, 0.0f, 0, 0, 0, 0};
  }
}

grell_attack_row_t grell_soldier_attack_row(u32 state) {
  switch (state) {
    case ENEMY_QUICKCOMBO: return {2.0f, 12, 13, 5, 2.0f, 0.0f, 0, 0, 1, 0};
    case ENEMY_COMBO_4: return grell_patroller_attack_row(ENEMY_ATTACK_1);
    default: return grell_patroller_attack_row(state);
  }
}

void grell_fill_attack(enemy_t* e, const grell_attack_row_t& row) {
  attack_info_t* k = &e->actor.attack;
  memset(k, 0, sizeof(*k));
  k->damage = row.damage;
  k->hit_stop = row.hit_stop;
  k->hit_fx = row.hit_fx;
  k->target_kinds = row.kinds;
  k->knockback = vec3{row.along, row.up, 0.0f};
  k->knockdown = row.knockdown;
  k->options[ATTACK_OPTION_GRAB_HIT] = row.grab;
  k->bounces = row.bounces;
  k->particles = row.particles;
  k->direction = row.facing ? (e->actor.facing ? -1 : 1) : 0;
  k->active = 1;
  k->source = enemy_entity(e);
}

void grell_set_anims(enemy_t* e, const grell_anim_name_t* names, u32 count) {
  for (u32 i = 0; i < count; i++) e->actor.state_anims[names[i].state] = (u32)anim_find(names[i].name);
}

hero_t* grell_target_hero(const enemy_t* e) {
  actor_t* a = entity_from_handle(e->actor.related);
  return a && a->kind == ENTITY_HERO ? (hero_t*)a : nullptr;
}

void grell_press(enemy_t* e, u32 i) { e->controls.pressed[i] = 1; }
void grell_hold(enemy_t* e, u32 i) { e->controls.held[i] = 1; }

bool grell_moving(const enemy_t* e) {
  const u8* h = e->controls.held;
  return h[PLAYER_ACTION_RIGHT] || h[PLAYER_ACTION_LEFT] || h[PLAYER_ACTION_UP] || h[PLAYER_ACTION_DOWN];
}

bool grell_anchor_world(const enemy_t* e, const char* name, vec3* out) {
  const actor_t* a = &e->actor;
  u64 packed = anim_find_anchor((i32)a->anim, a->tick, name);
  if (!packed) return false;
  i32 ax = (i32)(u32)packed, ay = (i32)(u32)(packed >> 32);
  i32 ox, oy;
  actor_anim_origin((i32)a->anim, &ox, &oy);
  if (a->facing) ax = ox - (i32)((f32)ax - (f32)ox);
  out->x = (f32)(i32)(a->pos.x - (f32)ox + (f32)ax);
  out->y = a->pos.z - (f32)(i32)(a->pos.z - a->pos.y - (f32)oy + (f32)ay);
  out->z = a->pos.z;
  return true;
}

void grell_struggle(enemy_t* e) {
  if (s_game.frame % 10 == 0) grell_press(e, PLAYER_ACTION_A);
}

void grell_tail(enemy_t* e) {
  if (e->blocked_by_prop) grell_press(e, PLAYER_ACTION_A);
}

f32 grell_goal_x(const enemy_t* e, const hero_t* h) {
  f32 hx = h->actor.pos.x;
  if (e->actor.grab_intent) return hx;
  return e->target_side == 0 ? hx - e->attack_distance : hx + e->attack_distance;
}

bool grell_path(enemy_t* e, f32 x, f32 depth, i32* column_step, i32* row_step) {
  const actor_t* a = &e->actor;
  if (nav_path_step(a->pos.x, a->pos.z, x, depth, column_step, row_step) == 1) return true;
  e->actor.related = 0;
  return false;
}

void grell_steer(enemy_t* e, i32 dc, i32 dr, f32 gap_z, f32 hero_depth) {
  const actor_t* a = &e->actor;
  if (dr == -1) grell_hold(e, PLAYER_ACTION_UP);
  if (dr == 1) grell_hold(e, PLAYER_ACTION_DOWN);
  if (dc == -1) grell_hold(e, PLAYER_ACTION_LEFT);
  if (dc == 1) grell_hold(e, PLAYER_ACTION_RIGHT);
  if (dc == 0 && dr == 0 && gap_z >= a->depth_radius) {
    grell_hold(e, a->pos.z > hero_depth ? PLAYER_ACTION_UP : PLAYER_ACTION_DOWN);
  }
}

bool grell_chase(enemy_t* e, const hero_t* h, f32 goal_x) {
  const vec3& p = e->actor.pos;
  const vec3& hp = h->actor.pos;
  i32 dc = 0, dr = 0;
  if (!grell_path(e, goal_x, hp.z, &dc, &dr)) return false;
  f32 dx = goal_x - p.x, dz = hp.z - p.z;
  if (h->state == HERO_STATE_JUMP && sqrtf(dx * dx + dz * dz) <= 5.0f) return true;
  grell_steer(e, dc, dr, fabsf(dz), hp.z);
  return true;
}

void grell_attack_turn(enemy_t* e, const hero_t* h, bool choices) {
  if (grell_moving(e) || e->actor.grab_intent || e->attack_delay > 0 || h->hold_timer > 0 || h->actor.untouchable) {
    return;
  }
  bool held_hero = h->state == HERO_STATE_HELD;
  if (h->frames_since_hit <= (held_hero ? 20 : 40)) return;
  if (h->state == HERO_STATE_JUMP || (h->state >= HERO_STATE_COMBO_1 && h->state <= HERO_STATE_COMBO_4)) return;
  u32 seconds = s_game.frame / 60;
  if ((e->target_side == 0 && seconds % 2 == 0) || (e->target_side == 1 && seconds % 2 == 1)) {
    grell_press(e, PLAYER_ACTION_X);
  }
  if (!choices || !e->controls.pressed[PLAYER_ACTION_X]) return;
  if (held_hero) grell_press(e, PLAYER_PRESSED_RIGHT_SHOULDER);
  else if (game_rand() & 1) grell_press(e, PLAYER_PRESSED_LEFT_SHOULDER);
}
