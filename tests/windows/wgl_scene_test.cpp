// The OpenGL backend through WGL, which Wine runs on Mesa's llvmpipe: the
// context it keeps in the platform record, and the shared scene.
#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "gfx_opengl/gl_backend.h"
#include "platform_win32/win32_platform.h"
#include "scene_test.h"
#include "win32_test_window.h"

TEST(Wgl, TheContextAndItsDeviceContextLiveInThePlatformRecord) {
  ASSERT_TRUE(win32_test_window());
  gfx_init(GFX_BACKEND_OPENGL);
  HDC dc = (HDC)s_platform.device_context;
  ASSERT_NE(dc, nullptr);
  EXPECT_NE(s_platform.gl_context, nullptr);
  PIXELFORMATDESCRIPTOR pf = {};
  ASSERT_NE(DescribePixelFormat(dc, GetPixelFormat(dc), sizeof pf, &pf), 0);
  EXPECT_NE(pf.dwFlags & PFD_DOUBLEBUFFER, 0u);
  EXPECT_GE(pf.cColorBits, 24);
  EXPECT_GE(pf.cDepthBits, 24);
  EXPECT_GE(pf.cStencilBits, 8);
  EXPECT_EQ(gfx_framebuffer_size(0), 1280ull | 720ull << 32);
  EXPECT_EQ(wglGetCurrentContext(), nullptr) << "init lets the context go for the render thread";
  gfx_shutdown();
  EXPECT_EQ(s_platform.gl_context, nullptr);
}

TEST(SceneWgl, TheSharedSceneMatchesItsExpectations) {
  ASSERT_TRUE(win32_test_window());
  const scene_backend_t gl = {GFX_BACKEND_OPENGL, gl_backend_read_at_end_frame};
  scene_test_run(&gl);
}
