// The OpenGL backend's own state: one record per front-end handle of each
// kind, the window's context and what the draw loop remembers between draws.
//
// Internal to gfx_opengl/: the record lives in the backend block after the
// graphics context header (zeroed before init) and is only touched on the
// thread that holds the OpenGL context. A record whose name is 0 has no
// OpenGL object (never created, creation failed, or destroyed).
#pragma once

#include "gfx/gfx_context.h"
#include "gfx/gfx_draw_state.h"
#include "gfx_opengl/gl_api.h"

struct gl_buffer_t {
  u32 size;
  u32 flags;  // GFX_BUFFER_*
  GLuint name;
};

struct gl_shader_t {
  GLuint name;
};

// A name the program does not have is stored as all ones.
struct gl_program_t {
  GLuint name;
  u16 vertex_shader;
  u16 pixel_shader;
  GLint attributes[GFX_SEMANTIC_COUNT];  // "_position", "_color", "_texcoord", "_normal"
  GLint samplers[GFX_BIND_SLOTS];        // "_texture0" .. "_texture7"
  GLuint blocks[GFX_CBUFFER_SLOTS];      // "cbuffer0" .. "cbuffer7"
};

struct gl_layout_t {
  gfx_vertex_layout_desc_t desc;
};

// The descriptor and the texture parameters it stands for.
struct gl_sampler_t {
  u32 desc;
  u8 live;
  GLint min_filter, mag_filter;
  GLint wrap_s, wrap_t, wrap_r;
  GLint compare;
};

struct gl_texture_t {
  u16 width;
  u16 height;
  u32 format;  // GFX_FORMAT_*
  u32 flags;   // GFX_TEXTURE_*
  u16 default_sampler;
  // Sampler parameters live in the texture object: the sampler last written
  // into it, GFX_NONE when none (or when that sampler changed since).
  u16 applied_sampler;
  GLuint name;
};

enum { GL_COLOUR_TARGETS = 8 };

struct gl_framebuffer_t {
  u8 live;  // framebuffer 0 is live with object name 0
  u32 count;
  u16 textures[GL_COLOUR_TARGETS];  // GFX_NONE when unused
  GLuint fbo;
  GLuint depth_stencil;
  u16 width;
  u16 height;
};

struct gl_blend_t {
  u32 desc;
  GLenum colour_src, colour_dst, colour_equation;
  GLenum alpha_src, alpha_dst, alpha_equation;
  GLboolean enabled;
  GLboolean write[4];  // red, green, blue (descriptor bit 3), alpha (bit 2)
};

struct gl_stencil_face_t {
  GLenum fail, depth_fail, pass, func;
};

struct gl_depth_t {
  u64 desc;
  GLboolean depth_test, depth_write;
  GLenum depth_func;
  GLboolean stencil_test;
  gl_stencil_face_t front, back;
  GLint reference;
  GLuint read_mask, write_mask;
};

// A test's request to read pixels back at the next end_frame, before the swap.
struct gl_read_back_t {
  u8* pixels;  // null: nothing requested
  u16 framebuffer;
  i32 x, y, width, height;
};

struct gl_state_t {
  void* window;   // the platform's window: SDL_Window* or HWND
  void* context;  // SDL_GLContext or HGLRC; null without a context
  u8 thread_batched;  // the thread holding the context left ordinary scheduling for batch

  gl_buffer_t vertex_buffers[GFX_MAX_VERTEX_BUFFERS];
  gl_buffer_t index_buffers[GFX_MAX_INDEX_BUFFERS];
  gl_buffer_t constant_buffers[GFX_MAX_CONSTANT_BUFFERS];
  gl_shader_t vertex_shaders[GFX_MAX_VERTEX_SHADERS];
  gl_shader_t pixel_shaders[GFX_MAX_PIXEL_SHADERS];
  gl_program_t programs[GFX_MAX_PROGRAMS];
  gl_layout_t layouts[GFX_MAX_VERTEX_LAYOUTS];
  gl_sampler_t samplers[GFX_MAX_SAMPLERS];
  gl_texture_t textures[GFX_MAX_TEXTURES];
  gl_framebuffer_t framebuffers[GFX_MAX_FRAMEBUFFERS];
  gl_blend_t blend_states[GFX_MAX_BLEND_STATES];
  gl_depth_t depth_states[GFX_MAX_DEPTH_STATES];

