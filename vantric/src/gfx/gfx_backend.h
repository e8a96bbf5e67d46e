// Graphics backends: the table of 40 operations every backend implements, and
// the packed formats that callers build and backends decode.
//
// The front end (gfx.h) owns handle numbers and records commands; a backend
// turns the replayed commands and draw records into calls of one graphics
// interface. gfx_init copies the chosen table into the context; afterwards
// every operation except init runs on the render thread, one at a time, so a
// backend needs no locks of its own. Each backend keeps its state in the block
// after the context header (gfx_backend_state in gfx_context.h), one record per
// handle of each kind, indexed by the front-end handle.
//
// Data arguments are a blob's (data, size), or (null, 0) when the command had
// no blob. Descriptions here are plain integers with named fields and small
// decode helpers; GFX_*_DEFAULT are the values the front end creates handle 0
// of its sampler, blend and depth-stencil pools with.
//
// This header holds no behaviour beyond decoding; the diffing of consecutive
// draw records lives in gfx_draw_state.h.
#pragma once

#include "core/hash.h"
#include "core/types.h"

struct gfx_draw_t;

// ---- the operation table ------------------------------------------------------------

struct gfx_vertex_layout_desc_t;

struct gfx_backend_t {
  void (*init)();
  void (*thread_attach)();
  void (*shutdown)();
  void (*thread_detach)();
  void (*begin_frame)();
  void (*end_frame)();
  void (*submit_draws)(const gfx_draw_t* draws, i32 count);
  void (*create_vertex_buffer)(u16 handle, u32 size, u32 flags, const void* data, u32 data_size);
  void (*create_index_buffer)(u16 handle, u32 size, u32 flags, const void* data, u32 data_size);
  void (*create_constant_buffer)(u16 handle, u32 size, u32 flags, const void* data, u32 data_size);
  void (*create_vertex_layout)(u16 handle, const gfx_vertex_layout_desc_t* desc, u16 vertex_shader);
  void (*create_vertex_shader)(u16 handle, const void* data, u32 data_size);
  void (*create_pixel_shader)(u16 handle, const void* data, u32 data_size);
  void (*create_program)(u16 handle, u16 vertex_shader, u16 pixel_shader);
  void (*create_sampler)(u16 handle, u32 desc);
  void (*create_texture)(u16 handle, u32 width, u32 height, u32 format, u32 flags, u16 default_sampler,
                         const void* data, u32 data_size);
  void (*create_framebuffer)(u16 handle, const u16* textures, u32 count);
  void (*create_blend_state)(u16 handle, u32 desc);
  void (*create_depth_state)(u16 handle, u64 desc);
  void (*update_vertex_buffer)(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size);
  void (*update_index_buffer)(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size);
  void (*update_constant_buffer)(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size);
  void (*update_sampler)(u16 handle, u32 desc);
  void (*update_texture)(u16 handle, i32 x, i32 y, i32 width, i32 height, const void* data, u32 data_size);
  void (*set_texture_sampler)(u16 texture, u16 sampler);
  void (*update_blend_state)(u16 handle, u32 desc);
  void (*update_depth_state)(u16 handle, u64 desc);
  void (*clear_framebuffer)(u16 handle, u32 flags, u32 colour, f32 depth, u8 stencil);
  void (*destroy_vertex_buffer)(u16 handle);
  void (*destroy_index_buffer)(u16 handle);
  void (*destroy_constant_buffer)(u16 handle);
  void (*destroy_vertex_layout)(u16 handle);
  void (*destroy_vertex_shader)(u16 handle);
  void (*destroy_pixel_shader)(u16 handle);
  void (*destroy_program)(u16 handle);
  void (*destroy_sampler)(u16 handle);
  void (*destroy_texture)(u16 handle);
  void (*destroy_framebuffer)(u16 handle);
  void (*destroy_blend_state)(u16 handle);
  void (*destroy_depth_state)(u16 handle);
};

