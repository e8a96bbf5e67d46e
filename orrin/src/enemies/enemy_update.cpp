// The enemies' per-tick loop: the target and grab-turn hand-out, the AI
// step, physics, spacing after hits, holes and the crowd, the carried load,
// the timers, the state handler and the visual state; and the shared
// steering routines the type behaviours call.
#include <math.h>

#include <algorithm>

#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_blinkor.h"
#include "bosses/boss_brannoc.h"
#include "bosses/boss_murla.h"
#include "bosses/boss_clukka.h"
#include "bosses/boss_green.h"
#include "bosses/boss_quessa.h"
#include "bosses/boss_ossvek.h"
#include "bosses/boss_portals.h"
#include "bosses/boss_wattlor.h"
#include "draw/draw_calls.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_events.h"
#include "level/level_ids.h"
#include "math/math_routines.h"
#include "props/props.h"
#include "state/achievements.h"
#include "state/game_state.h"
#include "state/rewind.h"

namespace {

// Enemies act by pressing buttons: the AI step fills e->controls, the control and state handlers
// turn them into states and velocity, and the later steps move the body and settle where it
// stands. Targets come first in a tick, since steering, facing and spacing all read the hero or
// partner stored in actor.related. Several steps can destroy the enemy, so the caller checks a
// bool result or enemy_resolves before it uses the pointer again. The post-update then turns
// pending hit values into live ones and moves the animation and frame counters on.
const i32 HOLE_LEVEL = -270;

// A rising actor counts as airborne even while its feet are still at ground height, so the first
// tick of a jump gets air drag and not the stronger ground friction.
bool above_ground(const actor_t* a) { return a->pos.y > (f32)a->ground || a->vel.y > 0.0f; }
f32 clampf(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }
f32 view_clamp_x(f32 x) {
  f32 c = floorf(camera_x()), w = camera_half_play_width();
  return clampf(x, c - w, c + w);
}
f32 xz_distance(f32 ax, f32 az, f32 bx, f32 bz) {
  f32 dx = ax - bx, dz = az - bz;
  return sqrtf(dx * dx + dz * dz);
}
u32 slot_of(u32 pool_handle) { return pool_handle & 0xFFFF; }

hero_t* live_hero(entity_handle_t h) {
  actor_t* a = entity_from_handle(h);
  return a && a->kind == ENTITY_HERO ? (hero_t*)a : nullptr;
}

void hold(enemy_t* e, u32 action) { e->controls.held[action] = 1; }

// Holds the directions of the path's first step towards `to`; the path check's result.
i32 path_steer(enemy_t* e, vec3 to, bool steer) {
  i32 dc = 0, dr = 0;
  i32 result = nav_path_step(e->actor.pos.x, e->actor.pos.z, to.x, to.z, &dc, &dr);
  // Directions are pressed on result 1 alone. Callers treat 2 as a reason to steer to the view
  // centre, and enemy_choose_destination answers 0 with another spot. A step of dc 1 and dr -1
  // holds right and up together, a diagonal.
  if (result == 1 && steer) {
    if (dc == 1) hold(e, PLAYER_ACTION_RIGHT);
    if (dc == -1) hold(e, PLAYER_ACTION_LEFT);
    if (dr == 1) hold(e, PLAYER_ACTION_DOWN);
    if (dr == -1) hold(e, PLAYER_ACTION_UP);
  }
  return result;
}

// ---- target hand-out ---------------------------------------------------------------

struct hero_group_t {
  u32 hero;
  // Parallel to sides: attackers[i] was given sides[i], and entries at or past count are zero.
  u32 attackers[2];
  u32 sides[2];
  u32 count;
};

// Scratch for one hand-out, refilled from index 0 each time. Entries past that run's n are stale,
// and a pair already used up has enemy and hero set to 0.
enemy_target_entry_t s_entries[ENEMY_TARGET_ENTRIES];

// Used both to count heroes and to build the pairs, so the number of places matches the heroes
// that really have entries.
bool takes_targets(const hero_t* h) { return h->actor.alive && !h->actor.untouchable; }

void grab_turns(const hero_group_t& g) {
  enemy_t* first = s_enemy_pool.lookup(g.attackers[0]);
  // A lone attacker of type 8 gets the intent on one hand-out in ten and keeps it through later
  // ones here; a lone attacker of another type loses it.
  if (g.count == 1) {
    if (!first) return;
    if (first->actor.type == 8) {
      if (game_rand() % 10 == 0) first->actor.grab_intent = 1;
    } else {
      first->actor.grab_intent = 0;
    }
    return;
  }
  if (game_rand() % 10 != 0) return;
  enemy_t* second = s_enemy_pool.lookup(g.attackers[1]);
  hero_t* h = s_hero_pool.lookup(g.hero);
  if (!first || !second || !h || !h->actor.grabbable) return;
  if (first->state == ENEMY_GRAB || second->state == ENEMY_GRAB) return;
  // Side 0 is the hero's left and side 1 the right, and the grab goes to the attacker on the side
  // away from the camera centre. With the camera at 500 and the hero at 300, outer is 0, so the
  // left attacker grabs.
  u32 outer = camera_x() > h->actor.pos.x ? 0u : 1u;
  enemy_t* grabber = g.sides[0] == outer ? first : second;
  enemy_t* other = grabber == first ? second : first;
  // Leaving here, before either intent is written, keeps both attackers' earlier intents as they
  // were.
  if (grabber->actor.type != 0 && grabber->actor.type != 8) return;
  other->actor.grab_intent = 0;
  grabber->actor.grab_intent = 1;
  if (grabber->actor.type == 0) enemy_set_state(grabber, ENEMY_RUN);
}

// ---- the per-enemy steps -----------------------------------------------------------

void physics(enemy_t* e) {
  actor_t* a = &e->actor;
  // Hit stop and ice skip drag and gravity as well as the move, so the velocity is kept whole and
  // the motion resumes where it stopped.
  if (a->hit_stop != 0 || e->frozen) return;
  // The move uses the velocity from before this tick's drag. A ground speed of 10 moves the enemy
  // 10, then 7.5, then 5.625; in the air it would be 10, then 9.8.
  a->pos.x += a->vel.x;
  a->pos.y += a->vel.y;
  a->pos.z += a->vel.z;
  if (a->pos.y < (f32)a->ground) a->pos.y = (f32)a->ground;
  // A dive falling faster than 5 per tick loses 3% a tick and gets no gravity; once it has slowed
  // to 5 it falls under the ordinary rule below. Running kicks and flight keep their velocity
  // unchanged.
  if (e->state == ENEMY_DIVE_ATTACK && a->vel.y < -5.0f) {
    a->vel = vec3{a->vel.x * 0.97f, a->vel.y * 0.97f, a->vel.z * 0.97f};
  } else if (e->state != ENEMY_RUNNING_KICK && e->state != ENEMY_FLY && !e->flying) {
    f32 f = above_ground(a) ? 0.98f : 0.75f;
    a->vel = vec3{a->vel.x * f, a->vel.y * f, a->vel.z * f};
    a->vel.y -= s_game.gravity;
  }
}

// Draws the enemy and its related actor towards places 40 apart in x and level in z, for the
// number of ticks that enemies_post_update took from the pending hit. Stunned enemies and bosses
// drop the pull at once.
void spacing(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->state == ENEMY_STUN || e->is_boss) e->pull_frames = 0;
  if (e->pull_frames <= 0) return;
  e->pull_frames--;
  actor_t* r = entity_from_handle(a->related);
  if (!r) return;
  // Depth counts double, so a gap of 30 in z alone already measures 60; anything beyond that ends
  // the pull.
  f32 dx = a->pos.x - r->pos.x, dz = 2.0f * (a->pos.z - r->pos.z);
  if (sqrtf(dx * dx + dz * dz) > 60.0f) {
    e->pull_frames = 0;
    return;
  }
  f32 k = e->pull_rate;
  // The midpoint and the side are taken before either position changes, since both actors must
  // close in on the same point. With x at 100 and 110 and a rate of 0.5, the midpoint is 105 and
  // the enemy's goal 85, so it moves to 92.5 while the other moves to 117.5.
  f32 m = (a->pos.x + r->pos.x) * 0.5f, n = (a->pos.z + r->pos.z) * 0.5f;
  bool right_of_m = a->pos.x >= m;
  a->pos.x = (right_of_m ? m + 20.0f : m - 20.0f) * k + a->pos.x * (1.0f - k);
  a->pos.z = a->pos.z * (1.0f - k) + n * k;
  // A prop stays where it is, and only the enemy shifts.
  if (r->kind != ENTITY_PROP) {
    r->pos.x = (right_of_m ? m - 20.0f : m + 20.0f) * k + r->pos.x * (1.0f - k);
    r->pos.z = r->pos.z * (1.0f - k) + n * k;
  }
}

