// Hit boxes and hit resolution.
//
// Once per world step, after every actor moved and drew, the "body" and "hit"
// regions of the current animation frame of every entity on the world list
// become screen rectangles in two tables; every hit box is tested against
// every body box (hit boxes outer, body boxes inner, so a target struck by
// several strikers keeps the last one's record); a hit copies the striker's
// attack record into the target's `hit_in`; then every hero and enemy reacts.
// The same resolution hands out pickups and deflects the ball. Area attacks
// strike everything within a radius without boxes.
//
// The body table holds a box for every entry the world list can hold (a
// frame has at most one "body" region, and a prop without one stands in with
// its collider), the hit table 256 boxes per step and an attack's hit list 32
// handles: a further box of the step is dropped (one log line per step), and a
// full hit list counts every further target as already struck.
#pragma once

#include "actors/actor.h"
#include "actors/entity.h"

enum : u32 {
  BODY_BOXES_CAPACITY = WORLD_ENTITIES_CAPACITY,
  HIT_BOXES_CAPACITY = 256,
  PICKUP_DELAY_TICKS = 45,  // a pickup prop gives nothing before it is this old
};

struct hitbox_t {
  entity_handle_t entity;
  i32 x, y, w, h;  // screen pixels
  f32 box_depth;
  f32 box_radius;
  u8 whole_body;  // a prop's collider stands for the body
};

struct body_boxes_t {
  hitbox_t boxes[BODY_BOXES_CAPACITY];
  u32 count;
};
struct hit_boxes_t {
  hitbox_t boxes[HIT_BOXES_CAPACITY];
  u32 count;
};

// Rebuilt every world step, in world-list order and within an entity in frame order.
extern body_boxes_t s_body_boxes;
extern hit_boxes_t s_hit_boxes;

// The debug switch that outlines the boxes and where they met.
extern u8 s_debug_draw_hitboxes;

// An area attack with the actor's own attack record; with a given record from a point.
void actor_hit_area(actor_t* a, f32 radius, u8 ground_only);
void combat_hit_area(vec3 centre, const attack_info_t* attack, f32 radius, u8 ground_only);

// Rumbles every joined player still in the game at clamp(strength, 0, 200) / 200.
void players_rumble_by_strength(f32 strength);

// With the debug switch on, outlines the slice of every collider prop at the actor's depth.
void debug_draw_prop_colliders(const actor_t* a);

// Whether the attack has struck `target` already; a full hit list counts as yes.
bool attack_has_struck(const attack_info_t* attack, entity_handle_t target);
