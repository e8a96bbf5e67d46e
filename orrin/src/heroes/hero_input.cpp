// The hero's input rules and movement: each state's reading of the slot's
// action flags, the smoothed walking and running, jumps, the motion with
// friction and gravity, the bounds, the props' ground and the countdowns.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/hero_moves.h"
#include "level/camera.h"
#include "level/walkable.h"
#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/stage_flow.h"

namespace {

enum : u32 {
  AFTERIMAGE_MATERIAL = 34,
};

// A press adds 0.75 and hero_update_timers takes 0.01 off each tick, so seven quick presses (5.25)
// break free and six (4.5) do not.
const f32 k_struggle_free = 5.0f;

// Limits v to -m..m; m must not be negative.
f32 clampf(f32 v, f32 m) { return v < -m ? -m : v > m ? m : v; }

bool held(const player_t* p, u32 action) { return p->held[action] != 0; }
bool pressed(const player_t* p, u32 action) { return p->pressed[action] != 0; }

// Facing left when left is held, else right when right is held.
void face_held(hero_t* h, const player_t* p) {
  if (held(p, PLAYER_ACTION_LEFT)) {
    h->actor.facing = 1;
  } else if (held(p, PLAYER_ACTION_RIGHT)) {
    h->actor.facing = 0;
  }
}

// Unforced, so asking for the current state again does nothing and its animation runs on.
// hero_update_locomotion relies on this, as it asks on every call.
void set(hero_t* h, u32 state) { hero_set_state(h, state, false); }

void combo_or_moving(hero_t* h, const player_t* p) {
  bool sideways = held(p, PLAYER_ACTION_LEFT) || held(p, PLAYER_ACTION_RIGHT);
  set(h, sideways ? HERO_STATE_COMBO_1_MOVING : HERO_STATE_COMBO_1);
}

// The air attack: a dive, or a straight drop after a double jump with no direction held.
void air_attack(hero_t* h, const player_t* p) {
  face_held(h, p);
  if (h->jump_count < 2 || held(p, PLAYER_ACTION_LEFT) || held(p, PLAYER_ACTION_RIGHT)) {
    set(h, HERO_STATE_DIVE_ATTACK);
  } else {
    // Momentum is cleared first so that the drop goes straight down.
    h->actor.vel = vec3{0.0f, 0.0f, 0.0f};
    set(h, HERO_STATE_DOWN_ATTACK);
  }
}

bool struggle_pressed(const player_t* p) {
  return pressed(p, PLAYER_ACTION_A) || pressed(p, PLAYER_ACTION_X) || pressed(p, PLAYER_ACTION_B) ||
         pressed(p, PLAYER_ACTION_LEFT) || pressed(p, PLAYER_ACTION_RIGHT);
}

void struggle(hero_t* h) {
  h->struggle += 0.75f;
  // The shake is raised to the struggle value but not lowered, so a press does not weaken a
  // stronger shake from a hit.
  h->shake = h->shake > h->struggle ? h->shake : h->struggle;
}

void count_jump(hero_t* h) {
  player_t* p = hero_player(h);
  ++p->stats_stage.jumps;
  ++p->stats_level.jumps;
}

// Movement is settled first and buttons are read after it, so an attack, backflip, jump or taunt
// replaces the walking, running or idle state that hero_update_locomotion has just chosen.
void input_ground(hero_t* h, player_t* p) {
  actor_t* act = &h->actor;
  // Being above the ground here means the ground under the hero has dropped, so the hero falls
  // without reading any input.
  if (act->pos.y > (f32)act->ground) {
    set(h, HERO_STATE_FALL);
    return;
  }
  f32 walk = hero_scaled(h, h->walk_speed);
  h->target_vel_z = held(p, PLAYER_ACTION_DOWN) ? walk * 0.75f : held(p, PLAYER_ACTION_UP) ? -walk * 0.75f : 0.0f;
  bool right = held(p, PLAYER_ACTION_RIGHT), left = held(p, PLAYER_ACTION_LEFT);
  if (right) {
    // Holding against the facing starts a pivot and returns before the speeds change.
    if (act->facing) {
      set(h, HERO_STATE_PIVOT);
      return;
    }
    h->target_vel_x = walk;
    // Speed left over from the other direction is mirrored, not eased through zero: a move_vel_x
    // of -2 becomes 2 and the hero keeps its pace. The depth speed is mirrored with it.
    if (h->move_vel_x < 0.0f) h->move_vel_x = -h->move_vel_x, h->move_vel_y = -h->move_vel_y, h->move_vel_z = -h->move_vel_z;
  } else if (left) {
    if (!act->facing) {
      set(h, HERO_STATE_PIVOT);
      return;
    }
    h->target_vel_x = -walk;
    if (h->move_vel_x > 0.0f) h->move_vel_x = -h->move_vel_x, h->move_vel_y = -h->move_vel_y, h->move_vel_z = -h->move_vel_z;
  } else {
    h->target_vel_x = 0.0f;
  }
  if ((left || right) && !h->civilian && (p->double_tap == PLAYER_DOUBLE_TAP_LEFT || p->double_tap == PLAYER_DOUBLE_TAP_RIGHT)) {
    // The smoothed speed starts from the full walking target before the target rises to the run.
    // With a walk of 2 and a run of 4, the next smoothing gives 2.6, which is above the walk and
    // keeps RUN. Started from rest it would give 1.2, and hero_update_locomotion would fall back
    // to WALK at once.
    h->move_vel_x = h->target_vel_x;
    h->move_vel_y = h->target_vel_y;
    h->move_vel_z = h->target_vel_z;
    f32 run = hero_scaled(h, h->run_speed);
    h->target_vel_x = left ? -run : run;
    set(h, HERO_STATE_RUN);
    sound_play_at_actor("sfx_player_run_start", act, nullptr);
  }
  hero_update_locomotion(h);
  if (h->civilian) return;
  if (pressed(p, PLAYER_ACTION_X)) {
    // The rising attack needs an up press less than 10 frames old; up held for longer gives the
    // normal combo.
    if (held(p, PLAYER_ACTION_UP) && p->up_frames < 10) {
      set(h, HERO_STATE_RISING_ATTACK);
      act->vel.y = h->jump_speed * 1.35f;
      // Counts as both jumps, so no double jump can follow, and an air attack with no direction
      // held becomes the straight drop.
      h->jump_count = 2;
      act->vel.x = walk * 3.0f * (act->facing ? -1.0f : 1.0f);
    } else {
      combo_or_moving(h, p);
    }
  } else if (pressed(p, PLAYER_ACTION_B)) {
    if (h->backflip_cooldown == 0) set(h, HERO_STATE_BACKFLIP);
  } else if (pressed(p, PLAYER_ACTION_A)) {
    hero_jump(h, h->jump_speed, 1.0f);
  } else if (pressed(p, PLAYER_ACTION_Y)) {
    // A taunt needs its cooldown run out and no super in progress.
    if (s_game.super_active || h->taunt_cooldown > 0) return;
    h->taunt_cooldown = 60;
    set(h, HERO_STATE_TAUNT);
  } else if (h->state == HERO_STATE_WALK) {
    // Walking into an enemy within 20 units grabs it, unless it cannot be grabbed, is about to
    // grab, or already has a grab waiting in `hit_in`.
    actor_t* e = actor_find_nearest_grounded(act, ENTITY_ENEMY, 20.0f);
    if (!e || !e->grabbable || e->grab_intent || (e->hit_in.active && e->hit_in.options[4])) return;
    h->grab_hits = 0;
    act->related = actor_entity(e);
    set(h, HERO_STATE_GRAB);
    // Copied after the state change, because hero_set_state rebuilds the attack; earlier it would
    // hand over the attack of the walk.
    e->hit_in = act->attack;
  }
}

void input_run(hero_t* h, player_t* p) {
  actor_t* act = &h->actor;
  if (act->pos.y > (f32)act->ground) {
    set(h, HERO_STATE_FALL);
    return;
  }
  f32 walk = hero_scaled(h, h->walk_speed), run = hero_scaled(h, h->run_speed);
  bool right = held(p, PLAYER_ACTION_RIGHT), left = held(p, PLAYER_ACTION_LEFT);
  h->target_vel_z = held(p, PLAYER_ACTION_DOWN) ? walk : held(p, PLAYER_ACTION_UP) ? -walk : 0.0f;
  h->target_vel_x = right ? run : left ? -run : 0.0f;
  // The run goes on only while the held direction matches the facing. Letting go or pressing the
  // other way drops to the slide below.
  if ((right && !act->facing) || (left && act->facing)) {
    hero_update_locomotion(h);
    if (act->tick == 12 || act->tick == 28) {
      fx_motion_running_spawn(&act->pos, act->facing);
      sound_play_at_actor("sfx_player_run_dust", act, nullptr);
    }
    if (pressed(p, PLAYER_ACTION_X)) {
      set(h, HERO_STATE_RUNNING_KICK);
    } else if (pressed(p, PLAYER_ACTION_A)) {
      // The count is cleared so that hero_jump makes it 1 and the double jump is left. The factor
      // of 2 gives the running jump twice the walking speed.
      h->jump_count = 0;
      hero_jump(h, h->jump_speed, 2.0f);
    } else if (pressed(p, PLAYER_ACTION_B) && h->backflip_cooldown == 0) {
      set(h, HERO_STATE_BACKFLIP);
    }
    return;
  }
  // The run's speed moves from the smoothed velocity into `vel`, because hero_integrate_motion
  // clears `move_vel` in a slide. `vel` has no friction there, so the slide keeps its speed.
  act->vel.x = act->facing ? -run : run;
  h->target_vel_x = h->target_vel_y = h->target_vel_z = 0.0f;
  set(h, HERO_STATE_SLIDE);
  sound_play_at_actor("sfx_player_run_stop", act, nullptr);
  vec3 dust = act->pos;
  // The dust appears 20 units ahead of the hero and faces back.
  dust.x += act->facing ? -20.0f : 20.0f;
  fx_motion_running_spawn(&dust, act->facing ? 0 : 1);
}

// Air control of x by `a` within `air_speed`.
void air_x(hero_t* h, const player_t* p, f32 a) {
  if (held(p, PLAYER_ACTION_RIGHT)) {
    h->actor.vel.x = clampf(h->actor.vel.x + a, h->air_speed);
  } else if (held(p, PLAYER_ACTION_LEFT)) {
    h->actor.vel.x = clampf(h->actor.vel.x - a, h->air_speed);
  }
}

void input_jump(hero_t* h, player_t* p, f32 a) {
  actor_t* act = &h->actor;
  if (pressed(p, PLAYER_ACTION_X)) {
    air_attack(h, p);
    return;
  }
  // Holding the button stretches the jump: 0.15 a tick over the first 30 state frames adds up to
  // 4.5 of upward speed.
  if (held(p, PLAYER_ACTION_A) && h->state_frames < 30) act->vel.y += 0.15f;
  // The second jump has three quarters of the strength. Its factor of 0 keeps the sideways speed,
  // and face_held lets the hero turn.
  if (pressed(p, PLAYER_ACTION_A) && h->jump_count < 2) {
    hero_jump(h, h->jump_speed * 0.75f, 0.0f);
    face_held(h, p);
  }
  air_x(h, p, a);
  if (held(p, PLAYER_ACTION_DOWN)) {
    act->vel.z = clampf(act->vel.z + a * 0.5f, h->air_speed * 0.5f);
  } else if (held(p, PLAYER_ACTION_UP)) {
    act->vel.z = clampf(act->vel.z - a * 0.5f, h->air_speed * 1.5f);
  }
}

void input_fall(hero_t* h, player_t* p, f32 a) {
  actor_t* act = &h->actor;
  // For the first 10 frames of a fall a jump is allowed with one already used. After that, only a
  // hero that has not jumped, such as one that ran off an edge, can still do so further down.
  if (h->state_frames < 10 && pressed(p, PLAYER_ACTION_A) && h->jump_count < 2) {
    hero_jump(h, h->jump_speed * 0.75f, 0.0f);
    face_held(h, p);
  } else if (held(p, PLAYER_ACTION_RIGHT)) {
    act->vel.x = clampf(act->vel.x + a, h->air_speed);
  } else if (held(p, PLAYER_ACTION_LEFT)) {
    act->vel.x = clampf(act->vel.x - a, h->air_speed);
  }
  // A run carried into the fall resumes on landing while its direction stays held.
  bool towards = act->facing ? held(p, PLAYER_ACTION_LEFT) : held(p, PLAYER_ACTION_RIGHT);
  if (!towards) h->land_run = 0;
  if (held(p, PLAYER_ACTION_DOWN)) {
    act->vel.z = clampf(act->vel.z + a * 0.5f, h->air_speed * 0.5f);
  } else if (held(p, PLAYER_ACTION_UP)) {
    act->vel.z = clampf(act->vel.z - a * 0.5f, h->air_speed * 0.5f);
  }
  // hero_jump has changed the state to JUMP by now. Without this return the same press would go on
  // to the checks meant for a falling hero.
  if (h->state != HERO_STATE_FALL) return;  // the double jump above
  if (pressed(p, PLAYER_ACTION_A)) {
    if (h->jump_count == 0) {
      act->vel.y = h->jump_speed * 0.75f;
      h->jump_count = 1;
      count_jump(h);
      hero_set_state(h, HERO_STATE_JUMP, true);
      face_held(h, p);
    }
  } else if (pressed(p, PLAYER_ACTION_X)) {
    air_attack(h, p);
  }
}

void input_held(hero_t* h, player_t* p) {
  actor_t* act = &h->actor;
  // A held hero lifted off the ground is carried as STUN, where no struggling is read.
  if (act->pos.y > (f32)act->ground) {
    set(h, HERO_STATE_STUN);
    return;
  }
  actor_t* holder = entity_from_handle(act->related);
  if (struggle_pressed(p)) {
    struggle(h);
    if (h->struggle >= k_struggle_free) {
      if (holder) {
        act->attack.contact = act->pos;
        // The hero's own attack becomes the hit on the holder. It is copied before the change to
        // IDLE, which would rebuild it for the idle state.
        holder->hit_in = act->attack;
      }
      set(h, HERO_STATE_IDLE);
      h->struggle = 0.0f;
      return;
    }
  }
  // An enemy keeps its grip only while it holds (`hits_related_only`, set by
  // its grab): once its grab lets go, or a blow knocks it out of the grab, the
  // hero is free, although the enemy still has the hero as its target.
  bool grips = holder && (holder->kind != ENTITY_ENEMY || holder->hits_related_only);
  bool holds = holder && ((grips && holder->related == actor_entity(act)) ||
                          (holder->kind == ENTITY_ENEMY && holder->type == ENEMY_TYPE_SEA_WITCH));
  if (!holds) set(h, HERO_STATE_IDLE);
}

void input_grab(hero_t* h, player_t* p) {
  actor_t* act = &h->actor;
  actor_t* victim = entity_from_handle(act->related);
  // The grab ends when the victim is gone or when an enemy has left its held state by any route.
  if (!victim || (victim->kind == ENTITY_ENEMY && enemy_state_of((enemy_t*)victim) != ENEMY_STATE_HELD)) {
    set(h, HERO_STATE_IDLE);
    return;
  }
  if (pressed(p, PLAYER_ACTION_Y) && !s_game.super_active && p->super == 200.0f) {
    set(h, HERO_STATE_TAUNT);
    return;
  }
  victim->related = actor_entity(act);
  // X counts only from the last tick of the animation: with a length of 12 it is ignored on ticks
  // 0 to 10 and taken on 11.
  if (act->tick + 1 < act->anim_length || !pressed(p, PLAYER_ACTION_X)) return;
  if (held(p, PLAYER_ACTION_RIGHT)) {
    act->facing = 0;
    set(h, HERO_STATE_THROW);
  } else if (held(p, PLAYER_ACTION_LEFT)) {
    act->facing = 1;
    set(h, HERO_STATE_THROW);
  } else if (h->grab_hits < 2) {
    set(h, h->grab_hits == 0 ? HERO_STATE_GRAB_PUNCH : HERO_STATE_GRAB_KICK);
    ++h->grab_hits;
  } else {
    set(h, HERO_STATE_THROW);
  }
}

void input_frozen(hero_t* h, player_t* p) {
  actor_t* act = &h->actor;
  // The ice neither hurts nor moves the hero during a hit stop, but struggling below still counts.
  if (act->hit_stop == 0) {
    if (h->state_frames % 60 == 0) {
      // hero_apply_hit drops a hit on an invulnerable hero, so the timer is cleared for the ice's
      // own damage to land. That hit deals 2 every 60 state frames and asks to stay frozen; if it
      // takes the last health, apply() turns it into a knockdown.
      act->invuln_timer = 0;
      attack_info_t* in = &act->hit_in;
      in->active = 1;
      in->knockdown = 0;
      in->freeze = 1;
      in->invuln_ticks = 60;
      in->hit_stop = 0;
      in->hit_fx = 0;
      in->knockback = vec3{0.0f, 0.0f, 0.0f};
      in->damage = 2.0f;
    }
    // Friction and gravity are applied here because hero_integrate_motion leaves the velocity of a
    // frozen hero alone. At 0.98 on the ground, the ice slides much further than a standing hero
    // at 0.75.
    f32 k = hero_on_ground(h) ? 0.98f : 1.0f;
    act->vel = vec3{act->vel.x * k, act->vel.y * k, act->vel.z * k};
    act->vel.y -= s_game.gravity;
  }
  if (!struggle_pressed(p)) return;
  struggle(h);
  sound_play_at_actor("sfx_player_ice_crack", act, nullptr);
  if (h->struggle >= k_struggle_free) {
    // Breaking free only releases the held animation; the state is not changed here.
    act->anim_hold = 0;
    sound_play_at_actor("sfx_player_ice_escape", act, nullptr);
  }
}

}  // namespace

