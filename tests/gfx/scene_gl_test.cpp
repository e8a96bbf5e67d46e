// The shared scene drawn by the OpenGL backend on Mesa's llvmpipe (SDL's
// offscreen driver).
#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "gfx_opengl/gl_backend.h"
#include "gl_test_window.h"
#include "scene_test.h"

TEST(SceneGl, TheSharedSceneMatchesItsExpectations) {
  ASSERT_TRUE(gl_test_window());
  const scene_backend_t gl = {GFX_BACKEND_OPENGL, gl_backend_read_at_end_frame};
  scene_test_run(&gl);
}
