// The hero's per-tick state handler: the animation clock, the ends of
// states, the combo chain, buffered moves, landings, grabs and throws, the
// dive, the knockdown with its bounces and the life loss, and the taunt.
#include <float.h>
#include <math.h>
#include <string.h>

#include "actors/combat.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_murla.h"
#include "draw/draw_calls.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/hero_moves.h"
#include "heroes/heroes.h"
#include "heroes/super_attack.h"
#include "level/camera.h"
#include "level/level_table.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "props/props.h"
#include "shell/game_init.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

enum : u32 {
  MOTION_LANDING = 3,
};

// Ordinary changes pass false as the last argument; backflip_by_held passes true, since it can be
// called with the backflip already running.
void set(hero_t* h, u32 state) { hero_set_state(h, state, false); }

i32 frame_count(u32 anim) {
  const anim_library_t* lib = anims_library();
  return lib && anim < lib->anim_count ? (i32)lib->anims[anim].frame_count : 0;
}

u32 buffered(const hero_t* h) { return hero_player(h)->buffered_move; }

// An animation of length 0 has ended at once, so waiting states do not stall on it. After
// clamp_tick or loop_tick this is false for any other length, so rules that use those need another
// way out.
bool ended(const hero_t* h) { return h->actor.tick >= h->actor.anim_length; }

// Once the sea witch is defeated her ice lets go sooner.
bool sea_witch_defeated() {
  const enemy_t* w = boss_murla_find();
  return w && w->defeated;
}

void clamp_tick(hero_t* h) {
  actor_t* a = &h->actor;
  // The empty animation is handled first, so 1 is not taken from a length of 0. A length of 24
  // stops the tick at 23.
  if (a->anim_length == 0) {
    a->tick = 0;
  } else if (a->tick > a->anim_length - 1) {
    a->tick = a->anim_length - 1;
  }
}

void loop_tick(hero_t* h) {
  actor_t* a = &h->actor;
  // The length is tested first because a remainder by 0 is undefined. With a length of 24, tick 26
  // becomes 2.
  a->tick = a->anim_length ? a->tick % a->anim_length : 0;
}

// A tag's first tick, 0 when the animation lacks it.
u32 tag_tick(const hero_t* h, const char* name) {
  i32 t = anim_find_tag((i32)h->actor.anim, name);
  return t < 0 ? 0 : (u32)t;
}

// The input rules run in the same tick, so a held direction or a press need not wait for the next
// one. The state may therefore no longer be idle on return.
void to_idle(hero_t* h) {
  set(h, HERO_STATE_IDLE);
  hero_handle_input(h);
}

// The flip travels against the facing, so holding right turns the hero right and carries it left.
// Right wins when both are held; with neither, the facing stays.
void backflip_by_held(hero_t* h) {
  const player_t* p = hero_player(h);
  if (p->held[PLAYER_ACTION_RIGHT]) {
    h->actor.facing = 0;
  } else if (p->held[PLAYER_ACTION_LEFT]) {
    h->actor.facing = 1;
  }
  hero_set_state(h, HERO_STATE_BACKFLIP, true);
}

void face_actor(hero_t* h, const actor_t* other) { h->actor.facing = other->pos.x > h->actor.pos.x ? 0 : 1; }

void landing_rule(hero_t* h) {
  actor_t* a = &h->actor;
  if (a->pos.y > (f32)a->ground) return;
  // The rumble is taken from the landing speed, so it must come before the velocity is cleared.
  rumble_from_velocity(player_get_device(hero_slot(h)), a->vel);
  a->vel = vec3{0.0f, 0.0f, 0.0f};
  set(h, HERO_STATE_LAND);
}

void finish_recover(hero_t* h) {
  if (!ended(h)) return;
  if (buffered(h) == HERO_MOVE_BACKFLIP) {
    backflip_by_held(h);
  } else {
    to_idle(h);
  }
}

void update_hurt(hero_t* h) {
  if (!ended(h)) return;
  if (buffered(h) == HERO_MOVE_BACKFLIP) {
    backflip_by_held(h);
    return;
  }
  // The related actor may be gone by now; the hero then keeps its facing.
  if (const actor_t* attacker = entity_from_handle(h->actor.related)) face_actor(h, attacker);
  to_idle(h);
}

