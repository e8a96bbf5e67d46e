// Direct3D 11 objects behind the front end's handles: buffers, shaders with
// their reflection, vertex layouts, programs, samplers, textures,
// framebuffers, blend and depth-stencil states, clears and destroys.
#include <d3dcompiler.h>
#include <d3d11shader.h>
#include <stdlib.h>
#include <string.h>

#include "gfx_d3d11/d3d11_state.h"
#include "gfx_d3d_common/d3d_common.h"

// ---- buffers --------------------------------------------------------------------------

static const UINT D3D11_BUFFER_BINDS[3] = {D3D11_BIND_VERTEX_BUFFER, D3D11_BIND_INDEX_BUFFER,
                                           D3D11_BIND_CONSTANT_BUFFER};

// The kind is used directly as an index, so vertex, index and constant buffers must be kinds 0, 1
// and 2, in the same order as the bind flags above. The handle is not checked here.
static d3d11_buffer_t* d3d11_buffer(u32 kind, u16 handle) {
  d3d11_state_t* st = d3d11_state();
  d3d11_buffer_t* records[3] = {st->vertex_buffers, st->index_buffers, st->constant_buffers};
  return &records[kind][handle];
}

// The creation data fills the start of the buffer; a short block is padded with zeros.
static void d3d11_create_buffer(u32 kind, u16 handle, u32 size, u32 flags, const void* data, u32 data_size) {
  d3d11_buffer_t* b = d3d11_buffer(kind, handle);
  // Creating over a handle in use replaces its buffer; without this release the old one would leak
  // when the record is overwritten.
  d3d_release(b->buffer);
  *b = {size, flags, nullptr};
  // Direct3D has no empty buffers. The record then keeps a null buffer, which updates and
  // constant-buffer binding skip.
  if (size == 0) return;
  D3D11_BUFFER_DESC desc = {};
  desc.ByteWidth = size;
  desc.BindFlags = D3D11_BUFFER_BINDS[kind];
  // Only dynamic buffers can be mapped for writing. On a default-usage buffer the Map in
  // d3d11_update_buffer fails and the update is dropped, so such a buffer keeps its creation data.
  if (flags & GFX_BUFFER_DYNAMIC) {
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  } else {
    desc.Usage = D3D11_USAGE_DEFAULT;
  }
  void* padded = nullptr;
  D3D11_SUBRESOURCE_DATA initial = {};
  if (data && data_size) {
    // CreateBuffer reads the full buffer size from the pointer, so a short block would be read
    // past its end: 100 bytes for a 256-byte buffer get 156 zeros appended. If the allocation
    // fails, the buffer is made without contents.
    if (data_size < size) {
      padded = calloc(1, size);
      if (padded) memcpy(padded, data, data_size);
      data = padded;
    }
    initial.pSysMem = data;
  }
  // The data is copied during the call, so the padded block can be freed right after. On failure
  // the buffer pointer stays null and the handle acts as empty.
  d3d11_state()->device->CreateBuffer(&desc, initial.pSysMem ? &initial : nullptr, &b->buffer);
  free(padded);
}

void d3d11_create_vertex_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size) {
  d3d11_create_buffer(GFX_KIND_VERTEX_BUFFER, handle, size, flags, data, data_size);
}

void d3d11_create_index_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size) {
  d3d11_create_buffer(GFX_KIND_INDEX_BUFFER, handle, size, flags, data, data_size);
}

// Constant buffers hold whole 16-byte registers.
void d3d11_create_constant_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size) {
  // 20 bytes become 32, and 0 stays 0. Sizes above 0xFFFFFFF0 would wrap round to 0 when 15 is
  // added, so they are passed on unrounded.
  u32 rounded = size > 0xFFFFFFF0u ? size : (size + 15) & ~15u;
  d3d11_create_buffer(GFX_KIND_CONSTANT_BUFFER, handle, rounded, flags, data, data_size);
}

