// Graphics front end: the one way the engine talks to the graphics hardware.
//
// Callers never call a graphics interface. They allocate u16 handles for GPU
// resources, record commands that create, update, clear and destroy them,
// describe up to 16 views and 256 scissor rectangles, and append draw records.
// Once per frame gfx_submit_frame hands the recorded frame to the render
// thread, which replays it against the backend (gfx_backend.h) while the next
// frame is recorded.
//
//     gfx_init(GFX_BACKEND_OPENGL);
//     u16 vb = gfx_create_vertex_buffer(65536);
//     gfx_blob_t* blob = gfx_blob_alloc(size);  memcpy(blob->data, vertices, size);
//     gfx_update_vertex_buffer(vb, size, 1, blob);
//     *gfx_view(0) = view;
//     gfx_draw_push(&draw);
//     gfx_submit_frame();
//     ...
//     gfx_shutdown();
//
// The recording calls take the recording lock and may run on any thread;
// views, scissor rectangles and draws are written by the main thread only.
// A handle that is not live records nothing. Per-frame data (blobs, arena
// allocations) lives until the render thread has executed its frame. Full
// pools return GFX_NONE; a full command stream or draw list refuses the
// command or draw (logged on "gfx_frontend"); an exhausted frame arena is fatal.
// There is no sorting, no batching and no resource tracking beyond handles.
#pragma once

#include <string.h>

#include "core/types.h"
#include "gfx/gfx_backend.h"

// ---- backends ---------------------------------------------------------------------------

enum : u32 {
  GFX_BACKEND_DEFAULT = 0,  // Direct3D 11 on Windows, OpenGL elsewhere
  GFX_BACKEND_DX12 = 1,
  GFX_BACKEND_DX11 = 2,
  GFX_BACKEND_OPENGL = 6,
};

// ---- blobs ------------------------------------------------------------------------------

struct gfx_blob_t;
typedef void (*gfx_blob_release_fn)(gfx_blob_t* blob, u64 user);

// The data of one command. An inline blob is this 16-byte header followed by
// its payload (data points just past the header); an external blob points at
// caller memory and, once the backend has consumed it, gets release(blob, user)
// on the render thread.
struct gfx_blob_t {
  void* data;
  u32 size;
  u32 external;                 // 0 inline (the header ends here), 1 external
  u64 user;                     // external blobs only
  gfx_blob_release_fn release;  // external blobs only; may be null
};

enum : u32 { GFX_BLOB_INLINE_HEADER = 16, GFX_BLOB_EXTERNAL_HEADER = 32 };
static_assert(sizeof(gfx_blob_t) == GFX_BLOB_EXTERNAL_HEADER, "an external blob header is 32 bytes");

// An inline blob with room for n payload bytes, from the frame arena. The
// caller fills blob->data.
gfx_blob_t* gfx_blob_alloc(u32 n);

// An external blob over `data`: release runs on the render thread after the
// backend consumed the data (also when the frame is dropped at shutdown).
gfx_blob_t* gfx_blob_wrap(void* data, u32 size, gfx_blob_release_fn release, u64 user);

// ---- frame arena ------------------------------------------------------------------------

// Per-frame memory: frame N allocates from one end, frame N+1 from the other,
// each bounded by where the other stopped.
struct gfx_frame_arena_t {
  u8* base;
  u8* end;
  u8* current;
  u8* limit;
  u32 direction;  // 0 upward from base, 1 downward from end
};

gfx_frame_arena_t* gfx_frame_arena();
void gfx_arena_lock();
void gfx_arena_unlock();

// `size` bytes aligned to `alignment` (a power of two) for the frame being
// recorded; the caller holds the arena lock. Running out is fatal.
void* gfx_frame_alloc(gfx_frame_arena_t* arena, u32 size, u32 alignment);

// ---- views and scissor rectangles -------------------------------------------------------

enum { GFX_VIEW_COUNT = 16, GFX_SCISSOR_COUNT = 256 };

// Pixels, y down.
struct gfx_scissor_rect_t {
  i32 left, top, right, bottom;
};

