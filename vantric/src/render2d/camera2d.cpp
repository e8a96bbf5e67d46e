// The 2D camera's matrices.
#include "render2d/camera2d.h"

#include "math/mat4.h"

void camera2d_compute(camera2d_t* c) {
  mat4_identity(c->view);
  if (c->zoom != 1.0f) {
    // Elements 0-7 are the x and y columns, so z is untouched by zoom.
    for (i32 i = 0; i < 8; ++i) c->view[i] *= c->zoom;
  }
  if (c->rotation != 0.0f) mat4_rotate_z(c->view, c->rotation);
  mat4_translate_2d(c->view, {-c->x, -c->y});
  for (f32& e : c->projection) e = 0;
  c->projection[0] = 2.0f / c->width;
  // With height 270, unzoomed and unrotated, a point 135 below the centre lands at -1, the bottom
  // edge.
  c->projection[5] = -2.0f / c->height;
  c->projection[10] = 1;
  c->projection[14] = -0.0f;
  c->projection[15] = 1;
  mat4_mul(c->view_proj, c->projection, c->view);
}
