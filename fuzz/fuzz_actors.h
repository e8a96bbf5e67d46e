// The fuzz targets' way of placing an actor in the world without the game's
// libraries: an entity of `kind` at x, with no animation.
#pragma once

#include "actors/actors.h"
#include "actors/entity.h"

inline actor_t* fuzz_spawn_actor(u32 kind, f32 x) {
  const entity_handle_t handle = entity_alloc(kind);
  actor_t* a = entity_from_handle(handle);
  a->kind = kind;
  a->handle = (u32)(handle >> 32);
  a->anim = 0xFFFFFFFF;  // no animation library is loaded here
  for (u32& anim : a->state_anims) anim = 0xFFFFFFFF;
  a->overlay_anim = -1;
  a->pos = vec3{x, 0.0f, 150.0f};
  world_entities_append(handle);
  return a;
}
