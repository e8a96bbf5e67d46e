// The vehicle mode's object pool: slot allocation, clearing with the
// detaching of what points at a cleared slot, the type census, the group
// helpers, the move into a lower slot and the special spawners.
#pragma once

#include "core/types.h"

enum : i32 {
  MOBJ_TYPE_ENTER_COMMAND = 17,
  MOBJ_TYPE_SPRITE_TRAIL = 254,
  MOBJ_TYPE_GRELL_SLED = 257,
  MOBJ_TYPE_GRELL_SLED_WAVE = 258,
  MOBJ_TYPE_PROCESS_WAYPOINTS = 322,
  MOBJ_TYPE_GROUP_REPORTER = 324,
  MOBJ_TYPE_GROUP_TRACKER = 325,
  BULLET_TYPE_HOMING_MISSILE = 23,
};

// The lowest free slot made an object of `type` (state 1); -1 when the pool
// is full or the type is outside 0..381.
i32 mobj_spawn(i32 type, i32 health, f32 x, f32 y, f32 z, f32 vx, f32 vy, f32 vz, f32 r);
// Frees a slot: homing missiles aimed at it lose their target, its group trackers end.
void mobj_clear(i32 slot);
// Brackets a walk of the object loop: the clears inside it find the group
// trackers through a list the walk keeps rather than by reading every record.
// It also keeps, for the walk's spawns, the slot below which none is free.
void mobj_walk_begin();
void mobj_walk_end();
// The pool was emptied at once (its records zeroed): spawns look from slot 0 again.
void mobj_pool_emptied();
// Every slot free at once, as clearing each in turn leaves the pool: homing
// missiles aimed into it lose their target.
void mobj_clear_all();
// ss_last_mobj + 10, at most 2999: scans that need not see every slot stop before it.
i32 mobj_scan_limit();
// The first slot below the scan limit whose type is `type`, whatever its state; -1 none.
i32 mobj_find_type(i32 type);
// The live objects of `type` the last object update counted; 0 for a type outside 0..499.
i32 mobj_type_count(i32 type);
bool mobj_group_done(i32 slot);
bool mobj_group_gone(i32 slot);
void mobj_group_notify(i32 id);
// Moves a live object into a free slot up to 8 below it (not while an online session exists).
void mobj_move_to_lower_slot(i32 slot);
// The highest slot a record moved down into since the walk under way began; -1 none.
i32 mobj_walk_moved_top();
void mobj_spawn_sprite_trail(i32 frames, i32 bank, i32 sprite, i32 lifecycle, f32 r, f32 x, f32 y, f32 z, f32 rx,
                             f32 ry, f32 w, f32 h, u32 color, i32 effect, u8 hflip, u8 vflip, f32 depthmod,
                             i32 extra);
i32 mobj_spawn_targeted(i32 type, i32 health, f32 r, f32 x, f32 y, f32 z, f32 tx, f32 ty, f32 tz, f32 f2, f32 f3,
                        i32 m5);
// One sled of the sled group in slot `group`; its slot, -1 when the pool is full.
i32 mobj_grell_sled_spawn(i32 group);

// The object loop (vehicle_objects/mobj_update.cpp): every live record runs its
// type's behaviour through camera `camera`, in slot order, with the live
// count, census, current and highest slot kept.
void mobj_update_all(i32 camera);
