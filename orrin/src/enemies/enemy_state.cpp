// The enemy state machine: the one state change with its entry effects and
// derived flags, the animation of a state (with the carry animations), the
// per-type attack set-up, the attack chain, and the per-tick state handler
// with the knockdown flight.
#include <string.h>

#include "actors/combat.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_brannoc.h"
#include "bosses/boss_murla.h"
#include "bosses/boss_clukka.h"
#include "bosses/boss_green.h"
#include "bosses/boss_quessa.h"
#include "bosses/boss_ossvek.h"
#include "bosses/boss_wattlor.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "props/props.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

// Drives an enemy through its states. enemy_set_state is the single entry to a state: it runs the
// entry effects, picks the animation, rebuilds the attack record and derives the flags other code
// reads. enemy_update_state then advances the clock each tick and hands over to the state's
// handler, which usually ends by setting another state. Handlers and callbacks may destroy the
// enemy, so it is resolved again before its sprite is touched.
enum : u32 { FX_SPRITE_LIMIT = 2000 };

// The carry animations, by carrying type: idle, walk, jump, fall, land, throw.
struct carry_row_t {
  u32 type;
  const char* names[6];
};
// Rows are matched by type, not by position. A type without a row keeps its ordinary animations
// while carrying.
const carry_row_t k_carry[] = {
    {0, {"grell_patroller_carry_idle", "grell_patroller_carry_walk", "grell_patroller_carry_jump",
         "grell_patroller_carry_fall", "grell_patroller_carry_land", "grell_patroller_carry_throw"}},
    {2, {"grell_patroller_red_carry_idle", "grell_patroller_red_carry_walk", "grell_patroller_red_carry_jump",
         "grell_patroller_red_carry_fall", "grell_patroller_red_carry_land", "grell_patroller_red_carry_throw"}},
    {3, {"grell_patroller_blue_carry_idle", "grell_patroller_blue_carry_walk", "grell_patroller_blue_carry_jump",
         "grell_patroller_blue_carry_fall", "grell_patroller_blue_carry_land", "grell_patroller_blue_carry_throw"}},
    {4, {"grell_patroller_punk_carry_idle", "grell_patroller_punk_carry_walk", "grell_patroller_punk_carry_jump",
         "grell_patroller_punk_carry_fall", "grell_patroller_punk_carry_land", "grell_patroller_punk_carry_throw"}},
    {7, {"grell_clown_carry_idle", "grell_clown_carry_walk", "grell_clown_carry_jump", "grell_clown_carry_fall",
         "grell_clown_carry_land", "grell_clown_carry_throw"}},
};

// The returned column indexes the names of a carry row, so both must keep the same order; -1 marks
// a state without a carry animation.
i32 carry_column(u32 state) {
  switch (state) {
    case ENEMY_IDLE: return 0;
    case ENEMY_WALK: return 1;
    case ENEMY_JUMP: return 2;
    case ENEMY_FALL: return 3;
    case ENEMY_LAND: return 4;
    case ENEMY_THROW: return 5;
    default: return -1;
  }
}


i32 anim_of(const enemy_t* e) { return (i32)e->actor.anim; }
u32 anim_length(const enemy_t* e) { return e->actor.anim_length; }
// The clock runs from 0 to length - 1, so reaching the length means the last tick has been shown.
// A zero-length animation is at its end immediately.
bool at_end(const enemy_t* e) { return e->actor.tick >= e->actor.anim_length; }

// A tag's first tick; 0 when the animation lacks it.
u32 tag_tick(const enemy_t* e, const char* name) {
  i32 t = anim_find_tag(anim_of(e), name);
  return t < 0 ? 0u : (u32)t;
}

// Where the animation's second-to-last frame starts; 0 without one.
u32 second_to_last_frame(const enemy_t* e) {
  // Frames are counted by asking for start ticks until one is negative. With starts 0, 4 and 8 the
  // count is 3 and the result is 4.
  i32 count = 0;
  while (count < 0xFFFF && anim_get_frame_start(anim_of(e), count) >= 0) count++;
  i32 start = count >= 2 ? anim_get_frame_start(anim_of(e), count - 2) : 0;
  return start < 0 ? 0u : (u32)start;
}

