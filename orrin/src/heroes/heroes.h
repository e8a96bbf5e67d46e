// The heroes as the brawler world step calls them.
#pragma once

#include "core/types.h"

void heroes_spawn_joined();  // heroes for newly joined players
void heroes_update();
void heroes_post_update();
void hero_voice_update();

// The cooldown shared by every hero's voice lines, in frames.
extern i32 s_hero_voice_cooldown;

struct hero_t;

// A hero's per-tick state handler (the frame advance runs it for extra frames).
void hero_state_update(hero_t* h);

// A hero's reaction to the hit waiting in `hit_in`.
void hero_apply_hit(hero_t* h);

// The hero's combo counter over its head.
void hero_draw_combo_counter(hero_t* h);
