// The Direct3D 12 backend's device, swap chain, heaps, upload buffers, root
// signature, frame pacing, deferred release, resize hook, read-back and
// operation table.
#include "gfx_d3d12/d3d12_backend.h"

#include <stdarg.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "gfx_d3d12/d3d12_sizes.h"
#include "gfx_d3d12/d3d12_state.h"
#include "gfx_d3d_common/d3d_common.h"
#include "platform/platform.h"
#include "platform/platform_msg.h"

// Sets up a Direct3D 12 device on a window and runs its frames. Init builds the device, swap
// chain, heaps, allocators, fence and upload buffers in the shared state block, and the operation
// table at the end hands the entry points to the front end. begin_frame waits for the fence value
// of the slot it is about to reuse, then recycles that slot's upload space, deferred objects and
// allocator. end_frame closes and submits the list, signals the slot's value and presents. The
// window hook only notes a new size, which the next begin_frame applies while the list is closed.
dx12_state_t* s_gfx_dx12 = nullptr;

// The outcome of the last init, kept outside the context so that it stays
// readable after gfx_shutdown has freed it.
static i32 s_dx12_init_result = -1;
// Some failures bring no HRESULT of their own, such as finding no hardware adapter or failing to
// make the event. The init result, not this value, therefore tells whether a device exists.
static HRESULT s_dx12_device_result = S_OK;

// ---- helpers --------------------------------------------------------------------------

void dx12_set_name(ID3D12Object* object, const char* format, ...) {
  // The formatted text is cut at 127 characters, then widened byte by byte. The cast through u8
  // keeps bytes above 127 from being sign-extended, and the loop bound leaves room for the
  // terminating zero.
  if (!object) return;
  char text[128];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  wchar_t wide[128];
  u32 i = 0;
  for (; text[i] && i + 1 < 128; ++i) wide[i] = (wchar_t)(u8)text[i];
  wide[i] = 0;
  object->SetName(wide);
}

// `state` is the initial resource state and has to suit the heap: upload heaps require
// GENERIC_READ and read-back heaps COPY_DEST. `failure` picks the error policy: with a text the
// failure is fatal, with null the caller gets a null pointer and must handle it.
ID3D12Resource* dx12_create_resource(D3D12_HEAP_TYPE heap, const D3D12_RESOURCE_DESC* desc, u32 state,
                                     const D3D12_CLEAR_VALUE* clear, const char* failure) {
  D3D12_HEAP_PROPERTIES props = {};
  props.Type = heap;
  ID3D12Resource* resource = nullptr;
  if (FAILED(s_gfx_dx12->device->CreateCommittedResource(&props, D3D12_HEAP_FLAG_NONE, desc,
                                                         (D3D12_RESOURCE_STATES)state, clear,
                                                         __uuidof(ID3D12Resource), (void**)&resource))) {
    if (failure) LOG_FATAL(g_log_dx12, "%s", failure);
    return nullptr;
  }
  return resource;
}

// Records the barrier in the open command list, so it takes effect in recording order and not at
// the time of the call. Equal states return early because Direct3D 12 rejects a transition whose
// before and after states match.
void dx12_transition(ID3D12Resource* resource, u32 before, u32 after) {
  if (!resource || before == after) return;
  D3D12_RESOURCE_BARRIER barrier = {};
  barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
  barrier.Transition.pResource = resource;
  barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
  barrier.Transition.StateBefore = (D3D12_RESOURCE_STATES)before;
  barrier.Transition.StateAfter = (D3D12_RESOURCE_STATES)after;
  s_gfx_dx12->list->ResourceBarrier(1, &barrier);
}

// texture->state is the state the texture will have once the commands recorded so far have run. A
// barrier recorded elsewhere must restore that state, as the read-back does, or update the field;
// otherwise the next transition names a wrong before state.
void dx12_texture_to_state(dx12_texture_t* texture, u32 state) {
  if (!texture->resource || texture->state == state) return;
  dx12_transition(texture->resource, texture->state, state);
  texture->state = state;
}

// The list of a frame slot holds what that slot's frame gave up; it is
// released when the slot's fence has been reached. A full list stops the
// program: releasing earlier would free objects the GPU may still read.
void dx12_defer_release(IUnknown* object) {
  // The list takes over the caller's reference, so the caller must not release the object
  // afterwards.
  if (!object) return;
  dx12_deferred_t* list = &s_gfx_dx12->deferred[s_gfx_dx12->frame];
  if (list->count >= DX12_DEFERRED_CAPACITY) LOG_FATAL(g_log_dx12, "Too many objects released in one frame!");
  list->objects[list->count++] = object;
}

// The caller must already know that the GPU has reached the slot's fence value: begin_frame waits
// for that one slot, shutdown for the whole queue.
static void dx12_release_deferred(u32 frame) {
  dx12_deferred_t* list = &s_gfx_dx12->deferred[frame];
  for (u32 i = 0; i < list->count; ++i) list->objects[i]->Release();
  list->count = 0;
}

// ---- uploads --------------------------------------------------------------------------