// Slot numbers of the table, in table order (the recording backend reports them).
enum : u32 {
  GFX_SLOT_INIT = 0,
  GFX_SLOT_THREAD_ATTACH = 1,
  GFX_SLOT_SHUTDOWN = 2,
  GFX_SLOT_THREAD_DETACH = 3,
  GFX_SLOT_BEGIN_FRAME = 4,
  GFX_SLOT_END_FRAME = 5,
  GFX_SLOT_SUBMIT_DRAWS = 6,
  GFX_SLOT_CREATE_VERTEX_BUFFER = 7,
  GFX_SLOT_CREATE_INDEX_BUFFER = 8,
  GFX_SLOT_CREATE_CONSTANT_BUFFER = 9,
  GFX_SLOT_CREATE_VERTEX_LAYOUT = 10,
  GFX_SLOT_CREATE_VERTEX_SHADER = 11,
  GFX_SLOT_CREATE_PIXEL_SHADER = 12,
  GFX_SLOT_CREATE_PROGRAM = 13,
  GFX_SLOT_CREATE_SAMPLER = 14,
  GFX_SLOT_CREATE_TEXTURE = 15,
  GFX_SLOT_CREATE_FRAMEBUFFER = 16,
  GFX_SLOT_CREATE_BLEND_STATE = 17,
  GFX_SLOT_CREATE_DEPTH_STATE = 18,
  GFX_SLOT_UPDATE_VERTEX_BUFFER = 19,
  GFX_SLOT_UPDATE_INDEX_BUFFER = 20,
  GFX_SLOT_UPDATE_CONSTANT_BUFFER = 21,
  GFX_SLOT_UPDATE_SAMPLER = 22,
  GFX_SLOT_UPDATE_TEXTURE = 23,
  GFX_SLOT_SET_TEXTURE_SAMPLER = 24,
  GFX_SLOT_UPDATE_BLEND_STATE = 25,
  GFX_SLOT_UPDATE_DEPTH_STATE = 26,
  GFX_SLOT_CLEAR_FRAMEBUFFER = 27,
  // The destroys follow the order of the creates, which is not the pool
  // order: gfx_destroy_slot maps a kind to its slot.
  GFX_SLOT_DESTROY_VERTEX_BUFFER = 28,
  GFX_SLOT_DESTROY_INDEX_BUFFER = 29,
  GFX_SLOT_DESTROY_CONSTANT_BUFFER = 30,
  GFX_SLOT_DESTROY_VERTEX_LAYOUT = 31,
  GFX_SLOT_DESTROY_VERTEX_SHADER = 32,
  GFX_SLOT_DESTROY_PIXEL_SHADER = 33,
  GFX_SLOT_DESTROY_PROGRAM = 34,
  GFX_SLOT_DESTROY_SAMPLER = 35,
  GFX_SLOT_DESTROY_TEXTURE = 36,
  GFX_SLOT_DESTROY_FRAMEBUFFER = 37,
  GFX_SLOT_DESTROY_BLEND_STATE = 38,
  GFX_SLOT_DESTROY_DEPTH_STATE = 39,
  GFX_SLOT_COUNT = 40,
};

// What a backend module exports: its table and the bytes of state it keeps in
// the block after the context header (the front end zeroes them before init).
struct gfx_backend_module_t {
  const gfx_backend_t* table;
  u32 state_size;
};

// Defined by the OpenGL backend (gfx_opengl/).
extern const gfx_backend_module_t g_gfx_opengl;

// ---- resource kinds and handles -----------------------------------------------------

enum : u16 { GFX_NONE = 65535 };  // no handle; also what a full pool returns

