// The OpenGL draw loop: replays a frame's draw records, setting only the
// state groups that change from one record to the next.
#include "gfx_opengl/gl_state.h"

// Indexed by the low two bits of an element's type, so an out-of-range type still names a valid
// enum: type 3 is an unsigned byte, and 7 reads the same entry.
static const GLenum GL_COMPONENT_TYPES[4] = {GL_FLOAT, GL_INT, GL_UNSIGNED_INT, GL_UNSIGNED_BYTE};

// Key bits 0-4, as gfx_draw_state_t::raster_changed reports them.
enum : u32 {
  // The masks are tested against raster_changed, while the values come from the key itself. Cull
  // takes two bits (2 and 3), and a change in either one makes gl_apply_raster read the whole
  // field again.
  GL_RASTER_SCISSOR = 1u << 0,
  GL_RASTER_FILL = 1u << 1,
  GL_RASTER_CULL = 3u << 2,
  GL_RASTER_FRONT = 1u << 4,
};

// A view's framebuffer, or null for a handle without one.
static const gl_framebuffer_t* gl_view_framebuffer(const gfx_view_t* view) {
  // The range test comes first because the handle indexes the table. Callers turn a null result
  // into framebuffer object 0.
  if (view->framebuffer >= GFX_MAX_FRAMEBUFFERS) return nullptr;
  const gl_framebuffer_t* fb = &gl_state()->framebuffers[view->framebuffer];
  return fb->live ? fb : nullptr;
}

// The factors, equations and write mask are set even when blending is off, because glColorMask
// acts on every draw, blended or not.
static void gl_apply_blend(const gl_blend_t* b) {
  if (b->enabled) {
    glEnable(GL_BLEND);
  } else {
    glDisable(GL_BLEND);
  }
  glBlendEquationSeparate(b->colour_equation, b->alpha_equation);
  glBlendFuncSeparate(b->colour_src, b->colour_dst, b->alpha_src, b->alpha_dst);
  glColorMask(b->write[0], b->write[1], b->write[2], b->write[3]);
}

