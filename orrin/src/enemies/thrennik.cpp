// The bird warrior (thrennik), a winged foot soldier. On the ground it
// slashes like a patroller; attacked, or after a while on its own, it takes
// to the air for five to ten seconds, roams beside the farthest hero and fans
// three feathers at it, or dives straight down on the hero it targets, and
// lands with a ground impact.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "enemies/enemies.h"
#include "enemies/grell_common.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "level/navigation.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

// Drives a foot soldier that alternates between the ground and timed flight. Each tick the update
// picks one course (pressing A in a stun, running a sequence, taking off, wandering, roaming or
// closing on a hero) and, unless it returns early, ends in grell_tail. The think and
// animation-frame hooks end the flight and release the feathers, while the attack setup keeps
// flying, walk_speed and the take-off timer in step with e->state. The cooldown slots named here
// and e->flying are the shared state, and e->home carries the aim from roam to the throw.
enum : u32 {
  TYPE_THRENNIK = 13,
  TIMER_ROAM = 1,      // the steering routines' roaming timer
  TIMER_FAN = 2,       // ticks until the next feather fan
  TIMER_TAKE_OFF = 6,  // ticks until it may take off
  TIMER_FLIGHT = 7,    // ticks of flight left
};
const f32 WALK_SPEED = 1.25f;
const f32 FLY_SPEED = 2.5f;
const f32 FEATHER_SPEED = 6.0f;
const f32 FEATHER_SPREAD = 8.0f;  // degrees between the fan's feathers
const f32 DEGREES = 57.295776f;
const f32 RADIANS = 0.017453292f;

const grell_anim_name_t k_anims[] = {
    {ENEMY_IDLE, "thrennik_idle"},           {ENEMY_WALK, "thrennik_walk"},
    {ENEMY_JUMP, "thrennik_jump"},           {ENEMY_FALL, "thrennik_fall"},
    {ENEMY_LAND, "thrennik_land"},           {ENEMY_ATTACK_1, "thrennik_slash"},
    {ENEMY_DOWN_ATTACK, "thrennik_smash"},   {ENEMY_DOWN_LANDING, "thrennik_land"},
    {ENEMY_FAN, "thrennik_fan"},             {ENEMY_KNOCKDOWN, "thrennik_knockdown"},
    {ENEMY_RECOVER, "thrennik_recover"},     {ENEMY_HIT_LOW, "thrennik_hit_low"},
    {ENEMY_HIT_HIGH, "thrennik_hit_high"},   {ENEMY_HIT_BACK, "thrennik_hit_back"},
    {ENEMY_STUN, "thrennik_stun"},           {ENEMY_DEATH, "thrennik_death"},
    {ENEMY_SPAWN_WARP, "thrennik_spawn_warp"}, {ENEMY_SPAWN_PERCH, "thrennik_spawn_perch"},
    {ENEMY_SPAWN_DANCE, "thrennik_spawn_dance"}, {ENEMY_FLY, "thrennik_fly"},
};

// Rows are positional and stop after nine values; the fields left off the end take their defaults.
// A state without a case, such as ENEMY_FLY, gets the default row.
grell_attack_row_t attack_row(u32 state) {
  switch (state) {
    case ENEMY_ATTACK_1:
    case ENEMY_COMBO_4: return {2.0f, 12, 11, 5, 2.0f, 0.0f, 0, 0, 1};
    case ENEMY_QUICKCOMBO: return {2.0f, 12, 13, 5, 2.0f, 0.0f, 0, 0, 1};
    case ENEMY_COMBO_5: return {2.0f, 6, 11, 5, 3.0f, 10.0f, 1, 0, 0};
    case ENEMY_DIVE_ATTACK: return {2.0f, 6, 11, 5, 3.0f, -3.0f, 0, 0, 1};
    case ENEMY_DOWN_ATTACK: return {4.0f, 12, 12, 5, 5.0f, 6.0f, 1, 0, 1};
    case ENEMY_FAN: return {2.0f, 12, 12, 5, 2.0f, 0.0f, 0, 0, 1};
    case ENEMY_KNOCKDOWN: return {2.0f, 12, 11, 6, 1.5f, 5.0f, 1, 0, 0};
    case ENEMY_STUN: return {2.0f, 0, 11, 1, 5.0f, 5.0f, 1, 0, 0};
    case ENEMY_GRAB: return {0.0f, 0, 0, 1, 0.0f, 0.0f, 0, 1, 0};
    case ENEMY_THROW: return {2.0f, 0, 0, 5, 3.0f, 10.0f, 1, 0, 0};
    default: return {2.0f, 12, 11, 5, 0.0f, 0.0f, 0, 0, 0};
  }
}

