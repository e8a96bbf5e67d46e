#include "scripted_player.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actors/entity.h"
#include "bosses/boss_wattlor.h"
#include "enemies/enemies.h"
#include "harness.h"
#include "heroes/hero.h"
#include "hud/hud.h"
#include "hud/mash_prompt.h"
#include "input/input.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/walkable.h"
#include "menus/hub_interact.h"
#include "players/players.h"
#include "props/elevator.h"
#include "props/prop_hazards.h"
#include "props/props.h"
#include "scripted_coaster.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/object_types.h"

namespace {

const u32 PAD_A = 1u << INPUT_BUTTON_A;  // jump, and accept
const u32 PAD_X = 1u << INPUT_BUTTON_X;  // attack
const u32 PAD_B = 1u << INPUT_BUTTON_B;  // dodge (a flip that no blow lands on)
const u32 PAD_Y = 1u << INPUT_BUTTON_Y;  // taunt; with a full meter, the super attack
const u32 PAD_UP = 1u << INPUT_BUTTON_DPAD_UP;
const u32 PAD_DOWN = 1u << INPUT_BUTTON_DPAD_DOWN;
const u32 PAD_LEFT = 1u << INPUT_BUTTON_DPAD_LEFT;
const u32 PAD_RIGHT = 1u << INPUT_BUTTON_DPAD_RIGHT;

const u32 GRELL_BLADE = 6;  // the blade grell's enemy type

const f32 LOW_HEALTH = 40.0f;
const f32 DEPTH_LINE = 5.0f;     // depth difference the hero lines up within
const f32 REACH_NEAR = 14.0f;    // the nearest x distance it strikes from
const f32 REACH_FAR = 56.0f;     // and the farthest: a wide body keeps the hero this far off
const f32 FLYING = 30.0f;        // height above which an enemy is jumped at
const f32 HAZARD_RADIUS = 45.0f;
const f32 BALL_STRIKE_HEIGHT = 40.0f;  // a lobbed ball is struck once it falls below twice this
const f32 BALL_MEET_OFFSET = 24.0f;    // and met this far past where it falls to that height
const f32 BALL_STRIKE_LEAD = 5.0f;     // ticks of a ball's flight a blow is pressed ahead of its reach

u32 next_random(scripted_player_t* p) {
  u64 x = p->rng;
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  p->rng = x;
  return (u32)(x >> 32);
}

hero_t* hero_of(i32 slot) {
  if (slot < 0 || slot >= (i32)PLAYER_COUNT || !s_players[slot].hero) return nullptr;
  hero_t* h = s_hero_pool.lookup(s_players[slot].hero);
  return h && h->actor.alive ? h : nullptr;
}

// A button pressed on this tick only when it was not held on the last: a tap every other tick.
u32 tap(const scripted_player_t* p, u32 button) { return (p->held & button) ? 0 : button; }

// The stick toward (x, z) from the hero: dead zones of `near_x` and DEPTH_LINE.
u32 toward(const actor_t* a, f32 x, f32 z, f32 near_x) {
  u32 b = 0;
  if (x > a->pos.x + near_x) b |= PAD_RIGHT;
  if (x < a->pos.x - near_x) b |= PAD_LEFT;
  if (z > a->pos.z + DEPTH_LINE) b |= PAD_DOWN;
  if (z < a->pos.z - DEPTH_LINE) b |= PAD_UP;
  return b;
}

bool enemy_targetable(const enemy_t* e) {
  const actor_t& a = e->actor;
  return a.alive && e->health > 0.0f && !e->fragile && a.pos.y < 200.0f;
}

enemy_t* nearest_enemy(const actor_t* from) {
  enemy_t* best = nullptr;
  f32 best_d = 1e30f;
  const f32 left = s_camera.pos.x - 260.0f, right = s_camera.pos.x + 260.0f;
  s_enemy_pool.walk([&](enemy_t* e) {
    if (!enemy_targetable(e)) return;
    const actor_t& a = e->actor;
    if (!e->is_boss && (a.pos.x < left || a.pos.x > right)) return;  // not on the screen yet
    const f32 dx = a.pos.x - from->pos.x, dz = (a.pos.z - from->pos.z) * 2.0f;
    f32 d = dx * dx + dz * dz;
    if (a.untouchable || (e->is_boss && a.dodging)) d += 1e8f;  // one that can be struck (a boss can parry) comes first
    if (d < best_d) {
      best_d = d;
      best = e;
    }
  });
  return best;
}

// A bomb or boulder on its way down, or a bomb on the floor about to go off, near the hero.
const prop_t* hazard_near(const actor_t* from) {
  const prop_t* found = nullptr;
  s_prop_pool.walk([&](prop_t* p) {
    if (!p->actor.alive) return;
    const i32 b = p->behavior;
    if (b != PROP_BEHAVIOUR_BOMB && b != PROP_BEHAVIOUR_BOULDER && b != PROP_BEHAVIOUR_CRANBERRY_BOMB &&
        b != PROP_BEHAVIOUR_WAND_LIGHTNING)
      return;
    const f32 dx = p->actor.pos.x - from->pos.x, dz = p->actor.pos.z - from->pos.z;
    if (dx * dx + dz * dz < HAZARD_RADIUS * HAZARD_RADIUS) found = p;
  });
  return found;
}

const prop_t* nearest_health(const actor_t* from) {
  const prop_t* best = nullptr;
  f32 best_d = 1e30f;
  s_prop_pool.walk([&](prop_t* p) {
    if (!p->actor.alive || !p->collectable || p->amount_health <= 0.0f) return;
    const f32 dx = p->actor.pos.x - from->pos.x, dz = p->actor.pos.z - from->pos.z;
    const f32 d = dx * dx + dz * dz;
    if (d < best_d) {
      best_d = d;
      best = p;
    }
  });
  return best;
}

const prop_t* hub_exit() {
  const prop_t* found = nullptr;
  s_prop_pool.walk([&](prop_t* p) {
    if (p->actor.alive && p->hub_text[0] && hub_command_parse(p->hub_text).kind == HUB_COMMAND_EXIT) found = p;
  });
  return found;
}

// An energy ball on its way at the heroes (one a blow has sent back aims at the enemies alone).
const prop_t* ball_incoming(const actor_t* from) {
  const prop_t* best = nullptr;
  f32 best_d = 1e30f;
  s_prop_pool.walk([&](prop_t* p) {
    if (!p->actor.alive || p->behavior != PROP_BEHAVIOUR_BALL || !(p->actor.attack.target_kinds & ENTITY_HERO)) return;
    const f32 d = fabsf(p->actor.pos.x - from->pos.x);
    if (d < best_d) {
      best_d = d;
      best = p;
    }
  });
  return best;
}

// Stands on the ball's depth line facing it and strikes as it comes within reach: the blow sends it
// back. A lobbed ball (one that falls) is met where its arc comes down to a blow's height.
u32 return_ball(scripted_player_t* p, const actor_t* a, const prop_t* ball) {
  const actor_t& t = ball->actor;
  f32 meet_x = a->pos.x;
  const bool lobbed = ball->physics_object && ball->weight > 0.0f && !ball->has_constant_motion;
  if (lobbed) {
    vec3 at = t.pos, v = t.vel;
    for (i32 i = 0; i < 600 && at.y > BALL_STRIKE_HEIGHT; ++i) {
      at.x += v.x, at.y += v.y;
      v.y -= ball->weight;
    }
    meet_x = at.x + (t.vel.x > 0.0f ? BALL_MEET_OFFSET : -BALL_MEET_OFFSET);
  }
  const f32 dx = t.pos.x - a->pos.x, dz = t.pos.z - a->pos.z;
  u32 b = 0;
  if (dz > 2.0f) b |= PAD_DOWN;
  if (dz < -2.0f) b |= PAD_UP;
  if (lobbed && fabsf(meet_x - a->pos.x) > 3.0f) {
    p->policy = "run under the ball";
    return b | (meet_x > a->pos.x ? PAD_RIGHT : PAD_LEFT);
  }
  const bool facing = (dx < 0) == (a->facing != 0);
  if (!facing && fabsf(dx) > 4.0f) {
    p->policy = "face the ball";
    return b | (dx > 0 ? PAD_RIGHT : PAD_LEFT);
  }
  // A fast ball is struck early: the blow's box comes out some ticks after the press.
  const bool coming = (dx < 0) == (t.vel.x > 0) || fabsf(t.vel.x) < 0.5f;
  const f32 reach = REACH_FAR + (coming ? fabsf(t.vel.x) * BALL_STRIKE_LEAD : 0.0f);
  if (fabsf(dx) <= reach && fabsf(dz) <= DEPTH_LINE && (!lobbed || t.pos.y < BALL_STRIKE_HEIGHT * 2.0f)) {
    p->policy = "return the ball";
    return b | tap(p, PAD_X);
  }
  p->policy = "wait for the ball";
  return b;
}

// A device the boss marks for breaking (the arena's robo pillars), still standing.
const prop_t* device_to_break(const actor_t* from) {
  const prop_t* best = nullptr;
  f32 best_d = 1e30f;
  s_prop_pool.walk([&](prop_t* p) {
    if (!p->actor.alive || p->behavior != PROP_BEHAVIOUR_ROBO_PILLAR || p->health <= 0.0f) return;
    const f32 dx = p->actor.pos.x - from->pos.x, dz = p->actor.pos.z - from->pos.z;
    const f32 d = dx * dx + dz * dz;
    if (d < best_d) {
      best_d = d;
      best = p;
    }
  });
  return best;
}

// Walks to the inner side of a prop's base, on the middle of its depth (a blow lands on a base only
// at a depth inside it), faces it and strikes.
u32 break_prop(scripted_player_t* p, const actor_t* a, const prop_t* target) {
  i32 c[4][3];
  prop_collider_quad(target, c);
  i32 x0 = c[0][0], x1 = c[0][0], z0 = c[0][2], z1 = c[0][2];
  for (const auto& k : c) {
    x0 = k[0] < x0 ? k[0] : x0, x1 = k[0] > x1 ? k[0] : x1;
    z0 = k[2] < z0 ? k[2] : z0, z1 = k[2] > z1 ? k[2] : z1;
  }
  const f32 mid_z = 0.5f * (f32)(z0 + z1);
  const bool right_of = target->actor.pos.x < s_camera.pos.x;  // the side toward the arena's middle
  const f32 want_x = right_of ? (f32)x1 + REACH_NEAR : (f32)x0 - REACH_NEAR;
  const f32 dz = mid_z - a->pos.z;
  const f32 dx = want_x - a->pos.x;
  const f32 band = 0.25f * (f32)(z1 - z0);
  if (fabsf(dz) <= band && fabsf(dx) <= REACH_NEAR * 0.75f) {
    if ((a->facing != 0) != right_of) {
      p->policy = "turn to the device";
      return right_of ? PAD_LEFT : PAD_RIGHT;
    }
    p->policy = "break the device";
    return tap(p, PAD_X);
  }
  p->policy = "walk to the device";
  u32 b = 0;
  if (dx > 2.0f) b |= PAD_RIGHT;
  if (dx < -2.0f) b |= PAD_LEFT;
  if (dz > band * 0.5f) b |= PAD_DOWN;
  if (dz < -band * 0.5f) b |= PAD_UP;
  return b;
}

bool winding_up(u32 state) {
  switch (state) {
    case ENEMY_ATTACK_1:
    case ENEMY_ATTACK_1_MOVING:
    case ENEMY_ATTACK_2:
    case ENEMY_QUICKCOMBO:
    case ENEMY_COMBO_4:
    case ENEMY_COMBO_5:
    case ENEMY_RISING_ATTACK:
    case ENEMY_AOE_ATTACK:
    case ENEMY_RUNNING_KICK:
    case ENEMY_GRAB: return true;
    default: return false;
  }
}

// What is about to strike the hero: an enemy starting a blow close by on its depth line and facing it
// (a slam strikes all round), or one charging along its line from anywhere on the screen.
enum threat_t { THREAT_NONE, THREAT_BLOW, THREAT_CHARGE };

threat_t threat_to(const actor_t* a, f32* from_x, f32* from_z, f32* from_reach) {
  threat_t found = THREAT_NONE;
  s_enemy_pool.walk([&](enemy_t* e) {
    const actor_t& t = e->actor;
    if (!t.alive || e->health <= 0.0f || found == THREAT_BLOW) return;
    const f32 dx = a->pos.x - t.pos.x, dz = fabsf(a->pos.z - t.pos.z);
    const bool faces = (dx < 0.0f) == (t.facing != 0);
    if (e->state == ENEMY_AOE_ATTACK && fabsf(dx) < 100.0f && dz < 50.0f) {
      found = THREAT_BLOW;
    } else if (winding_up(e->state) && faces && fabsf(dx) < fmaxf(90.0f, e->attack_distance + 10.0f) && dz < 16.0f &&
               e->state_frames < 8) {
      found = THREAT_BLOW;
    } else if (e->state == ENEMY_TELEGRAPH && fabsf(dx) <= REACH_FAR - 6.0f && dz <= DEPTH_LINE * 1.5f) {
      return;  // a wind-up within a blow's reach is struck, which stops the charge
    } else if ((e->state == ENEMY_CHARGE || e->state == ENEMY_TELEGRAPH) && faces && dz < 20.0f &&
               fabsf(dx) < 480.0f) {
      found = THREAT_CHARGE;
    } else {
      return;
    }
    *from_x = t.pos.x;
    *from_z = t.pos.z;
    *from_reach = e->attack_distance;
  });
  return found;
}

// The way a flip takes the hero clear of an enemy at `from_x`: away from it while the floor behind
// the hero has room for the flip, else past it when it stands close; zero when neither fits.
u32 flip_way(const actor_t* a, f32 from_x) {
  const f32 FLIP = 60.0f;  // a flip's length, and a little
  const bool left_of = from_x > a->pos.x;
  const f32 room = left_of ? a->pos.x - (s_camera.pos.x - 240.0f) : s_camera.pos.x + 240.0f - a->pos.x;
  if (room > FLIP * 2.0f) return left_of ? PAD_LEFT : PAD_RIGHT;
  if (fabsf(from_x - a->pos.x) < FLIP * 0.6f) return left_of ? PAD_RIGHT : PAD_LEFT;
  return 0;
}

// The gobbler's spinning beam strikes what stands below its height as it sweeps past: a high jump as it
// comes round to the hero, read off the beam's angle as it is drawn. While it spins nothing else is
// worth a jump: the hero waits for it. Whether a beam spins; `b` gets the buttons.
bool jump_the_beam(scripted_player_t* p, const hero_t* h, u32* b) {
  const actor_t* a = &h->actor;
  const enemy_t* spinner = nullptr;
  s_enemy_pool.walk([&](enemy_t* e) {
    if (e->actor.alive && e->actor.type == BOSS_WATTLOR && e->state == ENEMY_QUICKCOMBO && e->state_frames >= 40)
      spinner = e;
  });
  if (!spinner || spinner->actor.anim_length == 0) return false;
  const actor_t& t = spinner->actor;
  const f32 angle = (f32)t.tick * 360.0f / (f32)t.anim_length - 22.5f;
  // The drawn angle steps with the spin's frames: its speed is smoothed over some ticks.
  f32 step = angle - p->beam_angle;
  step = step < 0.0f ? step + 360.0f : step;
  p->beam_angle = angle;
  if (step < 20.0f) p->beam_speed = p->beam_speed * 0.9f + step * 0.1f;
  const f32 bearing = atan2f(t.pos.z - a->pos.z, t.pos.x - a->pos.x) * 57.2957795f + 180.0f;
  const f32 ahead = fmodf(bearing - angle + 720.0f, 360.0f);  // degrees the beam still turns to reach the hero
  // Aloft above the beam's height from some 8 ticks into a jump until some 30.
  const bool coming = p->beam_speed > 0.5f && ahead > p->beam_speed * 8.0f && ahead < p->beam_speed * 14.0f;
  if (a->pos.y > (f32)a->ground + 0.5f) {
    p->policy = "over the beam";
    *b = PAD_A;  // held, the jump goes higher
  } else {
    p->policy = coming ? "jump the beam" : "wait for the beam";
    *b = coming ? tap(p, PAD_A) : 0;
  }
  return true;
}

// A dodge away from a blow about to land (the flip goes the way the stick points); a step off the depth
// line of a charge. Zero when nothing threatens or no dodge is possible.
u32 dodge(scripted_player_t* p, const hero_t* h) {
  const actor_t* a = &h->actor;
  if (h->state == HERO_STATE_BACKFLIP && p->tick - p->dodged_at < 20) {
    // A blow pressed now would end the flip: it comes as the flip ends, at the back of one flipped past.
    p->policy = "dodge";
    return p->tick - p->dodged_at >= 10 && p->dodge_through ? tap(p, PAD_X) : p->dodge_stick;
  }
  // Getting up or reeling beside an enemy: a flip buffered now comes at once, the way the stick points,
  // toward the open floor (past the enemy when it holds the hero against the screen's edge).
  if (h->state == HERO_STATE_RECOVER || h->state == HERO_STATE_HIT_LOW || h->state == HERO_STATE_HIT_HIGH ||
      h->state == HERO_STATE_HIT_BACK) {
    const enemy_t* e = nearest_enemy(a);
    if (!e || fabsf(e->actor.pos.z - a->pos.z) > 20.0f) return 0;
    const u32 way = flip_way(a, e->actor.pos.x);
    if (!way) return 0;
    p->policy = "flip out";
    p->dodge_stick = way;
    p->dodge_through = (way == PAD_RIGHT) == (e->actor.pos.x > a->pos.x);
    p->dodged_at = p->tick;
    return way | tap(p, PAD_B);
  }
  f32 from_x = 0.0f, from_z = 0.0f, from_reach = 0.0f;
  const threat_t threat = threat_to(a, &from_x, &from_z, &from_reach);
  if (threat == THREAT_NONE) return 0;
  // Past one that strikes from close by, to strike its back, and in at one that strikes from beyond a
  // blow's reach; else away.
  const bool through = threat == THREAT_BLOW && (fabsf(from_x - a->pos.x) < 50.0f || from_reach > REACH_FAR);
  const u32 away = through ? (from_x > a->pos.x ? PAD_RIGHT : PAD_LEFT) : flip_way(a, from_x);
  if (threat == THREAT_CHARGE) {
    // Away from the charger's line, unless the floor ends that way.
    f32 lo, hi;
    walkable_depth_range_at(a->pos.x, &lo, &hi);
    const bool down = a->pos.z >= from_z ? hi - a->pos.z > 20.0f : a->pos.z - lo < 20.0f;
    p->policy = "step off the charge";
    return down ? PAD_DOWN : PAD_UP;
  }
  const bool can_flip = h->state == HERO_STATE_IDLE || h->state == HERO_STATE_WALK || h->state == HERO_STATE_LAND ||
                        (h->state >= HERO_STATE_COMBO_1 && h->state <= HERO_STATE_COMBO_4);
  if (!can_flip || !away || p->tick - p->dodged_at < 62) return 0;
  p->policy = "dodge";
  p->dodged_at = p->tick;
  p->dodge_stick = away;
  p->dodge_through = through;
  return away | PAD_B;
}

// The super attack once the HUD shows the meter full, while something it can strike is on the screen.
bool super_ready(const scripted_player_t* p, const hero_t* h, const enemy_t* e) {
  if (s_players[p->slot].super < 200.0f || s_game.super_active || e->actor.dodging) return false;
  return h->state == HERO_STATE_IDLE || h->state == HERO_STATE_WALK || h->state == HERO_STATE_GRAB;
}

u32 fight(scripted_player_t* p, const hero_t* h, const enemy_t* e) {
  const actor_t* a = &h->actor;
  const actor_t* t = &e->actor;
  const f32 dx = t->pos.x - a->pos.x, adx = fabsf(dx);
  const f32 dz = t->pos.z - a->pos.z;

  if (super_ready(p, h, e)) {
    p->policy = "super attack";
    return tap(p, PAD_Y);
  }
  u32 beam = 0;
  if (jump_the_beam(p, h, &beam)) return beam;
  if (scripted_boss_lets_dodge()) {
    if (const u32 d = dodge(p, h)) return d;
  }

  if (h->state == HERO_STATE_GRAB || h->state == HERO_STATE_GRAB_PUNCH || h->state == HERO_STATE_GRAB_KICK) {
    p->policy = "grab and throw";
    // Two blows, then a throw; now and then a throw at once, away from the crowd.
    if (next_random(p) % 4 == 0) return tap(p, PAD_X) | (dx > 0 ? PAD_LEFT : PAD_RIGHT);
    return tap(p, PAD_X);
  }

  if (t->pos.y > FLYING && t->pos.y < 120.0f) {
    p->policy = "jump attack";
    u32 b = toward(a, t->pos.x, t->pos.z, REACH_NEAR);
    if (adx < REACH_FAR + 20.0f && fabsf(dz) < DEPTH_LINE * 2.0f) {
      if (a->pos.y <= (f32)a->ground + 0.5f) return b | tap(p, PAD_A);
      if (a->pos.y + 30.0f > t->pos.y) b |= tap(p, PAD_X);
    }
    return b;
  }

  // A blade grell backs off to the wall behind it while the hero faces it, and comes in to slash when the
  // hero does not: the hero turns its back and lets it come (its slash is dodged past, and its back struck).
  const bool facing = (dx < 0) == (a->facing != 0);
  if (t->type == GRELL_BLADE && adx > 70.0f && (e->state == ENEMY_IDLE || e->state == ENEMY_WALK) &&
      (h->state == HERO_STATE_IDLE || h->state == HERO_STATE_WALK)) {
    p->policy = "back to the blade";
    return facing ? (dx > 0 ? PAD_LEFT : PAD_RIGHT) : 0;
  }

  // One that keeps its distance beyond a blow's reach (and stands still while a hero is in the air)
  // is jumped at from where it waits, with blows in the air.
  const bool keeps_off = e->attack_distance > REACH_FAR;
  if (keeps_off && adx > REACH_FAR * 0.75f && adx < e->attack_distance + 30.0f && fabsf(dz) <= DEPTH_LINE * 1.5f) {
    p->policy = "jump at the one that keeps off";
    const u32 at = dx > 0 ? PAD_RIGHT : PAD_LEFT;
    if (a->pos.y <= (f32)a->ground + 0.5f) return at | tap(p, PAD_A);
    return at | tap(p, PAD_X);
  }

  // Stand on the enemy's depth line, just off its side, facing it.
  const f32 side = dx > 0 ? -1.0f : 1.0f;  // the side of the enemy the hero stands on
  const f32 want_x = t->pos.x + side * REACH_NEAR;
  const f32 want_z = t->pos.z + (p->jitter_frames > 0 ? p->jitter_z : 0.0f);
  if (p->jitter_frames > 0) --p->jitter_frames;
  const bool lined_up = fabsf(dz) <= DEPTH_LINE * 1.5f;
  const bool in_reach = adx >= REACH_NEAR * 0.5f && adx <= REACH_FAR;
  if (lined_up && in_reach) {
    if (!facing) {
      p->policy = "turn";
      return dx > 0 ? PAD_RIGHT : PAD_LEFT;
    }
    // Blows that stop landing give way to jump attacks for a while, and back.
    if (p->target_health != e->health || p->target != e) p->stale_frames = 0;
    p->target = e;
    p->target_health = e->health;
    if (++p->stale_frames > 90) {
      // Either jump attacks, or a step back that draws the enemy off a wall or a door into reach.
      p->stale_frames = 0;
      if (next_random(p) % 2) {
        p->jump_frames = 60 + (i32)(next_random(p) % 60);
      } else {
        p->back_frames = 40 + (i32)(next_random(p) % 80);
      }
    }
    if (p->back_frames > 0) {
      --p->back_frames;
      p->policy = "step back";
      return dx > 0 ? PAD_LEFT : PAD_RIGHT;
    }
    if (p->jump_frames > 0) {
      --p->jump_frames;
      p->policy = "jump attack in reach";
      const u32 at = dx > 0 ? PAD_RIGHT : PAD_LEFT;
      if (a->pos.y <= (f32)a->ground + 0.5f) return at | tap(p, PAD_A);
      return at | tap(p, PAD_X);
    }
    p->policy = "attack";
    // Now and then a pause in the combo, so that a finisher is not always the blow that lands.
    if (next_random(p) % 16 == 0) return 0;
    return tap(p, PAD_X);
  }
  p->policy = "approach";
  if (next_random(p) % 400 == 0) {
    p->jitter_frames = 30;
    p->jitter_z = (next_random(p) % 2 ? 1.0f : -1.0f) * 20.0f;
  }
  return toward(a, want_x, want_z, 3.0f);
}

// A walk that takes the hero nowhere (a prop or a wall in the way) turns into a step up or down the
// floor, toward the side with more room, until the way is clear.
u32 round_obstacles(scripted_player_t* p, const hero_t* h, u32 b) {
  const actor_t* a = &h->actor;
  const bool walking = (b & (PAD_LEFT | PAD_RIGHT)) && (h->state == HERO_STATE_WALK || h->state == HERO_STATE_RUN);
  if (!walking || fabsf(a->pos.x - p->walk_x) > 0.5f || fabsf(a->pos.z - p->walk_z) > 0.5f) {
    p->walk_x = a->pos.x;
    p->walk_z = a->pos.z;
    p->blocked_frames = 0;
  } else if (++p->blocked_frames > 12 && p->detour_frames == 0) {
    f32 lo, hi;
    walkable_depth_range_at(a->pos.x, &lo, &hi);
    p->detour = a->pos.z - lo < hi - a->pos.z ? PAD_DOWN : PAD_UP;
    p->detour_frames = 40;
  }
  if (p->detour_frames == 0) return b;
  --p->detour_frames;
  return (b & ~(PAD_UP | PAD_DOWN)) | p->detour;
}

}  // namespace

