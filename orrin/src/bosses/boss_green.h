// The green hero boss (enemy type 20): a hero gone over to the enemy, who
// fights with a hero's moves. Twice, at two thirds and one third of his
// health, he leaps into the middle of the screen, taunts and calls the
// dragon battle machine for a missile volley or a laser sweep; while it
// attacks a green orb wraps him and he cannot be hurt.
#pragma once

#include "enemies/enemies.h"

enum : u32 { BOSS_GREEN = 20 };

// His phases (the record's `phase`).
enum : i32 {
  BOSS_GREEN_ENGAGE = 0,
  BOSS_GREEN_ROAM = 1,
  BOSS_GREEN_ESCAPE = 2,
};

enum : u32 { BOSS_GREEN_ORB_LAYERS = 4 };

// The orb layers' tick counters ("green_orb", "green_electricity",
// "green_swirl_front", "green_swirl_back"): outside the game state, 2147483647
// at program start and never reset, so the first switch-on jumps straight to
// each layer's loop.
extern u32 s_boss_green_orb_ticks[BOSS_GREEN_ORB_LAYERS];

// The type set-up beside the enemy type table's row (speeds, hero moves,
// backflip cooldown and outline): phase, callbacks and animations.
void boss_green_init(enemy_t* e);
void boss_green_set_anims(enemy_t* e);
void boss_green_attack_setup(enemy_t* e);
// The AI step; here the escape jump at his health thresholds (two at most, from the ground).
void boss_green_update(enemy_t* e);

// The callbacks the record holds (callback-registry entries 33 to 39 and 65).
u32 boss_green_on_think(enemy_t* e);
u32 boss_green_on_anim_frame(enemy_t* e);
void boss_green_on_anim_end(enemy_t* e);
u32 boss_green_on_defeat(enemy_t* e);
void boss_green_vo_attack(enemy_t* e);
void boss_green_vo_laugh(enemy_t* e);
void boss_green_vo_winning(enemy_t* e);
void boss_green_defeat_cutscene();

// Switches the orb on or off (its looping sound prop with it) and draws its layers.
void boss_green_orb_update(enemy_t* e, bool on);