// Prop colliders and holes; false when the enemy fell out of the world and is gone.
bool collide(enemy_t* e) {
  actor_t* a = &e->actor;
  f32 out[4];
  e->blocked_by_prop = actor_collide_props_into(a, out) != 0;
  // While the ground is at hole level the prop result is not copied in, because it would overwrite
  // that level and end the fall. The landing height is only ever raised here.
  if (a->ground != HOLE_LEVEL) {
    a->ground = (i32)out[0];
    a->surface_prop = (u32)out[1];
    a->on_prop = out[2] != 0.0f;
    if (out[3] > a->landing_height) a->landing_height = out[3];
  }
  a->on_top = 0;
  // Physics stops a fall at the ground height, which over a hole is -270, so the test must include
  // equality for a falling enemy to be removed.
  if (a->pos.y <= (f32)HOLE_LEVEL) {
    if (s_game.brawler_level == level_id_from_name("BRAWLER_LEVEL_CEMETERY") && a->thrown) {
      achievement_add_command("cemetery_pit_drop");
    }
    enemy_destroy(e);
    return false;
  }
  // Below 0 the enemy is committed to the hole and keeps falling. At 0 or above it can still get
  // clear, and then the ground goes back to 0. A hole opens only under a ground of exactly 0, so
  // an enemy standing on something higher does not drop through.
  if (a->ground == HOLE_LEVEL) {
    if (a->pos.y < 0.0f) {
      actor_check_holes(a, 2, 0);
      a->on_top = 1;
    } else if (!actor_check_holes(a, 0, 1)) {
      a->ground = 0;
    }
  } else if (a->ground == 0 && actor_check_holes(a, 0, 1)) {
    a->ground = HOLE_LEVEL;
    a->on_prop = 1;
  }
  return true;
}

