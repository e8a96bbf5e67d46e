// Which backend a backend id starts. The Windows build has all three; the
// other builds have OpenGL only, their default, where the Direct3D choices
// end on it with one line saying so.
#include "core/log.h"
#include "gfx/gfx.h"

#ifdef _WIN32
#include "gfx_d3d11/d3d11_backend.h"
#include "gfx_d3d12/d3d12_backend.h"

// Id 0 and every id but Direct3D 12 and OpenGL start Direct3D 11, stored as 2.
void gfx_init(u32 backend_id) {
  switch (backend_id) {
    case GFX_BACKEND_DX12:
      gfx_init_with_backend(GFX_BACKEND_DX12, &g_gfx_d3d12);
      break;
    case GFX_BACKEND_OPENGL:
      gfx_init_with_backend(GFX_BACKEND_OPENGL, &g_gfx_opengl);
      break;
    default:
      gfx_init_with_backend(GFX_BACKEND_DX11, &g_gfx_d3d11);
      break;
  }
}
#else
// The default is OpenGL, said nothing about; a Direct3D choice gets one line.
void gfx_init(u32 backend_id) {
  if (backend_id == GFX_BACKEND_DX11 || backend_id == GFX_BACKEND_DX12) {
    LOG_ERROR(g_log_opengl, "%s is not available here: using OpenGL",
              backend_id == GFX_BACKEND_DX11 ? "Direct3D 11" : "Direct3D 12");
  }
  gfx_init_with_backend(GFX_BACKEND_OPENGL, &g_gfx_opengl);
}
#endif
