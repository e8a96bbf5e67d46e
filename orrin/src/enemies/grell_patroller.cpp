// The patroller grells, the common foot soldiers: one body, one move set and
// one AI for five types (plain, kicker, bomber, axe thrower, punk) that
// differ in their sprites and in one skill each.
#include <math.h>
#include <stdio.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "enemies/enemies.h"
#include "enemies/grell_common.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level.h"
#include "props/props.h"
#include "state/game_state.h"

namespace {

const char* const k_prefixes[5] = {"grell_patroller_", "grell_patroller_recolor_", "grell_patroller_red_",
                                   "grell_patroller_blue_", "grell_patroller_punk_"};

// Which types (bit per type) carry a state's animation.
enum : u8 { ALL = 0x1F, T0 = 1, T2 = 4, T3 = 8, T4 = 16 };
struct anim_row_t {
  u32 state;
  const char* suffix;
  u8 types;
};
const anim_row_t k_anims[] = {
    {ENEMY_IDLE, "idle", ALL},           {ENEMY_WALK, "walk", ALL},
    {ENEMY_RUN, "run", ALL},             {ENEMY_JUMP, "jump", ALL},
    {ENEMY_FALL, "fall", ALL},           {ENEMY_LAND, "land", ALL},
    {ENEMY_ATTACK_1, "attack_1", ALL},   {ENEMY_ATTACK_2, "attack_2", ALL},
    {ENEMY_QUICKCOMBO, "quickcombo", ALL}, {ENEMY_COMBO_4, "axe_throw", T3},
    {ENEMY_DIVE_ATTACK, "dive_attack", ALL}, {ENEMY_RUNNING_KICK, "runningkick", ALL},
    {ENEMY_KNOCKDOWN, "knockdown", ALL}, {ENEMY_RECOVER, "recover", ALL},
    {ENEMY_HIT_LOW, "hit_low", ALL},     {ENEMY_HIT_HIGH, "hit_high", ALL},
    {ENEMY_HIT_BACK, "hit_back", ALL},   {ENEMY_TELEGRAPH, "bomb_get", T2},
    {ENEMY_STUN, "stun", ALL},           {ENEMY_GRAB, "grab", ALL},
    {ENEMY_DEATH, "death", ALL},         {ENEMY_SPAWN_WARP, "spawn_warp", ALL},
    {ENEMY_SPAWN_HIDING, "spawn_hiding", ALL}, {ENEMY_SPAWN_FLIP, "spawn_flip", ALL},
    {ENEMY_SPAWN_CHEER, "spawn_cheer", T0}, {ENEMY_SPAWN_LAUGH, "spawn_laugh", T0},
    {ENEMY_SPAWN_SPRAY, "spawn_spray", T0 | T4}, {ENEMY_SPAWN_COIN, "spawn_coin", T4},
    {ENEMY_SPAWN_LEAN, "spawn_lean", T4}, {ENEMY_SPAWN_SQUAT, "spawn_squat", T4},
};

// A random 120 to 180 ticks.
i32 throw_cooldown() { return (i32)(game_randf() * 60.0f + 120.0f); }



// The tick at which the current animation's tag begins.
bool at_tag_start(const enemy_t* e, const char* tag) {
  i32 t = anim_find_tag((i32)e->actor.anim, tag);
  return t >= 0 && (u32)t == e->actor.tick;
}

void axe_positioning(enemy_t* e) {
  actor_t* a = &e->actor;
  hero_t* h = hero_find_nearest(a);
  if (!h || (e->state != ENEMY_IDLE && e->state != ENEMY_WALK)) return;
  f32 c = floorf(camera_x()), w = camera_half_play_width();
  f32 left = c - w, right = c + w;
  const vec3& hp = h->actor.pos;
  f32 stand = camera_x() > hp.x ? hp.x + e->throw_range : hp.x - e->throw_range;
  if (stand < left) stand = left;
  if (stand > right) stand = right;
  f32 gx = fabsf(stand - a->pos.x), gz = fabsf(hp.z - a->pos.z);
  if (gz < a->depth_radius && gx < 15.0f) {
    grell_press(e, PLAYER_ACTION_X);
    grell_press(e, PLAYER_PRESSED_RIGHT_STICK);
    return;
  }
  if (gz >= a->depth_radius) grell_hold(e, a->pos.z > hp.z ? PLAYER_ACTION_UP : PLAYER_ACTION_DOWN);
  if (gx > 10.0f) {
    if (stand > a->pos.x) grell_hold(e, PLAYER_ACTION_RIGHT);
    else if (stand < a->pos.x) grell_hold(e, PLAYER_ACTION_LEFT);
  }
}

// Steps 7 and 8 with a target hero; false when the step ends at once.
bool with_target(enemy_t* e, hero_t* h) {
  actor_t* a = &e->actor;
  const vec3& hp = h->actor.pos;
  if (e->carried) {
    enemy_approach_target(e);
    return true;
  }
  f32 goal_x = a->grab_intent ? hp.x : (e->target_side == 0 ? hp.x - e->attack_distance : hp.x + e->attack_distance);
  f32 gap_x = fabsf(goal_x - a->pos.x), gap_z = fabsf(hp.z - a->pos.z);
  f32 d = sqrtf((goal_x - a->pos.x) * (goal_x - a->pos.x) + (hp.z - a->pos.z) * (hp.z - a->pos.z));
  i32 dc = 0, dr = 0;
  i32 result = nav_path_step(a->pos.x, a->pos.z, goal_x, hp.z, &dc, &dr);
  if (result != 1) {
    a->related = 0;
    return false;
  }
  if (!(h->state == HERO_STATE_JUMP && d <= 5.0f)) {
    if (dr == -1) grell_hold(e, PLAYER_ACTION_UP);
    if (dr == 1) grell_hold(e, PLAYER_ACTION_DOWN);
    if (dc == -1) grell_hold(e, PLAYER_ACTION_LEFT);
    if (dc == 1) grell_hold(e, PLAYER_ACTION_RIGHT);
    if (dr == 0 && gap_z >= a->depth_radius) grell_hold(e, a->pos.z > hp.z ? PLAYER_ACTION_UP : PLAYER_ACTION_DOWN);
    if (a->type == 1 && gap_z <= a->depth_radius) {
      if (gap_x > 100.0f) {
        if (e->state == ENEMY_WALK) enemy_set_state(e, ENEMY_RUN);
      } else if (e->state == ENEMY_RUN) {
        if (gap_x > 50.0f && gap_x < 75.0f) grell_press(e, PLAYER_ACTION_X);
      } else if (e->state == ENEMY_FALL) {
        if (a->pos.y > 75.0f && gap_x < 75.0f) {
          grell_hold(e, a->pos.x > hp.x ? PLAYER_ACTION_LEFT : PLAYER_ACTION_RIGHT);
          grell_press(e, PLAYER_ACTION_X);
        }
      } else if (e->state == ENEMY_JUMP) {
        bool right = a->pos.x > hp.x;
        e->controls.held[PLAYER_ACTION_RIGHT] = right;
        e->controls.held[PLAYER_ACTION_LEFT] = !right;
      }
    }
    if (a->type == 2 && e->cooldown[ENEMY_COOLDOWN_THROW] == 0 && d > 100.0f) {
      grell_press(e, PLAYER_PRESSED_LEFT_STICK);
      e->carry_timer = 180;
      grell_press(e, PLAYER_ACTION_X);
    }
  }
  // The attack decision.
  if (grell_moving(e) || a->grab_intent || e->attack_delay > 0 || h->hold_timer > 0 || h->actor.untouchable) return true;
  bool held_hero = h->state == HERO_STATE_HELD;
  if (h->frames_since_hit <= (held_hero ? 20 : 40)) return true;
  if (h->state == HERO_STATE_JUMP || (h->state >= HERO_STATE_COMBO_1 && h->state <= HERO_STATE_COMBO_4)) return true;
  u32 seconds = s_game.frame / 60;
  if ((e->target_side == 0 && seconds % 2 == 0) || (e->target_side == 1 && seconds % 2 == 1)) {
    grell_press(e, PLAYER_ACTION_X);
  }
  if (e->controls.pressed[PLAYER_ACTION_X]) {
    if (held_hero) grell_press(e, PLAYER_PRESSED_RIGHT_SHOULDER);
    else if (game_rand() & 1) grell_press(e, PLAYER_PRESSED_LEFT_SHOULDER);
  }
  return true;
}

}  // namespace

