// Graphics front end: the context block, handle pools, command recording and
// replay, views, scissor rectangles, draw records and the frame arena.
#include "gfx/gfx.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "core/log.h"
#include "gfx/gfx_context.h"
#include "platform/platform.h"

// Recorders copy values into the stream in the machine's own byte order. gfx_put is also given a
// u64 descriptor with a size of 4 and must then take its low half, which holds only when the low
// bytes come first.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "command streams are packed little-endian in place");

// Null until gfx_init_with_backend has filled the context in, and null again after
// gfx_context_destroy. Except for gfx_backend_id, the functions here dereference it unchecked, so
// they may run only between those two points.
gfx_context_t* s_gfx = nullptr;

// The arena must keep at least this much after the header and the backend state.
static const u64 GFX_ARENA_MINIMUM = 1u << 20;

// ---- little-endian packing ------------------------------------------------------------

struct gfx_writer_t {
  // The next byte to write; null when the reservation failed. The put functions do not test it, so
  // a recorder has to check it before its first put.
  u8* at;
};

// There is no bounds check: the bytes were reserved beforehand from GFX_OP_FORMAT, so the puts of
// one command must add up to exactly that size. memcpy is needed because a one-byte opcode leaves
// the arguments at unaligned addresses.
static void gfx_put(gfx_writer_t* w, const void* value, u32 size) {
  memcpy(w->at, value, size);
  w->at += size;
}
static void gfx_put_u8(gfx_writer_t* w, u8 v) { gfx_put(w, &v, 1); }
static void gfx_put_u16(gfx_writer_t* w, u16 v) { gfx_put(w, &v, 2); }
static void gfx_put_i16(gfx_writer_t* w, i16 v) { gfx_put(w, &v, 2); }
static void gfx_put_u32(gfx_writer_t* w, u32 v) { gfx_put(w, &v, 4); }
static void gfx_put_f32(gfx_writer_t* w, f32 v) { gfx_put(w, &v, 4); }
static void gfx_put_u64(gfx_writer_t* w, u64 v) { gfx_put(w, &v, 8); }
// The stream keeps just the address, not the bytes behind it, so the blob has to stay in place
// until its command has been replayed or discarded.
static void gfx_put_blob(gfx_writer_t* w, gfx_blob_t* blob) { gfx_put_u64(w, (u64)(uintptr_t)blob); }

// Goes through a local copy because arguments lie at arbitrary offsets in the stream, where
// reading through a cast pointer would be a misaligned access.
template <typename T>
static T gfx_load(const u8* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}

// ---- command formats ------------------------------------------------------------------

// Argument bytes after the opcode (the fixed part), and where the u64 blob sits
// among them (0: no blob; every command starts with a u16 handle).
struct gfx_op_format_t {
  // Counts the handle but not the opcode, so a command without a variable tail takes size + 1
  // bytes in the stream.
  u8 size;
  // Counted from the first argument byte. Offset 0 can stand for "no blob" because the handle
  // occupies it.
  u8 blob_at;
};

// Indexed by opcode. A row must agree with the puts of its recorder and with the offsets
// gfx_dispatch reads. Creating a vertex buffer, for instance, writes handle 2 + size 4 + flags 4 +
// blob 8 = 18 bytes, with the blob at 2 + 4 + 4 = 10.
static const gfx_op_format_t GFX_OP_FORMAT[GFX_OP_COUNT] = {
    {18, 10},  // 0 create vertex buffer
    {18, 10},  // 1 create index buffer
    {18, 10},  // 2 create constant buffer
    {44, 0},   // 3 create vertex layout
    {10, 2},   // 4 create vertex shader
    {10, 2},   // 5 create pixel shader
    {7, 0},    // 6 create program, then n x 32 bytes
    {6, 0},    // 7 create sampler
    {28, 20},  // 8 create texture
    {6, 0},    // 9 create framebuffer, then n x u16
    {6, 0},    // 10 create blend state
    {10, 0},   // 11 create depth-stencil state
    {22, 14},  // 12 update vertex buffer
    {22, 14},  // 13 update index buffer
    {22, 14},  // 14 update constant buffer
    {6, 0},    // 15 update sampler
    {18, 10},  // 16 update texture
    {4, 0},    // 17 set texture sampler
    {6, 0},    // 18 update blend state
    {10, 0},   // 19 update depth-stencil state
    {15, 0},   // 20 clear framebuffer
    {0, 0},    // 21 not assigned
    {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0},  // 22-33 destroy, by kind
    {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0},
};

// The whole size of the command at `at` (opcode included) when it fits in the
// `remaining` bytes and its opcode is known; 0 otherwise.
static u32 gfx_command_size(const u8* at, u32 remaining) {
  // Reads one byte before looking at `remaining`, so the caller must have at least one byte left;
  // gfx_walk_commands ensures it by looping only while read is below written.
  u8 op = at[0];
  if (op >= GFX_OP_COUNT || op == 21) return 0;
  // Summed in 64 bits so that a large count cannot wrap: 0x80000000 framebuffer targets times 2
  // would be 0 in 32 bits and pass as a short command.
  u64 size = 1 + (u64)GFX_OP_FORMAT[op].size;
  // The counts read below sit in the fixed part, so that part has to fit before they are touched.
  if (size > remaining) return 0;
  // The entry count is the last fixed byte: opcode 1 + handle 2 + two shader handles 4 puts it at
  // index 7.
  if (op == GFX_OP_CREATE_PROGRAM) size += (u64)at[7] * GFX_PROGRAM_ENTRY_SIZE;
  // The target count follows the opcode and the handle, hence offset 3. One target gives 1 + 6 + 2
  // = 9 bytes.
  if (op == GFX_OP_CREATE_FRAMEBUFFER) size += (u64)gfx_load<u32>(at + 3) * 2;
  return size <= remaining ? (u32)size : 0;
}

