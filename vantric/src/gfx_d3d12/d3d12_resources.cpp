// Direct3D 12 objects behind the front end's handles: buffers (dynamic ones
// double-buffered in persistently mapped upload memory), shaders with their
// reflection, vertex layouts, programs, samplers, textures with their staging
// buffers, framebuffers, blend and depth-stencil states, clears and destroys.
// Copies and transitions go into the frame's command list; objects given up
// are released when their frame slot comes round again.
#include <d3dcompiler.h>
#include <d3d12shader.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "gfx_d3d12/d3d12_sizes.h"
#include "gfx_d3d12/d3d12_state.h"
#include "gfx_d3d_common/d3d_common.h"

// ---- buffers --------------------------------------------------------------------------

static const char* const DX12_BUFFER_TAGS[3] = {"VB", "IB", "CB"};

// Kind selects the array and has to follow the order vertex, index, constant, the same order as
// DX12_BUFFER_TAGS. Neither kind nor handle is checked here, so callers must pass values in range.
// The result points into the shared state, so writes through it change the live record.
static dx12_buffer_t* dx12_buffer(u32 kind, u16 handle) {
  dx12_state_t* st = s_gfx_dx12;
  dx12_buffer_t* records[3] = {st->vertex_buffers, st->index_buffers, st->constant_buffers};
  return &records[kind][handle];
}

// The state a default-heap buffer rests in between copies. Index buffers have a state of their own
// in Direct3D 12, while vertex and constant buffers share one.
static u32 dx12_buffer_state(u32 kind) {
  return kind == GFX_KIND_INDEX_BUFFER ? D3D12_RESOURCE_STATE_INDEX_BUFFER
                                       : D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER;
}

static const char* const DX12_CREATE_FAILED = "s_gfx_dx12->device->CreateCommittedResource() failed!";

// Creation also serves as replacement. A dynamic buffer gets one upload-heap resource holding two
// copies of its contents, which the CPU writes directly. Other buffers live in the default heap
// and are filled through a copy in the command list.
static void dx12_create_buffer(u32 kind, u16 handle, u32 size, u32 flags, const void* data, u32 data_size) {
  dx12_buffer_t* b = dx12_buffer(kind, handle);
  // The GPU may still be reading the old resource in a submitted frame, so it is handed to the
  // deferred release instead of being released at once. This has to come before the record is
  // cleared, or the pointer would be lost.
  if (b->resource) dx12_defer_release(b->resource);
  *b = {};
  // The adjusted size is what gets stored, so later bounds checks and the start of the second half
  // are based on it, not on the size requested.
  if (kind == GFX_KIND_CONSTANT_BUFFER) size = dx12_constant_buffer_size(size);
  // A zero size leaves an empty record without a resource, which dx12_update_buffer refuses and
  // dx12_destroy_buffer accepts.
  if (size == 0) return;
  b->flags = flags;
  b->size = size;
  u32 usual = dx12_buffer_state(kind);
  bool dynamic = flags & GFX_BUFFER_DYNAMIC;
  if (dynamic) {
    // Two halves lie back to back: with size 256 the resource has 512 bytes, half 0 starts at byte
    // 0 and half 1 at byte 256. b->size stays the size of one half.
    b->allocated = 2 * size;
    D3D12_RESOURCE_DESC desc = dx12_buffer_desc(b->allocated);
    b->resource = dx12_create_resource(D3D12_HEAP_TYPE_UPLOAD, &desc, D3D12_RESOURCE_STATE_GENERIC_READ, nullptr,
                                       DX12_CREATE_FAILED);
    // An empty read range tells Direct3D that the CPU will not read through this mapping. The
    // pointer stays valid because the buffer is never unmapped in this code while it is in use.
    D3D12_RANGE none = {0, 0};
    if (FAILED(b->resource->Map(0, &none, (void**)&b->mapped))) LOG_FATAL(g_log_dx12, "buffer->Map() failed!");
    // The initial contents go into half 0, which is the half selected by the cleared record. Data
    // longer than the buffer is cut; shorter data fills just the beginning.
    if (data && data_size) memcpy(b->mapped, data, data_size < size ? data_size : size);
  } else {
    b->allocated = size;
    D3D12_RESOURCE_DESC desc = dx12_buffer_desc(size);
    bool filled = data && data_size;
    // With initial data the buffer starts as a copy destination, and the upload below moves it to
    // its usual state. Without data it is created in the usual state, since no copy follows.
    b->resource = dx12_create_resource(D3D12_HEAP_TYPE_DEFAULT, &desc,
                                       filled ? (u32)D3D12_RESOURCE_STATE_COPY_DEST : usual, nullptr, DX12_CREATE_FAILED);
    if (filled) {
      dx12_upload_buffer_region(b->resource, data, data_size < size ? data_size : size, 0,
                                D3D12_RESOURCE_STATE_COPY_DEST, usual);
    }
  }
  // gpu_address stays at the start of the resource, while gpu_address_in_use moves to whichever
  // half was written last. Both begin at half 0.
  b->gpu_address = b->gpu_address_in_use = b->resource->GetGPUVirtualAddress();
  dx12_set_name(b->resource, "%s [%s] %d [%d]", DX12_BUFFER_TAGS[kind], dynamic ? "dynamic" : "default", handle, 0);
}

