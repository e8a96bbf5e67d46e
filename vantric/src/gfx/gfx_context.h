// The graphics context: the one record behind the front end, visible to the
// backends and the render thread.
//
// Everything lives in one 32 MiB block allocated by gfx_init and never grown:
// this header (pools, per-handle tables, the two command buffers), then the
// backend's state block (gfx_backend_state), then the frame arena, which takes
// the rest. s_gfx points at it from gfx_init until gfx_shutdown.
//
// Backends read the executing command buffer (its views and scissor
// rectangles), fill program reflection records, allocate framebuffer 0 with
// gfx_backend_alloc_back_buffer and report the window's size with
// gfx_set_back_buffer_size. Other code goes through gfx.h.
#pragma once

#include <condition_variable>
#include <mutex>

#include "core/handle_pool.h"
#include "core/thread.h"
#include "core/types.h"
#include "gfx/gfx.h"

enum : u32 {
  GFX_CONTEXT_BLOCK_SIZE = 32u << 20,
  GFX_STREAM_CAPACITY = 262144,
  GFX_HANDLE_TOTAL = GFX_MAX_VERTEX_BUFFERS + GFX_MAX_INDEX_BUFFERS + GFX_MAX_CONSTANT_BUFFERS +
                     GFX_MAX_VERTEX_SHADERS + GFX_MAX_PIXEL_SHADERS + GFX_MAX_PROGRAMS + GFX_MAX_SAMPLERS +
                     GFX_MAX_TEXTURES + GFX_MAX_FRAMEBUFFERS + GFX_MAX_VERTEX_LAYOUTS + GFX_MAX_BLEND_STATES +
                     GFX_MAX_DEPTH_STATES,
};

// ---- commands -------------------------------------------------------------------------

// Opcodes of the command streams: one byte, then the arguments packed
// little-endian with no padding (sizes in gfx.cpp).
enum : u8 {
  GFX_OP_CREATE_VERTEX_BUFFER = 0,    // u16 handle, u32 size, u32 flags, u64 blob
  GFX_OP_CREATE_INDEX_BUFFER = 1,     // as 0
  GFX_OP_CREATE_CONSTANT_BUFFER = 2,  // as 0
  GFX_OP_CREATE_VERTEX_LAYOUT = 3,    // u16 handle, 40-byte description, u16 vertex shader
  GFX_OP_CREATE_VERTEX_SHADER = 4,    // u16 handle, u64 blob
  GFX_OP_CREATE_PIXEL_SHADER = 5,     // u16 handle, u64 blob
  GFX_OP_CREATE_PROGRAM = 6,          // u16 handle, u16 vertex shader, u16 pixel shader, u8 n, n x 32 bytes
  GFX_OP_CREATE_SAMPLER = 7,          // u16 handle, u32 descriptor
  GFX_OP_CREATE_TEXTURE = 8,          // u16 handle, u32 width, height, format, flags, u16 sampler, u64 blob
  GFX_OP_CREATE_FRAMEBUFFER = 9,      // u16 handle, u32 n, n x u16 colour texture
  GFX_OP_CREATE_BLEND_STATE = 10,     // u16 handle, u32 descriptor
  GFX_OP_CREATE_DEPTH_STATE = 11,     // u16 handle, u64 descriptor
  GFX_OP_UPDATE_VERTEX_BUFFER = 12,   // u16 handle, u32 offset, u32 size, u32 discard, u64 blob
  GFX_OP_UPDATE_INDEX_BUFFER = 13,    // as 12
  GFX_OP_UPDATE_CONSTANT_BUFFER = 14, // as 12
  GFX_OP_UPDATE_SAMPLER = 15,         // u16 handle, u32 descriptor
  GFX_OP_UPDATE_TEXTURE = 16,         // u16 handle, i16 x, y, width, height, u64 blob
  GFX_OP_SET_TEXTURE_SAMPLER = 17,    // u16 texture, u16 sampler
  GFX_OP_UPDATE_BLEND_STATE = 18,     // u16 handle, u32 descriptor
  GFX_OP_UPDATE_DEPTH_STATE = 19,     // u16 handle, u64 descriptor
  GFX_OP_CLEAR_FRAMEBUFFER = 20,      // u16 framebuffer, u32 flags, u32 colour, f32 depth, u8 stencil
  GFX_OP_DESTROY_FIRST = 22,          // + kind: u16 handle; opcode 21 is not assigned
  GFX_OP_COUNT = GFX_OP_DESTROY_FIRST + GFX_KIND_COUNT,
};

// Bytes of one program entry after the count of GFX_OP_CREATE_PROGRAM (skipped on replay).
enum : u32 { GFX_PROGRAM_ENTRY_SIZE = 32 };