// Indexes the format table without a range check, so it may be called only on a command that
// gfx_command_size has accepted.
static gfx_blob_t* gfx_command_blob(const u8* at) {
  u8 blob_at = GFX_OP_FORMAT[at[0]].blob_at;
  return blob_at ? (gfx_blob_t*)(uintptr_t)gfx_load<u64>(at + 1 + blob_at) : nullptr;
}

static void gfx_blob_release(gfx_blob_t* blob) {
  // The order of the tests matters: an inline blob's header ends after `external`, and where
  // `release` would be its payload already lies. Inline blobs need no release, since their memory
  // belongs to the frame arena.
  if (blob && blob->external && blob->release) blob->release(blob, blob->user);
}

// ---- recording ------------------------------------------------------------------------
// Every recorder holds the recording lock while it touches pools, tables or streams.

typedef std::lock_guard<std::mutex> gfx_guard_t;

// Reads a pool and takes no lock itself, so the caller must already hold record_lock.
static bool gfx_live(u32 kind, u16 handle) { return handle_pool_is_live(&s_gfx->pools[kind], handle); }

// Room for a command of `size` bytes at the end of `stream`, or null (and an
// error) when the frame has filled the stream; the command is then dropped.
static u8* gfx_stream_reserve(gfx_command_stream_t* stream, u32 size, u8 opcode) {
  // Comparing with the room left, instead of adding to `written`, keeps a huge size from wrapping
  // around and seeming to fit.
  if (size > GFX_STREAM_CAPACITY - stream->written) {
    LOG_ERROR(g_log_gfx_frontend, "command stream full: opcode %u (%u bytes) dropped", opcode, size);
    return nullptr;
  }
  u8* at = stream->bytes + stream->written;
  // The bytes count as recorded before the arguments are in them. The caller therefore has to fill
  // in the whole command before it lets go of the recording lock.
  stream->written += size;
  at[0] = opcode;
  return at;
}

// A writer just past the opcode of a new pre-draw command, or {null}.
static gfx_writer_t gfx_begin(u8 opcode, u32 extra = 0) {
  // `extra` is the variable tail that the format table does not cover, such as the target handles
  // of a framebuffer.
  u8* at = gfx_stream_reserve(&s_gfx->recording->pre_draw, 1 + GFX_OP_FORMAT[opcode].size + extra, opcode);
  return {at ? at + 1 : nullptr};
}

// Allocates a handle of `kind` and opens its create command; GFX_NONE when the
// pool is full or the stream has no room (the handle goes back to the pool).
static u16 gfx_begin_create(u32 kind, u8 opcode, gfx_writer_t* w, u32 extra = 0) {
  u16 handle = handle_pool_alloc(&s_gfx->pools[kind]);
  if (handle == GFX_NONE) return GFX_NONE;
  *w = gfx_begin(opcode, extra);
  if (!w->at) {
    // No command names this handle and no caller has seen it, so it can go straight back. Handles
    // that were given out take the slower way through gfx_destroy_locked and gfx_release_handles.
    handle_pool_free(&s_gfx->pools[kind], handle);
    return GFX_NONE;
  }
  gfx_put_u16(w, handle);
  return handle;
}

// The lock spans both the handle allocation and the argument writes, so commands from different
// threads cannot mix inside the stream. The helpers called here must not lock again: std::mutex is
// not recursive.
static u16 gfx_create_buffer(u32 kind, u8 opcode, u32 size, u32 flags, gfx_blob_t* blob) {
  gfx_guard_t lock(s_gfx->record_lock);
  gfx_writer_t w;
  u16 handle = gfx_begin_create(kind, opcode, &w);
  if (handle == GFX_NONE) return GFX_NONE;
  gfx_put_u32(&w, size);
  gfx_put_u32(&w, flags);
  gfx_put_blob(&w, blob);
  return handle;
}

// Records no initial contents, so the backend gets a null pointer and size 0; data arrives later
// through gfx_update_vertex_buffer.
u16 gfx_create_vertex_buffer(u32 size) {
  return gfx_create_buffer(GFX_KIND_VERTEX_BUFFER, GFX_OP_CREATE_VERTEX_BUFFER, size, GFX_BUFFER_DYNAMIC, nullptr);
}

u16 gfx_create_index_buffer(u32 size) {
  return gfx_create_buffer(GFX_KIND_INDEX_BUFFER, GFX_OP_CREATE_INDEX_BUFFER, size, GFX_BUFFER_DYNAMIC, nullptr);
}

u16 gfx_create_constant_buffer(u32 size, gfx_blob_t* blob) {
  return gfx_create_buffer(GFX_KIND_CONSTANT_BUFFER, GFX_OP_CREATE_CONSTANT_BUFFER, size, GFX_BUFFER_DYNAMIC, blob);
}

u16 gfx_create_vertex_layout(const gfx_vertex_layout_desc_t* desc, u16 vertex_shader) {
  gfx_guard_t lock(s_gfx->record_lock);
  gfx_writer_t w;
  u16 handle = gfx_begin_create(GFX_KIND_VERTEX_LAYOUT, GFX_OP_CREATE_VERTEX_LAYOUT, &w);
  if (handle == GFX_NONE) return GFX_NONE;
  // The descriptor is stored whole by value, so the caller's copy is free after the call. The 44
  // argument bytes are handle 2 + descriptor 40 + shader handle 2, and a change to the struct's
  // size has to be carried into the format table and gfx_dispatch.
  gfx_put(&w, desc, sizeof *desc);
  gfx_put_u16(&w, vertex_shader);
  return handle;
}

static u16 gfx_create_shader(u32 kind, u8 opcode, gfx_blob_t* blob) {
  gfx_guard_t lock(s_gfx->record_lock);
  gfx_writer_t w;
  u16 handle = gfx_begin_create(kind, opcode, &w);
  if (handle == GFX_NONE) return GFX_NONE;
  gfx_put_blob(&w, blob);
  return handle;
}