// Holds the clock on the last tick instead of wrapping. The tick is unsigned, so a step below zero
// is caught by the signed view and becomes 0.
void clamp_clock(enemy_t* e) {
  u32 len = anim_length(e);
  if ((i32)e->actor.tick < 0) e->actor.tick = 0;
  if (len == 0) e->actor.tick = 0;
  else if (e->actor.tick > len - 1) e->actor.tick = len - 1;
}

// Wraps at both ends: with length 20, tick 20 becomes 0 and a step below 0 becomes 19, which lets
// a loop run backwards.
void loop_clock(enemy_t* e) {
  u32 len = anim_length(e);
  if (len == 0) e->actor.tick = 0;
  else if ((i32)e->actor.tick < 0) e->actor.tick = len - 1;
  else if (e->actor.tick >= len) e->actor.tick = 0;
}

// At the end of the animation: the next state, then the controls at once.
void once(enemy_t* e, u32 next) {
  if (!at_end(e)) return;
  enemy_set_state(e, next);
  // The controls are read in the same tick, so an input can replace the next state without an idle
  // frame in between.
  enemy_handle_controls(e);
}

void landing_check(enemy_t* e) {
  // Velocity is cleared before the state change because enemy_set_state derives airborne partly
  // from upward speed.
  if (e->actor.pos.y <= (f32)e->actor.ground) {
    e->actor.vel = vec3{0, 0, 0};
    enemy_set_state(e, ENEMY_LAND);
  }
}

void face_related(enemy_t* e) {
  const actor_t* r = entity_from_handle(e->actor.related);
  if (r) e->actor.facing = r->pos.x <= e->actor.pos.x;
}

void sprite_refresh(enemy_t* e) { e->actor.sprite = anim_get_sprite(anim_of(e), e->actor.tick); }

void play(const char* name) { sound_play_by_name(name, nullptr); }

void update_dive(enemy_t* e) {
  u32 t = tag_tick(e, "fall");
  // Up to the "fall" tag the enemy hangs still as a wind-up. Without the tag the limit is 0 and
  // the dive starts at once.
  if (e->actor.tick < t) {
    e->actor.vel = vec3{0, 0, 0};
  } else {
    // Aims only while the enemy is not yet dropping faster than 1 per tick, so a dive under way
    // keeps its course.
    if (e->actor.vel.y > -1.0f) enemy_aim_dive(e);
    // The last two frames repeat for as long as the drop lasts.
    if (at_end(e)) e->actor.tick = second_to_last_frame(e);
  }
  landing_check(e);
}

void update_down_attack(enemy_t* e) {
  actor_t* a = &e->actor;
  u32 t = tag_tick(e, "fall");
  if (a->tick < t) {
    a->vel = vec3{0, 0, 0};
    // Leaving here also skips the ground test, so the wind-up cannot end in a landing.
    return;
  }
  if (at_end(e)) a->tick = t;
  if (a->vel.y > -1.0f) a->vel.y = -10.0f;
  if (a->pos.y <= (f32)a->ground) {
    // The hit must go out before the state change, because enemy_set_state rebuilds the attack
    // record it uses.
    combat_hit_area(a->pos, &a->attack, 55.0f, 0);
    if (fx_sprite_count() < FX_SPRITE_LIMIT) fx_sprite_spawn_once("fx_hit_ground", a->pos, 2, 1, 59500, 1.0f);
    a->vel = vec3{0, 0, 0};
    enemy_set_state(e, ENEMY_DOWN_LANDING);
  }
}

void update_running_kick(enemy_t* e) {
  actor_t* a = &e->actor;
  if (at_end(e)) a->tick = second_to_last_frame(e);
  // Friction pauses during hit stop, so a connecting kick keeps its speed. From 5.0 the slide
  // takes 16 ticks to fall below 1.0, where it ends.
  if (a->hit_stop == 0) a->vel.x *= 0.9f;
  if (a->vel.x > -1.0f && a->vel.x < 1.0f) {
    a->vel.x = 0.0f;
    enemy_set_state(e, ENEMY_IDLE);
  }
}

