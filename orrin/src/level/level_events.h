// Level event texts: a command name followed by its arguments in parentheses.
#pragma once

#include "core/types.h"

// Runs the event text; `source` is the entity handle of the actor that raised it, 0 for none.
void level_event_run(const char* text, u64 source);

struct actor_t;

// Runs the event strings of the actor's current animation frame, once per frame shown.
void actor_run_frame_events(actor_t* a);

// Runs the action every prop subscribed to `event` holds for it.
void props_broadcast_event(const char* event);