u16 gfx_create_vertex_shader(gfx_blob_t* blob) {
  return gfx_create_shader(GFX_KIND_VERTEX_SHADER, GFX_OP_CREATE_VERTEX_SHADER, blob);
}

u16 gfx_create_pixel_shader(gfx_blob_t* blob) {
  return gfx_create_shader(GFX_KIND_PIXEL_SHADER, GFX_OP_CREATE_PIXEL_SHADER, blob);
}

u16 gfx_create_program(u16 vertex_shader, u16 pixel_shader) {
  gfx_guard_t lock(s_gfx->record_lock);
  gfx_writer_t w;
  u16 handle = gfx_begin_create(GFX_KIND_PROGRAM, GFX_OP_CREATE_PROGRAM, &w);
  if (handle == GFX_NONE) return GFX_NONE;
  // Handles are reused, so the slot may still hold the constant-buffer layout of an earlier
  // program. Clearing it under the lock keeps gfx_program_info from showing that layout for the
  // new one.
  memset(&s_gfx->programs[handle], 0, sizeof(gfx_program_info_t));
  gfx_put_u16(&w, vertex_shader);
  gfx_put_u16(&w, pixel_shader);
  // The number of trailing entries. With 0 the command ends here, at 1 + 7 = 8 bytes.
  gfx_put_u8(&w, 0);
  return handle;
}

// Creates for the four kinds whose only argument is a descriptor.
static u16 gfx_create_described(u32 kind, u8 opcode, u64 desc, u32 desc_size) {
  gfx_guard_t lock(s_gfx->record_lock);
  gfx_writer_t w;
  u16 handle = gfx_begin_create(kind, opcode, &w);
  if (handle == GFX_NONE) return GFX_NONE;
  // A size of 4 writes the low half of the u64, which is the caller's u32 descriptor; a size of 8
  // writes all of it.
  gfx_put(&w, &desc, desc_size);
  return handle;
}

u16 gfx_create_sampler(u32 desc) { return gfx_create_described(GFX_KIND_SAMPLER, GFX_OP_CREATE_SAMPLER, desc, 4); }

u16 gfx_create_blend_state(u32 desc) {
  return gfx_create_described(GFX_KIND_BLEND_STATE, GFX_OP_CREATE_BLEND_STATE, desc, 4);
}

u16 gfx_create_depth_state(u64 desc) {
  return gfx_create_described(GFX_KIND_DEPTH_STATE, GFX_OP_CREATE_DEPTH_STATE, desc, 8);
}

// Takes no lock, because gfx_create_framebuffer calls it while already holding record_lock and a
// second lock on the same thread would be an error.
static u16 gfx_create_texture_locked(u32 width, u32 height, u32 format, u32 flags, u16 default_sampler,
                                     gfx_blob_t* blob) {
  gfx_writer_t w;
  u16 handle = gfx_begin_create(GFX_KIND_TEXTURE, GFX_OP_CREATE_TEXTURE, &w);
  if (handle == GFX_NONE) return GFX_NONE;
  // The front end keeps its own record so that gfx_texture_size can answer at once, without
  // waiting for the render thread to create the texture.
  s_gfx->textures[handle] = {(u16)width, (u16)height, format, flags, default_sampler};
  gfx_put_u32(&w, width);
  gfx_put_u32(&w, height);
  gfx_put_u32(&w, format);
  gfx_put_u32(&w, flags);
  gfx_put_u16(&w, default_sampler);
  gfx_put_blob(&w, blob);
  return handle;
}

u16 gfx_create_texture(u32 width, u32 height, u32 format, u32 flags, u16 default_sampler, gfx_blob_t* blob) {
  gfx_guard_t lock(s_gfx->record_lock);
  return gfx_create_texture_locked(width, height, format, flags, default_sampler, blob);
}

static void gfx_destroy_locked(u32 kind, u16 handle);

u16 gfx_create_framebuffer(u32 width, u32 height, u32 format) {
  gfx_guard_t lock(s_gfx->record_lock);
  // The texture is recorded first, so the replay creates it before the framebuffer command that
  // refers to it.
  u16 texture = gfx_create_texture_locked(width, height, format, GFX_TEXTURE_RENDER_TARGET, 0, nullptr);
  if (texture == GFX_NONE) return GFX_NONE;
  gfx_writer_t w;
  // The extra 2 bytes hold the one colour texture handle written after the count.
  u16 handle = gfx_begin_create(GFX_KIND_FRAMEBUFFER, GFX_OP_CREATE_FRAMEBUFFER, &w, 2);
  if (handle == GFX_NONE) {
    // The caller never sees the colour texture, so it goes with the framebuffer.
    gfx_destroy_locked(GFX_KIND_TEXTURE, texture);
    return GFX_NONE;
  }
  s_gfx->framebuffers[handle] = {texture, width, height};
  // A count of 1 followed by one handle. gfx_command_size reads this count to find the next
  // command, so it must match the `extra` reserved above.
  gfx_put_u32(&w, 1);
  gfx_put_u16(&w, texture);
  return handle;
}

// ---- update and set -------------------------------------------------------------------

static void gfx_update_buffer(u32 kind, u8 opcode, u16 handle, u32 size, u32 discard, gfx_blob_t* blob) {
  gfx_guard_t lock(s_gfx->record_lock);
  // A handle destroyed earlier in the same frame still passes: it stays live until
  // gfx_release_handles runs for that frame. Its update goes into the pre-draw stream, its destroy
  // into the post-draw stream.
  if (!gfx_live(kind, handle)) return;
  gfx_writer_t w = gfx_begin(opcode);
  if (!w.at) return;
  gfx_put_u16(&w, handle);
  gfx_put_u32(&w, 0);  // byte offset: an update rewrites the buffer from its start
  gfx_put_u32(&w, size);
  gfx_put_u32(&w, discard);
  gfx_put_blob(&w, blob);
}

void gfx_update_vertex_buffer(u16 handle, u32 size, u32 discard, gfx_blob_t* blob) {
  gfx_update_buffer(GFX_KIND_VERTEX_BUFFER, GFX_OP_UPDATE_VERTEX_BUFFER, handle, size, discard, blob);
}