void dx12_create_vertex_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size) {
  dx12_create_buffer(GFX_KIND_VERTEX_BUFFER, handle, size, flags, data, data_size);
}

void dx12_create_index_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size) {
  dx12_create_buffer(GFX_KIND_INDEX_BUFFER, handle, size, flags, data, data_size);
}

void dx12_create_constant_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size) {
  dx12_create_buffer(GFX_KIND_CONSTANT_BUFFER, handle, size, flags, data, data_size);
}

// Compares the fence value recorded for this half with that of the frame slot recorded for it. The
// mask keeps the slot index at 0 or 1.
static bool dx12_buffer_half_free(const dx12_buffer_t* b, i32 half) {
  return dx12_half_free(b->half_fence[half], s_gfx_dx12->fence_values[b->half_frame[half] & 1]);
}

// Returns -1 when there is nothing to write or nowhere to write it. Default-heap buffers get a
// recorded copy, whereas dynamic ones are written in place, in a half picked according to which
// halves are free.
static i32 dx12_update_buffer(u32 kind, u16 handle, u32 offset, u32 size, u32 discard, const void* data,
                              u32 data_size) {
  dx12_buffer_t* b = dx12_buffer(kind, handle);
  if (!b->resource || !data || size < 1 || data_size == 0 || offset >= b->size) return -1;
  u32 n = size < data_size ? size : data_size;
  // The test above guarantees offset < b->size, so this subtraction cannot wrap. For a 256-byte
  // buffer, offset 200 and 100 bytes of data, n becomes 56.
  if (n > b->size - offset) n = b->size - offset;
  if (!(b->flags & GFX_BUFFER_DYNAMIC)) {
    u32 usual = dx12_buffer_state(kind);
    // The buffer is in its usual state before the copy and must be back in it afterwards, hence
    // the same state twice.
    return dx12_upload_buffer_region(b->resource, data, n, offset, usual, usual);
  }
  const bool free_half[2] = {dx12_buffer_half_free(b, 0), dx12_buffer_half_free(b, 1)};
  // Just the value 1 counts as a discard; other nonzero values are treated like 0.
  i32 half = dx12_choose_half(b->half, discard == 1, free_half);
  memcpy(b->mapped + (size_t)half * b->size + offset, data, n);
  b->half = half;
  // The fence recorded for this half belonged to its earlier contents, so it is reset now that new
  // data has been written.
  b->half_fence[half] = 0;
  // This address is what makes the new half current. For a size of 256 and half 1 it is
  // gpu_address + 256, while the offset of the update plays no part because it lies inside the
  // half.
  b->gpu_address_in_use = b->gpu_address + (u64)half * b->size;
  dx12_set_name(b->resource, "%s [dynamic] %d [%d]", DX12_BUFFER_TAGS[kind], handle, (i32)(half * b->size));
  return 0;
}

void dx12_update_vertex_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size) {
  dx12_update_buffer(GFX_KIND_VERTEX_BUFFER, handle, offset, size, discard, data, data_size);
}

void dx12_update_index_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size) {
  dx12_update_buffer(GFX_KIND_INDEX_BUFFER, handle, offset, size, discard, data, data_size);
}

void dx12_update_constant_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size) {
  dx12_update_buffer(GFX_KIND_CONSTANT_BUFFER, handle, offset, size, discard, data, data_size);
}

// An empty record is accepted, and destroying a handle twice does no harm because the first call
// clears the resource pointer.
static void dx12_destroy_buffer(u32 kind, u16 handle) {
  dx12_buffer_t* b = dx12_buffer(kind, handle);
  if (b->resource) dx12_defer_release(b->resource);
  *b = {};
}

void dx12_destroy_vertex_buffer(u16 handle) { dx12_destroy_buffer(GFX_KIND_VERTEX_BUFFER, handle); }
void dx12_destroy_index_buffer(u16 handle) { dx12_destroy_buffer(GFX_KIND_INDEX_BUFFER, handle); }
void dx12_destroy_constant_buffer(u16 handle) { dx12_destroy_buffer(GFX_KIND_CONSTANT_BUFFER, handle); }