// The twelve resource kinds, in pool order.
enum : u32 {
  GFX_KIND_VERTEX_BUFFER = 0,
  GFX_KIND_INDEX_BUFFER = 1,
  GFX_KIND_CONSTANT_BUFFER = 2,
  GFX_KIND_VERTEX_SHADER = 3,
  GFX_KIND_PIXEL_SHADER = 4,
  GFX_KIND_PROGRAM = 5,
  GFX_KIND_SAMPLER = 6,
  GFX_KIND_TEXTURE = 7,
  GFX_KIND_FRAMEBUFFER = 8,
  GFX_KIND_VERTEX_LAYOUT = 9,
  GFX_KIND_BLEND_STATE = 10,
  GFX_KIND_DEPTH_STATE = 11,
  GFX_KIND_COUNT = 12,
};

// Pool capacities by kind; backends size their per-handle records with these.
enum : u32 {
  GFX_MAX_VERTEX_BUFFERS = 4096,
  GFX_MAX_INDEX_BUFFERS = 4096,
  GFX_MAX_CONSTANT_BUFFERS = 4096,
  GFX_MAX_VERTEX_SHADERS = 256,
  GFX_MAX_PIXEL_SHADERS = 256,
  GFX_MAX_PROGRAMS = 256,
  GFX_MAX_SAMPLERS = 4096,
  GFX_MAX_TEXTURES = 4096,
  GFX_MAX_FRAMEBUFFERS = 256,
  GFX_MAX_VERTEX_LAYOUTS = 256,
  GFX_MAX_BLEND_STATES = 64,
  GFX_MAX_DEPTH_STATES = 64,
};

static constexpr u32 GFX_KIND_CAPACITY[GFX_KIND_COUNT] = {
    GFX_MAX_VERTEX_BUFFERS, GFX_MAX_INDEX_BUFFERS, GFX_MAX_CONSTANT_BUFFERS, GFX_MAX_VERTEX_SHADERS,
    GFX_MAX_PIXEL_SHADERS,  GFX_MAX_PROGRAMS,      GFX_MAX_SAMPLERS,         GFX_MAX_TEXTURES,
    GFX_MAX_FRAMEBUFFERS,   GFX_MAX_VERTEX_LAYOUTS, GFX_MAX_BLEND_STATES,    GFX_MAX_DEPTH_STATES,
};

// The destroy slot of a kind.
static inline u32 gfx_destroy_slot(u32 kind) {
  static constexpr u8 SLOT[GFX_KIND_COUNT] = {
      GFX_SLOT_DESTROY_VERTEX_BUFFER, GFX_SLOT_DESTROY_INDEX_BUFFER, GFX_SLOT_DESTROY_CONSTANT_BUFFER,
      GFX_SLOT_DESTROY_VERTEX_SHADER, GFX_SLOT_DESTROY_PIXEL_SHADER,  GFX_SLOT_DESTROY_PROGRAM,
      GFX_SLOT_DESTROY_SAMPLER,       GFX_SLOT_DESTROY_TEXTURE,       GFX_SLOT_DESTROY_FRAMEBUFFER,
      GFX_SLOT_DESTROY_VERTEX_LAYOUT, GFX_SLOT_DESTROY_BLEND_STATE,   GFX_SLOT_DESTROY_DEPTH_STATE,
  };
  return SLOT[kind];
}

// A field of `bits` bits at `shift` of a packed 32- or 64-bit value.
static inline u32 gfx_bits(u64 value, u32 shift, u32 bits) { return (u32)((value >> shift) & ((1ull << bits) - 1)); }

// ---- buffers --------------------------------------------------------------------------

enum : u32 {
  GFX_BUFFER_DYNAMIC = 1,  // the CPU rewrites it with updates; otherwise filled once from the creation data
  GFX_BUFFER_INDEX32 = 2,  // index buffers: 32-bit indices, otherwise 16-bit
};

// ---- textures -------------------------------------------------------------------------

enum : u32 {
  GFX_FORMAT_RGBA8 = 0,  // 4 bytes a pixel
  GFX_FORMAT_R8 = 1,     // 1 byte a pixel
  GFX_FORMAT_BC7 = 2,    // 4x4 blocks of 16 bytes; a row of blocks is 4 x width bytes
};