void gfx_update_index_buffer(u16 handle, u32 size, u32 discard, gfx_blob_t* blob) {
  gfx_update_buffer(GFX_KIND_INDEX_BUFFER, GFX_OP_UPDATE_INDEX_BUFFER, handle, size, discard, blob);
}

void gfx_update_constant_buffer(u16 handle, u32 size, u32 discard, gfx_blob_t* blob) {
  gfx_update_buffer(GFX_KIND_CONSTANT_BUFFER, GFX_OP_UPDATE_CONSTANT_BUFFER, handle, size, discard, blob);
}

static void gfx_update_described(u32 kind, u8 opcode, u16 handle, u64 desc, u32 desc_size) {
  gfx_guard_t lock(s_gfx->record_lock);
  if (!gfx_live(kind, handle)) return;
  gfx_writer_t w = gfx_begin(opcode);
  if (!w.at) return;
  gfx_put_u16(&w, handle);
  // As in gfx_create_described, a desc_size of 4 stores the low half of the u64.
  gfx_put(&w, &desc, desc_size);
}

void gfx_update_sampler(u16 handle, u32 desc) {
  gfx_update_described(GFX_KIND_SAMPLER, GFX_OP_UPDATE_SAMPLER, handle, desc, 4);
}

void gfx_update_blend_state(u16 handle, u32 desc) {
  gfx_update_described(GFX_KIND_BLEND_STATE, GFX_OP_UPDATE_BLEND_STATE, handle, desc, 4);
}

void gfx_update_depth_state(u16 handle, u64 desc) {
  gfx_update_described(GFX_KIND_DEPTH_STATE, GFX_OP_UPDATE_DEPTH_STATE, handle, desc, 8);
}

void gfx_update_texture(u16 texture, gfx_blob_t* blob) {
  gfx_guard_t lock(s_gfx->record_lock);
  if (!gfx_live(GFX_KIND_TEXTURE, texture)) return;
  gfx_writer_t w = gfx_begin(GFX_OP_UPDATE_TEXTURE);
  if (!w.at) return;
  gfx_put_u16(&w, texture);
  for (int i = 0; i < 4; ++i) gfx_put_i16(&w, 0);  // x, y, width, height all 0: the whole texture
  gfx_put_blob(&w, blob);
}

void gfx_set_texture_sampler(u16 texture, u16 sampler) {
  gfx_guard_t lock(s_gfx->record_lock);
  if (!gfx_live(GFX_KIND_TEXTURE, texture)) return;
  gfx_writer_t w = gfx_begin(GFX_OP_SET_TEXTURE_SAMPLER);
  if (!w.at) return;
  // Changed only once the command has its room. If the stream were full, the table would otherwise
  // name a sampler the backend was never told about.
  s_gfx->textures[texture].default_sampler = sampler;
  gfx_put_u16(&w, texture);
  gfx_put_u16(&w, sampler);
}

void gfx_clear_framebuffer(u16 framebuffer, u32 flags, u32 colour, f32 depth, u8 stencil) {
  gfx_guard_t lock(s_gfx->record_lock);
  if (!gfx_live(GFX_KIND_FRAMEBUFFER, framebuffer)) return;
  // The arguments come to handle 2 + flags 4 + colour 4 + depth 4 + stencil 1 = 15 bytes, which
  // puts the stencil at offset 14, where gfx_dispatch picks it up.
  gfx_writer_t w = gfx_begin(GFX_OP_CLEAR_FRAMEBUFFER);
  if (!w.at) return;
  gfx_put_u16(&w, framebuffer);
  gfx_put_u32(&w, flags);
  gfx_put_u32(&w, colour);
  gfx_put_f32(&w, depth);
  gfx_put_u8(&w, stencil);
}

// ---- destroy --------------------------------------------------------------------------

// Where each kind's release list starts inside a command buffer's release_lists.
struct gfx_release_offsets_t {
  // Entry k is the sum of the capacities of the kinds before k, so each kind has a stretch of the
  // shared array as long as its pool.
  u32 at[GFX_KIND_COUNT];
};

static constexpr gfx_release_offsets_t gfx_release_offsets_make() {
  gfx_release_offsets_t offsets = {};
  // A running sum: kind 0 starts at 0, kind 1 at capacity[0], kind 2 at capacity[0] + capacity[1].
  for (u32 k = 1; k < GFX_KIND_COUNT; ++k) offsets.at[k] = offsets.at[k - 1] + GFX_KIND_CAPACITY[k - 1];
  return offsets;
}

static constexpr gfx_release_offsets_t GFX_RELEASE_OFFSETS = gfx_release_offsets_make();

// Only the first release_counts[kind] entries of the returned list are meaningful.
u16* gfx_release_list(gfx_command_buffer_t* buffer, u32 kind) {
  return buffer->release_lists + GFX_RELEASE_OFFSETS.at[kind];
}

// Records the destroy and notes the handle, but does not free it. The pool gets it back in
// gfx_release_handles, so no create can be given the same number while this frame still uses it.
// The caller holds record_lock.
static void gfx_destroy_locked(u32 kind, u16 handle) {
  if (!gfx_live(kind, handle)) return;
  gfx_command_buffer_t* buffer = s_gfx->recording;
  // A handle destroyed twice in one frame would need a second entry; the list
  // holds one per handle of the pool.
  if (buffer->release_counts[kind] >= GFX_KIND_CAPACITY[kind]) {
    LOG_ERROR(g_log_gfx_frontend, "release list of kind %u full: handle %u not destroyed", kind, handle);
    return;
  }
  // Destroy opcodes follow the order of the kinds; gfx_dispatch subtracts the same base to find
  // the slot, so kinds, opcodes and GFX_DESTROY_SLOT must be reordered together.
  u8 opcode = (u8)(GFX_OP_DESTROY_FIRST + kind);
  u8* at = gfx_stream_reserve(&buffer->post_draw, 1 + GFX_OP_FORMAT[opcode].size, opcode);
  // Leaving before the list entry is made keeps the two in step: with no destroy command recorded,
  // the handle stays live and a later call can try again.
  if (!at) return;
  memcpy(at + 1, &handle, 2);
  gfx_release_list(buffer, kind)[buffer->release_counts[kind]++] = handle;
}

