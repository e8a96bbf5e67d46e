// Creating the game's 2D renderer.
#pragma once

struct render2d_t;

// A new renderer (after gfx_init) with render states 0-5 "none", "alpha",
// "premultiply", "add", "burn", "invert", the shaders "sprite", "video",
// "crt", "monitor", "lcd", materials 0-6 ("sprite_<state>" and "video") and
// the draw module's frame hook.
render2d_t* renderer_setup();