enum : u32 {
  GFX_TEXTURE_RENDER_TARGET = 1,  // may be a framebuffer's colour texture
  GFX_TEXTURE_STAGING = 2,        // keeps a CPU-side copy like UPDATABLE; no caller sets it
  GFX_TEXTURE_UPDATABLE = 4,      // updated with update_texture
  GFX_TEXTURE_IMMUTABLE = 8,      // created once from its data, never updated
};

// Bytes from one row of pixels (BC7: one row of 4x4 blocks) to the next.
static inline u32 gfx_texture_row_pitch(u32 format, u32 width) {
  return format == GFX_FORMAT_R8 ? width : width * 4;
}

// Rows in the data: pixel rows, or BC7 block rows.
static inline u32 gfx_texture_rows(u32 format, u32 height) {
  return format == GFX_FORMAT_BC7 ? (height + 3) / 4 : height;
}

// Bytes of tightly packed data for a whole texture of one level.
static inline u32 gfx_texture_data_size(u32 format, u32 width, u32 height) {
  u32 w = format == GFX_FORMAT_BC7 ? (width + 3) / 4 * 4 : width;
  return gfx_texture_row_pitch(format, w) * gfx_texture_rows(format, height);
}

// ---- vertex layouts -------------------------------------------------------------------

enum : u8 {
  GFX_SEMANTIC_POSITION = 0,
  GFX_SEMANTIC_COLOR = 1,
  GFX_SEMANTIC_TEXCOORD = 2,
  GFX_SEMANTIC_NORMAL = 3,
  GFX_SEMANTIC_COUNT = 4,
};

enum : u8 {
  GFX_COMPONENT_FLOAT = 0,   // 32-bit float
  GFX_COMPONENT_INT = 1,     // 32-bit signed integer
  GFX_COMPONENT_UINT = 2,    // 32-bit unsigned integer
  GFX_COMPONENT_UNORM8 = 3,  // 8-bit unsigned normalised (1, 2 or 4 components)
};

enum { GFX_VERTEX_ELEMENT_CAPACITY = 8 };

struct gfx_vertex_element_t {
  u8 semantic;        // GFX_SEMANTIC_*; semantic index is always 0
  u8 type;            // GFX_COMPONENT_*
  u8 count;           // components, 1-4
  u8 offset;          // byte offset in the vertex
};

struct gfx_vertex_layout_desc_t {
  gfx_vertex_element_t elements[GFX_VERTEX_ELEMENT_CAPACITY];
  u16 count;   // elements used
  u16 stride;  // bytes from one vertex to the next
  u32 hash;    // MurmurHash3 (seed 0) of the first count x 4 bytes of elements: the layout's identity
};
static_assert(sizeof(gfx_vertex_layout_desc_t) == 40, "the vertex layout description is 40 bytes");

// Bytes one element takes in the vertex.
static inline u32 gfx_vertex_element_size(const gfx_vertex_element_t* e) {
  return e->type == GFX_COMPONENT_UNORM8 ? e->count : e->count * 4u;
}

// Fills a description from `count` elements (at most 8) lying back to back in
// vertex buffer 0: each offset is the sum of the sizes before it, the stride
// the sum of all, and the hash identifies the layout. The input offsets are
// ignored.
static inline gfx_vertex_layout_desc_t gfx_vertex_layout_make(const gfx_vertex_element_t* elements, u32 count) {
  gfx_vertex_layout_desc_t desc = {};
  if (count > GFX_VERTEX_ELEMENT_CAPACITY) count = GFX_VERTEX_ELEMENT_CAPACITY;
  u32 offset = 0;
  for (u32 i = 0; i < count; ++i) {
    desc.elements[i] = elements[i];
    desc.elements[i].offset = (u8)offset;
    offset += gfx_vertex_element_size(&elements[i]);
  }
  desc.count = (u16)count;
  desc.stride = (u16)offset;
  desc.hash = hash_bytes(0, desc.elements, count * 4);
  return desc;
}