void update_grab_hold(enemy_t* e) {
  actor_t* a = &e->actor;
  i32 tag = anim_find_tag(anim_of(e), "holding");
  u32 len = anim_length(e);
  // Once the grab has played out, the pose repeats from "holding", or stays on the last tick when
  // the animation has no such tag.
  u32 t = tag >= 0 ? (u32)tag : (len > 0 ? len - 1 : 0);
  if (a->tick >= len) a->tick = t;
  a->facing = e->target_side != 0;
  actor_t* held = entity_from_handle(a->related);
  if (held) {
    // One unit less depth than the holder, then the held actor is fitted to the holder's pose;
    // this repeats each tick so that it follows.
    held->pos.z = a->pos.z - 1.0f;
    actor_hold_position(a, held, 0);
  }
}

void update_throw(enemy_t* e) {
  actor_t* a = &e->actor;
  // The end is tested first, so no prop or hero is positioned or released on the tick that leaves
  // the state.
  if (at_end(e)) {
    enemy_set_state(e, ENEMY_IDLE);
    enemy_handle_controls(e);
    return;
  }
  // A throw that began with a carried prop is over once the prop has left the
  // hands: the target hero stands where he is and takes no throw.
  if (e->carry_throw && !e->carried) return;
  // A carried prop takes precedence over the related actor; the same choice decides below what is
  // released.
  actor_t* thrown = entity_from_handle(e->carried ? e->carried : a->related);
  if (thrown) {
    thrown->pos.z = a->pos.z - 1.0f;
    actor_hold_position(a, thrown, 0);
  }
  // A tick can hold several tags, so all are looked at and only "throw" releases.
  u16 n = anim_count_markers(anim_of(e), a->tick, ANIM_MARKER_TAG);
  for (u16 i = 0; i < n; i++) {
    const anim_tag_t* tag = anim_get_tag(anim_of(e), a->tick, i);
    if (!tag || strcmp(tag->name, "throw") != 0) continue;
    if (e->carried) {
      // The low half of an entity handle is its kind, so this passes props only.
      if ((u32)e->carried != ENTITY_PROP) continue;
      actor_t* prop = entity_from_handle(e->carried);
      // Cleared before the prop is checked, so a prop that no longer exists also leaves the hands
      // empty.
      e->carried = 0;
      if (!prop) continue;
      prop->vel = vec3{a->facing ? -6.0f : 6.0f, 2.0f, 0.0f};
      ((prop_t*)prop)->thrown = 1;
    } else {
      actor_t* held = entity_from_handle(a->related);
      if (!held) continue;
      a->attack.direction = a->facing ? -1 : 1;
      // The held actor is handed a copy of the attack as an incoming hit, pointing the way the
      // thrower faces; its speed is not set here.
      held->hit_in = a->attack;
    }
  }
}

void update_flip(enemy_t* e) {
  actor_t* a = &e->actor;
  if (a->pos.y > (f32)a->ground || a->vel.y > 0.0f) {
    u32 t = tag_tick(e, "rising");
    // While rising the pose may not pass the "rising" tag; once falling the last two frames repeat
    // until the landing.
    if (a->vel.y >= 0.0f) {
      if (a->tick > t) a->tick = t;
    } else if (at_end(e)) {
      a->tick = second_to_last_frame(e);
    }
  }
  landing_check(e);
}

// The football grell's record, the same for every state but its run.
void football_attack(enemy_t* e) {
  attack_info_t* k = &e->actor.attack;
  bool run = e->state == ENEMY_RUN;
  // Zeroing first clears the hit count and whatever the previous state left in the record.
  memset(k, 0, sizeof(*k));
  k->target_kinds = ENTITY_HERO | ENTITY_PROP;
  // Only the run knocks down: 4 damage with a throwing knockback, against 2 damage and none in
  // other states.
  k->damage = run ? 4.0f : 2.0f;
  k->hit_stop = 12;
  k->hit_fx = run ? 4 : 11;
  k->knockdown = run;
  k->knockback = run ? vec3{3.0f, 7.0f, 0.0f} : vec3{0, 0, 0};
  k->active = 1;
  k->source = enemy_entity(e);
}

}  // namespace

