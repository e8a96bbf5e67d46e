/*
 * Drives the heroes through a cutscene step, with its flags and counters kept in the shared
 * `s_cutscene`. On each tick of a walk, `cutscene_walk_update` releases the heroes one by one,
 * `walker_step` asks `walk_target` for a point and steers toward it, and the locomotion pass then
 * moves them. The walk ends and the cutscene advances once the last live hero in pool order
 * arrives. The morph path is separate: `cutscene_morph_teens` raises a wait that
 * `cutscene_waits_update` polls, and the computer-driven heroes warp out when it clears.
 */
#include "cutscene/cutscene_heroes.h"

#include <math.h>
#include <string.h>

#include "actors/actor.h"
#include "actors/entity.h"
#include "cutscene/cutscene.h"
#include "fx/fx_sprites.h"
#include "fx/fx_warp_in.h"
#include "heroes/hero.h"
#include "heroes/hero_moves.h"
#include "heroes/heroes.h"
#include "level/level.h"
#include "level/level_events.h"
#include "players/players.h"
#include "sound/sound.h"

namespace {

constexpr i32 WALK_DELAY = 30;     // ticks between one walker's start and the next one's
constexpr f32 ARRIVED = 5.0f;      // pixels from the target in the floor plane
// Must stay well below ARRIVED: with both axes inside the deadband the distance is under 2.83, so
// a hero never stops steering short of its target.
constexpr f32 STEER_DEADBAND = 2.0f;

bool npc_hero(const hero_t* h) {
  const player_t* p = player_get(h->slot);
  return p && p->device == PLAYER_DEVICE_COMPUTER;
}

f32 plane_distance(const actor_t* a, f32 x, f32 z) {
  const f32 dx = x - a->pos.x, dz = z - a->pos.z;
  return sqrtf(dx * dx + dz * dz);
}

// The slots in the order of their spawn points' distance from the first live
// hero, farthest first; equal distances keep their slot order.
void assign_spawn_points() {
  cutscene_state_t& c = s_cutscene;
  // Slot order is the fallback, kept when the level has no player block or no hero is alive.
  for (i32 i = 0; i < CUTSCENE_WALKERS; ++i) c.spawn_order[i] = i;
  const level_player_block_t* b = level_player_block();
  const hero_t* first = nullptr;
  s_hero_pool.walk([&](hero_t* h) {
    if (!first && h->actor.alive) first = h;
  });
  if (!b || !first) return;
  f32 distance[CUTSCENE_WALKERS];
  for (i32 i = 0; i < CUTSCENE_WALKERS; ++i) distance[i] = plane_distance(&first->actor, b->start[i][0], b->start[i][2]);
  for (i32 i = 1; i < CUTSCENE_WALKERS; ++i) {
    // The strict comparison is what keeps ties in slot order. Distances 50, 200, 120 for points 0,
    // 1, 2 sort to 1, 2, 0, so slot 0 walks to point 1.
    for (i32 j = i; j > 0 && distance[c.spawn_order[j]] > distance[c.spawn_order[j - 1]]; --j) {
      const i32 t = c.spawn_order[j];
      c.spawn_order[j] = c.spawn_order[j - 1];
      c.spawn_order[j - 1] = t;
    }
  }
}

// Where the slot's walker heads; false when the level has no such point.
bool walk_target(i32 slot, f32* x, f32* z) {
  const cutscene_state_t& c = s_cutscene;
  const cutscene_walker_t& w = c.walkers[slot];
  if (c.follow_waypoints) {
    const f32* p = level_waypoint(w.waypoint);
    if (!p) return false;
    *x = p[0], *z = p[2];
    return true;
  }
  const level_player_block_t* b = level_player_block();
  const i32 point = c.spawn_order[slot];
  if (!b || point < 0 || point >= CUTSCENE_WALKERS) return false;
  *x = b->start[point][0], *z = b->start[point][2];
  return true;
}

// Steers the hero toward (x, z) at walking speed, facing the way it goes.
void steer(hero_t* h, f32 x, f32 z) {
  actor_t* a = &h->actor;
  const f32 dz = z - a->pos.z, dx = x - a->pos.x;
  h->target_vel_z = fabsf(dz) >= STEER_DEADBAND ? copysignf(0.75f * h->walk_speed, dz) : 0.0f;
  // Returning before the facing is set keeps a hero that is almost level with its target from
  // flipping left and right.
  if (fabsf(dx) < STEER_DEADBAND) {
    h->target_vel_x = 0.0f;
    return;
  }
  h->target_vel_x = copysignf(h->walk_speed, dx);
  a->facing = dx < 0.0f ? 1 : 0;
  // Motion against the new heading is mirrored at once instead of braking through zero: move_vel_x
  // 3 with dx -40 becomes -3.
  if (h->move_vel_x * dx < 0.0f) {
    h->move_vel_x = -h->move_vel_x;
    h->move_vel_y = -h->move_vel_y;
    h->move_vel_z = -h->move_vel_z;
  }
}

// One walker's tick; true when it has arrived (or has nowhere to go).
bool walker_step(hero_t* h) {
  cutscene_state_t& c = s_cutscene;
  // A hero without a walker record counts as arrived, so it cannot hold up the walk.
  if (h->slot < 0 || h->slot >= CUTSCENE_WALKERS) return true;
  cutscene_walker_t& w = c.walkers[h->slot];
  if (w.arrived) return true;
  f32 x = 0.0f, z = 0.0f;
  if (!walk_target(h->slot, &x, &z)) {
    w.arrived = 1;
    return true;
  }
  if (plane_distance(&h->actor, x, z) >= ARRIVED) {
    steer(h, x, z);
    return false;
  }
  const i32 last = c.follow_waypoints ? level_waypoint_count() - 1 : 0;
  // The next point is steered for from the following tick; with four waypoints `last` is 3, while
  // a spawn walk has 0 and falls through to its arrival.
  if (w.waypoint < last) {
    w.waypoint += 1;
    return false;
  }
  w.arrived = 1;
  h->target_vel_x = h->target_vel_z = 0.0f;
  if (c.follow_waypoints) {
    props_broadcast_event("open_door");
  } else {
    // Undoes the flag that a waypoint walk sets on every live hero and leaves set when it ends.
    h->skip_walkable_clamp = 0;
  }
  return true;
}

}  // namespace