void crowd(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->state == ENEMY_STUN || e->fragile || a->untouchable || a->airborne || e->state == ENEMY_CHARGE) return;
  // An enemy in the middle of an action sequence is not pushed, so its scripted moves keep their
  // course.
  if (e->action_index < e->action_count) return;
  u32 count = s_world_entities.count;
  for (u32 i = 0; i < count; i++) {
    // A handle names its pool in its low word: only the enemies' need looking up.
    const entity_handle_t h = s_world_entities.handles[i];
    if ((u32)h != ENTITY_ENEMY) continue;
    actor_t* o = entity_from_handle(h);
    if (!o || o == a || o->kind != ENTITY_ENEMY) continue;
    // The distance first: most enemies stand further off, and their place
    // lies on one line of the record where the flags below take three more.
    // A square of 100 or more has a root of 10 or more: the root is taken
    // only for the near ones.
    const f32 dx = a->pos.x - o->pos.x, dz = a->pos.z - o->pos.z, square = dx * dx + dz * dz;
    if (square >= 100.0f) continue;
    const f32 d = sqrtf(square);
    if (d >= 10.0f) continue;
    const enemy_t* other = (const enemy_t*)o;
    if (other->state == ENEMY_STUN || other->fragile || o->untouchable || o->airborne) continue;
    // The push points away from the neighbour, turned by 10 degrees, and makes the distance up to
    // 10: at a distance of 6 the enemy moves 4. Two enemies on the same spot give an angle of 0
    // before the turn, so they still part.
    f32 angle = atan2f(a->pos.z - o->pos.z, a->pos.x - o->pos.x) + 10.0f * 3.14159265f / 180.0f;
    a->pos.x += cosf(angle) * (10.0f - d);
    a->pos.z += sinf(angle) * (10.0f - d);
    // The old destination is dropped for the new place, or the steering would walk the enemy
    // straight back into its neighbour.
    e->destination = a->pos;
  }
}

// The ridden ball and the carried load; false when the enemy rode off and is gone.
bool loads(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->riding) {
    actor_t* ball = entity_from_handle(e->riding);
    f32 cx = camera_x();
    // A nonzero facing means left. With the camera at 1000, a left-facing rider is gone once its x
    // is below 640, a right-facing one once it is above 1360.
    bool off = a->facing ? a->pos.x < cx - 360.0f : a->pos.x > cx + 360.0f;
    // The ball is released and the link cleared before the destroy, while the enemy's record can
    // still be used.
    if (off && ball && prop_ball_ridden((prop_t*)ball)) {
      prop_ball_release((prop_t*)ball, 0.0f);
      e->riding = 0;
      enemy_destroy(e);
      return false;
    }
  }
  if (a->pos.y > 2000.0f && a->vel.y > 0.0f) {
    enemy_destroy(e);
    return false;
  }
  if (e->carried) {
    actor_t* p = entity_from_handle(e->carried);
    // The load can vanish while it is carried; its handle then finds nothing, and the enemy goes
    // back to idle with empty hands.
    if (!p) {
      e->carried = 0;
      enemy_set_state(e, ENEMY_IDLE);
    } else {
      actor_hold_position(a, p, 1);
      p->pos.z = a->pos.z + 2.0f;
    }
  }
  return true;
}

