// Heroes and enemies placed by hand in the headless game's world: the game
// runs (start-up loading done, so the placeholder animations are loaded) and
// each test starts from empty pools.
#pragma once

#include <gtest/gtest.h>

#include "actors/actors.h"
#include "actors/combat.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "enemies/enemies.h"
#include "harness.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "props/props.h"

// Moves the animation to `tick` with its sprite, as a state handler would.
inline void actor_set_tick(actor_t* a, u32 tick) {
  a->tick = tick;
  a->next_tick = tick;
  a->sprite = anim_get_sprite((i32)a->anim, tick);
}

// A hero of `colour` in the world list, alive and idle at (x, 0, depth).
inline hero_t* place_hero(i32 colour, f32 x, f32 depth, bool facing_left = false) {
  entity_handle_t handle = entity_alloc(ENTITY_HERO);
  hero_t* h = (hero_t*)entity_from_handle(handle);
  hero_reset_record(h);
  h->slot = (i32)s_hero_pool.count - 1;
  h->actor.type = (u32)colour;
  h->actor.alive = 1;
  h->actor.pos = vec3{x, 0.0f, depth};
  h->actor.facing = facing_left;
  hero_set_anims(h, colour);
  hero_set_state(h, HERO_STATE_IDLE, true);
  world_entities_append(handle);
  return h;
}

// A hero in the striking frame of `state` (the frame with its "hit" region).
inline hero_t* place_striking_hero(i32 colour, f32 x, f32 depth, u32 state = HERO_STATE_COMBO_1) {
  hero_t* h = place_hero(colour, x, depth);
  hero_set_state(h, state, true);
  actor_set_tick(&h->actor, 5);
  return h;
}

// A record of `kind` in its pool and the world list, showing animation `anim` at tick `tick`.
inline actor_t* place_actor(u32 kind, const char* anim, f32 x, f32 height, f32 depth, u32 tick = 0) {
  entity_handle_t handle = entity_alloc(kind);
  actor_t* a = entity_from_handle(handle);
  a->kind = kind;
  a->handle = (u32)(handle >> 32);
  a->alive = 1;
  a->depth_radius = 8.0f;
  a->anim = (u32)anim_find(anim);
  a->pos = vec3{x, height, depth};
  a->scale = 1.0f;
  a->queue = 2;
  a->material = 1;
  a->colour = 0xFFFFFFFF;
  a->overlay_anim = -1;
  actor_set_tick(a, tick);
  world_entities_append(handle);
  return a;
}

class ActorWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    actor_pools_clear();
    combat_boxes_clear();
  }
  // One collection and resolution step.
  static void strike() {
    combat_collect_boxes();
    combat_resolve_hits();
  }
};
