// The warp portal: one large effect whose whole state is one block, started
// and closed by the level events and bosses that drive it, updated by the
// dispatcher, and streamed with the game state.
#pragma once

#include "core/types.h"
#include "math/vec3.h"

struct sprite_t;

enum : u32 {
  FX_WARP_PHASE_WAITING = 0,
  FX_WARP_PHASE_CHARGING = 1,
  FX_WARP_PHASE_RUNNING = 2,
  FX_WARP_PHASE_CLOSING = 3,
  FX_WARP_MATERIAL_LIMIT = 43,  // material indices a saved state can name
};

struct fx_warp_block_t {
  sprite_t* layers[4];  // looked up at the first update
  vec3 pos;             // x, height, z
  f32 angle;            // degrees, the base rotation of the layers
  i32 next_level;       // started at frame 33 of the closing phase; -1 none
  u32 kind;             // 0 robot (1800 frames of charge), 1 skeleton (180), 2 robot (18000)
  u32 phase;            // FX_WARP_PHASE_*
  u32 timer;            // frames in the phase
  u32 queue, material;
  i32 depth;
  i32 mode;            // 1 full: sounds, lightning, particles; 0 quiet
  u64 warp_voice;      // the driver's loop
  u64 electric_voice;  // the loop of the running phase
  u8 initialised;
  u8 enabled;
};

extern fx_warp_block_t s_warp_block;
