// The walkable area, holes and prop collision that keep actors on the stage.
#pragma once

#include "core/types.h"
#include "data/json.h"
#include "level/level.h"
#include "math/vec2.h"

struct actor_t;
struct prop_t;

// What actor_collide_props finds under an actor.
struct prop_ground_t {
  f32 ground;          // height of the surface under the actor
  u32 surface_prop;    // pool handle of the prop stood on, 0 none
  f32 landing_height;  // height the actor lands at
  u8 on_prop;
};

// ---- the walkable area: one closed polygon on the floor (x, z) ----

enum : i32 {
  WALKABLE_EDGE_CAPACITY = 100,
  WORLD_HOLE_CAPACITY = 16,
};

// From point i to point i + 1; the last edge closes the ring.
struct walkable_edge_t {
  f32 x0, z0, x1, z1;
};

struct walkable_area_t {
  walkable_edge_t edges[WALKABLE_EDGE_CAPACITY];
  f32 top_range_start;  // first and last edge index of the back wall
  f32 top_range_end;
  i32 edge_count;
};

extern walkable_area_t s_walkable_area;

// Reads the level file's "world_collision" points ("x", "y"; the ring closes
// itself) and "world_collision_top_range" ("start", "end"). A missing or
// malformed list leaves an empty area; 0, or -1 for a list over 100 points,
// which leaves the area as it was (the level is not played with a cut floor).
i32 walkable_area_load(json_ref_t root);

// Sets the area from `count` points (x, z pairs), closing the ring; 0, or -1
// for a count above 100 (the area is left as it was) or below 0.
i32 walkable_area_set_points(const f32* xz, i32 count);

// The point 1 pixel past the edge of `area` nearest to the actor, on the far
// side from it; the actor's own point when it lies on an edge or there is none.
vec2 walkable_nearest_edge(const actor_t* a, const walkable_area_t* area);

// The depth band (smaller first) the area covers at x; (0, 0) outside it.
void walkable_depth_range_at(f32 x, f32* lo, f32* hi);

// ---- pits and collider footprints ----

struct collider_corner_t {
  i32 x, height, z;
};

// Four corners clockwise from the top left: p1-p4 is the left side, p2-p3 the right.
struct world_hole_t {
  collider_corner_t p[4];
};

struct world_holes_t {
  world_hole_t holes[WORLD_HOLE_CAPACITY];
  i32 count;
  u8 enabled;
};

extern world_holes_t s_world_holes;

struct collide_poly_t;
struct prop_t;

// The corners' (x, z) as a convex polygon (the hull); under 3 vertices for a degenerate quad.
collide_poly_t* collide_poly_from_corners(collide_poly_t* out, const collider_corner_t c[4]);

// The prop's collider quad in world space.
collider_corner_t* prop_collider_corners(collider_corner_t out[4], const prop_t* p);

// Whether the actor's floor point lies in the prop's collider footprint, not below its top.
bool actor_over_prop_collider(const actor_t* a, const prop_t* p);

// Whether two polygons' bounding boxes overlap, or a box and a polygon's; touching counts.
bool collide_poly_bounds_overlap(const collide_poly_t* a, const collide_poly_t* b);
bool box_overlaps_poly_bounds(f32 x0, f32 z0, f32 x1, f32 z1, const collide_poly_t* poly);

// Where an actor moved out of a pit to the right meets the first collider prop
// in pool order: its own x when it stands on one, else 25 past the prop's
// face; -1 when no prop lies between it and the right edge of the actors' band.
f32 actor_probe_props_right(const actor_t* a);

// Whether an enemy carries the prop: the enemies keep the carried prop's
// entity handle, so both names compare that.
bool prop_is_carried(const prop_t* p);
inline bool prop_carried_by_enemy(const prop_t* p) { return prop_is_carried(p); }

// What the live enemies carry, as one walk over them finds it: while no enemy
// picks a prop up or puts one down, and none appears or goes, it answers for
// every prop what prop_is_carried does, without walking the enemies again.
struct carried_props_t {
  enum : u32 { CAPACITY = 64 };  // the enemy pool's
  u64 handles[CAPACITY];         // the entity handles carried, none 0
  u32 count;
};
void carried_props_gather(carried_props_t* out);
// Whether an enemy carries the prop (a prop of handle 0 asks the enemies themselves).
bool carried_props_hold(const carried_props_t* c, const prop_t* p);

// Resolves the actor against every collider prop near the camera: pushes it
// out of solid ones, stands it on those it is level with, lets hazards hurt
// it. Outputs (zeroed by the caller): the ground height, the pool handle of
// the last prop met, the contact top and the shadow-surface flag. The number
// of pushes by props the path search does not see.
i32 actor_collide_props(actor_t* a, f32* ground, u32* surface_prop, f32* contact_top, u8* shadow_surface);

// The heroes' form: the ground the props give the actor at its position.
prop_ground_t actor_prop_ground(actor_t* a);

// A prop settling on the collider props under it (not a fixed or carried one).
void prop_settle_on_props(prop_t* p);
// prop_settle_on_props for a prop whose carrying was just asked, with what
// the enemies carried then (the props it meets are asked of the same look).
void prop_settle_on_props_with(prop_t* p, bool carried, const carried_props_t* carriers);

// Half the width of the strip around the camera's x that heroes keep to.
f32 camera_hero_range();

// The level's respawn points (x, height, depth) and their number.
u32 level_respawn_count();
const f32* level_respawn_point(u32 index);

// The elevator's two floors as read from its level file: the platform alone and the whole floor.
struct elevator_collision_t {
  walkable_area_t ride;
  walkable_area_t wide;
};
extern elevator_collision_t s_elevator_collision;

// Reads both floors from the level file `text` (`path` names it in the log);
// 0, or -1 for a text that does not parse (both floors empty, one line). A
// list over 100 points leaves its floor empty with one line.
i32 elevator_collision_load_text(const char* text, u32 size, const char* path);