// ---- shaders --------------------------------------------------------------------------

// Bytecode is reflected for its constant buffers and copied: 0, or -1 when
// the data is not bytecode or cannot be reflected.
static i32 dx12_reflect_shader(dx12_shader_t* s, const void* data, u32 size) {
  // This test lets dx12_create_shader try any input as bytecode first and fall back to HLSL source
  // when it fails.
  if (!d3d_is_bytecode(data, size, 4)) return -1;
  ID3D12ShaderReflection* reflection = nullptr;
  if (FAILED(D3DReflect(data, size, __uuidof(ID3D12ShaderReflection), (void**)&reflection))) return -1;
  // The slots are written into the record before the bytecode is copied, so a failure further down
  // leaves them partly set. That is why callers clear the whole record on -1.
  d3d_reflect_constant_buffers<ID3D12ShaderReflection, D3D12_SHADER_DESC, D3D12_SHADER_BUFFER_DESC,
                               D3D12_SHADER_INPUT_BIND_DESC, D3D12_SHADER_VARIABLE_DESC, D3D12_SHADER_TYPE_DESC>(
      reflection, &s->used_slots, s->slots);
  reflection->Release();
  // The record owns this copy, so the caller's data or the compiler's blob may go away after the
  // call.
  s->bytecode = malloc(size);
  if (!s->bytecode) return -1;
  memcpy(s->bytecode, data, size);
  s->bytecode_size = size;
  return 0;
}

// HLSL source (its size counts the terminating zero) for shader model 5: the
// device is always at feature level 11_1.
static void dx12_compile_shader(dx12_shader_t* s, const void* data, u32 size, u32 stage) {
  // Since the size includes the terminating zero, a size of 1 is an empty string and there is
  // nothing to compile.
  if (!data || size < 2) return;
  ID3DBlob* code = d3d_compile_hlsl(data, size - 1, stage, s_gfx_dx12->feature_level >= D3D_FEATURE_LEVEL_11_0);
  if (!code) return;
  // Compiled code goes through the same path as bytecode supplied directly, so both kinds of
  // shader end up with the same reflection data. If it fails, the record is left empty.
  if (dx12_reflect_shader(s, code->GetBufferPointer(), (u32)code->GetBufferSize()) < 0) {
    free(s->bytecode);
    *s = {};
  }
  code->Release();
}

// Tries the data as bytecode and then as HLSL source. When both fail the handle holds an empty
// shader with no bytecode and no used slots; no error is returned.
static void dx12_create_shader(dx12_shader_t* s, const void* data, u32 size, u32 stage) {
  // Pipelines are dropped from the cache by the bytecode's address. This must happen before the
  // free, because a later malloc may return the same address for a different shader and an old
  // pipeline would then appear to match.
  dx12_pso_cache_forget(s->bytecode);
  free(s->bytecode);
  *s = {};
  if (dx12_reflect_shader(s, data, size) == 0) return;
  free(s->bytecode);
  *s = {};
  dx12_compile_shader(s, data, size, stage);
}

void dx12_create_vertex_shader(u16 handle, const void* data, u32 data_size) {
  dx12_create_shader(&s_gfx_dx12->vertex_shaders[handle], data, data_size, D3D_SHADER_VERTEX);
}

void dx12_create_pixel_shader(u16 handle, const void* data, u32 data_size) {
  dx12_create_shader(&s_gfx_dx12->pixel_shaders[handle], data, data_size, D3D_SHADER_PIXEL);
}

static void dx12_destroy_shader(dx12_shader_t* s) {
  dx12_pso_cache_forget(s->bytecode);
  free(s->bytecode);
  *s = {};
}

void dx12_destroy_vertex_shader(u16 handle) { dx12_destroy_shader(&s_gfx_dx12->vertex_shaders[handle]); }
void dx12_destroy_pixel_shader(u16 handle) { dx12_destroy_shader(&s_gfx_dx12->pixel_shaders[handle]); }

// ---- vertex layouts and programs ------------------------------------------------------

