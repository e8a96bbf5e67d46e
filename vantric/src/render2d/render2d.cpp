// The 2D renderer context: set-up, views, list execution and frame submission.
#include "render2d/render2d.h"

#include <string.h>

#include "core/allocator.h"
#include "core/hash.h"
#include "math/mat4.h"
#include "platform/platform.h"
#include "render2d/batch_emit.h"

namespace {

enum : u32 { RENDER_PREFETCH_AHEAD = 16 };

bool backend_is_opengl() {
  u32 id = gfx_backend_id();
  return id == 5 || id == GFX_BACKEND_OPENGL;
}

struct constants_t {
  u16 buffer;
  u8 block;  // within the buffer, in units of 256 bytes
  u8* data;  // zeroed
};

// The next 256-byte blocks of the frame's constants holding `size` bytes,
// inside one buffer (a buffer's first use takes its memory from the frame
// arena); false (counted, logged once a frame) when every buffer is used up.
bool take_constants(render_batch_t* b, u32 size, constants_t* out) {
  const u32 rounded = (size + RENDER_CONSTANT_BLOCK - 1) & ~(RENDER_CONSTANT_BLOCK - 1);
  u32 used = (u32)b->constant_bytes;
  if (used % RENDER_CONSTANT_BYTES + rounded > RENDER_CONSTANT_BYTES) {
    used += RENDER_CONSTANT_BYTES - used % RENDER_CONSTANT_BYTES;  // the rest of this buffer stays unused
  }
  const u32 index = used / RENDER_CONSTANT_BYTES;
  if (rounded > RENDER_CONSTANT_BYTES || index >= RENDER_CONSTANT_BUFFERS || !b->vertex_blob) {
    if (b->refused_constants++ == 0) {
      LOG_ERROR(g_log_render2d, "frame constants full: %d bytes used, %u more refused", b->constant_bytes, size);
    }
    return false;
  }
  if (!b->constant_blobs[index]) b->constant_blobs[index] = gfx_blob_alloc(RENDER_CONSTANT_BYTES);
  const u32 offset = used % RENDER_CONSTANT_BYTES;
  out->buffer = b->constant_buffers[index];
  out->block = (u8)(offset / RENDER_CONSTANT_BLOCK);
  out->data = (u8*)b->constant_blobs[index]->data + offset;
  memset(out->data, 0, rounded);
  b->constant_bytes = (i32)(used + rounded);
  return true;
}

void set_key(render_batch_t* b, gfx_key_field_t field, u64 value) {
  b->pending.key = gfx_key_set(b->pending.key, field, value);
}

u16 bound_cbuffer(const render_batch_t* b, u32 slot, u8* offset) {
  *offset = b->pending.bindings.cbuffer_offset[slot];
  return gfx_binding_get(&b->pending.bindings, GFX_BIND_CBUFFER, slot);
}

// Uploads a dirty material's uniforms: into a constant buffer of its own, or
// for a clone into the frame's constants.
void upload_material(render2d_t* r, render_batch_t* b, material_t* m) {
  u32 size = shader_uniform_block_size(&r->shaders.shaders[m->shader]);
  if (!m->dirty || size == 0) return;
  if (size > MATERIAL_UNIFORM_SIZE) size = MATERIAL_UNIFORM_SIZE;
  if (m->clone) {
    constants_t c;
    if (!take_constants(b, size, &c)) return;
    memcpy(c.data, m->uniforms, size);
    m->constant_buffer = c.buffer;
    m->constant_offset = c.block;
  } else {
    gfx_blob_t* blob = gfx_blob_alloc(size);
    memcpy(blob->data, m->uniforms, size);
    if (m->constant_buffer == GFX_NONE) {
      m->constant_buffer = gfx_create_constant_buffer(size, blob);
    } else {
      gfx_update_constant_buffer(m->constant_buffer, size, 1, blob);
    }
  }
  m->dirty = 0;
}

}  // namespace

