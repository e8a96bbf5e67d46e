// The OpenGL entry points of gl_loader_wgl.h and their loading.
#include "gfx_opengl/gl_loader_wgl.h"

#define GL_DEFINE_ENTRY_POINT(type, name) type name;
GL_LOADED_ENTRY_POINTS(GL_DEFINE_ENTRY_POINT)
#undef GL_DEFINE_ENTRY_POINT

// wglGetProcAddress answers some drivers' missing names with small values
// instead of null.
static PROC gl_find(const char* name) {
  PROC p = wglGetProcAddress(name);
  intptr_t v = (intptr_t)p;
  return v == 0 || v == 1 || v == 2 || v == 3 || v == -1 ? nullptr : p;
}

const char* gl_load_entry_points() {
  const char* missing = nullptr;
#define GL_LOAD_ENTRY_POINT(type, name)              \
  name = (type)(void*)gl_find(#name);                \
  if (!name && !missing) missing = #name;
  GL_LOADED_ENTRY_POINTS(GL_LOAD_ENTRY_POINT)
#undef GL_LOAD_ENTRY_POINT
  return missing;
}
