// The hero record and its one state change.
//
// A hero is the common actor record followed by the hero's own fields; the
// six records live in the hero pool. Every change of state goes through
// hero_set_state, which starts the state's animation, plays its entry
// effects, rebuilds the outgoing attack and derives the actor flags.
//
//     hero_t* h = (hero_t*)entity_from_handle(entity_alloc(ENTITY_HERO));
//     hero_reset_record(h);               // defaults, idle, not alive yet
//     h->slot = 2; h->actor.alive = 1;    // the spawner places it
//     hero_set_anims(h, 2);
//     hero_set_state(h, HERO_STATE_IDLE, true);
#pragma once

#include "actors/actor.h"

enum hero_state_t : i32 {
  HERO_STATE_IDLE = 0,
  HERO_STATE_WALK = 1,
  HERO_STATE_RUN = 2,
  HERO_STATE_SLIDE = 3,
  HERO_STATE_PIVOT = 4,
  HERO_STATE_JUMP = 5,
  HERO_STATE_FALL = 6,
  HERO_STATE_LAND = 7,
  HERO_STATE_COMBO_1 = 8,
  HERO_STATE_COMBO_1_MOVING = 9,
  HERO_STATE_COMBO_2 = 10,
  HERO_STATE_COMBO_3 = 11,
  HERO_STATE_COMBO_4 = 12,
  HERO_STATE_COMBO_5 = 13,
  HERO_STATE_RISING_ATTACK = 14,
  HERO_STATE_DIVE_ATTACK = 15,
  HERO_STATE_DOWN_ATTACK = 16,
  HERO_STATE_DOWN_LANDING = 17,
  HERO_STATE_BACKFLIP = 18,
  HERO_STATE_FROZEN = 19,
  HERO_STATE_KNOCKDOWN = 20,
  HERO_STATE_RECOVER = 21,
  HERO_STATE_HIT_LOW = 22,
  HERO_STATE_HIT_HIGH = 23,
  HERO_STATE_HIT_BACK = 24,
  HERO_STATE_HELD = 25,
  HERO_STATE_STUN = 26,
  HERO_STATE_GRAB = 27,
  HERO_STATE_GRAB_PUNCH = 28,
  HERO_STATE_GRAB_KICK = 29,
  HERO_STATE_THROW = 30,
  HERO_STATE_RUNNING_KICK = 31,
  HERO_STATE_SUPER_ATTACK = 32,
  HERO_STATE_ENTRANCE = 33,
  HERO_STATE_ROOFTOP_JUMP = 34,
  HERO_STATE_TAUNT = 35,
  HERO_STATE_MORPH = 36,
  HERO_STATE_COUNT = 37,
};

// Hero colours (the actor's `type`).
enum : i32 {
  HERO_RED = 0,
  HERO_BLUE = 1,
  HERO_BLACK = 2,
  HERO_PINK = 3,
  HERO_YELLOW = 4,
  HERO_GREEN = 5,
  HERO_COLOUR_COUNT = 6,
};

// Training lessons that award check marks.
enum : i32 {
  HERO_LESSON_DOUBLE_JUMP = 0,
  HERO_LESSON_RUN = 1,
  HERO_LESSON_PARRY = 2,
  HERO_LESSON_SUPER = 7,
  HERO_TUTORIAL_LEVEL = 28,
};

struct hero_t {
  actor_t actor;  // kind 1
  i32 hit_spacing_frames;
  f32 hit_spacing_blend;
  f32 target_vel_x, target_vel_y, target_vel_z;
  f32 move_vel_x, move_vel_y, move_vel_z;
  f32 walk_speed;
  f32 run_speed;
  f32 jump_speed;
  f32 shake;
  f32 combo_scale;
  f32 hit_spacing;
  f32 air_speed;
  f32 struggle;
  i32 combo_fx_anim[2];
  i32 divekick_fx_anim[2];
  i32 state;  // hero_state_t; -1 only inside the reset
  i32 state_frames;
  i32 slot;
  i32 hold_timer;
  i32 frames_since_hit;
  i32 fall_frames;
  i32 hit_blink;
  i32 heal_blink;
  i32 join_blink;
  i32 rooftop_delay;
  i32 jump_count;
  i32 backflips;
  u32 combo;
  i32 grab_hits;
  i32 combo_timer;
  i32 land_run;
  i32 backflip_cooldown;
  i32 tutorial_flash;
  i32 taunt_cooldown;
  i32 power_timer;
  i32 tutorial_checks;
  u8 skip_walkable_clamp;
  u8 civilian;
  u32 reserved_pad;  // keeps the handle word last in the record
  u32 handle_word;
};

// Defaults, then idle; the record is not alive yet (untouchable, not grabbable).
void hero_reset_record(hero_t* h);

// The state change; nothing when already in `state` and not forced.
void hero_set_state(hero_t* h, u32 state, bool force);

// Entry effects of `state` (called before the state field changes).
void hero_state_sounds(hero_t* h, u32 state, i32 old_state);

// Rebuilds the outgoing attack for the current state.
void hero_set_attack(hero_t* h);

// Shade 0 (darkest) to 3 of a hero colour; 0xFFFFFFFF for another colour.
u32 hero_color_shade(i32 colour, i32 shade);

// Calms one hero: its slot's move buffers; a hero at rest or moving stands idle.
void hero_reset(hero_t* h);
// A hero in a blow or a short move of its own on the ground (a combo hit, the
// running kick, a stomp on a fallen enemy, a landing, a pivot, a taunt) stands
// idle at once; moves in the air, hits taken, holds and grabs go on.
void hero_end_ground_action(hero_t* h);

// One check mark of training lesson `lesson`, when that lesson runs.
void hero_tutorial_check(hero_t* h, i32 lesson);

// The per-state animations of the hero or of its civilian form; another colour changes nothing.
void hero_set_anims(hero_t* h, i32 colour);
void hero_set_civilian_anims(hero_t* h, i32 colour);

// The colour's word in animation names ("red" ...), null outside 0-5.
const char* hero_colour_word(i32 colour);
