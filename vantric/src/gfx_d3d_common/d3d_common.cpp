// The HLSL compiler, the layout stub and the code tables shared by the Direct3D backends.
#include "gfx_d3d_common/d3d_common.h"

#include <d3dcompiler.h>
#include <stdio.h>
#include <string.h>

#include <mutex>

#include "gfx/gfx_context.h"

// ---- a backend without a device ----------------------------------------------------

static void d3d_ignore() {}
// One empty function stands for each parameter list, not for each operation, so a single stub can
// fill several entries of the table below.
static void d3d_ignore_draws(const gfx_draw_t*, i32) {}
static void d3d_ignore_buffer(u16, u32, u32, const void*, u32) {}
static void d3d_ignore_layout(u16, const gfx_vertex_layout_desc_t*, u16) {}
static void d3d_ignore_data(u16, const void*, u32) {}
static void d3d_ignore_program(u16, u16, u16) {}
static void d3d_ignore_u32(u16, u32) {}
static void d3d_ignore_texture(u16, u32, u32, u32, u32, u16, const void*, u32) {}
static void d3d_ignore_framebuffer(u16, const u16*, u32) {}
static void d3d_ignore_u64(u16, u64) {}
static void d3d_ignore_update(u16, u32, u32, u32, const void*, u32) {}
static void d3d_ignore_rect(u16, i32, i32, i32, i32, const void*, u32) {}
static void d3d_ignore_sampler(u16, u16) {}
static void d3d_ignore_clear(u16, u32, u32, f32, u8) {}
static void d3d_ignore_handle(u16) {}

// Filled by position, so the entries must follow the member order of gfx_backend_t, as GL_BACKEND
// does with real functions. The compiler catches a stub with the wrong parameters, but not two
// operations swapped that share a signature.
const gfx_backend_t d3d_backend_without_device = {
    d3d_ignore,          d3d_ignore,         d3d_ignore,         d3d_ignore,          d3d_ignore,
    d3d_ignore,          d3d_ignore_draws,   d3d_ignore_buffer,  d3d_ignore_buffer,   d3d_ignore_buffer,
    d3d_ignore_layout,   d3d_ignore_data,    d3d_ignore_data,    d3d_ignore_program,  d3d_ignore_u32,
    d3d_ignore_texture,  d3d_ignore_framebuffer, d3d_ignore_u32, d3d_ignore_u64,      d3d_ignore_update,
    d3d_ignore_update,   d3d_ignore_update,  d3d_ignore_u32,     d3d_ignore_rect,     d3d_ignore_sampler,
    d3d_ignore_u32,      d3d_ignore_u64,     d3d_ignore_clear,   d3d_ignore_handle,   d3d_ignore_handle,
    d3d_ignore_handle,   d3d_ignore_handle,  d3d_ignore_handle,  d3d_ignore_handle,   d3d_ignore_handle,
    d3d_ignore_handle,   d3d_ignore_handle,  d3d_ignore_handle,  d3d_ignore_handle,   d3d_ignore_handle,
};

// ---- HLSL compilation ---------------------------------------------------------------

ID3DBlob* d3d_compile_hlsl(const void* source, u32 length, u32 stage, bool shader_model_5) {
  // Indexed by the flag as 0 or 1, then by stage: true with D3D_SHADER_PIXEL picks TARGETS[1][1],
  // "ps_5_0".
  static const char* const TARGETS[2][2] = {{"vs_4_0", "ps_4_0"}, {"vs_5_0", "ps_5_0"}};
  // The stage check also keeps the second index of TARGETS at 0 or 1.
  if (!source || length == 0 || stage > D3D_SHADER_PIXEL) return nullptr;
  ID3DBlob* code = nullptr;
  ID3DBlob* errors = nullptr;
  HRESULT hr = D3DCompile(source, length, nullptr, nullptr, nullptr, "main", TARGETS[shader_model_5][stage], 0, 0,
                          &code, &errors);
  // A successful compile can fill this blob too, with warnings, so it is released before the
  // result is looked at.
  if (errors) errors->Release();
  if (FAILED(hr) && code) {
    code->Release();
    code = nullptr;
  }
  return code;
}