static void gfx_destroy(u32 kind, u16 handle) {
  gfx_guard_t lock(s_gfx->record_lock);
  gfx_destroy_locked(kind, handle);
}

void gfx_destroy_vertex_buffer(u16 handle) { gfx_destroy(GFX_KIND_VERTEX_BUFFER, handle); }
void gfx_destroy_index_buffer(u16 handle) { gfx_destroy(GFX_KIND_INDEX_BUFFER, handle); }
void gfx_destroy_constant_buffer(u16 handle) { gfx_destroy(GFX_KIND_CONSTANT_BUFFER, handle); }
void gfx_destroy_vertex_layout(u16 handle) { gfx_destroy(GFX_KIND_VERTEX_LAYOUT, handle); }
void gfx_destroy_vertex_shader(u16 handle) { gfx_destroy(GFX_KIND_VERTEX_SHADER, handle); }
void gfx_destroy_pixel_shader(u16 handle) { gfx_destroy(GFX_KIND_PIXEL_SHADER, handle); }
void gfx_destroy_program(u16 handle) { gfx_destroy(GFX_KIND_PROGRAM, handle); }
void gfx_destroy_sampler(u16 handle) { gfx_destroy(GFX_KIND_SAMPLER, handle); }
void gfx_destroy_texture(u16 handle) { gfx_destroy(GFX_KIND_TEXTURE, handle); }
void gfx_destroy_framebuffer(u16 handle) { gfx_destroy(GFX_KIND_FRAMEBUFFER, handle); }
void gfx_destroy_blend_state(u16 handle) { gfx_destroy(GFX_KIND_BLEND_STATE, handle); }
void gfx_destroy_depth_state(u16 handle) { gfx_destroy(GFX_KIND_DEPTH_STATE, handle); }

// ---- queries --------------------------------------------------------------------------

static u64 gfx_size_word(u32 width, u32 height) { return (u64)height << 32 | width; }

// Answers from the front end's table. For the 8x8 default texture the result is
// 0x0000000800000008.
u64 gfx_texture_size(u16 texture) {
  gfx_guard_t lock(s_gfx->record_lock);
  if (!gfx_live(GFX_KIND_TEXTURE, texture)) return 0;
  return gfx_size_word(s_gfx->textures[texture].width, s_gfx->textures[texture].height);
}

u64 gfx_framebuffer_size(u16 framebuffer) {
  gfx_guard_t lock(s_gfx->record_lock);
  // Framebuffer 0 skips the liveness test. Its entry starts zeroed, so the size reads as 0 until a
  // back buffer is allocated or gfx_set_back_buffer_size is called.
  if (framebuffer != 0 && !gfx_live(GFX_KIND_FRAMEBUFFER, framebuffer)) return 0;
  return gfx_size_word(s_gfx->framebuffers[framebuffer].width, s_gfx->framebuffers[framebuffer].height);
}

u16 gfx_framebuffer_texture(u16 framebuffer) {
  gfx_guard_t lock(s_gfx->record_lock);
  if (!gfx_live(GFX_KIND_FRAMEBUFFER, framebuffer)) return GFX_NONE;
  return s_gfx->framebuffers[framebuffer].colour_texture;
}

const gfx_program_info_t* gfx_program_info(u16 program) {
  gfx_guard_t lock(s_gfx->record_lock);
  // The pointer leads into the context's table, not to a copy, and the lock ends with the call. It
  // should not be kept after the program is destroyed, since the next program given that handle
  // uses the same slot.
  return gfx_live(GFX_KIND_PROGRAM, program) ? &s_gfx->programs[program] : nullptr;
}

// Tests for a context first, so it may be called before start-up and after shutdown.
u32 gfx_backend_id() { return s_gfx ? s_gfx->backend_id : 0; }

// ---- backend side ---------------------------------------------------------------------

u16 gfx_backend_alloc_back_buffer(u32 width, u32 height) {
  gfx_guard_t lock(s_gfx->record_lock);
  u16 handle = handle_pool_alloc(&s_gfx->pools[GFX_KIND_FRAMEBUFFER]);
  // Only the table entry is made; no create command is recorded. GFX_NONE marks that there is no
  // colour texture to hand out.
  if (handle != GFX_NONE) s_gfx->framebuffers[handle] = {GFX_NONE, width, height};
  return handle;
}

void gfx_set_back_buffer_size(u32 width, u32 height) {
  // Recording threads may be reading both fields through gfx_framebuffer_size; the lock keeps them
  // from seeing a new width with an old height.
  gfx_guard_t lock(s_gfx->record_lock);
  s_gfx->framebuffers[0].width = width;
  s_gfx->framebuffers[0].height = height;
}

// ---- views, scissor rectangles and draws ----------------------------------------------

gfx_view_t* gfx_view(u32 index) {
  if (index >= GFX_VIEW_COUNT) {
    LOG_ERROR(g_log_gfx_frontend, "view %u out of range", index);
    return nullptr;
  }
  // The caller writes through this pointer with no lock held, which works only because views
  // belong to the main thread.
  return &s_gfx->views[index];
}

gfx_scissor_rect_t* gfx_scissor(u32 index) {
  if (index >= GFX_SCISSOR_COUNT) {
    LOG_ERROR(g_log_gfx_frontend, "scissor rectangle %u out of range", index);
    return nullptr;
  }
  return &s_gfx->scissors[index];
}