// Runs after the AI step, so a cooldown of 1 set by the AI reads 0 on the next tick. Enemies held
// by a super do not get here, and their cooldowns wait.
void timers(enemy_t* e) {
  for (i32& c : e->cooldown) {
    if (c > 0) c--;
  }
  if (e->backflip_cooldown > 0) e->backflip_cooldown--;
}

// The football grell's whole AI: run on in the facing direction.
void football_step(enemy_t* e) { e->controls.held[e->actor.facing ? PLAYER_ACTION_LEFT : PLAYER_ACTION_RIGHT] = 1; }

// The AI step of the enemy's type; types without one built yet press nothing.
void update_one(enemy_t* e) {
  actor_t* a = &e->actor;
  // A super holds undefeated bosses and heavy enemies, and super_freeze holds everyone. Held
  // enemies skip AI, motion, timers and state, but still get their visuals.
  bool held_by_super = s_game.super_active && ((e->is_boss && !e->defeated) || e->heavy || s_game.super_freeze);
  if (held_by_super) {
    // The final boss raises her super shield while the freeze holds, unless she is stunned.
    if (a->alive && a->type == BOSS_QUESSA && e->is_boss && boss_invulnerable(e)) boss_robo_quessa_freeze_step(e);
    enemy_update_visuals(e);
    return;
  }
  if (!a->alive) return;
  enemy_update_ai(e);
  if (!enemy_resolves(e)) return;
  enemy_handle_controls(e);
  if (!enemy_resolves(e)) return;
  physics(e);
  spacing(e);
  enemy_wall_bounce(e);
  // Collision follows the moves by physics, spacing and wall bounce, so the ground and hole tests
  // use the place those steps left the enemy in.
  if (!collide(e)) return;
  crowd(e);
  if (!loads(e)) return;
  timers(e);
  enemy_update_state(e);
  if (!enemy_resolves(e)) return;
  actor_run_frame_events(a);  // the animation's event tags (the general's fireball leaves his hand on one)
  if (!enemy_resolves(e)) return;
  boss_portal_mask_update(e);
  enemy_update_visuals(e);
}

// The AI step of the enemy's type.
void type_ai_step(enemy_t* e) {
  // The controls were cleared just before this call, so a type without a case stands with no
  // input.
  switch (e->actor.type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: grell_patroller_update(e); break;
    case 5: grell_bigfist_update(e); break;
    case 6: grell_blade_update(e); break;
    case 7: grell_clown_update(e); break;
    case 8:
    case 9:
    case 10: grell_mega_update(e); break;
    case 11: football_step(e); break;
    case 12: grell_time_update(e); break;
    case 13: thrennik_update(e); break;
    case 14: boss_brannoc_update(e); break;
    case 15:
    case 16:
    case 17: boss_ossvek_update(e); break;
    case 18: boss_blinkor_update(e); break;
    case 19: boss_murla_update(e); break;
    case 21: boss_clukka_update(e); break;
    case 22: boss_wattlor_update(e); break;
    case BOSS_GREEN: boss_green_update(e); break;
    case BOSS_QUESSA: boss_robo_quessa_update(e); break;
    default: break;
  }
}

}  // namespace

// The combo ring, the device and the input_active flag are left alone; the ring must outlive a
// tick, or two taps on different ticks could not make a double tap.
void enemy_controls_clear(enemy_controls_t* c) {
  c->buffered_move = 0;
  c->double_tap = 0;
  for (u32 i = 0; i < 8; i++) c->held[i] = c->pressed[i] = 0;
  c->pressed[PLAYER_PRESSED_LEFT_SHOULDER] = c->pressed[PLAYER_PRESSED_RIGHT_SHOULDER] = 0;
  c->pressed[PLAYER_PRESSED_LEFT_STICK] = c->pressed[PLAYER_PRESSED_RIGHT_STICK] = 0;
  c->pause_pressed = 0;
}

i32 enemy_target_compare(const enemy_target_entry_t* a, const enemy_target_entry_t* b) {
  if (!a || !b) return 0;
  return a->distance < b->distance ? -1 : a->distance > b->distance ? 1 : 0;
}

