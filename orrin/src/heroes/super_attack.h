// The super attack: a hero with a full meter who taunts holds the world still,
// transforms in front of its badge and strikes the whole stage with its
// colour's move, ending in a hit on every enemy of the active encounter.
//
//     super_sequence_start(h);             // from the taunt, once
//     super_sequence_update(h, reached);   // every tick while s_game.super_active
//
// Every position, angle and choice that matters to the game is drawn from the
// game's random numbers in a fixed order, whether or not an effect finds room
// in its pool; the pixel sparkles and the badge burst draw from the effects'
// own random numbers. The record is part of the whole game state. Main thread
// only, inside the world step.
#pragma once

#include "core/types.h"
#include "math/vec3.h"

struct fx_circle_particle_t;
struct hero_t;
struct sprite_t;

enum : u32 {
  SUPER_PHASE_MORPH = 0,
  SUPER_PHASE_ATTACK = 1,
  SUPER_PHASE_ENDING = 2,
  SUPER_ATTACK_FRAMES = 120,
  SUPER_ENDING_FRAMES = 30,
};

struct super_state_t {
  u32 badge_colour;  // the badge's first opaque pixel; white without one
  u32 tint;          // the colour's dark energy colour
  sprite_t* badge_image;  // the colour's raw badge image; streamed by name
  f32 shape_accum;
  f32 shape_rate;
  f32 ring_progress;
  u32 attack_frames;
  u32 attack_start;
  u32 phase_frames;  // from the morph through the attack; from 0 again in the ending
  u32 attack_frame;
  u32 colour;
  u32 coin_anim;
  u32 ring_anim;  // -1 (as u32) when missing
  u32 phase;      // SUPER_PHASE_*
};

extern super_state_t s_super;

void super_sequence_start(hero_t* h);
void super_sequence_update(hero_t* h, u8 reached);
// Ends or cancels the sequence: the world runs again and the tint clears.
void super_sequence_reset();

u32 super_coin_anim(u32 colour);            // 0 above 5; -1 (as u32) when not loaded
sprite_t* super_badge_image(u32 colour);    // null when none or above 5
u32 super_tint(u32 colour);
u32 super_spark_colour(u32 colour);

// The hits of the sequence.
void super_final_hit(hero_t* h);
void super_knock_pulse(vec3 knockback);
void super_thaw_enemies();

// A pink arrow's landing: the splash at its end point and its sound (also
// when no splash finds room). In the callback registry, so that arrows in
// flight survive a saved state.
void super_pink_splash_spawn(fx_circle_particle_t* arrow);