player_t* hero_player(const hero_t* h) { return &s_players[hero_slot(h)]; }

// Clamped so that hero_player's index into `s_players` is in range: a slot of -1 gives 0.
i32 hero_slot(const hero_t* h) { return h->slot < 0 ? 0 : h->slot >= (i32)PLAYER_COUNT ? (i32)PLAYER_COUNT - 1 : h->slot; }

f32 hero_scaled(const hero_t* h, f32 speed) { return h->power_timer > 0 ? speed * 1.5f : speed; }

// Upward speed counts as being in the air, so a hero that has just jumped is not grounded although
// its height has not changed yet.
bool hero_on_ground(const hero_t* h) { return h->actor.pos.y <= (f32)h->actor.ground && h->actor.vel.y <= 0.0f; }

void hero_handle_input(hero_t* h) {
  actor_t* act = &h->actor;
  // Air control is 0.1 while above the ground or rising, and 0 on the ground, where input_jump and
  // input_fall then cannot push the hero.
  f32 a = act->pos.y > (f32)act->ground || act->vel.y > 0.0f ? 0.1f : 0.0f;
  if (s_game.cutscene_active || results_active() || act->no_control || s_rewinding) return;
  if (h->power_timer > 0) hero_trail_afterimage(h);
  player_t* p = hero_player(h);
  // This relies on the order of hero_state_t: the states numbered after RUNNING_KICK, such as the
  // super attack, the entrance and the taunt, take no input.
  if (!p->input_active || h->state > HERO_STATE_RUNNING_KICK) return;
  switch (h->state) {
    case HERO_STATE_IDLE:
    case HERO_STATE_WALK: input_ground(h, p); break;
    case HERO_STATE_RUN: input_run(h, p); break;
    case HERO_STATE_SLIDE:
      if (pressed(p, PLAYER_ACTION_A)) {
        hero_jump(h, h->jump_speed, 1.0f);
      } else if (pressed(p, PLAYER_ACTION_X)) {
        combo_or_moving(h, p);
      }
      break;
    case HERO_STATE_PIVOT:
      if (h->civilian) break;
      if (p->double_tap == PLAYER_DOUBLE_TAP_LEFT || p->double_tap == PLAYER_DOUBLE_TAP_RIGHT) {
        // The run is only buffered, so the turn can finish first.
        p->buffered_move = p->double_tap == PLAYER_DOUBLE_TAP_LEFT ? HERO_MOVE_RUN_LEFT : HERO_MOVE_RUN_RIGHT;
      } else if (pressed(p, PLAYER_ACTION_X)) {
        // The hero still has its old facing during a pivot, so it is flipped for the move to go
        // the way the hero is turning.
        act->facing = !act->facing;
        combo_or_moving(h, p);
      } else if (pressed(p, PLAYER_ACTION_B) && h->backflip_cooldown == 0) {
        act->facing = !act->facing;
        set(h, HERO_STATE_BACKFLIP);
      } else if (pressed(p, PLAYER_ACTION_A)) {
        act->facing = !act->facing;
        hero_jump(h, h->jump_speed, 1.0f);
      }
      break;
    case HERO_STATE_JUMP: input_jump(h, p, a); break;
    case HERO_STATE_FALL: input_fall(h, p, a); break;
    case HERO_STATE_LAND:
      // Cleared before the button is read, so a jump from the landing counts as the first and a
      // double jump can follow.
      h->jump_count = 0;
      if (pressed(p, PLAYER_ACTION_A)) {
        hero_jump(h, h->jump_speed, 1.0f);
      } else if (pressed(p, PLAYER_ACTION_B)) {
        set(h, HERO_STATE_BACKFLIP);
      }
      break;
    case HERO_STATE_COMBO_1:
    case HERO_STATE_COMBO_1_MOVING:
    case HERO_STATE_COMBO_2:
    case HERO_STATE_COMBO_3:
    case HERO_STATE_COMBO_4:
      // Jump, attack and run wait in `buffered_move`, where a later press replaces an earlier one.
      // Only a backflip cuts into the combo at once, and it turns to the held direction first.
      if (pressed(p, PLAYER_ACTION_A)) {
        p->buffered_move = HERO_MOVE_JUMP;
      } else if (pressed(p, PLAYER_ACTION_X)) {
        p->buffered_move = HERO_MOVE_ATTACK;
      } else if (!pressed(p, PLAYER_ACTION_B)) {
        if (p->double_tap == PLAYER_DOUBLE_TAP_LEFT) p->buffered_move = HERO_MOVE_RUN_LEFT;
        if (p->double_tap == PLAYER_DOUBLE_TAP_RIGHT) p->buffered_move = HERO_MOVE_RUN_RIGHT;
      } else if (h->backflip_cooldown == 0) {
        if (held(p, PLAYER_ACTION_RIGHT)) {
          act->facing = 0;
        } else if (held(p, PLAYER_ACTION_LEFT)) {
          act->facing = 1;
        }
        set(h, HERO_STATE_BACKFLIP);
      }
      break;
    case HERO_STATE_COMBO_5:
    case HERO_STATE_RISING_ATTACK: {
      f32 run = hero_scaled(h, h->run_speed);
      if (held(p, PLAYER_ACTION_RIGHT)) {
        // Steers by 0.075 a tick up to the running speed, less than the 0.1 of a plain jump.
        act->vel.x = clampf(act->vel.x + 0.075f, run);
      } else if (held(p, PLAYER_ACTION_LEFT)) {
        act->vel.x = clampf(act->vel.x - 0.075f, run);
      }
      break;
    }
    case HERO_STATE_DIVE_ATTACK:
      // A powered hero has already left its image above, so this avoids leaving two in one tick.
      if (h->power_timer == 0) hero_trail_afterimage(h);
      break;
    case HERO_STATE_BACKFLIP:
      if (pressed(p, PLAYER_ACTION_X)) {
        bool left = held(p, PLAYER_ACTION_LEFT), right = held(p, PLAYER_ACTION_RIGHT);
        if (!left && !right) {
          set(h, HERO_STATE_COMBO_1);
        } else {
          // A direction turns the attack out of a backflip into a running kick that way; right
          // wins when both are held.
          act->facing = right ? 0 : 1;
          set(h, HERO_STATE_RUNNING_KICK);
        }
      } else if (pressed(p, PLAYER_ACTION_B) && h->backflips < 2) {
        p->buffered_move = HERO_MOVE_BACKFLIP;
      }
      break;
    case HERO_STATE_FROZEN: input_frozen(h, p); break;
    case HERO_STATE_RECOVER:
    case HERO_STATE_HIT_LOW:
    case HERO_STATE_HIT_HIGH:
    case HERO_STATE_HIT_BACK:
      if (pressed(p, PLAYER_ACTION_B) && h->backflips < 2) p->buffered_move = HERO_MOVE_BACKFLIP;
      break;
    case HERO_STATE_HELD: input_held(h, p); break;
    case HERO_STATE_STUN: {
      actor_t* holder = entity_from_handle(act->related);
      bool sea_witch = holder && holder->kind == ENTITY_ENEMY && holder->type == ENEMY_TYPE_SEA_WITCH;
      // The sea witch holds by her own state, other holders by having this hero in `related`. When
      // neither is true the hero is let go.
      bool holds = holder && (sea_witch ? enemy_state_of((enemy_t*)holder) == 60
                                        : holder->related == actor_entity(act));
      if (!holds) set(h, HERO_STATE_IDLE);
      break;
    }
    case HERO_STATE_GRAB: input_grab(h, p); break;
    case HERO_STATE_GRAB_PUNCH:
    case HERO_STATE_GRAB_KICK: {
      actor_t* victim = entity_from_handle(act->related);
      // A victim that has vanished or become untouchable ends the blow early.
      if (!victim || victim->untouchable) set(h, HERO_STATE_IDLE);
      break;
    }
    case HERO_STATE_RUNNING_KICK:
      if (h->power_timer == 0) hero_trail_afterimage(h);
      if (pressed(p, PLAYER_ACTION_X)) p->buffered_move = HERO_MOVE_ATTACK;
      break;
    default: break;
  }
}

