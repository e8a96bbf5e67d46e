// The application's side of the network module: starting it, and the per-tick
// step that runs its commands, hands its events to the game's listeners and
// keeps an invitation accepted outside the game.
#pragma once

#include "core/types.h"

struct app_record_t;

void app_net_init(app_record_t* app);
void app_net_step(app_record_t* app, f32 dt);
