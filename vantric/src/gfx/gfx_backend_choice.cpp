// Which backend a backend id starts. This build has OpenGL only: the
// Direct3D choices (and the default) end on it, with one line saying so.
#include "core/log.h"
#include "gfx/gfx.h"

void gfx_init(u32 backend_id) {
  if (backend_id != GFX_BACKEND_OPENGL) {
    LOG_ERROR(g_log_opengl, "graphics backend %u is not available here: using OpenGL", backend_id);
  }
  gfx_init_with_backend(GFX_BACKEND_OPENGL, &g_gfx_opengl);
}