i32 dx12_upload_buffer_region(ID3D12Resource* destination, const void* data, u32 size, u32 offset, u32 before,
                              u32 after) {
  // Null data counts as success and records nothing, not even the barriers. A result of -1 means
  // that the slot's upload buffer has no room left for this frame, and nothing was recorded then
  // either.
  if (!data) return 0;
  dx12_upload_t* up = &s_gfx_dx12->uploads[s_gfx_dx12->frame];
  i64 start = dx12_upload_place(up->used, size, up->capacity);
  if (start < 0) return -1;
  // The bytes must stay untouched until the GPU has run the copy, so `used` only grows during a
  // frame and begin_frame resets it after the fence wait. With start 256 and size 100, `used`
  // becomes 356 and the next placement works from there.
  memcpy(up->mapped + start, data, size);
  up->used = (u32)start + size;
  const u32 copy = D3D12_RESOURCE_STATE_COPY_DEST;
  if (before != copy) dx12_transition(destination, before, copy);
  s_gfx_dx12->list->CopyBufferRegion(destination, offset, up->buffer, start, size);
  if (after != copy) dx12_transition(destination, copy, after);
  return 0;
}

// One buffer per frame slot lets the CPU fill one while the GPU still reads another. Each stays
// mapped until shutdown, so uploads are plain memcpy calls.
static void dx12_create_upload_buffers() {
  for (u32 f = 0; f < DX12_FRAMES; ++f) {
    dx12_upload_t* up = &s_gfx_dx12->uploads[f];
    D3D12_RESOURCE_DESC desc = dx12_buffer_desc(DX12_UPLOAD_CAPACITY);
    up->buffer = dx12_create_resource(D3D12_HEAP_TYPE_UPLOAD, &desc, D3D12_RESOURCE_STATE_GENERIC_READ, nullptr,
                                      "s_gfx_dx12->device->CreateCommittedResource() failed!");
    dx12_set_name(up->buffer, "Upload Buffer %d", f);
    // The empty range tells the driver that the CPU will not read through this mapping.
    D3D12_RANGE none = {0, 0};
    if (FAILED(up->buffer->Map(0, &none, (void**)&up->mapped))) LOG_FATAL(g_log_dx12, "buffer->Map() failed!");
    up->gpu_address = up->buffer->GetGPUVirtualAddress();
    up->used = 0;
    up->capacity = DX12_UPLOAD_CAPACITY;
  }
}

// ---- back buffers ---------------------------------------------------------------------

// The back buffers' render-target views, the depth buffer, the size and
// framebuffer 0's record.
static i32 dx12_create_back_buffers() {
  // Runs at init and again after each resize, and expects the previous back buffers and depth
  // buffer to have been released. The render-target views go into the first DX12_FRAMES slots of
  // the RTV heap and the depth view into slot 0 of the DSV heap, overwriting the old descriptors.
  dx12_state_t* st = s_gfx_dx12;
  for (u32 i = 0; i < DX12_FRAMES; ++i) {
    if (FAILED(st->swap_chain->GetBuffer(i, __uuidof(ID3D12Resource), (void**)&st->back_buffers[i]))) return -1;
    dx12_set_name(st->back_buffers[i], "Back Buffer %d", i);
    st->device->CreateRenderTargetView(st->back_buffers[i], nullptr, dx12_cpu_slot(st->rtv_heap, i, st->rtv_increment));
  }
  D3D12_RESOURCE_DESC bb = st->back_buffers[0]->GetDesc();
  st->width = (u32)bb.Width;
  st->height = bb.Height;
  // Taking the real size as the requested one stops begin_frame from resizing again every frame.
  // This matters when the swap chain kept its old size because the resize was unsupported.
  st->requested_width = st->width;
  st->requested_height = st->height;

  D3D12_RESOURCE_DESC desc = {};
  desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
  desc.Width = st->width;
  desc.Height = st->height;
  desc.DepthOrArraySize = 1;
  desc.MipLevels = 1;
  desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  desc.SampleDesc.Count = 1;
  desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;
  // The optimised clear value: clearing to depth 1.0 and stencil 0 can take the fast path, while
  // other values still work but may be slower.
  D3D12_CLEAR_VALUE clear = {};
  clear.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  clear.DepthStencil = {1.0f, 0};
  st->back_buffer_depth =
      dx12_create_resource(D3D12_HEAP_TYPE_DEFAULT, &desc, D3D12_RESOURCE_STATE_DEPTH_WRITE, &clear, nullptr);
  if (!st->back_buffer_depth) return -1;
  dx12_set_name(st->back_buffer_depth, "Back Buffer Depth Stencil");
  D3D12_DEPTH_STENCIL_VIEW_DESC dsv = {};
  dsv.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2D;
  st->device->CreateDepthStencilView(st->back_buffer_depth, &dsv, dx12_cpu_slot(st->dsv_heap, 0, st->dsv_increment));

  // The current index can change when buffers are recreated, so the frame slot is read again
  // before framebuffer 0 is pointed at its view.
  st->frame = (i32)st->swap_chain->GetCurrentBackBufferIndex();
  dx12_framebuffer_t* fb = &st->framebuffers[0];
  fb->count = 1;
  fb->targets[0] = dx12_cpu_slot(st->rtv_heap, (u32)st->frame, st->rtv_increment);
  fb->depth_view = dx12_cpu_slot(st->dsv_heap, 0, st->dsv_increment);
  fb->width = (u16)st->width;
  fb->height = (u16)st->height;
  // The back buffer is no front-end texture, so no texture handle is recorded; the read-back
  // treats framebuffer 0 separately for the same reason.
  for (u16& t : fb->textures) t = GFX_NONE;
  gfx_set_back_buffer_size(st->width, st->height);
  return 0;
}