// ---- samplers -------------------------------------------------------------------------

enum : u32 {
  GFX_FILTER_POINT = 0,
  GFX_FILTER_LINEAR = 1,
  GFX_FILTER_ANISOTROPIC = 2,  // 3 reads as point too
};

enum : u32 {
  GFX_ADDRESS_WRAP = 0,
  GFX_ADDRESS_MIRROR = 1,
  GFX_ADDRESS_CLAMP = 2,
  GFX_ADDRESS_BORDER = 3,
};

// Sampler comparisons (an order different from the depth-stencil comparisons).
enum : u32 {
  GFX_SAMPLER_CMP_NEVER = 0,
  GFX_SAMPLER_CMP_EQUAL = 1,
  GFX_SAMPLER_CMP_NOT_EQUAL = 2,
  GFX_SAMPLER_CMP_LESS = 3,
  GFX_SAMPLER_CMP_LESS_EQUAL = 4,
  GFX_SAMPLER_CMP_GREATER = 5,
  GFX_SAMPLER_CMP_GREATER_EQUAL = 6,
  GFX_SAMPLER_CMP_ALWAYS = 7,
};

// Sampler descriptor fields (u32). Maximum anisotropy is 1, the LOD range 0 to
// the largest float, LOD bias 0, border colour transparent black.
enum : u32 {
  GFX_SAMPLER_MIN_SHIFT = 0,  // 2 bits, GFX_FILTER_*
  GFX_SAMPLER_MAG_SHIFT = 2,  // 2 bits
  GFX_SAMPLER_MIP_SHIFT = 4,  // 2 bits
  GFX_SAMPLER_U_SHIFT = 6,    // 2 bits, GFX_ADDRESS_*
  GFX_SAMPLER_V_SHIFT = 8,    // 2 bits
  GFX_SAMPLER_W_SHIFT = 10,   // 2 bits
  GFX_SAMPLER_CMP_SHIFT = 12, // 3 bits, GFX_SAMPLER_CMP_*
};

static inline u32 gfx_sampler_desc(u32 min, u32 mag, u32 mip, u32 u, u32 v, u32 w, u32 cmp) {
  return (min & 3) << GFX_SAMPLER_MIN_SHIFT | (mag & 3) << GFX_SAMPLER_MAG_SHIFT | (mip & 3) << GFX_SAMPLER_MIP_SHIFT |
         (u & 3) << GFX_SAMPLER_U_SHIFT | (v & 3) << GFX_SAMPLER_V_SHIFT | (w & 3) << GFX_SAMPLER_W_SHIFT |
         (cmp & 7) << GFX_SAMPLER_CMP_SHIFT;
}
static inline u32 gfx_sampler_min(u32 d) { return gfx_bits(d, GFX_SAMPLER_MIN_SHIFT, 2); }
static inline u32 gfx_sampler_mag(u32 d) { return gfx_bits(d, GFX_SAMPLER_MAG_SHIFT, 2); }
static inline u32 gfx_sampler_mip(u32 d) { return gfx_bits(d, GFX_SAMPLER_MIP_SHIFT, 2); }
static inline u32 gfx_sampler_address_u(u32 d) { return gfx_bits(d, GFX_SAMPLER_U_SHIFT, 2); }
static inline u32 gfx_sampler_address_v(u32 d) { return gfx_bits(d, GFX_SAMPLER_V_SHIFT, 2); }
static inline u32 gfx_sampler_address_w(u32 d) { return gfx_bits(d, GFX_SAMPLER_W_SHIFT, 2); }
static inline u32 gfx_sampler_compare(u32 d) { return gfx_bits(d, GFX_SAMPLER_CMP_SHIFT, 3); }

