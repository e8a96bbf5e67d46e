// The draw module: its state, the numbered queues, targets and views, and the
// renderer's frame hook.
#include "draw/draw.h"

#include <stdio.h>
#include <string.h>

#include "core/hash.h"
#include "gfx/gfx.h"
#include "math/mat4.h"
#include "platform/platform.h"
#include "render2d/camera2d.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"

// Resolves small numbers to the renderer's lists, framebuffers and views through this one shared
// state. draw_init has to run first, since it stores the renderer and marks the maps as empty;
// without a renderer the lookups find nothing. The create functions register a numbered name with
// the renderer and keep its index, which the getters use on each call, while numbers from 16 up go
// to the dynamic table. draw_tick_update refreshes the window and mouse values, and
// draw_frame_hook later sorts the queues and runs the installed composition.
draw_state_t s_draw;

namespace {

// The index of `hash` among the first `count` names, or -1.
i32 name_index(const u32* hashes, u32 count, u32 hash) {
  for (u32 i = 0; i < count; ++i) {
    if (hashes[i] == hash) return (i32)i;
  }
  return -1;
}

// Writes the name into the caller's buffer and returns its hash, because registering needs the
// text and searching needs the hash. Number 3 with "rq_%u" gives "rq_3".
u32 numbered_name_hash(const char* format, u32 k, char name[DRAW_NAME_CAPACITY]) {
  snprintf(name, DRAW_NAME_CAPACITY, format, k);
  return hash_name(name);
}

// The dynamic entry of number k (16-31) while it is in use, or null.
render_pass_t* dynamic_entry(u32 k) {
  // For k below 16 this unsigned subtraction wraps, and the first test below rejects it. k = 18
  // gives i = 2, which needs a count of at least 3.
  u32 i = k - DRAW_DYNAMIC_QUEUE_FIRST;
  if (k < DRAW_DYNAMIC_QUEUE_FIRST || i >= DRAW_DYNAMIC_QUEUE_COUNT || i >= s_draw.dynamic_queue_count) return nullptr;
  return s_draw.dynamic_queues[i];
}

void refresh_client_size() {
  u64 size = platform_client_size();
  // The size arrives packed in one u64, width in the low 32 bits and height in the high 32.
  s_draw.client_width = (u32)size;
  s_draw.client_height = (u32)(size >> 32);
}

// The pointer leads into the renderer's own view array, so the setters below change the view in
// place.
view_desc_t* view_of(i32 k) {
  if (!s_draw.renderer || k < 0 || k >= (i32)RENDER_VIEW_COUNT) return nullptr;
  return &s_draw.renderer->views[k].desc;
}

}  // namespace

void draw_init(render2d_t* renderer) {
  memset(&s_draw, 0, sizeof s_draw);
  // Zero is a valid index, so after the memset the maps need -1 to mean "not created".
  for (i32& e : s_draw.queue_map) e = -1;
  for (i32& e : s_draw.target_map) e = -1;
  s_draw.renderer = renderer;
  if (renderer) {
    memcpy(s_draw.samplers, renderer->samplers, sizeof s_draw.samplers);
    s_draw.target_map[0] = name_index(renderer->target_hashes, renderer->target_count, hash_name("back_buffer"));
  }
  refresh_client_size();
  // Captured only here; later refreshes change the current size alone, which keeps the mouse
  // mapping tied to this one.
  s_draw.startup_client_width = s_draw.client_width;
  s_draw.startup_client_height = s_draw.client_height;
}

// draw_init clears this pointer, so a composition has to be installed after it.
void draw_set_compose(draw_compose_fn compose) { s_draw.compose = compose; }

void draw_tick_update(i32 mouse_x, i32 mouse_y) {
  refresh_client_size();
  s_draw.mouse_x = mouse_x;
  s_draw.mouse_y = mouse_y;
  // A window without size (minimised, or none) keeps the mouse unscaled.
  s_draw.mouse_scaled_x = s_draw.client_width
                              ? (i32)((f32)s_draw.startup_client_width / (f32)s_draw.client_width * (f32)mouse_x)
                              : mouse_x;
  // With a start-up height of 1080 and a current height of 540, mouse y 100 maps to 200.
  s_draw.mouse_scaled_y = s_draw.client_height
                              ? (i32)((f32)s_draw.startup_client_height / (f32)s_draw.client_height * (f32)mouse_y)
                              : mouse_y;
  // Resetting the count is enough: the old pointers stay in the array, but dynamic_entry refuses
  // any index at or past the count.
  s_draw.dynamic_queue_count = 0;
}

void window_set_client_size(u32 width, u32 height) {
  if (s_platform.window_mode == PLATFORM_WINDOWED) platform_set_client_size(width, height);
  refresh_client_size();
}

// ---- queues -----------------------------------------------------------------------------

