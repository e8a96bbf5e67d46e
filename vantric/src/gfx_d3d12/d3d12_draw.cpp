// The Direct3D 12 draw loop: every combination of shaders, layout, blend,
// rasterizer and depth-stencil state is a pipeline state found in a cache by
// a hash of its whole description; textures, samplers and constant buffers
// reach the shaders through descriptor tables written into the frame's
// shader-visible heaps, rebuilt per call from descriptor 0.
#include <string.h>

#include "core/log.h"
#include "gfx_d3d12/d3d12_state.h"

static const D3D12_PRIMITIVE_TOPOLOGY DX12_TOPOLOGIES[4] = {
    D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST, D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST,
    D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST};

// ---- pipeline-state cache -------------------------------------------------------------

static ID3D12PipelineState* dx12_pipeline_state(const D3D12_GRAPHICS_PIPELINE_STATE_DESC* desc) {
  dx12_pso_cache_t* cache = &s_gfx_dx12->pso_cache;
  u32 key = hash_bytes(0, desc, sizeof *desc);
  if (key == 0 || key == DX12_PSO_FREED) key = 1;  // 0 marks an empty slot, DX12_PSO_FREED a forgotten one
  u32 start = key & (DX12_PSO_CAPACITY - 1);
  for (u32 probe = 0; probe < DX12_PSO_CAPACITY; ++probe) {
    u32 slot = (start + probe) & (DX12_PSO_CAPACITY - 1);
    if (cache->keys[slot] == 0) break;
    if (cache->keys[slot] == key && memcmp(&cache->descs[cache->indices[slot]], desc, sizeof *desc) == 0) {
      return cache->objects[cache->indices[slot]];
    }
  }
  // The object array is never compacted: a forgotten object's index is taken again.
  u32 index = 0;
  while (index < cache->count && cache->objects[index]) ++index;
  if (index >= DX12_PSO_CAPACITY) LOG_FATAL(g_log_dx12, "Too many PSOs!");
  ID3D12PipelineState* pso = nullptr;
  if (FAILED(s_gfx_dx12->device->CreateGraphicsPipelineState(desc, __uuidof(ID3D12PipelineState), (void**)&pso))) {
    LOG_FATAL(g_log_dx12, "Failed to create PSO!");
  }
  if (index == cache->count) ++cache->count;
  cache->objects[index] = pso;
  cache->descs[index] = *desc;
  for (u32 probe = 0; probe < DX12_PSO_CAPACITY; ++probe) {
    u32 slot = (start + probe) & (DX12_PSO_CAPACITY - 1);
    if (cache->keys[slot] == 0 || cache->keys[slot] == DX12_PSO_FREED) {
      cache->keys[slot] = key;
      cache->indices[slot] = index;
      break;
    }
  }
  return pso;
}

// A description holds the addresses of the shaders' bytecode and of the
// layout's elements, which a shader or layout made later may have again:
// every pipeline state made from `pointer` is dropped before it goes, so that
// no later description finds it.
void dx12_pso_cache_forget(const void* pointer) {
  dx12_state_t* st = s_gfx_dx12;
  dx12_pso_cache_t* cache = &st->pso_cache;
  if (!pointer) return;
  for (u32 slot = 0; slot < DX12_PSO_CAPACITY; ++slot) {
    u32 key = cache->keys[slot];
    if (key == 0 || key == DX12_PSO_FREED) continue;
    u32 index = cache->indices[slot];
    const D3D12_GRAPHICS_PIPELINE_STATE_DESC* d = &cache->descs[index];
    if (d->VS.pShaderBytecode != pointer && d->PS.pShaderBytecode != pointer &&
        d->InputLayout.pInputElementDescs != pointer) {
      continue;
    }
    if (cache->objects[index] == st->pipeline) st->pipeline = nullptr;
    dx12_defer_release(cache->objects[index]);
    cache->objects[index] = nullptr;
    cache->descs[index] = {};
    cache->keys[slot] = DX12_PSO_FREED;
  }
}

// ---- per-draw helpers -----------------------------------------------------------------

