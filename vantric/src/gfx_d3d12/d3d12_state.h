// The Direct3D 12 backend's own state, s_gfx_dx12: one record per front-end
// handle of each kind, the device and everything that lives for the whole
// run (queue, swap chain, descriptor heaps, upload buffers, root signature,
// rasterizer descriptions), the per-frame objects (two of each, selected by
// the swap chain's current back-buffer index) and the pipeline-state cache.
//
// Internal to gfx_d3d12/: the record lives in the backend block after the
// graphics context header (zeroed before init) and is touched only on the
// render thread, except by init and the resize hook.
#pragma once

#include <atomic>

#include <d3d12.h>
#include <dxgi1_4.h>

#include "gfx/gfx_context.h"
#include "gfx_d3d_common/d3d_common.h"

enum : u32 {
  DX12_FRAMES = 2,
  DX12_UPLOAD_CAPACITY = 16777216,  // bytes of each frame's upload buffer
  DX12_DEFERRED_CAPACITY = 512,     // objects released per frame slot
  DX12_RTV_HEAP_SIZE = 2048,        // framebuffer h uses slots 8h .. 8h + 7; the back buffers 0 and 1
  DX12_DSV_HEAP_SIZE = 256,
  DX12_SRV_HEAP_SIZE = 4096,
  DX12_CBV_HEAP_SIZE = 4096,
  DX12_SAMPLER_CPU_HEAP_SIZE = 4096,
  DX12_FRAME_CBV_SRV_HEAP_SIZE = 131072,
  DX12_FRAME_SAMPLER_HEAP_SIZE = 2048,
  DX12_PSO_CAPACITY = 256,
  DX12_RASTERIZER_STATES = 32,
  DX12_COLOUR_TARGETS = 8,
};

struct dx12_buffer_t {
  ID3D12Resource* resource;
  u32 flags;      // GFX_BUFFER_*
  u32 size;       // as asked; constant buffers rounded up to 256
  u32 allocated;  // bytes of the resource (twice the size for a dynamic buffer)
  u64 gpu_address;
  u64 gpu_address_in_use;  // the current half of a dynamic buffer
  i32 half;
  u8* mapped;  // dynamic only
  i32 half_frame[2];  // the frame slot that last drew from each half
  u64 half_fence[2];  // that slot's fence value + 1 at the draw; 0 when free
};

struct dx12_shader_t {
  void* bytecode;  // heap copy
  u32 bytecode_size;
  u8 used_slots;
  gfx_cbuffer_layout_t slots[GFX_CBUFFER_SLOTS];
};

struct dx12_program_t {
  u16 vertex_shader;  // GFX_NONE after destroy
  u16 pixel_shader;
};

struct dx12_sampler_t {
  D3D12_SAMPLER_DESC desc;
  D3D12_CPU_DESCRIPTOR_HANDLE cpu;  // its slot in the CPU sampler heap; 0 when the sampler does not exist
};

struct dx12_texture_t {
  u16 width;
  u16 height;
  u32 format;
  u32 flags;
  u16 default_sampler;  // GFX_NONE when none
  ID3D12Resource* resource;
  // Updatable textures stage one copy per frame slot, `staging_stride` bytes
  // apart, so an update never rewrites what a frame in flight still copies
  // from; the staging of a texture made once from data has one part (stride 0).
  ID3D12Resource* staging;
  u8* staging_mapped;
  u64 staging_stride;
  D3D12_CPU_DESCRIPTOR_HANDLE srv;  // slot handle of the "SRV Heap"
  u32 state;                        // D3D12_RESOURCE_STATES after the last recorded transition
};

struct dx12_framebuffer_t {
  D3D12_CPU_DESCRIPTOR_HANDLE targets[DX12_COLOUR_TARGETS];
  D3D12_CPU_DESCRIPTOR_HANDLE depth_view;
  ID3D12Resource* depth;
  u32 count;
  u16 width;
  u16 height;
  u16 textures[DX12_COLOUR_TARGETS];
};

struct dx12_layout_t {
  gfx_vertex_layout_desc_t desc;
  D3D12_INPUT_ELEMENT_DESC elements[GFX_VERTEX_ELEMENT_CAPACITY];
  D3D12_INPUT_LAYOUT_DESC layout;
};

struct dx12_depth_t {
  D3D12_DEPTH_STENCIL_DESC desc;
  u8 reference;
};

struct dx12_upload_t {
  ID3D12Resource* buffer;
  u64 gpu_address;
  u8* mapped;
  u32 used;
  u32 capacity;
};

