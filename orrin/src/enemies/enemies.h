// The enemies as the brawler world step calls them.
#pragma once

void enemies_update();
void enemies_post_update();

#include "actors/actor.h"

// The enemy record as far as the actor core reads it; the enemies' own fields
// join before the handle word.
struct enemy_t {
  actor_t actor;
  u32 reserved_pad;  // keeps the handle word last in the record
  u32 handle_word;
};

// The enemy's state handler (the frame advance runs it for extra frames).
void enemy_state_update(enemy_t* e);

// Reacts to the hit waiting in `hit_in`.
void enemy_apply_hit(enemy_t* e);

// Clears the steering and stops walking or running (the calming of all actors).
void enemy_calm(enemy_t* e);

// Draws the boss bar of a boss fighting in the current encounter.
void enemy_draw_boss_bar(enemy_t* e);

// Whether the enemy is a boss.
bool enemy_is_boss(const enemy_t* e);

// Empties the struggle meter of an enemy being thrown.
void enemy_struggle_reset(enemy_t* e);

// What the heroes ask of an enemy: its state (-1 unknown), a boss's fourth
// counter, and a boss's voice line (0 attack, 1 laugh, 2 winning) when it has one.
enum : i32 { ENEMY_STATE_HELD = 37, ENEMY_TYPE_SEA_WITCH = 19, ENEMY_TYPE_GREEN_HERO = 20 };
i32 enemy_state_of(const enemy_t* e);
void enemy_boss_credit(enemy_t* e);
void enemy_boss_voice(enemy_t* e, i32 line);
bool enemy_boss_has_voice(const enemy_t* e, i32 line);