// The layout meets the shaders only in the pipeline state, so the vertex shader is not used here.
void dx12_create_vertex_layout(u16 handle, const gfx_vertex_layout_desc_t* desc, u16 vertex_shader) {
  (void)vertex_shader;
  dx12_layout_t* l = &s_gfx_dx12->layouts[handle];
  // The elements array sits at a fixed address in the record, so a rebuilt layout has the same
  // address as the old one. Without this call, pipelines made from the old layout would still be
  // found under it.
  dx12_pso_cache_forget(l->elements);
  *l = {};
  l->desc = *desc;
  // A count above the capacity is cut so the loop stays inside both element arrays.
  u32 count = desc->count < GFX_VERTEX_ELEMENT_CAPACITY ? desc->count : (u32)GFX_VERTEX_ELEMENT_CAPACITY;
  u32 offset = 0;
  for (u32 i = 0; i < count; ++i) {
    const gfx_vertex_element_t* e = &desc->elements[i];
    // Every element reads from input slot 0 with semantic index 0, so the names from
    // d3d_semantic_name alone have to tell elements apart.
    l->elements[i] = {d3d_semantic_name(e->semantic), 0, d3d_vertex_format(e), 0, offset,
                      D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0};
    // Elements are packed in list order with no padding added: sizes 12, 8 and 4 give offsets 0,
    // 12 and 20.
    offset += gfx_vertex_element_size(e);
  }
  // The layout points at the elements inside this same record. A copy of the record would still
  // refer to the original's array, so use it by pointer.
  l->layout = {l->elements, count};
}

void dx12_destroy_vertex_layout(u16 handle) {
  dx12_pso_cache_forget(s_gfx_dx12->layouts[handle].elements);
  s_gfx_dx12->layouts[handle] = {};
}

// Stores the pair of handles and publishes the constant buffers found by reflection. The slots are
// read at this moment, so both shaders have to be created before the program.
void dx12_create_program(u16 handle, u16 vertex_shader, u16 pixel_shader) {
  dx12_state_t* st = s_gfx_dx12;
  st->programs[handle] = {vertex_shader, pixel_shader};
  // A handle outside the array, such as one marking a missing stage, becomes a null shader and is
  // published with zero used slots.
  const dx12_shader_t* vs = vertex_shader < GFX_MAX_VERTEX_SHADERS ? &st->vertex_shaders[vertex_shader] : nullptr;
  const dx12_shader_t* ps = pixel_shader < GFX_MAX_PIXEL_SHADERS ? &st->pixel_shaders[pixel_shader] : nullptr;
  d3d_publish_program_info(handle, vs ? vs->used_slots : 0, vs ? vs->slots : nullptr, ps ? ps->used_slots : 0,
                           ps ? ps->slots : nullptr);
}

// Handles are array indices and 0 is a valid one, so an empty program is marked with GFX_NONE and
// not with zeros.
void dx12_destroy_program(u16 handle) { s_gfx_dx12->programs[handle] = {GFX_NONE, GFX_NONE}; }

// ---- samplers -------------------------------------------------------------------------

void dx12_create_sampler(u16 handle, u32 desc) {
  dx12_state_t* st = s_gfx_dx12;
  dx12_sampler_t* s = &st->samplers[handle];
  D3D12_SAMPLER_DESC d = {};
  d.Filter = (D3D12_FILTER)d3d_sampler_filter(desc);
  d.AddressU = (D3D12_TEXTURE_ADDRESS_MODE)d3d_address_mode(gfx_sampler_address_u(desc));
  d.AddressV = (D3D12_TEXTURE_ADDRESS_MODE)d3d_address_mode(gfx_sampler_address_v(desc));
  d.AddressW = (D3D12_TEXTURE_ADDRESS_MODE)d3d_address_mode(gfx_sampler_address_w(desc));
  d.MipLODBias = 0.0f;
  d.MaxAnisotropy = 1;
  d.ComparisonFunc = (D3D12_COMPARISON_FUNC)d3d_sampler_comparison(gfx_sampler_compare(desc));
  d.MinLOD = 0.0f;
  // The largest finite float, so the sampler places no upper limit on the mip level.
  d.MaxLOD = 3.4028235e38f;
  s->desc = d;
  // The handle is also the descriptor's index in the heap, so creating a sampler again under the
  // same handle overwrites its old descriptor.
  s->cpu = dx12_cpu_slot(st->sampler_cpu_heap, handle, st->sampler_increment);
  st->device->CreateSampler(&d, s->cpu);
}

void dx12_update_sampler(u16 handle, u32 desc) {
  s_gfx_dx12->samplers[handle] = {};
  dx12_create_sampler(handle, desc);
}

// A sampler is just a descriptor with no resource behind it, so nothing needs a deferred release.
// The heap slot keeps its contents until the handle is created again.
void dx12_destroy_sampler(u16 handle) { s_gfx_dx12->samplers[handle] = {}; }

// ---- textures -------------------------------------------------------------------------

