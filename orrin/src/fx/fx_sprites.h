// Sprite effects: one sprite animation played once (or looped) at a point of
// the world, or following an entity, or pinned to a point of the screen.
//
//     fx_sprite_spawn_kind(2, FX_KIND_HIT_SMALL_1, &pos, 0, 27500, 0.0f);   // a hit flash
//     if (sprite_fx_t* s = fx_sprite_try_alloc()) {                          // filled by hand
//       fx_sprite_fill(s, 2, "fx_explosion_1", &pos, 27500);
//       s->desc.flip_x = facing_left;
//     }
//
// The record layout is an interface: many areas fill records by hand, and the
// saved state streams the pool field by field in this order. Records are
// zero-filled when allocated. Every live record is drawn and advanced once a
// frame by fx_sprites_update; a play-once record is freed when its animation
// has played, one attached to an entity when the entity vanishes.
#pragma once

#include "actors/actor.h"
#include "core/types.h"
#include "game_common/sparse_array.h"
#include "math/vec3.h"

struct sprite_t;

enum : u32 {
  FX_SPRITE_POOL_CAPACITY = 2000,
  FX_PLAY_LOOP = 0,
  FX_PLAY_ONCE = 2,  // then the record is freed
  FX_SPRITE_KIND_COUNT = 31,
  FX_MOTION_COUNT = 6,
  FX_DEPTH_GROUND = 59500,
  FX_KIND_HIT_GROUND = 6,  // always drawn at the ground depth
};

// An animation being played: the fields an effect reads, in the layout that
// streamed records share; the words marked for actors stay zero here.
struct anim_player_t {
  char name[256];  // left empty by effects
  i32 anim;        // -1: none, nothing is drawn
  u32 length;      // ticks of 1/60 s
  u32 actor_word_a;
  u32 time;  // ticks since the start
  u32 actor_word_b;
  u32 play_mode;  // FX_PLAY_*
  u32 actor_words[2];
};

// The player of a sprite effect: anim_player_t without the name, which
// effects leave empty. The stream still carries the name's bytes (zeros), so
// the record streams as one holding a whole player, while the walk over 2000
// records each frame reads 152 bytes a record rather than 408.
struct fx_anim_t {
  i32 anim;     // -1: none, nothing is drawn
  u32 length;   // ticks of 1/60 s
  u32 actor_word_a;
  u32 time;  // ticks since the start
  u32 actor_word_b;
  u32 play_mode;  // FX_PLAY_*
  u32 actor_words[2];
};

// How a sprite is drawn, in the same shared layout.
struct sprite_desc_t {
  u32 colour;            // RGBA tint, red in the low byte; 0xFFFFFFFF untinted
  u32 actor_colours[2];  // flash and outline, for actors
  sprite_t* sprite;      // drawn this frame; rewritten by every update
  sprite_t* actor_sprite;
  vec3 offset;  // added to the position before drawing
  f32 angle;    // degrees
  f32 scale;    // both axes
  f32 actor_float;
  u32 queue;     // render queue: 2 the world
  u32 material;  // 1 sprite_alpha
  i32 depth;     // larger drawn first; handed on as 16 bits
  u32 actor_words[4];
  u8 flip_x, flip_y;
};

struct sprite_fx_t {
  fx_anim_t anim;
  sprite_desc_t desc;
  vec3 pos;                 // x, height, depth
  i32 anchor_x, anchor_y;   // point of the 480 x 270 view a screen-space effect keeps
  entity_handle_t entity;   // followed when set
  u8 active;                // only active records are drawn and advanced
  u8 screen_space;
  u8 reserved[2];
  u32 handle_word;
};

extern sparse_array<sprite_fx_t> s_sprite_fx_pool;

// A zeroed record; a full pool is FATAL ("sparse_array<T>::alloc() : out of items!").
sprite_fx_t* fx_sprite_alloc();
// A zeroed record, or null when 2000 are live: the form for callers that meet a full pool in play.
sprite_fx_t* fx_sprite_try_alloc();

// Sets what every spawner sets: the queue, depth, material 1, white, scale 1,
// angle 0, play once from time 0, the animation and its length, the position
// and active. An unknown name gives no animation (one empty draw, then freed).
void fx_sprite_fill(sprite_fx_t* s, u32 queue, const char* name, const vec3* pos, i32 depth);

// The live sprite effects.
u32 fx_sprite_count();

// The angle of a direction: 0 for x = 0, 180 for x < 0, 360 for x > 0.
f32 fx_angle_from_dir(const vec3* dir);

// The world point (x, height 0, depth) under screen point (ax, ay) of the
// 480 x 270 view for a camera centred at (cx, cy) turned by `rotation` radians.
vec3 fx_screen_to_world(i32 ax, i32 ay, f32 cx, f32 cy, f32 rotation);

// Spawners: each does nothing (silently) when the pool is full.
void fx_motion_running_spawn(const vec3* pos, u8 flip);
void fx_motion_spawn(i32 index, vec3 pos);  // index 0-5 of the motion table
u32 fx_pickup_spawn(entity_handle_t entity, const vec3* offset);  // the looping sparkle; its handle or 0
void fx_warp_landing_spawn(u32 colour, const vec3* pos, const vec3* dir, i32 depth);
void fx_sprite_spawn_named(u32 queue, const char* name, const vec3* pos, const vec3* dir, i32 depth, f32 scale,
                           u8 flip);
void fx_sprite_spawn_kind(u32 queue, u32 kind, const vec3* pos, u8 flip, i32 depth, f32 angle);
void fx_sprite_spawn_directed(u32 queue, u32 kind, const vec3* pos, const vec3* dir, i32 depth);
// Named, with its own material and scale, played once at angle 0.
void fx_sprite_spawn_once(const char* name, vec3 pos, u32 queue, u32 material, u32 depth, f32 scale);

// One spark of a charging attack inside the actor's "body" region (four game random numbers).
void fx_charge_sparks_spawn(const actor_t* a);

// The kind table's animation name ("" for kind 0 and outside the table).
const char* fx_sprite_kind_name(u32 kind);

// Draws and advances every live record, then frees the finished ones.
void fx_sprites_update();