// Moves 30% of the way to the target on each call: with a target of 2, a speed of 0 becomes 0.6,
// then 1.02, then 1.314. The constants are the float values of 0.3 and 0.7 written as doubles;
// rounder ones could change the low bits of the result.
f32 hero_smooth(f32 target, f32 current) {
  return (f32)((f64)target * 0.30000001192092896 + (f64)current * 0.699999988079071);
}

void hero_update_locomotion(hero_t* h) {
  h->move_vel_x = hero_smooth(h->target_vel_x, h->move_vel_x);
  h->move_vel_y = hero_smooth(h->target_vel_y, h->move_vel_y);
  h->move_vel_z = hero_smooth(h->target_vel_z, h->move_vel_z);
  // The state follows the faster of the two axes, not the length of both. A speed exactly at the
  // walking speed stays WALK, and 0.1 or less counts as standing.
  f32 speed = fabsf(h->move_vel_x) > fabsf(h->move_vel_z) ? fabsf(h->move_vel_x) : fabsf(h->move_vel_z);
  if (speed <= 0.1f) {
    set(h, HERO_STATE_IDLE);
  } else if (speed > hero_scaled(h, h->walk_speed)) {
    set(h, HERO_STATE_RUN);
  } else {
    set(h, HERO_STATE_WALK);
  }
}

