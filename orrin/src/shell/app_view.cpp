/*
 * Fits the 16:9 picture into the window and points the renderer's view 0 at the result. The client
 * size gives the letterbox, the letterbox gives the camera its viewport, and the camera's matrices
 * go into the view together with the back buffer's framebuffer. Nothing is kept between calls, so
 * a resized window is picked up the next time the view is set up.
 */
#include "shell/app_view.h"

#include <math.h>
#include <string.h>

#include "core/hash.h"
#include "platform/platform.h"
#include "render2d/camera2d.h"
#include "render2d/render2d.h"

void letterbox_rect_for(u32 width, u32 height, i32 out[4]) {
  const f32 r = 16.0f / 9.0f;
  f32 a = (f32)width / (f32)height;  // a zero height gives a rectangle of no size
  i32 w = (i32)width, h = (i32)height;
  if (fabs((f64)a - (f64)r) <= 1e-7) {
    out[0] = 0, out[1] = 0, out[2] = w, out[3] = h;
  } else if (!(fabs((f64)a) <= 1e-7) && a >= r) {
    // Wider than 16:9, full height with bars at the sides: 2560 x 1080 gives (320, 0, 1920, 1080).
    i32 fitted = (i32)((f32)h * r);
    out[0] = (w - fitted) / 2, out[1] = 0, out[2] = fitted, out[3] = h;
  } else {
    i32 fitted = (i32)((f32)w / r);
    out[0] = 0, out[1] = (h - fitted) / 2, out[2] = w, out[3] = fitted;
  }
}

i32* view_letterbox_rect(i32 out[4]) {
  // The width is in the low 32 bits, the height in the high 32.
  u64 size = platform_client_size();
  letterbox_rect_for((u32)size, (u32)(size >> 32), out);
  return out;
}

void app_view_setup(render2d_t* renderer) {
  i32 box[4];
  view_letterbox_rect(box);

  // The back buffer is the renderer's own target; without it the view is left alone.
  u32 back_buffer = hash_name("back_buffer");
  i32 target = -1;
  for (u32 i = 0; i < renderer->target_count; ++i) {
    if (renderer->target_hashes[i] == back_buffer) target = (i32)i;
  }
  if (target < 0) return;

  camera2d_t camera = {};
  camera.x = 240, camera.y = 135, camera.width = 480, camera.height = 270;
  camera.rotation = 0, camera.zoom = 1;
  memcpy(camera.viewport, box, sizeof camera.viewport);
  camera2d_compute(&camera);

  view_desc_t* v = &renderer->views[0].desc;
  memcpy(v->view, camera.view, sizeof v->view);
  memcpy(v->projection, camera.projection, sizeof v->projection);
  memcpy(v->view_proj, camera.view_proj, sizeof v->view_proj);
  memcpy(v->viewport, box, sizeof v->viewport);
  v->min_depth = 0.0f, v->max_depth = 1.0f;
  memcpy(v->rect, box, sizeof v->rect);
  v->framebuffer = renderer->target_framebuffers[target];
}
