// Which state groups a draw record changes against the one before it: the
// diffing every backend's submit_draws does before it sets state.
//
// A backend keeps one gfx_draw_state_t, calls gfx_draw_state_begin at the
// start of each submit_draws and gfx_draw_state_next once per draw, then sets
// only the groups in the returned mask:
//
//     gfx_draw_state_begin(&st);
//     for (i32 i = 0; i < count; ++i) {
//       gfx_draw_t prev = st.previous;  // when the backend compares slots itself
//       u32 changed = gfx_draw_state_next(&st, &draws[i], s_gfx->executing->views);
//       if (changed & GFX_DRAW_CLEAR_VIEW) ...
//     }
//
// Changes come from one exclusive-or of the two keys plus a compare of the
// bindings; the first draw of a call changes everything. A view is cleared
// once per call, at its first draw. Nothing here touches a graphics interface.
#pragma once

#include "core/types.h"
#include "gfx/gfx.h"

enum : u32 {
  GFX_DRAW_CHANGED_VIEW = 1u << 0,           // scissor 0 := the view's rectangle; set the viewport
  GFX_DRAW_CHANGED_FRAMEBUFFER = 1u << 1,    // bind the view's framebuffer (first draw, or another one)
  GFX_DRAW_CLEAR_VIEW = 1u << 2,             // the view's first draw in this call, with clear flags
  GFX_DRAW_CHANGED_BLEND = 1u << 3,
  GFX_DRAW_CHANGED_DEPTH = 1u << 4,          // the depth-stencil state (with its reference)
  GFX_DRAW_CHANGED_RASTER = 1u << 5,         // key bits 0-4; which ones in raster_changed
  GFX_DRAW_CHANGED_PROGRAM = 1u << 6,
  GFX_DRAW_CHANGED_CBUFFERS = 1u << 7,       // program, or a constant-buffer handle, offset or slot bit
  GFX_DRAW_CHANGED_VERTEX_BUFFER = 1u << 8,
  GFX_DRAW_CHANGED_LAYOUT = 1u << 9,
  GFX_DRAW_CHANGED_BASE_VERTEX = 1u << 10,
  GFX_DRAW_CHANGED_TOPOLOGY = 1u << 11,
  GFX_DRAW_CHANGED_INDEX_BUFFER = 1u << 12,
  GFX_DRAW_CHANGED_TEXTURES = 1u << 13,      // a texture or sampler slot or slot bit
  GFX_DRAW_CHANGED_SCISSOR = 1u << 14,       // view, or scissor index
  GFX_DRAW_CHANGED_ALL = (1u << 15) - 1,
};

struct gfx_draw_state_t {
  gfx_draw_t previous;  // the last draw passed to next (all zero before the first)
  u16 cleared_views;    // views cleared in the current call
  u8 first;             // the next draw is the call's first
  u32 raster_changed;   // key bits 0-4 that changed at the last next (all five on a first draw)
};

// Starts one submit_draws call: nothing cleared yet, the next draw is the first.
void gfx_draw_state_begin(gfx_draw_state_t* state);

// The GFX_DRAW_* groups that `draw` changes; then remembers it as previous.
// `views` are the executing frame's 16 views.
u32 gfx_draw_state_next(gfx_draw_state_t* state, const gfx_draw_t* draw, const gfx_view_t* views);