static D3D12_RESOURCE_DESC dx12_texture_desc(const dx12_texture_t* t) {
  D3D12_RESOURCE_DESC d = {};
  d.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
  d.Width = t->width;
  d.Height = t->height;
  d.DepthOrArraySize = 1;
  d.MipLevels = 1;
  d.Format = d3d_texture_format(t->format);
  d.SampleDesc.Count = 1;
  d.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
  d.Flags = t->flags & GFX_TEXTURE_RENDER_TARGET ? D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET : D3D12_RESOURCE_FLAG_NONE;
  return d;
}

// Gives the bytes of data in a row, the number of rows and the pitch between rows in staging
// memory. For BC7 a row is a row of 4x4 blocks, so a 64x64 texture has 16 rows.
static dx12_rows_t dx12_rows(const dx12_texture_t* t) { return dx12_texture_rows(t->format, t->width, t->height); }

static bool dx12_texture_updatable(const dx12_texture_t* t) {
  return t->flags & (GFX_TEXTURE_STAGING | GFX_TEXTURE_UPDATABLE);
}

// A staging buffer of the texture's copy footprint (one per frame slot for an
// updatable texture), mapped for its whole life.
static bool dx12_create_staging(dx12_texture_t* t, u16 handle) {
  dx12_state_t* st = s_gfx_dx12;
  D3D12_RESOURCE_DESC desc = dx12_texture_desc(t);
  UINT64 total = 0;
  st->device->GetCopyableFootprints(&desc, 0, 1, 0, nullptr, nullptr, nullptr, &total);
  // Placed footprints must start at a multiple of 512 bytes. An R8 texture of 100x100 needs 99 *
  // 256 + 100 = 25444 bytes, which rounds up to a stride of 25600. A stride of 0 means a single
  // part, so dx12_staging_offset gives 0 in every frame slot.
  t->staging_stride = dx12_texture_updatable(t) ? dx12_align(total, D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT) : 0;
  D3D12_RESOURCE_DESC bd = dx12_buffer_desc(t->staging_stride ? DX12_FRAMES * t->staging_stride : total);
  t->staging = dx12_create_resource(D3D12_HEAP_TYPE_UPLOAD, &bd, D3D12_RESOURCE_STATE_GENERIC_READ, nullptr,
                                    "failed to create staging texture!");
  dx12_set_name(t->staging, "Texture [%d] [staging]", handle);
  D3D12_RANGE none = {0, 0};
  if (FAILED(t->staging->Map(0, &none, (void**)&t->staging_mapped))) {
    LOG_FATAL(g_log_dx12, "failed to map staging texture!");
  }
  return true;
}

// The current frame slot's part of the staging buffer.
static u64 dx12_staging_offset(const dx12_texture_t* t) { return (u64)s_gfx_dx12->frame * t->staging_stride; }

// The frame slot's staging part into subresource 0: all of it, or the box
// given.
static void dx12_copy_staging(dx12_texture_t* t, const D3D12_BOX* box) {
  dx12_rows_t rows = dx12_rows(t);
  dx12_texture_to_state(t, D3D12_RESOURCE_STATE_COPY_DEST);
  D3D12_TEXTURE_COPY_LOCATION to = {}, from = {};
  to.pResource = t->resource;
  to.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
  to.SubresourceIndex = 0;
  from.pResource = t->staging;
  from.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
  from.PlacedFootprint.Offset = dx12_staging_offset(t);
  from.PlacedFootprint.Footprint = {d3d_texture_format(t->format), t->width, t->height, 1, rows.pitch};
  // The box's corner is used for the destination too, so a rectangle has the same position in the
  // staging part as in the texture.
  s_gfx_dx12->list->CopyTextureRegion(&to, box ? box->left : 0, box ? box->top : 0, 0, &from, box);
}

// Whole rows at the footprint's pitch: in one piece when the pitch is the row size.
static void dx12_fill_staging(dx12_texture_t* t, const void* data) {
  dx12_rows_t rows = dx12_rows(t);
  u8* part = t->staging_mapped + dx12_staging_offset(t);
  if (rows.pitch == rows.row_bytes) {
    memcpy(part, data, (size_t)rows.row_bytes * rows.rows);
    return;
  }
  for (u32 r = 0; r < rows.rows; ++r) {
    memcpy(part + (size_t)r * rows.pitch, (const u8*)data + (size_t)r * rows.row_bytes, rows.row_bytes);
  }
}