// Linear filtering, clamp on all three axes: sampler 0.
enum : u32 { GFX_SAMPLER_DEFAULT = 0x00000A95 };

// ---- blend states ---------------------------------------------------------------------

enum : u32 {
  GFX_BLEND_ZERO = 0,
  GFX_BLEND_ONE = 1,
  GFX_BLEND_SRC_COLOR = 2,
  GFX_BLEND_INV_SRC_COLOR = 3,
  GFX_BLEND_SRC_ALPHA = 4,
  GFX_BLEND_INV_SRC_ALPHA = 5,
  GFX_BLEND_DST_ALPHA = 6,
  GFX_BLEND_INV_DST_ALPHA = 7,
  GFX_BLEND_DST_COLOR = 8,
  GFX_BLEND_INV_DST_COLOR = 9,
};

enum : u32 {
  GFX_BLEND_OP_ADD = 0,
  GFX_BLEND_OP_SUBTRACT = 1,      // source minus destination
  GFX_BLEND_OP_REV_SUBTRACT = 2,  // destination minus source
  GFX_BLEND_OP_MIN = 3,
  GFX_BLEND_OP_MAX = 4,
};

// Blend descriptor fields (u32). The blend constant is (1, 1, 1, 1), the
// sample mask all ones.
enum : u32 {
  GFX_BLEND_ENABLE = 1u << 0,
  GFX_BLEND_WRITE_ALPHA = 1u << 2,
  GFX_BLEND_WRITE_RGB = 1u << 3,
  GFX_BLEND_COLOR_SRC_SHIFT = 4,   // 4 bits
  GFX_BLEND_COLOR_DST_SHIFT = 8,   // 4 bits
  GFX_BLEND_COLOR_OP_SHIFT = 12,   // 3 bits
  GFX_BLEND_ALPHA_SRC_SHIFT = 16,  // 4 bits
  GFX_BLEND_ALPHA_DST_SHIFT = 20,  // 4 bits
  GFX_BLEND_ALPHA_OP_SHIFT = 24,   // 3 bits
};

// `flags` are GFX_BLEND_ENABLE | GFX_BLEND_WRITE_*.
static inline u32 gfx_blend_desc(u32 flags, u32 color_src, u32 color_dst, u32 color_op, u32 alpha_src,
                                 u32 alpha_dst, u32 alpha_op) {
  return (flags & 0xD) | (color_src & 15) << GFX_BLEND_COLOR_SRC_SHIFT | (color_dst & 15) << GFX_BLEND_COLOR_DST_SHIFT |
         (color_op & 7) << GFX_BLEND_COLOR_OP_SHIFT | (alpha_src & 15) << GFX_BLEND_ALPHA_SRC_SHIFT |
         (alpha_dst & 15) << GFX_BLEND_ALPHA_DST_SHIFT | (alpha_op & 7) << GFX_BLEND_ALPHA_OP_SHIFT;
}
static inline bool gfx_blend_enabled(u32 d) { return d & GFX_BLEND_ENABLE; }
static inline bool gfx_blend_writes_alpha(u32 d) { return d & GFX_BLEND_WRITE_ALPHA; }
static inline bool gfx_blend_writes_rgb(u32 d) { return d & GFX_BLEND_WRITE_RGB; }
static inline u32 gfx_blend_color_src(u32 d) { return gfx_bits(d, GFX_BLEND_COLOR_SRC_SHIFT, 4); }
static inline u32 gfx_blend_color_dst(u32 d) { return gfx_bits(d, GFX_BLEND_COLOR_DST_SHIFT, 4); }
static inline u32 gfx_blend_color_op(u32 d) { return gfx_bits(d, GFX_BLEND_COLOR_OP_SHIFT, 3); }
static inline u32 gfx_blend_alpha_src(u32 d) { return gfx_bits(d, GFX_BLEND_ALPHA_SRC_SHIFT, 4); }
static inline u32 gfx_blend_alpha_dst(u32 d) { return gfx_bits(d, GFX_BLEND_ALPHA_DST_SHIFT, 4); }
static inline u32 gfx_blend_alpha_op(u32 d) { return gfx_bits(d, GFX_BLEND_ALPHA_OP_SHIFT, 3); }