// A dynamic buffer bound by a draw keeps its current half busy until this
// frame slot has come round again.
static void dx12_mark_in_use(dx12_buffer_t* b) {
  if (!(b->flags & GFX_BUFFER_DYNAMIC)) return;
  dx12_state_t* st = s_gfx_dx12;
  b->half_frame[b->half] = st->frame;
  b->half_fence[b->half] = st->fence_values[st->frame] + 1;
}

static bool dx12_same_handles(const gfx_bindings_t* a, const gfx_bindings_t* b, u32 kind) {
  return memcmp(a->handles[kind], b->handles[kind], sizeof a->handles[kind]) == 0;
}

// A slot bit set before and clear now.
static bool dx12_bit_dropped(const gfx_bindings_t* previous, const gfx_bindings_t* now, u32 kind) {
  return (previous->mask[kind] & ~now->mask[kind]) != 0;
}

// A slot bit clear before and set now.
static bool dx12_bit_added(const gfx_bindings_t* previous, const gfx_bindings_t* now, u32 kind) {
  return (now->mask[kind] & ~previous->mask[kind]) != 0;
}

struct dx12_tables_t {
  D3D12_CPU_DESCRIPTOR_HANDLE cbv_srv_cpu;
  D3D12_GPU_DESCRIPTOR_HANDLE cbv_srv_gpu;
  D3D12_GPU_DESCRIPTOR_HANDLE sampler_gpu;
  u32 next;  // the next free descriptor of the frame's CBV/SRV/UAV heap
};

static D3D12_CPU_DESCRIPTOR_HANDLE dx12_table_cpu(const dx12_tables_t* t, u32 index) {
  return {t->cbv_srv_cpu.ptr + (SIZE_T)index * s_gfx_dx12->cbv_srv_increment};
}

static D3D12_GPU_DESCRIPTOR_HANDLE dx12_table_gpu(const dx12_tables_t* t, u32 index) {
  return {t->cbv_srv_gpu.ptr + (UINT64)index * s_gfx_dx12->cbv_srv_increment};
}