// Maps with write-discard (discard 1) or write-no-overwrite and copies what
// fits both the buffer and the data.
static void d3d11_update_buffer(u32 kind, u16 handle, u32 offset, u32 size, u32 discard, const void* data,
                                u32 data_size) {
  d3d11_buffer_t* b = d3d11_buffer(kind, handle);
  // Turning away offsets at or past the end also keeps the subtraction below from wrapping.
  if (!b->buffer || !data || offset >= b->size) return;
  // The smallest of the request, the data and the room left wins: in a 256-byte buffer, offset 200
  // with size 100 and 80 bytes of data copies 56.
  u32 n = size < data_size ? size : data_size;
  if (n > b->size - offset) n = b->size - offset;
  ID3D11DeviceContext* ctx = d3d11_state()->context;
  D3D11_MAPPED_SUBRESOURCE mapped = {};
  // Discard gives the buffer fresh memory, so bytes outside the written range lose their contents.
  // No-overwrite keeps them, but the caller promises not to touch bytes that the GPU may still be
  // reading. Values other than 1 mean no-overwrite.
  D3D11_MAP mode = discard == 1 ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_WRITE_NO_OVERWRITE;
  if (FAILED(ctx->Map(b->buffer, 0, mode, 0, &mapped))) return;
  memcpy((u8*)mapped.pData + offset, data, n);
  ctx->Unmap(b->buffer, 0);
}

void d3d11_update_vertex_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size) {
  d3d11_update_buffer(GFX_KIND_VERTEX_BUFFER, handle, offset, size, discard, data, data_size);
}

void d3d11_update_index_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size) {
  d3d11_update_buffer(GFX_KIND_INDEX_BUFFER, handle, offset, size, discard, data, data_size);
}

void d3d11_update_constant_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size) {
  d3d11_update_buffer(GFX_KIND_CONSTANT_BUFFER, handle, offset, size, discard, data, data_size);
}

// Only the buffer is released; the size and flags stay in the record, but code that tests for a
// null buffer treats the handle as empty.
void d3d11_destroy_vertex_buffer(u16 handle) { d3d_release(d3d11_state()->vertex_buffers[handle].buffer); }
void d3d11_destroy_index_buffer(u16 handle) { d3d_release(d3d11_state()->index_buffers[handle].buffer); }
void d3d11_destroy_constant_buffer(u16 handle) { d3d_release(d3d11_state()->constant_buffers[handle].buffer); }

// ---- shaders --------------------------------------------------------------------------

// Compiled bytecode as it stands, or HLSL source (its size counts the
// terminating zero) compiled for the device's feature level. Null when it
// does not compile; the caller releases the blob.
static ID3DBlob* d3d11_shader_code(const void* data, u32 data_size, u32 stage) {
  // Ready bytecode is copied into a blob so that both paths hand back the same kind of object and
  // callers have one way to read and release it.
  if (d3d_is_bytecode(data, data_size, 5)) {
    ID3DBlob* blob = nullptr;
    if (FAILED(D3DCreateBlob(data_size, &blob))) return nullptr;
    memcpy(blob->GetBufferPointer(), data, data_size);
    return blob;
  }
  // A size of 1 is just the terminating zero, so there is no source to compile. The test also
  // keeps the subtraction below from wrapping at 0.
  if (!data || data_size < 2) return nullptr;
  bool model_5 = d3d11_state()->feature_level >= D3D_FEATURE_LEVEL_11_0;
  return d3d_compile_hlsl(data, data_size - 1, stage, model_5);
}

// The reflection interface of d3dcompiler_47, declared here because the
// compiler's headers name it only through a macro of the compiler version.
static const GUID D3D11_IID_SHADER_REFLECTION = {0x8d536ca1, 0x0cca, 0x4956, {0xa8, 0x37, 0x78, 0x69, 0x63, 0x75, 0x55, 0x84}};

// Fills in which constant-buffer slots the shader reads and how they are laid out. When reflection
// fails, both outputs keep the zeros left by the preceding destroy, so the shader exists but no
// constant buffers are bound for it.
static void d3d11_reflect(const void* code, SIZE_T size, u8* used, gfx_cbuffer_layout_t* slots) {
  ID3D11ShaderReflection* reflection = nullptr;
  if (FAILED(D3DReflect(code, size, D3D11_IID_SHADER_REFLECTION, (void**)&reflection))) return;
  d3d_reflect_constant_buffers<ID3D11ShaderReflection, D3D11_SHADER_DESC, D3D11_SHADER_BUFFER_DESC,
                               D3D11_SHADER_INPUT_BIND_DESC, D3D11_SHADER_VARIABLE_DESC, D3D11_SHADER_TYPE_DESC>(
      reflection, used, slots);
  reflection->Release();
}

