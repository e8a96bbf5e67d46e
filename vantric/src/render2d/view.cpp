// View descriptions: the back buffer's default view and views from a camera.
#include "render2d/view.h"

#include "gfx/gfx.h"

// A viewport counts only when its width and height are both positive; otherwise its offset is
// dropped with it. A viewport of {10, 20, 0, 0} on a 640 x 360 camera gives {0, 0, 640, 360}.
void view_from_camera(view_desc_t* v, const camera2d_t* camera, u16 framebuffer) {
  for (i32 i = 0; i < 16; ++i) {
    v->view[i] = camera->view[i];
    v->projection[i] = camera->projection[i];
    v->view_proj[i] = camera->view_proj[i];
  }
  v->clear_flags = GFX_CLEAR_COLOR | GFX_CLEAR_DEPTH | GFX_CLEAR_STENCIL;
  v->clear_colour = 0;
  v->clear_depth = 1.0f;
  v->clear_stencil = 0;
  const i32* vp = camera->viewport;
  bool sized = vp[2] > 0 && vp[3] > 0;
  i32 rect[4] = {sized ? vp[0] : 0, sized ? vp[1] : 0, sized ? vp[2] : (i32)camera->width,
                 sized ? vp[3] : (i32)camera->height};
  for (i32 i = 0; i < 4; ++i) v->viewport[i] = v->rect[i] = rect[i];
  v->min_depth = 0;
  v->max_depth = 1;
  v->framebuffer = framebuffer;
}

void view_init(view_desc_t* v) {
  u64 size = gfx_framebuffer_size(0);
  // The size arrives packed, width in the low 32 bits and height in the high 32.
  f32 w = (f32)(u32)size, h = (f32)(u32)(size >> 32);
  camera2d_t camera = {};
  // The camera's position is the centre of what it shows, so half the size puts the window's
  // corner at the origin: 1280 x 720 gives (640, 360).
  camera.x = w / 2;
  camera.y = h / 2;
  camera.width = w;
  camera.height = h;
  camera.zoom = 1;
  camera.viewport[2] = (i32)w;
  camera.viewport[3] = (i32)h;
  if (w > 0 && h > 0) {
    camera2d_compute(&camera);
  } else {
    // No size yet: identity view and projection rather than a division by zero.
    for (i32 i = 0; i < 16; ++i) camera.view[i] = camera.projection[i] = camera.view_proj[i] = i % 5 == 0 ? 1.f : 0.f;
  }
  view_from_camera(v, &camera, 0);
}
