// The Direct3D 11 backend's device, swap chain, frames, resize hook, read-back
// and operation table.
#include "gfx_d3d11/d3d11_backend.h"

#include <string.h>

#include "gfx_d3d11/d3d11_state.h"
#include "gfx_d3d_common/d3d_common.h"
#include "platform/platform.h"
#include "platform/platform_msg.h"

// ---- back buffer ----------------------------------------------------------------------

static void d3d11_release_back_buffer() {
  // Drops each reference this program holds on swap-chain buffer 0 and its depth buffer. It can
  // run twice in a row, as it does when begin_frame and then d3d11_create_back_buffer call it, so
  // it relies on d3d_release leaving a null pointer behind.
  d3d11_framebuffer_t* fb = &d3d11_state()->framebuffers[0];
  for (ID3D11RenderTargetView*& target : fb->targets) d3d_release(target);
  d3d_release(fb->depth_view);
  d3d_release(fb->depth);
}

// Framebuffer 0: a view of swap-chain buffer 0 and a depth-stencil buffer of
// its size, which becomes the current and the requested size.
static void d3d11_create_back_buffer() {
  d3d11_state_t* st = d3d11_state();
  d3d11_framebuffer_t* fb = &st->framebuffers[0];
  d3d11_release_back_buffer();
  ID3D11Texture2D* buffer = nullptr;
  // On failure framebuffer 0 stays without targets and the recorded size stays as it was. After a
  // resize that size still differs from the requested one, so the next begin_frame tries again.
  if (FAILED(st->swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), (void**)&buffer))) return;
  D3D11_TEXTURE2D_DESC desc = {};
  buffer->GetDesc(&desc);
  st->device->CreateRenderTargetView(buffer, nullptr, &fb->targets[0]);
  // The view keeps its own reference to the buffer. Keeping the one from GetBuffer as well would
  // make every later ResizeBuffers fail.
  buffer->Release();
  fb->count = 1;
  // No texture handle stands behind framebuffer 0, which is why d3d11_read_pixels asks the swap
  // chain for its image instead.
  for (u16& t : fb->textures) t = GFX_NONE;
  // The size comes from the buffer itself, not from the request, so the record holds even when
  // DXGI kept or chose another size.
  fb->width = (u16)desc.Width;
  fb->height = (u16)desc.Height;
  st->width = desc.Width;
  st->height = desc.Height;
  // Making the request equal to the real size stops begin_frame from resizing again on every
  // frame.
  st->requested_width = desc.Width;
  st->requested_height = desc.Height;
  // Needs the width and height set above, because the depth buffer takes its size from the
  // framebuffer record.
  d3d11_create_depth_buffer(fb);
  gfx_set_back_buffer_size(desc.Width, desc.Height);
}

// Main thread, inside the message pump: keeps the client size the window
// reports (0 counts as 1) for the next begin_frame.
static void d3d11_resize_hook(u32 kind, void* data, void* user) {
  (void)user;
  const platform_msg_t* msg = (const platform_msg_t*)data;
  if (kind != PLATFORM_HOOK_MESSAGE || !msg || msg->message != PLATFORM_WM_SIZE) return;
  // The low 16 bits are the width and the next 16 the height: 0x02D00500 gives 0x500 = 1280 by
  // 0x2D0 = 720.
  u32 width = (u32)msg->lparam & 0xFFFF, height = ((u32)msg->lparam >> 16) & 0xFFFF;
  d3d11_state_t* st = d3d11_state();
  // A minimised window reports 0 by 0, and ResizeBuffers would read a zero as "use the window's
  // size" instead of as a size.
  st->requested_width = width ? width : 1;
  st->requested_height = height ? height : 1;
}

// ---- device ---------------------------------------------------------------------------

static void d3d11_release_device() {
  // Also cleans up after a creation that stopped halfway, when some of these pointers are still
  // null. The views and other device objects have to be released before this in a normal shutdown.
  d3d11_state_t* st = d3d11_state();
  d3d_release(st->context1);
  d3d_release(st->context);
  d3d_release(st->swap_chain1);
  d3d_release(st->swap_chain);
  d3d_release(st->device1);
  d3d_release(st->device);
}

