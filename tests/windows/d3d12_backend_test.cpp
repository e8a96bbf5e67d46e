// The Direct3D 12 backend under Wine. Wine's d3d12 runs on vkd3d, which needs
// a Vulkan device of feature level 11_0 at least; Mesa's lavapipe falls short
// (vkd3d: "maxPushConstantsSize does not meet feature level 11_0
// requirements"), so D3D12CreateDevice refuses every adapter here. The tests
// show that refusal and that the backend handles it: init returns -1 without
// a message and the program runs on, drawing nothing.
#include <gtest/gtest.h>

#include <d3d12.h>
#include <dxgi1_4.h>

#include "gfx/gfx.h"
#include "gfx_d3d12/d3d12_backend.h"
#include "win32_test_window.h"

// What the backend's adapter choice meets: no adapter makes a 11_1 device.
TEST(D3d12Backend, UnderWineNoAdapterMakesAFeatureLevel11_1Device) {
  IDXGIFactory4* factory = nullptr;
  ASSERT_EQ(CreateDXGIFactory1(__uuidof(IDXGIFactory4), (void**)&factory), S_OK);
  u32 adapters = 0;
  for (UINT i = 0;; ++i) {
    IDXGIAdapter1* adapter = nullptr;
    if (factory->EnumAdapters1(i, &adapter) == DXGI_ERROR_NOT_FOUND) break;
    ++adapters;
    EXPECT_EQ(D3D12CreateDevice(adapter, D3D_FEATURE_LEVEL_11_1, __uuidof(ID3D12Device), nullptr), E_INVALIDARG)
        << "adapter " << i;
    adapter->Release();
  }
  factory->Release();
  EXPECT_GE(adapters, 1u);
}

// init reports the failure by its result only; every later operation does
// nothing, so frames with resources, a clear and a draw go through and the
// front end shuts down as usual. Framebuffer 0 stays reserved for the back
// buffer, which has no size.
TEST(D3d12Backend, AFailedInitReturnsMinusOneAndTheProgramRunsOnWithoutDrawing) {
  ASSERT_TRUE(win32_test_window());
  gfx_init(GFX_BACKEND_DX12);
  EXPECT_EQ(gfx_backend_id(), (u32)GFX_BACKEND_DX12);
  EXPECT_EQ(dx12_backend_init_result(), -1);
  EXPECT_EQ(dx12_backend_device_result(), (i32)E_INVALIDARG);

  u16 texture = gfx_create_texture(4, 4, GFX_FORMAT_RGBA8, GFX_TEXTURE_UPDATABLE, 0, nullptr);
  u16 fb = gfx_create_framebuffer(16, 16, GFX_FORMAT_RGBA8);
  EXPECT_NE(texture, GFX_NONE);
  EXPECT_NE(fb, GFX_NONE);
  EXPECT_NE(fb, 0) << "framebuffer 0 stays the back buffer's";
  for (int frame = 0; frame < 3; ++frame) {
    gfx_clear_framebuffer(fb, GFX_CLEAR_COLOR, 0xFF0000FFu, 1.0f, 0);
    gfx_view_t* view = gfx_view(0);
    *view = {};
    view->clear_flags = GFX_CLEAR_COLOR;
    view->width = view->height = 64;
    view->max_depth = 1.0f;
    view->rect = {0, 0, 64, 64};
    gfx_draw_t draw = {};
    draw.index_count = 6;
    ASSERT_EQ(gfx_draw_push(&draw), 0);
    gfx_submit_frame();
  }
  gfx_wait_idle();
  EXPECT_EQ(gfx_framebuffer_size(0), 0u);
  gfx_destroy_texture(texture);
  gfx_shutdown();
}
