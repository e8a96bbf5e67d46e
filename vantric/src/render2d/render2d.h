// The 2D renderer context and frame submission.
//
// One render2d_t holds everything the 2D drawing of a frame needs: two
// alternating batches with their buffers, the registries of named render
// targets, render lists, shaders, render states and materials, 16 view
// descriptions, 4 preset samplers and the offscreen passes.
//
//     render2d_t* r = render2d_init();            // after gfx_init
//     ...register render states, shaders, materials; set r->frame_hook...
//     each tick:  render2d_reset_lists(r);  ...push commands...
//     each drawn frame:  render2d_submit(r);  gfx_submit_frame();
//
// The frame hook (called from render2d_submit) sets views and executes lists:
//
//     render2d_set_view(r, &r->views[0], 0);
//     render_list_sort(list);
//     render2d_execute_list(r, list, 0);
//
// Main thread only. All per-frame memory comes from the front end's frame
// arena; a frame that fills its constants or the vertex and index buffers
// drops what does not fit, counted in refused_last_frame and logged once a
// frame. font_get and view indices are not range-checked.
#pragma once

#include "core/types.h"
#include "gfx/gfx.h"
#include "render2d/batch.h"
#include "render2d/material.h"
#include "render2d/render_list.h"
#include "render2d/render_target.h"
#include "render2d/shader_file.h"
#include "render2d/view.h"

struct font_t;
struct sprite_bank_t;

enum : u32 {
  RENDER_CONSTANT_BYTES = 65536,  // one constant buffer: 256 blocks, as far as a binding's offset reaches
  RENDER_CONSTANT_BLOCK = 256,
  // A frame's constants: the frame's block, a block per view set and one per
  // material clone, whose table holds at most 4,096 materials, fit 18 buffers.
  RENDER_CONSTANT_BUFFERS = 18,
  RENDER_LIST_NAME_CAPACITY = 16,
  RENDER_VIEW_COUNT = 16,
  RENDER_FONT_SLOTS = 128,
  RENDER_SPRITE_BANKS = 16,
  RENDER_PRESET_SAMPLERS = 4,
};

// Preset samplers: linear clamp, linear wrap, point clamp, point wrap.
enum : u32 {
  RENDER_SAMPLER_LINEAR_CLAMP = 2709,
  RENDER_SAMPLER_LINEAR_WRAP = 21,
  RENDER_SAMPLER_POINT_CLAMP = 2688,
  RENDER_SAMPLER_POINT_WRAP = 0,
};

struct render_batch_t {
  u16 constant_buffers[RENDER_CONSTANT_BUFFERS];  // 64 KiB each, filled in order
  u16 vertex_buffer;    // RENDER_FRAME_VERTICES vertices
  u16 index_buffer;     // RENDER_FRAME_INDICES u16 indices
  gfx_blob_t* vertex_blob;
  gfx_blob_t* index_blob;
  gfx_blob_t* constant_blobs[RENDER_CONSTANT_BUFFERS];  // taken from the frame arena as the frame needs them
  i32 segment_base;   // first vertex of the current segment
  i32 vertex_count;   // vertices of the current segment
  i32 index_count;    // this frame
  i32 constant_bytes; // this frame over all its buffers, a multiple of 256
  u32 refused_constants;  // blocks this frame's constants refused
  u32 refused_vertices;   // commands this frame's vertex and index buffers refused
  gfx_draw_t pending;
  f32 clip_planes[6][4];
};

// Room for `vertices` more vertices and `indices` more indices: starts a new
// segment when the current one would pass 65,536 vertices. False (logged)
// when the frame's buffers cannot take them.
static inline bool render2d_reserve(render_batch_t* b, u32 vertices, u32 indices) {
  const u64 segment_vertices = (u64)b->vertex_count + vertices;
  if (segment_vertices <= RENDER_SEGMENT_VERTICES && (u64)b->segment_base + segment_vertices <= RENDER_FRAME_VERTICES &&
      (u64)b->index_count + indices <= RENDER_FRAME_INDICES && b->vertex_blob) {
    return true;
  }
  return render2d_reserve_next_segment(b, vertices, indices);
}

typedef void (*render2d_frame_hook_fn)(render2d_t* renderer, u32 user);

struct render2d_view_t {
  view_desc_t desc;
  render2d_t* renderer;
};

struct render2d_t {
  render_batch_t batches[2];
  u32 current_batch;
  // What the last submitted frame left out: commands its lists and buffers
  // refused and draws the front end's draw list refused.
  u32 refused_last_frame;
  render2d_frame_hook_fn frame_hook;
  u32 frame_hook_user;

  u32 target_count;
  u32 target_hashes[RENDER_TARGET_NAME_CAPACITY];
  u16 target_framebuffers[RENDER_TARGET_NAME_CAPACITY];

  u32 list_count;
  u32 list_hashes[RENDER_LIST_NAME_CAPACITY];
  render_list_t* lists[RENDER_LIST_NAME_CAPACITY];

  shader_table_t shaders;
  render_state_table_t states;
  material_table_t materials;

  render2d_view_t views[RENDER_VIEW_COUNT];

  u32 font_hashes[RENDER_FONT_SLOTS];
  font_t* fonts[RENDER_FONT_SLOTS];
  sprite_bank_t* sprite_banks[RENDER_SPRITE_BANKS];

  material_name_table_t material_names;
  u16 samplers[RENDER_PRESET_SAMPLERS];

  u32 pass_count;  // acquired this frame
  u8 pass_in_use[RENDER_PASS_CAPACITY];
  u8 pass_created[RENDER_PASS_CAPACITY];
  i64 pass_last_use[RENDER_PASS_CAPACITY];  // milliseconds since start
  render_pass_desc_t pass_requests[RENDER_PASS_CAPACITY];
  render_pass_t* passes_acquired[RENDER_PASS_CAPACITY];
  render_pass_t passes[RENDER_PASS_CAPACITY];
};

// A new context (after gfx_init): buffers, samplers, views and "back_buffer".
render2d_t* render2d_init();

// Frees what the context owns in memory (lists of passes, names, uniform
// tables); graphics handles are left to gfx_shutdown.
void render2d_destroy(render2d_t* r);

// Empties every named list and every pass list acquired this frame, and
// releases the passes and the material clones made for their commands.
void render2d_reset_lists(render2d_t* r);

// Registers a list under `name` (the draw module's queues); false when 16 are
// registered or the name is present.
bool render2d_add_list(render2d_t* r, const char* name, render_list_t* list);

// Begin the frame, render the passes (last acquired first), call the frame
// hook, upload the batch and switch batches.
void render2d_submit(render2d_t* r);

void render2d_begin_frame(render2d_t* r);
void render2d_set_view(render2d_t* r, const view_desc_t* v, u32 view_index);
void render2d_execute_list(render2d_t* r, render_list_t* list, u32 view_index);

static inline render_batch_t* render2d_batch(render2d_t* r) { return &r->batches[r->current_batch]; }
static inline font_t* font_get(render2d_t* r, u32 slot) { return r->fonts[slot]; }
