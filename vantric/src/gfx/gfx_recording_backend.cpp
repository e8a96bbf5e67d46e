// The recording backend: every slot appends one entry to a fixed log.
#include "gfx/gfx_recording_backend.h"

#include <string.h>

#include "gfx/gfx_context.h"

// Zero-initialised (so it stays out of the program file); the configuration
// is copied in at every init.
static gfx_recording_t s_recording_storage;
// The log is static storage outside the context block, so it can still be read after gfx_shutdown
// has freed that block.
gfx_recording_t* s_gfx_recording = &s_recording_storage;

struct gfx_recording_config_t {
  u32 options;
  u32 width;
  u32 height;
};
// Kept apart from the log so that gfx_recording_configure does not disturb a running recording;
// rec_init picks the values up at the next init.
static gfx_recording_config_t s_recording_config = {GFX_REC_KEEP_ALL, 1280, 720};

void gfx_recording_configure(u32 options, u32 back_buffer_width, u32 back_buffer_height) {
  s_recording_config = {options, back_buffer_width, back_buffer_height};
}

// Only the counts go back to zero. Old entries stay in the arrays until new ones overwrite them,
// so pointers from gfx_recording_find should not be kept across a clear. Frame numbers restart
// too: the next begin_frame is frame 1 again.
void gfx_recording_clear() {
  gfx_recording_t* r = s_gfx_recording;
  r->frames_begun = r->frames_ended = 0;
  r->ops_seen = r->draws_seen = 0;
  r->dropped = 0;
  r->op_count = r->draw_count = r->data_used = 0;
}

// Scans the kept entries, adding 1 for each match. Operations that were dropped, or ran without
// GFX_REC_KEEP_OPS, are not counted here, only in ops_seen.
u32 gfx_recording_count(u32 slot) {
  u32 n = 0;
  for (u32 i = 0; i < s_gfx_recording->op_count; ++i) n += s_gfx_recording->ops[i].slot == slot;
  return n;
}

const gfx_rec_op_t* gfx_recording_find(u32 slot, u32 nth) {
  for (u32 i = 0; i < s_gfx_recording->op_count; ++i) {
    // nth counts from 0 and goes down only on a matching slot, since the right side of && is
    // skipped otherwise. With nth = 2 the first two matches lower it to 0 and the third is
    // returned.
    if (s_gfx_recording->ops[i].slot == slot && nth-- == 0) return &s_gfx_recording->ops[i];
  }
  return nullptr;
}

const u8* gfx_recording_data(const gfx_rec_op_t* op) {
  // The option has to be tested as well: without GFX_REC_KEEP_DATA an entry still has has_data
  // set, but its data_offset is just the 0 it was reset to.
  bool kept = op->has_data && (s_gfx_recording->options & GFX_REC_KEEP_DATA);
  return kept ? s_gfx_recording->data + op->data_offset : nullptr;
}

// ---- logging ----------------------------------------------------------------------------

// A new log entry for `slot` (a scratch entry when it is not kept).
static gfx_rec_op_t* rec_op(u32 slot, u16 handle) {
  // Shared by all entries that are not kept, so callers can fill in the result without a null
  // check. Its contents last only until the next such call.
  static gfx_rec_op_t scratch;
  gfx_recording_t* r = s_gfx_recording;
  ++r->ops_seen;
  gfx_rec_op_t* op = &scratch;
  if (r->options & GFX_REC_KEEP_OPS) {
    if (r->op_count < GFX_REC_OP_CAPACITY) {
      op = &r->ops[r->op_count++];
    } else {
      ++r->dropped;
    }
  }
  *op = {};
  op->slot = slot;
  // rec_begin_frame raises the counter before it logs, so a frame's begin_frame entry already
  // carries that frame's number, starting at 1.
  op->frame = r->frames_begun;
  op->handle = handle;
  op->handle2 = op->handle3 = GFX_NONE;
  return op;
}