  // The draw loop: the previous draw record, and the texture object bound on
  // each of the eight units (0 unknown), so a unit is rebound only on change.
  gfx_draw_state_t draws;
  GLuint unit_textures[GFX_BIND_SLOTS];
  u32 enabled_attributes;  // bit n: vertex attribute array n is enabled

  gl_read_back_t read_back;
};

static inline gl_state_t* gl_state() { return (gl_state_t*)gfx_backend_state(); }

// ---- the context: gl_context_sdl.cpp or gl_context_wgl.cpp ------------------------------

// Creates the context on the platform's window, current on this thread, with
// every entry point loaded, and reports the window's drawable size; stops the
// program when that fails (nothing could be drawn).
void gl_context_create(u32* width, u32* height);
// Makes the context current on the calling thread, or lets it go.
void gl_context_acquire();
void gl_context_release();
// Makes the context current on the render thread, which it starts.
void gl_context_thread_begin();
// Lets the context go on a thread that ends afterwards.
void gl_context_thread_end();
void gl_context_destroy();
// The window's drawable size in pixels: framebuffer 0's size.
void gl_context_drawable_size(u32* width, u32* height);
// Presents the back buffer.
void gl_context_swap();

// ---- shared between the backend's files -------------------------------------------------

// Clears what `flags` name on the framebuffer object `fbo`, with every write
// mask open and the scissor test off (the next draw sets them again).
void gl_clear(GLuint fbo, u32 flags, u32 colour, f32 depth, u8 stencil);

// Drops the texture object `name` from the unit cache (it was deleted or
// rebound outside the draw loop).
void gl_forget_unit_texture(GLuint name);

// Binds texture `name` on unit 0 outside the draw loop and notes it, so the
// loop rebinds unit 0 when a draw wants another texture there.
void gl_bind_unit0(GLuint name);

// Deletes every live object of every kind (walking the front end's pools).
void gl_destroy_all();

// The 40-slot operations implemented in gl_resources.cpp and gl_draw.cpp.
void gl_create_vertex_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size);
void gl_create_index_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size);
void gl_create_constant_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size);
void gl_create_vertex_layout(u16 handle, const gfx_vertex_layout_desc_t* desc, u16 vertex_shader);
void gl_create_vertex_shader(u16 handle, const void* data, u32 data_size);
void gl_create_pixel_shader(u16 handle, const void* data, u32 data_size);
void gl_create_program(u16 handle, u16 vertex_shader, u16 pixel_shader);
void gl_create_sampler(u16 handle, u32 desc);  // also the update
void gl_create_texture(u16 handle, u32 width, u32 height, u32 format, u32 flags, u16 default_sampler,
                       const void* data, u32 data_size);
void gl_create_framebuffer(u16 handle, const u16* textures, u32 count);
void gl_create_blend_state(u16 handle, u32 desc);  // also the update
void gl_create_depth_state(u16 handle, u64 desc);  // also the update
void gl_update_vertex_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size);
void gl_update_index_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size);
void gl_update_constant_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size);
void gl_update_texture(u16 handle, i32 x, i32 y, i32 width, i32 height, const void* data, u32 data_size);
void gl_set_texture_sampler(u16 texture, u16 sampler);
void gl_clear_framebuffer(u16 handle, u32 flags, u32 colour, f32 depth, u8 stencil);
void gl_destroy_vertex_buffer(u16 handle);
void gl_destroy_index_buffer(u16 handle);
void gl_destroy_constant_buffer(u16 handle);
void gl_destroy_vertex_shader(u16 handle);
void gl_destroy_vertex_layout(u16 handle);
void gl_destroy_pixel_shader(u16 handle);
void gl_destroy_program(u16 handle);
void gl_destroy_sampler(u16 handle);
void gl_destroy_texture(u16 handle);
void gl_destroy_framebuffer(u16 handle);
void gl_destroy_blend_state(u16 handle);
void gl_destroy_depth_state(u16 handle);
void gl_submit_draws(const gfx_draw_t* draws, i32 count);
