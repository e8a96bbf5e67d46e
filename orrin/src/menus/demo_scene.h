// The scene the program shows until the game's own screens exist: a
// scrolling backdrop, turning and mirrored sprites, the walking figure of the
// placeholder animation, shapes and lines, and text in the current language,
// all recorded through the draw calls into the game's queues.
#pragma once

#include "core/types.h"

// Records one tick of the scene; `tick` counts from 0 at 60 per second.
void demo_scene_record(u32 tick);