// The device, its immediate context and the swap chain in one call, then
// their 11.1 interfaces; DXGI is told to leave Alt+Enter to the program.
static HRESULT d3d11_create_device() {
  d3d11_state_t* st = d3d11_state();
  DXGI_SWAP_CHAIN_DESC sd = {};
  // Width and height stay 0, so DXGI takes the window's client size; d3d11_create_back_buffer then
  // reads back what it chose.
  sd.BufferDesc.RefreshRate = {60, 1};
  sd.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  sd.BufferDesc.Scaling = DXGI_MODE_SCALING_STRETCHED;
  // d3d11_create_depth_buffer uses the same count, since colour and depth views bound together
  // must agree in samples. The sequential swap effect below permits more than one sample, which
  // the flip effects do not.
  sd.SampleDesc.Count = s_gfx->multisample_count ? s_gfx->multisample_count : 1;
  sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  sd.BufferCount = 2;
  sd.OutputWindow = st->window;
  sd.Windowed = TRUE;
  sd.SwapEffect = DXGI_SWAP_EFFECT_SEQUENTIAL;
  // Tried in this order, so the highest level comes first. The level obtained lands in
  // feature_level, which later decides the shader model that HLSL is compiled for.
  static const D3D_FEATURE_LEVEL LEVELS[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                             D3D_FEATURE_LEVEL_10_0, D3D_FEATURE_LEVEL_9_3,  D3D_FEATURE_LEVEL_9_1};
  HRESULT hr = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, LEVELS,
                                             sizeof LEVELS / sizeof LEVELS[0], D3D11_SDK_VERSION, &sd,
                                             &st->swap_chain, &st->device, &st->feature_level, &st->context);
  if (FAILED(hr)) return hr;
  // The 11.1 interfaces are required, not optional: the draw loop binds constant buffers at an
  // offset through context1. A driver without them counts as no device at all.
  hr = st->swap_chain->QueryInterface(__uuidof(IDXGISwapChain1), (void**)&st->swap_chain1);
  if (SUCCEEDED(hr)) hr = st->device->QueryInterface(__uuidof(ID3D11Device1), (void**)&st->device1);
  if (SUCCEEDED(hr)) hr = st->context->QueryInterface(__uuidof(ID3D11DeviceContext1), (void**)&st->context1);
  if (FAILED(hr)) return hr;

  IDXGIDevice* dxgi = nullptr;
  IDXGIAdapter* adapter = nullptr;
  IDXGIFactory* factory = nullptr;
  // The walk from device to adapter to factory reaches the factory that made the swap chain; a
  // newly created factory would not govern this window's Alt+Enter handling.
  hr = st->device->QueryInterface(__uuidof(IDXGIDevice), (void**)&dxgi);
  if (SUCCEEDED(hr)) hr = dxgi->GetAdapter(&adapter);
  if (SUCCEEDED(hr)) hr = adapter->GetParent(__uuidof(IDXGIFactory), (void**)&factory);
  if (SUCCEEDED(hr)) factory->MakeWindowAssociation(st->window, DXGI_MWA_NO_ALT_ENTER);
  // Runs on success and failure alike, so d3d_release is given null for each step that was not
  // reached.
  d3d_release(factory);
  d3d_release(adapter);
  d3d_release(dxgi);
  return hr;
}

