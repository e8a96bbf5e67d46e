// The Direct3D 11 backend's own state: the device, its immediate context and
// the swap chain, one record per front-end handle of each kind, the 32
// rasterizer states and what the draw loop remembers between draws.
//
// Internal to gfx_d3d11/: the record lives in the backend block after the
// graphics context header (zeroed before init). A record whose object pointer
// is null has no Direct3D object (never created, creation failed, destroyed).
#pragma once

#include <atomic>

#include <d3d11_1.h>
#include <dxgi1_2.h>

#include "gfx/gfx_context.h"
#include "gfx_d3d_common/d3d_common.h"
#include "gfx/gfx_draw_state.h"

struct d3d11_buffer_t {
  u32 size;
  u32 flags;  // GFX_BUFFER_*
  ID3D11Buffer* buffer;
};

struct d3d11_vertex_shader_t {
  ID3D11VertexShader* shader;
  void* bytecode;  // heap copy, kept to validate input layouts
  u32 bytecode_size;
  u8 used_slots;  // bit s: the shader reads constant-buffer slot s
  gfx_cbuffer_layout_t slots[GFX_CBUFFER_SLOTS];
};

struct d3d11_pixel_shader_t {
  ID3D11PixelShader* shader;
  u8 used_slots;
  gfx_cbuffer_layout_t slots[GFX_CBUFFER_SLOTS];
};

struct d3d11_program_t {
  u16 vertex_shader;  // GFX_NONE after destroy
  u16 pixel_shader;
};

struct d3d11_sampler_t {
  D3D11_SAMPLER_DESC desc;
  ID3D11SamplerState* state;
};

struct d3d11_texture_t {
  u16 width;
  u16 height;
  u32 format;  // GFX_FORMAT_*
  u32 flags;   // GFX_TEXTURE_*
  u16 default_sampler;
  ID3D11Texture2D* texture;
  ID3D11Texture2D* staging;  // flags 2 or 4 only: the CPU-side copy update_texture writes
  ID3D11ShaderResourceView* view;
};

enum { D3D11_COLOUR_TARGETS = 8 };

struct d3d11_framebuffer_t {
  u32 count;
  u16 textures[D3D11_COLOUR_TARGETS];  // GFX_NONE when unused (and for framebuffer 0)
  ID3D11RenderTargetView* targets[D3D11_COLOUR_TARGETS];
  ID3D11Texture2D* depth;
  ID3D11DepthStencilView* depth_view;
  u16 width;
  u16 height;
};

struct d3d11_layout_t {
  gfx_vertex_layout_desc_t desc;
  ID3D11InputLayout* layout;
};

struct d3d11_blend_t {
  ID3D11BlendState* state;
};

struct d3d11_depth_t {
  ID3D11DepthStencilState* state;
  u8 reference;
};

// A test's request to read pixels back at the next end_frame, before the present.
struct d3d11_read_back_t {
  u8* pixels;  // null: nothing requested
  u16 framebuffer;
  i32 x, y, width, height;
};

enum { D3D11_RASTERIZER_STATES = 32 };

struct d3d11_state_t {
  HWND window;
  ID3D11Device* device;
  ID3D11Device1* device1;
  ID3D11DeviceContext* context;
  ID3D11DeviceContext1* context1;
  IDXGISwapChain* swap_chain;
  IDXGISwapChain1* swap_chain1;
  D3D_FEATURE_LEVEL feature_level;
  HRESULT device_result;  // what device creation answered (S_OK once the device exists)

