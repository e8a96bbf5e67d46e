// Enemies entering and leaving the stage: the checked spawn request, the
// activation when the enemy's encounter starts, scripted action sequences
// and the removal.
#include <math.h>

#include "actors/entity.h"
#include "enemies/enemies.h"
#include "props/props.h"
#include "state/game_state.h"
#include "level/level.h"

namespace {

// Turns a spawn request into a live enemy, runs its scripted entrance and removes it again. The
// request is copied and corrected, a handle is allocated and put on the world list, the record is
// reset, and the type set-up runs before a prop or the starting state is applied. Enemies of the
// current encounter, or of encounter -1, start activated; others wait for enemy_activate. Scripted
// actions steer through the enemy's own controls and states, and action_index is shared with
// enemy_set_state, which withholds targetable until the script is finished.
const char* const k_carry_list[ENEMY_CARRY_KINDS] = {
    "crate_00", "exploding_barrel", "time_device_crystal", "crate_01", "crate_02",  "crate_green_00",
    "crate_green_01", "crate_green_02", "planter", "prize", "pumpkin", "tires",
};

// The request with every value held to what it may mean; false when it must be refused.
bool spawn_checked(const enemy_spawn_t* in, enemy_spawn_t* s) {
  *s = *in;
  // Types 23 to 25 lie inside the table, but enemy_init_type sets nothing up for them, so a spawn
  // would leave a record without animations or a state.
  if (s->type >= ENEMY_TYPE_COUNT || (s->type >= 23 && s->type <= 25)) {
    LOG_WARN(g_log_enemies, "spawn refused: enemy type %u has no set-up here", s->type);
    return false;
  }
  // 0 means nothing carried and the list is indexed from 1, so the kind count itself is still a
  // legal value.
  if (s->carrying > ENEMY_CARRY_KINDS) {
    LOG_WARN(g_log_enemies, "spawn: carry index %u is not in the carry list; nothing carried", s->carrying);
    s->carrying = 0;
  }
  if (s->riding_ball > 1) {
    LOG_WARN(g_log_enemies, "spawn: riding value %u means no ball", s->riding_ball);
    s->riding_ball = 0;
  }
  if (s->spawn_state >= ENEMY_STATE_COUNT) {
    LOG_WARN(g_log_enemies, "spawn: state %u is no enemy state; idle instead", s->spawn_state);
    s->spawn_state = ENEMY_IDLE;
  }
  if (s->activation_state >= ENEMY_STATE_COUNT) {
    LOG_WARN(g_log_enemies, "spawn: activation state %u is no enemy state; idle instead", s->activation_state);
    s->activation_state = ENEMY_IDLE;
  }
  if (s->action_count > ENEMY_ACTIONS) {
    LOG_WARN(g_log_enemies, "spawn: %u actions held to %u", s->action_count, (u32)ENEMY_ACTIONS);
    s->action_count = ENEMY_ACTIONS;
  }
  // Runs after the count has been clamped, so the index is measured against the final count. An
  // index equal to the count means the sequence is finished: count 3 with index 5 becomes 3, and
  // no action runs.
  if (s->action_index > s->action_count) {
    LOG_WARN(g_log_enemies, "spawn: action index %u held to the count %u", s->action_index, s->action_count);
    s->action_index = s->action_count;
  }
  return true;
}

// An enemy at ground height but still moving up counts as airborne, which is how a jump is
// recognised on its first tick.
bool on_ground(const actor_t* a) { return a->pos.y <= (f32)a->ground && a->vel.y <= 0.0f; }

// Only sets directions and clears none; the walk and run actions take "no direction held" as
// arrival. Larger z is down and larger x is right. With x 195 and target 200 the gap of 5 is
// inside the 10 tolerance, so neither side is held.
void hold_towards(enemy_t* e, const vec3& target) {
  actor_t* a = &e->actor;
  if (fabsf(target.z - a->pos.z) >= a->depth_radius) {
    e->controls.held[target.z > a->pos.z ? PLAYER_ACTION_DOWN : PLAYER_ACTION_UP] = 1;
  }
  if (fabsf(target.x - a->pos.x) > 10.0f) {
    e->controls.held[target.x > a->pos.x ? PLAYER_ACTION_RIGHT : PLAYER_ACTION_LEFT] = 1;
  }
}

// The rider stands on the ball's top, over the middle of its collider; the
// ball enters its ridden mode with the enemy as its rider.
void ride_ball(enemy_t* e, prop_t* ball) {
  // The search starts from corner 0 and not from zero, so corners with negative coordinates still
  // give the right extremes.
  i32 top = ball->surface[0].height, near_z = ball->surface[0].z, far_z = ball->surface[0].z;
  for (const prop_point_t& corner : ball->surface) {
    if (corner.height > top) top = corner.height;
    if (corner.z < near_z) near_z = corner.z;
    if (corner.z > far_z) far_z = corner.z;
  }
  e->actor.pos.y = (f32)top;
  ball->actor.pos.z += floorf((f32)(far_z - near_z) * 0.5f);
  ball->special_kind = PROP_SPECIAL_BALL_RIDE;
  ball->actor.related = enemy_entity(e);
}

}  // namespace

