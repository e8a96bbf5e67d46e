// The vehicle mode's projectile pool: firing into the lowest free slot,
// freeing, the release of lock-on missiles aimed at an object that goes, the
// pad rumble of some effects, and the hit test through which an object's box
// learns that a projectile struck it.
//
//     bullet_fire(BULLET_EXPLOSION, 0, x, y, z, 0, -2, 0, 1.0f, -1);   // -1: refused or full
//     if (mobj_hit_by_bullets(0, m.x, m.y, m.z, 40, 20, 40, 0)) m.health -= ss_hit_damage;
//
// The records are mode state (vehicle_state.h); what this module keeps beside
// them (the lowest-free-slot hint and the per-type lists of live slots the
// hit test walks) is derived from the records and rebuilt after a load.
#pragma once

#include "core/types.h"
#include "vehicle/vehicle_state.h"

enum : i32 {
  BULLET_SHOT = 0,
  BULLET_BEAM = 1,
  BULLET_EXPLOSION = 2,
  BULLET_EXPLOSION_SILENT = 3,
  BULLET_EXPLOSION_DRAG = 4,
  BULLET_EXPLOSION_LARGE = 5,
  BULLET_EXPLOSION_LARGE_SILENT = 6,
  BULLET_EXPLOSION_SLIME = 7,
  BULLET_EXPLOSION_SCREEN = 8,
  BULLET_DUST = 9,
  BULLET_DUST_DRAG = 10,
  BULLET_SIGNAL = 11,
  BULLET_SMOKE_GREY = 12,
  BULLET_SMOKE_SPARKS = 13,
  BULLET_SMOKE_WHITE = 14,
  BULLET_SMOKE_COLOURED = 15,
  BULLET_COLUMN_SMOKE = 16,
  BULLET_COLUMN_TINTED = 17,
  BULLET_COLUMN_SLIME = 18,
  BULLET_COLUMN_DUST = 19,
  BULLET_FIRE_YELLOW = 20,
  BULLET_FIRE_ORANGE = 21,
  BULLET_GROUND_PATCH = 22,
  BULLET_LOCK_MISSILE = 23,
  BULLET_FREE_MISSILE = 24,
  BULLET_HOMING_MISSILE = 25,
  BULLET_EXPLOSION_SMALL = 26,
  BULLET_PROBE = 27,
  BULLET_SMOKE_SPARKS_ANYWHERE = 28,
  MOBJ_TYPE_RING_OF_FIRE = 262,
};

// While not 0 the beams and screen-space explosions draw nothing; not
// streamed, and 0 offline.
extern u8 ss_draw_suppressed;

// Projectiles the hit test consumed on its general and free-missile paths
// since the level start; not streamed.
extern i32 ss_bullet_hits;

// The target word of the projectile the latest hit test reported, for its
// caller to read at once (a rocket's companion names its rocket there); not
// streamed, as nothing reads it after the call that set it.
extern f32 ss_hit_target;

// Starts a projectile and returns its slot; -1 when refused or the pool is
// full. A type outside 0..28, or a player weapon (0, 1, 23, 24) whose owner is
// not 0..5, is refused and logged once a frame; other types than 0, 1, 8, 23,
// 24 and 27 only start inside the active camera's visible band. The rumble of
// types 2, 5 and 9 is queued before the pool is searched.
i32 bullet_fire(i32 type, f32 target, f32 x, f32 y, f32 z, f32 vx, f32 vy, f32 vz, f32 param, i32 owner);

// Every live lock-on missile aimed at object slot `object` loses its target.
void bullets_release_target(i32 object);

// Pad rumble for an effect at a point: types 5, 9 and 2 only, fading to
// nothing over 1100 units from each active vehicle.
void ss_rumble_near(i32 type, f32 x, f32 y, f32 z, f32 factor);

// Tests the box centred on (x, y, z) with half sizes (hx, hy, hz), box
// `part` of object ss_current_mobj, against the live projectiles of `type`
// (free missiles whatever the type, beams on the battle machines' type-0
// queries). True reports a hit in ss_hit_x..ss_hit_flag and frees the
// projectile; the ground wave's report frees none.
bool mobj_hit_by_bullets(i32 type, f32 x, f32 y, f32 z, f32 hx, f32 hy, f32 hz, i32 part);

// The object slot a missile's target word names, -1 when it names none: the
// word is compared as a float (a NaN names none) before it is truncated.
i32 bullet_target_slot(f32 target);

// The free missile's end point for owner `owner`: 1000 units ahead of the
// vehicle, moved with its crosshair.
ss_point3_t bullet_free_missile_end(i32 owner);

// The derived lookups forgotten (the records changed behind the pool's
// back: a load, the program-start reset); the next use rebuilds them.
void bullets_index_invalidate();
// The pass's rebuild of the per-type lists: emptied, then each live slot
// added in slot order as the pass leaves it.
void bullets_index_begin_pass();
void bullets_index_add(i32 slot);
// Tests only: the hit test and bullet_fire walk every slot as the plain
// loop does, so that their shortcuts can be compared with it.
void bullets_set_plain_scan(bool plain);