struct dx12_deferred_t {
  IUnknown* objects[DX12_DEFERRED_CAPACITY];
  u32 count;
};

// Pipeline states by a hash of their whole description. The descriptions are
// kept to be compared whole on a key match, so that two descriptions with one
// 32-bit key never share an object. The states made from a shader or layout
// are dropped when it is destroyed or made again (dx12_pso_cache_forget).
enum : u32 { DX12_PSO_FREED = 0xFFFFFFFFu };  // the key of a dropped entry: free when inserting

struct dx12_pso_cache_t {
  u32 count;  // object indices ever used
  u32 keys[DX12_PSO_CAPACITY];  // 0 empty; DX12_PSO_FREED dropped
  u32 indices[DX12_PSO_CAPACITY];
  ID3D12PipelineState* objects[DX12_PSO_CAPACITY];  // null where dropped
  D3D12_GRAPHICS_PIPELINE_STATE_DESC descs[DX12_PSO_CAPACITY];  // by object index
};

struct dx12_vb_view_t {
  u64 address;
  u32 size;
  u32 stride;
};

struct dx12_ib_view_t {
  u64 address;
  u32 size;
  u32 format;
};

// A test's request to read pixels back at the next end_frame.
struct dx12_read_back_t {
  u8* pixels;
  u16 framebuffer;
  i32 x, y, width, height;
};

struct dx12_state_t {
  dx12_buffer_t vertex_buffers[GFX_MAX_VERTEX_BUFFERS];
  dx12_buffer_t index_buffers[GFX_MAX_INDEX_BUFFERS];
  dx12_buffer_t constant_buffers[GFX_MAX_CONSTANT_BUFFERS];
  dx12_shader_t vertex_shaders[GFX_MAX_VERTEX_SHADERS];
  dx12_shader_t pixel_shaders[GFX_MAX_PIXEL_SHADERS];
  dx12_program_t programs[GFX_MAX_PROGRAMS];
  dx12_sampler_t samplers[GFX_MAX_SAMPLERS];
  dx12_texture_t textures[GFX_MAX_TEXTURES];
  dx12_framebuffer_t framebuffers[GFX_MAX_FRAMEBUFFERS];
  dx12_layout_t layouts[GFX_MAX_VERTEX_LAYOUTS];
  D3D12_BLEND_DESC blend_states[GFX_MAX_BLEND_STATES];
  dx12_depth_t depth_states[GFX_MAX_DEPTH_STATES];

  D3D12_RASTERIZER_DESC rasterizers[DX12_RASTERIZER_STATES];  // by key bits 0-4

  gfx_draw_t previous;  // the last draw submitted
  dx12_vb_view_t bound_vertex_buffer;
  dx12_ib_view_t bound_index_buffer;
  ID3D12PipelineState* pipeline;  // currently set

  HWND window;
  ID3D12Device* device;
  ID3D12Device1* device1;  // null where the runtime lacks it
  IDXGISwapChain3* swap_chain;
  ID3D12CommandQueue* queue;

  ID3D12DescriptorHeap* rtv_heap;
  ID3D12DescriptorHeap* dsv_heap;
  ID3D12DescriptorHeap* srv_heap;
  ID3D12DescriptorHeap* cbv_heap;
  ID3D12DescriptorHeap* sampler_cpu_heap;
  ID3D12DescriptorHeap* frame_cbv_srv_heaps[DX12_FRAMES];
  ID3D12DescriptorHeap* frame_sampler_heaps[DX12_FRAMES];

  ID3D12Resource* back_buffers[DX12_FRAMES];
  ID3D12Resource* back_buffer_depth;

  ID3D12CommandAllocator* allocators[DX12_FRAMES];
  ID3D12GraphicsCommandList* list;

  ID3D12Fence* fence;
  HANDLE fence_event;
  u64 fence_values[DX12_FRAMES];

  i32 frame;  // the swap chain's current back-buffer index

  u32 rtv_increment, dsv_increment, cbv_srv_increment, sampler_increment;

  dx12_upload_t uploads[DX12_FRAMES];
  dx12_deferred_t deferred[DX12_FRAMES];

  u32 feature_level;
  ID3D12RootSignature* root_signature;

  u32 width, height;
  std::atomic<u32> requested_width, requested_height;

  dx12_pso_cache_t pso_cache;

  dx12_read_back_t read_back;
};

extern dx12_state_t* s_gfx_dx12;