void scripted_player_init(scripted_player_t* p, i32 slot, i32 pad, u64 seed) {
  *p = scripted_player_t{};
  p->slot = slot;
  p->pad = pad;
  p->rng = seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
  p->policy = "none";
  p->training.step = -1;
}

void scripted_player_release(scripted_player_t* p) {
  p->held = 0;
  harness_pad(p->pad, 0, 0.0f, 0.0f);
}

void scripted_player_think(scripted_player_t* p) {
  ++p->tick;
  u32 b = 0;
  hero_t* h = hero_of(p->slot);
  if (s_mash.mash_count > 0 && s_mash.mash_state == MASH_MASHING) {
    p->policy = "mash";
    b = tap(p, PAD_X);
  } else if (results_active() || s_game.transition_active) {
    p->policy = "wait";
  } else if (scripted_training_think(p, h, &b)) {
    // the combat training's lessons
  } else if (scripted_coaster_riding()) {
    b = scripted_coaster_think(p);
  } else if (!h) {
    p->policy = "no hero";
  } else {
    const actor_t* a = &h->actor;
    const prop_t* hazard = hazard_near(a);
    const prop_t* food = s_players[p->slot].health < LOW_HEALTH ? nearest_health(a) : nullptr;
    const prop_t* exit = s_level.level_hub ? hub_exit() : nullptr;
    enemy_t* e = exit ? nullptr : nearest_enemy(a);
    const prop_t* device = exit ? nullptr : device_to_break(a);
    const prop_t* ball = exit ? nullptr : ball_incoming(a);
    if (scripted_boss_think(p, h, &b)) {
    } else if (hazard) {
      p->policy = "leave the hazard";
      b = toward(a, a->pos.x + (a->pos.x < hazard->actor.pos.x ? -60.0f : 60.0f),
                 a->pos.z + (a->pos.z < hazard->actor.pos.z ? -40.0f : 40.0f), 1.0f);
    } else if (food) {
      p->policy = "fetch health";
      b = toward(a, food->actor.pos.x, food->actor.pos.z, 2.0f);
    } else if (exit) {
      const f32 dx = exit->actor.pos.x - a->pos.x, dz = exit->actor.pos.z - a->pos.z;
      if (dx * dx + dz * dz < (f32)(HUB_REACH * HUB_REACH) * 0.5f) {
        p->policy = "use the exit";
        b = tap(p, PAD_A) & (p->tick % 4 == 0 ? PAD_A : 0);
      } else {
        p->policy = "walk to the exit";
        b = toward(a, exit->actor.pos.x, exit->actor.pos.z, 4.0f);
      }
    } else if (ball) {
      b = return_ball(p, a, ball);
    } else if (device) {
      b = break_prop(p, a, device);
    } else if (e) {
      b = round_obstacles(p, h, fight(p, h, e));
    } else {
      // Nothing to fight: on with the scroll; while the view holds still, to its middle (where a
      // ride waits for everyone aboard).
      if (s_camera.locked) {
        p->policy = "to the middle of the view";
        b = toward(a, s_camera.pos.x, a->pos.z, 12.0f) & ~(PAD_UP | PAD_DOWN);
      } else {
        p->policy = "follow the scroll";
        b = toward(a, a->pos.x + 100.0f, a->pos.z, 1.0f) & ~(PAD_UP | PAD_DOWN);
      }
      b = round_obstacles(p, h, b);
    }
  }
  p->held = b;
  harness_pad(p->pad, b, 0.0f, 0.0f);
}