void hero_jump(hero_t* h, f32 speed, f32 factor) {
  const player_t* p = hero_player(h);
  ++h->jump_count;
  h->actor.vel.y = speed;
  // A factor of 0 leaves the sideways speed as it is, and so does a jump with no direction held.
  // With a walk of 2 and a factor of 2, holding left gives -4.
  if (factor != 0.0f) {
    f32 walk = hero_scaled(h, h->walk_speed);
    if (held(p, PLAYER_ACTION_RIGHT)) {
      h->actor.vel.x = walk * factor;
    } else if (held(p, PLAYER_ACTION_LEFT)) {
      h->actor.vel.x = -walk * factor;
    }
  }
  count_jump(h);
  // Forced, because a double jump starts from JUMP and an unforced change to the same state would
  // do nothing.
  hero_set_state(h, HERO_STATE_JUMP, true);
}

// Two velocities move the hero: `vel` for pushes, jumps and gravity in nearly all states, and the
// smoothed `move_vel` only in the four states listed below. Hit stop and STUN halt both.
void hero_integrate_motion(hero_t* h) {
  actor_t* a = &h->actor;
  if (a->hit_stop > 0 || h->state == HERO_STATE_STUN) return;
  a->pos = vec3{a->pos.x + a->vel.x, a->pos.y + a->vel.y, a->pos.z + a->vel.z};
  // Gravity also pulls on a standing hero, so this puts it back on the ground each tick.
  if (a->pos.y < (f32)a->ground) a->pos.y = (f32)a->ground;
  switch (h->state) {
    case HERO_STATE_IDLE:
    case HERO_STATE_WALK:
    case HERO_STATE_RUN:
    case HERO_STATE_FALL:
      a->pos = vec3{a->pos.x + h->move_vel_x, a->pos.y + h->move_vel_y, a->pos.z + h->move_vel_z};
      break;
    default:
      // Other states forget the walking speed, so that a hero coming out of an attack starts from
      // rest and not with its old pace.
      h->target_vel_x = h->target_vel_y = h->target_vel_z = 0.0f;
      h->move_vel_x = h->move_vel_y = h->move_vel_z = 0.0f;
      break;
  }
  // A slide, the ice and the running kick keep their speed here, and a dive slows slightly without
  // gravity, so its path stays straight.
  switch (h->state) {
    case HERO_STATE_SLIDE:
    case HERO_STATE_FROZEN:
    case HERO_STATE_RUNNING_KICK: return;
    case HERO_STATE_DIVE_ATTACK:
      a->vel = vec3{a->vel.x * 0.98f, a->vel.y * 0.98f, a->vel.z * 0.98f};
      return;
    default: {
      // On the ground a push dies quickly, from 4 to 3 to 2.25, while in the air it loses 2% a
      // tick.
      f32 k = hero_on_ground(h) ? 0.75f : 0.98f;
      a->vel = vec3{a->vel.x * k, a->vel.y * k, a->vel.z * k};
      a->vel.y -= s_game.gravity;
    }
  }
}