// Every 30 frames, each targetable enemy is paired with both sides of each eligible hero, and the
// pairs are taken nearest first. A hero has two places, so with one hero and three enemies there
// are six pairs, two enemies are served and the third is left without a target.
void enemies_assign_targets() {
  if (!waves_enabled() || s_game.cutscene_active || s_game.frame % 30 != 0) return;
  u32 n = 0, heroes = 0, enemies = 0;
  s_hero_pool.walk([&](hero_t* h) { heroes += takes_targets(h); });
  s_enemy_pool.walk([&](enemy_t* e) { enemies += e->targetable != 0; });
  // With no eligible hero or enemy the function leaves early, and the targets of the last hand-out
  // stay in place.
  if (heroes < 1 || enemies < 1) return;
  s_hero_pool.walk([&](hero_t* h) {
    if (!takes_targets(h)) return;
    s_enemy_pool.walk([&](enemy_t* e) {
      if (!e->targetable) return;
      for (u32 side = 0; side < 2 && n < ENEMY_TARGET_ENTRIES; side++) {
        f32 px = h->actor.pos.x + (side ? e->attack_distance : -e->attack_distance);
        s_entries[n] = enemy_target_entry_t{e->actor.handle, h->actor.handle, side,
                                            xz_distance(e->actor.pos.x, e->actor.pos.z, px, h->actor.pos.z), n};
        n++;
      }
    });
  });
  // std::sort does not keep equal elements in order, so the entry's own index breaks ties and the
  // same positions give the same hand-out.
  std::sort(s_entries, s_entries + n, [](const enemy_target_entry_t& x, const enemy_target_entry_t& y) {
    const i32 c = enemy_target_compare(&x, &y);
    return c != 0 ? c < 0 : x.order < y.order;
  });
  hero_group_t groups[HERO_POOL_CAPACITY] = {};
  u32 group_count = 0;
  bool received[ENEMY_POOL_CAPACITY] = {};
  u32 places = 2 * heroes, left = enemies;
  for (u32 i = 0; i < n && places > 0 && left > 0; i++) {
    // A copy, because the loop below zeroes this very entry (j starts at i) while it still
    // compares against the chosen enemy, hero and side.
    enemy_target_entry_t t = s_entries[i];
    if (!t.enemy || !t.hero) continue;
    enemy_t* e = s_enemy_pool.lookup(t.enemy);
    hero_t* h = s_hero_pool.lookup(t.hero);
    if (!e || !h) continue;
    e->actor.related = actor_entity(&h->actor);
    e->target_side = (i32)t.side;
    received[slot_of(t.enemy) % ENEMY_POOL_CAPACITY] = true;
    u32 g = 0;
    while (g < group_count && groups[g].hero != t.hero) g++;
    if (g == group_count && group_count < HERO_POOL_CAPACITY) groups[group_count++].hero = t.hero;
    if (g < group_count && groups[g].count < 2) {
      groups[g].attackers[groups[g].count] = t.enemy;
      groups[g].sides[groups[g].count] = t.side;
      groups[g].count++;
    }
    // Removes the other pairs of this enemy and those of the other enemies for this place, so
    // neither can be given out twice.
    for (u32 j = i; j < n; j++) {
      enemy_target_entry_t& u = s_entries[j];
      if (u.enemy == t.enemy || (u.hero == t.hero && u.side == t.side)) u.enemy = u.hero = 0;
    }
    places--;
    left--;
  }
  s_enemy_pool.walk([&](enemy_t* e) {
    if (received[slot_of(e->actor.handle) % ENEMY_POOL_CAPACITY]) return;
    e->actor.grab_intent = 0;
    u32 s = e->state;
    // Stunned, grabbing and throwing enemies keep their link, since it names the other party of a
    // hold still going on. The rest lose it and fall back on roaming or finding a hero themselves.
    if (s != ENEMY_STUN && s != ENEMY_GRAB && s != ENEMY_GRAB_HOLD && s != ENEMY_THROW) e->actor.related = 0;
  });
  for (u32 g = 0; g < group_count; g++) grab_turns(groups[g]);
}

void enemies_update() {
  enemies_assign_targets();
  grell_football_draw_warning();
  // Targets and the football warning are handled even on a tick in which the world does not step;
  // a rewind runs the enemies regardless of the step count.
  if (s_game.world_steps == 0 && !s_rewinding) return;
  s_enemy_pool.walk([](enemy_t* e) { update_one(e); });
}

void enemies_post_update() {
  s_enemy_pool.walk([](enemy_t* e) {
    actor_t* a = &e->actor;
    if (!a->alive) return;
    // Hit stop and spacing wait as pending values until this pass, then start together.
    if (a->pending) {
      e->pull_frames = (i32)a->pending_spacing;
      a->hit_stop = a->pending_hit_stop;
      a->pending = 0;
      a->pending_hit_stop = a->pending_spacing = 0;
      a->pending_combo_time = 0;
    }
    if (!a->reverse_anim) {
      actor_advance_frame(a);
    } else if (a->hit_stop > 0) {
      a->hit_stop--;
    } else {
      // Whole steps come out and the fraction carries over. At a speed of 2.5 there are two steps:
      // the loop runs the state handler for one, the other is left to next_tick below, and 0.5
      // remains.
      a->anim_accum += a->anim_speed;
      u32 steps = (u32)a->anim_accum;
      a->anim_accum -= (f32)steps;
      for (u32 i = 1; i < steps && !s_game.super_freeze && enemy_resolves(e); i++) {
        a->next_tick = a->tick - 1;
        enemy_update_state(e);
      }
      if (!enemy_resolves(e)) return;
      a->next_tick = a->tick - 1;
    }
    if (!enemy_resolves(e)) return;
    e->state_frames++;
    if (a->type == BOSS_QUESSA && e->is_boss) quessa_phase_frames(e)++;
    e->age++;
    if (e->input_repeat > 0) e->input_repeat--;
    if (e->health <= 0.0f) e->dead_frames++;
  });
}