render2d_t* render2d_init() {
  // Zeroed by the allocator, so that the tables' pages no one fills stay untouched.
  render2d_t* r = (render2d_t*)allocator_alloc_zeroed(&g_default_allocator, (i32)sizeof(render2d_t), 16);
  if (!r) LOG_FATAL(g_log_render2d, "Out of memory! Asked for [%u][%d]", (u32)sizeof(render2d_t), 16);
  for (render_batch_t& b : r->batches) {
    for (u16& buffer : b.constant_buffers) buffer = gfx_create_constant_buffer(RENDER_CONSTANT_BYTES, nullptr);
    b.vertex_buffer = gfx_create_vertex_buffer(RENDER_FRAME_VERTICES * (u32)sizeof(vertex2d_t));
    b.index_buffer = gfx_create_index_buffer(RENDER_FRAME_INDICES * 2);
  }
  for (render2d_view_t& v : r->views) {
    view_init(&v.desc);
    v.renderer = r;
  }
  u16* back_buffer = render_target_name_add(r, "back_buffer");
  *back_buffer = 0;
  const u32 sampler_descs[RENDER_PRESET_SAMPLERS] = {RENDER_SAMPLER_LINEAR_CLAMP, RENDER_SAMPLER_LINEAR_WRAP,
                                                     RENDER_SAMPLER_POINT_CLAMP, RENDER_SAMPLER_POINT_WRAP};
  for (u32 i = 0; i < RENDER_PRESET_SAMPLERS; ++i) r->samplers[i] = gfx_create_sampler(sampler_descs[i]);
  return r;
}

void render2d_destroy(render2d_t* r) {
  if (!r) return;
  for (u32 i = 0; i < RENDER_PASS_CAPACITY; ++i) render_list_destroy(r->passes[i].list);
  material_tables_release(r);
  shader_table_clear(&r->shaders);
  allocator_free(&g_default_allocator, r);
}

bool render2d_add_list(render2d_t* r, const char* name, render_list_t* list) {
  u32 hash = hash_name(name);
  if (r->list_count >= RENDER_LIST_NAME_CAPACITY) return false;
  for (u32 i = 0; i < r->list_count; ++i) {
    if (r->list_hashes[i] == hash) return false;
  }
  r->list_hashes[r->list_count] = hash;
  r->lists[r->list_count++] = list;
  list->renderer = r;
  return true;
}

void render2d_reset_lists(render2d_t* r) {
  for (u32 i = 0; i < r->list_count; ++i) render_list_clear(r->lists[i]);
  for (u32 i = 0; i < r->pass_count; ++i) render_list_clear(r->passes_acquired[i]->list);
  r->pass_count = 0;
  memset(r->pass_in_use, 0, sizeof r->pass_in_use);
  // The commands that named this round's material clones are gone: the clones go too, so that
  // ticks without a drawn frame (a slow frame's catch-up, a rollback's replayed frames) never
  // pile them up.
  r->materials.clone_count = 0;
}

void render2d_begin_frame(render2d_t* r) {
  render_states_refresh(r);
  render_batch_t* b = render2d_batch(r);
  b->segment_base = b->vertex_count = b->index_count = b->constant_bytes = 0;
  b->refused_constants = b->refused_vertices = 0;
  memset(b->constant_blobs, 0, sizeof b->constant_blobs);
  b->vertex_blob = gfx_blob_alloc(RENDER_FRAME_VERTICES * (u32)sizeof(vertex2d_t));
  b->index_blob = gfx_blob_alloc(RENDER_FRAME_INDICES * 2);
  memset(&b->pending, 0, sizeof b->pending);
  set_key(b, GFX_KEY_VERTEX_BUFFER, b->vertex_buffer);
  set_key(b, GFX_KEY_INDEX_BUFFER, b->index_buffer);
  gfx_binding_set(&b->pending.bindings, GFX_BIND_TEXTURE, 0, 0);
  gfx_binding_set_sampler(&b->pending.bindings, 0, GFX_NONE);
  constants_t c;
  take_constants(b, RENDER_CONSTANT_BLOCK, &c);  // the first block of the frame: always there
  f32 seconds = (f32)platform_clock();
  memcpy(c.data, &seconds, 4);
  render2d_flush(b);
  gfx_binding_set_cbuffer(&b->pending.bindings, GFX_CBUFFER_FRAME, c.buffer, c.block);
}

