// The OpenGL backend: the gfx_backend_t table (g_gfx_opengl, declared in
// gfx/gfx_backend.h) over an OpenGL context on the platform's window: an SDL
// context with GLEW's entry points (gl_context_sdl.cpp), or on Windows a WGL
// context with the entry points of gl_loader_wgl.h (gl_context_wgl.cpp).
//
// init creates the context (a compatibility profile) on the calling thread
// and releases it; the render thread takes it in
// thread_attach, and every other operation runs where it is current. GLSL
// shaders are compiled at run time; uniform blocks "cbuffer0" to "cbuffer7"
// stand for the constant-buffer slots, samplers "_texture0" to "_texture7" for
// the texture slots, and attributes "_position", "_color", "_texcoord" and
// "_normal" for the vertex semantics.
//
// Beside the table, this header offers pixel read-back for tests: the only
// way to see what a frame drew. There is no multisampling and no mip chain.
#pragma once

#include "core/types.h"

// Reads width x height pixels at (x, y) of a framebuffer (y down, like views)
// into `rgba`, rows top first, 4 bytes a pixel. Runs on the thread that holds
// the context, after the draws and before end_frame's swap. False for a
// framebuffer that does not exist.
bool gl_backend_read_pixels(u16 framebuffer, i32 x, i32 y, i32 width, i32 height, u8* rgba);

// Asks the next end_frame to do the same read just before it presents, from
// the render thread. Call it while the render thread is idle (after
// gfx_wait_idle); `rgba` must stay valid until that frame has run.
void gl_backend_read_at_end_frame(u16 framebuffer, i32 x, i32 y, i32 width, i32 height, u8* rgba);