void enemy_update_ai(enemy_t* e) {
  enemy_controls_t* c = &e->controls;
  if (!c->input_active) return;
  if (c->device == PLAYER_DEVICE_COMPUTER) {
    // Until its encounter is the current one the enemy gets no AI, and the tick that activates it
    // brings no AI step either.
    if (!e->in_play) {
      i32 current = enemies_current_encounter();
      if (e->encounter == current || (current == -1 && e->encounter == -1)) enemy_activate(e);
    } else if (s_game.cutscene_active) {
      // The controls keep what the previous tick left in them.
    } else if (e->input_repeat == 0) {
      // Cleared first, since the type steps only add presses. During a transition the controls
      // therefore stay empty.
      enemy_controls_clear(c);
      if (!s_game.transition_active) type_ai_step(e);
      if (!enemy_resolves(e)) return;
    } else {
      *c = e->prev_controls;
    }
  }
  // The flag must come from this tick's presses, so a value left or copied in from an earlier tick
  // is dropped first.
  c->double_tap = 0;
  if (c->pressed[PLAYER_ACTION_RIGHT]) input_combo_push(&c->combo_ring, &c->double_tap, INPUT_COMBO_RIGHT);
  if (c->pressed[PLAYER_ACTION_LEFT]) input_combo_push(&c->combo_ring, &c->double_tap, INPUT_COMBO_LEFT);
}

void enemy_update_visuals(enemy_t* e) {
  actor_t* a = &e->actor;
  a->reverse_anim = 0;
  hero_t* target = live_hero(a->related);
  const u8* h = e->controls.held;
  if (e->state == ENEMY_KNOCKDOWN) {
    // A knocked-down enemy faces against its flight: moving right, it looks left.
    a->facing = a->vel.x > 0.0f;
  } else if (e->riding) {
    actor_t* ball = entity_from_handle(e->riding);
    if (ball && prop_ball_ridden((prop_t*)ball)) a->reverse_anim = 1;
  } else if (!target) {
    u32 s = e->state;
    if (s != ENEMY_DIVE_ATTACK && s != ENEMY_RUNNING_KICK && s != ENEMY_BLOCK && s != ENEMY_BLOCK_IDLE &&
        s != ENEMY_BLOCK_HIT) {
      if (h[PLAYER_ACTION_RIGHT]) a->facing = 0;
      if (h[PLAYER_ACTION_LEFT]) a->facing = 1;
    }
  } else if (e->state == ENEMY_WALK) {
    // A walking enemy keeps its eyes on the target, so walking away plays the animation backwards.
    // With the target at 100 and the enemy at 200 it faces left, and holding right sets
    // reverse_anim, which enemies_post_update reads.
    a->facing = target->actor.pos.x <= a->pos.x;
    if ((a->facing && h[PLAYER_ACTION_RIGHT]) || (!a->facing && h[PLAYER_ACTION_LEFT])) a->reverse_anim = 1;
  }
  if (e->health <= 0.0f && e->dead_frames < 20) {
    a->material = 13;
    // Alpha falls from 255 at dead frame 0 to 0 at frame 19. The death state comes after this and
    // wins, giving opaque white.
    u32 alpha = (u32)math_remap_clamped((f32)e->dead_frames, 0.0f, 19.0f, 255.0f, 0.0f);
    a->colour = 0x00C0C0C0u | alpha << 24;
  }
  if (e->state == ENEMY_DEATH) {
    a->material = 1;
    a->colour = 0xFFFFFFFF;
  }
  if (a->flash_timer) {
    a->flash_timer--;
    // The last tick of the timer writes zero alpha, which switches the flash off; ice comes later
    // and overrides it.
    a->flash_colour = a->flash_timer ? 0xFFFFFFFFu : 0x00FFFFFFu;
  }
  if (e->frozen) {
    enemy_draw_ice(e);
    a->flash_colour = 0xFFFFFFFF;
  }
  if (a->spawn_on_top) {
    // The first tick outside the jump clears the flag for good, and a later jump sorts normally.
    if (e->state == ENEMY_JUMP) a->depth = ACTOR_DEPTH_ON_TOP;
    else a->spawn_on_top = 0;
  }
  enemy_boarding_visuals(e);
}

