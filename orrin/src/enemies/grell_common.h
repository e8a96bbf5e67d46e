// What the foot-soldier grells share beyond the enemy core: the attack record
// rows of their common body, the chase along the navigation grid to a point
// beside the target hero, and the attack decision that takes turns by side.
#pragma once

#include "enemies/enemies.h"

struct hero_t;

// One attack-record row: damage, hit-stop, effect, kinds, knockback along and
// up, knockdown, grab, directed by facing, the extra ground bounces of a hero
// it knocks down, and the particles of its hits.
struct grell_attack_row_t {
  f32 damage;
  u32 hit_stop, hit_fx, kinds;
  f32 along, up;
  u8 knockdown, grab, facing;
  u32 bounces = 0;
  u32 particles = 0;
};

// The patrollers' row of a state (also what the other grells keep where they do not differ).
grell_attack_row_t grell_patroller_attack_row(u32 state);

// The row the big-fist, blade and clown grells share: the patrollers' but for
// a lighter quick combo and a throw state struck like the first attack.
grell_attack_row_t grell_soldier_attack_row(u32 state);

// Clears the enemy's outgoing record and fills it from `row`, active and from the enemy itself.
void grell_fill_attack(enemy_t* e, const grell_attack_row_t& row);

// A state's animation by name; a table of them fills a type's per-state
// animations (a name the library lacks stores -1, a state not named keeps its id).
struct grell_anim_name_t {
  u32 state;
  const char* name;
};
void grell_set_anims(enemy_t* e, const grell_anim_name_t* names, u32 count);

// The live hero `related` names, or null.
hero_t* grell_target_hero(const enemy_t* e);

void grell_press(enemy_t* e, u32 pressed_index);
void grell_hold(enemy_t* e, u32 held_index);
bool grell_moving(const enemy_t* e);  // a direction is held

// An anchor of the current frame as a world point (x, height, depth); false without one.
bool grell_anchor_world(const enemy_t* e, const char* name, vec3* out);

// The held struggle: jump on every tenth game frame.
void grell_struggle(enemy_t* e);

// The tail of every grell step: a hop over the prop it bumped into.
void grell_tail(enemy_t* e);

// The first step (column and row, -1 to 1) of the grid path to (x, depth);
// false when no path exists, and then the target is dropped.
bool grell_path(enemy_t* e, f32 x, f32 depth, i32* column_step, i32* row_step);

// Holds the directions of a path step; a step that stays in the enemy's cell
// while `gap_z` is at least its depth radius moves it towards `hero_depth`.
void grell_steer(enemy_t* e, i32 column_step, i32 row_step, f32 gap_z, f32 hero_depth);

// Steers towards (goal_x, hero depth) along the grid: the path's first step,
// with a depth correction only when that step stays in the enemy's cell; no
// steering while the hero jumps within 5 px of the goal. False when no path
// exists: the target is dropped and the step ends.
bool grell_chase(enemy_t* e, const hero_t* h, f32 goal_x);

// The attack decision with its exclusions and the one-second turns by side.
// With `choices` an attack against a held hero is the quick combo and any
// other one the second attack on an odd random step (one draw).
void grell_attack_turn(enemy_t* e, const hero_t* h, bool choices);

// The goal beside the hero on the enemy's side, or the hero itself while it means to grab.
f32 grell_goal_x(const enemy_t* e, const hero_t* h);
