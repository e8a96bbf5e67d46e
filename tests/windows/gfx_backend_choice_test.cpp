// The backend each id starts in the Windows build: Direct3D 11 for the
// default, Direct3D 12 and OpenGL for their own ids (the game's "--gfx dx11",
// "dx12" and "opengl").
#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "win32_test_window.h"

TEST(GfxBackendChoice, EachIdStartsItsBackend) {
  ASSERT_TRUE(win32_test_window());
  const struct {
    u32 id, started;
  } cases[] = {
      {GFX_BACKEND_DEFAULT, GFX_BACKEND_DX11},
      {GFX_BACKEND_DX11, GFX_BACKEND_DX11},
      {GFX_BACKEND_DX12, GFX_BACKEND_DX12},
      {GFX_BACKEND_OPENGL, GFX_BACKEND_OPENGL},
  };
  for (const auto& c : cases) {
    gfx_init(c.id);
    EXPECT_EQ(gfx_backend_id(), c.started) << "id " << c.id;
    gfx_submit_frame();  // one empty frame through whichever backend runs
    gfx_wait_idle();
    gfx_shutdown();
  }
}