bool standing(const enemy_t* e) { return e->state == ENEMY_IDLE || e->state == ENEMY_WALK; }


// Another live bird warrior roams to within 20 px of this one's destination.
bool destination_crowded(const enemy_t* e) {
  bool crowded = false;
  s_enemy_pool.walk([&](enemy_t* o) {
    // Once a match is found the remaining visits return here, so a later, more distant bird cannot
    // overwrite the result.
    if (crowded || o == e || !o->actor.alive || o->actor.type != TYPE_THRENNIK) return;
    f32 dx = o->destination.x - e->destination.x, dz = o->destination.z - e->destination.z;
    crowded = sqrtf(dx * dx + dz * dz) <= 20.0f;
  });
  return crowded;
}

// How many other live enemies have `hero` as their related entity.
u32 others_on(const enemy_t* e, entity_handle_t hero) {
  u32 n = 0;
  s_enemy_pool.walk([&](enemy_t* o) { n += o != e && o->actor.alive && o->actor.related == hero; });
  return n;
}

// Picks a destination by the farthest hero, falls back to the ordinary choice when that spot is
// crowded or no hero is found, and starts a fan only once the bird has stopped moving.
void roam(enemy_t* e) {
  hero_t* far = enemy_choose_destination_far(e);
  if (destination_crowded(e)) {
    e->cooldown[TIMER_ROAM] = 0;
    enemy_choose_destination(e);
  } else if (!far) {
    enemy_choose_destination(e);
  } else if (!grell_moving(e) && e->cooldown[TIMER_FAN] == 0) {
    actor_t* a = &e->actor;
    // Counted from the decision to throw, so the 120 ticks include the fan animation itself.
    e->cooldown[TIMER_FAN] = 120;
    a->facing = a->pos.x > far->actor.pos.x;
    // The aim is fixed now and read when the feathers leave, so a hero who moves during the
    // wind-up is not tracked.
    e->home = far->actor.pos;
    enemy_set_state(e, ENEMY_FAN);
  }
}