i32 gfx_draw_push(const gfx_draw_t* draw) {
  gfx_command_buffer_t* buffer = s_gfx->recording;
  if (buffer->draw_count >= GFX_DRAW_CAPACITY) {
    // The post-increment tests the old count, so the first refusal is logged and the later ones
    // are only counted: three dropped draws give one message and a count of 3.
    if (buffer->draws_refused++ == 0) LOG_ERROR(g_log_gfx_frontend, "draw list full: draw dropped");
    return -1;
  }
  // The record is copied, so the caller can change and push the same gfx_draw_t again. No lock is
  // taken, as draws come from the main thread alone.
  buffer->draws[buffer->draw_count++] = *draw;
  return 0;
}

u32 gfx_draw_count() { return s_gfx->recording->draw_count; }
u32 gfx_draws_refused() { return s_gfx->recording->draws_refused; }

// ---- frame arena and blobs ------------------------------------------------------------

gfx_frame_arena_t* gfx_frame_arena() { return &s_gfx->arena; }
// For callers that use gfx_frame_alloc directly. gfx_blob_alloc and gfx_blob_wrap take the same
// non-recursive mutex, so they must not be called between this and gfx_arena_unlock.
void gfx_arena_lock() { s_gfx->arena_lock.lock(); }
void gfx_arena_unlock() { s_gfx->arena_lock.unlock(); }

void* gfx_frame_alloc(gfx_frame_arena_t* arena, u32 size, u32 alignment) {
  // For a power of two this has the bits below the alignment set: 8 gives 7, and clearing those
  // bits rounds an address down to a multiple of 8.
  uintptr_t align_mask = (uintptr_t)alignment - 1;
  uintptr_t current = (uintptr_t)arena->current;
  uintptr_t limit = (uintptr_t)arena->limit;
  if (arena->direction == 0) {
    // Upward, the start is rounded up. With current at 0x1003 and alignment 16 the block starts at
    // 0x1010, and 0x20 bytes move current to 0x1030.
    uintptr_t p = (current + align_mask) & ~align_mask;
    // Rounding up can step past the limit, and `limit - p` would then wrap to a huge value; the
    // first test rules that out.
    if (p <= limit && size <= limit - p) {
      arena->current = (u8*)(p + size);
      return (void*)p;
    }
  } else if (size <= current - limit) {
    // Downward, the size comes off first and the result is rounded down, which leaves the padding
    // above the block. From 0x2000, 0x14 bytes at alignment 16 give 0x1FEC and then 0x1FE0.
    uintptr_t p = (current - size) & ~align_mask;
    // The test before the subtraction covers the size alone; the rounding can still carry the
    // block below the limit.
    if (p >= limit) {
      arena->current = (u8*)p;
      return (void*)p;
    }
  }
  // Both directions arrive here when the block does not fit. There is no value to return, so the
  // fatal log must not come back.
  LOG_FATAL(g_log_gfx, "Out of memory! Asked for [%d][%d]", (i32)size, (i32)alignment);
}

// Blob headers hold a pointer, so both kinds are 8-aligned.
gfx_blob_t* gfx_blob_alloc(u32 n) {
  // The lock covers the allocation and the header. The caller fills the payload after it is
  // released, which is fine because the block is already its own.
  gfx_guard_t lock(s_gfx->arena_lock);
  // The header must not wrap the size around to a small allocation.
  if (n > UINT32_MAX - GFX_BLOB_INLINE_HEADER) LOG_FATAL(g_log_gfx, "Out of memory! Asked for [%u][%d]", n, 8);
  gfx_blob_t* blob = (gfx_blob_t*)gfx_frame_alloc(&s_gfx->arena, n + GFX_BLOB_INLINE_HEADER, 8);
  blob->data = (u8*)blob + GFX_BLOB_INLINE_HEADER;
  blob->size = n;
  // `user` and `release` are left alone on purpose: they would lie beyond the 16-byte header, in
  // the payload or past the end of a small blob.
  blob->external = 0;
  return blob;
}

gfx_blob_t* gfx_blob_wrap(void* data, u32 size, gfx_blob_release_fn release, u64 user) {
  gfx_guard_t lock(s_gfx->arena_lock);
  // Only the header comes from the arena. The data is not copied, so it must stay valid and
  // unchanged until the release callback runs.
  gfx_blob_t* blob = (gfx_blob_t*)gfx_frame_alloc(&s_gfx->arena, GFX_BLOB_EXTERNAL_HEADER, 8);
  *blob = {data, size, 1, user, release};
  return blob;
}

// ---- replay ---------------------------------------------------------------------------

// The twelve destroy slots, by kind.
static void (*gfx_backend_t::* const GFX_DESTROY_SLOT[GFX_KIND_COUNT])(u16) = {
    &gfx_backend_t::destroy_vertex_buffer, &gfx_backend_t::destroy_index_buffer,
    &gfx_backend_t::destroy_constant_buffer, &gfx_backend_t::destroy_vertex_shader,
    &gfx_backend_t::destroy_pixel_shader,  &gfx_backend_t::destroy_program,
    &gfx_backend_t::destroy_sampler,       &gfx_backend_t::destroy_texture,
    &gfx_backend_t::destroy_framebuffer,   &gfx_backend_t::destroy_vertex_layout,
    &gfx_backend_t::destroy_blend_state,   &gfx_backend_t::destroy_depth_state,
};

// The colour targets one framebuffer command can name.
enum { GFX_FRAMEBUFFER_TARGETS = 8 };