// Main thread, inside the message pump: keeps the client size the window
// reports (0 counts as 1) for the next begin_frame.
static void dx12_resize_hook(u32 kind, void* data, void* user) {
  (void)user;
  const platform_msg_t* msg = (const platform_msg_t*)data;
  if (kind != PLATFORM_HOOK_MESSAGE || !msg || msg->message != PLATFORM_WM_SIZE) return;
  // The low word is the width and the high word the height: 0x02D00500 gives 0x500 = 1280 by 0x2D0
  // = 720. A minimised window reports 0 by 0, which becomes 1 by 1 below.
  u32 width = (u32)msg->lparam & 0xFFFF, height = ((u32)msg->lparam >> 16) & 0xFFFF;
  s_gfx_dx12->requested_width = width ? width : 1;
  s_gfx_dx12->requested_height = height ? height : 1;
}

// ---- device ---------------------------------------------------------------------------

// The first adapter whose description reads, that is not a software adapter
// and that makes a feature level 11_1 device; null when none does.
static IDXGIAdapter1* dx12_choose_adapter(IDXGIFactory4* factory) {
  // The returned adapter carries a reference that the caller must release; rejected ones are
  // released inside the loop.
  for (UINT i = 0;; ++i) {
    IDXGIAdapter1* adapter = nullptr;
    if (factory->EnumAdapters1(i, &adapter) == DXGI_ERROR_NOT_FOUND) return nullptr;
    DXGI_ADAPTER_DESC1 desc = {};
    bool fits = SUCCEEDED(adapter->GetDesc1(&desc)) && !(desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE);
    if (fits) {
      // A null output pointer makes this a mere test that creates no device. Success is then
      // reported as S_FALSE, which SUCCEEDED accepts and which dx12_create_device replaces with
      // S_OK at its end.
      s_dx12_device_result = D3D12CreateDevice(adapter, D3D_FEATURE_LEVEL_11_1, __uuidof(ID3D12Device), nullptr);
      if (SUCCEEDED(s_dx12_device_result)) return adapter;
    }
    adapter->Release();
  }
}

// Stores a failing HRESULT itself, since the callers only pass a bool on. `number` fills the %d of
// the per-frame names and is ignored by formats without one.
static bool dx12_create_heap(ID3D12DescriptorHeap** heap, D3D12_DESCRIPTOR_HEAP_TYPE type, u32 count, bool visible,
                             const char* format, i32 number) {
  D3D12_DESCRIPTOR_HEAP_DESC desc = {};
  desc.Type = type;
  desc.NumDescriptors = count;
  desc.Flags = visible ? D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE : D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
  HRESULT hr = s_gfx_dx12->device->CreateDescriptorHeap(&desc, __uuidof(ID3D12DescriptorHeap), (void**)heap);
  if (FAILED(hr)) {
    s_dx12_device_result = hr;
    return false;
  }
  dx12_set_name(*heap, format, number);
  return true;
}

static bool dx12_create_heaps() {
  dx12_state_t* st = s_gfx_dx12;
  const auto RTV = D3D12_DESCRIPTOR_HEAP_TYPE_RTV, DSV = D3D12_DESCRIPTOR_HEAP_TYPE_DSV;
  const auto CBV = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, SAMPLER = D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER;
  // These heaps are not shader-visible: the CPU writes descriptors there, and shaders cannot read
  // them. The chain stops at the first failure and leaves the remaining heap pointers as they
  // were.
  bool ok = dx12_create_heap(&st->rtv_heap, RTV, DX12_RTV_HEAP_SIZE, false, "RTV Heap", 0) &&
            dx12_create_heap(&st->dsv_heap, DSV, DX12_DSV_HEAP_SIZE, false, "DSV Heap", 0) &&
            dx12_create_heap(&st->srv_heap, CBV, DX12_SRV_HEAP_SIZE, false, "SRV Heap", 0) &&
            dx12_create_heap(&st->cbv_heap, CBV, DX12_CBV_HEAP_SIZE, false, "CBV Heap", 0) &&
            dx12_create_heap(&st->sampler_cpu_heap, SAMPLER, DX12_SAMPLER_CPU_HEAP_SIZE, false, "Sampler CPU Heap", 0);
  // Shaders read descriptors only from shader-visible heaps, and the GPU does so while the list
  // runs. Hence each frame slot has its own pair.
  for (u32 f = 0; ok && f < DX12_FRAMES; ++f) {
    ok = dx12_create_heap(&st->frame_cbv_srv_heaps[f], CBV, DX12_FRAME_CBV_SRV_HEAP_SIZE, true,
                          "CBV/SRV/UAV Heap %d", (i32)f) &&
         dx12_create_heap(&st->frame_sampler_heaps[f], SAMPLER, DX12_FRAME_SAMPLER_HEAP_SIZE, true, "Sampler Heap %d",
                          (i32)f);
  }
  if (!ok) return false;
  // The distance between descriptors depends on the device and heap type, so it is queried and
  // kept for every slot calculation.
  st->rtv_increment = st->device->GetDescriptorHandleIncrementSize(RTV);
  st->dsv_increment = st->device->GetDescriptorHandleIncrementSize(DSV);
  st->cbv_srv_increment = st->device->GetDescriptorHandleIncrementSize(CBV);
  st->sampler_increment = st->device->GetDescriptorHandleIncrementSize(SAMPLER);
  return true;
}