void d3d11_create_vertex_shader(u16 handle, const void* data, u32 data_size) {
  d3d11_vertex_shader_t* s = &d3d11_state()->vertex_shaders[handle];
  // Clears the record in place, so `s` stays valid and a shader that fails to compile leaves an
  // empty record instead of the old shader.
  d3d11_destroy_vertex_shader(handle);
  ID3DBlob* code = d3d11_shader_code(data, data_size, D3D_SHADER_VERTEX);
  if (!code) return;
  const void* bytes = code->GetBufferPointer();
  SIZE_T size = code->GetBufferSize();
  if (SUCCEEDED(d3d11_state()->device->CreateVertexShader(bytes, size, nullptr, &s->shader))) {
    // The bytecode is kept because d3d11_create_vertex_layout needs the shader's input signature
    // later. If this allocation fails the shader still draws, but no layout can be made against
    // it.
    s->bytecode = malloc(size);
    if (s->bytecode) {
      memcpy(s->bytecode, bytes, size);
      s->bytecode_size = (u32)size;
    }
    d3d11_reflect(bytes, size, &s->used_slots, s->slots);
  }
  code->Release();
}

void d3d11_create_pixel_shader(u16 handle, const void* data, u32 data_size) {
  // Follows the same steps as the vertex shader, but keeps no bytecode, since input layouts are
  // checked against vertex shaders only.
  d3d11_pixel_shader_t* s = &d3d11_state()->pixel_shaders[handle];
  d3d11_destroy_pixel_shader(handle);
  ID3DBlob* code = d3d11_shader_code(data, data_size, D3D_SHADER_PIXEL);
  if (!code) return;
  if (SUCCEEDED(d3d11_state()->device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr,
                                                         &s->shader))) {
    d3d11_reflect(code->GetBufferPointer(), code->GetBufferSize(), &s->used_slots, s->slots);
  }
  code->Release();
}

void d3d11_destroy_vertex_shader(u16 handle) {
  d3d11_vertex_shader_t* s = &d3d11_state()->vertex_shaders[handle];
  d3d_release(s->shader);
  // The bytecode copy belongs to this record. Resetting the record afterwards also clears the slot
  // mask, so a destroyed shader no longer causes constant buffers to be bound.
  free(s->bytecode);
  *s = {};
}

void d3d11_destroy_pixel_shader(u16 handle) {
  d3d11_pixel_shader_t* s = &d3d11_state()->pixel_shaders[handle];
  d3d_release(s->shader);
  *s = {};
}

// ---- vertex layouts -------------------------------------------------------------------

// Input elements lie back to back in vertex buffer 0; the layout is checked
// against the vertex shader's input, or a generated stub's without one.
void d3d11_create_vertex_layout(u16 handle, const gfx_vertex_layout_desc_t* desc, u16 vertex_shader) {
  d3d11_state_t* st = d3d11_state();
  d3d11_layout_t* l = &st->layouts[handle];
  d3d_release(l->layout);
  // Kept even when no layout object can be made: the draw loop takes the vertex stride from this
  // copy.
  l->desc = *desc;

  D3D11_INPUT_ELEMENT_DESC elements[GFX_VERTEX_ELEMENT_CAPACITY] = {};
  // Elements beyond the capacity are dropped, as the array holds no more.
  u32 count = desc->count < GFX_VERTEX_ELEMENT_CAPACITY ? desc->count : (u32)GFX_VERTEX_ELEMENT_CAPACITY;
  u32 offset = 0;
  for (u32 i = 0; i < count; ++i) {
    const gfx_vertex_element_t* e = &desc->elements[i];
    elements[i] = {d3d_semantic_name(e->semantic), 0, d3d_vertex_format(e), 0, offset, D3D11_INPUT_PER_VERTEX_DATA,
                   0};
    // Running sum of the sizes so far: elements of 12, 8 and 4 bytes start at 0, 12 and 20.
    offset += gfx_vertex_element_size(e);
  }

  const void* code = nullptr;
  SIZE_T code_size = 0;
  ID3DBlob* stub = nullptr;
  // Direct3D makes an input layout only against compiled shader code. Without a shader, a small
  // one is generated from the same description, used for its input signature and then thrown away.
  if (vertex_shader == GFX_NONE) {
    char source[1024];
    if (d3d_layout_stub_source(desc, source, sizeof source)) {
      // strlen leaves out the terminating zero already, so nothing is subtracted here, unlike in
      // d3d11_shader_code.
      stub = d3d_compile_hlsl(source, (u32)strlen(source), D3D_SHADER_VERTEX,
                              st->feature_level >= D3D_FEATURE_LEVEL_11_0);
    }
    if (stub) {
      code = stub->GetBufferPointer();
      code_size = stub->GetBufferSize();
    }
  } else if (vertex_shader < GFX_MAX_VERTEX_SHADERS) {
    // Null when that shader did not compile or was destroyed, in which case no layout is created.
    // The shader therefore has to exist before the layout.
    code = st->vertex_shaders[vertex_shader].bytecode;
    code_size = st->vertex_shaders[vertex_shader].bytecode_size;
  }
  if (code) st->device->CreateInputLayout(elements, count, code, code_size, &l->layout);
  d3d_release(stub);
}

