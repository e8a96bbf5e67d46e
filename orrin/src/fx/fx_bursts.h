// Lightning bolts and the power-up sparkle.
//
//     fx_burst_desc_t d;
//     fx_burst_desc_defaults(&d);
//     d.start_x = 100, d.start_y = 80, d.target_x = 300, d.target_y = 120;
//     fx_burst_spawn(2, 1, 27000, &d);   // built now, shown for delay + fade frames
//
// A bolt is a jagged strip of up to 75 segments drawn as three nested ribbons
// (a core and two glow layers), built once at spawn from game random numbers
// into a record of the burst pool, shown unchanged for its delay, then
// thinned (with the effects' own random numbers) and faded. Bolts are not in
// the saved state; a spawn into a full pool builds the bolt into a scratch
// record and drops it, so it draws the same game random numbers either way.
//
// The caps (start cap, end cap) round the glow layers off: behind the
// core's end edge a band one width deep in glow colour 1, behind the glow-1
// edge a band from one to two widths in glow colour 2, the glow-2 layer's end
// quad stretched one width further, and on each band two quarter-circle fans
// of two quads each (radius one width) about the band's two outer corners,
// the one on the side at a + 270 degrees sweeping from a + 270 to a + 360 and
// the other from a to a + 90, a being the direction pointing out of the bolt.
#pragma once

#include "actors/actor.h"
#include "core/types.h"
#include "game_common/sparse_array.h"
#include "render2d/batch.h"

struct sprite_t;

enum : u32 {
  FX_BURST_POOL_CAPACITY = 500,
  FX_BURST_SEGMENTS = 75,
  FX_BURST_LAYERS = 3,        // core, glow 1, glow 2
  FX_BURST_CAP_QUADS = 10,    // per end: two bands, two fans of two quads on each
  FX_BURST_NO_TARGET = 0x7FFFFFFF,
  FX_BURST_MAX_LEVEL = 3,     // branches are made while level + 1 < 3
};

struct fx_burst_desc_t {
  i32 start_x, start_y;    // in the coordinates of the queue drawn into
  i32 target_x, target_y;  // FX_BURST_NO_TARGET (either) for none
  u32 core_colour;
  u32 glow_colour_1;
  u32 glow_colour_2;
  const sprite_t* texture;  // on every quad; null for none
  u32 segment_count;        // at most 75 are built
  f32 heading;              // degrees: 0 +x, 90 down the screen
  f32 segment_length;
  f32 width;       // the core's half-width
  f32 jaggedness;  // turn up to +-90 x, wobble up to +-30 x, narrowing up to min(x, 1) x width
  f32 thin_min;
  f32 thin_range;
  i32 start_taper;      // segments over which the width grows from 0; 0 none
  i32 end_taper;        // segments over which it falls to 0; 0 none
  i32 branch_interval;  // a branch every this many segments; 0 none
  i32 level;            // nesting depth of branches
  i32 delay;            // frames shown unchanged
  i32 fade;             // frames of the fade
  i32 glow_layers;      // 0 core only, 1 with glow 1, 2 or more all three
  u8 start_cap, end_cap;
};

typedef vertex2d_t fx_quad_t[4];  // near-left, far-left, far-right, near-right

enum : u32 {
  FX_CAP_BAND_1 = 0,  // glow colour 1
  FX_CAP_BAND_2 = 1,  // glow colour 2
  FX_CAP_FANS = 2,    // quads 2-5 round band 1, 6-9 band 2
};

struct fx_burst_t {
  u32 queue, material;
  i32 depth;
  fx_quad_t quads[FX_BURST_LAYERS][FX_BURST_SEGMENTS];
  fx_quad_t caps[2][FX_BURST_CAP_QUADS];  // start, end
  const sprite_t* texture;
  u32 colours[FX_BURST_LAYERS];  // core, glow 1, glow 2 as built
  f32 thin_min, thin_range;
  u32 segments;  // built
  i32 delay;     // countdown
  i32 fade;      // countdown
  i32 fade_total;
  i32 glow_layers;
  u8 start_cap, end_cap;
  u8 reserved[2];
  u32 handle_word;
};

extern sparse_array<fx_burst_t> s_burst_pool;

// The power-up sparkle: bolts rising from a hero every third frame for a
// second, then a count of the power's frames. Streamed with the game state.
struct fx_power_sparkle_t {
  entity_handle_t target;  // a hero
  i32 limit;               // frames of power
  i32 counter;
  i32 countdown;  // frames of bolts left
  u8 active;
};
extern fx_power_sparkle_t s_power_sparkle;

void fx_burst_desc_defaults(fx_burst_desc_t* d);

// Builds one bolt and its branches (branches at depth + 1). Nothing is kept
// when 500 bolts are live, but the game random numbers are drawn all the same.
void fx_burst_spawn(u32 queue, u32 material, i32 depth, const fx_burst_desc_t* d);

void fx_bursts_update();

// Arms the sparkle on `target` (a hero): `countdown` frames of bolts, then `limit` frames of power.
void fx_sparkle_start(u64 target, u32 limit, u32 countdown);
void fx_power_sparkle_update();