// Ten descriptor tables for every stage: b0-b7, t0-t7, then s0 to s7 one each.
static HRESULT dx12_create_root_signature() {
  // Root parameter 0 is the constant-buffer table, 1 the texture table and 2 + i the sampler s<i>,
  // so s3 is parameter 5. Code that binds tables must use these indexes. Samplers cannot share a
  // table with the other kinds, and a table for each lets them be set one at a time.
  D3D12_DESCRIPTOR_RANGE ranges[10] = {};
  ranges[0] = {D3D12_DESCRIPTOR_RANGE_TYPE_CBV, 8, 0, 0, 0};
  ranges[1] = {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 8, 0, 0, 0};
  for (u32 i = 0; i < 8; ++i) ranges[2 + i] = {D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER, 1, i, 0, 0};
  D3D12_ROOT_PARAMETER params[10] = {};
  for (u32 i = 0; i < 10; ++i) {
    params[i].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    // The parameters point into `ranges`, so that array must live until the description has been
    // serialised.
    params[i].DescriptorTable = {1, &ranges[i]};
    params[i].ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
  }
  D3D12_ROOT_SIGNATURE_DESC desc = {};
  desc.NumParameters = 10;
  desc.pParameters = params;
  desc.Flags = D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT |
               D3D12_ROOT_SIGNATURE_FLAG_DENY_HULL_SHADER_ROOT_ACCESS |
               D3D12_ROOT_SIGNATURE_FLAG_DENY_DOMAIN_SHADER_ROOT_ACCESS |
               D3D12_ROOT_SIGNATURE_FLAG_DENY_GEOMETRY_SHADER_ROOT_ACCESS;
  ID3DBlob* blob = nullptr;
  ID3DBlob* errors = nullptr;
  HRESULT hr = D3D12SerializeRootSignature(&desc, D3D_ROOT_SIGNATURE_VERSION_1, &blob, &errors);
  d3d_release(errors);
  if (SUCCEEDED(hr)) {
    hr = s_gfx_dx12->device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(),
                                                 __uuidof(ID3D12RootSignature),
                                                 (void**)&s_gfx_dx12->root_signature);
  }
  d3d_release(blob);
  return hr;
}

// Key bits 0-4: fill (bit 1), cull (bits 2-3; 3 leaves the description
// empty), front face (bit 4). The scissor bit does not enter: the scissor
// rectangle always applies.
static void dx12_build_rasterizer_states() {
  // Example: key 10 is binary 01010, so bit 1 gives solid fill, bits 2-3 give 2 = cull back, and
  // bit 4 leaves clockwise triangles as the front.
  static const D3D12_CULL_MODE CULL[3] = {D3D12_CULL_MODE_NONE, D3D12_CULL_MODE_FRONT, D3D12_CULL_MODE_BACK};
  for (u32 v = 0; v < DX12_RASTERIZER_STATES; ++v) {
    D3D12_RASTERIZER_DESC* d = &s_gfx_dx12->rasterizers[v];
    *d = {};
    u32 cull = (v >> 2) & 3;
    // CULL has three entries, so code 3 must leave before the lookup. Keys 12-15 and 28-31 thus
    // keep an all-zero description.
    if (cull == 3) continue;
    d->FillMode = (v >> 1) & 1 ? D3D12_FILL_MODE_SOLID : D3D12_FILL_MODE_WIREFRAME;
    d->CullMode = CULL[cull];
    d->FrontCounterClockwise = (v >> 4) & 1;
    d->DepthClipEnable = TRUE;
  }
}

// Every object init made, released when init fails part-way.
static void dx12_release_device() {
  // Shutdown ends with this call too. It may meet a half-built state and relies on members that
  // were never created being null. The GPU must be idle: shutdown waits beforehand, and a failed
  // init has submitted no work.
  dx12_state_t* st = s_gfx_dx12;
  d3d_release(st->root_signature);
  for (dx12_upload_t& up : st->uploads) d3d_release(up.buffer);
  if (st->fence_event) CloseHandle(st->fence_event);
  st->fence_event = nullptr;
  d3d_release(st->fence);
  d3d_release(st->list);
  for (ID3D12CommandAllocator*& a : st->allocators) d3d_release(a);
  d3d_release(st->back_buffer_depth);
  for (ID3D12Resource*& b : st->back_buffers) d3d_release(b);
  for (ID3D12DescriptorHeap*& h : st->frame_sampler_heaps) d3d_release(h);
  for (ID3D12DescriptorHeap*& h : st->frame_cbv_srv_heaps) d3d_release(h);
  d3d_release(st->sampler_cpu_heap);
  d3d_release(st->cbv_heap);
  d3d_release(st->srv_heap);
  d3d_release(st->dsv_heap);
  d3d_release(st->rtv_heap);
  d3d_release(st->swap_chain);
  d3d_release(st->queue);
  d3d_release(st->device1);
  d3d_release(st->device);
}