void d3d11_destroy_vertex_layout(u16 handle) {
  d3d11_layout_t* l = &d3d11_state()->layouts[handle];
  d3d_release(l->layout);
  *l = {};
}

// ---- programs -------------------------------------------------------------------------

void d3d11_create_program(u16 handle, u16 vertex_shader, u16 pixel_shader) {
  d3d11_state_t* st = d3d11_state();
  // Handles are stored, not shader pointers; the draw loop looks the shaders up each time it sets
  // them.
  st->programs[handle] = {vertex_shader, pixel_shader};
  const d3d11_vertex_shader_t* vs = vertex_shader < GFX_MAX_VERTEX_SHADERS ? &st->vertex_shaders[vertex_shader] : nullptr;
  const d3d11_pixel_shader_t* ps = pixel_shader < GFX_MAX_PIXEL_SHADERS ? &st->pixel_shaders[pixel_shader] : nullptr;
  // The slot masks and layouts are taken as they stand now, so both shaders must be created before
  // the program. A missing shader counts as reading no slots.
  d3d_publish_program_info(handle, vs ? vs->used_slots : 0, vs ? vs->slots : nullptr, ps ? ps->used_slots : 0,
                           ps ? ps->slots : nullptr);
}

// Zero is a valid shader handle, so an empty program holds GFX_NONE twice, for which the draw loop
// binds null shaders.
void d3d11_destroy_program(u16 handle) { d3d11_state()->programs[handle] = {GFX_NONE, GFX_NONE}; }

// ---- samplers -------------------------------------------------------------------------

// Also the update, which replaces the state.
void d3d11_create_sampler(u16 handle, u32 desc) {
  d3d11_sampler_t* s = &d3d11_state()->samplers[handle];
  // The old state goes before the new one is made, so a failed creation leaves null, for which
  // Direct3D uses its built-in sampler state.
  d3d_release(s->state);
  D3D11_SAMPLER_DESC d = {};
  d.Filter = (D3D11_FILTER)d3d_sampler_filter(desc);
  d.AddressU = (D3D11_TEXTURE_ADDRESS_MODE)d3d_address_mode(gfx_sampler_address_u(desc));
  d.AddressV = (D3D11_TEXTURE_ADDRESS_MODE)d3d_address_mode(gfx_sampler_address_v(desc));
  d.AddressW = (D3D11_TEXTURE_ADDRESS_MODE)d3d_address_mode(gfx_sampler_address_w(desc));
  d.MipLODBias = 0.0f;
  d.MaxAnisotropy = 1;
  d.ComparisonFunc = (D3D11_COMPARISON_FUNC)d3d_sampler_comparison(gfx_sampler_compare(desc));
  d.MinLOD = 0.0f;
  // The widest level range, so the sampler itself never limits which mip level is read.
  d.MaxLOD = D3D11_FLOAT32_MAX;
  s->desc = d;
  d3d11_state()->device->CreateSamplerState(&d, &s->state);
}

void d3d11_destroy_sampler(u16 handle) {
  d3d11_sampler_t* s = &d3d11_state()->samplers[handle];
  d3d_release(s->state);
  *s = {};
}

// ---- textures -------------------------------------------------------------------------