// Data shorter than the texture is not uploaded (the texture is made without contents).
void dx12_create_texture(u16 handle, u32 width, u32 height, u32 format, u32 flags, u16 default_sampler,
                         const void* data, u32 data_size) {
  dx12_state_t* st = s_gfx_dx12;
  // Hands any earlier resource and staging buffer under this handle to the deferred release before
  // the record is overwritten.
  dx12_destroy_texture(handle);
  dx12_texture_t* t = &st->textures[handle];
  *t = {};
  t->width = (u16)width;
  t->height = (u16)height;
  t->format = format;
  t->flags = flags;
  t->default_sampler = default_sampler;
  // The record keeps its size, flags and sampler but has no resource, which dx12_update_texture
  // and dx12_clear_framebuffer test for.
  if (format > GFX_FORMAT_BC7 || width == 0 || height == 0) return;
  dx12_rows_t rows = dx12_rows(t);
  if (data && (u64)data_size < (u64)rows.row_bytes * rows.rows) data = nullptr;

  D3D12_RESOURCE_DESC desc = dx12_texture_desc(t);
  // The starting state depends on whether a copy follows, and has to be recorded in t->state
  // because dx12_copy_staging passes the texture on for its transition.
  t->state = data ? D3D12_RESOURCE_STATE_COPY_DEST : D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
  t->resource = dx12_create_resource(D3D12_HEAP_TYPE_DEFAULT, &desc, t->state, nullptr, "failed to create texture!");
  dx12_set_name(t->resource, "Texture [%d]", handle);

  if (data) {
    dx12_create_staging(t, handle);
    dx12_fill_staging(t, data);
    dx12_copy_staging(t, nullptr);
  }

  D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
  srv.Format = desc.Format;
  srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
  srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
  srv.Texture2D.MostDetailedMip = 0;
  srv.Texture2D.MipLevels = 1;
  t->srv = dx12_cpu_slot(st->srv_heap, handle, st->cbv_srv_increment);
  st->device->CreateShaderResourceView(t->resource, &srv, t->srv);

  // A texture that cannot be updated needs its staging buffer for the first copy alone. That copy
  // is merely recorded so far, so the buffer is released with the frame and not here.
  if (!dx12_texture_updatable(t) && t->staging) {
    t->staging->Unmap(0, nullptr);
    dx12_defer_release(t->staging);
    t->staging = nullptr;
    t->staging_mapped = nullptr;
  }
}

// Textures made without flag 2 or 4 have no staging buffer and are not updated.
void dx12_update_texture(u16 handle, i32 x, i32 y, i32 width, i32 height, const void* data, u32 data_size) {
  dx12_texture_t* t = &s_gfx_dx12->textures[handle];
  if (!t->resource || !data || !dx12_texture_updatable(t)) return;
  // An updatable texture created without data has no staging buffer yet; it is made at the first
  // update and then kept.
  if (!t->staging) dx12_create_staging(t, handle);
  // Four zeros mean the whole texture, as does a rectangle that covers it exactly.
  bool whole = (x == 0 && y == 0 && width == 0 && height == 0) ||
               (x == 0 && y == 0 && width == t->width && height == t->height);
  dx12_rows_t rows = dx12_rows(t);
  if (whole) {
    if ((u64)data_size < (u64)rows.row_bytes * rows.rows) return;
    dx12_fill_staging(t, data);
    dx12_copy_staging(t, nullptr);
  } else {
    // The code below addresses single texels by byte offset, which does not work for formats
    // stored in 4x4 blocks.
    if (t->format == GFX_FORMAT_BC7) LOG_FATAL(g_log_dx12, "Must update the whole texture when compressed!");
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > t->width || y + height > t->height) return;
    u32 bpp = t->format == GFX_FORMAT_R8 ? 1 : 4;
    u32 row_bytes = (u32)width * bpp;
    if ((u64)data_size < (u64)row_bytes * (u32)height) return;
    // Tightly packed rectangle rows, each written at its place in the texture's
    // rows; only the rectangle is copied, since the rest of this frame slot's
    // part holds what was staged there two frames ago.
    u8* part = t->staging_mapped + dx12_staging_offset(t);
    for (i32 r = 0; r < height; ++r) {
      // For an R8 texture 100 texels wide, whose pitch is 256, a rectangle at x = 10, y = 2 puts
      // its first row at byte 2 * 256 + 10 = 522 of the part and the next at 778.
      memcpy(part + (size_t)(y + r) * rows.pitch + (size_t)x * bpp, (const u8*)data + (size_t)r * row_bytes, row_bytes);
    }
    // Right, bottom and back are exclusive, so a back of 1 selects the single depth slice.
    const D3D12_BOX box = {(UINT)x, (UINT)y, 0, (UINT)(x + width), (UINT)(y + height), 1};
    dx12_copy_staging(t, &box);
  }
}

