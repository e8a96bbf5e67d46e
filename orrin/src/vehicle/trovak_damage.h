// What a hit, a lost life, a destruction, a hit flash and a landing do to a
// vehicle and its player slot: health, grace frames, lives, the out flag and
// the effect objects they spawn.
//
//     trovak_hurt(i, 10);           // an enemy shot on vehicle i
//     trovak_destroy(i);            // its health is gone: one life, 300 frames parked
//
// Each operation does nothing for a slot outside 0..5 (logged once a frame).
#pragma once

#include "core/types.h"

enum : i32 {
  MOBJ_TYPE_TROVAK_GROUND_WAVE = 67,
  MOBJ_TYPE_TROVAK_DAMAGE_FX = 134,
  MOBJ_TYPE_TALLY_SCREEN = 174,
  MOBJ_TYPE_RING_OF_DUST = 263,
  MOBJ_TYPE_TROVAK_HIT = 344,
  MOBJ_TYPE_TROVAK_EXPLODE = 365,
  TROVAK_HURT_GRACE = 50,
  TROVAK_RESPAWN_FRAMES = 300,
  TROVAK_PARKED_Z = 10000,
};

// An enemy hit: ignored less than 150 ahead of the active camera or while
// down; counts the hit and lowers the health; battle machines also get grace,
// the hurt voice and the damage object, or at zero health the team-fail
// voice and an explosion.
void trovak_hurt(i32 slot, f32 damage);
// One life off (never below 0); with none to spare the player is out.
void trovak_lose_life(i32 slot);
// An explosion; a vehicle still up also loses a life and is parked for its
// respawn. Nothing at all in grace, respawning or out.
void trovak_destroy(i32 slot);
// The hit flash at (a; b, c), unless the vehicle is stunned or in grace.
void trovak_spawn_hit(i32 slot, f32 a, f32 b, f32 c);
// A landing or an obstacle: the impact frames and the dust (on the boss
// level near its stop line, a column of debris instead).
void trovak_obstacle_impact(i32 slot);