// The separate test for 4 bytes keeps memcmp inside the data when `minimum` is smaller than the
// tag.
bool d3d_is_bytecode(const void* data, u32 size, u32 minimum) {
  return data && size >= minimum && size >= 4 && memcmp(data, "DXBC", 4) == 0;
}

// HLSL type names by component type and count; 8-bit normalised elements reach the shader as float4.
static const char* const D3D_HLSL_TYPES[4][4] = {
    {"float", "float2", "float3", "float4"},
    {"int", "int2", "int3", "int4"},
    {"uint", "uint2", "uint3", "uint4"},
    {"float4", "float4", "float4", "float4"},
};

bool d3d_layout_stub_source(const gfx_vertex_layout_desc_t* desc, char* out, u32 capacity) {
  u32 at = 0;
  // snprintf returns the length the whole text needed, even when it was cut. With capacity 1024,
  // `at` 1000 and a piece of 40, `at` becomes 1040; later calls then return at once, which also
  // keeps `capacity - at` from wrapping below zero.
  auto put = [&](const char* format, auto... args) {
    if (at >= capacity) return;
    int n = snprintf(out + at, capacity - at, format, args...);
    at = n < 0 ? capacity : at + (u32)n;
  };
  put("%s", "struct VSOut{float4 position : SV_POSITION;};VSOut main(");
  u32 count = desc->count < GFX_VERTEX_ELEMENT_CAPACITY ? desc->count : (u32)GFX_VERTEX_ELEMENT_CAPACITY;
  for (u32 i = 0; i < count; ++i) {
    const gfx_vertex_element_t* e = &desc->elements[i];
    // A count outside 1-4 is declared with four components, which keeps the column index in range;
    // d3d_vertex_format answers UNKNOWN for the same element.
    u32 components = e->count >= 1 && e->count <= 4 ? e->count : 4;
    // Element 1 of type 0, count 2 and semantic 2 adds ", float2 var1 : TEXCOORD"; element 0 gets
    // no comma.
    put("%s%s var%u : %s", i ? ", " : "", D3D_HLSL_TYPES[e->type & 3][components - 1], i,
        d3d_semantic_name(e->semantic));
  }
  put("%s", "){VSOut output;output.position = float4( 0.0, 0.0, 0.0, 0.0 );return output;}");
  // Equality counts as failure, because the terminating zero needs a byte as well.
  return at < capacity;
}

u8 d3d_uniform_type_code(const char* type_name) {
  static const char* const NAMES[] = {"float", "float2", "float3", "float4", "float4x4"};
  // The position in NAMES is the code returned, so "float3" gives 2 and reordering the names
  // changes the codes. A null name matches nothing and ends as GFX_UNIFORM_OTHER.
  for (u8 i = 0; i < 5; ++i) {
    if (type_name && strcmp(type_name, NAMES[i]) == 0) return i;
  }
  return GFX_UNIFORM_OTHER;
}

void d3d_publish_program_info(u16 handle, u8 vs_used, const gfx_cbuffer_layout_t* vs_slots, u8 ps_used,
                              const gfx_cbuffer_layout_t* ps_slots) {
  gfx_program_info_t info = {};
  for (u32 slot = 0; slot < GFX_CBUFFER_SLOTS; ++slot) {
    // A layout array is read only where its mask has a bit set, so a null array is fine with mask
    // 0. With vs_used 1 and ps_used 3, slot 0 comes from the vertex shader and slot 1 from the
    // pixel shader.
    if (vs_used >> slot & 1) {
      info.slots[slot] = vs_slots[slot];
    } else if (ps_used >> slot & 1) {
      info.slots[slot] = ps_slots[slot];
    }
  }
  // The record is built before the lock is taken, so the lock covers just the copy, and a reader
  // holding it sees the old record or the new one whole.
  std::lock_guard<std::mutex> lock(s_gfx->record_lock);
  s_gfx->programs[handle] = info;
}