// The flash of a charged blow at every "charged" anchor of the current frame,
// from a combo of 10 on (the second flash from 25).
void draw_combo_fx(hero_t* h) {
  actor_t* a = &h->actor;
  if (h->combo < 10) return;
  const i32* flashes = h->state == HERO_STATE_DIVE_ATTACK ? h->divekick_fx_anim : h->combo_fx_anim;
  i32 fx = flashes[h->combo < 25 ? 0 : 1];
  i64 length = anim_get_length(fx);
  // The length is tested before it serves as the divisor for the frame below.
  if (fx <= 0 || length <= 0) return;
  // The flash runs on the global frame count, not on the blow's tick: frame 130 of a 24-long flash
  // shows its tick 10.
  const sprite_t* sprite = anim_get_sprite(fx, (i64)(s_game.frame % (u64)length));
  if (!sprite) return;
  i32 ox = 0, oy = 0;
  actor_anim_origin((i32)a->anim, &ox, &oy);
  u16 depth = (u16)(u32)(30000.0f - a->pos.z);
  u16 n = anim_count_markers((i32)a->anim, a->tick, ANIM_MARKER_ANCHOR);
  for (u16 i = 0; i < n; ++i) {
    const anim_anchor_t* anchor = anim_get_anchor((i32)a->anim, a->tick, i);
    if (!anchor || strcmp(anchor->name, "charged") != 0) continue;
    // Facing left mirrors the anchor about the origin: with an origin x of 64, an anchor at 90
    // lands on 38.
    i32 ax = a->facing ? 2 * ox - anchor->x : anchor->x;
    f32 x = (f32)(i32)(a->pos.x - (f32)ox + (f32)ax);
    // Height is subtracted from depth, so a hero higher up is drawn further up the screen.
    f32 y = (f32)(i32)(a->pos.z - a->pos.y - (f32)oy + (f32)anchor->y);
    draw_sprite(a->queue, sprite, 1, depth, x, y, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, a->facing, 0, 0xFFFFFFFF);
  }
}

void update_combo(hero_t* h) {
  actor_t* a = &h->actor;
  draw_combo_fx(h);
  // A first blow that has not landed is frozen at its "hold" tag until state_frames reaches 20, or
  // 10 in power mode. A landed hit lifts the hold. Without the tag the pose is held at tick 0.
  if ((h->state == HERO_STATE_COMBO_1 || h->state == HERO_STATE_COMBO_1_MOVING) && a->attack.landed == 0) {
    i32 hold = -1;
    for (u32 t = 0; t < a->anim_length && hold < 0; ++t) {
      u16 n = anim_count_markers((i32)a->anim, t, ANIM_MARKER_TAG);
      for (u16 i = 0; i < n && hold < 0; ++i) {
        const anim_tag_t* tag = anim_get_tag((i32)a->anim, t, i);
        if (tag && strcmp(tag->name, "hold") == 0) hold = (i32)t;
      }
    }
    u32 h_tick = hold < 0 ? 0 : (u32)hold;
    i32 window = h->power_timer > 0 ? 10 : 20;
    if (a->tick >= h_tick && h->state_frames < window) a->tick = h_tick;
  }
  if (!ended(h)) return;
  const player_t* p = hero_player(h);
  switch (p->buffered_move) {
    case HERO_MOVE_ATTACK:
      // The chain goes on only from a blow that landed.
      if (a->attack.landed == 0) {
        to_idle(h);
        return;
      }
      // The fifth blow ends the chain. Before it, both first-blow states lead to COMBO_2 and the
      // later ones add 1, so the combo constants must stay consecutive.
      if (h->state == HERO_STATE_COMBO_5) {
        to_idle(h);
        return;
      }
      set(h, h->state <= HERO_STATE_COMBO_1_MOVING ? (u32)HERO_STATE_COMBO_2 : (u32)h->state + 1);
      if (p->held[PLAYER_ACTION_LEFT]) {
        a->facing = 1;
      } else if (p->held[PLAYER_ACTION_RIGHT]) {
        a->facing = 0;
      }
      return;
    case HERO_MOVE_JUMP:
      // Clearing the count makes this jump the first of a new series.
      h->jump_count = 0;
      hero_jump(h, h->jump_speed, 1.0f);
      return;
    case HERO_MOVE_BACKFLIP:
      if (h->backflip_cooldown == 0) set(h, HERO_STATE_BACKFLIP);
      return;
    case HERO_MOVE_RUN_LEFT:
      a->facing = 1;
      set(h, HERO_STATE_RUN);
      return;
    case HERO_MOVE_RUN_RIGHT:
      a->facing = 0;
      set(h, HERO_STATE_RUN);
      return;
    default: to_idle(h); return;
  }
}

