// The mega grells (plain, "Dee" and "Dum"): big foot soldiers that punch,
// counter-attack once the damage they took piles up, and leap at a hero from
// a distance to seize, pummel and throw him. The grab sequence runs in the
// animation callback, which takes over the state handler in states 38, 41,
// 43, 44 and 45.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "enemies/enemies.h"
#include "enemies/grell_common.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "state/game_state.h"

namespace {

const char* const k_prefixes[3] = {"grell_mega_", "grell_mega_dee_", "grell_mega_dum_"};

struct anim_suffix_t {
  u32 state;
  const char* suffix;
};
const anim_suffix_t k_anims[] = {
    {ENEMY_IDLE, "idle"},
    {ENEMY_WALK, "walk"},
    {ENEMY_JUMP, "jump_leap"},
    {ENEMY_FALL, "jump_fall"},
    {ENEMY_LAND, "jump_land"},
    {ENEMY_ATTACK_1, "quick_attack"},
    {ENEMY_ATTACK_2, "heavy_punch"},
    {ENEMY_QUICKCOMBO, "heavy_punch"},
    {ENEMY_HIT_LOW, "hit_low"},
    {ENEMY_HIT_HIGH, "hit_high"},
    {ENEMY_HIT_BACK, "hit_back"},
    {ENEMY_TELEGRAPH, "grab_start"},
    {ENEMY_GRAB, "grab_grab"},
    {ENEMY_GRAB_MOVE, "grab_move"},
    {ENEMY_GRAB_MISS, "grab_miss"},
    {ENEMY_GRAB_HOLD, "grab_hold"},
    {ENEMY_THROW, "grab_release"},
    {ENEMY_DEATH, "death"},
    {ENEMY_SPAWN_WARP, "spawn_warp"},
};

const f32 COUNTER_DAMAGE = 8.0f;
const f32 GRAB_REACH = 20.0f;  // from the point 45 px ahead, in the ground plane and in height
const i32 FLOOR_LAYER_DEPTH = 59700;

bool is_mega(u32 type) { return type >= 8 && type <= 10; }

// The mega's name for `suffix`, "_front" added when `front`.
i32 mega_anim(const enemy_t* e, const char* suffix, bool front) {
  char name[96];
  snprintf(name, sizeof name, "%s%s%s", k_prefixes[e->actor.type - 8], suffix, front ? "_front" : "");
  return anim_find(name);
}

const char* suffix_of(u32 state) {
  for (const anim_suffix_t& row : k_anims) {
    if (row.state == state) return row.suffix;
  }
  return nullptr;
}

bool anim_ended(const enemy_t* e) { return e->actor.tick >= e->actor.anim_length; }

bool at_tag_start(const enemy_t* e, const char* tag) {
  i32 t = anim_find_tag((i32)e->actor.anim, tag);
  return t >= 0 && (u32)t == e->actor.tick;
}

// The held hero at the mega's hands, just in front of it, kept stunned.
void hold_hero(enemy_t* e, hero_t* h) {
  h->actor.pos.z = e->actor.pos.z + 1.0f;
  actor_hold_position(&e->actor, &h->actor, 1);
  hero_set_state(h, HERO_STATE_STUN, false);
}

// The leap, on every tick until it lands: the clock held at the pose of the
// flight's part, then the grab when the hero stands within reach of the
// point ahead, else the miss.
void leap(enemy_t* e) {
  actor_t* a = &e->actor;
  i32 anim = (i32)a->anim;
  if (a->pos.y <= (f32)a->ground && a->vel.y <= 0.0f) {
    e->phase = 0;
    a->vel = vec3{0, 0, 0};
    hero_t* h = grell_target_hero(e);
    if (h) {
      f32 ahead = a->facing ? a->pos.x - 45.0f : a->pos.x + 45.0f;
      f32 dx = ahead - h->actor.pos.x, dz = a->pos.z - h->actor.pos.z;
      f32 d = sqrtf(dx * dx + dz * dz);
      if (d < GRAB_REACH && fabsf(h->actor.pos.y - a->pos.y) < GRAB_REACH) {
        enemy_set_state(e, ENEMY_GRAB);
        hero_set_state(h, HERO_STATE_STUN, false);
        return;
      }
    }
    enemy_set_state(e, ENEMY_GRAB_MISS);
    return;
  }
  const char* part = a->vel.y > 1.0f ? "rising" : a->vel.y < -1.0f ? "falling" : "apex";
  i32 limit = anim_find_tag(anim, part);  // a missing tag sets no limit
  if ((i32)a->tick < 0) a->tick = 0;
  if (limit >= 0 && (i32)a->tick > limit) a->tick = (u32)limit;
  if (a->anim_length == 0) a->tick = 0;
  else if (a->tick > a->anim_length - 1) a->tick = a->anim_length - 1;
}

void seize(enemy_t* e) {
  actor_t* a = &e->actor;
  hero_t* h = grell_target_hero(e);
  if (!h) {
    enemy_set_state(e, ENEMY_IDLE);
    return;
  }
  e->carried = actor_entity(&h->actor);
  hold_hero(e, h);
  if (!anim_ended(e)) return;
  a->grab_intent = 0;
  a->facing = a->pos.x > camera_x();
  enemy_set_state(e, ENEMY_GRAB_HOLD);
}

void pummel(enemy_t* e) {
  actor_t* a = &e->actor;
  hero_t* h = grell_target_hero(e);
  if (!h) {
    enemy_set_state(e, ENEMY_IDLE);
    return;
  }
  hold_hero(e, h);
  if (at_tag_start(e, "damage") && a->attack.active) {
    h->actor.hit_in = a->attack;  // one blow per hold
    a->attack.active = 0;
  }
  if (anim_ended(e)) enemy_set_state(e, ENEMY_THROW);
}

// Sends the held hero off with the throw's record, the way the mega faces.
void throw_hero(enemy_t* e, hero_t* h) {
  h->actor.vel = vec3{e->actor.facing ? -6.0f : 6.0f, -2.0f, 0.0f};
  h->actor.hit_in = e->actor.attack;
  e->carried = 0;
}

// The throw: the hero stays at the hands until the "throw" tag sends it off;
// from then on it flies free. An animation without the tag throws as it ends,
// so the hero is never left stunned in the hands of an idle mega.
void release(enemy_t* e) {
  actor_t* a = &e->actor;
  hero_t* h = grell_target_hero(e);
  if (anim_ended(e)) {
    if (h && e->carried) throw_hero(e, h);
    enemy_set_state(e, ENEMY_IDLE);
  }
  if (!h) {
    enemy_set_state(e, ENEMY_IDLE);
    return;
  }
  if (!e->carried) return;
  actor_hold_position(a, &h->actor, 1);
  i32 anim = (i32)a->anim;
  u16 n = anim_count_markers(anim, a->tick, ANIM_MARKER_TAG);
  for (u16 i = 0; i < n && e->carried; i++) {
    const anim_tag_t* tag = anim_get_tag(anim, a->tick, i);
    if (tag && strcmp(tag->name, "throw") == 0) throw_hero(e, h);
  }
}

void die(enemy_t* e) {
  if (at_tag_start(e, "floor_layer")) e->actor.depth_override = FLOOR_LAYER_DEPTH;
  if (anim_ended(e)) enemy_destroy(e);
}

// The mega faces the hero: on its right (or level) facing left, or on its left facing right.
bool faces(const enemy_t* e, const hero_t* h) {
  return e->actor.pos.x >= h->actor.pos.x ? e->actor.facing != 0 : e->actor.facing == 0;
}

bool leap_allowed(const hero_t* h) {
  return h->state != HERO_STATE_KNOCKDOWN && h->state != HERO_STATE_HELD && h->state != HERO_STATE_STUN;
}

// Idle or walking with a target: the leap when lined up at its distance, then the chase and the attack turn.
// False when no path exists.
bool with_target(enemy_t* e, hero_t* h) {
  actor_t* a = &e->actor;
  const vec3& hp = h->actor.pos;
  f32 goal_x = e->target_side == 0 ? hp.x - e->attack_distance : hp.x + e->attack_distance;
  f32 gap_x = fabsf(goal_x - a->pos.x), gap_z = fabsf(hp.z - a->pos.z);
  if (e->phase == 0 && leap_allowed(h) && faces(e, h) && gap_z < 10.0f && gap_x > 70.0f && gap_x < 90.0f) {
    f32 direction = a->pos.x < hp.x ? 1.0f : -1.0f;
    e->has_queued_state = 0;
    enemy_set_state(e, ENEMY_TELEGRAPH);
    e->has_queued_state = 1;
    e->queued_state = ENEMY_GRAB_MOVE;
    e->queued_velocity = vec3{direction * e->jump_speed, 3.0f, 0.0f};
    e->phase = 1;
  }
  if (a->grab_intent) goal_x = hp.x;
  if (!grell_chase(e, h, goal_x)) return false;
  grell_attack_turn(e, h, true);
  return true;
}

}  // namespace

