// The Direct3D 11 draw loop: replays a frame's draw records, setting only the
// state groups that change from one record to the next.
#include "gfx_d3d11/d3d11_state.h"

// Indexed by the topology field of the sort key. Codes 2 and 3 repeat the triangle list, so each
// of the four entries holds a topology that can be drawn.
static const D3D11_PRIMITIVE_TOPOLOGY D3D11_TOPOLOGIES[4] = {
    D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP,
    D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST};

// Eight slots for both stages at once, each from its offset byte (256-byte
// units, 16 constants) and covering a multiple of 16 constants; slots the
// program does not read are unbound.
static void d3d11_bind_constant_buffers(const d3d11_program_t* program, const gfx_bindings_t* bindings) {
  d3d11_state_t* st = d3d11_state();
  // Both stages get the same arrays, so the slots read by either one are merged: a vertex mask of
  // 0001 and a pixel mask of 0100 bind slots 0 and 2 to both.
  u8 used = 0;
  if (program->vertex_shader < GFX_MAX_VERTEX_SHADERS) used |= st->vertex_shaders[program->vertex_shader].used_slots;
  if (program->pixel_shader < GFX_MAX_PIXEL_SHADERS) used |= st->pixel_shaders[program->pixel_shader].used_slots;
  ID3D11Buffer* buffers[GFX_CBUFFER_SLOTS] = {};
  UINT first[GFX_CBUFFER_SLOTS] = {};
  UINT counts[GFX_CBUFFER_SLOTS] = {};
  for (u32 slot = 0; slot < GFX_CBUFFER_SLOTS; ++slot) {
    if (!(used >> slot & 1)) continue;
    u16 handle = gfx_binding_get(bindings, GFX_BIND_CBUFFER, slot);
    // A slot whose handle is out of range or has no buffer keeps its null entry, which unbinds
    // whatever an earlier draw left there.
    if (handle >= GFX_MAX_CONSTANT_BUFFERS || !st->constant_buffers[handle].buffer) continue;
    const d3d11_buffer_t* b = &st->constant_buffers[handle];
    buffers[slot] = b->buffer;
    // The call counts in constants of 16 bytes, so an offset byte of 3 becomes constant 48, which
    // is byte 768.
    first[slot] = (UINT)bindings->cbuffer_offset[slot] * 16;
    // Size in constants, rounded up to the multiple of 16 that the call demands: 272 bytes are 17
    // constants and become 32, while 256 bytes stay at 16.
    counts[slot] = (b->size / 16 + 15) & ~15u;
  }
  st->context1->VSSetConstantBuffers1(0, GFX_CBUFFER_SLOTS, buffers, first, counts);
  st->context1->PSSetConstantBuffers1(0, GFX_CBUFFER_SLOTS, buffers, first, counts);
}

// All eight pixel-stage views and samplers; a slot without a sampler takes
// its texture's default one.
static void d3d11_bind_textures(const gfx_bindings_t* bindings) {
  d3d11_state_t* st = d3d11_state();
  // Each slot is written on every call, null where nothing is bound, so no texture of an earlier
  // draw lingers in a slot this record leaves empty.
  ID3D11ShaderResourceView* views[GFX_BIND_SLOTS] = {};
  ID3D11SamplerState* samplers[GFX_BIND_SLOTS] = {};
  for (u32 slot = 0; slot < GFX_BIND_SLOTS; ++slot) {
    u16 texture = gfx_binding_get(bindings, GFX_BIND_TEXTURE, slot);
    const d3d11_texture_t* t = texture < GFX_MAX_TEXTURES ? &st->textures[texture] : nullptr;
    if (t) views[slot] = t->view;
    u16 sampler = gfx_binding_get(bindings, GFX_BIND_SAMPLER, slot);
    // The default is looked up at bind time, so d3d11_set_texture_sampler takes effect the next
    // time textures are bound. If this too names no sampler, the slot stays null and Direct3D uses
    // its built-in sampler state.
    if (sampler == GFX_NONE && t && t->texture) sampler = t->default_sampler;
    if (sampler < GFX_MAX_SAMPLERS) samplers[slot] = st->samplers[sampler].state;
  }
  st->context->PSSetShaderResources(0, GFX_BIND_SLOTS, views);
  st->context->PSSetSamplers(0, GFX_BIND_SLOTS, samplers);
}