void grell_patroller_set_anims(enemy_t* e) {
  u32 type = e->actor.type;
  if (type > 4) return;
  char name[96];
  for (const anim_row_t& row : k_anims) {
    if (!(row.types & (1u << type))) continue;
    snprintf(name, sizeof(name), "%s%s", k_prefixes[type], row.suffix);
    e->actor.state_anims[row.state] = (u32)anim_find(name);
  }
}

void grell_axe_init(enemy_t* e, i32 type) {
  e->actor.type = (u32)type;
  e->walk_speed = 1.5f;
  e->jump_speed = 8.0f;
  e->attack_distance = 45.0f;
  e->health = e->max_health = enemy_max_health_for_type((u32)type);
  if (type == 1) {
    e->air_attacks = 1;
    e->jump_speed = 9.0f;
  }
  if (type == 2) e->on_anim_frame = grell_bomber_on_anim_frame;
  if (type == 3) {
    if (const prop_type_t* axe = prop_type_named("axe")) {
      e->throw_range = (f32)axe->throw_distance;
    } else {
      LOG_WARN(g_log_enemies, "no \"axe\" prop type: the axe thrower keeps a throw distance of %.0f",
               (double)e->throw_range);
    }
    e->on_anim_frame = grell_axe_on_anim_frame;
  }
  if (type == 2 || type == 3) e->cooldown[ENEMY_COOLDOWN_THROW] = throw_cooldown();
  grell_patroller_set_anims(e);
  enemy_set_state(e, ENEMY_IDLE);
}