// The CPU handle of slot `index` of a heap whose descriptors are `increment` apart.
static inline D3D12_CPU_DESCRIPTOR_HANDLE dx12_cpu_slot(ID3D12DescriptorHeap* heap, u32 index, u32 increment) {
  D3D12_CPU_DESCRIPTOR_HANDLE h = heap->GetCPUDescriptorHandleForHeapStart();
  h.ptr += (SIZE_T)index * increment;
  return h;
}

// The description of a buffer resource of `size` bytes.
static inline D3D12_RESOURCE_DESC dx12_buffer_desc(u64 size) {
  D3D12_RESOURCE_DESC d = {};
  d.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
  d.Width = size;
  d.Height = 1;
  d.DepthOrArraySize = 1;
  d.MipLevels = 1;
  d.Format = DXGI_FORMAT_UNKNOWN;
  d.SampleDesc.Count = 1;
  d.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
  return d;
}

// ---- shared between the backend's files -------------------------------------------------

// Copies `size` bytes into a buffer resource at `offset` through the frame's
// upload buffer, with the transitions around the copy: 0, or -1 when the
// frame's upload buffer is full (nothing copied). Null data: 0, nothing done.
i32 dx12_upload_buffer_region(ID3D12Resource* destination, const void* data, u32 size, u32 offset, u32 before,
                              u32 after);

// Queues an object for release once its frame slot comes round again.
void dx12_defer_release(IUnknown* object);

// Records a transition of a whole resource.
void dx12_transition(ID3D12Resource* resource, u32 before, u32 after);

// Moves a texture to `state` when it is in another one.
void dx12_texture_to_state(dx12_texture_t* texture, u32 state);

// Creates a committed resource: fatal on failure with `failure` as the message.
ID3D12Resource* dx12_create_resource(D3D12_HEAP_TYPE heap, const D3D12_RESOURCE_DESC* desc, u32 state,
                                     const D3D12_CLEAR_VALUE* clear, const char* failure);

// Drops, through the deferred-release list, every cached pipeline state made
// from the shader bytecode or layout elements at `pointer`.
void dx12_pso_cache_forget(const void* pointer);

// Gives a resource a debug name formatted like printf.
void dx12_set_name(ID3D12Object* object, const char* format, ...);

// The 40-slot operations implemented in d3d12_resources.cpp and d3d12_draw.cpp.
void dx12_create_vertex_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size);
void dx12_create_index_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size);
void dx12_create_constant_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size);
void dx12_create_vertex_layout(u16 handle, const gfx_vertex_layout_desc_t* desc, u16 vertex_shader);
void dx12_create_vertex_shader(u16 handle, const void* data, u32 data_size);
void dx12_create_pixel_shader(u16 handle, const void* data, u32 data_size);
void dx12_create_program(u16 handle, u16 vertex_shader, u16 pixel_shader);
void dx12_create_sampler(u16 handle, u32 desc);
void dx12_update_sampler(u16 handle, u32 desc);
void dx12_create_texture(u16 handle, u32 width, u32 height, u32 format, u32 flags, u16 default_sampler,
                         const void* data, u32 data_size);
void dx12_create_framebuffer(u16 handle, const u16* textures, u32 count);
void dx12_create_blend_state(u16 handle, u32 desc);  // also the update
void dx12_create_depth_state(u16 handle, u64 desc);  // also the update
void dx12_update_vertex_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size);
void dx12_update_index_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size);
void dx12_update_constant_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size);
void dx12_update_texture(u16 handle, i32 x, i32 y, i32 width, i32 height, const void* data, u32 data_size);
void dx12_set_texture_sampler(u16 texture, u16 sampler);
void dx12_clear_framebuffer(u16 handle, u32 flags, u32 colour, f32 depth, u8 stencil);
void dx12_destroy_vertex_buffer(u16 handle);
void dx12_destroy_index_buffer(u16 handle);
void dx12_destroy_constant_buffer(u16 handle);
void dx12_destroy_vertex_layout(u16 handle);
void dx12_destroy_vertex_shader(u16 handle);
void dx12_destroy_pixel_shader(u16 handle);
void dx12_destroy_program(u16 handle);
void dx12_destroy_sampler(u16 handle);
void dx12_destroy_texture(u16 handle);
void dx12_destroy_framebuffer(u16 handle);
void dx12_destroy_blend_state(u16 handle);
void dx12_destroy_depth_state(u16 handle);
void dx12_submit_draws(const gfx_draw_t* draws, i32 count);