// ---- a level played to its end ---------------------------------------------------------

namespace {

i32 lives_of(i32 slot) { return s_players[slot].lives + (s_players[slot].out ? 0 : 1); }

f32 boss_health(bool* any) {
  if (s_game.mode == GAME_MODE_VEHICLE) {
    const i32 b = ss_boss_slot;
    *any = b >= 0 && b < MOBJ_CAPACITY && s_mobj[b].state > 0;
    return *any && s_mobj[b].health > 0 ? (f32)s_mobj[b].health : 0.0f;
  }
  f32 sum = scripted_coaster_boss_health(any);
  s_enemy_pool.walk([&](enemy_t* e) {
    if (!e->is_boss || !e->actor.alive || e->fragile) return;  // a clone that any hit breaks is not the boss
    *any = true;
    sum += e->health > 0.0f ? e->health : 0.0f;
  });
  return sum;
}

scripted_end_t end_reached(const scripted_stage_t* s) {
  if (results_active() || s_game.level_completed) return SCRIPTED_RESULTS;
  if (players_count_active() == 0) return SCRIPTED_GAME_OVER;
  if (s_game.transition_active && (s_game.transition_to_mode != s->mode || s_game.transition_to_arg != s->level)) {
    return SCRIPTED_EXIT;
  }
  // A beaten vehicle boss may start the next level inside the mode, with no transition.
  if (s->mode == GAME_MODE_VEHICLE && s_game.mode == GAME_MODE_VEHICLE && super_scaler_current_level() != s->level) {
    return SCRIPTED_EXIT;
  }
  return SCRIPTED_RUNNING;
}

}  // namespace

