// Render targets and offscreen passes.
//
// Named render targets are framebuffer handles registered under hashed names
// ("back_buffer" is entry 0). Offscreen passes are a pool of 32 (render list,
// framebuffer, view) triples handed out per frame by size: acquire one,
// record into its list, sample its framebuffer's colour texture afterwards;
// render2d_submit renders the acquired passes, last acquired first, before the
// frame hook. Pass framebuffers are kept and reused when the size matches; a
// full pool rebuilds its least recently used idle pass.
//
//     render_pass_desc_t want = {256, 16384, 128, 128, 2};
//     render_pass_t* pass = render_target_acquire(r, &want);
//     if (pass) { ...push into pass->list...;  u16 tex = gfx_framebuffer_texture(pass->framebuffer); }
//
// Every acquired pass returns to the pool at submission and at every list reset.
#pragma once

#include "core/types.h"
#include "render2d/render_list.h"
#include "render2d/view.h"

struct render2d_t;

enum : u32 { RENDER_TARGET_NAME_CAPACITY = 16, RENDER_PASS_CAPACITY = 32 };

struct render_pass_desc_t {
  u32 command_capacity;
  u32 data_capacity;  // bytes
  u32 width;
  u32 height;
  u32 view_index;  // 0-15
};

struct render_pass_t {
  render_list_t* list;
  u16 framebuffer;
  view_desc_t view;
  u32 view_index;
};

// The handle slot registered for `name`, for the caller to store a
// framebuffer in; null when 16 names are registered or the name is present.
u16* render_target_name_add(render2d_t* r, const char* name);

// A pass of the request's size for this frame, its list emptied and its view
// set up for the whole target; null when all 32 are in use this frame.
render_pass_t* render_target_acquire(render2d_t* r, const render_pass_desc_t* request);

// A freshly built pass for the request: a pool slot never used, else the
// idle slot used longest ago rebuilt; null when every slot is in use.
render_pass_t* render_target_recycle(render2d_t* r, const render_pass_desc_t* request);
