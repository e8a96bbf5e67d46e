// The props as the actor core reads them: the prop record in its pool, the
// prop type's keys the hit resolution and drawing read, the collider corners
// and the training driver.
#pragma once

#include "actors/actor.h"

enum : i32 {
  PROP_BEHAVIOUR_TRAINING_DRIVER = 18,
  PROP_BEHAVIOUR_BALL = 21,
};

// The keys of a prop type that the actor core reads, named as the type file names them.
struct prop_type_t {
  u8 takes_damage;
  u8 has_collider;
  u8 deals_damage;
  u8 deals_buffs;
  u8 collectable;
  u8 arcade_part;
  u8 slice_using_surface_collider;
  u8 captures_shadows;
  f32 amount_health;
  f32 amount_special;
  f32 amount_zestra;  // seconds of power mode
  u32 amount_points;
  u32 collectable_type;
  u32 arcade_part_type;  // a bit index
  const char* pickup_sound;  // null for none
};

// The prop record as far as the actor core reads it; the props' own fields
// join before the handle word.
struct prop_t {
  actor_t actor;
  i32 type_index;
  i32 behaviour;  // "special_behavior"
  u32 ticks;      // since the prop appeared
  u32 deflections;
  f32 homing;
  i32 lesson;  // the training driver's current lesson
  u8 picked_up;
  u32 handle_word;
};

// The prop's type; a zeroed type (no flags, no amounts) for an index without one.
const prop_type_t* prop_type_of(const prop_t* p);

// The four collider corners placed in the world, whole pixels (x, height, depth) each.
void prop_collider_quad(const prop_t* p, i32 out[4][3]);

// The first live prop with the training driver's behaviour, or null.
prop_t* prop_find_training_driver();

// ---- what the enemies call of the props -------------------------------------------------

// Spawns a prop of the named type (0 when the type is missing).
entity_handle_t prop_spawn(const char* type, vec3 pos, u32 queue, u32 material, u32 flag);

// The attack template of the named prop type; null when the type is missing.
const attack_info_t* prop_type_attack(const char* type);

// An integer key of the named prop type into *out; false when the type or key is missing.
bool prop_type_int(const char* type, const char* key, i32* out);

// The collision step against prop colliders: non-zero when the actor met one;
// out: ground, surface prop, on-prop flag and landing height.
u32 actor_collide_props(actor_t* a, f32 out[4]);

// The carried prop's throw offset (a distance of its type); marks a prop thrown or enemy-carried.
f32 prop_carry_distance(const prop_t* p);
void prop_set_thrown(prop_t* p);
void prop_set_enemy_carried(prop_t* p);

// A ball prop: whether it is in its ridden mode; letting its rider go, rolling with `spin`.
bool prop_ball_ridden(const prop_t* p);
void prop_ball_release(prop_t* p, f32 spin);

// The name of the prop's type; null when it has none.
const char* prop_type_name(const prop_t* p);

// A bomb an enemy conjured: its air-hit guard set and its mode 5. An axe thrown
// leftwards: its launch velocity and rotation mirrored.
void prop_arm_bomb(prop_t* p);
void prop_mirror_launch(prop_t* p);