// Steps 6 with a target hero; false when the step ends without the tail.
bool with_target(enemy_t* e, hero_t* h) {
  actor_t* a = &e->actor;
  entity_handle_t hero = actor_entity(&h->actor);
  // Enemies of other types count too. If three share a hero, each sees two others; the first to
  // get here lets go, and the remaining two then see one and stay.
  if (others_on(e, hero) >= 2) {
    a->related = 0;
    return false;
  }
  const vec3& hp = h->actor.pos;
  f32 goal_x = e->target_side == 0 ? hp.x - e->attack_distance : hp.x + e->attack_distance;
  // In flight the goal is the hero's own x instead of a spot attack_distance to one side, because
  // the dive goes straight down.
  if (a->grab_intent || e->flying) goal_x = hp.x;
  f32 gap_z = fabsf(hp.z - a->pos.z);
  f32 d = sqrtf((goal_x - a->pos.x) * (goal_x - a->pos.x) + (hp.z - a->pos.z) * (hp.z - a->pos.z));
  i32 dc = 0, dr = 0;
  if (nav_path_step(a->pos.x, a->pos.z, goal_x, hp.z, &dc, &dr) != 1) {
    a->related = 0;
    return false;
  }
  // Under a jumping hero, within 5 px of the goal, no direction is held, so the enemy does not
  // chase the jump.
  if (!(h->state == HERO_STATE_JUMP && d <= 5.0f)) {
    if (dr == -1) grell_hold(e, PLAYER_ACTION_UP);
    if (dr == 1) grell_hold(e, PLAYER_ACTION_DOWN);
    if (dc == -1) grell_hold(e, PLAYER_ACTION_LEFT);
    if (dc == 1) grell_hold(e, PLAYER_ACTION_RIGHT);
    // In the same navigation cell the path gives no direction, so the remaining depth gap is
    // closed directly until it is below depth_radius.
    if (dc == 0 && dr == 0 && gap_z >= a->depth_radius) {
      grell_hold(e, a->pos.z > hp.z ? PLAYER_ACTION_UP : PLAYER_ACTION_DOWN);
    }
  }
  if (grell_moving(e) || a->grab_intent) return true;
  if (e->flying) {
    // Above its hero: the dive, with no turn to wait for.
    enemy_set_state(e, ENEMY_DOWN_ATTACK);
    return true;
  }
  if (e->attack_delay > 0 || h->hold_timer > 0 || h->actor.untouchable) return true;
  bool held_hero = h->state == HERO_STATE_HELD;
  // A held hero can be attacked again from the 11th frame after a hit, any other from the 21st.
  if (h->frames_since_hit <= (held_hero ? 10 : 20)) return true;
  if (h->state == HERO_STATE_JUMP || (h->state >= 8 && h->state <= 12)) return true;
  u32 seconds = s_game.frame / 60;
  // The two sides take turns by the second: at frame 150, second 2, an enemy on side 0 may press X
  // and one on side 1 waits.
  if ((e->target_side == 0 && seconds % 2 == 0) || (e->target_side == 1 && seconds % 2 == 1)) {
    grell_press(e, PLAYER_ACTION_X);
  }
  return true;
}

}  // namespace

void thrennik_init(enemy_t* e) {
  e->actor.type = TYPE_THRENNIK;
  e->walk_speed = WALK_SPEED;
  e->fly_speed = FLY_SPEED;
  e->jump_speed = 10.0f;
  e->attack_distance = 40.0f;
  // The first take-off is allowed after 30 to 180 ticks, at random, so birds placed together do
  // not all rise at once.
  e->cooldown[TIMER_TAKE_OFF] = (i32)(game_randf() * 150.0f + 30.0f);
  e->health = e->max_health = enemy_max_health_for_type(TYPE_THRENNIK);
  e->on_think = thrennik_on_think;
  e->on_anim_frame = thrennik_on_anim_frame;
  // The animation table is filled before the first state is entered below.
  thrennik_set_anims(e);
  enemy_set_state(e, ENEMY_IDLE);
}

void thrennik_set_anims(enemy_t* e) {
  grell_set_anims(e, k_anims, sizeof k_anims / sizeof k_anims[0]);
}

// The order of the branches is the priority. A nearby attacker outranks the target, so while one
// is found the bird does not steer at its hero, even if it cannot take off yet.
void thrennik_update(enemy_t* e) {
  hero_t* target = grell_target_hero(e);
  hero_t* attacker = enemy_find_attacking_hero(e, 100.0f);
  if (e->state == ENEMY_STUN) {
    if (s_game.frame % 10 == 0) grell_press(e, PLAYER_ACTION_A);
  } else if (e->action_count > e->action_index) {
    enemy_run_action_sequence(e);
    return;
  } else if (attacker) {
    if (standing(e) && !e->flying && e->cooldown[TIMER_TAKE_OFF] == 0) thrennik_take_off(e);
  } else if (!target) {
    if (e->carried) {
      enemy_approach_target(e);
    } else if (standing(e) && e->cooldown[TIMER_TAKE_OFF] == 0) {
      thrennik_take_off(e);
    } else if (!e->flying) {
      enemy_choose_destination(e);
    } else {
      roam(e);
    }
  } else if (!with_target(e, target)) {
    // The hero was given up, so the tick ends here without grell_tail.
    return;
  }
  grell_tail(e);
}

