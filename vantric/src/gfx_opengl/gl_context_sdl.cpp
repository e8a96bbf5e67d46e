// The OpenGL backend's context over SDL: a compatibility-profile context on
// the platform's SDL window, entry points through GLEW.
#include <SDL.h>
#include <sched.h>

#include "core/log.h"
#include "gfx_opengl/gl_state.h"
#include "platform/platform.h"

// The threads that draw (the render thread, and the thread per core that a
// software rasterizer such as llvmpipe starts with the context) work on one
// frame while the game's thread runs the next tick. As ordinary threads each
// of their wakes could take the game thread's core for a whole time slice; as
// batch threads their wakes never preempt it, and they still have every core
// that nothing else wants. Threads start with the policy of the thread that
// starts them, so the context is created by a batch thread, which then returns
// to ordinary scheduling. A thread of another policy (a real-time one, or one
// already batch or idle) is left as it is.
static bool gl_thread_to_batch() {
  if (sched_getscheduler(0) != SCHED_OTHER) return false;
  sched_param param = {};
  return sched_setscheduler(0, SCHED_BATCH, &param) == 0;
}

static void gl_thread_to_ordinary() {
  sched_param param = {};
  if (sched_setscheduler(0, SCHED_OTHER, &param) != 0) {
    LOG_ERROR(g_log_opengl, "a thread that drew could not return to ordinary scheduling");
  }
}

// The window's pixel format (32-bit colour, 24-bit depth, 8-bit stencil) was
// fixed when the platform made it.
void gl_context_create(u32* width, u32* height) {
  gl_state_t* st = gl_state();
  st->window = (void*)(uintptr_t)platform_query(PLATFORM_QUERY_WINDOW);
  if (!st->window) LOG_FATAL(g_log_opengl, "no window to create an OpenGL context for");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  const bool batched = gl_thread_to_batch();
  st->context = SDL_GL_CreateContext((SDL_Window*)st->window);
  if (batched) gl_thread_to_ordinary();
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

void gl_context_thread_begin() {
  gl_state()->thread_batched = gl_thread_to_batch();
  gl_context_acquire();
}

void gl_context_release() { SDL_GL_MakeCurrent((SDL_Window*)gl_state()->window, nullptr); }

// The render thread ends after this: SDL's per-thread data (which holds the
// current context) is only freed by SDL for threads that SDL started.
void gl_context_thread_end() {
  gl_context_release();
  SDL_TLSCleanup();
  if (gl_state()->thread_batched) gl_thread_to_ordinary();
  gl_state()->thread_batched = 0;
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
