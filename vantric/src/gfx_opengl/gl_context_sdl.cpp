// The OpenGL backend's context over SDL: a compatibility-profile context on
// the platform's SDL window, entry points through GLEW.
#include <SDL.h>

#include "core/log.h"
#include "gfx_opengl/gl_state.h"
#include "platform/platform.h"

// The window's pixel format (32-bit colour, 24-bit depth, 8-bit stencil) was
// fixed when the platform made it.
void gl_context_create(u32* width, u32* height) {
  gl_state_t* st = gl_state();
  st->window = (void*)(uintptr_t)platform_query(PLATFORM_QUERY_WINDOW);
  if (!st->window) LOG_FATAL(g_log_opengl, "no window to create an OpenGL context for");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  st->context = SDL_GL_CreateContext((SDL_Window*)st->window);
  if (!st->context) LOG_FATAL(g_log_opengl, "the OpenGL context could not be created: %s", SDL_GetError());

  // Debian's GLEW also initialises GLX; on EGL (the offscreen driver) it
  // reports the missing X display after the OpenGL entry points are loaded.
  glewExperimental = GL_TRUE;
  GLenum glew = glewInit();
  if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) {
    SDL_GL_DeleteContext(st->context);
    st->context = nullptr;
    LOG_FATAL(g_log_opengl, "GLEW could not load OpenGL: %s", (const char*)glewGetErrorString(glew));
  }
  gl_context_drawable_size(width, height);
}

void gl_context_acquire() {
  gl_state_t* st = gl_state();
  SDL_GL_MakeCurrent((SDL_Window*)st->window, st->context);
}

void gl_context_release() { SDL_GL_MakeCurrent((SDL_Window*)gl_state()->window, nullptr); }

// The render thread ends after this: SDL's per-thread data (which holds the
// current context) is only freed by SDL for threads that SDL started.
void gl_context_thread_end() {
  gl_context_release();
  SDL_TLSCleanup();
}

void gl_context_destroy() {
  gl_state_t* st = gl_state();
  SDL_GL_DeleteContext(st->context);
  st->context = nullptr;
}

void gl_context_drawable_size(u32* width, u32* height) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize((SDL_Window*)gl_state()->window, &w, &h);
  *width = (u32)w;
  *height = (u32)h;
}

void gl_context_swap() { SDL_GL_SwapWindow((SDL_Window*)gl_state()->window); }
