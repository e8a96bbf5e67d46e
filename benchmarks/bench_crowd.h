// The world-step benchmarks' crowd: six idle heroes spread over the screen,
// each in the world list, its slot its colour, none hit for a long time; and
// a full pool of foot soldiers in a line across the stage.
#pragma once

#include <stdlib.h>

#include "actors/entity.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"

inline void bench_place_heroes() {
  for (i32 i = 0; i < 6; i++) {
    entity_handle_t handle = entity_alloc(ENTITY_HERO);
    hero_t* h = (hero_t*)entity_from_handle(handle);
    hero_reset_record(h);
    h->slot = i;
    h->actor.alive = 1;
    h->actor.pos = vec3{80.0f + 64.0f * (f32)i, 0.0f, 160.0f + 16.0f * (f32)(i % 4)};
    h->frames_since_hit = 1000;
    hero_set_anims(h, i);
    hero_set_state(h, HERO_STATE_IDLE, true);
    world_entities_append(handle);
  }
}

// Every enemy slot, the five foot soldiers' types in turn, in no encounter.
inline void bench_place_enemies() {
  for (u32 i = 0; i < ENEMY_POOL_CAPACITY; i++) {
    enemy_spawn_t s = {};
    s.position = vec3{20.0f + 7.0f * (f32)i, 0.0f, 150.0f + (f32)((i * 37) % 100)};
    s.type = i % 5;
    s.encounter = -1;
    if (!enemy_spawn(&s)) abort();
  }
}