// Eight descriptors: each slot's texture view (a null view for an empty
// slot), the texture moved to the pixel-shader-resource state.
static void dx12_bind_textures(dx12_tables_t* tables, const gfx_bindings_t* bindings) {
  dx12_state_t* st = s_gfx_dx12;
  if (tables->next + 8 > DX12_FRAME_CBV_SRV_HEAP_SIZE) return;
  u32 base = tables->next;
  tables->next += 8;
  for (u32 slot = 0; slot < GFX_BIND_SLOTS; ++slot) {
    u16 handle = gfx_binding_get(bindings, GFX_BIND_TEXTURE, slot);
    dx12_texture_t* t = handle < GFX_MAX_TEXTURES ? &st->textures[handle] : nullptr;
    D3D12_CPU_DESCRIPTOR_HANDLE at = dx12_table_cpu(tables, base + slot);
    if (t && t->resource) {
      st->device->CopyDescriptorsSimple(1, at, t->srv, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
      dx12_texture_to_state(t, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    } else {
      D3D12_SHADER_RESOURCE_VIEW_DESC none = {};
      none.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
      none.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
      none.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
      none.Texture2D.MipLevels = 1;
      st->device->CreateShaderResourceView(nullptr, &none, at);
    }
  }
  st->list->SetGraphicsRootDescriptorTable(1, dx12_table_gpu(tables, base));
}

// Table 2 + i: the slot's sampler, or the default sampler of its texture.
static void dx12_bind_samplers(const dx12_tables_t* tables, const gfx_bindings_t* bindings) {
  dx12_state_t* st = s_gfx_dx12;
  for (u32 slot = 0; slot < GFX_BIND_SLOTS; ++slot) {
    u16 sampler = gfx_binding_get(bindings, GFX_BIND_SAMPLER, slot);
    if (sampler == GFX_NONE) {
      u16 texture = gfx_binding_get(bindings, GFX_BIND_TEXTURE, slot);
      if (texture < GFX_MAX_TEXTURES && st->textures[texture].resource) sampler = st->textures[texture].default_sampler;
    }
    if (sampler >= DX12_FRAME_SAMPLER_HEAP_SIZE || !st->samplers[sampler].cpu.ptr) continue;
    D3D12_GPU_DESCRIPTOR_HANDLE at = {tables->sampler_gpu.ptr + (UINT64)sampler * st->sampler_increment};
    st->list->SetGraphicsRootDescriptorTable(2 + slot, at);
  }
}

// Eight descriptors: a view of each slot the program reads, from the slot's
// offset (256-byte units) to the buffer's end. A dynamic buffer's half is
// marked busy like a vertex buffer's, so that the next discard update does
// not overwrite constants a frame in flight still reads.
static void dx12_bind_constant_buffers(dx12_tables_t* tables, const dx12_program_t* program,
                                       const gfx_bindings_t* bindings) {
  dx12_state_t* st = s_gfx_dx12;
  if (tables->next + 8 > DX12_FRAME_CBV_SRV_HEAP_SIZE) return;
  u32 base = tables->next;
  tables->next += 8;
  u8 used = 0;
  if (program->vertex_shader < GFX_MAX_VERTEX_SHADERS) used |= st->vertex_shaders[program->vertex_shader].used_slots;
  if (program->pixel_shader < GFX_MAX_PIXEL_SHADERS) used |= st->pixel_shaders[program->pixel_shader].used_slots;
  for (u32 slot = 0; slot < GFX_CBUFFER_SLOTS; ++slot) {
    if (!(used >> slot & 1)) continue;
    u16 handle = gfx_binding_get(bindings, GFX_BIND_CBUFFER, slot);
    if (handle >= GFX_MAX_CONSTANT_BUFFERS) continue;
    dx12_buffer_t* b = &st->constant_buffers[handle];
    u32 offset = (u32)bindings->cbuffer_offset[slot] * 256;
    if (!b->resource || offset >= b->size) continue;
    dx12_mark_in_use(b);
    D3D12_CONSTANT_BUFFER_VIEW_DESC view = {b->gpu_address_in_use + offset, b->size - offset};
    st->device->CreateConstantBufferView(&view, dx12_table_cpu(tables, base + slot));
  }
  st->list->SetGraphicsRootDescriptorTable(0, dx12_table_gpu(tables, base));
}

// ---- submit_draws ---------------------------------------------------------------------

void dx12_submit_draws(const gfx_draw_t* draws, i32 count) {
  if (count < 1) return;
  dx12_state_t* st = s_gfx_dx12;
  ID3D12GraphicsCommandList* list = st->list;
  gfx_command_buffer_t* frame = s_gfx->executing;

  ID3D12DescriptorHeap* cbv_heap = st->frame_cbv_srv_heaps[st->frame];
  ID3D12DescriptorHeap* sampler_heap = st->frame_sampler_heaps[st->frame];
  dx12_tables_t tables = {cbv_heap->GetCPUDescriptorHandleForHeapStart(), cbv_heap->GetGPUDescriptorHandleForHeapStart(),
                          sampler_heap->GetGPUDescriptorHandleForHeapStart(), 0};
  D3D12_GRAPHICS_PIPELINE_STATE_DESC pipeline = {};
  st->bound_vertex_buffer = {};
  st->bound_index_buffer = {};

  list->SetGraphicsRootSignature(st->root_signature);
  ID3D12DescriptorHeap* heaps[2] = {cbv_heap, sampler_heap};
  list->SetDescriptorHeaps(2, heaps);

  // Every sampler that exists, at the slot of its handle.
  const gfx_handle_pool_t* samplers = &s_gfx->pools[GFX_KIND_SAMPLER];
  D3D12_CPU_DESCRIPTOR_HANDLE sampler_cpu = sampler_heap->GetCPUDescriptorHandleForHeapStart();
  for (u32 i = 0; i < samplers->count; ++i) {
    u16 s = samplers->dense[i];
    if (s >= DX12_FRAME_SAMPLER_HEAP_SIZE || !st->samplers[s].cpu.ptr) continue;
    D3D12_CPU_DESCRIPTOR_HANDLE at = {sampler_cpu.ptr + (SIZE_T)s * st->sampler_increment};
    st->device->CopyDescriptorsSimple(1, at, st->samplers[s].cpu, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
  }

  // A draw that cannot be drawn (a shader missing) is passed over without
  // becoming the previous draw, so the next one sets everything it needs;
  // `first` holds until a draw has been issued in this call.
  u16 cleared = 0;
  u32 current_view = 0xFFFFFFFFu;
  bool first = true;
  for (i32 i = 0; i < count; ++i) {
    const gfx_draw_t* draw = &draws[i];
    const gfx_draw_t* previous = &st->previous;
    const gfx_bindings_t* bindings = &draw->bindings;
    u64 key = draw->key;
    u64 changed = first ? ~0ull : key ^ previous->key;
    u32 view_index = gfx_key_get(key, GFX_KEY_VIEW);
    const gfx_view_t* view = &frame->views[view_index];
    bool view_changed = view_index != current_view;
    current_view = view_index;

    if (view_changed) {
      frame->scissors[0] = view->rect;
      D3D12_VIEWPORT vp = {(FLOAT)view->x,      (FLOAT)view->y,  (FLOAT)view->width,
                           (FLOAT)view->height, view->min_depth, view->max_depth};
      list->RSSetViewports(1, &vp);
      u16 fb_handle = view->framebuffer < GFX_MAX_FRAMEBUFFERS ? view->framebuffer : 0;
      dx12_framebuffer_t* fb = &st->framebuffers[fb_handle];
      if (fb_handle != 0) {
        for (u32 t = 0; t < fb->count; ++t) {
          u16 texture = fb->textures[t];
          if (texture < GFX_MAX_TEXTURES) dx12_texture_to_state(&st->textures[texture], D3D12_RESOURCE_STATE_RENDER_TARGET);
        }
      }
      // One by one: the views of a framebuffer are not a contiguous range.
      list->OMSetRenderTargets(fb->count, fb->targets, FALSE, fb->depth_view.ptr ? &fb->depth_view : nullptr);
      if (!(cleared >> view_index & 1)) {
        dx12_clear_framebuffer(fb_handle, view->clear_flags, view->clear_colour, view->clear_depth, view->clear_stencil);
        cleared |= (u16)(1u << view_index);
      }
    }

    // A draw without both shaders has nothing to draw with; it binds nothing
    // either (a view of no buffer is not valid for every runtime).
    const dx12_program_t* program = &st->programs[gfx_key_get(key, GFX_KEY_PROGRAM)];
    const dx12_shader_t* vs = program->vertex_shader < GFX_MAX_VERTEX_SHADERS ? &st->vertex_shaders[program->vertex_shader] : nullptr;
    const dx12_shader_t* ps = program->pixel_shader < GFX_MAX_PIXEL_SHADERS ? &st->pixel_shaders[program->pixel_shader] : nullptr;
    if (!vs || !vs->bytecode || !ps || !ps->bytecode) continue;

    // Vertex and index buffers, bound when their views differ from the bound ones.
    dx12_buffer_t* vb = &st->vertex_buffers[gfx_key_get(key, GFX_KEY_VERTEX_BUFFER)];
    const dx12_layout_t* layout = &st->layouts[gfx_key_get(key, GFX_KEY_LAYOUT)];
    dx12_vb_view_t vbv = {vb->gpu_address_in_use, vb->size, layout->desc.stride};
    if (memcmp(&vbv, &st->bound_vertex_buffer, sizeof vbv) != 0) {
      dx12_mark_in_use(vb);
      D3D12_VERTEX_BUFFER_VIEW v = {vbv.address, vbv.size, vbv.stride};
      list->IASetVertexBuffers(0, 1, &v);
      st->bound_vertex_buffer = vbv;
    }
    if (changed & gfx_key_mask(GFX_KEY_TOPOLOGY)) list->IASetPrimitiveTopology(DX12_TOPOLOGIES[gfx_key_get(key, GFX_KEY_TOPOLOGY)]);
    dx12_buffer_t* ib = &st->index_buffers[gfx_key_get(key, GFX_KEY_INDEX_BUFFER)];
    dx12_ib_view_t ibv = {ib->gpu_address_in_use, ib->size,
                          (u32)(ib->flags & GFX_BUFFER_INDEX32 ? DXGI_FORMAT_R32_UINT : DXGI_FORMAT_R16_UINT)};
    if (memcmp(&ibv, &st->bound_index_buffer, sizeof ibv) != 0) {
      dx12_mark_in_use(ib);
      D3D12_INDEX_BUFFER_VIEW v = {ibv.address, ibv.size, (DXGI_FORMAT)ibv.format};
      list->IASetIndexBuffer(&v);
      st->bound_index_buffer = ibv;
    }

    // The pipeline state of the whole description.
    memset(&pipeline, 0, sizeof pipeline);
    pipeline.pRootSignature = st->root_signature;
    pipeline.VS = {vs->bytecode, vs->bytecode_size};
    pipeline.PS = {ps->bytecode, ps->bytecode_size};
    pipeline.BlendState = st->blend_states[gfx_key_get(key, GFX_KEY_BLEND)];
    pipeline.SampleMask = 0xFFFFFFFF;
    pipeline.RasterizerState = st->rasterizers[key & GFX_KEY_RASTER_MASK];
    pipeline.DepthStencilState = st->depth_states[gfx_key_get(key, GFX_KEY_DEPTH)].desc;
    pipeline.InputLayout = layout->layout;
    pipeline.IBStripCutValue = D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED;
    pipeline.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    pipeline.NumRenderTargets = 1;
    pipeline.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
    pipeline.DSVFormat = DXGI_FORMAT_D24_UNORM_S8_UINT;
    pipeline.SampleDesc = {1, 0};
    ID3D12PipelineState* pso = dx12_pipeline_state(&pipeline);
    if (pso != st->pipeline) {
      list->SetPipelineState(pso);
      st->pipeline = pso;
    }
    if (changed & gfx_key_mask(GFX_KEY_DEPTH)) {
      list->OMSetStencilRef(st->depth_states[gfx_key_get(key, GFX_KEY_DEPTH)].reference);
    }

    // Descriptor tables. A new view may have made a sampled texture a render
    // target: its table is built again, which moves the textures back.
    const gfx_bindings_t* before = &previous->bindings;
    bool textures = first || view_changed || !dx12_same_handles(before, bindings, GFX_BIND_TEXTURE) ||
                    dx12_bit_added(before, bindings, GFX_BIND_TEXTURE);
    if (textures) dx12_bind_textures(&tables, bindings);
    if (textures || !dx12_same_handles(before, bindings, GFX_BIND_SAMPLER) ||
        dx12_bit_dropped(before, bindings, GFX_BIND_SAMPLER)) {
      dx12_bind_samplers(&tables, bindings);
    }
    if (first || !dx12_same_handles(before, bindings, GFX_BIND_CBUFFER) ||
        memcmp(before->cbuffer_offset, bindings->cbuffer_offset, sizeof bindings->cbuffer_offset) != 0 ||
        dx12_bit_dropped(before, bindings, GFX_BIND_CBUFFER) ||
        (changed & gfx_key_mask(GFX_KEY_PROGRAM))) {
      dx12_bind_constant_buffers(&tables, program, bindings);
    }

    // The scissor: the draw's rectangle with the test on, else the view's.
    if (view_changed || bindings->scissor != before->scissor || (changed & 1)) {
      D3D12_RECT rect;
      if (key & 1) {
        const gfx_scissor_rect_t* r = &frame->scissors[bindings->scissor];
        rect = {r->left, r->top, r->right, r->bottom};
      } else {
        rect = {view->x, view->y, view->x + view->width, view->y + view->height};
      }
      list->RSSetScissorRects(1, &rect);
    }

    list->DrawIndexedInstanced(draw->index_count, 1, draw->first_index, draw->base_vertex, 0);
    st->previous = *draw;
    first = false;
  }
}
