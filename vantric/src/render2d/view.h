// View descriptions of the 2D renderer: the matrices, clears, viewport and
// target of one view (the renderer's 16 views and every offscreen pass).
//
//     view_desc_t v;
//     view_init(&v);                       // the window's client area, cleared
//     view_from_camera(&v, &camera, fb);   // or a camera onto framebuffer fb
#pragma once

#include "core/types.h"
#include "render2d/camera2d.h"

struct view_desc_t {
  f32 view[16];
  f32 projection[16];
  f32 view_proj[16];  // mat4_mul(projection, view)
  u32 clear_flags;    // GFX_CLEAR_*
  u32 clear_colour;   // RGBA, red in the low byte
  f32 clear_depth;
  u32 clear_stencil;
  i32 viewport[4];  // x, y, width, height
  f32 min_depth, max_depth;
  i32 rect[4];  // full rectangle: x, y, width, height
  u16 framebuffer;  // 0 = the back buffer
};

// The whole back buffer (w x h as the front end reports it, 0 x 0 before it
// knows): a camera centred on it, clear flags 7 with transparent black, depth
// 1, stencil 0.
void view_init(view_desc_t* v);

// The camera's three matrices; viewport and full rectangle (0, 0, camera
// width, height) unless the camera's viewport has a size; depth 0 to 1; clear
// flags 7 with colour 0, depth 1, stencil 0; the given framebuffer.
void view_from_camera(view_desc_t* v, const camera2d_t* camera, u16 framebuffer);
