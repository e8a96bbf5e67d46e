// The 2D camera: view, projection and view-projection matrices of a camera
// looking at a point of the 2D world.
//
//     camera2d_t cam = {.x = 240, .y = 135, .width = 480, .height = 270, .rotation = 0, .zoom = 1};
//     camera2d_compute(&cam);  // cam.view_proj maps the visible rectangle to clip space, y down
//
// Matrices use the layout of math/mat4.h (translation in elements 12-14).
// A width or height of 0 is not guarded against.
#pragma once

#include "core/types.h"

struct camera2d_t {
  f32 x, y;           // world point at the centre of the view
  f32 width, height;  // visible world size
  f32 rotation;       // radians
  f32 zoom;           // 1 = no zoom
  i32 viewport[4];    // x, y, width, height; carried for the caller, not read here
  f32 view[16];
  f32 projection[16];
  f32 view_proj[16];
};

// Writes view, projection and view_proj from x, y, width, height, rotation and zoom.
void camera2d_compute(camera2d_t* camera);
