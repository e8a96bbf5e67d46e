// The battle machines' aiming: the object types a missile can lock on and
// where on an object the aim point lies, the lock search, firing the three
// weapons, and the crosshairs each player steers up and down the screen.
//
//     trovak_find_lock_target(i);   // per vehicle with weapon 2, every frame (searches every 10th)
//     trovak_fire(i, 2);            // the attack button held
//     trovak_draw_crosshair();      // once a frame
#pragma once

#include "core/types.h"
#include "vehicle/vehicle_state.h"

enum : i32 {
  MOBJ_TYPE_TARGET_DRAW = 323,  // the lock-on marker object
  TROVAK_WEAPON_SHOT = 0,
  TROVAK_WEAPON_DOUBLE = 1,
  TROVAK_WEAPON_MISSILES = 2,
};

// Per owner, the lock markers of its missiles the projectile pass drew this
// frame; rebuilt by every pass before anything reads it, so not streamed.
extern i32 ss_lock_markers[TROVAK_SLOTS];

// Whether objects of `type` can be locked on (35 types).
bool mobj_type_targetable(i32 type);
// The aim point's offset from an object of `type` in slot `slot` (read for types 40, 70 and 82 only).
ss_point3_t mobj_aim_offset(i32 type, i32 slot);

// Vehicle i's lock search, on frames whose counter modulo 10 is i: the
// first qualifying object whose aim point lies under 24 pixels from its
// crosshair, -1 none. Always 0.
i32 trovak_find_lock_target(i32 i);
// Fires vehicle i's weapon; `cooldown_base` is added to the weapon's cooldown.
void trovak_fire(i32 i, i32 cooldown_base);
// Moves and draws the crosshairs of the vehicles ahead of the camera.
void trovak_draw_crosshair();
