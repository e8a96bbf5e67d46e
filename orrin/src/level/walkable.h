// The walkable area, holes and prop collision that keep actors on the stage.
#pragma once

#include "core/types.h"
#include "level/level.h"

struct actor_t;

// What actor_collide_props finds under an actor.
struct prop_ground_t {
  f32 ground;          // height of the surface under the actor
  u32 surface_prop;    // pool handle of the prop stood on, 0 none
  f32 landing_height;  // height the actor lands at
  u8 on_prop;
};

// The walkable band, the clamp and the hole test are level.h's.

// The ground the props give the actor at its position.
prop_ground_t actor_collide_props(actor_t* a);

// Half the width of the strip around the camera's x that heroes keep to.
f32 camera_hero_range();

// The level's respawn points (x, height, depth) and their number.
u32 level_respawn_count();
const f32* level_respawn_point(u32 index);