void aim_dive(hero_t* h) {
  actor_t* a = &h->actor;
  // A higher start dives faster: 15 at a height of 100 or less, 20 from 150 up.
  f32 s = math_remap_clamped(a->pos.y, 100.0f, 150.0f, 15.0f, 20.0f);
  f32 best = FLT_MAX;
  const actor_t* target = nullptr;
  auto ahead = [&](const actor_t* t) { return a->facing ? t->pos.x < a->pos.x : t->pos.x > a->pos.x; };
  // On the final stage of the ball game the dive aims at a ball below the hero; the last one found wins.
  const char* story = s_game.progress >= 0 ? level_story_name(&s_level_table, (u32)s_game.progress) : nullptr;
  if (story && strcmp(story, "BRAWLER_LEVEL_QUESSA_FINAL") == 0) {
    s_prop_pool.walk([&](prop_t* p) {
      const actor_t* t = &p->actor;
      f32 d = fabsf(t->pos.x - a->pos.x);
      if (p->behavior == PROP_BEHAVIOUR_BALL && ahead(t) && d > 50.0f && d < 200.0f && a->pos.y - t->pos.y > 20.0f) {
        best = d, target = t;
      }
    });
  }
  // Enemies are searched only when no ball was chosen, as a chosen ball leaves `best` below 200.
  if (best >= 200.0f) {
    s_enemy_pool.walk([&](enemy_t* e) {
      const actor_t* t = &e->actor;
      if (!t->alive || t->untouchable || fabsf(t->pos.z - a->pos.z) >= 20.0f) return;
      f32 d = fabsf(t->pos.x - a->pos.x);
      // The nearest enemy wins, however far; the limit of 200 is applied after the search.
      if (ahead(t) && d > 50.0f && d < best) best = d, target = t;
    });
  }
  if (target && best < 200.0f) {
    // The aim stops 30 short on the hero's side: from x 100, a target at 220 is aimed at as 190.
    vec3 aim = {a->pos.x > target->pos.x ? target->pos.x + 30.0f : target->pos.x - 30.0f, target->pos.y,
                target->pos.z};
    vec3 d = {aim.x - a->pos.x, aim.y - a->pos.y, aim.z - a->pos.z};
    f32 len = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    // A hero already at the aim point has no direction to normalise and takes the default dive
    // below.
    if (len > 0.0f) {
      // The dive falls by at least half its speed: a slope of -0.2 is steepened to -0.5. At the
      // lowest speed of 15 that is -7.5, well past the -1 at which update_dive would aim again.
      f32 uy = d.y / len < -0.5f ? d.y / len : -0.5f;
      a->vel = vec3{d.x / len * s, uy * s, d.z / len * s};
      return;
    }
  }
  a->vel = vec3{(a->facing ? -0.577f : 0.577f) * s, -0.577f * s, 0.0f};
}

void update_dive(hero_t* h) {
  actor_t* a = &h->actor;
  draw_combo_fx(h);
  u32 f = tag_tick(h, "fall");
  // The hero hangs still until the "fall" tag. Without the tag, tag_tick gives 0 and the fall
  // starts at once.
  if (a->tick < f) {
    a->vel = vec3{0.0f, 0.0f, 0.0f};
  } else {
    // A dive already under way falls faster than 1, so the aim is normally taken once, as the fall
    // begins.
    if (a->vel.y > -1.0f) aim_dive(h);
    if (ended(h)) a->tick = f;
  }
  landing_rule(h);
}

void update_down_attack(hero_t* h) {
  actor_t* a = &h->actor;
  u32 f = tag_tick(h, "fall");
  if (a->tick < f) {
    a->vel = vec3{0.0f, 0.0f, 0.0f};
  } else {
    if (ended(h)) a->tick = f;
    if (a->vel.y > -1.0f) a->vel.y = -10.0f;
  }
  // Everything below is the impact, which waits until the hero has reached its ground.
  if ((f32)a->ground < a->pos.y) return;
  actor_hit_area(a, 60.0f, 1);
  const vec3 right = {3.0f, 3.0f, 0.0f}, left = {-3.0f, 3.0f, 0.0f};
  fx_particles_emit(2, &a->pos, &right, 50, 4.0f, 30, 0);
  fx_particles_emit(2, &a->pos, &left, 50, 4.0f, 30, 0);
  if (fx_sprite_count() < 2000) fx_sprite_spawn_once("fx_hit_ground", a->pos, 2, 1, 59500, 1.0f);
  sound_play_on_player("sfx_player_impact_land_down_attack", hero_slot(h), nullptr);
  a->vel = vec3{0.0f, 0.0f, 0.0f};
  set(h, HERO_STATE_DOWN_LANDING);
}

