// The props of set pieces and boss fights, as behaviours of the props' tick:
// bombs and the ferris wheel that lobs them (prop_bombs.cpp,
// prop_ferris_wheel.cpp), falling boulders and the wand's lightning
// (prop_boulders.cpp), the stage devices (prop_devices.cpp), the swingset
// (prop_swingset.cpp) and the small effect props (prop_effect_props.cpp).
//
// Each behaviour function is called once a tick by props_update with the
// prop and its remove flag (the music box and the ferris wheel without one);
// each runs its own steps and then its choice of the standard tick's steps.
#pragma once

#include "fx/fx_sprites.h"
#include "props/props.h"
#include "state/state_stream.h"

enum : i32 {
  PROP_BEHAVIOUR_WAND_LIGHTNING = 3,
  PROP_BEHAVIOUR_FERRIS_WHEEL = 8,
  PROP_BEHAVIOUR_BOMB = 9,
  PROP_BEHAVIOUR_BOULDER = 13,
  PROP_BEHAVIOUR_CRANBERRY_BOMB = 16,
  PROP_BEHAVIOUR_HOLOGRAM_SPAWNER = 19,
  PROP_BEHAVIOUR_ROBO_PILLAR = 20,
  PROP_BEHAVIOUR_WARP_OUT = 24,
  PROP_BEHAVIOUR_MUSIC_BOX = 25,
};
// Behaviour 21 is shared with the ball's id of the actor core: the charge ball.
enum : i32 { PROP_BEHAVIOUR_CHARGE_BALL = PROP_BEHAVIOUR_BALL };

enum : u32 {
  PROP_SPECIAL_BOMB = 5,
  PROP_SPECIAL_DEMOLISH = 6,
  PROP_SPECIAL_ROBO_PILLAR = 8,
  PROP_SPECIAL_TIME_CRYSTAL = 11,
  PROP_SPECIAL_SWINGSET = 12,
};

// ---- bombs (prop_bombs.cpp) --------------------------------------------------------------

// Behaviour 9: a bomb thrown with physics (`thrown` set) or lobbed in an arc
// from the ferris wheel; it loops until it lands, then plays its "explode"
// part and goes off in an area attack.
void prop_bomb_update(prop_t* p, u8* remove);

// Behaviour 16: the gobbler boss's cranberry bomb, which falls with physics.
void prop_wattlor_bomb_update(prop_t* p, u8* remove);

// A bomb lobbed from height `start_height` onto the floor point (x, target_z)
// in two seconds, with its landing marker (which goes with it): the ferris
// wheel's throw. Its entity handle, 0 when the pool is full.
entity_handle_t prop_bomb_lob(f32 x, f32 start_height, f32 target_z);

// ---- the ferris wheel (prop_ferris_wheel.cpp) ------------------------------------------

// The wheel's record, kept across stages. A rider is an animation player: the
// current animation, its length, its tick (`time`) and its mode
// (`play_mode`), with its idle and throw animations in its two last words.
enum : u32 {
  FERRIS_WHEEL_RIDERS = 2,
  RIDER_WORD_IDLE = 0,
  RIDER_WORD_THROW = 1,
  RIDER_IDLE = 0,
  RIDER_THROWING = 2,
};

struct ferris_wheel_t {
  i32 front_anim;
  i32 back_anim;
  i32 poles_anim;
  u32 throw_delay;
  f32 angle;  // degrees
  u32 throw_timer[FERRIS_WHEEL_RIDERS];
  u8 initialised;
  u8 throwing_enabled;
  anim_player_t riders[FERRIS_WHEEL_RIDERS];
};

extern ferris_wheel_t s_ferris_wheel;

// Behaviour 8: the wheel, its gondolas and its two bomb-throwing riders.
void prop_ferris_wheel_update(prop_t* p);

// The wheel's block of the saved state (kept across stages, so streamed apart from the prop).
void ferris_wheel_serialize(state_stream_t* s);

// ---- boulders and wand lightning (prop_boulders.cpp) -------------------------------------

void prop_boulder_update(prop_t* p, u8* remove);
void prop_wand_lightning_update(prop_t* p);

// ---- devices (prop_devices.cpp) ----------------------------------------------------------

void hologram_spawner_update(prop_t* p, u8* remove);
void robo_pillar_update(prop_t* p, u8* remove);
void robo_pillar_set_state(prop_t* p, u32 state);
void robo_pillar_break_fx(prop_t* p);
void time_crystal_update(prop_t* p, u8* remove);
void time_crystal_bolt(f32 angle, i32 depth, i32 segments, i32 x0, i32 y0, i32 x1, i32 y1);

// The time-device crystal's health kept outside the saved state, so that a
// crystal spawned in the replay after a rewind keeps the damage done before.
extern i32 s_crystal_health_saved;
extern i32 s_crystal_health_max_saved;

// Appends a sound emitter for the loop `name` and starts its voice now with the
// event's own settings: never faded by distance, panned with the prop's place
// on screen when `camera_based_pan`. False (nothing started) when the prop has
// five emitters already.
bool prop_emitter_start_loop(prop_t* p, const char* name, u8 camera_based_pan);

// ---- the swingset (prop_swingset.cpp) ----------------------------------------------------

void swingset_update(prop_t* p);

// Empties the chain pool (with the props).
void swingset_pool_clear();

// The chain records live (tests and benchmarks).
u32 swingset_pool_live();

// Where seat 0 or 1 hangs (x, height, depth); zero for a swingset without chains.
vec3 swingset_seat_point(const prop_t* p, u32 seat);

// ---- effect props (prop_effect_props.cpp) ------------------------------------------------

void demolish_prop_update(prop_t* p, u8* remove);
void charge_ball_update(prop_t* p, u8* remove);
void warp_out_prop_update(prop_t* p, u8* remove);
void music_box_update(prop_t* p);
