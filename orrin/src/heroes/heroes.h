// The heroes as the brawler world step calls them.
#pragma once

#include "core/types.h"
#include "math/vec3.h"

struct hero_t;

void heroes_spawn_joined();  // heroes for newly joined players
void heroes_update();
void heroes_post_update();
// The heroes' voice lines, once per frame of the brawler stage.
void hero_voice_update();

// Clears the voice lines' record (not whether the cheer was said).
void hero_voices_reset();

// The number of live heroes in the hero pool.
i32 heroes_live_count();

// Spawns slot `slot`'s hero at (x, height, depth); in civilian form when
// `civilian` is set; `skip_walkable_clamp` lets it start off the walkable area.
// Null for a slot outside 0-5.
hero_t* hero_spawn(i32 slot, f32 x, f32 height, f32 depth, u8 civilian, u8 skip_walkable_clamp);

// A hero jumping in at `pos` with x speed vx (times the walk speed) and upward speed vy;
// it takes no input until it lands.
void hero_spawn_moving(i32 slot, vec3 pos, f32 vx, f32 vy);

// Heroes for the joined slots without one, jumping in from left of the view
// (three random numbers each).
void heroes_jump_in();

// A hero that warps in: at the slot's start position (after slot x 10 ticks)
// with `use_start`, else in the slot's HUD column at once.
void hero_spawn_warp(i32 slot, u8 use_start);

// Spawns the level's heroes when its spawn type is `type` (0 and 2 on level
// start, 1 at a transition's end); types 2 to 4 fill the unlocked colours
// nobody plays with computer-driven heroes.
void heroes_spawn_for_level(i32 type);

// The respawn point near the camera closest in x to `p`; (0, 0, 0) for none.
vec3 hero_pick_respawn_point(vec3 p);

// A knock without damage for every live hero (one random side each).
void heroes_hit_all();

// A random hero of a joined slot still in the game (one random number), or null.
hero_t* hero_pick_random();

// The combo counter of the hero with pool handle `hero`; null when it does not resolve.
i32* hero_combo_counter(u32 hero);

// A hero's per-tick state handler (the frame advance runs it for extra frames).
void hero_update_state(hero_t* h);

// A hero's reaction to the hit waiting in `hit_in`.
void hero_apply_hit(hero_t* h);

// The hero's combo counter over its head.
void hero_draw_combo_counter(hero_t* h);