namespace {

bool stage_enter(scripted_stage_t* s, u32 mode, i32 level, i32 players, u64 seed) {
  *s = scripted_stage_t{};
  if (players < 1 || players > 4) return false;
  // Whatever an earlier run left (a results screen, a transition), the run starts from the main menu.
  if (!harness_ticks_until([] { return !s_game.transition_active; })) return false;
  game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
  if (!harness_ticks_until([] { return !s_game.transition_active; })) return false;
  s->level = level;
  s->mode = mode;
  s->players = players;
  players_reset();
  for (i32 i = 0; i < players; ++i) {
    const i32 pad = harness_pad_plug();
    if (pad < 0) return false;
    s->pads[i] = pad;
    // A pad gets its port once it has shown activity.
    harness_pad(pad, 1u << INPUT_BUTTON_BACK, 0.0f, 0.0f);
    harness_ticks(1);
    harness_pad(pad, 0, 0.0f, 0.0f);
    harness_ticks(1);
    const i32 port = s_input->pads[pad].activity_slot;
    const i32 slot = player_join(port);
    if (slot != i) return false;
    player_set_joined(slot, 1);
    player_set_color(slot, i);
    scripted_player_init(&s->slots[i], slot, pad, seed + (u64)i);
    scripted_vehicle_init(&s->drivers[i], slot);
  }
  s_game.player_input_active = 1;
  // The game's draws start where a fresh game's do, whatever ran before: fewer differences between a
  // row played alone and after others.
  s_game.rng_state = GAME_RNG_SEED;
  game_set_mode(mode, level, TRANSITION_INSTANT, 0);
  if (mode == GAME_MODE_VEHICLE) {
    const bool started = harness_ticks_until([] { return !s_game.transition_active; });
    for (i32 i = 0; i < players; ++i) s->lives_seen[i] = lives_of(i);
    return started && s_game.mode == GAME_MODE_VEHICLE && super_scaler_current_level() == level;
  }
  const bool started = harness_ticks_until([] { return !s_game.transition_active && s_players[0].hero != 0; });
  for (i32 i = 0; i < players; ++i) s->lives_seen[i] = lives_of(i);
  return started && s_game.mode == GAME_MODE_BRAWLER && s_game.brawler_level == level;
}

}  // namespace

