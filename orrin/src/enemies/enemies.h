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

// Knocks down every enemy on screen (a hero's arrival).
void enemies_knock_down_in_view();