void enemy_draw_ice(enemy_t* e) {
  const actor_t* a = &e->actor;
  i32 ice = anim_find("fx_frozen_ice");
  const sprite_t* sprite = anim_get_sprite(ice, 0);
  if (!sprite) return;
  i32 ox, oy;
  actor_anim_origin(ice, &ox, &oy);
  i32 depth = a->depth - 1;
  // Clamped before the narrowing to 16 bits, or a depth of 0 would become -1 and wrap to 65535.
  u16 d = depth < 0 ? 0 : depth > 0xFFFF ? 0xFFFF : (u16)depth;
  draw_sprite(a->queue, sprite, 1, d, a->pos.x, a->pos.z - a->pos.y, (f32)ox, (f32)oy, 0.0f, 1.0f, 1.0f, 0, 0,
              0xFFFFFFFF);
}

void enemy_approach_target(enemy_t* e) {
  actor_t* a = &e->actor;
  const actor_t* carried = entity_from_handle(e->carried);
  if (carried && carried->kind == ENTITY_PROP && ((const prop_t*)carried)->behavior == PROP_BEHAVIOUR_TIME_CRYSTAL) {
    // The time device's crystal is thrown as soon as it is inside the view.
    const f32 c = floorf(camera_x()), w = camera_half_play_width();
    if (carried->pos.x > c - w && carried->pos.x < c + w) {
      e->controls.pressed[PLAYER_ACTION_X] = 1;
      return;
    }
  }
  hero_t* h = live_hero(a->related);
  if (!h) {
    h = hero_find_nearest(a);
    if (!h) return;
    a->related = actor_entity(&h->actor);
  }
  if (e->state != ENEMY_IDLE && e->state != ENEMY_WALK) return;
  f32 offset = carried && carried->kind == ENTITY_PROP ? (f32)((const prop_t*)carried)->throw_distance : 170.0f;
  const vec3& hp = h->actor.pos;
  // The enemy throws from the side it is already on. With the hero at 300, the enemy at 500 and an
  // offset of 170, the goal is 470, or the view edge if that is nearer.
  f32 goal_x = view_clamp_x(a->pos.x <= hp.x ? hp.x - offset : hp.x + offset);
  f32 gx = fabsf(goal_x - a->pos.x), gz = fabsf(hp.z - a->pos.z);
  bool in_position = gz <= a->depth_radius && gx < 15.0f;
  bool timed_out = false;
  // Counts down to a throw from wherever the enemy stands. Zero means no limit: the test fires
  // only on the tick that takes the timer from 1 to 0.
  if (e->carry_timer > 0) timed_out = --e->carry_timer == 0;
  if (in_position || timed_out) {
    a->facing = hp.x < a->pos.x;
    hold(e, a->facing ? PLAYER_ACTION_LEFT : PLAYER_ACTION_RIGHT);
    e->controls.pressed[PLAYER_ACTION_X] = 1;
    return;
  }
  if (goal_x == 0.0f && hp.z == 0.0f) return;
  if (gz >= a->depth_radius) hold(e, hp.z > a->pos.z ? PLAYER_ACTION_DOWN : PLAYER_ACTION_UP);
  if (gx > 10.0f) hold(e, goal_x > a->pos.x ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
}

void enemy_choose_destination(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->health <= 0.0f || s_game.cutscene_active) return;
  if (e->cooldown[ENEMY_COOLDOWN_ROAM] == 0) {
    e->cooldown[ENEMY_COOLDOWN_ROAM] = (i32)(game_randf() * 120.0f);
    hero_t* h = hero_find_nearest(a);
    if (h) {
      const vec3& hp = h->actor.pos;
      f32 lo, hi;
      ground_height_at(hp.x, &lo, &hi);
      // The goal lies in the half of the ground the hero is not in. For a band from 0 to 100, a
      // hero at z 30 gives 85 and one at 70 gives 15.
      f32 mid = lo + (hi - lo) * 0.5f, band = (hi - lo) * 0.35f;
      e->destination = vec3{view_clamp_x(hp.x + game_randf() * 300.0f - 150.0f), 0.0f,
                            hp.z <= mid ? mid + band : mid - band};
      // Only tests the route; the keys for it are pressed at the end of the function, on every
      // tick, while the destination is chosen anew only when the cooldown runs out.
      i32 result = path_steer(e, e->destination, false);
      if (result == 2) {
        enemy_steer_to_view_centre(e);
      } else if (result == 0) {
        f32 x = view_clamp_x(hp.x + 150.0f);
        ground_height_at(x, &lo, &hi);
        e->destination = vec3{x, 0.0f, clampf(hp.z + game_randf() * 100.0f - 50.0f, lo, hi)};
      }
    }
  }
  const vec3& d = e->destination;
  // A destination of all zeros means none; enemy_calm sets it that way.
  if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) return;
  if (path_steer(e, d, true) == 2) enemy_steer_to_view_centre(e);
}

