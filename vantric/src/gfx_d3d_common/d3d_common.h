// What the Direct3D 11 and Direct3D 12 backends share: the HLSL compiler
// (D3DCompile, at run time), the reading of a shader's constant buffers by
// reflection and the publishing of a program's constant-buffer layout, the
// stub shader that validates a vertex layout, and the tables that turn the
// front end's packed codes (gfx_backend.h) into Direct3D values.
//
//     ID3DBlob* code = d3d_compile_hlsl(source, size - 1, D3D_SHADER_VERTEX, true);
//     d3d_reflect_constant_buffers(reflection, &used_mask, layouts);
//
// Direct3D 11 and 12 number their blend factors, operations, comparisons,
// stencil operations, address modes and filters alike, so one table serves
// both. Windows builds only; nothing here logs.
#pragma once

#include <windows.h>

#include <d3dcommon.h>
#include <dxgiformat.h>

#include "gfx/gfx_backend.h"

// Releases a COM object and clears the pointer.
template <typename T>
static inline void d3d_release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// ---- a backend without a device ----------------------------------------------------

// The table a backend installs in the graphics context when its device cannot
// be made: every operation does nothing, so the program runs on and draws nothing.
extern const gfx_backend_t d3d_backend_without_device;

// ---- HLSL compilation ---------------------------------------------------------------

enum : u32 { D3D_SHADER_VERTEX = 0, D3D_SHADER_PIXEL = 1 };

// Compiles `length` bytes of HLSL source (no terminating zero needed) with
// entry point "main" for the stage: "vs_5_0"/"ps_5_0" when `shader_model_5`,
// else "vs_4_0"/"ps_4_0"; no macros, include handler or flags. The bytecode,
// or null when the source does not compile (the compiler's message is dropped).
ID3DBlob* d3d_compile_hlsl(const void* source, u32 length, u32 stage, bool shader_model_5);

// True when `data` is compiled bytecode: at least `minimum` bytes starting "DXBC".
bool d3d_is_bytecode(const void* data, u32 size, u32 minimum);

// The vertex-shader source whose input signature matches `desc`, for layouts
// created without a vertex shader: "struct VSOut{...};VSOut main(float2 var0 :
// POSITION, ...){...}", at most `capacity` - 1 characters (1024 in use).
// False when it does not fit.
bool d3d_layout_stub_source(const gfx_vertex_layout_desc_t* desc, char* out, u32 capacity);

// The reflection type code of an HLSL type name: "float" to "float4x4", else other.
u8 d3d_uniform_type_code(const char* type_name);

// Publishes program `handle`'s constant-buffer layout to the front end, under
// its record lock: per slot the vertex shader's layout when it reads the slot,
// else the pixel shader's, else all zero. A missing shader passes mask 0.
void d3d_publish_program_info(u16 handle, u8 vs_used, const gfx_cbuffer_layout_t* vs_slots, u8 ps_used,
                              const gfx_cbuffer_layout_t* ps_slots);

// Reads every constant buffer of a shader through its reflection interface
// (ID3D11ShaderReflection or ID3D12ShaderReflection, whose calls are alike):
// sets the bit of each bind point 0-7 in *used and fills that slot's layout
// with the buffer's size and its first GFX_CBUFFER_VARS variables.
template <typename Reflection, typename ShaderDesc, typename BufferDesc, typename BindDesc, typename VarDesc,
          typename TypeDesc>
void d3d_reflect_constant_buffers(Reflection* reflection, u8* used, gfx_cbuffer_layout_t* slots) {
  ShaderDesc shader = {};
  if (FAILED(reflection->GetDesc(&shader))) return;
  for (UINT i = 0; i < shader.ConstantBuffers; ++i) {
    auto* buffer = reflection->GetConstantBufferByIndex(i);
    BufferDesc bd = {};
    if (!buffer || FAILED(buffer->GetDesc(&bd)) || bd.Type != D3D_CT_CBUFFER) continue;
    BindDesc bind = {};
    if (FAILED(reflection->GetResourceBindingDescByName(bd.Name, &bind)) || bind.BindPoint >= GFX_CBUFFER_SLOTS) {
      continue;
    }
    gfx_cbuffer_layout_t* layout = &slots[bind.BindPoint];
    *layout = {};
    layout->size = bd.Size;
    u32 count = bd.Variables < GFX_CBUFFER_VARS ? bd.Variables : (u32)GFX_CBUFFER_VARS;
    for (u32 v = 0; v < count; ++v) {
      auto* variable = buffer->GetVariableByIndex(v);
      VarDesc vd = {};
      TypeDesc td = {};
      if (!variable || FAILED(variable->GetDesc(&vd))) continue;
      auto* type = variable->GetType();
      if (!type || FAILED(type->GetDesc(&td))) continue;
      layout->vars[layout->var_count++] = {hash_name(vd.Name), d3d_uniform_type_code(td.Name),
                                           (u8)(td.Elements ? td.Elements : 1), (u16)vd.StartOffset};
    }
    *used |= (u8)(1u << bind.BindPoint);
  }
}

// ---- code tables ----------------------------------------------------------------------
// Indexed by the packed fields; fields wider than their defined values index
// padded rows, so an undefined value still names a valid Direct3D value.

// Texture formats 0-2: R8G8B8A8_UNORM, R8_UNORM, BC7_UNORM.
DXGI_FORMAT d3d_texture_format(u32 format);

// The format of a vertex element (type and count); UNKNOWN for three 8-bit components.
DXGI_FORMAT d3d_vertex_format(const gfx_vertex_element_t* element);

// "POSITION", "COLOR", "TEXCOORD", "NORMAL".
const char* d3d_semantic_name(u32 semantic);

// The filter value of a sampler descriptor: the OR of the minification,
// magnification and mip contributions (three anisotropic fields: anisotropic).
u32 d3d_sampler_filter(u32 desc);
u32 d3d_address_mode(u32 code);        // wrap, mirror, clamp, border
u32 d3d_sampler_comparison(u32 code);  // the sampler's order
u32 d3d_depth_comparison(u32 code);    // the depth-stencil order (4-bit field)
u32 d3d_stencil_op(u32 code);
u32 d3d_blend_factor(u32 code);
u32 d3d_blend_op(u32 code);

// The render-target write mask of a blend descriptor: 8 for alpha plus 7 for
// red, green and blue.
u8 d3d_blend_write_mask(u32 desc);
