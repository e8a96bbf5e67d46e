// The enemy's moves: its virtual pad turned into movement and states, the
// grab start, both sides of a hold, the thrown body and the dive's aim.
#include <math.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "enemies/enemies.h"
#include "game_common/sparse_array.h"
#include "heroes/hero.h"
#include "math/math_routines.h"

namespace {

bool held(const enemy_t* e, u32 i) { return e->controls.held[i] != 0; }
bool pressed(const enemy_t* e, u32 i) { return e->controls.pressed[i] != 0; }
// A jump that has just begun, still at ground height but rising, already counts as above the
// ground.
bool above_ground(const actor_t* a) { return a->pos.y > (f32)a->ground || a->vel.y > 0.0f; }

f32 xz_distance(const actor_t* a, const actor_t* b) {
  f32 dx = a->pos.x - b->pos.x, dz = a->pos.z - b->pos.z;
  return sqrtf(dx * dx + dz * dz);
}

f32 clampf(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }

hero_t* live_hero(entity_handle_t h) {
  actor_t* a = entity_from_handle(h);
  return a && a->kind == ENTITY_HERO ? (hero_t*)a : nullptr;
}

// Starts a hold when the linked hero is in reach. If the hero is merely not grabbable the intent
// is kept and tried again next tick; a height difference or a hero busy with a grab of its own
// drops it.
void grab_start(enemy_t* e) {
  actor_t* a = &e->actor;
  if (!a->grab_intent || a->untouchable || above_ground(a)) return;
  if (e->state != ENEMY_IDLE && e->state != ENEMY_WALK && e->state != ENEMY_RUN) return;
  hero_t* h = live_hero(a->related);
  if (!h || xz_distance(a, &h->actor) >= e->grab_range) return;
  if (h->actor.pos.y != a->pos.y) {
    a->grab_intent = 0;
  } else if (h->actor.grabbable) {
    a->related = actor_entity(&h->actor);
    enemy_set_state(e, ENEMY_GRAB);
    // Hands the hero this enemy's attack as an incoming hit.
    h->actor.hit_in = a->attack;
  } else if (h->state == HERO_STATE_GRAB) {
    a->grab_intent = 0;
  }
}

// Moves the position directly and then picks a state. Later checks override earlier ones, so with
// several buttons pressed the jump wins over the backflip and the backflip over an attack.
void idle_walk(enemy_t* e) {
  actor_t* a = &e->actor;
  f32 w = e->walk_speed;
  if (!e->flying && a->pos.y > (f32)a->ground) {
    enemy_set_state(e, ENEMY_FALL);
    return;
  }
  if (held(e, PLAYER_ACTION_DOWN)) a->pos.z += w * 0.5f;
  else if (held(e, PLAYER_ACTION_UP)) a->pos.z -= w * 0.5f;
  // On the ball the sideways pad is reversed, and the early return rules out attacks, jumps and
  // backflips.
  if (e->riding) {
    enemy_set_state(e, ENEMY_WALK);
    if (held(e, PLAYER_ACTION_RIGHT)) a->pos.x -= w;
    if (held(e, PLAYER_ACTION_LEFT)) a->pos.x += w;
    return;
  }
  if (held(e, PLAYER_ACTION_RIGHT)) a->pos.x += w;
  else if (held(e, PLAYER_ACTION_LEFT)) a->pos.x -= w;
  bool any = held(e, PLAYER_ACTION_RIGHT) || held(e, PLAYER_ACTION_LEFT) || held(e, PLAYER_ACTION_UP) ||
             held(e, PLAYER_ACTION_DOWN);
  if (any) {
    enemy_set_state(e, ENEMY_WALK);
    if (e->controls.double_tap == 1 || e->controls.double_tap == 2) enemy_set_state(e, ENEMY_RUN);
  } else {
    enemy_set_state(e, ENEMY_IDLE);
  }
  // The first match wins: a carried load is thrown before any attack is considered, and the plain
  // attack is what remains.
  if (pressed(e, PLAYER_ACTION_X)) {
    if (e->carried) {
      enemy_set_state(e, ENEMY_THROW);
    } else if (e->rising_attack_on_up && pressed(e, PLAYER_ACTION_UP)) {
      a->vel.y = 1.35f * e->jump_speed;
      a->vel.x = a->facing ? -3.0f * w : 3.0f * w;
      enemy_set_state(e, ENEMY_RISING_ATTACK);
    } else if (pressed(e, PLAYER_PRESSED_LEFT_SHOULDER)) {
      enemy_set_state(e, ENEMY_ATTACK_2);
    } else if (pressed(e, PLAYER_PRESSED_RIGHT_SHOULDER)) {
      enemy_set_state(e, ENEMY_QUICKCOMBO);
    } else if (pressed(e, PLAYER_PRESSED_RIGHT_STICK)) {
      enemy_set_state(e, ENEMY_COMBO_4);
    } else if (pressed(e, PLAYER_PRESSED_LEFT_STICK)) {
      enemy_set_state(e, ENEMY_TELEGRAPH);
    } else {
      enemy_set_state(e, ENEMY_ATTACK_1);
    }
  }
  if (pressed(e, PLAYER_ACTION_B) && e->backflip_cooldown == 0) enemy_set_state(e, ENEMY_BACKFLIP);
  if (pressed(e, PLAYER_ACTION_A)) {
    a->vel.y = e->jump_speed;
    if (held(e, PLAYER_ACTION_RIGHT)) a->vel.x = 0.5f * w;
    else if (held(e, PLAYER_ACTION_LEFT)) a->vel.x = -0.5f * w;
    enemy_set_state(e, ENEMY_JUMP);
  }
}

void run(enemy_t* e) {
  actor_t* a = &e->actor;
  f32 w = e->walk_speed;
  if (a->pos.y > (f32)a->ground) {
    enemy_set_state(e, ENEMY_FALL);
    return;
  }
  if (held(e, PLAYER_ACTION_DOWN)) a->pos.z += w;
  if (held(e, PLAYER_ACTION_UP)) a->pos.z -= w;
  if (held(e, PLAYER_ACTION_RIGHT)) a->pos.x += 2.0f * w;
  else if (held(e, PLAYER_ACTION_LEFT)) a->pos.x -= 2.0f * w;
  // Letting go of the forward direction ends the run, but a kick or jump pressed on the same tick
  // still replaces the idle state.
  if ((a->facing && !held(e, PLAYER_ACTION_LEFT)) || (!a->facing && !held(e, PLAYER_ACTION_RIGHT))) {
    enemy_set_state(e, ENEMY_IDLE);
  }
  if (pressed(e, PLAYER_ACTION_X)) {
    a->vel.x += a->facing ? -12.0f : 12.0f;
    enemy_set_state(e, ENEMY_RUNNING_KICK);
  }
  if (pressed(e, PLAYER_ACTION_A)) {
    a->vel.y = e->jump_speed;
    if (held(e, PLAYER_ACTION_RIGHT)) a->vel.x = 2.0f * w;
    else if (held(e, PLAYER_ACTION_LEFT)) a->vel.x = -2.0f * w;
    enemy_set_state(e, ENEMY_JUMP);
  }
}

// Attack in the air: the down attack with down held (when the type has one), else the dive.
void air_attack(enemy_t* e, bool aim) {
  actor_t* a = &e->actor;
  if (!e->air_attacks || !pressed(e, PLAYER_ACTION_X)) return;
  // With down held there is never a dive: a type without a down attack does nothing.
  if (held(e, PLAYER_ACTION_DOWN)) {
    if (e->down_attack) {
      a->vel = vec3{0, 0, 0};
      enemy_set_state(e, ENEMY_DOWN_ATTACK);
    }
    return;
  }
  if (held(e, PLAYER_ACTION_LEFT)) a->facing = 1;
  else if (held(e, PLAYER_ACTION_RIGHT)) a->facing = 0;
  // A dive out of a fall is aimed here; jump() passes false and leaves the speed as it is.
  if (aim) enemy_aim_dive(e);
  enemy_set_state(e, ENEMY_DIVE_ATTACK);
}

void air_steer_x(enemy_t* e, f32 air) {
  f32 w = e->walk_speed;
  actor_t* a = &e->actor;
  if (held(e, PLAYER_ACTION_RIGHT)) a->vel.x += air;
  if (held(e, PLAYER_ACTION_LEFT)) a->vel.x -= air;
  a->vel.x = clampf(a->vel.x, -2.0f * w, 2.0f * w);
}

void jump(enemy_t* e, f32 air) {
  actor_t* a = &e->actor;
  f32 w = e->walk_speed;
  if (e->entering) return;
  // Holding the button lengthens the jump: 0.15 a tick for up to 30 ticks, 4.5 of extra upward
  // speed in all.
  if (held(e, PLAYER_ACTION_A) && e->state_frames < 30) a->vel.y += 0.15f;
  air_steer_x(e, air);
  if (held(e, PLAYER_ACTION_DOWN)) a->vel.z += air * 0.5f;
  if (held(e, PLAYER_ACTION_UP)) a->vel.z -= air * 0.5f;
  a->vel.z = clampf(a->vel.z, -w, w);
  air_attack(e, false);
}

void land(enemy_t* e) {
  actor_t* a = &e->actor;
  f32 w = e->walk_speed;
  if (pressed(e, PLAYER_ACTION_A)) {
    a->vel.y = e->jump_speed;
    if (held(e, PLAYER_ACTION_RIGHT)) a->vel.x = w;
    else if (held(e, PLAYER_ACTION_LEFT)) a->vel.x = -w;
    enemy_set_state(e, ENEMY_JUMP);
  }
  // "Away" means the pad points opposite to the facing, so only a backward press gives the
  // backflip.
  bool away = a->facing ? held(e, PLAYER_ACTION_RIGHT) : held(e, PLAYER_ACTION_LEFT);
  if (pressed(e, PLAYER_ACTION_B) && away) enemy_set_state(e, ENEMY_BACKFLIP);
}

void attack(enemy_t* e) {
  const actor_t* a = &e->actor;
  // Attacks are not interrupted; the press is stored as a buffered move, and a B press replaces
  // one stored for X.
  if (pressed(e, PLAYER_ACTION_X) && e->chains_attacks) e->controls.buffered_move = 9;
  if (pressed(e, PLAYER_ACTION_B)) {
    bool away = a->facing ? held(e, PLAYER_ACTION_RIGHT) : held(e, PLAYER_ACTION_LEFT);
    e->controls.buffered_move = away ? 13 : 10;
  }
}

// A thrown body strikes others only while its height is between 10 and 50. The 20-unit reach is
// measured in the floor plane, and the hit is queued in the other enemy's hit_in.
void thrown_body(enemy_t* e) {
  actor_t* a = &e->actor;
  if (!a->thrown || a->pos.y <= 10.0f || a->pos.y >= 50.0f) return;
  s_enemy_pool.walk([&](enemy_t* other) {
    if (other == e || other->state == ENEMY_KNOCKDOWN || other->actor.airborne) return;
    if (xz_distance(a, &other->actor) < 20.0f) other->actor.hit_in = a->attack;
  });
}

// Leaves the stun when there is no holder or the holder let go.
void stun_release(enemy_t* e) {
  // The holder's hits_related_only flag marks a hold still in force. A hit that makes an enemy
  // react clears its own flag, so striking an enemy holder frees its victim.
  actor_t* holder = entity_from_handle(e->actor.related);
  if (holder && holder->hits_related_only) return;
  enemy_set_state(e, ENEMY_IDLE);
}

void stun(enemy_t* e) {
  actor_t* a = &e->actor;
  if (pressed(e, PLAYER_ACTION_A) || pressed(e, PLAYER_ACTION_X)) {
    // A press adds 0.75 and the same tick takes 0.01 back, so from zero the sixth press reaches
    // 4.45 and the seventh 5.19, which breaks the hold.
    e->struggle += 0.75f;
    if (e->shake < e->struggle) e->shake = e->struggle;
    if (e->struggle >= 5.0f) {
      actor_t* holder = entity_from_handle(a->related);
      if (holder) {
        a->attack.contact = vec3{a->pos.x, a->pos.y + 25.0f, a->pos.z};
        // The anchor packs x in the low 32 bits and y in the high 32. Unless both are above zero,
        // the contact stays 25 units above the victim's position.
        u64 grab = anim_find_anchor((i32)holder->anim, holder->tick, "grab");
        i32 gx = (i32)(u32)grab, gy = (i32)(u32)(grab >> 32);
        if (gx > 0 && gy > 0) a->attack.contact = actor_screen_position(holder, gx, gy);
        // Breaking free strikes the holder with the victim's own attack.
        holder->hit_in = a->attack;
      }
      enemy_set_state(e, ENEMY_IDLE);
      e->struggle = 0.0f;
    }
    e->struggle -= 0.01f;
  }
  // Breaking free above may already have left the stun, and its new state must not be touched.
  if (e->state == ENEMY_STUN) stun_release(e);
}

void grab(enemy_t* e) {
  actor_t* a = &e->actor;
  actor_t* h = entity_from_handle(a->related);
  bool holding = h && !h->untouchable;
  if (holding) {
    // Renewed on each tick of the hold, so the victim's link keeps pointing at this enemy.
    h->related = actor_entity(a);
    // A thrower holds without a time limit until it presses X or the victim is lost; the others
    // let go after 300 ticks.
    if (e->throws_grabbed) {
      if (pressed(e, PLAYER_ACTION_X)) enemy_set_state(e, ENEMY_THROW);
      return;
    }
    if (e->hold_frames < 300) {
      e->hold_frames++;
      return;
    }
  }
  a->grab_intent = 0;
  enemy_set_state(e, ENEMY_IDLE);
}

}  // namespace