void grell_mega_set_anims(enemy_t* e) {
  if (!is_mega(e->actor.type)) return;
  for (const anim_suffix_t& row : k_anims) e->actor.state_anims[row.state] = (u32)mega_anim(e, row.suffix, false);
}

void grell_mega_update(enemy_t* e) {
  actor_t* a = &e->actor;
  hero_t* h = grell_target_hero(e);
  e->block_meter *= 0.99f;
  if (!h) e->carried = 0;
  if (e->state == ENEMY_STUN) {
    grell_struggle(e);
  } else if (e->action_count > e->action_index) {
    enemy_run_action_sequence(e);
    return;
  } else if (e->block_meter >= COUNTER_DAMAGE) {
    e->block_meter = 0.0f;
    if (e->health > 0.0f) {
      enemy_set_state(e, ENEMY_ATTACK_1);
      a->attack.knockdown = 1;
      a->attack.knockback = vec3{5.0f, 5.0f, 0.0f};
    }
  } else if (!h) {
    enemy_choose_destination(e);
  } else if (e->state == ENEMY_IDLE || e->state == ENEMY_WALK) {
    if (!with_target(e, h)) return;
  }
  grell_tail(e);
}

void grell_mega_attack_setup(enemy_t* e) {
  actor_t* a = &e->actor;
  u32 s = e->state;
  if (s == ENEMY_LAND) fx_motion_spawn(4, a->pos);
  bool front = s == ENEMY_GRAB || s == ENEMY_GRAB_MISS || s == ENEMY_GRAB_HOLD || s == ENEMY_THROW;
  a->overlay_anim = front && is_mega(a->type) ? mega_anim(e, suffix_of(s), true) : -1;
  e->can_block = s != ENEMY_ATTACK_1 && s != ENEMY_ATTACK_2;
  // A wind-up cut short (a hit drops the queued leap) ends the leap, so a later one may start.
  if (s != ENEMY_TELEGRAPH && s != ENEMY_GRAB_MOVE) e->phase = 0;
  grell_attack_row_t row;
  switch (s) {
    case ENEMY_ATTACK_1: row = {2.0f, 12, 11, 5, 5.0f, 0.0f, 0, 0, 1, 0}; break;
    case ENEMY_ATTACK_2: row = {5.0f, 12, 12, 5, 5.0f, 5.0f, 1, 0, 1, 0}; break;
    case ENEMY_QUICKCOMBO: row = {2.0f, 12, 13, 5, 2.0f, 0.0f, 0, 0, 1, 0}; break;
    case ENEMY_COMBO_4: row = {2.0f, 12, 11, 5, 2.0f, 0.0f, 0, 0, 1, 0}; break;
    case ENEMY_STUN: row = {2.0f, 0, 11, 1, 5.0f, 5.0f, 1, 1, 0, 0}; break;
    case ENEMY_GRAB_HOLD: row = {0.0f, 12, 0, 1, 0.0f, 0.0f, 0, 1, 0, 0}; break;
    case ENEMY_THROW: row = {8.0f, 0, 0, 5, 9.0f, -5.0f, 1, 0, 0, 1}; break;
    default: row = grell_patroller_attack_row(s); break;  // 12, 15, 18, 23, 38 and the rest as the patrollers'
  }
  grell_fill_attack(e, row);
}

u32 grell_mega_on_anim_frame(enemy_t* e) {
  switch (e->state) {
    case ENEMY_GRAB_MOVE: leap(e); return 1;
    case ENEMY_GRAB: seize(e); return 1;
    case ENEMY_GRAB_HOLD: pummel(e); return 1;
    case ENEMY_THROW: release(e); return 1;
    case ENEMY_DEATH: die(e); return 1;
    default: return 0;
  }
}

u32 grell_mega_on_think(enemy_t* e) {
  const actor_t* a = &e->actor;
  e->actor.dodging = a->pos.y > (f32)a->ground || a->vel.y > 0.0f;
  return 0;
}

u32 grell_mega_on_defeat(enemy_t* e) {
  e->defeated = 1;
  e->can_block = 0;
  enemy_set_state(e, ENEMY_DEATH);
  return 0;
}