void render2d_set_view(render2d_t* r, const view_desc_t* v, u32 k) {
  render_batch_t* b = render2d_batch(r);
  gfx_view_t* g = gfx_view(k);
  if (g) {
    g->clear_colour = v->clear_colour;
    g->clear_depth = v->clear_depth;
    g->clear_stencil = (u8)v->clear_stencil;
    g->x = v->viewport[0], g->y = v->viewport[1], g->width = v->viewport[2], g->height = v->viewport[3];
    g->min_depth = v->min_depth, g->max_depth = v->max_depth;
    g->rect = {v->rect[0], v->rect[1], v->rect[0] + v->rect[2], v->rect[1] + v->rect[3]};
    g->framebuffer = v->framebuffer;
  }
  if (v->clear_flags) {
    gfx_clear_framebuffer(v->framebuffer, v->clear_flags, v->clear_colour, v->clear_depth, (u8)v->clear_stencil);
  }
  mat4_frustum_planes((plane_t*)b->clip_planes, v->view_proj);
  render2d_flush(b);
  set_key(b, GFX_KEY_VIEW, k);
  constants_t c;
  if (!take_constants(b, RENDER_CONSTANT_BLOCK, &c)) return;
  u8* block = c.data;
  f32 matrix[16];
  memcpy(matrix, v->view_proj, sizeof matrix);
  if (v->framebuffer != 0 && backend_is_opengl()) {
    // GL's texture origin is at the bottom: flip offscreen targets so that
    // sampling them shows their top row first.
    f32 flip[16], flipped[16];
    mat4_identity(flip);
    flip[5] = -1;
    mat4_mul(flipped, v->projection, flip);
    mat4_mul(matrix, flipped, v->view);
  }
  memcpy(block, matrix, sizeof matrix);
  u64 size = gfx_framebuffer_size(v->framebuffer);
  const f32 target_size[2] = {(f32)(u32)size, (f32)(u32)(size >> 32)};
  memcpy(block + 64, target_size, sizeof target_size);
  gfx_binding_set_cbuffer(&b->pending.bindings, GFX_CBUFFER_VIEW, c.buffer, c.block);
}