struct gfx_view_t {
  u32 clear_flags;   // GFX_CLEAR_*
  u32 clear_colour;  // RGBA, red in the low byte
  f32 clear_depth;
  u8 clear_stencil;
  i32 x, y, width, height;  // viewport
  f32 min_depth, max_depth;
  gfx_scissor_rect_t rect;  // the view's full rectangle
  u16 framebuffer;          // 0 = the window's back buffer
};

// The view or scissor rectangle being recorded, written directly by the main
// thread; null (and an error on "gfx_frontend") past the table. Rectangle 0 is
// overwritten with the current view's full rectangle whenever the draws
// switch views, so index 0 always covers the whole view.
gfx_view_t* gfx_view(u32 index);
gfx_scissor_rect_t* gfx_scissor(u32 index);

// ---- draw records -----------------------------------------------------------------------

// A field of the 64-bit pipeline key.
struct gfx_key_field_t {
  u8 shift;
  u8 bits;
};

static constexpr gfx_key_field_t GFX_KEY_VIEW = {60, 4};
static constexpr gfx_key_field_t GFX_KEY_PROGRAM = {52, 8};
static constexpr gfx_key_field_t GFX_KEY_BLEND = {46, 6};
static constexpr gfx_key_field_t GFX_KEY_DEPTH = {40, 6};
static constexpr gfx_key_field_t GFX_KEY_VERTEX_BUFFER = {28, 12};
static constexpr gfx_key_field_t GFX_KEY_INDEX_BUFFER = {16, 12};
static constexpr gfx_key_field_t GFX_KEY_LAYOUT = {8, 8};
static constexpr gfx_key_field_t GFX_KEY_TOPOLOGY = {5, 2};   // 0 triangle list, 1 triangle strip
static constexpr gfx_key_field_t GFX_KEY_FRONT_CCW = {4, 1};  // 1 counter-clockwise front faces
static constexpr gfx_key_field_t GFX_KEY_CULL = {2, 2};       // 0 none, 1 front faces, 2 back faces
static constexpr gfx_key_field_t GFX_KEY_FILL = {1, 1};       // 0 wireframe, 1 solid
static constexpr gfx_key_field_t GFX_KEY_SCISSOR = {0, 1};    // scissor test on

enum : u32 { GFX_TOPOLOGY_TRIANGLES = 0, GFX_TOPOLOGY_STRIP = 1 };
enum : u32 { GFX_CULL_NONE = 0, GFX_CULL_FRONT = 1, GFX_CULL_BACK = 2 };

// The rasterizer configuration: key bits 0-4, one of 32.
static constexpr u64 GFX_KEY_RASTER_MASK = 0x1F;

static inline u64 gfx_key_mask(gfx_key_field_t f) { return ((1ull << f.bits) - 1) << f.shift; }
static inline u32 gfx_key_get(u64 key, gfx_key_field_t f) { return (u32)((key >> f.shift) & ((1ull << f.bits) - 1)); }
// `value` is cut to the field's width, so it never spills into a neighbour.
static inline u64 gfx_key_set(u64 key, gfx_key_field_t f, u64 value) {
  return (key & ~gfx_key_mask(f)) | ((value << f.shift) & gfx_key_mask(f));
}

// Slots of the three binding kinds.
enum : u32 {
  GFX_BIND_TEXTURE = 0,
  GFX_BIND_SAMPLER = 1,
  GFX_BIND_CBUFFER = 2,
  GFX_BIND_KINDS = 3,
  GFX_BIND_SLOTS = 8,
  GFX_BIND_STORED_NONE = 4095,  // a stored 12-bit handle meaning none
};

// Constant-buffer slots by the 2D renderer's convention.
enum : u32 { GFX_CBUFFER_FRAME = 0, GFX_CBUFFER_VIEW = 1, GFX_CBUFFER_MATERIAL = 2 };