// Where a texture's bytes lie: rows of pixels, or of 4x4 blocks for BC7.
struct d3d11_rows_t {
  u32 row_bytes;  // bytes of one row of the rectangle
  u32 rows;       // rows in the rectangle
  u32 x_bytes;    // bytes from a row's start to the rectangle
  u32 y_rows;     // rows above the rectangle
};

// For BC7, x 4, y 8, width 10 and height 6 give 3 blocks or 48 bytes a row, 2 rows, 16 bytes in
// and 2 rows down. Sizes round up to whole blocks but positions round down, so x and y should be
// multiples of 4. In RGBA8 the same width is 40 bytes.
static d3d11_rows_t d3d11_rows(u32 format, u32 x, u32 y, u32 width, u32 height) {
  if (format == GFX_FORMAT_BC7) return {(width + 3) / 4 * 16, (height + 3) / 4, x / 4 * 16, y / 4};
  u32 bpp = format == GFX_FORMAT_R8 ? 1 : 4;
  return {width * bpp, height, x * bpp, y};
}

// Data shorter than the texture is not uploaded (the texture is made without contents).
void d3d11_create_texture(u16 handle, u32 width, u32 height, u32 format, u32 flags, u16 default_sampler,
                          const void* data, u32 data_size) {
  d3d11_state_t* st = d3d11_state();
  d3d11_destroy_texture(handle);
  d3d11_texture_t* t = &st->textures[handle];
  *t = {(u16)width, (u16)height, format, flags, default_sampler, nullptr, nullptr, nullptr};
  // The record already holds the size and format but no texture. Users test the texture or view
  // pointer, so such a handle reads as unbound.
  if (format > GFX_FORMAT_BC7 || width == 0 || height == 0) return;

  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = d3d_texture_format(format);
  desc.SampleDesc.Count = 1;
  desc.Usage = flags & GFX_TEXTURE_IMMUTABLE ? D3D11_USAGE_IMMUTABLE : D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | (flags & GFX_TEXTURE_RENDER_TARGET ? D3D11_BIND_RENDER_TARGET : 0);

  d3d11_rows_t rows = d3d11_rows(format, 0, 0, width, height);
  D3D11_SUBRESOURCE_DATA initial = {data, rows.row_bytes, 0};
  // The product is formed in 64 bits because it can exceed 32. An immutable texture cannot be
  // created without contents, so for it too little data means no texture at all.
  bool upload = data && (u64)data_size >= (u64)rows.row_bytes * rows.rows;
  if (FAILED(st->device->CreateTexture2D(&desc, upload ? &initial : nullptr, &t->texture))) return;
  st->device->CreateShaderResourceView(t->texture, nullptr, &t->view);

  // Textures in default or immutable memory cannot be mapped here, so those to be updated get a
  // second, CPU-accessible copy. It starts without contents, which does no harm because updates
  // copy back just the part they wrote.
  if (flags & (GFX_TEXTURE_STAGING | GFX_TEXTURE_UPDATABLE)) {
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
    st->device->CreateTexture2D(&desc, nullptr, &t->staging);
  }
}