// Notes the data's presence and size in the entry, then appends a copy to the data log if that
// option is on. The copy is needed because the entry holds an offset, not the caller's pointer.
static void rec_data(gfx_rec_op_t* op, const void* data, u32 size) {
  gfx_recording_t* r = s_gfx_recording;
  op->has_data = data != nullptr;
  op->data_size = size;
  if (!data || !(r->options & GFX_REC_KEEP_DATA)) return;
  // Written as a subtraction so that a huge size cannot wrap; data_used never exceeds the
  // capacity. With 4194000 of 4194304 bytes used, 304 are left: a blob of 400 is dropped whole,
  // while a later one of 300 still fits.
  if (size > GFX_REC_DATA_CAPACITY - r->data_used) {
    // Adds one per refused copy, whatever its size. Clearing has_data makes gfx_recording_data
    // return null for the entry, while data_size still tells how much was passed.
    ++r->dropped;
    op->has_data = 0;
    return;
  }
  op->data_offset = r->data_used;
  memcpy(r->data + r->data_used, data, size);
  r->data_used += size;
}

// ---- the slots ----------------------------------------------------------------------------

static void rec_init() {
  gfx_recording_t* r = s_gfx_recording;
  // The options must be in place before rec_op runs, as it reads them to decide whether to keep
  // the entry. The clear also comes first, so that a kept init is entry 0 of the new log.
  r->options = s_recording_config.options;
  r->back_buffer_width = s_recording_config.width;
  r->back_buffer_height = s_recording_config.height;
  gfx_recording_clear();
  rec_op(GFX_SLOT_INIT, GFX_NONE);
  gfx_backend_alloc_back_buffer(r->back_buffer_width, r->back_buffer_height);
  r->draw_state = {};
}

static void rec_thread_attach() { rec_op(GFX_SLOT_THREAD_ATTACH, GFX_NONE); }
// Logged after thread_detach although it stands before it in the table: gfx_shutdown joins the
// render thread first and only then destroys the context.
static void rec_shutdown() { rec_op(GFX_SLOT_SHUTDOWN, GFX_NONE); }
static void rec_thread_detach() { rec_op(GFX_SLOT_THREAD_DETACH, GFX_NONE); }

static void rec_begin_frame() {
  ++s_gfx_recording->frames_begun;
  rec_op(GFX_SLOT_BEGIN_FRAME, GFX_NONE);
}

static void rec_end_frame() {
  rec_op(GFX_SLOT_END_FRAME, GFX_NONE);
  ++s_gfx_recording->frames_ended;
}

// Logs one entry for the call, then diffs each draw and appends a record of it, as far as the
// options and the capacity allow.
static void rec_submit_draws(const gfx_draw_t* draws, i32 count) {
  gfx_recording_t* r = s_gfx_recording;
  gfx_rec_op_t* op = rec_op(GFX_SLOT_SUBMIT_DRAWS, GFX_NONE);
  op->arg[0] = (u32)count;
  // Taken before any draw is appended. With all draws kept, a call of 3 draws followed by one of 2
  // gives draw_first 0 and 3.
  op->draw_first = r->draw_count;
  gfx_command_buffer_t* buffer = s_gfx->executing;
  gfx_draw_state_begin(&r->draw_state);
  for (i32 i = 0; i < count; ++i) {
    const gfx_draw_t* draw = &draws[i];
    // Runs for every draw, kept or not, because each diff is made against the draw just before it;
    // skipping one would falsify the next record's changes.
    u32 changes = gfx_draw_state_next(&r->draw_state, draw, buffer->views);
    // Must come before the record is built, so that a draw with scissor index 0 is logged with its
    // own view's rectangle. The first draw of a call always reports a view change, so rectangle 0
    // is set before it is read.
    if (changes & GFX_DRAW_CHANGED_VIEW) buffer->scissors[0] = buffer->views[gfx_key_get(draw->key, GFX_KEY_VIEW)].rect;
    ++r->draws_seen;
    if (!(r->options & GFX_REC_KEEP_DRAWS)) continue;
    if (r->draw_count >= GFX_REC_DRAW_CAPACITY) {
      // A full log drops this record only; the loop goes on so that draws_seen and dropped stay
      // exact.
      ++r->dropped;
      continue;
    }
    r->draws[r->draw_count++] = {*draw, r->frames_begun, changes, r->draw_state.raster_changed,
                                 buffer->scissors[draw->bindings.scissor]};
  }
}