struct gfx_bindings_t {
  u8 mask[GFX_BIND_KINDS];  // textures, samplers, constant buffers: bit s set when slot s was assigned
  u8 scissor;               // scissor rectangle index
  // Per kind eight 12-bit handles, slot s in bits 12s to 12s+11, little-endian.
  u8 handles[GFX_BIND_KINDS][12];
  u8 cbuffer_offset[GFX_BIND_SLOTS];  // per constant-buffer slot, in units of 256 bytes
};
static_assert(sizeof(gfx_bindings_t) == 48, "bindings are 48 packed bytes");

// Sets slot `slot` (0-7) of kind `kind` to `handle`; handles of 4096 or more
// (GFX_NONE among them) are stored as none. Inline: the 2D renderer sets and
// checks bindings for every command it executes.
static inline void gfx_binding_set(gfx_bindings_t* bindings, u32 kind, u32 slot, u16 handle) {
  if (kind >= GFX_BIND_KINDS || slot >= GFX_BIND_SLOTS) return;
  const u32 stored = handle >= GFX_BIND_STORED_NONE ? (u32)GFX_BIND_STORED_NONE : (u32)handle;
  u8* field = bindings->handles[kind] + slot * 12 / 8;
  const u32 shift = slot * 12 % 8;  // 0 or 4
  u16 word;
  memcpy(&word, field, 2);
  word = (u16)((word & ~(0xFFFu << shift)) | stored << shift);
  memcpy(field, &word, 2);
  bindings->mask[kind] |= (u8)(1u << slot);
}
// GFX_NONE for an unassigned slot or a stored none.
static inline u16 gfx_binding_get(const gfx_bindings_t* bindings, u32 kind, u32 slot) {
  if (kind >= GFX_BIND_KINDS || slot >= GFX_BIND_SLOTS) return GFX_NONE;
  if (!(bindings->mask[kind] >> slot & 1)) return GFX_NONE;
  u16 word;
  memcpy(&word, bindings->handles[kind] + slot * 12 / 8, 2);
  const u32 stored = (u32)word >> (slot * 12 % 8) & 0xFFF;
  return stored == GFX_BIND_STORED_NONE ? (u16)GFX_NONE : (u16)stored;
}
// GFX_NONE selects the bound texture's default sampler.
static inline void gfx_binding_set_sampler(gfx_bindings_t* bindings, u32 slot, u16 sampler) {
  gfx_binding_set(bindings, GFX_BIND_SAMPLER, slot, sampler);
}
static inline void gfx_binding_set_cbuffer(gfx_bindings_t* bindings, u32 slot, u16 cbuffer, u8 offset_256) {
  if (slot >= GFX_BIND_SLOTS) return;
  gfx_binding_set(bindings, GFX_BIND_CBUFFER, slot, cbuffer);
  bindings->cbuffer_offset[slot] = offset_256;
}

struct gfx_draw_t {
  u64 key;  // pipeline key (GFX_KEY_*)
  gfx_bindings_t bindings;
  u32 first_index;
  u32 index_count;
  i32 base_vertex;
};

enum { GFX_DRAW_CAPACITY = 8192 };

// Appends a copy of `draw` to the frame's draw list (main thread only): 0, or
// -1 when the list is full (the draw is dropped; the frame's first such
// refusal is logged).
i32 gfx_draw_push(const gfx_draw_t* draw);
// Draws appended to the frame being recorded, and the draws it refused.
u32 gfx_draw_count();
u32 gfx_draws_refused();

// ---- start-up, frames and shutdown ------------------------------------------------------

// Creates the context, starts the backend and the render thread, and creates
// the default objects (handle 0 of the sampler, depth-stencil, blend-state and
// texture pools; texture 0 is 8x8 opaque white). 0 selects the platform's
// default backend. Outside Windows every choice ends on OpenGL, and a
// Direct3D choice logs that it does.
void gfx_init(u32 backend_id);

// gfx_init with a given backend module, stored under `backend_id`.
void gfx_init_with_backend(u32 backend_id, const gfx_backend_module_t* backend);

// The id of the backend running; 0 before gfx_init.
u32 gfx_backend_id();

// Hands the recorded frame to the render thread: waits for the previous
// frame, swaps the command buffers, copies the views and scissor rectangles,
// flips the arena and wakes the render thread. Main thread, once per frame.
void gfx_submit_frame();