void render2d_execute_list(render2d_t* r, render_list_t* list, u32 k) {
  render_batch_t* b = render2d_batch(r);
  u8 view_offset = 0;
  const u16 view_buffer = bound_cbuffer(b, GFX_CBUFFER_VIEW, &view_offset);
  // Offscreen views are drawn upside down on OpenGL (render2d_set_view), which
  // turns the winding: the framebuffer the view actually draws into decides.
  const gfx_view_t* drawn = gfx_view(k);
  const bool flip_face = drawn && drawn->framebuffer != 0 && backend_is_opengl();
  u32 previous_texture = GFX_NONE;
  const material_t* previous_material = nullptr;
  i32 previous_state = -1, previous_shader = -1;
  // The material and texture bits of the command before when its executor
  // was a built-in one, which binds nothing: a command with the same bits
  // then finds the bindings it needs in place. Any other value never matches.
  u32 previous_look = ~0u;
  for (u32 i = 0; i < list->count; ++i) {
    u64 key = list->keys[i];
    const u8* command = list->data + render_key_offset(key);
    // Sorted commands lie scattered over the list's data: ask for one sixteen
    // keys ahead, both the line it starts in and the next (a sprite's 80
    // bytes cross one), so that its executor and payload have arrived by its turn.
    if (i + RENDER_PREFETCH_AHEAD < list->count) {
      const u8* ahead = list->data + render_key_offset(list->keys[i + RENDER_PREFETCH_AHEAD]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
    }
    const u32 look = (u32)(key >> 20) & 0xFFFFFFF;
    if (look != previous_look) {
      material_t* m = &r->materials.materials[render_key_material(key)];
      u32 texture = render_key_texture(key);
      if (texture != previous_texture) {
        render2d_flush(b);
        gfx_binding_set(&b->pending.bindings, GFX_BIND_TEXTURE, 0, (u16)texture);
        previous_texture = texture;
      }
      u8 offset = 0;
      if (m == previous_material) {
        if (bound_cbuffer(b, GFX_CBUFFER_MATERIAL, &offset) != m->constant_buffer || offset != m->constant_offset) {
          render2d_flush(b);
          gfx_binding_set_cbuffer(&b->pending.bindings, GFX_CBUFFER_MATERIAL, m->constant_buffer,
                                  (u8)m->constant_offset);
        }
      } else {
        render2d_flush(b);
        upload_material(r, b, m);
        gfx_binding_set_cbuffer(&b->pending.bindings, GFX_CBUFFER_MATERIAL, m->constant_buffer,
                                (u8)m->constant_offset);
        if (m->render_state != previous_state) {
          const render_state_t* s = &r->states.states[m->render_state];
          set_key(b, GFX_KEY_BLEND, s->blend_state);
          set_key(b, GFX_KEY_DEPTH, s->depth_state);
          set_key(b, GFX_KEY_FRONT_CCW, (u32)s->front_face ^ (flip_face ? 1u : 0u));
          set_key(b, GFX_KEY_FILL, (u32)s->fill_mode);
          set_key(b, GFX_KEY_CULL, (u32)s->cull_mode);
          set_key(b, GFX_KEY_SCISSOR, (u32)s->scissor);
          previous_state = m->render_state;
        }
        if (m->shader != previous_shader) {
          const shader_t* s = &r->shaders.shaders[m->shader];
          set_key(b, GFX_KEY_PROGRAM, s->program);
          set_key(b, GFX_KEY_LAYOUT, s->vertex_layout);
          set_key(b, GFX_KEY_TOPOLOGY, (u32)s->topology);
          previous_shader = m->shader;
        }
        previous_material = m;
      }
    }
    render_cmd_fn executor;
    memcpy(&executor, command, sizeof executor);
    const void* payload = command + RENDER_CMD_HEADER;
    previous_look = look;
    if (executor == render2d_exec_sprite) {
      render2d_emit_sprite_inline(b, (const sprite_cmd_t*)payload);
    } else if (executor == render2d_exec_line_pair) {
      render2d_emit_line_pair_inline(b, (const render_line_pair_cmd_t*)payload);
    } else if (executor == render2d_exec_rect) {
      render2d_emit_rect_inline(b, (const render_rect_cmd_t*)payload);
    } else if (executor == render2d_exec_line) {
      render2d_emit_line_inline(b, (const render_line_cmd_t*)payload);
    } else {
      // Any other executor may bind what it needs: the next command checks again.
      executor(b, payload);
      previous_look = ~0u;
      u8 offset = 0;
      if (bound_cbuffer(b, GFX_CBUFFER_VIEW, &offset) != view_buffer || offset != view_offset) {
        render2d_flush(b);
        gfx_binding_set_cbuffer(&b->pending.bindings, GFX_CBUFFER_VIEW, view_buffer, view_offset);
      }
    }
  }
  render2d_flush(b);
}

void render2d_submit(render2d_t* r) {
  render2d_begin_frame(r);
  for (u32 i = r->pass_count; i-- > 0;) {
    render_pass_t* pass = r->passes_acquired[i];
    render2d_set_view(r, &pass->view, pass->view_index);
    render_list_sort(pass->list);
    render2d_execute_list(r, pass->list, pass->view_index);
  }
  if (r->frame_hook) r->frame_hook(r, r->frame_hook_user);
  render_batch_t* b = render2d_batch(r);
  u32 refused = b->refused_constants + b->refused_vertices + gfx_draws_refused();
  for (u32 i = 0; i < r->list_count; ++i) refused += r->lists[i]->refused;
  for (u32 i = 0; i < r->pass_count; ++i) refused += r->passes_acquired[i]->list->refused;
  r->refused_last_frame = refused;
  u32 vertices = (u32)(b->segment_base + b->vertex_count);
  if (vertices) gfx_update_vertex_buffer(b->vertex_buffer, vertices * (u32)sizeof(vertex2d_t), 0, b->vertex_blob);
  if (b->index_count) gfx_update_index_buffer(b->index_buffer, (u32)b->index_count * 2, 0, b->index_blob);
  for (u32 i = 0; i < RENDER_CONSTANT_BUFFERS; ++i) {
    const i32 used = b->constant_bytes - (i32)(i * RENDER_CONSTANT_BYTES);
    if (used <= 0 || !b->constant_blobs[i]) break;
    const u32 bytes = used < (i32)RENDER_CONSTANT_BYTES ? (u32)used : RENDER_CONSTANT_BYTES;
    gfx_update_constant_buffer(b->constant_buffers[i], bytes, 0, b->constant_blobs[i]);
  }
  b->segment_base = b->vertex_count = b->index_count = b->constant_bytes = 0;
  b->pending.first_index = b->pending.index_count = 0;
  b->pending.base_vertex = 0;
  b->vertex_blob = b->index_blob = nullptr;
  memset(b->constant_blobs, 0, sizeof b->constant_blobs);
  r->current_batch ^= 1;
  r->materials.clone_count = 0;
  r->pass_count = 0;
  memset(r->pass_in_use, 0, sizeof r->pass_in_use);
}