void dx12_set_texture_sampler(u16 texture, u16 sampler) { s_gfx_dx12->textures[texture].default_sampler = sampler; }

void dx12_destroy_texture(u16 handle) {
  dx12_texture_t* t = &s_gfx_dx12->textures[handle];
  if (t->resource) dx12_defer_release(t->resource);
  if (t->staging) dx12_defer_release(t->staging);
  *t = {};
  // Clearing the record would leave sampler 0, which is a valid handle, so the absence of a
  // sampler has to be set explicitly.
  t->default_sampler = GFX_NONE;
}

// ---- framebuffers ---------------------------------------------------------------------

// Colour target i is texture i of the list (render-target heap slot 8h + i);
// the size and the depth buffer's are the first texture's.
void dx12_create_framebuffer(u16 handle, const u16* textures, u32 count) {
  dx12_state_t* st = s_gfx_dx12;
  // Also resets width and height to 0, which the test after the loop relies on when the first
  // texture is missing.
  dx12_destroy_framebuffer(handle);
  dx12_framebuffer_t* fb = &st->framebuffers[handle];
  if (count > DX12_COLOUR_TARGETS) count = DX12_COLOUR_TARGETS;
  fb->count = count;
  for (u32 i = 0; i < count; ++i) {
    fb->textures[i] = textures[i];
    const dx12_texture_t* t = textures[i] < GFX_MAX_TEXTURES ? &st->textures[textures[i]] : nullptr;
    if (i == 0 && t) {
      fb->width = t->width;
      fb->height = t->height;
    }
    // Eight slots are reserved per framebuffer, so target 1 of framebuffer 2 is slot 17.
    fb->targets[i] = dx12_cpu_slot(st->rtv_heap, 8u * handle + i, st->rtv_increment);
    // The view describes the resource that exists now, so textures have to be created before the
    // framebuffer. Without a resource no view is written, and dx12_clear_framebuffer skips such a
    // target by a similar test.
    if (t && t->resource) st->device->CreateRenderTargetView(t->resource, nullptr, fb->targets[i]);
  }
  if (!fb->width || !fb->height) return;

  D3D12_RESOURCE_DESC desc = {};
  desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
  desc.Width = fb->width;
  desc.Height = fb->height;
  desc.DepthOrArraySize = 1;
  desc.MipLevels = 1;
  desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  desc.SampleDesc.Count = 1;
  desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;
  D3D12_CLEAR_VALUE clear = {};
  clear.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  // This is the clear value the driver may optimise for. Other values are allowed in
  // dx12_clear_framebuffer but may clear more slowly.
  clear.DepthStencil = {1.0f, 0};
  fb->depth = dx12_create_resource(D3D12_HEAP_TYPE_DEFAULT, &desc, D3D12_RESOURCE_STATE_DEPTH_WRITE, &clear, nullptr);
  // A framebuffer without a depth buffer is accepted: its colour targets remain usable and clears
  // leave out depth and stencil.
  if (!fb->depth) return;
  dx12_set_name(fb->depth, "Frame Buffer [%d] Depth Stencil", handle);
  D3D12_DEPTH_STENCIL_VIEW_DESC dsv = {};
  dsv.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2D;
  fb->depth_view = dx12_cpu_slot(st->dsv_heap, handle, st->dsv_increment);
  st->device->CreateDepthStencilView(fb->depth, &dsv, fb->depth_view);
}

// Releases the depth buffer, which the framebuffer owns. The colour textures are referred to by
// handle and stay alive.
void dx12_destroy_framebuffer(u16 handle) {
  dx12_framebuffer_t* fb = &s_gfx_dx12->framebuffers[handle];
  if (fb->depth) dx12_defer_release(fb->depth);
  *fb = {};
}

// Handle 0 stands for the back buffer, whose presence is checked in the shared state; other
// handles are checked through their textures and their own depth buffer.
void dx12_clear_framebuffer(u16 handle, u32 flags, u32 colour, f32 depth, u8 stencil) {
  dx12_state_t* st = s_gfx_dx12;
  dx12_framebuffer_t* fb = &st->framebuffers[handle];
  if (flags & GFX_CLEAR_COLOR) {
    const FLOAT rgba[4] = {gfx_colour_channel(colour, 0), gfx_colour_channel(colour, 1),
                           gfx_colour_channel(colour, 2), gfx_colour_channel(colour, 3)};
    for (u32 i = 0; i < fb->count; ++i) {
      if (handle != 0) {
        u16 texture = fb->textures[i];
        if (texture >= GFX_MAX_TEXTURES || !st->textures[texture].resource) continue;
        // Direct3D requires the render target state for a clear, and the texture may have been
        // left in another state by sampling or a copy.
        dx12_texture_to_state(&st->textures[texture], D3D12_RESOURCE_STATE_RENDER_TARGET);
      } else if (!st->back_buffers[st->frame]) {
        continue;
      }
      st->list->ClearRenderTargetView(fb->targets[i], rgba, 0, nullptr);
    }
  }
  // Bits 1 and 2 of the flags line up with Direct3D's depth (1) and stencil (2) clear flags after
  // the shift: flags of 2 clear depth, 4 stencil and 6 both.
  u32 ds = (flags >> 1) & 3;
  bool has_depth = handle == 0 ? st->back_buffer_depth != nullptr : fb->depth != nullptr;
  if (ds && has_depth) st->list->ClearDepthStencilView(fb->depth_view, (D3D12_CLEAR_FLAGS)ds, depth, stencil, 0, nullptr);
}