bool scripted_stage_enter(scripted_stage_t* s, i32 level, i32 players, u64 seed) {
  return stage_enter(s, GAME_MODE_BRAWLER, level, players, seed);
}

bool scripted_stage_enter_vehicle(scripted_stage_t* s, i32 level, i32 players, u64 seed) {
  return stage_enter(s, GAME_MODE_VEHICLE, level, players, seed);
}

scripted_end_t scripted_stage_tick(scripted_stage_t* s) {
  if (s->end != SCRIPTED_RUNNING) return s->end;
  for (i32 i = 0; i < s->players; ++i) {
    if (s->mode == GAME_MODE_VEHICLE) {
      const u32 held = scripted_vehicle_think(&s->drivers[i]);
      harness_pad(s->pads[i], held, 0.0f, 0.0f);
      s->inputs.push_back(held);
    } else {
      scripted_player_think(&s->slots[i]);
      s->inputs.push_back(s->slots[i].held);
    }
  }
  harness_ticks(1);
  ++s->ticks;
  for (i32 i = 0; i < s->players; ++i) {
    const i32 lives = lives_of(i);
    if (lives < s->lives_seen[i]) s->lives_lost += s->lives_seen[i] - lives;
    s->lives_seen[i] = lives;
  }
  bool any = false;
  const f32 boss = boss_health(&any);
  if (any && boss > s->boss_max) s->boss_max = boss;
  if (s->ticks % 600 == 0 && s->boss_max > 0.0f) {
    char part[24];
    snprintf(part, sizeof part, "%s%.0f", s->boss_curve.empty() ? "" : " ", boss);
    s->boss_curve += part;
  }
  s->end = end_reached(s);
  return s->end;
}

