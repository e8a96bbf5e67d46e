// The scripted player on the rollercoaster: a rider aims its crosshair with
// the pad's direction buttons at what the ride shows (the pie or flying
// eyeball due to land first, else the nearest grell or the eye), fires when
// its shot will land, and starts its super laser once the meter is full.
#pragma once

#include <string>

#include "core/types.h"

struct scripted_player_t;
struct scripted_stage_t;

// Whether the rollercoaster stage runs (its riders are seated, no hero walks).
bool scripted_coaster_riding();

// This tick's buttons of the rider that `p` plays.
u32 scripted_coaster_think(scripted_player_t* p);

// The eye's health while it is on stage; `any` tells whether it is.
f32 scripted_coaster_boss_health(bool* any);

// What a stuck run's report adds on the ride: the phase, the targets, the riders.
std::string scripted_coaster_describe();

// The second visit of the rollercoaster: its first visit played by the
// scripted players to its ride into the vehicle mode, then level 7 entered
// again as the vehicle mode's ride ends; the run's count starts there, at the
// eye fight. False when a step does not come. With `story_position` at 0 or
// more the story stands there from the first visit's start, as the story's
// start of the stage leaves it.
bool scripted_coaster_enter_second_visit(scripted_stage_t* s, i32 players, u64 seed, u32 first_budget,
                                         i32 story_position = -1);