// ---- blend and depth-stencil states ---------------------------------------------------

// Also the update: the description is rebuilt in place.
void dx12_create_blend_state(u16 handle, u32 desc) {
  D3D12_BLEND_DESC* d = &s_gfx_dx12->blend_states[handle];
  *d = {};
  // IndependentBlendEnable stays false from the clearing above, so Direct3D applies the settings
  // of target 0 to every colour target.
  D3D12_RENDER_TARGET_BLEND_DESC* rt = &d->RenderTarget[0];
  rt->BlendEnable = gfx_blend_enabled(desc);
  rt->LogicOpEnable = FALSE;
  rt->SrcBlend = (D3D12_BLEND)d3d_blend_factor(gfx_blend_color_src(desc));
  rt->DestBlend = (D3D12_BLEND)d3d_blend_factor(gfx_blend_color_dst(desc));
  rt->BlendOp = (D3D12_BLEND_OP)d3d_blend_op(gfx_blend_color_op(desc));
  rt->SrcBlendAlpha = (D3D12_BLEND)d3d_blend_factor(gfx_blend_alpha_src(desc));
  rt->DestBlendAlpha = (D3D12_BLEND)d3d_blend_factor(gfx_blend_alpha_dst(desc));
  rt->BlendOpAlpha = (D3D12_BLEND_OP)d3d_blend_op(gfx_blend_alpha_op(desc));
  rt->LogicOp = D3D12_LOGIC_OP_NOOP;
  rt->RenderTargetWriteMask = d3d_blend_write_mask(desc);
}

static D3D12_DEPTH_STENCILOP_DESC dx12_stencil_face(u64 desc, bool back) {
  gfx_stencil_face_t f = gfx_depth_face(desc, back);
  // The values are positional and must follow the order of D3D12_DEPTH_STENCILOP_DESC: stencil
  // fail, depth fail, pass, comparison.
  return {(D3D12_STENCIL_OP)d3d_stencil_op(f.fail_op), (D3D12_STENCIL_OP)d3d_stencil_op(f.depth_fail_op),
          (D3D12_STENCIL_OP)d3d_stencil_op(f.pass_op), (D3D12_COMPARISON_FUNC)d3d_depth_comparison(f.compare)};
}

// Also the update.
void dx12_create_depth_state(u16 handle, u64 desc) {
  dx12_depth_t* s = &s_gfx_dx12->depth_states[handle];
  *s = {};
  D3D12_DEPTH_STENCIL_DESC* d = &s->desc;
  d->DepthEnable = gfx_depth_test(desc);
  d->DepthWriteMask = gfx_depth_write(desc) ? D3D12_DEPTH_WRITE_MASK_ALL : D3D12_DEPTH_WRITE_MASK_ZERO;
  d->DepthFunc = (D3D12_COMPARISON_FUNC)d3d_depth_comparison(gfx_depth_compare(desc));
  d->StencilEnable = gfx_depth_stencil_test(desc);
  d->StencilReadMask = (UINT8)gfx_depth_read_mask(desc);
  d->StencilWriteMask = (UINT8)gfx_depth_write_mask(desc);
  d->FrontFace = dx12_stencil_face(desc, false);
  d->BackFace = dx12_stencil_face(desc, true);
  // The stencil reference is not part of the Direct3D 12 description; it is set on the command
  // list, so it is kept beside it.
  s->reference = (u8)gfx_depth_ref(desc);
}

// Blend and depth-stencil states are plain descriptions with no Direct3D object of their own, so
// clearing the record is enough.
void dx12_destroy_blend_state(u16 handle) { s_gfx_dx12->blend_states[handle] = {}; }
void dx12_destroy_depth_state(u16 handle) { s_gfx_dx12->depth_states[handle] = {}; }