// Source alpha, one minus source alpha, add, for colour and alpha, all four
// channels written: blend state 0.
enum : u32 { GFX_BLEND_DEFAULT = 0x0054054D };

// ---- depth-stencil states -------------------------------------------------------------

// Depth and stencil comparisons.
enum : u32 {
  GFX_CMP_NEVER = 0,
  GFX_CMP_LESS = 1,
  GFX_CMP_EQUAL = 2,
  GFX_CMP_LESS_EQUAL = 3,
  GFX_CMP_GREATER = 4,
  GFX_CMP_NOT_EQUAL = 5,
  GFX_CMP_GREATER_EQUAL = 6,
  GFX_CMP_ALWAYS = 7,
};

enum : u32 {
  GFX_STENCIL_KEEP = 0,
  GFX_STENCIL_ZERO = 1,
  GFX_STENCIL_REPLACE = 2,
  GFX_STENCIL_INCR_CLAMP = 3,
  GFX_STENCIL_DECR_CLAMP = 4,
  GFX_STENCIL_INVERT = 5,
  GFX_STENCIL_INCR_WRAP = 6,
  GFX_STENCIL_DECR_WRAP = 7,
};

// Depth-stencil descriptor fields (u64).
enum : u32 {
  GFX_DEPTH_TEST = 1u << 0,
  GFX_DEPTH_STENCIL_TEST = 1u << 1,
  GFX_DEPTH_WRITE = 1u << 2,
  GFX_DEPTH_CMP_SHIFT = 4,             // 4 bits, GFX_CMP_*
  GFX_DEPTH_FRONT_FAIL_SHIFT = 8,      // 3 bits each, GFX_STENCIL_*
  GFX_DEPTH_FRONT_DEPTH_FAIL_SHIFT = 11,
  GFX_DEPTH_FRONT_PASS_SHIFT = 14,
  GFX_DEPTH_FRONT_CMP_SHIFT = 17,      // 3 bits, GFX_CMP_*
  GFX_DEPTH_BACK_FAIL_SHIFT = 20,
  GFX_DEPTH_BACK_DEPTH_FAIL_SHIFT = 23,
  GFX_DEPTH_BACK_PASS_SHIFT = 26,
  GFX_DEPTH_BACK_CMP_SHIFT = 29,
  GFX_DEPTH_READ_MASK_SHIFT = 32,      // 8 bits
  GFX_DEPTH_WRITE_MASK_SHIFT = 40,     // 8 bits
  GFX_DEPTH_REF_SHIFT = 48,            // 8 bits
};

// One face's stencil behaviour, in descriptor field order.
struct gfx_stencil_face_t {
  u32 fail_op;        // GFX_STENCIL_*
  u32 depth_fail_op;
  u32 pass_op;
  u32 compare;        // GFX_CMP_*
};

