// The hero warp-in: a beam of the hero's colour falls onto the hero's spot,
// lands with a shake and rumble, crackles flicker around the landing point,
// the hero appears in its entrance state with a fading white flash, the
// enemies in view are knocked down and the join voice plays. In beam-only
// mode (cutscenes) a beam without a hero rises from a fixed point.
//
//     fx_warp_in_desc_t d = {};
//     d.entity = actor_entity(&hero->actor);
//     d.colour = hero->actor.type;
//     d.duration = 60;
//     fx_warp_in_spawn((i32)(30000 - hero->actor.pos.z + 1), &d);
//
// With duration D = 60 (after the delay): the beam falls for 15 frames and
// lands at 15, is shown until 29; the hero is shown from 30; crackles are
// drawn within 21 frames of their peak at 39 (rebuilt on even game frames,
// so the first appear a frame or two after 19); the slot's input goes on at
// 60. The records are streamed with the game state, crackles included.
#pragma once

#include "actors/actor.h"
#include "core/types.h"
#include "fx/fx_sprites.h"
#include "game_common/sparse_array.h"
#include "math/vec3.h"

enum : u32 {
  FX_WARP_IN_POOL_CAPACITY = 6,
  FX_WARP_CRACKLES = 30,
  FX_WARP_CRACKLE_SEGMENTS = 6,
  FX_WARP_RECT_MASK_MATERIAL = 22,
  FX_HERO_STATE_ENTRANCE = 33,
};

struct fx_warp_in_desc_t {
  entity_handle_t entity;  // the hero; 0 in beam-only mode
  vec3 pos;                // x, height, depth (beam-only mode)
  u32 colour;              // hero colour 0-5; others are red
  u32 reserved[2];         // callers set 0
  i32 delay;               // frames before anything happens
  i32 duration;            // frames (callers use 60)
  u8 beam_only;
};

struct fx_warp_crackle_t {
  u32 colour;
  f32 start_x[FX_WARP_CRACKLE_SEGMENTS], start_y[FX_WARP_CRACKLE_SEGMENTS];
  f32 end_x[FX_WARP_CRACKLE_SEGMENTS], end_y[FX_WARP_CRACKLE_SEGMENTS];
  f32 width;
  i32 segment_count;
};

// The box a crackle is drawn in.
struct fx_crackle_box_t {
  u32 colour;
  f32 x_min, x_max, y_min, y_max;
  f32 width;
};

struct fx_warp_in_t {
  anim_player_t anim;  // "fx_warp_<colour>"
  vec3 pos;
  entity_handle_t entity;
  u32 queue, material;
  i32 depth;
  fx_warp_crackle_t crackles[FX_WARP_CRACKLES];
  u32 crackle_count;
  u32 crackle_colour;  // always 0
  i32 time;
  i32 delay;
  i32 duration;
  u8 beam_only;
  u8 reserved[3];
  u32 handle_word;
};

extern sparse_array<fx_warp_in_t> s_warp_in_pool;

// Nothing when six are live; otherwise a record in queue 2, material 1, at `depth`.
void fx_warp_in_spawn(i32 depth, const fx_warp_in_desc_t* desc);
// Plays "sfx_player_enter" and sets the record up from the descriptor.
void fx_warp_in_init(fx_warp_in_t* w, const fx_warp_in_desc_t* desc);
// Fills crackle `index` inside the box (game random numbers: x, y, base angle, then two per segment).
void fx_warp_crackle_fill(fx_warp_in_t* w, const fx_crackle_box_t* box, u32 index);

void fx_warp_ins_update();