// Each failing step breaks out of the single-pass loop to the common releases at the bottom. What
// has been stored in the state by then is left for dx12_release_device, which dx12_init calls on
// -1.
static i32 dx12_create_device() {
  dx12_state_t* st = s_gfx_dx12;
  IDXGIFactory4* factory = nullptr;
  IDXGIAdapter1* adapter = nullptr;
  IDXGISwapChain1* swap_chain = nullptr;
  i32 result = -1;
  // Passes success through and keeps the HRESULT of a failure for dx12_backend_device_result.
  auto step = [&](HRESULT hr) {
    if (FAILED(hr)) s_dx12_device_result = hr;
    return SUCCEEDED(hr);
  };
  do {
    if (!step(CreateDXGIFactory1(__uuidof(IDXGIFactory4), (void**)&factory))) break;
    factory->MakeWindowAssociation(st->window, DXGI_MWA_NO_ALT_ENTER);
    adapter = dx12_choose_adapter(factory);
    if (!adapter) break;
    if (!step(D3D12CreateDevice(adapter, D3D_FEATURE_LEVEL_11_1, __uuidof(ID3D12Device), (void**)&st->device))) break;
    // Nothing here needs the newer interface, which Wine's vkd3d does not offer.
    if (FAILED(st->device->QueryInterface(__uuidof(ID3D12Device1), (void**)&st->device1))) st->device1 = nullptr;

    D3D12_COMMAND_QUEUE_DESC queue = {};
    queue.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
    if (!step(st->device->CreateCommandQueue(&queue, __uuidof(ID3D12CommandQueue), (void**)&st->queue))) break;

    // The client size, not 0 x 0 ("from the window"), which Wine takes literally.
    u64 client = platform_client_size();
    // The client size comes packed, width in the low 32 bits and height in the high 32. A zero
    // side is raised to 1.
    DXGI_SWAP_CHAIN_DESC1 sd = {};
    sd.Width = (u32)client ? (u32)client : 1;
    sd.Height = (u32)(client >> 32) ? (u32)(client >> 32) : 1;
    sd.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    sd.SampleDesc.Count = 1;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.BufferCount = DX12_FRAMES;
    sd.Scaling = DXGI_SCALING_STRETCH;
    // The flip model needs at least two buffers and a sample count of 1, so DX12_FRAMES and
    // SampleDesc cannot drop below or depart from that.
    sd.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    sd.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
    // In Direct3D 12 the swap chain is created on the command queue, not on the device, so the
    // queue has to exist first.
    if (!step(factory->CreateSwapChainForHwnd(st->queue, st->window, &sd, nullptr, nullptr, &swap_chain))) break;
    // Version 3 of the interface provides GetCurrentBackBufferIndex, which selects the frame slot.
    // The state holds its own reference, and the local one is released below.
    if (!step(swap_chain->QueryInterface(__uuidof(IDXGISwapChain3), (void**)&st->swap_chain))) break;

    if (!dx12_create_heaps()) break;
    // Framebuffer handle 0 is reserved before dx12_create_back_buffers fills its record; the real
    // size is reported from there.
    if (gfx_backend_alloc_back_buffer(0, 0) != 0) break;
    if (dx12_create_back_buffers() < 0) break;

    bool made = true;
    for (u32 f = 0; made && f < DX12_FRAMES; ++f) {
      made = step(st->device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator),
                                                     (void**)&st->allocators[f]));
    }
    if (!made) break;
    // st->frame was set by dx12_create_back_buffers, so this step must come after it.
    if (!step(st->device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, st->allocators[st->frame], nullptr,
                                            __uuidof(ID3D12GraphicsCommandList), (void**)&st->list))) {
      break;
    }
    // A new list starts out open, but begin_frame resets it, and Reset demands a closed list.
    st->list->Close();

    if (!step(st->device->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence), (void**)&st->fence))) break;
    // The fence also starts at 0, so the first wait on each slot returns at once.
    st->fence_values[0] = st->fence_values[1] = 0;
    // An auto-reset event, initially unsignalled: each completed wait rearms it for the next.
    st->fence_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!st->fence_event) break;

    dx12_create_upload_buffers();
    if (!step(dx12_create_root_signature())) break;

    st->feature_level = D3D_FEATURE_LEVEL_11_1;
    // The hook is added only after the last step that can fail, so a failed init leaves no hook
    // behind to write into the state.
    platform_add_message_hook(dx12_resize_hook, nullptr);
    s_dx12_device_result = S_OK;
    result = 0;
  } while (false);
  d3d_release(swap_chain);
  d3d_release(adapter);
  d3d_release(factory);
  return result;
}

static i32 dx12_init() {
  // The helpers reach the state through this pointer, so it is set before any of them runs.
  s_gfx_dx12 = (dx12_state_t*)gfx_backend_state();
  dx12_state_t* st = s_gfx_dx12;
  st->window = (HWND)(uintptr_t)platform_query(PLATFORM_QUERY_WINDOW);
  s_dx12_device_result = S_OK;
  if (dx12_create_device() < 0) {
    dx12_release_device();
    return -1;
  }
  st->pso_cache.count = 0;
  memset(st->pso_cache.keys, 0, sizeof st->pso_cache.keys);
  dx12_build_rasterizer_states();
  st->previous = {};
  gfx_binding_set(&st->previous.bindings, GFX_BIND_TEXTURE, 0, GFX_NONE);
  return 0;
}