  d3d11_buffer_t vertex_buffers[GFX_MAX_VERTEX_BUFFERS];
  d3d11_buffer_t index_buffers[GFX_MAX_INDEX_BUFFERS];
  d3d11_buffer_t constant_buffers[GFX_MAX_CONSTANT_BUFFERS];
  d3d11_vertex_shader_t vertex_shaders[GFX_MAX_VERTEX_SHADERS];
  d3d11_pixel_shader_t pixel_shaders[GFX_MAX_PIXEL_SHADERS];
  d3d11_program_t programs[GFX_MAX_PROGRAMS];
  d3d11_sampler_t samplers[GFX_MAX_SAMPLERS];
  d3d11_texture_t textures[GFX_MAX_TEXTURES];
  d3d11_framebuffer_t framebuffers[GFX_MAX_FRAMEBUFFERS];
  d3d11_layout_t layouts[GFX_MAX_VERTEX_LAYOUTS];
  d3d11_blend_t blend_states[GFX_MAX_BLEND_STATES];
  d3d11_depth_t depth_states[GFX_MAX_DEPTH_STATES];
  ID3D11RasterizerState* rasterizers[D3D11_RASTERIZER_STATES];  // by key bits 0-4; null for cull code 3

  // The back buffer's size, and the size the window last reported (written by
  // the resize hook on the main thread, applied by begin_frame).
  u32 width, height;
  std::atomic<u32> requested_width, requested_height;

  gfx_draw_state_t draws;  // the previous draw record and the views cleared in this call
  d3d11_read_back_t read_back;
};

static inline d3d11_state_t* d3d11_state() { return (d3d11_state_t*)gfx_backend_state(); }

// ---- shared between the backend's files -------------------------------------------------

// Clears what `flags` name on a framebuffer record.
void d3d11_clear(const d3d11_framebuffer_t* fb, u32 flags, u32 colour, f32 depth, u8 stencil);

// Builds the 32 rasterizer states.
void d3d11_create_rasterizer_states();

// Creates framebuffer `fb`'s depth-stencil texture and view at its size.
bool d3d11_create_depth_buffer(d3d11_framebuffer_t* fb);

// Releases every live object of every kind (walking the front end's pools).
void d3d11_destroy_all();

// The 40-slot operations implemented in d3d11_resources.cpp and d3d11_draw.cpp.
void d3d11_create_vertex_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size);
void d3d11_create_index_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size);
void d3d11_create_constant_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size);
void d3d11_create_vertex_layout(u16 handle, const gfx_vertex_layout_desc_t* desc, u16 vertex_shader);
void d3d11_create_vertex_shader(u16 handle, const void* data, u32 data_size);
void d3d11_create_pixel_shader(u16 handle, const void* data, u32 data_size);
void d3d11_create_program(u16 handle, u16 vertex_shader, u16 pixel_shader);
void d3d11_create_sampler(u16 handle, u32 desc);  // also the update
void d3d11_create_texture(u16 handle, u32 width, u32 height, u32 format, u32 flags, u16 default_sampler,
                          const void* data, u32 data_size);
void d3d11_create_framebuffer(u16 handle, const u16* textures, u32 count);
void d3d11_create_blend_state(u16 handle, u32 desc);  // also the update
void d3d11_create_depth_state(u16 handle, u64 desc);  // also the update
void d3d11_update_vertex_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size);
void d3d11_update_index_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size);
void d3d11_update_constant_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size);
void d3d11_update_texture(u16 handle, i32 x, i32 y, i32 width, i32 height, const void* data, u32 data_size);
void d3d11_set_texture_sampler(u16 texture, u16 sampler);
void d3d11_clear_framebuffer(u16 handle, u32 flags, u32 colour, f32 depth, u8 stencil);
void d3d11_destroy_vertex_buffer(u16 handle);
void d3d11_destroy_index_buffer(u16 handle);
void d3d11_destroy_constant_buffer(u16 handle);
void d3d11_destroy_vertex_layout(u16 handle);
void d3d11_destroy_vertex_shader(u16 handle);
void d3d11_destroy_pixel_shader(u16 handle);
void d3d11_destroy_program(u16 handle);
void d3d11_destroy_sampler(u16 handle);
void d3d11_destroy_texture(u16 handle);
void d3d11_destroy_framebuffer(u16 handle);
void d3d11_destroy_blend_state(u16 handle);
void d3d11_destroy_depth_state(u16 handle);
void d3d11_submit_draws(const gfx_draw_t* draws, i32 count);