// Without a device the backend keeps no objects: every later operation does
// nothing, and framebuffer 0 stands for the missing back buffer.
static void d3d11_init() {
  d3d11_state_t* st = d3d11_state();
  // Must come before d3d11_create_device, which reads the window for the swap chain.
  st->window = (HWND)(uintptr_t)platform_query(PLATFORM_QUERY_WINDOW);
  st->device_result = d3d11_create_device();
  if (FAILED(st->device_result)) {
    d3d11_release_device();
    // Creation may have filled in a level before a later interface query failed, so it is reset to
    // keep the reported level at 0 without a device.
    st->feature_level = (D3D_FEATURE_LEVEL)0;
    s_gfx->backend = d3d_backend_without_device;
    gfx_backend_alloc_back_buffer(0, 0);
    return;
  }
  platform_add_message_hook(d3d11_resize_hook, nullptr);
  // The back-buffer code addresses framebuffers[0] directly, so the objects are made only when the
  // allocation returned handle 0.
  if (gfx_backend_alloc_back_buffer(0, 0) == 0) {
    d3d11_create_back_buffer();
    d3d11_create_rasterizer_states();
  }
  st->draws = {};
  // Zeroed bindings would name texture 0 in slot 0, which is a valid handle; the previous record
  // starts with no texture there instead.
  gfx_binding_set(&st->draws.previous.bindings, GFX_BIND_TEXTURE, 0, GFX_NONE);
}

// Fills the table entries for which this backend has no work, so the front end can call them
// without a null test.
static void d3d11_nothing() {}

// The hook goes first so that no size message writes to the state during teardown. Objects made by
// the device follow, and the device and its context go last.
static void d3d11_shutdown() {
  platform_remove_message_hook(d3d11_resize_hook);
  d3d11_destroy_all();
  d3d11_release_back_buffer();
  d3d11_release_device();
}

// ---- frames ---------------------------------------------------------------------------

static void d3d11_begin_frame() {
  d3d11_state_t* st = d3d11_state();
  // The hook only stores the latest size, so a burst of size messages between two frames costs one
  // resize here, and an unchanged size costs none.
  u32 width = st->requested_width, height = st->requested_height;
  if ((width == st->width && height == st->height) || !st->swap_chain) return;
  // The swap chain resizes only when nothing holds its buffers.
  st->context->OMSetRenderTargets(0, nullptr, nullptr);
  d3d11_release_back_buffer();
  // Buffer count and format repeat those given at creation, so only the size changes.
  HRESULT hr = st->swap_chain->ResizeBuffers(2, width, height, DXGI_FORMAT_R8G8B8A8_UNORM, 0);
  // After DXGI_ERROR_UNSUPPORTED the old buffers still exist, so their views are rebuilt and the
  // request falls back to the real size. After other errors framebuffer 0 stays empty and the next
  // frame tries again, as the sizes still differ.
  if (SUCCEEDED(hr) || hr == DXGI_ERROR_UNSUPPORTED) d3d11_create_back_buffer();
}

// Copies the rectangle of a framebuffer's first colour target through a staging texture.
static void d3d11_read_pixels(const d3d11_read_back_t* r) {
  d3d11_state_t* st = d3d11_state();
  if (r->framebuffer >= GFX_MAX_FRAMEBUFFERS || r->width <= 0 || r->height <= 0) return;
  ID3D11Texture2D* source = nullptr;
  if (r->framebuffer == 0) {
    // GetBuffer returns an added reference; the texture path below adds one by hand, so the single
    // Release at the end balances both.
    if (FAILED(st->swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), (void**)&source))) return;
  } else {
    u16 texture = st->framebuffers[r->framebuffer].textures[0];
    if (texture >= GFX_MAX_TEXTURES || !st->textures[texture].texture) return;
    source = st->textures[texture].texture;
    source->AddRef();
  }
  D3D11_TEXTURE2D_DESC desc = {};
  source->GetDesc(&desc);
  ID3D11Texture2D* staging = nullptr;
  // A rectangle is read in full or not at all, never clipped: x 10 with width 20 needs a source at
  // least 30 pixels wide. Other formats are refused because the copy below assumes 4 bytes a
  // pixel.
  bool inside = desc.Format == DXGI_FORMAT_R8G8B8A8_UNORM && r->x >= 0 && r->y >= 0 &&
                (u32)(r->x + r->width) <= desc.Width && (u32)(r->y + r->height) <= desc.Height;
  // The description is reused so the staging texture matches the source in size and format, as
  // CopyResource demands. A staging texture allows no bind flags, hence the resets.
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  desc.MiscFlags = 0;
  if (inside && SUCCEEDED(st->device->CreateTexture2D(&desc, nullptr, &staging))) {
    st->context->CopyResource(staging, source);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (SUCCEEDED(st->context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
      for (i32 row = 0; row < r->height; ++row) {
        // The output is packed while the mapped rows are RowPitch apart. For x 2, y 1, width 3,
        // row 0 is 12 bytes from RowPitch + 8, and row 1 lands at byte 12 of the output.
        memcpy(r->pixels + (size_t)row * r->width * 4,
               (const u8*)mapped.pData + (size_t)(r->y + row) * mapped.RowPitch + (size_t)r->x * 4,
               (size_t)r->width * 4);
      }
      st->context->Unmap(staging, 0);
    }
  }
  d3d_release(staging);
  source->Release();
}