// The grab is tried first, so a hold that starts now is already handled as one by the switch
// below. A type's on_think may then take over the whole tick.
void enemy_handle_controls(enemy_t* e) {
  actor_t* a = &e->actor;
  f32 w = e->walk_speed;
  // Air control fades with speed: at walk speed 2 it is 0.1 at rest, 0.075 at speed 1 and zero at
  // 4, twice the walk speed. The zero check prevents a division by zero.
  f32 air = above_ground(a) && w != 0.0f ? 0.1f - fabsf(a->vel.x) * 0.1f / (2.0f * w) : 0.0f;
  grab_start(e);
  if (e->on_think) {
    u32 handled = e->on_think(e);
    // The callback may have removed the enemy, so this must come before its state is read.
    if (!enemy_resolves(e) || handled) return;
  }
  switch (e->state) {
    case ENEMY_IDLE:
    case ENEMY_WALK: idle_walk(e); break;
    case ENEMY_RUN: run(e); break;
    case ENEMY_JUMP: jump(e, air); break;
    case ENEMY_FALL:
      if (e->entering) break;
      air_steer_x(e, air);
      air_attack(e, true);
      break;
    case ENEMY_LAND: land(e); break;
    case ENEMY_ATTACK_1:
    case ENEMY_ATTACK_2:
    case ENEMY_QUICKCOMBO:
    case ENEMY_COMBO_4: attack(e); break;
    case ENEMY_COMBO_5:
    case ENEMY_RISING_ATTACK:
      // These two states steer by a fixed amount that does not fade with speed, under the same
      // limit of twice the walk speed.
      if (held(e, PLAYER_ACTION_RIGHT)) a->vel.x += 0.075f;
      if (held(e, PLAYER_ACTION_LEFT)) a->vel.x -= 0.075f;
      a->vel.x = clampf(a->vel.x, -2.0f * w, 2.0f * w);
      break;
    case ENEMY_KNOCKDOWN: thrown_body(e); break;
    case ENEMY_CHARGE:
      if (pressed(e, PLAYER_ACTION_A)) enemy_set_state(e, ENEMY_IDLE);
      else a->pos.x += a->facing ? -e->charge_speed : e->charge_speed;
      break;
    case ENEMY_STUN: stun(e); break;
    case ENEMY_GRAB: grab(e); break;
    case ENEMY_DEATH: enemy_controls_clear(&e->controls); break;
    case ENEMY_FLY: {
      f32 f = e->fly_speed;
      if (held(e, PLAYER_ACTION_DOWN)) a->pos.z += f * 0.5f;
      if (held(e, PLAYER_ACTION_UP)) a->pos.z -= f * 0.5f;
      if (held(e, PLAYER_ACTION_RIGHT)) a->pos.x += f;
      if (held(e, PLAYER_ACTION_LEFT)) a->pos.x -= f;
      break;
    }
    default: break;
  }
}

