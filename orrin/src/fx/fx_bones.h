// Bone projectiles: the skeleton boss breaking into 25 pieces of its "body"
// region and putting itself together again.
//
//     fx_bone_burst_spawn(&boss->actor, (f32)hit->direction, 0);  // beaten: the bones fly, gather, float off
//     fx_bone_burst_spawn(&boss->actor, 0.0f, 1);                 // coming back: they fly in from a ring
//
// In mode 0 the pieces spring out, bounce, land, and follow the first bone of
// their burst (the leader) in a figure of eight until they leave the view on
// the right; the leader goes last and tells the boss its swarm has gone. In
// mode 1 they fly in from a ring around the view and settle into the body
// over 180 frames. Bones draw game random numbers and are streamed, in the
// field order of their record.
#pragma once

#include "actors/actor.h"
#include "core/types.h"
#include "fx/fx_sprites.h"
#include "game_common/sparse_array.h"
#include "math/vec3.h"

enum : u32 {
  FX_BONE_POOL_CAPACITY = 25,
  FX_BONE_BURST = 25,
  FX_BONE_GATHER_FRAMES = 180,
};

struct fx_bone_t {
  sprite_desc_t sprite;  // colour, sprite, angle, scale, queue, material, depth, flips
  vec3 home;   // mode 1: the point of the body flown to; mode 0: the body's corner (kept)
  vec3 start;  // mode 0: the starting point in the body; mode 1: the point on the ring
  vec3 position;
  vec3 velocity;
  f32 spin;  // degrees a frame
  u32 age;
  u32 leader;  // pool handle of the burst's first bone
  i32 index;   // 0 to 24; 0 is the leader
  u32 mode;    // 0 or 1
  u8 landed;   // a mode-0 bone has come to rest once
  u8 reserved[7];  // the handle word ends the record on its 8-byte alignment
  u32 handle_word;
};

extern sparse_array<fx_bone_t> s_bone_pool;

// A burst of up to 25 pieces from the actor's "body" region; the pieces that
// do not fit are skipped, but every position draws its game random numbers.
void fx_bone_burst_spawn(const actor_t* a, f32 factor, u32 mode);
void fx_bone_projectiles_update();
