// Homing missiles and the target markers that launch them.
//
//     fx_missile_t m;
//     fx_missile_desc_defaults(&m);     // one game random number (the wobble's phase)
//     m.x = 100, m.y = 300, m.z = 150, m.target_x = 240, m.target_z = 160, m.falling = 1;
//     u32 missile = fx_missile_spawn(&m);
//
//     fx_missile_target_t* t = s_target_marker_pool.lookup(s_target_marker_pool.try_alloc());
//     t->x = 240, t->z = 160, t->floor = 20;   // eight missiles rain on it, one every ten frames
//
// A missile wobbles towards its target leaving smoke; a falling one that
// reaches its target's height explodes with area damage, one that a marker
// detonates (it sank below the marker's floor first) explodes without. A
// rising missile flies up and vanishes above its target's height. While the
// game is paused missiles are drawn but stand still. Missiles and markers are
// streamed, in the field order of their records; markers outlive fx_pools_reset.
#pragma once

#include "core/types.h"
#include "fx/fx_sprites.h"
#include "game_common/sparse_array.h"

enum : u32 {
  FX_MISSILE_POOL_CAPACITY = 250,
  FX_TARGET_MARKER_POOL_CAPACITY = 25,
  FX_MARKER_MISSILES = 8,
};

struct fx_missile_t {
  sprite_desc_t sprite;  // the drawable; its second sprite slot holds the shadow sprite
  f32 x, y, z;
  f32 target_x, target_y, target_z;
  i32 trail_anim;      // the smoke puffs' animation
  i32 depth_override;  // -1: the depth follows z at spawn
  f32 speed;           // pixels a tick
  f32 scale;           // the drawable's at spawn; also the puffs' of a rising missile
  f32 heading;         // degrees, set by the spawn
  f32 phase;           // radians
  f32 wobble;          // degrees of swing
  f32 wobble_rate;     // radians a tick
  i32 age;
  u8 rising;
  u8 detonate;  // set by a marker: explode at the next update
  u8 falling;   // area damage on landing; may play the fly sound
  u8 fly_sound_played;
  u32 reserved;  // the handle word ends the record on its 8-byte alignment
  u32 handle_word;
};

struct fx_missile_target_t {
  f32 x, y, z;
  i32 floor;  // a height: a missile sinking below it detonates
  u32 missiles[FX_MARKER_MISSILES];  // handles
  i32 launched;
  i32 age;
  u32 handle_word;
};

extern sparse_array<fx_missile_t> s_missile_pool;
extern sparse_array<fx_missile_target_t> s_target_marker_pool;

void fx_missile_desc_defaults(fx_missile_t* m);
// Its handle, 0 when 250 are live.
u32 fx_missile_spawn(const fx_missile_t* m);
void fx_missiles_update();
void fx_missile_targets_update();