// GL writes no depth while the depth test is disabled, whatever glDepthMask says. Both stencil
// faces share one reference and one read mask; only their operations and compare function differ.
static void gl_apply_depth(const gl_depth_t* d) {
  if (d->depth_test) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(d->depth_write);
  glDepthFunc(d->depth_func);
  if (d->stencil_test) {
    glEnable(GL_STENCIL_TEST);
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  glStencilOpSeparate(GL_FRONT, d->front.fail, d->front.depth_fail, d->front.pass);
  glStencilOpSeparate(GL_BACK, d->back.fail, d->back.depth_fail, d->back.pass);
  glStencilFuncSeparate(GL_FRONT, d->front.func, d->reference, d->read_mask);
  glStencilFuncSeparate(GL_BACK, d->back.func, d->reference, d->read_mask);
  glStencilMask(d->write_mask);
}

static void gl_apply_raster(u64 key, u32 changed_bits) {
  if (changed_bits & GL_RASTER_FRONT) glFrontFace(gfx_key_get(key, GFX_KEY_FRONT_CCW) ? GL_CCW : GL_CW);
  if (changed_bits & GL_RASTER_FILL) {
    glPolygonMode(GL_FRONT_AND_BACK, gfx_key_get(key, GFX_KEY_FILL) ? GL_FILL : GL_LINE);
  }
  if (changed_bits & GL_RASTER_CULL) {
    // Any value other than front or back turns culling off, so no undefined value reaches
    // glCullFace.
    u32 cull = gfx_key_get(key, GFX_KEY_CULL);
    if (cull == GFX_CULL_FRONT || cull == GFX_CULL_BACK) {
      glEnable(GL_CULL_FACE);
      glCullFace(cull == GFX_CULL_FRONT ? GL_FRONT : GL_BACK);
    } else {
      glDisable(GL_CULL_FACE);
    }
  }
  if (changed_bits & GL_RASTER_SCISSOR) {
    if (gfx_key_get(key, GFX_KEY_SCISSOR)) {
      glEnable(GL_SCISSOR_TEST);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
  }
}

// Each uniform block the program has reads binding point N: the constant
// buffer of slot N from its offset to its end.
static void gl_bind_constant_buffers(const gl_program_t* program, const gfx_bindings_t* bindings) {
  gl_state_t* st = gl_state();
  for (u32 slot = 0; slot < GFX_CBUFFER_SLOTS; ++slot) {
    if (program->blocks[slot] == GL_INVALID_INDEX) continue;
    u16 handle = gfx_binding_get(bindings, GFX_BIND_CBUFFER, slot);
    if (handle == GFX_NONE) continue;
    const gl_buffer_t* b = &st->constant_buffers[handle];
    // Offsets are stored in units of 256 bytes, which meets the strictest alignment GL may ask of
    // glBindBufferRange. A stored 3 is byte 768, so a 1024-byte buffer binds its last 256 bytes.
    u32 offset = (u32)bindings->cbuffer_offset[slot] * 256;
    // An offset at or past the end must leave here, since the unsigned subtraction below would
    // wrap or give an empty range. The binding point then keeps what it had.
    if (!b->name || offset >= b->size) continue;
    glBindBufferRange(GL_UNIFORM_BUFFER, slot, b->name, offset, b->size - offset);
  }
}

// Points the program's attributes at vertex buffer 0 through the layout. The
// base vertex moves every attribute address, since the draw call takes none.
// Arrays enabled for earlier draws are switched off first.
static void gl_bind_attributes(const gl_program_t* program, const gfx_vertex_layout_desc_t* layout,
                               i32 base_vertex) {
  gl_state_t* st = gl_state();
  // Bit n stands for attribute location n, and the loop stops once no higher bit is left: a mask
  // of 5 visits locations 0 to 2 and disables 0 and 2.
  for (u32 location = 0; st->enabled_attributes >> location; ++location) {
    if (st->enabled_attributes >> location & 1) glDisableVertexAttribArray(location);
  }
  st->enabled_attributes = 0;
  u32 count = layout->count < GFX_VERTEX_ELEMENT_CAPACITY ? layout->count : (u32)GFX_VERTEX_ELEMENT_CAPACITY;
  for (u32 i = 0; i < count; ++i) {
    const gfx_vertex_element_t* e = &layout->elements[i];
    if (e->semantic >= GFX_SEMANTIC_COUNT) continue;
    GLint location = program->attributes[e->semantic];
    // A location is -1 when the program does not use the semantic. The upper limit keeps the shift
    // into the 32-bit mask valid.
    if (location < 0 || location >= 32) continue;
    glEnableVertexAttribArray((GLuint)location);
    st->enabled_attributes |= 1u << location;
    // Widened before multiplying, so large or negative base vertices keep their value: stride 32,
    // base vertex 100 and element offset 12 give byte 3212.
    intptr_t offset = (intptr_t)layout->stride * base_vertex + e->offset;
    // glVertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at this moment, so the
    // vertex buffer must be bound first. Colours are normalised: a byte of 255 reaches the shader
    // as 1.0.
    glVertexAttribPointer((GLuint)location, e->count, GL_COMPONENT_TYPES[e->type & 3],
                          e->semantic == GFX_SEMANTIC_COLOR, layout->stride, (const void*)offset);
  }
}

// Binds the textures of the slots the draw names. A texture carries its
// sampler parameters, so they are written when the sampler it gets differs
// from the one it last got.
static void gl_bind_textures(const gfx_bindings_t* bindings) {
  gl_state_t* st = gl_state();
  for (u32 slot = 0; slot < GFX_BIND_SLOTS; ++slot) {
    if (!(bindings->mask[GFX_BIND_TEXTURE] >> slot & 1)) continue;
    u16 handle = gfx_binding_get(bindings, GFX_BIND_TEXTURE, slot);
    if (handle == GFX_NONE) continue;
    gl_texture_t* t = &st->textures[handle];
    if (!t->name) continue;
    u16 sampler = gfx_binding_get(bindings, GFX_BIND_SAMPLER, slot);
    if (sampler == GFX_NONE) sampler = t->default_sampler;
    // A sampler that is out of range or not live gives null, and the texture keeps the parameters
    // it already has.
    const gl_sampler_t* s = sampler < GFX_MAX_SAMPLERS && st->samplers[sampler].live ? &st->samplers[sampler] : nullptr;
    // unit_textures mirrors what GL has bound on each unit, which saves redundant binds. Code that
    // binds or deletes a texture elsewhere has to keep it true, as gl_bind_unit0 and
    // gl_forget_unit_texture do.
    bool rebind = st->unit_textures[slot] != t->name;
    bool resample = s && t->applied_sampler != sampler;
    if (!rebind && !resample) continue;
    // Needed for a parameter change alone too, because glTexParameteri writes to the texture bound
    // on the active unit.
    glActiveTexture(GL_TEXTURE0 + slot);
    if (rebind) {
      glBindTexture(GL_TEXTURE_2D, t->name);
      st->unit_textures[slot] = t->name;
    }
    if (resample) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, s->min_filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s->mag_filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s->wrap_s);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, s->wrap_t);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, s->wrap_r);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, s->compare);
      t->applied_sampler = sampler;
    }
  }
}