// Calls the backend slot of one command; `a` points at its arguments.
static void gfx_dispatch(const gfx_backend_t* be, u8 op, const u8* a, gfx_blob_t* blob) {
  u16 handle = gfx_load<u16>(a);
  // A command without a blob reaches the backend as a null pointer with size 0.
  const void* data = blob ? blob->data : nullptr;
  u32 data_size = blob ? blob->size : 0;
  switch (op) {
    case GFX_OP_CREATE_VERTEX_BUFFER:
    case GFX_OP_CREATE_INDEX_BUFFER:
    case GFX_OP_CREATE_CONSTANT_BUFFER: {
      auto fn = op == GFX_OP_CREATE_VERTEX_BUFFER  ? be->create_vertex_buffer
                : op == GFX_OP_CREATE_INDEX_BUFFER ? be->create_index_buffer
                                                   : be->create_constant_buffer;
      // The arguments sit at handle 0, size 2 and flags 6; the blob at 10 was already decoded by
      // the caller.
      fn(handle, gfx_load<u32>(a + 2), gfx_load<u32>(a + 6), data, data_size);
      break;
    }
    case GFX_OP_CREATE_VERTEX_LAYOUT: {
      gfx_vertex_layout_desc_t desc;
      // The stream copy may be unaligned, so the backend gets an aligned local one. It lives only
      // for this call.
      memcpy(&desc, a + 2, sizeof desc);
      be->create_vertex_layout(handle, &desc, gfx_load<u16>(a + 42));
      break;
    }
    case GFX_OP_CREATE_VERTEX_SHADER: be->create_vertex_shader(handle, data, data_size); break;
    case GFX_OP_CREATE_PIXEL_SHADER: be->create_pixel_shader(handle, data, data_size); break;
    case GFX_OP_CREATE_PROGRAM: be->create_program(handle, gfx_load<u16>(a + 2), gfx_load<u16>(a + 4)); break;
    case GFX_OP_CREATE_SAMPLER: be->create_sampler(handle, gfx_load<u32>(a + 2)); break;
    case GFX_OP_CREATE_TEXTURE:
      be->create_texture(handle, gfx_load<u32>(a + 2), gfx_load<u32>(a + 6), gfx_load<u32>(a + 10),
                         gfx_load<u32>(a + 14), gfx_load<u16>(a + 18), data, data_size);
      break;
    case GFX_OP_CREATE_FRAMEBUFFER: {
      // The handles sit unaligned in the stream: pass an aligned copy.
      u32 count = gfx_load<u32>(a + 2);
      // Keeps the copy inside the fixed array. Handles beyond the eighth are not passed on, but
      // the walk still steps over them, as the command's size counts them.
      if (count > GFX_FRAMEBUFFER_TARGETS) count = GFX_FRAMEBUFFER_TARGETS;
      u16 textures[GFX_FRAMEBUFFER_TARGETS];
      memcpy(textures, a + 6, count * 2);
      be->create_framebuffer(handle, textures, count);
      break;
    }
    case GFX_OP_CREATE_BLEND_STATE: be->create_blend_state(handle, gfx_load<u32>(a + 2)); break;
    case GFX_OP_CREATE_DEPTH_STATE: be->create_depth_state(handle, gfx_load<u64>(a + 2)); break;
    case GFX_OP_UPDATE_VERTEX_BUFFER:
    case GFX_OP_UPDATE_INDEX_BUFFER:
    case GFX_OP_UPDATE_CONSTANT_BUFFER: {
      auto fn = op == GFX_OP_UPDATE_VERTEX_BUFFER  ? be->update_vertex_buffer
                : op == GFX_OP_UPDATE_INDEX_BUFFER ? be->update_index_buffer
                                                   : be->update_constant_buffer;
      // Offset 2 holds the byte offset (recorded as 0), 6 the size and 10 the discard flag.
      fn(handle, gfx_load<u32>(a + 2), gfx_load<u32>(a + 6), gfx_load<u32>(a + 10), data, data_size);
      break;
    }
    case GFX_OP_UPDATE_SAMPLER: be->update_sampler(handle, gfx_load<u32>(a + 2)); break;
    case GFX_OP_UPDATE_TEXTURE:
      be->update_texture(handle, gfx_load<i16>(a + 2), gfx_load<i16>(a + 4), gfx_load<i16>(a + 6),
                         gfx_load<i16>(a + 8), data, data_size);
      break;
    case GFX_OP_SET_TEXTURE_SAMPLER: be->set_texture_sampler(handle, gfx_load<u16>(a + 2)); break;
    case GFX_OP_UPDATE_BLEND_STATE: be->update_blend_state(handle, gfx_load<u32>(a + 2)); break;
    case GFX_OP_UPDATE_DEPTH_STATE: be->update_depth_state(handle, gfx_load<u64>(a + 2)); break;
    case GFX_OP_CLEAR_FRAMEBUFFER:
      be->clear_framebuffer(handle, gfx_load<u32>(a + 2), gfx_load<u32>(a + 6), gfx_load<f32>(a + 10), a[14]);
      break;
    // Takes the opcodes without a case of their own, 22 to 33. Destroying a texture, slot 7, is
    // opcode 29 and 29 - 22 = 7. Opcode 21 would index before the table, but gfx_command_size has
    // already refused it.
    default: (be->*GFX_DESTROY_SLOT[op - GFX_OP_DESTROY_FIRST])(handle); break;
  }
}

// Walks the stream from its read position; `run` replays each command,
// otherwise only its blob is released.
static void gfx_walk_commands(gfx_command_stream_t* stream, bool run) {
  // The position is kept in the stream itself, so a second walk continues where the first stopped
  // and does not release a blob twice.
  while (stream->read < stream->written) {
    const u8* at = stream->bytes + stream->read;
    u32 size = gfx_command_size(at, stream->written - stream->read);
    if (size == 0) {
      LOG_ERROR(g_log_gfx_frontend, "malformed command %u at byte %u: rest of the stream skipped", at[0], stream->read);
      // Commands have no separators: the start of the next one is known only from the size of this
      // one. Once a size is invalid, nothing after it can be located.
      stream->read = stream->written;
      return;
    }
    gfx_blob_t* blob = gfx_command_blob(at);
    if (run) gfx_dispatch(&s_gfx->backend, at[0], at + 1, blob);
    // Has to follow the dispatch, because the release callback may free the memory the backend has
    // just read from.
    gfx_blob_release(blob);
    stream->read += size;
  }
}

void gfx_execute_commands(gfx_command_stream_t* stream) { gfx_walk_commands(stream, true); }