// True only while the pool maps the record's handle back to this same address. Callers use it
// after anything that may have destroyed the enemy; null gives false.
bool enemy_resolves(const enemy_t* e) {
  return e && s_enemy_pool.lookup(e->actor.handle) == e;
}

i32 enemies_current_encounter() { return encounter_current(); }

// Returns 0 when the request is refused or the world list has no room. The order of the steps
// matters: type set-up reads fields filled before it, and props and states depend on the set-up.
entity_handle_t enemy_spawn(const enemy_spawn_t* request) {
  enemy_spawn_t s;
  if (!spawn_checked(request, &s)) return 0;
  // Tested before entity_alloc, so a refusal leaves no allocated enemy outside the world list.
  if (!world_entities_has_room()) return 0;
  entity_handle_t handle = entity_alloc(ENTITY_ENEMY);
  world_entities_append(handle);
  enemy_t* e = (enemy_t*)entity_from_handle(handle);
  enemy_reset_record(e);
  actor_t* a = &e->actor;
  a->pos = s.position;
  a->vel = s.velocity;
  e->controls.device = PLAYER_DEVICE_COMPUTER;
  e->controls.input_active = 1;
  a->alive = 1;
  e->encounter = s.encounter;
  // Encounter -1 belongs to no particular encounter and counts as current whichever one is
  // running.
  bool current = e->encounter == enemies_current_encounter() || e->encounter == -1;
  e->in_play = e->activated = current;
  e->activation_state = s.activation_state;
  e->entry_velocity = s.entry_velocity;
  a->spawn_on_top = s.spawn_on_top;
  a->facing = s.facing;
  for (u32 i = 0; i < ENEMY_ACTIONS; i++) e->actions[i] = s.actions[i];
  e->action_count = s.action_count;
  e->action_index = s.action_index;
  e->action_spare = s.action_spare;
  // Encounter and action fields must be in place by now: the set-up can enter a first state, and
  // enemy_set_state reads both to decide targetable.
  enemy_init_type(e, s.type);
  if (e->encounter == -1) e->entering = e->entering_from_outside = 0;
  enemy_boarding_spawn(e);
  if (s.carrying) {
    const char* type = k_carry_list[s.carrying - 1];
    // Uses the actor's position, not the request's, because the set-up may have moved the enemy,
    // as type 12 does. If no prop can be spawned the enemy simply starts empty-handed.
    entity_handle_t prop = prop_try_spawn(2, 1, type, a->pos, 0);
    actor_t* p = entity_from_handle(prop);
    if (p) {
      e->carried = prop;
      e->carry_timer = 240;
      ((prop_t*)p)->thrown = 1;  // the enemy-carried flag: it ignores hits in the air and takes its landing hit
      p->attack = prop_type_named(type)->attack;
    }
  } else if (s.riding_ball) {
    entity_handle_t ball = prop_try_spawn(2, 1, "ball", a->pos, 0);
    actor_t* p = entity_from_handle(ball);
    if (p) {
      e->riding = ball;
      ride_ball(e, (prop_t*)p);
      p->attack = prop_type_named("ball")->attack;
    }
  }
  // An idle enemy placed above height 0 starts falling instead. Flying types are exempt and keep
  // the requested state in the air.
  if (s.spawn_state != ENEMY_IDLE || s.position.y <= 0.0f || e->flying) {
    // The set-up may already have entered this state with empty hands. Clearing it stops
    // enemy_set_state from returning early, so the carry animation gets chosen.
    if (e->carried) e->state = ENEMY_STATE_NONE;
    enemy_set_state(e, s.spawn_state);
    // A random start keeps a group of idle enemies out of step. It goes into next_tick because
    // enemy_update_state copies that over tick.
    if (s.spawn_state == ENEMY_IDLE && a->anim_length > 0) a->next_tick = (u32)game_rand() % a->anim_length;
  } else {
    enemy_set_state(e, ENEMY_FALL);
  }
  // Freezes the warp on its first frame until the wait action releases it. It has to follow
  // enemy_set_state, which clears anim_hold.
  if (e->action_count >= 1 && e->actions[0].kind == ENEMY_ACTION_WAIT && s.spawn_state == ENEMY_SPAWN_WARP) {
    a->anim_hold = 1;
  }
  // Comes last so that an enemy arriving through the air is marked as entering even when encounter
  // -1 cleared the flags above.
  if (s.velocity.y > 0.0f || s.position.y > 0.0f) e->entering = e->entering_from_outside = 1;
  return handle;
}

