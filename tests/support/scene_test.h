// The small scene every graphics backend draws, and what its picture must
// hold: the same expectations for OpenGL on Linux, and for Direct3D 11,
// Direct3D 12 and OpenGL through WGL in the Windows build.
//
// The scene goes through the whole stack the game uses: the engine's "sprite"
// shader packed from its source (GLSL and HLSL), a packed bitmap font, the 2D
// renderer, the front end and the render thread. In the top-left 64 x 64 of
// the back buffer, cleared to SCENE_CLEAR:
//   - a 16 x 16 texture of four coloured quadrants, drawn 1:1 at (4, 4);
//   - an opaque red rectangle under a half-transparent white one (alpha blend);
//   - a green rectangle cut by a scissor rectangle;
//   - a 16 x 16 render target (blue top half, yellow bottom) drawn back at (36, 24);
//   - the line "AiA" in a block font at (4, 46).
//
// A backend test makes the platform window, then:
//
//     const scene_backend_t gl = {GFX_BACKEND_OPENGL, gl_backend_read_at_end_frame};
//     scene_test_run(&gl);  // gfx_init, one frame, read-back, checks, gfx_shutdown
//
// A Direct3D backend passes its own id and its read-back at end of frame (the
// same contract as gl_backend_read_at_end_frame). Failures are GoogleTest
// failures of the calling test. Only the colour channels are compared: what a
// back buffer keeps in alpha differs between interfaces.
#pragma once

#include "core/types.h"

struct scene_backend_t {
  u32 backend_id;  // GFX_BACKEND_*
  // Reads width x height pixels at (x, y) of `framebuffer` (y down, rows top
  // first, RGBA8) just before the next end_frame presents, on the render thread.
  void (*read_at_end_frame)(u16 framebuffer, i32 x, i32 y, i32 width, i32 height, u8* rgba);
};

enum : i32 { SCENE_SIZE = 64 };

// The scene's clear colour, RGBA with red in the low byte.
enum : u32 { SCENE_CLEAR = 0xFF600000u };  // (0, 0, 96)

// Draws the scene once through the backend and checks the picture. The
// platform window must exist; the graphics front end must not be running.
void scene_test_run(const scene_backend_t* backend);