void scripted_stage_replay_tick(const scripted_stage_t* s, u32 t) {
  for (i32 i = 0; i < s->players; ++i) {
    const size_t at = (size_t)t * (size_t)s->players + (size_t)i;
    harness_pad(s->pads[i], at < s->inputs.size() ? s->inputs[at] : 0, 0.0f, 0.0f);
  }
  harness_ticks(1);
}

bool scripted_stage_at_end(const scripted_stage_t* s) { return end_reached(s) == s->end; }

scripted_end_t scripted_stage_run(scripted_stage_t* s, u32 budget) {
  while (s->ticks < budget && scripted_stage_tick(s) == SCRIPTED_RUNNING) {
  }
  return s->end;
}

i32 scripted_stage_lives_lost(const scripted_stage_t* s) { return s->lives_lost; }

namespace {

// The vehicle mode's side of a report: the camera, each machine and driver, the boss and the live objects.
std::string vehicle_describe(const scripted_stage_t* s) {
  char line[256];
  const i32 camera = mcam_active_index();
  snprintf(line, sizeof line, ", vehicle level %d camera y %.0f player type %d boss slot %d", super_scaler_current_level(),
           s_mcam[camera].y, ss_player_type, ss_boss_slot);
  std::string out = line;
  for (i32 i = 0; i < s->players; ++i) {
    const trovak_t& t = s_trovak[i];
    snprintf(line, sizeof line, "\n  slot %d: machine%s at (%.0f, %.0f, %.0f) lives %d, %s (target %d)", i,
             t.active ? "" : " (inactive)", t.x, t.y, t.z, s_players[i].lives, s->drivers[i].policy,
             s->drivers[i].target);
    out += line;
  }
  i32 live = 0;
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) live += s_mobj[k].state > 0 ? 1 : 0;
  const i32 b = ss_boss_slot;
  if (b >= 0 && b < MOBJ_CAPACITY) {
    const mobj_t& m = s_mobj[b];
    snprintf(line, sizeof line, "\n  boss type %d state %d health %d at (%.0f, %.0f, %.0f), meter %.1f", m.type, m.state,
             m.health, m.x, m.y, m.z, m.tz);
    out += line;
    if (m.type == MOBJ_TYPE_BOSS_BLINKOR_V2) {
      snprintf(line, sizeof line,
               "\n  cockpit fight: kind %d, segments %d of %d (meter %.0f), fight state %d, pilot %d, tutorial step %d, "
               "sword phase %d",
               kx_boss_kind(), kx_segments_done(), kx_segment_count(), kx_segment_meter(), kx_fight_state(),
               kx_pilot(), kx_tutorial_step(), kx_sword_phase());
      out += line;
    }
  }
  // The convoy: the carriers still to destroy and the one on the road (its armour or its exposed crystal).
  const i32 manager = ss_crystal_manager_slot;
  if (manager >= 0 && manager < MOBJ_CAPACITY && s_mobj[manager].state > 0) {
    const mobj_t& c = s_mobj[manager];
    const i32 k = c.misc4;
    snprintf(line, sizeof line, "\n  convoy: %d carriers to go", c.health);
    out += line;
    if (k >= 0 && k < MOBJ_CAPACITY && s_mobj[k].state > 0) {
      const mobj_t& r = s_mobj[k];
      snprintf(line, sizeof line, ", carrier state %d %s health %d countdown %d at (%.0f, %.0f)", r.state,
               r.misc2 == 1 ? "crystal" : "armour", r.health, r.misc7, r.x, r.y);
      out += line;
    }
  }
  snprintf(line, sizeof line, "\n  %d live objects", live);
  return out + line;
}

}  // namespace

