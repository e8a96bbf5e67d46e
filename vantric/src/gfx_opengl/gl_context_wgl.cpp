// The OpenGL backend's context over WGL: a context made with wglCreateContext
// on the window's own device context (the window class has CS_OWNDC), whose
// entry points past OpenGL 1.1 are loaded by gl_loader_wgl. The device
// context and the context are kept in the platform record.
#include "core/log.h"
#include "gfx_opengl/gl_state.h"
#include "platform_win32/win32_platform.h"

// 32-bit colour, 24-bit depth and 8-bit stencil, double-buffered, drawing to
// the window through OpenGL.
static bool gl_set_pixel_format(HDC dc) {
  PIXELFORMATDESCRIPTOR want = {};
  want.nSize = sizeof want;
  want.nVersion = 1;
  want.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  want.iPixelType = PFD_TYPE_RGBA;
  want.cColorBits = 32;
  want.cDepthBits = 24;
  want.cStencilBits = 8;
  want.iLayerType = PFD_MAIN_PLANE;
  int format = ChoosePixelFormat(dc, &want);
  return format != 0 && SetPixelFormat(dc, format, &want);
}

// Every failing step stops the program: without a context or its entry
// points the backend's first call would jump through a null pointer.
void gl_context_create(u32* width, u32* height) {
  gl_state_t* st = gl_state();
  HWND window = s_platform.window;
  st->window = window;
  if (!window) LOG_FATAL(g_log_opengl, "no window to create an OpenGL context for");
  HDC dc = GetDC(window);
  if (!dc || !gl_set_pixel_format(dc)) {
    LOG_FATAL(g_log_opengl, "no pixel format with 32-bit colour, depth and stencil (error %lu)", GetLastError());
  }
  HGLRC context = wglCreateContext(dc);
  if (!context || !wglMakeCurrent(dc, context)) {
    LOG_FATAL(g_log_opengl, "the OpenGL context could not be created (error %lu)", GetLastError());
  }
  if (const char* missing = gl_load_entry_points()) {
    LOG_FATAL(g_log_opengl, "OpenGL %s lacks the entry point %s", (const char*)glGetString(GL_VERSION), missing);
  }
  st->context = context;
  s_platform.device_context = dc;
  s_platform.gl_context = context;
  gl_context_drawable_size(width, height);
}

void gl_context_acquire() { wglMakeCurrent((HDC)s_platform.device_context, (HGLRC)gl_state()->context); }

void gl_context_release() { wglMakeCurrent(nullptr, nullptr); }

void gl_context_thread_begin() { gl_context_acquire(); }

void gl_context_thread_end() { gl_context_release(); }

void gl_context_destroy() {
  gl_state_t* st = gl_state();
  wglDeleteContext((HGLRC)st->context);
  st->context = nullptr;
  s_platform.gl_context = nullptr;
}

void gl_context_drawable_size(u32* width, u32* height) {
  RECT client = {};
  GetClientRect((HWND)gl_state()->window, &client);
  *width = (u32)(client.right - client.left);
  *height = (u32)(client.bottom - client.top);
}

void gl_context_swap() { SwapBuffers((HDC)s_platform.device_context); }
