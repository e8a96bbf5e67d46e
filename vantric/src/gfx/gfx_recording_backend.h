// A graphics backend that executes nothing and records every operation it is
// given, with its arguments, so that everything above the backend is tested
// (and measured) without a graphics interface.
//
//     gfx_recording_configure(GFX_REC_KEEP_ALL, 1280, 720);
//     gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
//     ... record, gfx_submit_frame(), gfx_wait_idle() ...
//     for (u32 i = 0; i < s_gfx_recording->op_count; ++i) check(s_gfx_recording->ops[i]);
//
// It behaves like a backend where the front end can see it: init allocates
// framebuffer 0 at the configured size, and submit_draws diffs the draws with
// gfx_draw_state (recording the groups a real backend would set) and
// overwrites scissor rectangle 0 on every view change. Operations run on the
// render thread; read the log after gfx_wait_idle or gfx_shutdown. The log is
// fixed-size storage of this module: what does not fit is counted in
// `dropped`, never written.
#pragma once

#include "core/types.h"
#include "gfx/gfx.h"
#include "gfx/gfx_draw_state.h"

// Not a real backend id: the front end stores it and chooses nothing by it.
enum : u32 { GFX_BACKEND_RECORDING = 100 };

extern const gfx_backend_module_t g_gfx_recording;

enum : u32 {
  GFX_REC_KEEP_OPS = 1,    // log every operation
  GFX_REC_KEEP_DATA = 2,   // with a copy of its data (blob bytes, layout descriptions, texture lists)
  GFX_REC_KEEP_DRAWS = 4,  // log every draw record with its changes
  GFX_REC_KEEP_ALL = 7,
};

enum : u32 {
  GFX_REC_OP_CAPACITY = 1u << 16,
  GFX_REC_DATA_CAPACITY = 1u << 22,
  GFX_REC_DRAW_CAPACITY = 1u << 16,
};

// One backend operation. Arguments by slot:
//   create buffers (7-9)         arg = {size, flags}, data
//   create_vertex_layout (10)    handle2 = vertex shader, data = the 40-byte description
//   create shaders (11, 12)      data
//   create_program (13)          handle2 = vertex shader, handle3 = pixel shader
//   samplers, blend, depth       desc
//   create_texture (15)          arg = {width, height, format, flags}, handle2 = default sampler, data
//   create_framebuffer (16)      arg = {count}, data = the u16 texture handles
//   update buffers (19-21)       arg = {offset, size, discard}, data
//   update_texture (23)          arg = {x, y, width, height} (signed), data
//   set_texture_sampler (24)     handle2 = sampler
//   clear_framebuffer (27)       arg = {flags, colour}, depth, stencil
//   submit_draws (6)             arg = {count}, draw_first = its first entry in draws
struct gfx_rec_op_t {
  u32 slot;    // GFX_SLOT_*
  u32 frame;   // begin_frame calls so far (0 for init and thread_attach)
  u16 handle;  // the first handle argument, GFX_NONE for slots without one
  u16 handle2;
  u16 handle3;
  u32 arg[4];
  u64 desc;
  f32 depth;
  u8 stencil;
  u8 has_data;       // the data pointer was not null
  u32 data_size;     // the size passed with the data
  u32 data_offset;   // where its copy starts in data (GFX_REC_KEEP_DATA)
  u32 draw_first;
};

struct gfx_rec_draw_t {
  gfx_draw_t draw;
  u32 frame;
  u32 changes;                // GFX_DRAW_* groups a backend sets for it
  u32 raster_changed;         // key bits 0-4 that changed
  gfx_scissor_rect_t scissor; // the rectangle its scissor index selected when it ran
};

struct gfx_recording_t {
  u32 options;  // GFX_REC_KEEP_*, as configured at init
  u32 back_buffer_width;
  u32 back_buffer_height;

  u32 frames_begun;
  u32 frames_ended;
  u64 ops_seen;    // every operation, kept or not
  u64 draws_seen;  // every draw record, kept or not
  u32 dropped;     // operations, draws or data bytes that did not fit

  gfx_draw_state_t draw_state;

  u32 op_count;
  gfx_rec_op_t ops[GFX_REC_OP_CAPACITY];
  u32 draw_count;
  gfx_rec_draw_t draws[GFX_REC_DRAW_CAPACITY];
  u32 data_used;
  u8 data[GFX_REC_DATA_CAPACITY];
};

extern gfx_recording_t* s_gfx_recording;

// Chooses what the next init keeps and framebuffer 0's size (defaults: keep
// everything, 1280 x 720). Call before gfx_init_with_backend.
void gfx_recording_configure(u32 options, u32 back_buffer_width, u32 back_buffer_height);

// Empties the logs and the counters (not the options); call while the render thread is idle.
void gfx_recording_clear();

// Logged operations of `slot`.
u32 gfx_recording_count(u32 slot);

// The nth logged operation of `slot`, or null.
const gfx_rec_op_t* gfx_recording_find(u32 slot, u32 nth);

// The copy of an operation's data (null unless kept).
const u8* gfx_recording_data(const gfx_rec_op_t* op);