// Writes the rectangle through the staging copy (all zero: the whole
// texture). Data shorter than the rectangle writes nothing.
void d3d11_update_texture(u16 handle, i32 x, i32 y, i32 width, i32 height, const void* data, u32 data_size) {
  d3d11_state_t* st = d3d11_state();
  d3d11_texture_t* t = &st->textures[handle];
  if (!t->texture || !t->staging || !data) return;
  // The full size counts as the whole texture too, not just all zeros, so it also takes the
  // shorter path below.
  bool whole = x == 0 && y == 0 && ((width == 0 && height == 0) || (width == t->width && height == t->height));
  if (whole) {
    width = t->width;
    height = t->height;
  }
  // A rectangle reaching outside the texture is refused, not clipped: in a texture 64 wide, x 60
  // with width 8 would end at 68 and writes nothing.
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > t->width || y + height > t->height) return;
  d3d11_rows_t rows = d3d11_rows(t->format, (u32)x, (u32)y, (u32)width, (u32)height);
  if ((u64)data_size < (u64)rows.row_bytes * rows.rows) return;

  D3D11_MAPPED_SUBRESOURCE mapped = {};
  if (FAILED(st->context->Map(t->staging, 0, D3D11_MAP_WRITE, 0, &mapped))) return;
  // With equal pitches there are no gaps between rows, so one copy does. Otherwise each row is
  // placed by the driver's pitch, which may be larger than the row.
  if (whole && mapped.RowPitch == rows.row_bytes) {
    memcpy(mapped.pData, data, (size_t)rows.row_bytes * rows.rows);
  } else {
    // Rows are block rows for BC7: an update at y 8 starts at mapped row 2. The source rows are
    // packed one after another.
    for (u32 r = 0; r < rows.rows; ++r) {
      memcpy((u8*)mapped.pData + (size_t)(rows.y_rows + r) * mapped.RowPitch + rows.x_bytes,
             (const u8*)data + (size_t)r * rows.row_bytes, rows.row_bytes);
    }
  }
  // Must come before the copies, since the GPU cannot copy from a resource that is still mapped.
  st->context->Unmap(t->staging, 0);
  if (whole) {
    st->context->CopyResource(t->texture, t->staging);
  } else {
    // Right and bottom are exclusive, so x 8 with width 16 spans 8 to 24. Copying just this box
    // leaves the rest of the texture as it was.
    D3D11_BOX box = {(UINT)x, (UINT)y, 0, (UINT)(x + width), (UINT)(y + height), 1};
    st->context->CopySubresourceRegion(t->texture, 0, (UINT)x, (UINT)y, 0, t->staging, 0, &box);
  }
}

void d3d11_set_texture_sampler(u16 texture, u16 sampler) { d3d11_state()->textures[texture].default_sampler = sampler; }

void d3d11_destroy_texture(u16 handle) {
  d3d11_texture_t* t = &d3d11_state()->textures[handle];
  d3d_release(t->view);
  d3d_release(t->staging);
  d3d_release(t->texture);
  *t = {};
  // A zeroed record would name sampler 0, which is a valid handle.
  t->default_sampler = GFX_NONE;
}

// ---- framebuffers ---------------------------------------------------------------------

bool d3d11_create_depth_buffer(d3d11_framebuffer_t* fb) {
  // Takes its size from the framebuffer, so width and height must be set first. Its callers ignore
  // a false result: the framebuffer then works without depth, as clears test the depth view and a
  // null one may be bound.
  ID3D11Device* device = d3d11_state()->device;
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = fb->width;
  desc.Height = fb->height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  desc.SampleDesc.Count = s_gfx->multisample_count ? s_gfx->multisample_count : 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
  if (FAILED(device->CreateTexture2D(&desc, nullptr, &fb->depth))) return false;
  return SUCCEEDED(device->CreateDepthStencilView(fb->depth, nullptr, &fb->depth_view));
}

// Colour target i is texture i of the list; the size is the first texture's.
void d3d11_create_framebuffer(u16 handle, const u16* textures, u32 count) {
  d3d11_state_t* st = d3d11_state();
  // Empties the record first, so targets not filled in below are null and a missing first texture
  // leaves the size at 0.
  d3d11_destroy_framebuffer(handle);
  d3d11_framebuffer_t* fb = &st->framebuffers[handle];
  if (count > D3D11_COLOUR_TARGETS) count = D3D11_COLOUR_TARGETS;
  fb->count = count;
  for (u32 i = 0; i < count; ++i) {
    u16 texture = textures[i];
    fb->textures[i] = texture;
    const d3d11_texture_t* t = texture < GFX_MAX_TEXTURES ? &st->textures[texture] : nullptr;
    // A missing texture leaves a gap: its target stays null while the later ones keep their
    // positions, and clears skip it.
    if (!t || !t->texture) continue;
    if (i == 0) {
      fb->width = t->width;
      fb->height = t->height;
    }
    // Succeeds only for textures made with GFX_TEXTURE_RENDER_TARGET, which gives them the bind
    // flag this view needs; for others the target stays null.
    st->device->CreateRenderTargetView(t->texture, nullptr, &fb->targets[i]);
  }
  // With no size there is nothing to match the depth buffer to, so none is made.
  if (fb->width && fb->height) d3d11_create_depth_buffer(fb);
}

