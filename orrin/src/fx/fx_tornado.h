// The yellow hero's super tornadoes: each runs an ellipse around the middle
// of the floor in view, slashing as it goes.
//
//     fx_tornado_t t = {};
//     t.angle = 120, t.angle_speed = 2, t.duration = -1;   // until its pool is emptied
//     fx_tornado_spawn(&t);
//
// Streamed with the game state, in the field order of the record; the
// slashes draw game random numbers.
#pragma once

#include "core/types.h"
#include "game_common/sparse_array.h"

enum : u32 {
  FX_TORNADO_POOL_CAPACITY = 10,
};

struct fx_tornado_t {
  i32 pivot_x, pivot_y;  // the animation's origin, filled by the first update
  f32 angle;             // place on the orbit, degrees
  f32 angle_speed;       // degrees a tick
  i32 anim;              // 0: look the tornado up at the next update
  i32 frame;
  i32 anim_length;  // ticks; 0 (a missing animation): neither drawn nor advanced
  i32 slash_countdown;
  i32 slash_anim;
  i32 slash_frame;
  i32 slash_length;
  i32 age;       // not advanced by the update
  i32 duration;  // -1: until the pool is emptied; else freed once age reaches it
  u8 reserved;   // read by nothing
  u8 pad[3];
  u32 handle_word;
};

extern sparse_array<fx_tornado_t> s_tornado_pool;

// A copy of the record; nothing when 10 are live.
void fx_tornado_spawn(const fx_tornado_t* t);
void fx_tornados_update();