// Sets the speed for a dive at the nearest suitable hero ahead, or straight down the diagonal when
// there is none.
void enemy_aim_dive(enemy_t* e) {
  actor_t* a = &e->actor;
  // Higher dives are faster: 15 up to height 100, 17.5 at 125 and 20 from 150.
  f32 s = math_remap_clamped(a->pos.y, 100.0f, 150.0f, 15.0f, 20.0f);
  const hero_t* best = nullptr;
  f32 best_dx = 0.0f;
  s_hero_pool.walk([&](hero_t* h) {
    const actor_t* ha = &h->actor;
    if (!ha->alive || ha->untouchable || (const void*)ha == (const void*)a) return;
    // Candidates must be within 20 units in depth, on the side the enemy faces and more than 50
    // units away along x.
    if (fabsf(ha->pos.z - a->pos.z) > 20.0f) return;
    if (a->facing ? ha->pos.x > a->pos.x : ha->pos.x < a->pos.x) return;
    f32 dx = fabsf(ha->pos.x - a->pos.x);
    if (dx <= 50.0f) return;
    if (!best || dx < best_dx) {
      best = h;
      best_dx = dx;
    }
  });
  if (best && best_dx < 200.0f) {
    const actor_t* ha = &best->actor;
    // Aims 30 units short of the hero, on the enemy's side: from x 300 towards a hero at 200, the
    // target is 230.
    vec3 aim{a->pos.x > ha->pos.x ? ha->pos.x + 30.0f : ha->pos.x - 30.0f, ha->pos.y, ha->pos.z};
    vec3 d{aim.x - a->pos.x, aim.y - a->pos.y, aim.z - a->pos.z};
    f32 len = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 0.0f) d = vec3{d.x / len, d.y / len, d.z / len};
    // Forces a descent even when the hero is level or higher. It comes after the scaling to unit
    // length, so a flat dive ends up slightly faster than `s`.
    if (d.y > -0.5f) d.y = -0.5f;
    a->vel = vec3{d.x * s, d.y * s, d.z * s};
    return;
  }
  a->vel = vec3{(a->facing ? -0.577f : 0.577f) * s, -0.577f * s, 0.0f};
}