// Enters the jump and queues ENEMY_FLY to follow it; flying is not set here but by
// thrennik_attack_setup for that state.
void thrennik_take_off(enemy_t* e) {
  enemy_set_state(e, ENEMY_JUMP);
  e->actor.vel.y = e->jump_speed;
  f32 r = game_randf();
  // A grab intent left set would make with_target return before it reaches the dive.
  e->actor.grab_intent = 0;
  e->queued_state = ENEMY_FLY;
  e->queued_velocity = vec3{0, 0, 0};
  e->has_queued_state = 1;
  // Gives 300 to 600 ticks of flight; a draw of 0.5 gives 7.5 * 60 = 450.
  e->cooldown[TIMER_FLIGHT] = (i32)((r * 5.0f + 5.0f) * 60.0f);
}

void thrennik_throw_feather(f32 x, f32 height, f32 depth, enemy_t* e) {
  const actor_t* a = &e->actor;
  const vec3& aim = e->home;
  // atan2f measures from the aim point, 25 above the hero's position, to the feather, and the
  // added 180 turns that round. From x 200, height 75, at a hero at x 100, y 0, it is 26.6 + 180 =
  // 206.6 degrees: left and down.
  f32 a_deg = atan2f(height - (aim.y + 25.0f), x - aim.x) * DEGREES + 180.0f;
  f32 b_deg = atan2f(depth - aim.z, x - aim.x) * DEGREES + 180.0f;
  for (f32 angle : {a_deg - FEATHER_SPREAD, a_deg, a_deg + FEATHER_SPREAD}) {
    // A feather whose prop type is missing (or finds no room) is skipped.
    actor_t* p = entity_from_handle(prop_try_spawn(a->queue, a->material, "thrennik_feather", vec3{x, height, depth}, 0));
    if (!p) continue;
    f32 rad = angle * RADIANS;
    // The depth speed is the same for all three feathers, since only the angle in x and height is
    // fanned.
    p->vel = vec3{FEATHER_SPEED * cosf(rad), FEATHER_SPEED * sinf(rad), FEATHER_SPEED * sinf(b_deg * RADIANS)};
    p->attack.knockback = vec3{3.0f, 0.0f, 0.0f};
    // Negating x makes this the heading mirrored: 206.6 degrees becomes 153.4.
    p->angle = atan2f(p->vel.y, -p->vel.x) * DEGREES + 180.0f;
  }
}

u32 thrennik_on_think(enemy_t* e) {
  // A flight that runs out during a fan is not cut short; the fall waits until the state is
  // ENEMY_FLY again.
  if (!e->flying || e->cooldown[TIMER_FLIGHT] != 0 || e->state != ENEMY_FLY) return 0;
  enemy_set_state(e, ENEMY_FALL);
  return 1;
}

u32 thrennik_on_anim_frame(enemy_t* e) {
  if (e->state != ENEMY_FAN) return 0;
  i32 t = anim_find_tag((i32)e->actor.anim, "fire");
  // Throws only on the tick tagged "fire"; an animation without the tag throws nothing.
  if (t < 0 || (u32)t != e->actor.tick) return 0;
  vec3 at;
  if (!grell_anchor_world(e, "fire", &at)) at = e->actor.pos;
  thrennik_throw_feather(at.x, at.y, at.z, e);
  return 0;
}

void thrennik_attack_setup(enemy_t* e) {
  actor_t* a = &e->actor;
  u32 s = e->state;
  if (s == ENEMY_FLY) {
    e->flying = 1;
    e->cooldown[TIMER_ROAM] = 0;
  } else if (s != ENEMY_FAN) {
    // ENEMY_FAN is left out above so that a fan thrown in the air keeps the bird flying; other
    // states, the dive included, end the flight.
    e->flying = 0;
    if (s == ENEMY_LAND || s == ENEMY_DOWN_LANDING) {
      fx_motion_spawn(4, a->pos);
      e->cooldown[TIMER_TAKE_OFF] = (i32)(game_randf() * 60.0f + 120.0f);
    }
  }
  if (s == ENEMY_DOWN_LANDING) {
    fx_depth_sprite_spawn(a->queue, &a->pos, "impact_ground", 600, 60, a->facing);
    sound_play(sound_find("sfx_thrennik_attack_land"), nullptr);
  }
  // Must come after flying is settled above, or the speed would be that of the previous state.
  e->walk_speed = e->flying ? FLY_SPEED : WALK_SPEED;
  grell_fill_attack(e, attack_row(s));
}