// Reads e->state, so the state must be stored before this is asked. A carrying enemy in a state
// without a carry column gets 0 and not its ordinary animation.
i32 enemy_anim_for_state(const enemy_t* e) {
  if (e->state >= ENEMY_STATE_COUNT) return 0;
  if (e->carried) {
    for (const carry_row_t& row : k_carry) {
      if (row.type != e->actor.type) continue;
      i32 col = carry_column(e->state);
      return col < 0 ? 0 : anim_find(row.names[col]);
    }
  }
  return (i32)e->actor.state_anims[e->state];
}

// Does more than sound: it resets per-state fields, sets facing and speed, and starts cooldowns.
// enemy_set_state calls it while e->state still holds the old state.
void enemy_state_sounds(enemy_t* e, u32 state, u32 old_state) {
  actor_t* a = &e->actor;
  a->hits_related_only = 0;
  e->struggle = 0.0f;
  // Leaving the juggling state by whatever route drops three balls, spread up to 15 to either side
  // and 50 above the feet.
  if (old_state == ENEMY_SPAWN_JUGGLING) {
    for (i32 i = 0; i < 3; i++) {
      f32 r1 = game_randf(), r2 = game_randf(), r3 = game_randf(), r4 = game_randf();
      vec3 at{a->pos.x + 30.0f * r4 - 15.0f, a->pos.y + 50.0f, a->pos.z};
      vec3 vel{10.0f * r1 - 5.0f, 2.0f * r2 + 1.0f, r3 - 0.5f};
      fx_debris_spawn(&at, &vel, "prop_juggle_ball", 120, 0, 0.0f, 1);
    }
  }
  switch (state) {
    case ENEMY_IDLE: a->thrown = 0; break;
    case ENEMY_WALK:
      if (!e->riding) {
        // The current controls become the previous ones and the repeat timer restarts, so the walk
        // begins with a full repeat period. Riders are left alone.
        e->prev_controls = e->controls;
        e->input_repeat = e->input_repeat_period;
      }
      break;
    case ENEMY_FALL: e->flying = 0; break;
    case ENEMY_ATTACK_1:
    case ENEMY_ATTACK_2:
    case ENEMY_COMBO_4:
    case ENEMY_COMBO_5: {
      const actor_t* r = entity_from_handle(a->related);
      if (r) a->facing = !(r->pos.x > a->pos.x);
      sound_play_swish(e);
      // The lunge is added to the present speed and not set, so momentum carries into the attack.
      // Facing was turned to the related actor first, which decides the sign.
      a->vel.x += a->facing ? -e->lunge : e->lunge;
      break;
    }
    case ENEMY_QUICKCOMBO:
    case ENEMY_DIVE_ATTACK: play("sfx_player_kick"); break;
    case ENEMY_RISING_ATTACK: play("sfx_player_rise_attack"); break;
    case ENEMY_BACKFLIP:
      e->backflip_cooldown = e->backflip_period;
      // The turn comes before the movement in enemy_update_state, which goes against the facing,
      // so the flip travels the way the enemy faced on entry.
      a->facing = !a->facing;
      break;
    case ENEMY_GRAB:
      e->hold_frames = 0;
      a->hits_related_only = 1;
      break;
    case ENEMY_THROW:
      a->hits_related_only = 1;
      // Remembers how the throw began. Once the prop is released carried is 0, and update_throw
      // would otherwise go on to treat the related hero as held.
      e->carry_throw = e->carried != 0;
      break;
    case ENEMY_DEATH: play("sfx_grell_disappear"); break;
    case ENEMY_FLY:
      a->vel = vec3{0, 0, 0};
      e->flying = 1;
      break;
    default: break;
  }
}