// Each record is compared with the one before it, and the bits in `changed` decide which calls are
// made. The state set on the context therefore carries over from record to record, and a group set
// without its bit would go unnoticed by later records.
void d3d11_submit_draws(const gfx_draw_t* draws, i32 count) {
  d3d11_state_t* st = d3d11_state();
  ID3D11DeviceContext* ctx = st->context;
  gfx_command_buffer_t* frame = s_gfx->executing;
  gfx_draw_state_begin(&st->draws);
  for (i32 i = 0; i < count; ++i) {
    const gfx_draw_t* draw = &draws[i];
    // Both values are copied before gfx_draw_state_next, which moves the tracked state on to this
    // record; the shader comparison below still needs the old key.
    const gfx_draw_t previous = st->draws.previous;
    bool first = st->draws.first;
    u64 key = draw->key;
    u32 changed = gfx_draw_state_next(&st->draws, draw, frame->views);
    const gfx_view_t* view = &frame->views[gfx_key_get(key, GFX_KEY_VIEW)];
    const d3d11_framebuffer_t* fb =
        view->framebuffer < GFX_MAX_FRAMEBUFFERS ? &st->framebuffers[view->framebuffer] : nullptr;

    if (changed & GFX_DRAW_CHANGED_VIEW) {
      // Scissor entry 0 stands for the view's own rectangle, so draws that name entry 0 are
      // clipped to the view. It has to be written before the scissor step below reads it.
      frame->scissors[0] = view->rect;
      D3D11_VIEWPORT vp = {(FLOAT)view->x,      (FLOAT)view->y,        (FLOAT)view->width,
                           (FLOAT)view->height, view->min_depth, view->max_depth};
      ctx->RSSetViewports(1, &vp);
      // Target and clear bits are looked at only inside the view branch, so they count only when
      // the view bit is set with them.
      if ((changed & GFX_DRAW_CHANGED_FRAMEBUFFER) && fb) {
        ctx->OMSetRenderTargets(fb->count, fb->targets, fb->depth_view);
        // Binding a texture as a target unbinds it as a shader resource: bind the textures again.
        changed |= GFX_DRAW_CHANGED_TEXTURES;
      }
      // A clear covers the whole target, not just the view's rectangle, because Direct3D clears
      // ignore viewport and scissor. It comes before this record's draw, which would otherwise be
      // wiped.
      if ((changed & GFX_DRAW_CLEAR_VIEW) && fb) {
        d3d11_clear(fb, view->clear_flags, view->clear_colour, view->clear_depth, view->clear_stencil);
      }
    }

    if (changed & GFX_DRAW_CHANGED_BLEND) {
      static const FLOAT FACTOR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      ctx->OMSetBlendState(st->blend_states[gfx_key_get(key, GFX_KEY_BLEND)].state, FACTOR, 0xFFFFFFFF);
    }
    if (changed & GFX_DRAW_CHANGED_DEPTH) {
      // The stencil reference is not part of a Direct3D depth-stencil state object, so it is kept
      // beside the object and passed along with it.
      const d3d11_depth_t* d = &st->depth_states[gfx_key_get(key, GFX_KEY_DEPTH)];
      ctx->OMSetDepthStencilState(d->state, d->reference);
    }
    // The low key bits are the index into the table that d3d11_create_rasterizer_states fills. An
    // entry without a state is null, which selects Direct3D's default rasterizer state.
    if (changed & GFX_DRAW_CHANGED_RASTER) ctx->RSSetState(st->rasterizers[key & GFX_KEY_RASTER_MASK]);

    const d3d11_program_t* program = &st->programs[gfx_key_get(key, GFX_KEY_PROGRAM)];
    if (changed & GFX_DRAW_CHANGED_PROGRAM) {
      // A change of program need not change both shaders: two programs that share a vertex shader
      // cost one PSSetShader call. On the first record the previous key describes nothing set in
      // this submission, so both are set.
      const d3d11_program_t* before = &st->programs[gfx_key_get(previous.key, GFX_KEY_PROGRAM)];
      if (first || before->vertex_shader != program->vertex_shader) {
        u16 vs = program->vertex_shader;
        ctx->VSSetShader(vs < GFX_MAX_VERTEX_SHADERS ? st->vertex_shaders[vs].shader : nullptr, nullptr, 0);
      }
      if (first || before->pixel_shader != program->pixel_shader) {
        u16 ps = program->pixel_shader;
        ctx->PSSetShader(ps < GFX_MAX_PIXEL_SHADERS ? st->pixel_shaders[ps].shader : nullptr, nullptr, 0);
      }
    }
    // The program is passed along because its shaders' slot masks decide which of the bound
    // buffers are used.
    if (changed & GFX_DRAW_CHANGED_CBUFFERS) d3d11_bind_constant_buffers(program, &draw->bindings);

    const d3d11_layout_t* layout = &st->layouts[gfx_key_get(key, GFX_KEY_LAYOUT)];
    // The stride belongs to the layout but is set together with the buffer, so a new layout
    // rebinds the same vertex buffer too.
    if (changed & (GFX_DRAW_CHANGED_VERTEX_BUFFER | GFX_DRAW_CHANGED_LAYOUT)) {
      ID3D11Buffer* vb = st->vertex_buffers[gfx_key_get(key, GFX_KEY_VERTEX_BUFFER)].buffer;
      UINT stride = layout->desc.stride, offset = 0;
      ctx->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    }
    if (changed & GFX_DRAW_CHANGED_LAYOUT) ctx->IASetInputLayout(layout->layout);
    if (changed & GFX_DRAW_CHANGED_TOPOLOGY) ctx->IASetPrimitiveTopology(D3D11_TOPOLOGIES[gfx_key_get(key, GFX_KEY_TOPOLOGY)]);
    if (changed & GFX_DRAW_CHANGED_INDEX_BUFFER) {
      // The index width is a property of the buffer, 32-bit with GFX_BUFFER_INDEX32 and 16-bit
      // without, so it can only change along with the buffer.
      const d3d11_buffer_t* ib = &st->index_buffers[gfx_key_get(key, GFX_KEY_INDEX_BUFFER)];
      ctx->IASetIndexBuffer(ib->buffer, ib->flags & GFX_BUFFER_INDEX32 ? DXGI_FORMAT_R32_UINT : DXGI_FORMAT_R16_UINT, 0);
    }

    // Must follow the target change above: only then is a texture that was just drawn to free to
    // be read, and only then does the bit added there take effect in this same record.
    if (changed & GFX_DRAW_CHANGED_TEXTURES) d3d11_bind_textures(&draw->bindings);

    if (changed & GFX_DRAW_CHANGED_SCISSOR) {
      const gfx_scissor_rect_t* r = &frame->scissors[draw->bindings.scissor];
      D3D11_RECT rect = {r->left, r->top, r->right, r->bottom};
      ctx->RSSetScissorRects(1, &rect);
    }

    // Both offsets count elements, not bytes: first_index counts indices, and base_vertex is added
    // to each index read.
    ctx->DrawIndexed(draw->index_count, draw->first_index, draw->base_vertex);
  }
}
