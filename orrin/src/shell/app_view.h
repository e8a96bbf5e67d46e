// The window's screen view: the game's 480 x 270 picture letterboxed at 16:9
// into the window's client area.
#pragma once

#include "core/types.h"

struct render2d_t;

// The largest centred 16:9 rectangle (x, y, width, height) in a client area of
// width x height pixels; computed in single precision so that the sizes come
// out as the game has always shown them (1920 x 1200 gives (0, 60, 1920, 1080)).
void letterbox_rect_for(u32 width, u32 height, i32 out[4]);

// The same for the window's client area now (0 x 0 when it cannot be read); returns out.
i32* view_letterbox_rect(i32 out[4]);

// Writes the renderer's screen view (view 0): a 480 x 270 camera centred on
// (240, 135) shown in the letterbox, onto the "back_buffer" target. Called at
// start-up and at the start of every draw.
void app_view_setup(render2d_t* renderer);