std::string scripted_stage_describe(const scripted_stage_t* s) {
  char line[256];
  snprintf(line, sizeof line, "tick %u mode %u level %u camera %.0f (min %.0f max %.0f%s) transition %u results %d",
           s->ticks, s_game.mode, s_game.brawler_level, s_camera.pos.x, s_camera.min.x, s_camera.max.x,
           s_camera.locked ? " locked" : "", s_game.transition_active, results_active() ? 1 : 0);
  std::string out = line;
  if (s->mode == GAME_MODE_VEHICLE) return out + vehicle_describe(s);
  out += s_level.waves_enabled ? " waves on" : " waves off";
  out += scripted_coaster_describe();
  if (s_game.super_freeze || s_game.super_active) {
    snprintf(line, sizeof line, ", super move: freeze %d active %d hero %d", (i32)s_game.super_freeze,
             (i32)s_game.super_active, (i32)s_game.super_hero);
    out += line;
  }
  if (s_level.elevator_level) {
    snprintf(line, sizeof line, ", elevator state %d speed %.2f distance %.0f", s_elevator.state, s_elevator.speed,
             s_elevator.distance);
    out += line;
  }
  for (u32 i = 0; i < s_level.encounter_count && i < ENCOUNTER_CAPACITY; ++i) {
    const encounter_t& e = s_encounters[i];
    snprintf(line, sizeof line, "\n  encounter %u at %.0f: %s, phase %d of %d", i, e.trigger[0],
             e.active ? "fought" : e.triggered ? "over" : "waiting", e.current_phase, e.phase_count);
    out += line;
  }
  for (i32 i = 0; i < s->players; ++i) {
    hero_t* h = hero_of(i);
    if (h) {
      snprintf(line, sizeof line, "\n  slot %d: hero at (%.0f, %.0f, %.0f) state %d health %.0f lives %d, %s", i,
               h->actor.pos.x, h->actor.pos.y, h->actor.pos.z, h->state, s_players[i].health, s_players[i].lives,
               s->slots[i].policy);
    } else {
      snprintf(line, sizeof line, "\n  slot %d: no hero, lives %d out %d", i, s_players[i].lives, s_players[i].out);
    }
    out += line;
  }
  s_enemy_pool.walk([&](enemy_t* e) {
    snprintf(line, sizeof line, "\n  enemy type %u%s at (%.0f, %.0f, %.0f) state %u health %.0f%s%s", e->actor.type,
             e->is_boss ? " (boss)" : "", e->actor.pos.x, e->actor.pos.y, e->actor.pos.z, e->state, e->health,
             e->actor.untouchable ? " untouchable" : "", e->actor.alive ? "" : " not alive");
    out += line;
  });
  s_prop_pool.walk([&](prop_t* p) {
    if (p->behavior == PROP_BEHAVIOUR_BALL) {
      snprintf(line, sizeof line, "\n  ball at (%.0f, %.0f, %.0f) speed (%.1f, %.1f, %.1f) aimed at %u, returns %d of %d%s",
               p->actor.pos.x, p->actor.pos.y, p->actor.pos.z, p->actor.vel.x, p->actor.vel.y, p->actor.vel.z,
               p->actor.attack.target_kinds, p->behavior_data.ball.returns_made, p->behavior_data.ball.returns_needed,
               p->actor.alive ? "" : " not alive");
      out += line;
    }
    if (p->behavior != PROP_BEHAVIOUR_ROBO_PILLAR) return;
    snprintf(line, sizeof line, "\n  device at (%.0f, %.0f, %.0f) health %.0f state %u%s", p->actor.pos.x, p->actor.pos.y,
             p->actor.pos.z, p->health, p->behavior_state, p->actor.alive ? "" : " not alive");
    out += line;
  });
  return out;
}

void scripted_stage_leave(scripted_stage_t* s) {
  for (i32 i = 0; i < s->players; ++i) {
    scripted_player_release(&s->slots[i]);
    harness_pad_unplug(s->pads[i]);
    s->pads[i] = -1;
  }
}