void render_queue_create(u32 k, u32 key_capacity, u32 data_bytes, render_list_t** out_lists) {
  render2d_t* r = s_draw.renderer;
  if (!r || k >= DRAW_QUEUE_COUNT) return;
  char name[DRAW_NAME_CAPACITY];
  const u32 hash = numbered_name_hash("rq_%u", k, name);
  // Searching by name first makes a repeated call find the existing list, in which case
  // key_capacity and data_bytes are ignored.
  i32 index = name_index(r->list_hashes, r->list_count, hash);
  if (index < 0 && r->list_count < RENDER_LIST_NAME_CAPACITY) {
    render_list_t* list = render_list_create(key_capacity, data_bytes, nullptr);
    if (list && render2d_add_list(r, name, list)) {
      index = (i32)r->list_count - 1;
    } else {
      render_list_destroy(list);
    }
  }
  // A queue made before is handed out again; one the renderer had no room for is null.
  if (out_lists) out_lists[k] = index >= 0 ? r->lists[index] : nullptr;
  // On failure this stores -1, so render_queue_get answers null for k.
  s_draw.queue_map[k] = index;
}

render_list_t* render_queue_get(u32 k) {
  render2d_t* r = s_draw.renderer;
  if (!r) return nullptr;
  if (k < DRAW_QUEUE_COUNT) {
    i32 index = s_draw.queue_map[k];
    return index >= 0 ? r->lists[index] : nullptr;
  }
  render_pass_t* entry = dynamic_entry(k);
  return entry ? entry->list : nullptr;
}

// ---- targets ----------------------------------------------------------------------------

void render_target_create(u32 k, u32 width, u32 height) {
  render2d_t* r = s_draw.renderer;
  if (!r || k >= DRAW_TARGET_COUNT) return;
  char name[DRAW_NAME_CAPACITY];
  const u32 hash = numbered_name_hash("rt_%u", k, name);
  u16* slot = render_target_name_add(r, name);
  // A framebuffer is created only when a slot was handed back. Without one, the search below still
  // binds k to an "rt_k" entry that exists, or to -1.
  if (slot) *slot = gfx_create_framebuffer(width, height, 0);
  s_draw.target_map[k] = name_index(r->target_hashes, r->target_count, hash);
}

u16 render_target_framebuffer(u32 k) {
  render2d_t* r = s_draw.renderer;
  if (!r) return GFX_NONE;
  if (k < DRAW_TARGET_COUNT) {
    i32 index = s_draw.target_map[k];
    return index >= 0 ? r->target_framebuffers[index] : (u16)GFX_NONE;
  }
  render_pass_t* entry = dynamic_entry(k);
  return entry ? entry->framebuffer : (u16)GFX_NONE;
}

void render_target_set_sampler(u32 k, u32 preset) {
  const u16 framebuffer = render_target_framebuffer(k);
  if (framebuffer == GFX_NONE || preset >= RENDER_PRESET_SAMPLERS) return;
  // The window has no texture (GFX_NONE), which gfx_set_texture_sampler ignores as not live.
  gfx_set_texture_sampler(gfx_framebuffer_texture(framebuffer), s_draw.samplers[preset]);
}

void render_target_sprite(u32 k, sprite_t* out, i32 inset_width, i32 inset_height) {
  if (!out) return;
  memset(out, 0, sizeof *out);
  // Set before the lookup, so the early return for an unknown number leaves a sprite with no
  // texture instead of handle 0.
  out->texture = GFX_NONE;
  const u16 framebuffer = render_target_framebuffer(k);
  if (framebuffer == GFX_NONE) return;
  const u64 size = gfx_framebuffer_size(framebuffer);
  const i32 w = (i32)(u32)size, h = (i32)(u32)(size >> 32);
  // A 480 x 270 target with insets 20 and 10 gives position (10, 5) and size 460 x 260, while the
  // source and atlas sizes stay 480 x 270.
  out->x = inset_width / 2;
  out->y = inset_height / 2;
  out->width = w - inset_width;
  out->height = h - inset_height;
  out->source_width = out->atlas_width = w;
  out->source_height = out->atlas_height = h;
  out->texture = gfx_framebuffer_texture(framebuffer);  // GFX_NONE for the window
}

void render_target_sprite_full(sprite_t* out) { render_target_sprite(5, out, 0, 0); }

// ---- views ------------------------------------------------------------------------------

void view_set_camera(i32 k, f32 x, f32 y, f32 width, f32 height, f32 zoom, f32 rotation) {
  view_desc_t* v = view_of(k);
  if (!v) return;
  camera2d_t camera = {};
  camera.x = x, camera.y = y, camera.width = width, camera.height = height;
  camera.rotation = rotation;
  camera.zoom = zoom;
  camera2d_compute(&camera);
  memcpy(v->view, camera.view, sizeof v->view);
  memcpy(v->projection, camera.projection, sizeof v->projection);
  // Combined last, from the two matrices just copied, so that all three describe the same camera.
  mat4_mul(v->view_proj, v->projection, v->view);
}

void view_set_viewport(i32 k, u32 x, u32 y, u32 width, u32 height) {
  view_desc_t* v = view_of(k);
  if (!v) return;
  v->viewport[0] = (i32)x, v->viewport[1] = (i32)y, v->viewport[2] = (i32)width, v->viewport[3] = (i32)height;
  v->min_depth = 0.0f;
  v->max_depth = 1.0f;
}

// ---- the frame hook ---------------------------------------------------------------------

void draw_frame_hook(render2d_t* renderer, u32 user) {
  (void)renderer, (void)user;
  // Sorting finishes for all 16 numbers before the composition runs, so it finds these queues
  // already in order.
  for (u32 k = 0; k < DRAW_QUEUE_COUNT; ++k) {
    render_list_t* list = render_queue_get(k);
    if (list) render_list_sort(list);
  }
  if (s_draw.compose) s_draw.compose();
}
