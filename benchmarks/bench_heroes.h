// Six idle heroes spread over the screen for the world-step benchmarks: each
// in the world list, its slot its colour, none hit for a long time.
#pragma once

#include "actors/entity.h"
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
