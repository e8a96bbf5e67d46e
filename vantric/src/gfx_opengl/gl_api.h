// The OpenGL declarations the backend is written against. On Linux GLEW's;
// on Windows the system's OpenGL 1.1 header plus the later entry points the
// backend uses, loaded through WGL once a context exists (gl_loader_wgl.h).
#pragma once

#ifdef _WIN32
#include "gfx_opengl/gl_loader_wgl.h"
#else
#include <GL/glew.h>
#endif