// Without a device the context gets the table that does nothing, and
// framebuffer 0 still stands for the (missing) back buffer, so the handles
// the front end gives out keep their meaning.
static void dx12_init_slot() {
  // Swapping the table keeps later front-end calls away from the functions here, which use the
  // device without checking it. Init may fail before or after framebuffer 0 was reserved, hence
  // the test that avoids reserving it twice.
  i32 result = dx12_init();
  s_dx12_init_result = result;
  if (result < 0) {
    s_gfx->backend = d3d_backend_without_device;
    if (!handle_pool_is_live(&s_gfx->pools[GFX_KIND_FRAMEBUFFER], 0)) gfx_backend_alloc_back_buffer(0, 0);
  }
}

static void dx12_nothing() {}


// ---- frames ---------------------------------------------------------------------------

static void dx12_wait_for(u64 value) {
  // Blocks the calling thread until the fence reaches `value`. The value must have been signalled
  // on the queue already, or be certain to be; otherwise the wait never ends.
  dx12_state_t* st = s_gfx_dx12;
  if (st->fence->GetCompletedValue() >= value) return;
  if (FAILED(st->fence->SetEventOnCompletion(value, st->fence_event))) {
    LOG_FATAL(g_log_dx12, "SetEventOnCompletion() failed!");
  }
  WaitForSingleObject(st->fence_event, INFINITE);
}

// The next fence value: above every value either slot has signalled, so one
// slot's value is never reached by the other slot's signal.
static u64 dx12_next_fence_value() {
  // From 0 and 0, the first frame on slot 0 gets 1 and the next on slot 1 gets 2. When slot 0
  // returns, it waits for 1 and then gets 3.
  dx12_state_t* st = s_gfx_dx12;
  u64 highest = st->fence_values[0] > st->fence_values[1] ? st->fence_values[0] : st->fence_values[1];
  return highest + 1;
}

// Waits until the GPU has finished with the back buffers, then resizes them.
static void dx12_resize() {
  dx12_state_t* st = s_gfx_dx12;
  // begin_frame has just given this slot a value above all earlier ones. The single queue works in
  // order, so reaching that value means the work of every slot is done.
  u64 value = st->fence_values[st->frame];
  if (FAILED(st->queue->Signal(st->fence, value))) LOG_FATAL(g_log_dx12, "Signal() failed!");
  dx12_wait_for(value);
  value = dx12_next_fence_value();
  // ResizeBuffers fails while references to the old back buffers remain, so they are dropped
  // first.
  for (ID3D12Resource*& b : st->back_buffers) d3d_release(b);
  d3d_release(st->back_buffer_depth);
  // The value just signalled is used up, so both slots move on to the next one: if it was 5, both
  // now hold 6. The coming end_frame signals 6 whichever slot is current after the resize.
  st->fence_values[0] = st->fence_values[1] = value;
  HRESULT hr = st->swap_chain->ResizeBuffers(DX12_FRAMES, st->requested_width, st->requested_height,
                                             DXGI_FORMAT_R8G8B8A8_UNORM, 0);
  // An unsupported resize leaves the old buffers in place; they are fetched again, and the
  // requested size falls back to theirs.
  if (SUCCEEDED(hr) || hr == DXGI_ERROR_UNSUPPORTED) dx12_create_back_buffers();
}

static void dx12_begin_frame() {
  dx12_state_t* st = s_gfx_dx12;
  st->frame = (i32)st->swap_chain->GetCurrentBackBufferIndex();
  // Everything below that reuses this slot's memory or objects depends on this wait. The new fence
  // value may only be stored after it, because storing it overwrites the value being waited for.
  dx12_wait_for(st->fence_values[st->frame]);
  st->fence_values[st->frame] = dx12_next_fence_value();
  st->uploads[st->frame].used = 0;
  st->framebuffers[0].targets[0] = dx12_cpu_slot(st->rtv_heap, (u32)st->frame, st->rtv_increment);
  dx12_release_deferred((u32)st->frame);
  // The resize comes before the allocator is chosen, because it can change st->frame, and while
  // the list is closed, so no open recording refers to the old buffers.
  if ((st->requested_width != st->width || st->requested_height != st->height) && st->swap_chain) dx12_resize();

  ID3D12CommandAllocator* allocator = st->allocators[st->frame];
  // An allocator may be reset only when the GPU has finished the lists recorded from it, which the
  // wait above ensures.
  if (FAILED(allocator->Reset()) || FAILED(st->list->Reset(allocator, st->pipeline))) {
    LOG_FATAL(g_log_dx12, "Reset() failed!");
  }
  if (st->back_buffers[st->frame]) {
    dx12_transition(st->back_buffers[st->frame], D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);
  }
}

// ---- shutdown -----------------------------------------------------------------------