void grell_patroller_update(enemy_t* e) {
  actor_t* a = &e->actor;
  hero_t* target = grell_target_hero(e);
  hero_t* attacker = enemy_find_attacking_hero(e, 100.0f);
  if (e->state == ENEMY_STUN) {
    if (s_game.frame % 10 == 0) grell_press(e, PLAYER_ACTION_A);
  } else if (e->action_count > e->action_index) {
    enemy_run_action_sequence(e);
    return;
  } else if (a->type == 1 && a->pos.y == 0.0f && e->cooldown[ENEMY_COOLDOWN_DODGE] == 0 && attacker) {
    e->cooldown[ENEMY_COOLDOWN_DODGE] = 120;
    grell_hold(e, a->pos.x <= attacker->actor.pos.x ? PLAYER_ACTION_LEFT : PLAYER_ACTION_RIGHT);
    grell_press(e, PLAYER_ACTION_A);
    a->related = actor_entity(&attacker->actor);
  } else if (!target) {
    if (e->carried) {
      enemy_approach_target(e);
    } else if (a->type == 2 && e->cooldown[ENEMY_COOLDOWN_THROW] == 0) {
      grell_press(e, PLAYER_ACTION_X);
      grell_press(e, PLAYER_PRESSED_LEFT_STICK);
      a->related = 0;
      e->carry_timer = 180;
    } else if (a->type == 3 && e->cooldown[ENEMY_COOLDOWN_THROW] == 0) {
      axe_positioning(e);
    } else {
      enemy_choose_destination(e);
    }
  } else if (!with_target(e, target)) {
    return;
  }
  grell_tail(e);
}

void grell_patroller_attack_setup(enemy_t* e) {
  u32 s = e->state;
  if (s == ENEMY_COMBO_4 || s == ENEMY_THROW) e->cooldown[ENEMY_COOLDOWN_THROW] = throw_cooldown();
  grell_fill_attack(e, grell_patroller_attack_row(s));
}

u32 grell_bomber_on_anim_frame(enemy_t* e) {
  if (e->state != ENEMY_TELEGRAPH || !at_tag_start(e, "bomb")) return 0;
  vec3 at;
  if (!grell_anchor_world(e, "throw", &at)) at = e->actor.pos;
  entity_handle_t bomb = prop_try_spawn(2, 1, "bomb", at, 0);
  actor_t* p = entity_from_handle(bomb);
  if (!p) return 0;
  e->carried = bomb;
  prop_arm_bomb((prop_t*)p);
  p->attack = prop_type_of((prop_t*)p)->attack;
  p->attack.knockback = vec3{3.0f, 6.5f, 0.0f};
  p->attack.source = enemy_entity(e);
  p->attack.invuln_ticks = 60;
  p->attack.active = 1;
  e->actor.hits_related_only = 1;
  return 0;
}

u32 grell_axe_on_anim_frame(enemy_t* e) {
  if (e->state != ENEMY_COMBO_4 || !at_tag_start(e, "throw")) return 0;
  vec3 at;
  if (!grell_anchor_world(e, "throw", &at)) at = e->actor.pos;
  at.y -= 10.0f;
  actor_t* p = entity_from_handle(prop_try_spawn(2, 1, "axe", at, 0));
  if (!p) return 0;
  if (e->actor.facing) {  // thrown leftwards: the type's launch speed and spin mirrored
    prop_t* axe = (prop_t*)p;
    axe->motion_velocity.x = -axe->motion_velocity.x;
    axe->rotation_speed = -axe->rotation_speed;
  }
  p->attack.knockback = vec3{5.0f, 0.0f, 0.0f};
  p->attack.source = enemy_entity(e);
  p->attack.active = 1;
  return 0;
}
