// Embers, flames and debris chunks.
//
//     fx_embers_spawn(&centre, 5.0f, 12, 25);             // a ring of movers dropping embers
//     fx_flame_t f;
//     fx_flame_desc_defaults(&f);                          // two game random numbers
//     f.pos = at;
//     fx_flame_spawn(&f);                                  // grows, turns and fades over 240 frames
//     vec3 vel = {2, 3, 0};
//     u32 chunk = fx_debris_spawn(&at, &vel, "prop_juggle_ball", 120, 0, 0.0f, 1);  // 0 when full
//
// An ember is invisible: it moves and drops an ember sprite effect every few
// frames. A flame is one sprite drawn with the shared dither material. A
// debris chunk flies, spins, bounces twice, rests, blinks in its last 60
// frames and is freed; one that lands over a hole of the level drops below
// the floor. Embers and chunks are streamed; the records keep the field order
// the state stream uses.
#pragma once

#include "actors/actor.h"
#include "core/types.h"
#include "fx/fx_sprites.h"
#include "game_common/sparse_array.h"
#include "math/vec3.h"

struct prop_t;

enum : u32 {
  FX_EMBER_POOL_CAPACITY = 100,
  FX_FLAME_POOL_CAPACITY = 100,
  FX_DEBRIS_POOL_CAPACITY = 500,
  FX_FLAME_MATERIAL_DITHER = 9,
  FX_DEBRIS_FOREVER = 0x7FFFFFFF,  // a lifetime that never ends
  FX_DEBRIS_DEPTH_FALLEN = 60001,  // below the floor
};
static const i32 FX_DEBRIS_HOLE_GROUND = -270;  // the floor of a chunk fallen into a hole

struct fx_ember_t {
  vec3 pos;
  vec3 vel;  // the height's speed is 0
  u32 queue;
  u32 interval;  // frames between embers
  u32 lifetime;
  u32 age;
  u32 zero_word;  // always 0
  u8 flip_x;
  u8 reserved[3];
  u32 handle_word;
};

// Filled whole by the caller (normally from fx_flame_desc_defaults); the pool keeps a copy.
struct fx_flame_t {
  sprite_desc_t desc;  // colour and depth rewritten every frame
  vec3 pos;
  u32 start_colour, end_colour;
  f32 start_scale, end_scale;
  f32 start_angle, end_angle;  // degrees
  f32 lifetime;                // frames; 0 or less: drawn once at its end state
  f32 output_alpha;            // the dither material's u_output_alpha
  i32 age;
  u32 reserved;
  u32 handle_word;
};

// A chunk is an actor record (its base fields) with a little of its own. Of
// the base: anim, anim_length, tick (the time), anim_value (the play mode: the
// animation's end action, 0 loop, 1 hold), colour, sprite, angle, queue,
// material, depth, depth_bias (the "render_depth" anchor's offset), facing,
// flip_y, pos, vel, width and depth_radius (the footprint), ground (the floor
// level: 0, or -270 once fallen into a hole) and reserved_flag (fallen).
struct fx_debris_t {
  actor_t actor;
  f32 spin;     // degrees a frame, until the first bounce
  i32 bounces;  // 0 to 2
  i32 age;      // frames of rest
  i32 lifetime;  // frames of rest; FX_DEBRIS_FOREVER
  u8 shadow;
  u8 reserved[3];
  u32 handle_word;
};

extern sparse_array<fx_ember_t> s_ember_pool;
extern sparse_array<fx_flame_t> s_flame_pool;
extern sparse_array<fx_debris_t> s_debris_pool;

// `count` embers moving out from `pos` in a ring; nothing for a count of 0 or
// one that would bring the pool to 100.
void fx_embers_spawn(const vec3* pos, f32 speed, u32 count, u32 lifetime);
void fx_embers_update();

// The defaults of a flame: white to grey, a quarter to full size, turning
// 10 to 15 degrees, 240 frames, dither material (two game random numbers).
void fx_flame_desc_defaults(fx_flame_t* f);
// A copy of the record; nothing when 100 flames are live.
void fx_flame_spawn(const fx_flame_t* f);
void fx_flames_update();

// One chunk playing animation `name`; lifetime 0 rests forever. Its handle, 0 when 500 are live.
u32 fx_debris_spawn(const vec3* pos, const vec3* vel, const char* name, u32 lifetime, u8 facing, f32 spin,
                    u8 shadow);
// A zeroed chunk; a full pool is FATAL: for the spawners below, which count first.
fx_debris_t* fx_debris_alloc(sparse_array<fx_debris_t>* pool);
// Chunks of the final boss's arena wall falling across the screen: as many as fit.
void fx_lair_wall_debris_spawn(i64 count, u8 fixed_height);
// A frozen actor breaking out of its ice (ten chunks); nothing for null.
void fx_ice_debris_spawn(const actor_t* a);
// A glass pane of `prop` shattering at depth z (twenty chunks); nothing for null.
void fx_glass_debris_spawn(const prop_t* prop, f32 z);
// Whether the chunk lies over a hole of the level; if so it is moved to the
// hole's nearest edge, one pixel beyond it.
bool fx_debris_fall_into_hole(fx_debris_t* d);
void fx_debris_update();