static void d3d11_end_frame() {
  d3d11_state_t* st = d3d11_state();
  if (st->read_back.pixels) {
    d3d11_read_pixels(&st->read_back);
    // Clearing the pointer makes a request last one frame, so the caller's buffer is not written
    // again later.
    st->read_back.pixels = nullptr;
  }
  st->swap_chain->Present(1, 0);
}

// ---- tests' view ----------------------------------------------------------------------

i32 d3d11_backend_device_result() { return (i32)d3d11_state()->device_result; }
u32 d3d11_backend_feature_level() { return (u32)d3d11_state()->feature_level; }

// There is one slot for a request: a second call before the frame replaces the first, and a null
// buffer cancels it. The arguments are stored unchecked; d3d11_read_pixels tests the framebuffer
// and rectangle when the frame ends.
void d3d11_backend_read_at_end_frame(u16 framebuffer, i32 x, i32 y, i32 width, i32 height, u8* rgba) {
  d3d11_state()->read_back = {rgba, framebuffer, x, y, width, height};
}

// ---- the tables -----------------------------------------------------------------------

static const gfx_backend_t D3D11_BACKEND = {
    d3d11_init,
    d3d11_nothing,  // thread_attach
    d3d11_shutdown,
    d3d11_nothing,  // thread_detach
    d3d11_begin_frame,
    d3d11_end_frame,
    d3d11_submit_draws,
    d3d11_create_vertex_buffer,
    d3d11_create_index_buffer,
    d3d11_create_constant_buffer,
    d3d11_create_vertex_layout,
    d3d11_create_vertex_shader,
    d3d11_create_pixel_shader,
    d3d11_create_program,
    d3d11_create_sampler,
    d3d11_create_texture,
    d3d11_create_framebuffer,
    d3d11_create_blend_state,
    d3d11_create_depth_state,
    d3d11_update_vertex_buffer,
    d3d11_update_index_buffer,
    d3d11_update_constant_buffer,
    d3d11_create_sampler,  // update_sampler
    d3d11_update_texture,
    d3d11_set_texture_sampler,
    d3d11_create_blend_state,  // update_blend_state
    d3d11_create_depth_state,  // update_depth_state
    d3d11_clear_framebuffer,
    d3d11_destroy_vertex_buffer,
    d3d11_destroy_index_buffer,
    d3d11_destroy_constant_buffer,
    d3d11_destroy_vertex_layout,
    d3d11_destroy_vertex_shader,
    d3d11_destroy_pixel_shader,
    d3d11_destroy_program,
    d3d11_destroy_sampler,
    d3d11_destroy_texture,
    d3d11_destroy_framebuffer,
    d3d11_destroy_blend_state,
    d3d11_destroy_depth_state,
};

// The table above is filled by position, so its entries must stay in the order of gfx_backend_t's
// fields. The size beside it tells the front end how large this backend's state is.
const gfx_backend_module_t g_gfx_d3d11 = {&D3D11_BACKEND, sizeof(d3d11_state_t)};