struct gfx_command_stream_t {
  u32 written;  // bytes recorded
  u32 read;     // replay position
  u8 bytes[GFX_STREAM_CAPACITY];
};

struct gfx_command_buffer_t {
  gfx_command_stream_t pre_draw;   // everything but destroys, replayed before the draws
  gfx_command_stream_t post_draw;  // destroys, replayed after the draws
  u32 draw_count;
  u32 draws_refused;  // pushes the full draw list refused (the first is logged)
  gfx_draw_t draws[GFX_DRAW_CAPACITY];
  gfx_view_t views[GFX_VIEW_COUNT];  // copies taken at handover
  gfx_scissor_rect_t scissors[GFX_SCISSOR_COUNT];
  // Handles destroyed in this frame, returned to their pools after it ran:
  // per kind a list as long as the pool, laid back to back in pool order.
  u16 release_counts[GFX_KIND_COUNT];
  u16 release_lists[GFX_HANDLE_TOTAL];
};

// ---- per-handle tables ----------------------------------------------------------------

struct gfx_texture_info_t {
  u16 width;
  u16 height;
  u32 format;
  u32 flags;
  u16 default_sampler;
};

struct gfx_framebuffer_info_t {
  u16 colour_texture;  // GFX_NONE for framebuffer 0
  u32 width;
  u32 height;
};

// The twelve pools are the engine's handle pools: a sparse set whose live
// handles are dense[0 .. count-1]; freed handles come back most recent first.
typedef handle_pool_t gfx_handle_pool_t;

// ---- the context ----------------------------------------------------------------------

struct gfx_context_t {
  gfx_backend_t backend;  // a copy of the chosen table
  u32 backend_id;         // GFX_BACKEND_*

  // The recording lock guards the pools, the per-handle tables and the
  // streams; the arena lock the frame arena; the handover lock, with its three
  // condition variables, the hand-over of frames. Never hold the recording
  // and the arena lock together.
  std::mutex record_lock;
  std::mutex arena_lock;
  std::mutex handover_lock;
  std::condition_variable ready;  // the render thread has started
  std::condition_variable work;   // a frame is pending (or the thread should stop)
  std::condition_variable done;   // the pending frame has been executed

  thread_t render_thread;

  gfx_handle_pool_t pools[GFX_KIND_COUNT];
  u16 pool_storage[2 * GFX_HANDLE_TOTAL];

  gfx_view_t views[GFX_VIEW_COUNT];                // being recorded
  gfx_scissor_rect_t scissors[GFX_SCISSOR_COUNT];  // being recorded

  gfx_texture_info_t textures[GFX_MAX_TEXTURES];
  gfx_program_info_t programs[GFX_MAX_PROGRAMS];
  gfx_framebuffer_info_t framebuffers[GFX_MAX_FRAMEBUFFERS];

  gfx_command_buffer_t buffers[2];
  gfx_command_buffer_t* recording;
  gfx_command_buffer_t* executing;

  gfx_frame_arena_t arena;

  u32 frame_pending;
  u32 multisample_count;  // always 1; backends use it for the swap chain and depth buffers
  u32 render_thread_starting;
  u32 render_thread_running;
};

extern gfx_context_t* s_gfx;

// The backend's state block starts here, after the header.
enum : u64 { GFX_BACKEND_STATE_OFFSET = (sizeof(gfx_context_t) + 15) & ~(u64)15 };

static inline void* gfx_backend_state() { return (u8*)s_gfx + GFX_BACKEND_STATE_OFFSET; }

// The release list of `kind` inside a command buffer.
u16* gfx_release_list(gfx_command_buffer_t* buffer, u32 kind);

// ---- backend side ---------------------------------------------------------------------

// For a backend's init: allocates the framebuffer handle that stands for the
// window's back buffer (0 in a fresh context) sized width x height.
u16 gfx_backend_alloc_back_buffer(u32 width, u32 height);

// Records the window's client size as framebuffer 0's (what gfx_framebuffer_size(0) reports).
void gfx_set_back_buffer_size(u32 width, u32 height);

// ---- render-thread side ---------------------------------------------------------------

// Replays one stream against the backend, from its read position to its written size.
void gfx_execute_commands(gfx_command_stream_t* stream);

// Releases the external blobs of a stream without replaying it (frames dropped at shutdown).
void gfx_discard_commands(gfx_command_stream_t* stream);

// Returns the handles of the buffer's release lists to their pools; takes the recording lock.
void gfx_release_handles(gfx_command_buffer_t* buffer);

// The render thread's body (gfx_render_thread.cpp).
void gfx_render_thread(void* context);

// Starts the render thread and waits until it has attached to the backend;
// fatal when the thread cannot be created.
void gfx_render_thread_start();

// After the render thread has stopped: releases the blobs of the frame never
// handed over, deletes the locks, shuts the backend down and frees the block.
void gfx_context_destroy();