// Returns false when the life loss freed the hero.
bool update_knockdown(hero_t* h) {
  actor_t* a = &h->actor;
  const player_t* p = hero_player(h);
  // From the second-to-last frame on, pressing A gets a hero with health left up before the
  // animation ends.
  bool early = (i64)a->tick >= (i64)anim_get_frame_start((i32)a->anim, frame_count(a->anim) - 2) &&
               p->pressed[PLAYER_ACTION_A] && p->health > 0.0f;
  if (a->pos.y > (f32)a->ground || a->vel.y > 0.0f) {
    // A small lift for the first 30 frames softens the fall. The tick stays at 0 while rising and
    // 1 while falling.
    if (h->state_frames < 30) a->vel.y += 0.15f;
    a->tick = a->vel.y >= 0.0f ? 0 : 1;
    return true;
  }
  if (p->health <= 0.0f && a->blink_timer > 0) {
    a->tick = a->anim_length ? a->anim_length - 1 : 0;
    // The timer enters at 1, set at the end of the fall, so the body lies for 60 more ticks before
    // the life is lost.
    if (++a->blink_timer >= 61) {
      hero_lose_life(h);
      return entity_from_handle(actor_entity(a)) != nullptr;
    }
    return true;
  }
  a->vel.x *= 0.75f;
  // In the air the tick is pinned to 0 or 1, so the thud at tick 2 is heard only on the ground.
  if (a->tick == 2) {
    camera_shake_set(0.0f, 4.0f);
    rumble_impact(vec2{0.0f, 4.0f});
    sound_play_on_player("sfx_player_knockdown", hero_slot(h), nullptr);
  }
  if (a->hit_in.bounces > 0) {
    a->pos.y = 0.0f;
    // The fall turns into a rise at half speed, -6 becoming 3, which sends the next tick back to
    // the airborne branch.
    a->vel.y = -0.5f * a->vel.y;
    --a->hit_in.bounces;
    a->hit_stop = 12;
    fx_motion_spawn(MOTION_LANDING, a->pos);
    return true;
  }
  if (!ended(h) && !early) return true;
  if (p->health <= 0.0f) {
    ++a->blink_timer;
  } else {
    set(h, HERO_STATE_RECOVER);
    hero_handle_input(h);
  }
  return true;
}

void update_taunt(hero_t* h) {
  actor_t* a = &h->actor;
  player_t* p = hero_player(h);
  f32 m = p->super;
  if (m < 200.0f) {
    if (!ended(h)) return;
    // A finished taunt adds 10 to the meter, capped at 200: 195 becomes 200, and the next taunt
    // starts the super.
    f32 next = m + 10.0f < 200.0f ? m + 10.0f : 200.0f;
    p->super = next < 0.0f ? 0.0f : next;
    to_idle(h);
    return;
  }
  // super_starting stays set until the animation has played out, which keeps the sequence from
  // starting twice in one taunt.
  if (!s_game.super_starting) {
    super_sequence_start(h);
    hero_tutorial_check(h, HERO_LESSON_SUPER);
    sound_play_on_player("sfx_super_activate", hero_slot(h), nullptr);
  }
  if (s_game.super_active) {
    u32 hold = tag_tick(h, "hold");
    bool reached = a->tick >= hold;
    // The pose is frozen at the "hold" tag while the super runs; the rest of the animation plays
    // once it is over.
    if (reached) a->tick = hold;
    super_sequence_update(h, reached ? 1 : 0);
    return;
  }
  if (!ended(h)) return;
  s_game.super_starting = 0;
  a->dodging = 0;
  p->super = 0.0f;
  to_idle(h);
}

void hold_victim(hero_t* h, actor_t* victim) {
  actor_hold_position(&h->actor, victim, 0);
  // The depth is set after the hold, so it stands whatever depth the hold gave the victim.
  victim->pos.z = h->actor.pos.z - 1.0f;
}

