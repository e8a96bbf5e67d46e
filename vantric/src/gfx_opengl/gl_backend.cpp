// The OpenGL backend's context, frames and operation table.
#include "gfx_opengl/gl_backend.h"

#include <string.h>

#include "gfx_opengl/gl_state.h"

// ---- context --------------------------------------------------------------------------

// Creates the context on the platform's window, makes framebuffer 0 stand for
// the window and lets the context go so that the render thread can take it.
// Without a context nothing can be drawn: that stops the program.
static void gl_init() {
  gl_state_t* st = gl_state();
  u32 width = 0, height = 0;
  gl_context_create(&width, &height);
  // Texture data and read-backs are tightly packed rows.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);

  u16 back_buffer = gfx_backend_alloc_back_buffer(width, height);
  if (back_buffer < GFX_MAX_FRAMEBUFFERS) {
    gl_framebuffer_t* fb = &st->framebuffers[back_buffer];
    *fb = {};
    fb->live = 1;
    for (u16& t : fb->textures) t = GFX_NONE;
    fb->width = (u16)width;
    fb->height = (u16)height;
  }
  gl_context_release();
}

static void gl_thread_attach() { gl_context_thread_begin(); }

static void gl_thread_detach() { gl_context_thread_end(); }

// Runs after the render thread has let the context go: takes it on this
// thread to delete every live object, then deletes it.
static void gl_shutdown() {
  gl_state_t* st = gl_state();
  if (!st->context) return;
  gl_context_acquire();
  gl_destroy_all();
  gl_context_release();
  gl_context_destroy();
}

// ---- frames ---------------------------------------------------------------------------

// A resized window only changes framebuffer 0's size, which the next views use.
static void gl_begin_frame() {
  gl_state_t* st = gl_state();
  u32 width = 0, height = 0;
  gl_context_drawable_size(&width, &height);
  gl_framebuffer_t* fb = &st->framebuffers[0];
  if (fb->width != width || fb->height != height) {
    fb->width = (u16)width;
    fb->height = (u16)height;
    gfx_set_back_buffer_size(width, height);
  }
}

static void gl_end_frame() {
  gl_state_t* st = gl_state();
  glFlush();
  gl_read_back_t* r = &st->read_back;
  if (r->pixels) {
    gl_backend_read_pixels(r->framebuffer, r->x, r->y, r->width, r->height, r->pixels);
    r->pixels = nullptr;
  }
  gl_context_swap();
}

// ---- read-back ------------------------------------------------------------------------

bool gl_backend_read_pixels(u16 framebuffer, i32 x, i32 y, i32 width, i32 height, u8* rgba) {
  gl_state_t* st = gl_state();
  if (framebuffer >= GFX_MAX_FRAMEBUFFERS || !st->framebuffers[framebuffer].live || width <= 0 || height <= 0) {
    return false;
  }
  const gl_framebuffer_t* fb = &st->framebuffers[framebuffer];
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fb->fbo);
  glReadBuffer(fb->fbo ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  glReadPixels(x, fb->height - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)previous);
  // OpenGL delivers the bottom row first.
  u32 pitch = (u32)width * 4;
  for (i32 top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    u8* a = rgba + (u64)top * pitch;
    u8* b = rgba + (u64)bottom * pitch;
    for (u32 i = 0; i < pitch; ++i) {
      u8 t = a[i];
      a[i] = b[i];
      b[i] = t;
    }
  }
  return true;
}

void gl_backend_read_at_end_frame(u16 framebuffer, i32 x, i32 y, i32 width, i32 height, u8* rgba) {
  gl_state()->read_back = {rgba, framebuffer, x, y, width, height};
}

// ---- the table ------------------------------------------------------------------------

static const gfx_backend_t GL_BACKEND = {
    gl_init,
    gl_thread_attach,
    gl_shutdown,
    gl_thread_detach,
    gl_begin_frame,
    gl_end_frame,
    gl_submit_draws,
    gl_create_vertex_buffer,
    gl_create_index_buffer,
    gl_create_constant_buffer,
    gl_create_vertex_layout,
    gl_create_vertex_shader,
    gl_create_pixel_shader,
    gl_create_program,
    gl_create_sampler,
    gl_create_texture,
    gl_create_framebuffer,
    gl_create_blend_state,
    gl_create_depth_state,
    gl_update_vertex_buffer,
    gl_update_index_buffer,
    gl_update_constant_buffer,
    gl_create_sampler,  // update_sampler
    gl_update_texture,
    gl_set_texture_sampler,
    gl_create_blend_state,  // update_blend_state
    gl_create_depth_state,  // update_depth_state
    gl_clear_framebuffer,
    gl_destroy_vertex_buffer,
    gl_destroy_index_buffer,
    gl_destroy_constant_buffer,
    gl_destroy_vertex_layout,
    gl_destroy_vertex_shader,
    gl_destroy_pixel_shader,
    gl_destroy_program,
    gl_destroy_sampler,
    gl_destroy_texture,
    gl_destroy_framebuffer,
    gl_destroy_blend_state,
    gl_destroy_depth_state,
};

const gfx_backend_module_t g_gfx_opengl = {&GL_BACKEND, sizeof(gl_state_t)};