// Dispatches on the actor's type, which therefore has to be set before the first state change. It
// runs on each real state change, so the type's set-up can read the new state.
void enemy_attack_setup(enemy_t* e) {
  u32 type = e->actor.type;
  if (type <= 4) grell_patroller_attack_setup(e);
  else if (type == 5) grell_bigfist_attack_setup(e);
  else if (type == 6) grell_blade_attack_setup(e);
  else if (type == 7) grell_clown_attack_setup(e);
  else if (type >= 8 && type <= 10) grell_mega_attack_setup(e);
  else if (type == 11) football_attack(e);
  else if (type == 12) grell_time_attack_setup(e);
  else if (type == 13) thrennik_attack_setup(e);
  else if (type == 14) boss_brannoc_attack_setup(e);
  else if (type >= 15 && type <= 18) boss_ossvek_attack_setup(e);
  else if (type == 19) boss_murla_attack_setup(e);
  else if (type == 21) boss_clukka_attack_setup(e);
  else if (type == 22) boss_wattlor_attack_setup(e);
  else if (type == BOSS_GREEN) boss_green_attack_setup(e);
  else if (type == BOSS_QUESSA) boss_robo_quessa_attack_setup(e);
  else memset(&e->actor.attack, 0, sizeof(e->actor.attack));  // the type's own set-up arrives with it
}

// The queue and the return of control are handled before the same-state test, so both take effect
// even when the state does not change. Requesting the current state does not restart its
// animation.
void enemy_set_state(enemy_t* e, u32 s) {
  actor_t* a = &e->actor;
  if (e->has_queued_state) {
    // Death wins over a queue; any other request gives way to it.
    if (s != ENEMY_DEATH) {
      s = e->queued_state;
      a->vel = e->queued_velocity;
    }
    // Cleared in both cases: a death also discards the queued state, which can no longer surface
    // later.
    e->has_queued_state = 0;
  }
  // Ends an airborne entrance: the first request made on the ground, with no upward speed, puts
  // the enemy into play and gives it its controls.
  if (a->no_control && a->pos.y <= (f32)a->ground && a->vel.y <= 0.0f) {
    a->no_control = 0;
    e->in_play = 1;
    e->controls.input_active = 1;
  }
  if (s == e->state) return;
  if (s >= ENEMY_STATE_COUNT) s = ENEMY_IDLE;
  // Called before the new state is stored, since it needs the old one, and before the attack
  // set-up and flags, since it may change velocity, flying and facing.
  enemy_state_sounds(e, s, e->state);
  e->state = s;
  e->state_frames = 0;
  a->anim = (u32)enemy_anim_for_state(e);
  i64 len = anim_get_length((i32)a->anim);
  a->anim_length = len > 0 ? (u32)len : 0;
  // Both clocks restart, because the next update copies next_tick into tick and would bring back
  // the old position.
  a->tick = a->next_tick = 0;
  a->events_tick = -1;
  a->sprite = anim_get_sprite((i32)a->anim, 0);
  a->anim_hold = 0;
  a->reverse_anim = 0;
  e->controls.buffered_move = 0;
  enemy_attack_setup(e);
  // An enemy no longer alive gets its animation and attack record but none of the flags that let
  // others interact with it.
  if (!a->alive) {
    a->airborne = a->untouchable = a->grabbable = 0;
    e->targetable = 0;
    return;
  }
  a->airborne = s == ENEMY_JUMP || s == ENEMY_FALL || s == ENEMY_FLY || a->vel.y > 0.0f;
  a->untouchable = s == ENEMY_KNOCKDOWN || s == ENEMY_DEATH;
  a->grabbable = (s == ENEMY_IDLE || s == ENEMY_WALK) && !e->not_grabbable && !e->carried;
  // The first range depends on the order of the state values from STUNNED to GRAB; inserting a
  // state there changes who can be targeted. The result is stored, so a later change of encounter,
  // prop or script does not alter it until it is computed again.
  e->targetable = e->in_play && !(s >= ENEMY_STUNNED && s <= ENEMY_GRAB) && s != ENEMY_GRAB_HOLD &&
                  s != ENEMY_THROW && e->encounter == enemies_current_encounter() && !e->carried && !e->riding &&
                  !e->entering && !e->entering_from_outside && e->action_index >= e->action_count &&
                  s != ENEMY_KNOCKDOWN && s != ENEMY_DEATH && !e->never_targetable;
}