void update_grab_strike(hero_t* h) {
  if (h->state == HERO_STATE_GRAB_PUNCH) draw_combo_fx(h);
  if (actor_t* victim = entity_from_handle(h->actor.related)) {
    hold_victim(h, victim);
    if (victim->untouchable) set(h, HERO_STATE_IDLE);
  }
  // The hero goes back to the grab, whose own rule lets go if the victim no longer exists.
  if (ended(h)) set(h, HERO_STATE_GRAB);
}

void update_throw(hero_t* h) {
  actor_t* a = &h->actor;
  if (ended(h)) to_idle(h);
  actor_t* victim = entity_from_handle(a->related);
  if (!victim) return;
  actor_hold_position(a, victim, 0);
  u16 n = anim_count_markers((i32)a->anim, a->tick, ANIM_MARKER_TAG);
  for (u16 i = 0; i < n; ++i) {
    const anim_tag_t* tag = anim_get_tag((i32)a->anim, a->tick, i);
    if (!tag || strcmp(tag->name, "throw") != 0 || !(victim = entity_from_handle(a->related))) continue;
    player_t* p = hero_player(h);
    ++p->stats_stage.throws;
    ++p->stats_level.throws;
    // The direction must be set before the attack is copied into the victim's hit, or the throw
    // would use the old one.
    a->attack.direction = a->facing ? -1 : 1;
    victim->hit_in = a->attack;
  }
}

void update_running_kick(hero_t* h) {
  actor_t* a = &h->actor;
  draw_combo_fx(h);
  // The last two frames repeat for as long as the kick keeps sliding.
  if (ended(h)) a->tick = (u32)anim_get_frame_start((i32)a->anim, frame_count(a->anim) - 2);
  // By this factor alone a speed of 8 drops below 1 after 20 ticks, or 51 in power mode. Hit stop
  // suspends the slowing.
  if (a->hit_stop == 0) a->vel.x *= h->power_timer > 0 ? 0.96f : 0.9f;
  if (fabsf(a->vel.x) < 1.0f) {
    a->vel.x = 0.0f;
    set(h, buffered(h) == HERO_MOVE_ATTACK ? HERO_STATE_COMBO_1 : HERO_STATE_IDLE);
  }
}

// `move_x` is the speed the run starts with: the pivot passes the full run speed, a landing only
// the walk speed.
void run_from_buffer(hero_t* h, bool left, f32 move_x) {
  h->actor.facing = left;
  f32 run = hero_scaled(h, h->run_speed);
  h->target_vel_x = left ? -run : run;
  h->move_vel_x = move_x;
  set(h, HERO_STATE_RUN);
}