void gfx_discard_commands(gfx_command_stream_t* stream) { gfx_walk_commands(stream, false); }

// Must run after the buffer's post-draw commands have been replayed. Freed earlier, a handle could
// be given to a new resource while the destroy of the old one was still waiting. The lock is
// needed because recorders allocate from the same pools.
void gfx_release_handles(gfx_command_buffer_t* buffer) {
  gfx_guard_t lock(s_gfx->record_lock);
  for (u32 kind = 0; kind < GFX_KIND_COUNT; ++kind) {
    const u16* list = gfx_release_list(buffer, kind);
    for (u32 i = 0; i < buffer->release_counts[kind]; ++i) handle_pool_free(&s_gfx->pools[kind], list[i]);
    // Empties the list, so the buffer starts its next recording with the full capacity again.
    buffer->release_counts[kind] = 0;
  }
}

// ---- context lifetime -----------------------------------------------------------------

static void gfx_create_default_objects() {
  // These have to be the first creates after start-up, so that they receive handle 0 of their
  // pools. They are only recorded here; the backend makes the objects when the first frame is
  // replayed.
  gfx_create_sampler(GFX_SAMPLER_DEFAULT);
  gfx_create_depth_state(GFX_DEPTH_DEFAULT);
  gfx_create_blend_state(GFX_BLEND_DEFAULT);
  // 8 x 8 pixels of 4 bytes, 256 bytes in all; with every byte 0xFF each pixel is opaque white.
  gfx_blob_t* white = gfx_blob_alloc(8 * 8 * 4);
  memset(white->data, 0xFF, white->size);
  gfx_create_texture(8, 8, GFX_FORMAT_RGBA8, GFX_TEXTURE_IMMUTABLE, 0, white);
}

void gfx_init_with_backend(u32 backend_id, const gfx_backend_module_t* backend) {
  // Checked before anything is allocated: the header, the backend state and a minimal arena share
  // one fixed block, and an oversized state would leave the arena too little room.
  if (GFX_BACKEND_STATE_OFFSET + backend->state_size + GFX_ARENA_MINIMUM > GFX_CONTEXT_BLOCK_SIZE) {
    LOG_FATAL(g_log_gfx, "backend state of %u bytes does not fit the graphics context", backend->state_size);
  }
  // calloc: the header, the backend state and both command buffers start zeroed.
  u8* block = (u8*)calloc(1, GFX_CONTEXT_BLOCK_SIZE);
  if (!block) LOG_FATAL(g_log_gfx, "Out of memory! Asked for [%d][%d]", (i32)GFX_CONTEXT_BLOCK_SIZE, 16);
  gfx_context_t* ctx = (gfx_context_t*)block;
  // Zeroed memory from calloc is not a constructed mutex or condition variable, so these objects
  // are built in place before any thread can use them.
  new (&ctx->record_lock) std::mutex();
  new (&ctx->arena_lock) std::mutex();
  new (&ctx->handover_lock) std::mutex();
  new (&ctx->work) std::condition_variable();
  new (&ctx->done) std::condition_variable();

  u16* storage = ctx->pool_storage;
  for (u32 kind = 0; kind < GFX_KIND_COUNT; ++kind) {
    handle_pool_init(&ctx->pools[kind], storage, (u16)GFX_KIND_CAPACITY[kind]);
    // The pools share one array, and each takes two u16 entries per handle of its capacity. The
    // next pool starts right after.
    storage += 2 * GFX_KIND_CAPACITY[kind];
  }

  // One buffer is filled while the other is replayed; these are their starting roles.
  ctx->recording = &ctx->buffers[0];
  ctx->executing = &ctx->buffers[1];
  ctx->frame_pending = 0;
  ctx->multisample_count = 1;
  ctx->render_thread_starting = 1;
  ctx->render_thread_running = 0;

  // The function table is copied into the context, so gfx_dispatch reads its slots from there and
  // not from the module.
  ctx->backend = *backend->table;
  ctx->backend_id = backend_id;

  // Rounds the end of the backend state up to a multiple of 16: an offset of 100 would become (100
  // + 15) & ~15 = 112.
  u64 arena_start = (GFX_BACKEND_STATE_OFFSET + backend->state_size + 15) & ~(u64)15;
  // The first frame allocates upward and, with no earlier frame to bound it, may use the whole
  // arena.
  ctx->arena = {block + arena_start, block + GFX_CONTEXT_BLOCK_SIZE, block + arena_start,
                block + GFX_CONTEXT_BLOCK_SIZE, 0};
  // Each frame writes its vertices and indices across megabytes of the arena.
  platform_prefer_large_pages(block + arena_start, GFX_CONTEXT_BLOCK_SIZE - arena_start);

  // Published before the backend starts, since the functions the backend calls back into, such as
  // gfx_backend_alloc_back_buffer, reach the context through s_gfx. The default objects below need
  // it as well.
  s_gfx = ctx;
  ctx->backend.init();
  gfx_render_thread_start();
  gfx_create_default_objects();
}

// The render thread must have stopped before this runs: nothing here waits for it, and the block
// freed at the end holds the locks, streams and arena it works with.
void gfx_context_destroy() {
  gfx_context_t* ctx = s_gfx;
  // Frames recorded after the last handover never run; their external blobs
  // still go back to their owners.
  gfx_discard_commands(&ctx->recording->pre_draw);
  // The destroy commands recorded here carry no blobs, so this walk only moves the read position
  // to the end.
  gfx_discard_commands(&ctx->recording->post_draw);

  ctx->record_lock.~mutex();
  ctx->arena_lock.~mutex();
  ctx->handover_lock.~mutex();
  ctx->ready.~condition_variable();
  ctx->work.~condition_variable();
  ctx->done.~condition_variable();

  // The backend's state lies inside the context block, so the backend has to shut down before the
  // block is freed.
  ctx->backend.shutdown();
  free(ctx);
  s_gfx = nullptr;
}