// Hit count and buffered move are read before the state changes, since enemy_set_state clears the
// move and rebuilds the attack. Move 9 continues the chain only after a hit; 9 without a hit drops
// to idle like no input at all.
void enemy_finish_attack(enemy_t* e) {
  if (!at_end(e)) return;
  u32 move = e->controls.buffered_move;
  if (move == 9 && e->actor.attack.hit_count > 0) {
    switch (e->state) {
      case ENEMY_ATTACK_1: enemy_set_state(e, ENEMY_ATTACK_2); break;
      case ENEMY_ATTACK_2: enemy_set_state(e, ENEMY_QUICKCOMBO); break;
      case ENEMY_QUICKCOMBO: enemy_set_state(e, ENEMY_COMBO_4); break;
      case ENEMY_COMBO_4: enemy_set_state(e, ENEMY_COMBO_5); break;
      default: break;
    }
    e->controls.buffered_move = 0;
    return;
  }
  if (move == 13) {
    enemy_set_state(e, ENEMY_BACKFLIP);
    e->controls.buffered_move = 0;
    return;
  }
  e->controls.buffered_move = 0;
  enemy_set_state(e, ENEMY_IDLE);
  enemy_handle_controls(e);
}

void enemy_update_thrown(enemy_t* e) {
  actor_t* a = &e->actor;
  if (a->pos.y > (f32)a->ground || a->vel.y > 0.0f) {
    // For the first 30 frames a little speed is given back each tick, up to 4.5 in total, which
    // stretches the flight.
    if (e->state_frames < 30) a->vel.y += 0.15f;
    u32 hold = a->vel.y >= 0.0f ? tag_tick(e, "rising") : tag_tick(e, "falling");
    if ((i32)a->tick < 0) a->tick = 0;
    // Holds the pose at the tag for the current direction, so the animation waits for the body and
    // not the other way round.
    if (a->tick > hold) a->tick = hold;
    return;
  }
  // A defeated enemy that is already blinking lies on its last frame and is removed when the timer
  // reaches 61, without passing through the death state.
  if (e->health <= 0.0f && a->blink_timer > 0) {
    clamp_clock(e);
    if (++a->blink_timer >= 61) enemy_destroy(e);
    return;
  }
  // Ground friction: a slide of 4.0 is 3.0 after one tick and 2.25 after two.
  a->vel.x *= 0.75f;
  if (a->tick == tag_tick(e, "landing")) {
    camera_shake_set(0.0f, 5.0f);
    rumble_impact(vec2{0.0f, 5.0f});
    play("sfx_grell_fall");
  }
  if (!at_end(e)) return;
  if (e->health <= 0.0f) {
    enemy_set_state(e, ENEMY_DEATH);
    return;
  }
  const enemy_t* partner = e->partner ? s_enemy_pool.lookup(e->partner) : nullptr;
  if (partner && !partner->defeated) {
    a->tick = anim_length(e) > 0 ? anim_length(e) - 1 : 0;
    return;
  }
  enemy_set_state(e, ENEMY_RECOVER);
  enemy_handle_controls(e);
}