// Waits until the render thread has executed every frame handed over.
void gfx_wait_idle();

// Waits for a pending frame, stops the render thread, shuts the backend down
// and frees the context. Commands recorded after the last gfx_submit_frame
// are dropped (their external blobs are released).
void gfx_shutdown();

// ---- create -----------------------------------------------------------------------------

// Each returns the new handle, or GFX_NONE when the pool is full or the
// command could not be recorded.
u16 gfx_create_vertex_buffer(u32 size);  // dynamic
u16 gfx_create_index_buffer(u32 size);   // dynamic, 16-bit indices
u16 gfx_create_constant_buffer(u32 size, gfx_blob_t* blob);
// The layout is checked against vertex_shader's input; GFX_NONE lets the backend make a stub.
u16 gfx_create_vertex_layout(const gfx_vertex_layout_desc_t* desc, u16 vertex_shader);
u16 gfx_create_vertex_shader(gfx_blob_t* blob);  // source text with its terminating zero, or bytecode
u16 gfx_create_pixel_shader(gfx_blob_t* blob);
u16 gfx_create_program(u16 vertex_shader, u16 pixel_shader);
u16 gfx_create_sampler(u32 desc);
u16 gfx_create_texture(u32 width, u32 height, u32 format, u32 flags, u16 default_sampler, gfx_blob_t* blob);
// A render-target colour texture of its own plus the framebuffer.
u16 gfx_create_framebuffer(u32 width, u32 height, u32 format);
u16 gfx_create_blend_state(u32 desc);
u16 gfx_create_depth_state(u64 desc);

// ---- update and set ---------------------------------------------------------------------

// Rewrite the buffer from its start; discard 1 lets the previous contents go.
void gfx_update_vertex_buffer(u16 handle, u32 size, u32 discard, gfx_blob_t* blob);
void gfx_update_index_buffer(u16 handle, u32 size, u32 discard, gfx_blob_t* blob);
void gfx_update_constant_buffer(u16 handle, u32 size, u32 discard, gfx_blob_t* blob);
void gfx_update_sampler(u16 handle, u32 desc);
void gfx_update_texture(u16 texture, gfx_blob_t* blob);  // the whole texture
void gfx_set_texture_sampler(u16 texture, u16 sampler);
void gfx_update_blend_state(u16 handle, u32 desc);
void gfx_update_depth_state(u16 handle, u64 desc);
void gfx_clear_framebuffer(u16 framebuffer, u32 flags, u32 colour, f32 depth, u8 stencil);

// ---- destroy ----------------------------------------------------------------------------

// The handle stays live (and commands recorded for it earlier in the frame
// still run) until the render thread has executed the frame; then it returns
// to its pool.
void gfx_destroy_vertex_buffer(u16 handle);
void gfx_destroy_index_buffer(u16 handle);
void gfx_destroy_constant_buffer(u16 handle);
void gfx_destroy_vertex_layout(u16 handle);
void gfx_destroy_vertex_shader(u16 handle);
void gfx_destroy_pixel_shader(u16 handle);
void gfx_destroy_program(u16 handle);
void gfx_destroy_sampler(u16 handle);
void gfx_destroy_texture(u16 handle);
void gfx_destroy_framebuffer(u16 handle);
void gfx_destroy_blend_state(u16 handle);
void gfx_destroy_depth_state(u16 handle);

// ---- queries ----------------------------------------------------------------------------

// height << 32 | width; 0 when the handle is not live.
u64 gfx_texture_size(u16 texture);
// Framebuffer 0 is the window's back buffer (0 when its size is unknown).
u64 gfx_framebuffer_size(u16 framebuffer);
// The framebuffer's colour texture; GFX_NONE for framebuffer 0 or a handle not live.
u16 gfx_framebuffer_texture(u16 framebuffer);
// The program's reflected constant-buffer layout (all zero until the render
// thread has created the program); null when the handle is not live.
const gfx_program_info_t* gfx_program_info(u16 program);