// Waits for the GPU, then releases every object: those queued for release,
// the resources behind every handle, the pipeline states and the device's
// own objects. The window hook goes first, since the state it writes is freed
// with the graphics context.
static void dx12_shutdown() {
  dx12_state_t* st = s_gfx_dx12;
  platform_remove_message_hook(dx12_resize_hook);
  // A fresh value above both slots' values, signalled after all submitted work, makes the wait
  // cover the whole queue.
  u64 value = dx12_next_fence_value();
  if (SUCCEEDED(st->queue->Signal(st->fence, value))) dx12_wait_for(value);
  for (u32 f = 0; f < DX12_FRAMES; ++f) dx12_release_deferred(f);
  // One bound covers the three arrays, and the next loop does likewise for both shader arrays, so
  // those limits have to stay equal.
  for (dx12_buffer_t* records : {st->vertex_buffers, st->index_buffers, st->constant_buffers}) {
    for (u32 i = 0; i < GFX_MAX_VERTEX_BUFFERS; ++i) d3d_release(records[i].resource);
  }
  for (dx12_shader_t* records : {st->vertex_shaders, st->pixel_shaders}) {
    // A shader record holds just a heap copy of its bytecode; there is no Direct3D 12 object to
    // release.
    for (u32 i = 0; i < GFX_MAX_VERTEX_SHADERS; ++i) free(records[i].bytecode);
  }
  for (dx12_texture_t& t : st->textures) {
    d3d_release(t.staging);
    d3d_release(t.resource);
  }
  // Framebuffer 0 receives only a depth view in its record; its depth buffer is
  // st->back_buffer_depth, which dx12_release_device releases.
  for (dx12_framebuffer_t& fb : st->framebuffers) d3d_release(fb.depth);
  for (u32 i = 0; i < st->pso_cache.count; ++i) d3d_release(st->pso_cache.objects[i]);
  for (dx12_upload_t& up : st->uploads) {
    if (up.buffer) up.buffer->Unmap(0, nullptr);
  }
  dx12_release_device();
  // The state block belongs to the graphics context, so the pointer is only cleared here, not
  // freed.
  s_gfx_dx12 = nullptr;
}

// ---- read-back ------------------------------------------------------------------------

// Records a copy of the requested framebuffer's first colour target into a
// read-back buffer; dx12_finish_read_back maps it after the GPU finished.
struct dx12_pending_read_t {
  // Null when nothing was recorded, in which case end_frame skips the wait and the mapping.
  ID3D12Resource* buffer;
  D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint;
};

// Must run while the list is open and before end_frame moves the back buffer to PRESENT. An
// unknown framebuffer, a missing source or a failed allocation yields a null buffer instead of an
// error.
static dx12_pending_read_t dx12_record_read_back() {
  dx12_state_t* st = s_gfx_dx12;
  const dx12_read_back_t* r = &st->read_back;
  dx12_pending_read_t pending = {};
  if (r->framebuffer >= GFX_MAX_FRAMEBUFFERS) return pending;
  ID3D12Resource* source = nullptr;
  u32* state = nullptr;
  // The back buffer's state is not tracked in a record. Between begin_frame and the end of the
  // frame it is a render target, so a local variable takes the place of the texture's state field.
  u32 back_buffer_state = D3D12_RESOURCE_STATE_RENDER_TARGET;
  if (r->framebuffer == 0) {
    source = st->back_buffers[st->frame];
    state = &back_buffer_state;
  } else {
    u16 texture = st->framebuffers[r->framebuffer].textures[0];
    if (texture >= GFX_MAX_TEXTURES) return pending;
    source = st->textures[texture].resource;
    state = &st->textures[texture].state;
  }
  if (!source) return pending;
  D3D12_RESOURCE_DESC desc = source->GetDesc();
  UINT64 total = 0;
  // Rows in the buffer are padded to multiples of 256 bytes. A row of 100 four-byte pixels takes
  // 400 bytes but has a RowPitch of 512, so the footprint is kept for the reader.
  st->device->GetCopyableFootprints(&desc, 0, 1, 0, &pending.footprint, nullptr, nullptr, &total);
  D3D12_RESOURCE_DESC bd = dx12_buffer_desc(total);
  pending.buffer = dx12_create_resource(D3D12_HEAP_TYPE_READBACK, &bd, D3D12_RESOURCE_STATE_COPY_DEST, nullptr, nullptr);
  if (!pending.buffer) return pending;
  dx12_transition(source, *state, D3D12_RESOURCE_STATE_COPY_SOURCE);
  D3D12_TEXTURE_COPY_LOCATION to = {}, from = {};
  to.pResource = pending.buffer;
  to.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
  to.PlacedFootprint = pending.footprint;
  from.pResource = source;
  from.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
  from.SubresourceIndex = 0;
  // The null box copies the entire first subresource; the requested rectangle is cut out later on
  // the CPU.
  st->list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
  // Going back to the earlier state keeps the texture's state field correct and lets end_frame's
  // own back-buffer barrier start from RENDER_TARGET.
  dx12_transition(source, D3D12_RESOURCE_STATE_COPY_SOURCE, *state);
  return pending;
}