// The order inside the loop matters: a clear disturbs write masks and the scissor test, so it
// precedes the state groups, and the attribute setup needs the record's program and its bound
// vertex buffer.
void gl_submit_draws(const gfx_draw_t* draws, i32 count) {
  gl_state_t* st = gl_state();
  gfx_command_buffer_t* frame = s_gfx->executing;
  gfx_draw_state_begin(&st->draws);
  for (i32 i = 0; i < count; ++i) {
    const gfx_draw_t* draw = &draws[i];
    u64 key = draw->key;
    u32 changed = gfx_draw_state_next(&st->draws, draw, frame->views);
    u32 raster = st->draws.raster_changed;
    const gfx_view_t* view = &frame->views[gfx_key_get(key, GFX_KEY_VIEW)];
    const gl_framebuffer_t* fb = gl_view_framebuffer(view);
    GLint fb_height = fb ? fb->height : 0;

    // Viewport and scissor rectangles are y-down; OpenGL counts y from the bottom.
    if (changed & GFX_DRAW_CHANGED_VIEW) {
      // Entry 0 is the view's own rectangle, written here before the scissor step below can read
      // it for a draw whose scissor index is 0.
      frame->scissors[0] = view->rect;
      // In a framebuffer 720 high, a view at y 100 with height 200 starts at 720 - 100 - 200 = 420
      // from the bottom.
      glViewport(view->x, fb_height - view->y - view->height, view->width, view->height);
      glDepthRange(view->min_depth, view->max_depth);
      if (changed & GFX_DRAW_CHANGED_FRAMEBUFFER) glBindFramebuffer(GL_FRAMEBUFFER, fb ? fb->fbo : 0);
      if (changed & GFX_DRAW_CLEAR_VIEW) {
        gl_clear(fb ? fb->fbo : 0, view->clear_flags, view->clear_colour, view->clear_depth, view->clear_stencil);
        // The clear opened the write masks and turned the scissor test off.
        changed |= GFX_DRAW_CHANGED_BLEND | GFX_DRAW_CHANGED_DEPTH | GFX_DRAW_CHANGED_RASTER;
        raster |= GL_RASTER_SCISSOR;
      }
    }
    if (changed & GFX_DRAW_CHANGED_BLEND) gl_apply_blend(&st->blend_states[gfx_key_get(key, GFX_KEY_BLEND)]);
    if (changed & GFX_DRAW_CHANGED_DEPTH) gl_apply_depth(&st->depth_states[gfx_key_get(key, GFX_KEY_DEPTH)]);
    if (changed & GFX_DRAW_CHANGED_RASTER) gl_apply_raster(key, raster);

    const gl_program_t* program = &st->programs[gfx_key_get(key, GFX_KEY_PROGRAM)];
    if (changed & GFX_DRAW_CHANGED_PROGRAM) glUseProgram(program->name);
    if (changed & GFX_DRAW_CHANGED_CBUFFERS) gl_bind_constant_buffers(program, &draw->bindings);

    // Without buffer objects OpenGL would read client memory at the offsets: skip such draws.
    const gl_buffer_t* vb = &st->vertex_buffers[gfx_key_get(key, GFX_KEY_VERTEX_BUFFER)];
    const gl_buffer_t* ib = &st->index_buffers[gfx_key_get(key, GFX_KEY_INDEX_BUFFER)];
    if (changed & GFX_DRAW_CHANGED_VERTEX_BUFFER) glBindBuffer(GL_ARRAY_BUFFER, vb->name);
    // Locations come from the program, and addresses from the buffer, layout and base vertex, so a
    // change in any of the four makes the attribute pointers stale.
    const u32 attribute_changes = GFX_DRAW_CHANGED_LAYOUT | GFX_DRAW_CHANGED_VERTEX_BUFFER |
                                  GFX_DRAW_CHANGED_BASE_VERTEX | GFX_DRAW_CHANGED_PROGRAM;
    if ((changed & attribute_changes) && vb->name) {
      gl_bind_attributes(program, &st->layouts[gfx_key_get(key, GFX_KEY_LAYOUT)].desc, draw->base_vertex);
    }
    if (changed & GFX_DRAW_CHANGED_INDEX_BUFFER) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->name);

    if (changed & GFX_DRAW_CHANGED_TEXTURES) gl_bind_textures(&draw->bindings);

    if (changed & GFX_DRAW_CHANGED_SCISSOR) {
      const gfx_scissor_rect_t* r = &frame->scissors[draw->bindings.scissor];
      // The bottom edge becomes the origin: top 10 and bottom 60 in a height of 720 give y 660 and
      // height 50.
      glScissor(r->left, fb_height - r->bottom, r->right - r->left, r->bottom - r->top);
    }

    // The skip waits until the state is applied, because the next record is compared with this
    // one; leaving earlier would lose changes that are not reported again.
    if (!vb->name || !ib->name) continue;
    bool wide = ib->flags & GFX_BUFFER_INDEX32;
    GLenum mode = gfx_key_get(key, GFX_KEY_TOPOLOGY) == GFX_TOPOLOGY_STRIP ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
    // GL takes a byte offset into the bound index buffer: first index 6 is byte 12 with 16-bit
    // indices and byte 24 with 32-bit ones.
    uintptr_t first = (uintptr_t)draw->first_index * (wide ? 4 : 2);
    glDrawElements(mode, (GLsizei)draw->index_count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, (const void*)first);
  }
}