void enemy_activate(enemy_t* e) {
  if (e->activated || !waves_enabled()) return;
  enemy_boarding_activate(e);
  e->activated = 1;
  enemy_set_state(e, e->activation_state);
  // A jump or flip entrance stays out of play with control withheld; enemy_set_state gives both
  // back at the first state change on the ground.
  if (e->activation_state != ENEMY_JUMP && e->activation_state != ENEMY_SPAWN_FLIP) {
    e->entering = 0;
    e->in_play = 1;
  } else {
    e->actor.vel = e->entry_velocity;
    e->entering = e->entering_from_outside = 1;
    e->in_play = 0;
    // Set after the state change above, which would clear it at once for an enemy standing on the
    // ground.
    e->actor.no_control = 1;
  }
  e->controls.input_active = 1;
}

// Runs at most one action per call and does nothing outside the enemy's encounter or once the
// index reaches the count.
void enemy_run_action_sequence(enemy_t* e) {
  if (e->encounter != enemies_current_encounter()) return;
  if (e->action_index >= e->action_count || e->action_index >= ENEMY_ACTIONS) return;
  actor_t* a = &e->actor;
  enemy_action_t* act = &e->actions[e->action_index];
  auto advance = [&] {
    e->action_index++;
    act->frames = 0;
  };
  auto count = [&] { act->frames++; };
  switch (act->kind) {
    case ENEMY_ACTION_WAIT:
      // Time in the air counts towards the wait, but the action ends only on the ground. With
      // wait_frames 60, sixty calls count and the next one advances.
      if (on_ground(a) && act->frames >= act->wait_frames) {
        a->anim_hold = 0;
        advance();
      } else {
        count();
      }
      break;
    case ENEMY_ACTION_WALK_TO:
    case ENEMY_ACTION_RUN_TO: {
      if (!on_ground(a)) {
        count();
        break;
      }
      hold_towards(e, act->target);
      // The run state is entered once per action; later calls only keep the directions held.
      if (act->kind == ENEMY_ACTION_RUN_TO && !act->started) {
        act->started = 1;
        a->facing = a->pos.x > act->target.x;
        enemy_set_state(e, ENEMY_RUN);
      }
      const u8* h = e->controls.held;
      if (!h[PLAYER_ACTION_RIGHT] && !h[PLAYER_ACTION_LEFT] && !h[PLAYER_ACTION_UP] && !h[PLAYER_ACTION_DOWN]) {
        advance();
      } else {
        count();
      }
      break;
    }
    case ENEMY_ACTION_JUMP:
      if (!act->started) {
        // The button is pressed on each call until the enemy has left the ground; then the
        // scripted velocity replaces the jump's own. The action ends when the landing state is
        // seen.
        e->controls.pressed[PLAYER_ACTION_A] = 1;
        if (!on_ground(a)) {
          a->vel = act->jump_velocity;
          act->started = 1;
        }
      } else if (e->state == ENEMY_LAND) {
        advance();
      } else {
        count();
      }
      break;
    case ENEMY_ACTION_SUMMON:
    case ENEMY_ACTION_TAUNT: {
      u32 st = act->kind == ENEMY_ACTION_SUMMON ? ENEMY_SUMMON : ENEMY_TAUNT;
      if (!act->started) {
        enemy_set_state(e, st);
        act->started = 1;
        // The first call enters the state, later calls wait while it lasts, and any other state
        // counts as the end of the action.
        count();
      } else if (e->state == st) {
        count();
      } else {
        if (st == ENEMY_TAUNT) e->intro_done = 1;
        advance();
      }
      break;
    }
    // The record is released here, so nothing after this may touch the enemy or its action.
    case ENEMY_ACTION_LEAVE: enemy_destroy(e); break;
    default: count(); break;
  }
}

void enemy_destroy(enemy_t* e) {
  // Makes a second destroy of the same enemy harmless to the list and the pool.
  if (!enemy_resolves(e)) return;
  // The handle is derived from the record, so it is taken off the world list before the slot is
  // freed.
  handle_list_remove(&s_world_entities, enemy_entity(e));
  s_enemy_pool.free(e);
}

entity_handle_t enemy_try_spawn(const enemy_spawn_t* s) {
  if (s_enemy_pool.full()) {
    LOG_WARN(g_log_enemies, "enemy pool full: spawn of type %u refused", s ? s->type : 0u);
    return 0;
  }
  return enemy_spawn(s);
}
