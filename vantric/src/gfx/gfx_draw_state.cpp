// Diffing of consecutive draw records: which state groups a draw changes.
#include "gfx/gfx_draw_state.h"

#include <string.h>

// Compares each draw with the one before it and returns a mask of the state groups that differ.
// gfx_draw_state_next has gfx_draw_changes xor the two keys, test the result against
// GFX_KEY_CHANGES and compare bindings and base vertex; it then adds the framebuffer and clear
// bits, which need the view table. gfx_draw_state_begin must run before each batch, and it can
// leave previous as it is because the first flag keeps it from being compared.
void gfx_draw_state_begin(gfx_draw_state_t* state) {
  state->cleared_views = 0;
  state->first = 1;
}

// The key fields whose change alone makes a state group change.
struct gfx_key_change_t {
  gfx_key_field_t field;
  u32 change;
};

static const gfx_key_change_t GFX_KEY_CHANGES[] = {
    {GFX_KEY_BLEND, GFX_DRAW_CHANGED_BLEND},
    {GFX_KEY_DEPTH, GFX_DRAW_CHANGED_DEPTH},
    {GFX_KEY_PROGRAM, GFX_DRAW_CHANGED_PROGRAM | GFX_DRAW_CHANGED_CBUFFERS},
    {GFX_KEY_VERTEX_BUFFER, GFX_DRAW_CHANGED_VERTEX_BUFFER},
    {GFX_KEY_LAYOUT, GFX_DRAW_CHANGED_LAYOUT},
    {GFX_KEY_TOPOLOGY, GFX_DRAW_CHANGED_TOPOLOGY},
    {GFX_KEY_INDEX_BUFFER, GFX_DRAW_CHANGED_INDEX_BUFFER},
};

static u32 gfx_draw_changes(const gfx_draw_t* prev, const gfx_draw_t* draw) {
  u64 diff = prev->key ^ draw->key;
  u32 changed = 0;
  for (const gfx_key_change_t& c : GFX_KEY_CHANGES) {
    if (diff & gfx_key_mask(c.field)) changed |= c.change;
  }
  if (diff & GFX_KEY_RASTER_MASK) changed |= GFX_DRAW_CHANGED_RASTER;
  // Scissor 0 holds the view's rectangle, so a new view makes the scissor stale even when the
  // draw's scissor index is the same.
  if (diff & gfx_key_mask(GFX_KEY_VIEW)) changed |= GFX_DRAW_CHANGED_VIEW | GFX_DRAW_CHANGED_SCISSOR;

  const gfx_bindings_t* a = &prev->bindings;
  const gfx_bindings_t* b = &draw->bindings;
  if (a->mask[GFX_BIND_CBUFFER] != b->mask[GFX_BIND_CBUFFER] ||
      memcmp(a->handles[GFX_BIND_CBUFFER], b->handles[GFX_BIND_CBUFFER], 12) != 0 ||
      memcmp(a->cbuffer_offset, b->cbuffer_offset, sizeof a->cbuffer_offset) != 0) {
    changed |= GFX_DRAW_CHANGED_CBUFFERS;
  }
  if (a->mask[GFX_BIND_TEXTURE] != b->mask[GFX_BIND_TEXTURE] || a->mask[GFX_BIND_SAMPLER] != b->mask[GFX_BIND_SAMPLER] ||
      memcmp(a->handles[GFX_BIND_TEXTURE], b->handles[GFX_BIND_TEXTURE], 12) != 0 ||
      memcmp(a->handles[GFX_BIND_SAMPLER], b->handles[GFX_BIND_SAMPLER], 12) != 0) {
    changed |= GFX_DRAW_CHANGED_TEXTURES;
  }
  if (a->scissor != b->scissor) changed |= GFX_DRAW_CHANGED_SCISSOR;
  if (prev->base_vertex != draw->base_vertex) changed |= GFX_DRAW_CHANGED_BASE_VERTEX;
  return changed;
}

u32 gfx_draw_state_next(gfx_draw_state_t* state, const gfx_draw_t* draw, const gfx_view_t* views) {
  u32 view = gfx_key_get(draw->key, GFX_KEY_VIEW);
  u32 changed;
  if (state->first) {
    // The clear bit is held back here because it depends on the view's own flags, tested below.
    changed = GFX_DRAW_CHANGED_ALL & ~GFX_DRAW_CLEAR_VIEW;
    state->raster_changed = (u32)GFX_KEY_RASTER_MASK;
  } else {
    changed = gfx_draw_changes(&state->previous, draw);
    state->raster_changed = (u32)((state->previous.key ^ draw->key) & GFX_KEY_RASTER_MASK);
    u32 previous_view = gfx_key_get(state->previous.key, GFX_KEY_VIEW);
    // Two views may share a framebuffer; then the view counts as changed but nothing has to be
    // bound again.
    if ((changed & GFX_DRAW_CHANGED_VIEW) && views[view].framebuffer != views[previous_view].framebuffer) {
      changed |= GFX_DRAW_CHANGED_FRAMEBUFFER;
    }
  }
  if ((changed & GFX_DRAW_CHANGED_VIEW) && !(state->cleared_views >> view & 1)) {
    // Marked even when the view has no clear flags. With draws in views 2, 5, 2 the mask goes 4,
    // 36, 36, so the return to view 2 does not clear it again.
    state->cleared_views |= (u16)(1u << view);
    if (views[view].clear_flags & (GFX_CLEAR_COLOR | GFX_CLEAR_DEPTH | GFX_CLEAR_STENCIL)) {
      changed |= GFX_DRAW_CLEAR_VIEW;
    }
  }
  state->first = 0;
  state->previous = *draw;
  return changed;
}