// ---- code tables ----------------------------------------------------------------------

DXGI_FORMAT d3d_texture_format(u32 format) {
  static const DXGI_FORMAT FORMATS[4] = {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_BC7_UNORM,
                                         DXGI_FORMAT_UNKNOWN};
  // Index 3 is the catch-all: any format from 3 up gives UNKNOWN.
  return FORMATS[format < 3 ? format : 3];
}

DXGI_FORMAT d3d_vertex_format(const gfx_vertex_element_t* element) {
  static const DXGI_FORMAT FORMATS[4][4] = {
      {DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32B32A32_FLOAT},
      {DXGI_FORMAT_R32_SINT, DXGI_FORMAT_R32G32_SINT, DXGI_FORMAT_R32G32B32_SINT, DXGI_FORMAT_R32G32B32A32_SINT},
      {DXGI_FORMAT_R32_UINT, DXGI_FORMAT_R32G32_UINT, DXGI_FORMAT_R32G32B32_UINT, DXGI_FORMAT_R32G32B32A32_UINT},
      {DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_R8G8_UNORM, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_R8G8B8A8_UNORM},
  };
  // Count 0 has to be stopped here, since the column is count - 1.
  if (element->count < 1 || element->count > 4) return DXGI_FORMAT_UNKNOWN;
  return FORMATS[element->type & 3][element->count - 1];
}

const char* d3d_semantic_name(u32 semantic) {
  static const char* const NAMES[GFX_SEMANTIC_COUNT] = {"POSITION", "COLOR", "TEXCOORD", "NORMAL"};
  return NAMES[semantic < GFX_SEMANTIC_COUNT ? semantic : 0];
}

// Each field picks from its own table and the bits are joined: all three at 1 give 0x10 | 0x04 |
// 0x01 = 0x15, linear throughout, and all three at 2 give 0x55, anisotropic. Code 3 acts as point.
u32 d3d_sampler_filter(u32 desc) {
  // Point contributes nothing; the values are Direct3D's filter bits.
  static const u32 MIN[4] = {0, 0x10, 0x50, 0};
  static const u32 MAG[4] = {0, 0x04, 0x44, 0};
  static const u32 MIP[4] = {0, 0x01, 0x41, 0};
  return MIN[gfx_sampler_min(desc)] | MAG[gfx_sampler_mag(desc)] | MIP[gfx_sampler_mip(desc)];
}

// Direct3D numbers these from 1 in the front end's order.
u32 d3d_address_mode(u32 code) { return (code & 3) + 1; }
// The mask wraps larger codes instead of rejecting them: 7 gives 8, and 8 gives 1 again.
u32 d3d_stencil_op(u32 code) { return (code & 7) + 1; }
u32 d3d_depth_comparison(u32 code) { return code < 8 ? code + 1 : 8; }  // 8-15: always
u32 d3d_blend_factor(u32 code) { return code < 10 ? code + 1 : 1; }     // undefined: zero
u32 d3d_blend_op(u32 code) { return code < 5 ? code + 1 : 1; }           // undefined: add

// The sampler's codes run in another order than the depth codes, so adding 1 would not do: code 1,
// equal, is 3 here, while d3d_depth_comparison(1) is 2, less.
u32 d3d_sampler_comparison(u32 code) {
  // never, equal, not equal, less, less or equal, greater, greater or equal, always
  static const u32 FUNCS[8] = {1, 3, 6, 2, 4, 5, 7, 8};
  return FUNCS[code & 7];
}

// Red, green and blue are switched together; both flags set give 15, neither gives 0.
u8 d3d_blend_write_mask(u32 desc) {
  return (u8)((gfx_blend_writes_alpha(desc) ? 8 : 0) | (gfx_blend_writes_rgb(desc) ? 7 : 0));
}