void d3d11_destroy_framebuffer(u16 handle) {
  d3d11_framebuffer_t* fb = &d3d11_state()->framebuffers[handle];
  for (ID3D11RenderTargetView*& target : fb->targets) d3d_release(target);
  d3d_release(fb->depth_view);
  d3d_release(fb->depth);
  *fb = {};
  // Zero would name texture 0, and d3d11_read_pixels would then read that texture for an empty
  // framebuffer.
  for (u16& t : fb->textures) t = GFX_NONE;
}

// Works on the views directly, so the framebuffer need not be bound. The draw loop uses it for
// view clears, and d3d11_clear_framebuffer for clears by handle.
void d3d11_clear(const d3d11_framebuffer_t* fb, u32 flags, u32 colour, f32 depth, u8 stencil) {
  ID3D11DeviceContext* ctx = d3d11_state()->context;
  if (flags & GFX_CLEAR_COLOR) {
    const FLOAT rgba[4] = {gfx_colour_channel(colour, 0), gfx_colour_channel(colour, 1),
                           gfx_colour_channel(colour, 2), gfx_colour_channel(colour, 3)};
    for (u32 i = 0; i < fb->count; ++i) {
      if (fb->targets[i]) ctx->ClearRenderTargetView(fb->targets[i], rgba);
    }
  }
  // Moves depth from bit 1 and stencil from bit 2 down to Direct3D's places: flags 6 give 3, both,
  // and flags 2 give 1, depth alone.
  u32 ds = (flags >> 1) & 3;  // D3D11_CLEAR_DEPTH 1, D3D11_CLEAR_STENCIL 2
  if (ds && fb->depth_view) ctx->ClearDepthStencilView(fb->depth_view, ds, depth, stencil);
}

void d3d11_clear_framebuffer(u16 handle, u32 flags, u32 colour, f32 depth, u8 stencil) {
  d3d11_clear(&d3d11_state()->framebuffers[handle], flags, colour, depth, stencil);
}

// ---- blend, depth-stencil and rasterizer states ---------------------------------------

// Also the update, which replaces the state.
void d3d11_create_blend_state(u16 handle, u32 desc) {
  d3d11_blend_t* b = &d3d11_state()->blend_states[handle];
  d3d_release(b->state);
  D3D11_BLEND_DESC d = {};
  // Filling entry 0 is enough: independent blending stays off in the zeroed description, so
  // Direct3D applies this entry to all colour targets.
  D3D11_RENDER_TARGET_BLEND_DESC* rt = &d.RenderTarget[0];
  rt->BlendEnable = gfx_blend_enabled(desc);
  rt->SrcBlend = (D3D11_BLEND)d3d_blend_factor(gfx_blend_color_src(desc));
  rt->DestBlend = (D3D11_BLEND)d3d_blend_factor(gfx_blend_color_dst(desc));
  rt->BlendOp = (D3D11_BLEND_OP)d3d_blend_op(gfx_blend_color_op(desc));
  rt->SrcBlendAlpha = (D3D11_BLEND)d3d_blend_factor(gfx_blend_alpha_src(desc));
  rt->DestBlendAlpha = (D3D11_BLEND)d3d_blend_factor(gfx_blend_alpha_dst(desc));
  rt->BlendOpAlpha = (D3D11_BLEND_OP)d3d_blend_op(gfx_blend_alpha_op(desc));
  rt->RenderTargetWriteMask = d3d_blend_write_mask(desc);
  d3d11_state()->device->CreateBlendState(&d, &b->state);
}

// Called once for front faces and once for back faces. The values are positional: stencil fail,
// depth fail, pass, then the comparison.
static D3D11_DEPTH_STENCILOP_DESC d3d11_stencil_face(u64 desc, bool back) {
  gfx_stencil_face_t f = gfx_depth_face(desc, back);
  return {(D3D11_STENCIL_OP)d3d_stencil_op(f.fail_op), (D3D11_STENCIL_OP)d3d_stencil_op(f.depth_fail_op),
          (D3D11_STENCIL_OP)d3d_stencil_op(f.pass_op), (D3D11_COMPARISON_FUNC)d3d_depth_comparison(f.compare)};
}