void cutscene_morph_teens() {
  s_hero_pool.walk([](hero_t* h) {
    if (!h->actor.alive || !h->civilian) return;
    if (!npc_hero(h)) sound_play_join_voice(h->actor.type);
    hero_set_state(h, HERO_STATE_MORPH, false);
    sound_play_by_name("sfx_teen_morph", nullptr);
  });
  // Raised even if nobody morphs; the next waits update then clears it and still warps out the
  // computer-driven heroes.
  s_cutscene.morph_wait = 1;
}

void cutscene_warp_out_npc_heroes() {
  s_hero_pool.walk([](hero_t* h) {
    if (!h->actor.alive || !npc_hero(h)) return;
    actor_t* a = &h->actor;
    const u32 colour = a->type;
    const vec3 up = {0.0f, 1.0f, 0.0f};
    fx_warp_landing_spawn(colour, &a->pos, &up, a->depth);
    fx_warp_in_desc_t beam = {};
    beam.pos = a->pos;
    beam.colour = colour;
    beam.duration = 60;
    beam.beam_only = 1;
    fx_warp_in_spawn((i32)(30000.0f - a->pos.z + 2.0f), &beam);
    handle_list_remove(&s_world_entities, actor_entity(a));
    player_slot_clear(h->slot);
    // Freed last, because the effects, the entity handle and the slot number are all read from
    // this record.
    s_hero_pool.free(h);
  });
}

void cutscene_waits_update() {
  cutscene_state_t& c = s_cutscene;
  if (c.morph_wait) {
    bool morphing = false;
    s_hero_pool.walk([&](hero_t* h) { morphing |= h->actor.alive && h->state == HERO_STATE_MORPH; });
    if (!morphing) {
      c.morph_wait = 0;
      cutscene_warp_out_npc_heroes();
    }
  }
  if (c.spawn_wait) {
    bool busy = false;
    s_hero_pool.walk([&](hero_t* h) { busy |= h->actor.alive && h->state != HERO_STATE_IDLE; });
    c.spawn_wait = busy;
  }
}

void cutscene_walk_update() {
  cutscene_state_t& c = s_cutscene;
  if (!c.follow_waypoints && !c.walk_to_spawn) return;
  if (c.walk_to_spawn && !c.walk_started) {
    c.walk_started = 1;
    assign_spawn_points();
  }
  const i32 live = heroes_live_count();
  i32 k = 0;
  // With no live hero there is no last walker to end the walk: it ends at once.
  bool done = live == 0;
  s_hero_pool.walk([&](hero_t* h) {
    if (!h->actor.alive) return;
    if (c.follow_waypoints) h->skip_walkable_clamp = 1;
    // Walker k starts once the timer passes 30 * k: the first at tick 1, the second at 31, the
    // third at 61.
    if ((i64)c.step_timer > (i64)WALK_DELAY * k) {
      if (k == live - 1) done = true;
      if (!walker_step(h)) done = false;
    }
    ++k;
  });
  // Runs after the steering so new target velocities count this tick, and covers heroes still
  // waiting or already arrived.
  s_hero_pool.walk([](hero_t* h) {
    if (h->actor.alive) hero_update_locomotion(h);
  });
  if (!done) return;
  actors_reset_to_idle();
  // Cleared before the advance, so a walk flag raised during that call is not wiped.
  c.walk_to_spawn = c.follow_waypoints = 0;
  cutscene_advance();
}