// Returns the farthest hero only on a tick that picks a new destination, and null on the ticks
// between, so null does not mean there are no heroes.
hero_t* enemy_choose_destination_far(enemy_t* e) {
  actor_t* a = &e->actor;
  if (e->health <= 0.0f || s_game.cutscene_active) return nullptr;
  if (e->cooldown[ENEMY_COOLDOWN_ROAM] != 0) return nullptr;
  e->cooldown[ENEMY_COOLDOWN_ROAM] = (i32)(game_randf() * 60.0f);
  hero_t* far = nullptr;
  f32 far_d = 0.0f;
  u32 count = s_world_entities.count;
  for (u32 i = 0; i < count; i++) {
    actor_t* o = entity_from_handle(s_world_entities.handles[i]);
    if (!o || o == a || o->kind != ENTITY_HERO) continue;
    f32 d = xz_distance(a->pos.x, a->pos.z, o->pos.x, o->pos.z);
    if (!far || d > far_d) far = (hero_t*)o, far_d = d;
  }
  if (!far) return nullptr;
  const vec3& hp = far->actor.pos;
  // The goal is on the hero's side nearer the camera centre: with the camera at 500 and the hero
  // at 600 it is 360, before the clamp to the view.
  e->destination = vec3{view_clamp_x(camera_x() <= hp.x ? hp.x - 240.0f : hp.x + 240.0f), a->pos.y, hp.z};
  if (path_steer(e, e->destination, false) == 2) enemy_steer_to_view_centre(e);
  return far;
}

void enemy_steer_to_view_centre(enemy_t* e) {
  actor_t* a = &e->actor;
  f32 gx = camera_x(), lo, hi;
  ground_height_at(gx, &lo, &hi);
  f32 gz = lo + (hi - lo) * 0.5f;
  // The tolerances follow the walk speed, so the enemy does not step back and forth across the
  // centre. The entering flags clear once both axes are within them.
  bool z_far = fabsf(gz - a->pos.z) > e->walk_speed * 0.5f;
  bool x_far = fabsf(gx - a->pos.x) > e->walk_speed;
  if (z_far) hold(e, gz > a->pos.z ? PLAYER_ACTION_DOWN : PLAYER_ACTION_UP);
  if (x_far) hold(e, gx > a->pos.x ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT);
  if (!z_far && !x_far) e->entering = e->entering_from_outside = 0;
}

hero_t* enemy_find_attacking_hero(const enemy_t* e, f32 reach) {
  const actor_t* a = &e->actor;
  hero_t* best = nullptr;
  f32 best_dx = 0.0f;
  s_hero_pool.walk([&](hero_t* h) {
    switch (h->state) {
      case 8: case 10: case 11: case 12: case 13: case 15: case 16: case 31: case 32: break;
      default: return;
    }
    f32 dx = fabsf(h->actor.pos.x - a->pos.x);
    // The down attack reaches 25 further: a reach of 60 counts it up to 85.
    f32 r = h->state == HERO_STATE_DOWN_ATTACK ? reach + 25.0f : reach;
    if (dx >= r || fabsf(h->actor.pos.z - a->pos.z) > a->depth_radius) return;
    // The hero must face this enemy; of those that do, the nearest in x is returned.
    bool towards = h->actor.facing ? a->pos.x <= h->actor.pos.x : a->pos.x > h->actor.pos.x;
    if (!towards) return;
    if (!best || dx < best_dx) best = h, best_dx = dx;
  });
  return best;
}

void enemy_link_partner(enemy_t* e, u32 type) {
  if (e->partner) return;
  s_enemy_pool.walk([&](enemy_t* o) {
    // The partner test is repeated inside because the walk goes on after a match; the first living
    // enemy of the type is kept.
    if (!e->partner && o->actor.alive && o->actor.type == type) e->partner = o->actor.handle;
  });
}

void enemy_calm(enemy_t* e) {
  e->destination = vec3{0, 0, 0};
  enemy_controls_clear(&e->controls);
  if (e->state == ENEMY_WALK || e->state == ENEMY_RUN) {
    // A queued state is dropped first, so it cannot follow the idle. States other than walk and
    // run are left to finish.
    e->has_queued_state = 0;
    enemy_set_state(e, ENEMY_IDLE);
  }
}