// Also the update, which replaces the state.
void d3d11_create_depth_state(u16 handle, u64 desc) {
  d3d11_depth_t* s = &d3d11_state()->depth_states[handle];
  d3d_release(s->state);
  D3D11_DEPTH_STENCIL_DESC d = {};
  d.DepthEnable = gfx_depth_test(desc);
  d.DepthWriteMask = gfx_depth_write(desc) ? D3D11_DEPTH_WRITE_MASK_ALL : D3D11_DEPTH_WRITE_MASK_ZERO;
  d.DepthFunc = (D3D11_COMPARISON_FUNC)d3d_depth_comparison(gfx_depth_compare(desc));
  d.StencilEnable = gfx_depth_stencil_test(desc);
  // Both masks are cut to 8 bits, the stencil width of the D24S8 depth buffers made above.
  d.StencilReadMask = (UINT8)gfx_depth_read_mask(desc);
  d.StencilWriteMask = (UINT8)gfx_depth_write_mask(desc);
  d.FrontFace = d3d11_stencil_face(desc, false);
  d.BackFace = d3d11_stencil_face(desc, true);
  // Stored outside the state object because Direct3D takes the reference when the state is bound,
  // not when it is created.
  s->reference = (u8)gfx_depth_ref(desc);
  d3d11_state()->device->CreateDepthStencilState(&d, &s->state);
}

// Leaves a null state, for which Direct3D uses its default of no blending.
void d3d11_destroy_blend_state(u16 handle) { d3d_release(d3d11_state()->blend_states[handle].state); }

void d3d11_destroy_depth_state(u16 handle) {
  d3d11_depth_t* s = &d3d11_state()->depth_states[handle];
  d3d_release(s->state);
  *s = {};
}

// Key bits 0-4: scissor test, fill, cull (2 bits), front face; cull code 3 has no state.
void d3d11_create_rasterizer_states() {
  d3d11_state_t* st = d3d11_state();
  static const D3D11_CULL_MODE CULL[3] = {D3D11_CULL_NONE, D3D11_CULL_FRONT, D3D11_CULL_BACK};
  // The index is the key's own bit pattern, so drawing needs no translation. For example, 27 is
  // binary 11011: scissor on, solid fill, cull code 2 for back faces, and counter-clockwise
  // fronts.
  for (u32 v = 0; v < D3D11_RASTERIZER_STATES; ++v) {
    u32 cull = (v >> 2) & 3;
    // CULL has three entries, so code 3 would read past it; those table entries stay null.
    if (cull == 3) continue;
    D3D11_RASTERIZER_DESC d = {};
    d.FillMode = (v >> 1) & 1 ? D3D11_FILL_SOLID : D3D11_FILL_WIREFRAME;
    d.CullMode = CULL[cull];
    d.FrontCounterClockwise = (v >> 4) & 1;
    // Has to be set by hand, because the zeroed description would turn depth clipping off, unlike
    // Direct3D's default.
    d.DepthClipEnable = TRUE;
    d.ScissorEnable = v & 1;
    st->device->CreateRasterizerState(&d, &st->rasterizers[v]);
  }
}

// ---- shutdown -------------------------------------------------------------------------

// Destroy operations by kind, in pool order.
static void (*const D3D11_DESTROY[GFX_KIND_COUNT])(u16) = {
    d3d11_destroy_vertex_buffer, d3d11_destroy_index_buffer, d3d11_destroy_constant_buffer,
    d3d11_destroy_vertex_shader, d3d11_destroy_pixel_shader,  d3d11_destroy_program,
    d3d11_destroy_sampler,       d3d11_destroy_texture,       d3d11_destroy_framebuffer,
    d3d11_destroy_vertex_layout, d3d11_destroy_blend_state,   d3d11_destroy_depth_state,
};

// Walks the live handles of each pool and calls the destroy function at the same index, so
// D3D11_DESTROY must keep the order of the kinds. Those functions release objects without changing
// the pools, which keeps the walk valid.
void d3d11_destroy_all() {
  for (u32 kind = 0; kind < GFX_KIND_COUNT; ++kind) {
    const gfx_handle_pool_t* pool = &s_gfx->pools[kind];
    for (u32 i = 0; i < pool->count; ++i) D3D11_DESTROY[kind](pool->dense[i]);
  }
  // Rasterizer states have no handles and are in no pool, so they are released separately; entries
  // for cull code 3 are null.
  for (ID3D11RasterizerState*& r : d3d11_state()->rasterizers) d3d_release(r);
}
