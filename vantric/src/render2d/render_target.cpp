// Named render targets and the pool of offscreen passes.
#include "render2d/render_target.h"

#include "core/hash.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "render2d/render2d.h"

// Names are compared only by hash, so a different name with an equal hash is refused as present.
// The entry counts as registered on return, before the caller has stored its framebuffer in the
// slot.
u16* render_target_name_add(render2d_t* r, const char* name) {
  if (r->target_count >= RENDER_TARGET_NAME_CAPACITY) return nullptr;
  u32 hash = hash_name(name);
  for (u32 i = 0; i < r->target_count; ++i) {
    if (r->target_hashes[i] == hash) return nullptr;
  }
  r->target_hashes[r->target_count] = hash;
  return &r->target_framebuffers[r->target_count++];
}

namespace {

bool build_pass(render2d_t* r, u32 slot, const render_pass_desc_t* request) {
  render_pass_t* pass = &r->passes[slot];
  render_list_t* list = render_list_create(request->command_capacity, request->data_capacity, nullptr);
  if (!list) return false;
  list->renderer = r;
  pass->list = list;
  pass->framebuffer = gfx_create_framebuffer(request->width, request->height, 0);
  // Set only once the list exists, so a failed allocation leaves the slot unbuilt and open to a
  // later request.
  r->pass_created[slot] = 1;
  r->pass_requests[slot] = *request;
  return true;
}

}  // namespace

// Does not mark the pass in use; render_target_acquire does that. While an unbuilt slot remains,
// no idle pass is torn down, even if building fails.
render_pass_t* render_target_recycle(render2d_t* r, const render_pass_desc_t* request) {
  for (u32 i = 0; i < RENDER_PASS_CAPACITY; ++i) {
    if (!r->pass_created[i]) return build_pass(r, i, request) ? &r->passes[i] : nullptr;
  }
  i32 oldest = -1;
  for (u32 i = 0; i < RENDER_PASS_CAPACITY; ++i) {
    if (r->pass_in_use[i]) continue;
    // On equal times the higher slot wins: if slots 3 and 7 were both last used at 1200 ms, 7 is
    // rebuilt.
    if (oldest < 0 || r->pass_last_use[i] <= r->pass_last_use[oldest]) oldest = (i32)i;
  }
  if (oldest < 0) return nullptr;
  render_pass_t* pass = &r->passes[oldest];
  render_list_destroy(pass->list);
  pass->list = nullptr;
  if (pass->framebuffer != GFX_NONE) {
    // The colour texture was made for the framebuffer alone: it goes too, or
    // every rebuild would leak a texture handle.
    u16 texture = gfx_framebuffer_texture(pass->framebuffer);
    gfx_destroy_framebuffer(pass->framebuffer);
    if (texture != GFX_NONE) gfx_destroy_texture(texture);
  }
  // Cleared before building, so that if the new list fails, the next call takes this slot as
  // unbuilt and does not destroy its old framebuffer again.
  r->pass_created[oldest] = 0;
  return build_pass(r, (u32)oldest, request) ? pass : nullptr;
}

render_pass_t* render_target_acquire(render2d_t* r, const render_pass_desc_t* request) {
  render_pass_t* pass = nullptr;
  for (u32 i = 0; i < RENDER_PASS_CAPACITY && !pass; ++i) {
    const render_pass_desc_t* have = &r->pass_requests[i];
    // Capacities may exceed the request, but the size must match exactly: a 256 x 128 pass never
    // serves a 128 x 128 request.
    if (r->pass_created[i] && !r->pass_in_use[i] && have->command_capacity >= request->command_capacity &&
        have->data_capacity >= request->data_capacity && have->width == request->width &&
        have->height == request->height) {
      pass = &r->passes[i];
    }
  }
  if (!pass) pass = render_target_recycle(r, request);
  if (!pass) return nullptr;
  u32 slot = (u32)(pass - r->passes);
  r->pass_in_use[slot] = 1;
  r->pass_last_use[slot] = (i64)(platform_clock() * 1000.0);
  // A slot in use is never handed out again, so pass_count cannot pass RENDER_PASS_CAPACITY as
  // long as both are reset together.
  r->passes_acquired[r->pass_count++] = pass;
  render_list_clear(pass->list);
  camera2d_t camera = {};
  // Centred at zoom 1, one unit per pixel: a 128 x 64 target puts the camera at (64, 32).
  camera.x = (f32)request->width / 2;
  camera.y = (f32)request->height / 2;
  camera.width = (f32)request->width;
  camera.height = (f32)request->height;
  camera.zoom = 1;
  camera.viewport[2] = (i32)request->width;
  camera.viewport[3] = (i32)request->height;
  camera2d_compute(&camera);
  view_from_camera(&pass->view, &camera, pass->framebuffer);
  // Not part of the match above, so a reused pass takes it from each request.
  pass->view_index = request->view_index;
  return pass;
}