static void rec_buffer(u32 slot, u16 handle, u32 size, u32 flags, const void* data, u32 data_size) {
  gfx_rec_op_t* op = rec_op(slot, handle);
  op->arg[0] = size;
  op->arg[1] = flags;
  rec_data(op, data, data_size);
}

static void rec_create_vertex_buffer(u16 h, u32 size, u32 flags, const void* data, u32 data_size) {
  rec_buffer(GFX_SLOT_CREATE_VERTEX_BUFFER, h, size, flags, data, data_size);
}
static void rec_create_index_buffer(u16 h, u32 size, u32 flags, const void* data, u32 data_size) {
  rec_buffer(GFX_SLOT_CREATE_INDEX_BUFFER, h, size, flags, data, data_size);
}
static void rec_create_constant_buffer(u16 h, u32 size, u32 flags, const void* data, u32 data_size) {
  rec_buffer(GFX_SLOT_CREATE_CONSTANT_BUFFER, h, size, flags, data, data_size);
}

static void rec_create_vertex_layout(u16 h, const gfx_vertex_layout_desc_t* desc, u16 vertex_shader) {
  gfx_rec_op_t* op = rec_op(GFX_SLOT_CREATE_VERTEX_LAYOUT, h);
  op->handle2 = vertex_shader;
  rec_data(op, desc, sizeof *desc);
}

static void rec_create_vertex_shader(u16 h, const void* data, u32 data_size) {
  rec_data(rec_op(GFX_SLOT_CREATE_VERTEX_SHADER, h), data, data_size);
}
static void rec_create_pixel_shader(u16 h, const void* data, u32 data_size) {
  rec_data(rec_op(GFX_SLOT_CREATE_PIXEL_SHADER, h), data, data_size);
}

static void rec_create_program(u16 h, u16 vertex_shader, u16 pixel_shader) {
  gfx_rec_op_t* op = rec_op(GFX_SLOT_CREATE_PROGRAM, h);
  op->handle2 = vertex_shader;
  op->handle3 = pixel_shader;
}

// 32-bit descriptors are widened with zeros into the 64-bit field, so a log reader can compare
// desc directly with the value passed in.
static void rec_desc(u32 slot, u16 h, u64 desc) { rec_op(slot, h)->desc = desc; }
static void rec_create_sampler(u16 h, u32 desc) { rec_desc(GFX_SLOT_CREATE_SAMPLER, h, desc); }
static void rec_create_blend_state(u16 h, u32 desc) { rec_desc(GFX_SLOT_CREATE_BLEND_STATE, h, desc); }
static void rec_create_depth_state(u16 h, u64 desc) { rec_desc(GFX_SLOT_CREATE_DEPTH_STATE, h, desc); }
static void rec_update_sampler(u16 h, u32 desc) { rec_desc(GFX_SLOT_UPDATE_SAMPLER, h, desc); }
static void rec_update_blend_state(u16 h, u32 desc) { rec_desc(GFX_SLOT_UPDATE_BLEND_STATE, h, desc); }
static void rec_update_depth_state(u16 h, u64 desc) { rec_desc(GFX_SLOT_UPDATE_DEPTH_STATE, h, desc); }

static void rec_create_texture(u16 h, u32 width, u32 height, u32 format, u32 flags, u16 default_sampler,
                               const void* data, u32 data_size) {
  gfx_rec_op_t* op = rec_op(GFX_SLOT_CREATE_TEXTURE, h);
  op->arg[0] = width;
  op->arg[1] = height;
  op->arg[2] = format;
  op->arg[3] = flags;
  op->handle2 = default_sampler;
  rec_data(op, data, data_size);
}

static void rec_create_framebuffer(u16 h, const u16* textures, u32 count) {
  gfx_rec_op_t* op = rec_op(GFX_SLOT_CREATE_FRAMEBUFFER, h);
  op->arg[0] = count;
  // The size is in bytes, two per u16 handle: three textures give 6.
  rec_data(op, textures, count * 2);
}

static void rec_update(u32 slot, u16 h, u32 offset, u32 size, u32 discard, const void* data, u32 data_size) {
  gfx_rec_op_t* op = rec_op(slot, h);
  op->arg[0] = offset;
  op->arg[1] = size;
  op->arg[2] = discard;
  rec_data(op, data, data_size);
}