void hero_keep_in_bounds(hero_t* h) {
  if (h->skip_walkable_clamp) return;
  actor_t* a = &h->actor;
  actor_clamp_to_walkable(a, 0);
  f32 c = floorf(camera_x()), r = camera_hero_range();
  f32 lo = c - r, hi = c + r;
  // Tested before the clamp below, which would bring the hero inside and hide that it reached the
  // edge. A frozen hero bounces back from there.
  if (h->state == HERO_STATE_FROZEN && (a->pos.x < lo || a->pos.x > hi)) a->vel.x = -a->vel.x;
  // The camera's limits come after the walkable clamp, so they win where the two disagree.
  a->pos.x = a->pos.x > lo ? a->pos.x : lo;
  a->pos.x = a->pos.x < hi ? a->pos.x : hi;
}

void hero_collide_props(hero_t* h) {
  actor_t* a = &h->actor;
  if (a->no_ground_probe) return;
  prop_ground_t g = actor_prop_ground(a);
  // A hero below height 0 keeps its last ground and prop values.
  if (a->pos.y < 0.0f) return;
  a->ground = (i32)g.ground;
  a->surface_prop = g.surface_prop;
  a->landing_height = g.landing_height;
  a->on_prop = g.on_prop;
}

void hero_update_timers(hero_t* h) {
  actor_t* a = &h->actor;
  if (a->related) {
    actor_t* r = entity_from_handle(a->related);
    bool listed = false;
    // A handle is kept only while it is in the world's entity list, so a link to an actor that has
    // left the world is dropped even if the handle still resolves.
    for (u32 i = 0; i < s_world_entities.count && !listed; ++i) listed = s_world_entities.handles[i] == a->related;
    if ((r && r->untouchable) || !listed) a->related = 0;
  }
  if (h->hold_timer > 0) --h->hold_timer;
  if (h->taunt_cooldown > 0) --h->taunt_cooldown;
  if (h->tutorial_flash > 0) --h->tutorial_flash;
  // The power time stands still in a cutscene. When it ends, the animation speed returns to 1 and
  // the outline's top byte is cleared.
  if (h->power_timer >= 1 && !s_game.cutscene_active && --h->power_timer <= 0) {
    h->power_timer = 0;
    a->anim_speed = 1.0f;
    a->outline_colour &= 0x00FFFFFFu;
  }
  if (h->backflip_cooldown > 0 && --h->backflip_cooldown == 0) h->backflips = 0;
  // Invulnerability does not run down while the hero is untouchable, so its full length is left
  // afterwards.
  if (a->invuln_timer >= 1 && !a->untouchable) --a->invuln_timer;
  // The launch happens on the tick the delay reaches zero and counts as the first jump.
  if (h->rooftop_delay > 0 && --h->rooftop_delay == 0) {
    a->vel.y = 20.0f;
    h->jump_count = 1;
    hero_set_state(h, HERO_STATE_ROOFTOP_JUMP, true);
  }
  // One press of 0.75 fades in about 75 ticks, so slow presses do not add up to an escape.
  if (h->struggle > 0.0f) h->struggle = h->struggle - 0.01f > 0.0f ? h->struggle - 0.01f : 0.0f;
  h->fall_frames = a->on_top ? h->fall_frames + 1 : 0;
}

void hero_trail_afterimage(hero_t* h) {
  // Tied to the game's frame and not to the hero, so an image appears only on every fourth frame,
  // however often this is called.
  if (s_game.frame % 4 != 0) return;
  actor_t* a = &h->actor;
  fx_afterimage_desc_t d;
  memset(&d, 0, sizeof d);
  d.sprite = a->sprite;
  actor_anim_origin((i32)a->anim, &d.origin_x, &d.origin_y);
  d.pos = a->pos;
  d.facing = a->facing;
  d.scale = 1.0f;
  d.life = 12;
  // An outline that can be seen colours the image; otherwise the darkest shade of the hero's
  // colour does.
  d.start_colour = colour_alpha(a->outline_colour) > 0 ? a->outline_colour : hero_color_shade((i32)a->type, 0);
  d.hero_colour = (i32)a->type;
  fx_afterimage_spawn(a->queue, AFTERIMAGE_MATERIAL, (u32)(a->depth + 1), &d);
}
