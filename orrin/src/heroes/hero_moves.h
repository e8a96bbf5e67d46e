// The hero's moves as the per-tick update runs them: the input rules and the
// locomotion, the motion, bounds and timers, the state handlers, the hit
// reactions and the spawners' services.
#pragma once

#include "heroes/hero.h"

struct player_t;

// The slot's buffered moves: written by the input rules, read when a state ends.
enum : u32 {
  HERO_MOVE_ATTACK = 9,
  HERO_MOVE_RUN_LEFT = 11,
  HERO_MOVE_RUN_RIGHT = 12,
  HERO_MOVE_BACKFLIP = 13,
  HERO_MOVE_JUMP = 14,
};

// The hero's slot record (slot numbers held to 0-5).
player_t* hero_player(const hero_t* h);
i32 hero_slot(const hero_t* h);

// A speed quickened in power mode (x 1.5 while `power_timer` runs).
f32 hero_scaled(const hero_t* h, f32 speed);

// Whether the hero stands: not above its ground and not rising.
bool hero_on_ground(const hero_t* h);

// The per-state input rules; the velocity smoothing with idle, walk or run.
void hero_handle_input(hero_t* h);
void hero_update_locomotion(hero_t* h);

// The smoothing of one velocity component towards its target.
f32 hero_smooth(f32 target, f32 current);

// A jump at `speed` upwards; a non-zero factor sets the x speed from the held direction.
void hero_jump(hero_t* h, f32 speed, f32 factor);

// Motion with friction and gravity; the walkable clamp and the camera strip; the props' ground.
void hero_integrate_motion(hero_t* h);
void hero_keep_in_bounds(hero_t* h);
void hero_collide_props(hero_t* h);

// The per-tick countdowns, the rooftop leap among them.
void hero_update_timers(hero_t* h);

// One trail afterimage on every fourth frame.
void hero_trail_afterimage(hero_t* h);

// Spawners' services: the fall-out respawn, the life loss, the hit spacing.
void hero_respawn_from_pit(hero_t* h);
void hero_lose_life(hero_t* h);
void hero_hit_spacing_update(hero_t* h);
