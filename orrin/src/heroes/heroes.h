// The heroes as the brawler world step calls them.
#pragma once

#include "core/types.h"

void heroes_spawn_joined();  // heroes for newly joined players
void heroes_update();
void heroes_post_update();
void hero_voice_update();

// The cooldown shared by every hero's voice lines, in frames.
extern i32 s_hero_voice_cooldown;

// Clears every hero's pending voice lines.
void hero_voices_reset();

// The number of live heroes in the hero pool.
i32 heroes_live_count();

// Spawns slot `slot`'s hero at (x, height, depth); in civilian form when
// `civilian` is set; `skip_walkable_clamp` lets it start off the walkable area.
void hero_spawn(i32 slot, f32 x, f32 height, f32 depth, u8 civilian, u8 skip_walkable_clamp);

// Spawns the level's heroes of a spawn phase (0 and 2 on level start, 1 at a transition's end).
void heroes_spawn_for_level(i32 phase);

// The combo counter of the hero with pool handle `hero`; null when it does not resolve.
i32* hero_combo_counter(u32 hero);

struct hero_t;

// A hero's per-tick state handler (the frame advance runs it for extra frames).
void hero_state_update(hero_t* h);

// A hero's reaction to the hit waiting in `hit_in`.
void hero_apply_hit(hero_t* h);

// The hero's combo counter over its head.
void hero_draw_combo_counter(hero_t* h);