void enemy_update_state(enemy_t* e) {
  actor_t* a = &e->actor;
  // A held animation skips the whole handler, so no state can time out until the hold is released.
  if (a->anim_hold) {
    sprite_refresh(e);
    return;
  }
  a->tick = a->next_tick;
  // A callback that returns true has dealt with this tick itself and the state handler is skipped.
  // It may also have destroyed the enemy, hence the tests around it.
  if (e->on_anim_frame && e->on_anim_frame(e)) {
    if (enemy_resolves(e)) sprite_refresh(e);
    return;
  }
  if (!enemy_resolves(e)) return;
  switch (e->state) {
    case ENEMY_IDLE:
    case ENEMY_WALK:
    case ENEMY_RUN:
    case ENEMY_BLOCK_IDLE:
    case ENEMY_CHARGE:
    case ENEMY_STUNNED:
    case ENEMY_SPAWN_HIDING:
    case ENEMY_SPAWN_JUGGLING:
    case ENEMY_FLY:
      loop_clock(e);
      // Blocking lasts at most about two seconds at 60 ticks: from state frame 121 the guard is
      // lowered.
      if (e->state == ENEMY_BLOCK_IDLE && e->state_frames >= 121) enemy_set_state(e, ENEMY_BLOCK_DROP);
      break;
    case ENEMY_SLIDE:
    case ENEMY_LAND:
    case ENEMY_AOE_ATTACK:
    case ENEMY_DOWN_LANDING:
    case ENEMY_RECOVER:
    case ENEMY_BLOCK_DROP:
    case ENEMY_TELEGRAPH:
    case ENEMY_TELEPORT_IN:
    case ENEMY_TELEPORT_OUT:
    case ENEMY_GRAB_MISS:
    case ENEMY_GRAB_HOLD:
    case ENEMY_SPAWN_WARP:
    case ENEMY_TAUNT: once(e, ENEMY_IDLE); break;
    case ENEMY_JUMP:
    case ENEMY_RISING_ATTACK:
      clamp_clock(e);
      // The top of the arc, where upward speed is used up, turns a jump or rising attack into a
      // fall.
      if (a->vel.y <= 0.0f) enemy_set_state(e, ENEMY_FALL);
      break;
    case ENEMY_FALL:
      clamp_clock(e);
      landing_check(e);
      break;
    case ENEMY_ATTACK_1:
    case ENEMY_ATTACK_2:
    case ENEMY_QUICKCOMBO:
    case ENEMY_COMBO_4:
    case ENEMY_COMBO_5: enemy_finish_attack(e); break;
    case ENEMY_DIVE_ATTACK: update_dive(e); break;
    case ENEMY_DOWN_ATTACK: update_down_attack(e); break;
    case ENEMY_RUNNING_KICK: update_running_kick(e); break;
    case ENEMY_FAN:
      if (at_end(e)) {
        enemy_set_state(e, ENEMY_FLY);
        e->controls.buffered_move = 0;
        enemy_handle_controls(e);
      }
      break;
    case ENEMY_BACKFLIP:
      // With walk_speed 1.25 this moves 2.8125 per tick, opposite to the facing.
      a->pos.x += (a->facing ? 2.25f : -2.25f) * e->walk_speed;
      once(e, ENEMY_IDLE);
      break;
    case ENEMY_KNOCKDOWN: enemy_update_thrown(e); break;
    case ENEMY_HIT_LOW:
    case ENEMY_HIT_HIGH:
    case ENEMY_HIT_BACK:
      if (at_end(e)) {
        face_related(e);
        enemy_set_state(e, ENEMY_IDLE);
        // Thirty ticks of delay follow a hit, after the enemy has turned towards its related
        // actor.
        e->attack_delay = 30;
      }
      break;
    case ENEMY_BLOCK:
    case ENEMY_BLOCK_HIT: once(e, ENEMY_BLOCK_IDLE); break;
    case ENEMY_STUN:
      // No exit here: the stun lasts until something else sets a state.
      clamp_clock(e);
      face_related(e);
      break;
    case ENEMY_GRAB: update_grab_hold(e); break;
    case ENEMY_THROW: update_throw(e); break;
    case ENEMY_DEATH:
      if (at_end(e)) {
        enemy_destroy(e);
        return;
      }
      break;
    case ENEMY_SPAWN_FLIP: update_flip(e); break;
    case ENEMY_SPAWN_CHEER:
    case ENEMY_SPAWN_LAUGH:
    case ENEMY_SPAWN_SPRAY:
    case ENEMY_SPAWN_COIN:
    case ENEMY_SPAWN_LEAN:
    case ENEMY_SPAWN_SQUAT:
    case ENEMY_SPAWN_PERCH:
    case ENEMY_SPAWN_DANCE: loop_clock(e); break;
    case ENEMY_SUMMON:
      if (e->on_summon) e->on_summon(e);
      break;
    default: break;  // free states: the clock runs on
  }
  // The knockdown handler and the summon callback can remove the enemy, so it is resolved again
  // first.
  if (enemy_resolves(e)) sprite_refresh(e);
}