// The state's rule; false when the hero was freed meanwhile.
bool state_rule(hero_t* h) {
  actor_t* a = &h->actor;
  switch (h->state) {
    case HERO_STATE_IDLE:
    case HERO_STATE_WALK:
    case HERO_STATE_RUN: loop_tick(h); break;
    case HERO_STATE_SLIDE:
      clamp_tick(h);
      a->vel.x *= 0.85f;
      if (fabsf(a->vel.x) < 0.2f) {
        a->vel.x = 0.0f;
        set(h, HERO_STATE_IDLE);
      }
      break;
    case HERO_STATE_PIVOT:
      if (!ended(h)) break;
      if (buffered(h) == HERO_MOVE_RUN_LEFT || buffered(h) == HERO_MOVE_RUN_RIGHT) {
        bool left = buffered(h) == HERO_MOVE_RUN_LEFT;
        f32 run = hero_scaled(h, h->run_speed);
        h->move_vel_y = h->target_vel_y;
        h->move_vel_z = h->target_vel_z;
        run_from_buffer(h, left, left ? -run : run);
      } else {
        // With no run buffered, the pivot simply ends facing the other way.
        a->facing = !a->facing;
        to_idle(h);
      }
      break;
    case HERO_STATE_JUMP:
    case HERO_STATE_RISING_ATTACK:
      clamp_tick(h);
      if (a->vel.y <= 0.0f) set(h, HERO_STATE_FALL);
      break;
    case HERO_STATE_FALL:
      clamp_tick(h);
      h->move_vel_x = hero_smooth(h->target_vel_x, h->move_vel_x);
      h->move_vel_y = hero_smooth(h->target_vel_y, h->move_vel_y);
      h->move_vel_z = hero_smooth(h->target_vel_z, h->move_vel_z);
      landing_rule(h);
      break;
    case HERO_STATE_LAND:
      if (!ended(h)) break;
      if (buffered(h) == HERO_MOVE_BACKFLIP) {
        backflip_by_held(h);
      } else if (h->land_run == 2) {
        // A carried run resumes towards the facing.
        run_from_buffer(h, a->facing != 0, a->facing ? -hero_scaled(h, h->walk_speed) : hero_scaled(h, h->walk_speed));
      } else {
        to_idle(h);
      }
      break;
    case HERO_STATE_COMBO_1:
    case HERO_STATE_COMBO_1_MOVING:
    case HERO_STATE_COMBO_2:
    case HERO_STATE_COMBO_3:
    case HERO_STATE_COMBO_4:
    case HERO_STATE_COMBO_5: update_combo(h); break;
    case HERO_STATE_DIVE_ATTACK: update_dive(h); break;
    case HERO_STATE_DOWN_ATTACK: update_down_attack(h); break;
    case HERO_STATE_DOWN_LANDING:
    case HERO_STATE_RECOVER:
    case HERO_STATE_ENTRANCE: finish_recover(h); break;
    case HERO_STATE_BACKFLIP: {
      f32 step = 2.25f * h->walk_speed;
      // The step goes straight into the position, so the velocity plays no part in it, and power
      // mode does not lengthen it. A walk speed of 4 gives 9 a tick.
      a->pos.x += a->facing ? step : -step;
      if (!ended(h)) break;
      if (buffered(h) == HERO_MOVE_BACKFLIP) {
        backflip_by_held(h);
      } else {
        to_idle(h);
      }
      break;
    }
    case HERO_STATE_FROZEN:
      if (h->state_frames < 30 && (a->pos.y > (f32)a->ground || a->vel.y > 0.0f)) a->vel.y += 0.15f;
      // The ice breaks when its animation ends, or after 30 frames if the witch is defeated.
      if (ended(h) || (h->state_frames >= 30 && sea_witch_defeated())) {
        fx_ice_debris_spawn(a);
        a->pos.y += 20.0f;
        // The upward speed makes the knockdown begin in its airborne branch.
        a->vel.y = 1.0f;
        h->struggle = 0.0f;
        set(h, HERO_STATE_KNOCKDOWN);
      }
      break;
    case HERO_STATE_KNOCKDOWN: return update_knockdown(h);
    case HERO_STATE_HIT_LOW:
    case HERO_STATE_HIT_HIGH:
    case HERO_STATE_HIT_BACK: update_hurt(h); break;
    case HERO_STATE_HELD:
    case HERO_STATE_STUN:
      // Neither state ends here; the hero only keeps animating and facing its holder.
      if (h->state == HERO_STATE_HELD) {
        loop_tick(h);
      } else {
        clamp_tick(h);
      }
      if (const actor_t* holder = entity_from_handle(a->related)) face_actor(h, holder);
      break;
    case HERO_STATE_GRAB:
      if (ended(h)) a->tick = a->anim_length ? a->anim_length - 1 : 0;
      if (actor_t* victim = entity_from_handle(a->related)) {
        hold_victim(h, victim);
      } else {
        set(h, HERO_STATE_IDLE);
      }
      break;
    case HERO_STATE_GRAB_PUNCH:
    case HERO_STATE_GRAB_KICK: update_grab_strike(h); break;
    case HERO_STATE_THROW: update_throw(h); break;
    case HERO_STATE_RUNNING_KICK: update_running_kick(h); break;
    case HERO_STATE_ROOFTOP_JUMP:
      clamp_tick(h);
      // Once the leap turns downwards the height is pinned at 270, so the hero does not sink while
      // the state lasts.
      if (a->vel.y < 0.0f) a->pos.y = 270.0f;
      break;
    case HERO_STATE_TAUNT: update_taunt(h); break;
    case HERO_STATE_MORPH:
      if (ended(h)) {
        // The civilian flag and the animations change before idle is entered, so idle starts with
        // the hero's own set.
        h->civilian = 0;
        hero_set_anims(h, (i32)a->type);
        to_idle(h);
      }
      break;
    default: break;
  }
  return true;
}

}  // namespace

void hero_update_state(hero_t* h) {
  actor_t* a = &h->actor;
  // A held animation stops the state rules along with the clock, but the sprite is still
  // refreshed.
  if (!a->anim_hold) {
    a->tick = a->next_tick;
    if (!state_rule(h)) return;  // the life loss freed the hero
  }
  // The sprite is fetched last because the rule may have changed both the animation and the tick.
  a->sprite = anim_get_sprite((i32)a->anim, a->tick);
}