static inline u64 gfx_depth_desc(u32 flags, u32 depth_cmp, gfx_stencil_face_t front, gfx_stencil_face_t back,
                                 u32 read_mask, u32 write_mask, u32 ref) {
  u64 face_front = (u64)((front.fail_op & 7) | (front.depth_fail_op & 7) << 3 | (front.pass_op & 7) << 6 |
                         (front.compare & 7) << 9);
  u64 face_back = (u64)((back.fail_op & 7) | (back.depth_fail_op & 7) << 3 | (back.pass_op & 7) << 6 |
                        (back.compare & 7) << 9);
  return (u64)(flags & 7) | (u64)(depth_cmp & 15) << GFX_DEPTH_CMP_SHIFT | face_front << GFX_DEPTH_FRONT_FAIL_SHIFT |
         face_back << GFX_DEPTH_BACK_FAIL_SHIFT | (u64)(read_mask & 0xFF) << GFX_DEPTH_READ_MASK_SHIFT |
         (u64)(write_mask & 0xFF) << GFX_DEPTH_WRITE_MASK_SHIFT | (u64)(ref & 0xFF) << GFX_DEPTH_REF_SHIFT;
}
static inline bool gfx_depth_test(u64 d) { return d & GFX_DEPTH_TEST; }
static inline bool gfx_depth_stencil_test(u64 d) { return d & GFX_DEPTH_STENCIL_TEST; }
static inline bool gfx_depth_write(u64 d) { return d & GFX_DEPTH_WRITE; }
static inline u32 gfx_depth_compare(u64 d) { return gfx_bits(d, GFX_DEPTH_CMP_SHIFT, 4); }
static inline gfx_stencil_face_t gfx_depth_face(u64 d, bool back) {
  u32 base = back ? GFX_DEPTH_BACK_FAIL_SHIFT : GFX_DEPTH_FRONT_FAIL_SHIFT;
  return {gfx_bits(d, base, 3), gfx_bits(d, base + 3, 3), gfx_bits(d, base + 6, 3), gfx_bits(d, base + 9, 3)};
}
static inline u32 gfx_depth_read_mask(u64 d) { return gfx_bits(d, GFX_DEPTH_READ_MASK_SHIFT, 8); }
static inline u32 gfx_depth_write_mask(u64 d) { return gfx_bits(d, GFX_DEPTH_WRITE_MASK_SHIFT, 8); }
static inline u32 gfx_depth_ref(u64 d) { return gfx_bits(d, GFX_DEPTH_REF_SHIFT, 8); }

// Depth and stencil off, depth comparison less, stencil comparisons always,
// every operation keep, both masks 0xFF: depth-stencil state 0. Its
// reference field reads 0xFF, which matters only once stencil is on.
static constexpr u64 GFX_DEPTH_DEFAULT = 0x00FFFFFFE00E0010ull;

// ---- clears ---------------------------------------------------------------------------

// Clear flags of clear_framebuffer and of the views; colours are RGBA with red
// in the low byte, each channel divided by 255.
enum : u32 {
  GFX_CLEAR_COLOR = 1,
  GFX_CLEAR_DEPTH = 2,
  GFX_CLEAR_STENCIL = 4,
};

static inline f32 gfx_colour_channel(u32 rgba, u32 channel) { return (f32)((rgba >> (channel * 8)) & 0xFF) / 255.0f; }

// ---- program reflection ---------------------------------------------------------------

enum { GFX_CBUFFER_SLOTS = 8, GFX_CBUFFER_VARS = 8 };

// Type codes of reflected variables.
enum : u8 {
  GFX_UNIFORM_FLOAT = 0,
  GFX_UNIFORM_FLOAT2 = 1,
  GFX_UNIFORM_FLOAT3 = 2,
  GFX_UNIFORM_FLOAT4 = 3,
  GFX_UNIFORM_FLOAT4X4 = 4,
  GFX_UNIFORM_OTHER = 5,
};

struct gfx_cbuffer_var_t {
  u32 name;    // hash_name of the variable's name
  u8 type;     // GFX_UNIFORM_*
  u8 count;    // array elements, 1 for a single value
  u16 offset;  // bytes from the start of the buffer
};

struct gfx_cbuffer_layout_t {
  u32 size;       // bytes; 0 for a slot neither shader uses
  u32 var_count;  // at most GFX_CBUFFER_VARS are recorded
  gfx_cbuffer_var_t vars[GFX_CBUFFER_VARS];
};

// A program's constant-buffer layout, filled by the backend's create_program:
// per slot the vertex shader's layout if it uses the slot, else the pixel
// shader's, else all zero.
struct gfx_program_info_t {
  gfx_cbuffer_layout_t slots[GFX_CBUFFER_SLOTS];
};