// Call it only after the fence wait, since the buffer is filled by the GPU.
static void dx12_finish_read_back(dx12_pending_read_t* pending) {
  dx12_state_t* st = s_gfx_dx12;
  const dx12_read_back_t* r = &st->read_back;
  const D3D12_SUBRESOURCE_FOOTPRINT* f = &pending->footprint.Footprint;
  // The copy below assumes four bytes per pixel, so only this format is accepted, and the
  // rectangle must lie wholly inside the target. Otherwise the caller's pixels stay untouched.
  bool inside = f->Format == DXGI_FORMAT_R8G8B8A8_UNORM && r->x >= 0 && r->y >= 0 && r->width > 0 &&
                r->height > 0 && (u32)(r->x + r->width) <= f->Width && (u32)(r->y + r->height) <= f->Height;
  u8* mapped = nullptr;
  if (inside && SUCCEEDED(pending->buffer->Map(0, nullptr, (void**)&mapped))) {
    for (i32 row = 0; row < r->height; ++row) {
      // The output rows are tightly packed while the source rows are RowPitch apart. For x 10, y 5
      // and a pitch of 512, row 0 starts 5 * 512 + 10 * 4 = 2600 bytes after the footprint's
      // offset.
      memcpy(r->pixels + (size_t)row * r->width * 4,
             mapped + pending->footprint.Offset + (size_t)(r->y + row) * f->RowPitch + (size_t)r->x * 4,
             (size_t)r->width * 4);
    }
    // The empty range says that the CPU wrote nothing.
    D3D12_RANGE none = {0, 0};
    pending->buffer->Unmap(0, &none);
  }
  // The GPU is already done with the buffer, so it needs no deferred release.
  d3d_release(pending->buffer);
}

static void dx12_end_frame() {
  dx12_state_t* st = s_gfx_dx12;
  dx12_pending_read_t pending = {};
  // The copy has to be recorded before the PRESENT barrier and before the list is closed.
  if (st->read_back.pixels) pending = dx12_record_read_back();
  if (st->back_buffers[st->frame]) {
    dx12_transition(st->back_buffers[st->frame], D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT);
  }
  if (FAILED(st->list->Close())) LOG_FATAL(g_log_dx12, "Close() failed!");
  ID3D12CommandList* lists[1] = {st->list};
  st->queue->ExecuteCommandLists(1, lists);
  u64 value = st->fence_values[st->frame];
  // Signalled after the list on the same queue, so reaching this value means the GPU has finished
  // the frame's commands. The next begin_frame on this slot waits for it.
  if (FAILED(st->queue->Signal(st->fence, value))) LOG_FATAL(g_log_dx12, "Signal() failed!");
  if (st->read_back.pixels) {
    if (pending.buffer) {
      dx12_wait_for(value);
      dx12_finish_read_back(&pending);
    }
    // A request serves one frame only and is dropped even when nothing could be copied.
    st->read_back.pixels = nullptr;
  }
  // Sync interval 0 presents without waiting for vertical blank. Presenting also moves the swap
  // chain to its next buffer, whose index begin_frame then reads.
  if (FAILED(st->swap_chain->Present(0, 0))) LOG_FATAL(g_log_dx12, "Present() failed!");
}

// ---- tests' view ----------------------------------------------------------------------

i32 dx12_backend_init_result() { return s_dx12_init_result; }
i32 dx12_backend_device_result() { return (i32)s_dx12_device_result; }

// `rgba` must hold width * height * 4 bytes and stay valid until the next end_frame has returned.
// A second call before then replaces the first, and a null pointer cancels it. The backend must be
// initialised, as the state is written directly.
void dx12_backend_read_at_end_frame(u16 framebuffer, i32 x, i32 y, i32 width, i32 height, u8* rgba) {
  s_gfx_dx12->read_back = {rgba, framebuffer, x, y, width, height};
}

// ---- the table ------------------------------------------------------------------------

static const gfx_backend_t DX12_BACKEND = {
    dx12_init_slot,
    dx12_nothing,  // thread_attach
    dx12_shutdown,
    dx12_nothing,  // thread_detach
    dx12_begin_frame,
    dx12_end_frame,
    dx12_submit_draws,
    dx12_create_vertex_buffer,
    dx12_create_index_buffer,
    dx12_create_constant_buffer,
    dx12_create_vertex_layout,
    dx12_create_vertex_shader,
    dx12_create_pixel_shader,
    dx12_create_program,
    dx12_create_sampler,
    dx12_create_texture,
    dx12_create_framebuffer,
    dx12_create_blend_state,
    dx12_create_depth_state,
    dx12_update_vertex_buffer,
    dx12_update_index_buffer,
    dx12_update_constant_buffer,
    dx12_update_sampler,
    dx12_update_texture,
    dx12_set_texture_sampler,
    dx12_create_blend_state,  // update_blend_state
    dx12_create_depth_state,  // update_depth_state
    dx12_clear_framebuffer,
    dx12_destroy_vertex_buffer,
    dx12_destroy_index_buffer,
    dx12_destroy_constant_buffer,
    dx12_destroy_vertex_layout,
    dx12_destroy_vertex_shader,
    dx12_destroy_pixel_shader,
    dx12_destroy_program,
    dx12_destroy_sampler,
    dx12_destroy_texture,
    dx12_destroy_framebuffer,
    dx12_destroy_blend_state,
    dx12_destroy_depth_state,
};

// The size tells the front end how large this backend's state is. The table above is filled by
// position, so its entries must keep the order of the fields in gfx_backend_t.
const gfx_backend_module_t g_gfx_d3d12 = {&DX12_BACKEND, sizeof(dx12_state_t)};