static void rec_update_vertex_buffer(u16 h, u32 offset, u32 size, u32 discard, const void* data, u32 data_size) {
  rec_update(GFX_SLOT_UPDATE_VERTEX_BUFFER, h, offset, size, discard, data, data_size);
}
static void rec_update_index_buffer(u16 h, u32 offset, u32 size, u32 discard, const void* data, u32 data_size) {
  rec_update(GFX_SLOT_UPDATE_INDEX_BUFFER, h, offset, size, discard, data, data_size);
}
static void rec_update_constant_buffer(u16 h, u32 offset, u32 size, u32 discard, const void* data, u32 data_size) {
  rec_update(GFX_SLOT_UPDATE_CONSTANT_BUFFER, h, offset, size, discard, data, data_size);
}

static void rec_update_texture(u16 h, i32 x, i32 y, i32 width, i32 height, const void* data, u32 data_size) {
  gfx_rec_op_t* op = rec_op(GFX_SLOT_UPDATE_TEXTURE, h);
  // Negative values survive the cast as two's complement: -1 is stored as 4294967295 and reads as
  // -1 again when cast to i32.
  op->arg[0] = (u32)x;
  op->arg[1] = (u32)y;
  op->arg[2] = (u32)width;
  op->arg[3] = (u32)height;
  rec_data(op, data, data_size);
}

static void rec_set_texture_sampler(u16 texture, u16 sampler) {
  rec_op(GFX_SLOT_SET_TEXTURE_SAMPLER, texture)->handle2 = sampler;
}

static void rec_clear_framebuffer(u16 h, u32 flags, u32 colour, f32 depth, u8 stencil) {
  gfx_rec_op_t* op = rec_op(GFX_SLOT_CLEAR_FRAMEBUFFER, h);
  op->arg[0] = flags;
  op->arg[1] = colour;
  op->depth = depth;
  op->stencil = stencil;
}

// A destroy slot receives just a handle, so the kind has to be fixed at compile time; each
// instantiation gives the table a separate function that logs its own slot.
template <u32 kind>
static void rec_destroy(u16 h) {
  rec_op(gfx_destroy_slot(kind), h);
}

// Filled by position, so the order must follow the members of gfx_backend_t. Several neighbours
// share a signature, such as the three buffer creates, and swapping them would still compile but
// log the wrong slot.
static const gfx_backend_t s_recording_table = {
    rec_init,
    rec_thread_attach,
    rec_shutdown,
    rec_thread_detach,
    rec_begin_frame,
    rec_end_frame,
    rec_submit_draws,
    rec_create_vertex_buffer,
    rec_create_index_buffer,
    rec_create_constant_buffer,
    rec_create_vertex_layout,
    rec_create_vertex_shader,
    rec_create_pixel_shader,
    rec_create_program,
    rec_create_sampler,
    rec_create_texture,
    rec_create_framebuffer,
    rec_create_blend_state,
    rec_create_depth_state,
    rec_update_vertex_buffer,
    rec_update_index_buffer,
    rec_update_constant_buffer,
    rec_update_sampler,
    rec_update_texture,
    rec_set_texture_sampler,
    rec_update_blend_state,
    rec_update_depth_state,
    rec_clear_framebuffer,
    rec_destroy<GFX_KIND_VERTEX_BUFFER>,
    rec_destroy<GFX_KIND_INDEX_BUFFER>,
    rec_destroy<GFX_KIND_CONSTANT_BUFFER>,
    rec_destroy<GFX_KIND_VERTEX_LAYOUT>,
    rec_destroy<GFX_KIND_VERTEX_SHADER>,
    rec_destroy<GFX_KIND_PIXEL_SHADER>,
    rec_destroy<GFX_KIND_PROGRAM>,
    rec_destroy<GFX_KIND_SAMPLER>,
    rec_destroy<GFX_KIND_TEXTURE>,
    rec_destroy<GFX_KIND_FRAMEBUFFER>,
    rec_destroy<GFX_KIND_BLEND_STATE>,
    rec_destroy<GFX_KIND_DEPTH_STATE>,
};

// What callers hand to gfx_init_with_backend. The context works from its own copy of the table, so
// this one can stay constant.
const gfx_backend_module_t g_gfx_recording = {&s_recording_table, 0};
