// The final boss's shield bubbles: rings of panels and wire lines narrowing
// from a bottom radius to a top one, turning a quarter degree a frame, every
// other panel flickering.
//
//     fx_shield_t s = {};
//     s.x = 240, s.z = 150, s.height = 120, s.bottom_radius = 90, s.top_radius = 20;
//     s.segments = 6, s.rings = 8, s.visible = 1;
//     s.panel_color = 0x4000FFFF, s.flicker_color = 0x0000FFFF, s.line_color = 0xFF80FFFF;
//     u32 bubble = fx_shield_spawn(&s);   // the boss changes it through the handle
//
// Streamed with the game state, in the field order of the record; the
// flicker draws game random numbers.
#pragma once

#include "core/types.h"
#include "game_common/sparse_array.h"

enum : u32 {
  FX_SHIELD_POOL_CAPACITY = 10,
  FX_SHIELD_MAX_SEGMENTS = 64,  // more segments or rings than this draw nothing (callers use up to 15)
};

struct fx_shield_t {
  f32 x, y, z;  // centre of the bubble's base
  u32 panel_color;    // the odd panels
  u32 flicker_color;  // the even panels, their opacity drawn anew each tick
  u32 line_color;
  u32 reserved;  // 0, read by nothing
  f32 height;
  f32 bottom_radius, top_radius;
  i32 segments;  // panels around, 1 or more
  i32 rings;     // rows of points, 2 or more
  u8 visible;
  u8 pad[3];
  u32 handle_word;
};

extern sparse_array<fx_shield_t> s_shield_pool;

// A copy of the record: its handle, 0 when 10 are live.
u32 fx_shield_spawn(const fx_shield_t* s);
void fx_shields_update();
