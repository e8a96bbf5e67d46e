/*
 * Runs the commands of a render list on the CPU and lets a test read back the vertices and indices
 * they wrote. A command is found through its sort key, which gives its offset in the list's data;
 * its executor is then called on the payload behind the header. The fixture part brings up gfx,
 * the renderer and the draw module in that order for each test, and clears the global draw state
 * afterwards.
 */
#include "batch_fixture.h"

#include <gtest/gtest.h>
#include <string.h>

#include "draw/draw.h"
#include "gfx/gfx.h"
#include "gfx/gfx_recording_backend.h"

cpu_batch_t::cpu_batch_t(size_t capacity) : vertices(capacity), indices(capacity) { reset(); }

// Only the batch's counters and pointers start over; the vectors keep their size and their old
// contents.
void cpu_batch_t::reset() {
  batch = {};
  vertex_blob.data = vertices.data();
  index_blob.data = indices.data();
  batch.vertex_blob = &vertex_blob;
  batch.index_blob = &index_blob;
}

std::vector<u16> cpu_batch_t::index_list() const {
  return std::vector<u16>(indices.begin(), indices.begin() + batch.index_count);
}

// `n` may be at most the batch's index count, or the range would begin before the vector.
std::vector<u16> cpu_batch_t::last_indices(u32 n) const {
  return std::vector<u16>(indices.begin() + batch.index_count - n, indices.begin() + batch.index_count);
}

// The command's header: the executor pointer, then the payload.
static const u8* list_command(const render_list_t* list, u32 n) {
  EXPECT_LT(n, list->count) << "the list holds " << list->count << " commands";
  // EXPECT_LT notes the failure but lets the test go on, so the bound is checked again before the
  // key is read.
  return n < list->count ? list->data + render_key_offset(list->keys[n]) : nullptr;
}

render_cmd_fn list_executor(const render_list_t* list, u32 n) {
  const u8* command = list_command(list, n);
  render_cmd_fn fn = nullptr;
  // Copied bytewise, so the command's place in the data needs no pointer alignment.
  if (command) memcpy(&fn, command, sizeof fn);
  return fn;
}

const u8* list_payload(const render_list_t* list, u32 n) {
  const u8* command = list_command(list, n);
  return command ? command + RENDER_CMD_HEADER : nullptr;
}

void run_list_command(cpu_batch_t* b, const render_list_t* list, u32 n) {
  render_cmd_fn executor = list_executor(list, n);
  if (executor) executor(&b->batch, list_payload(list, n));
}

direct_font_t::direct_font_t(u16 texture, i32 base) {
  // Glyphs sit at their character code, 'A' at 65 of the 128.
  glyphs['A'] = {'A', 16, 8, 8, 8, 0, 2, 10, 0};
  glyphs[' '] = {' ', 0, 0, 0, 0, 0, 0, 5, 0};
  font.glyphs = glyphs.data();
  font.glyph_count = 128;
  font.page_count = 1;
  font.pages[0] = {texture, 64, 64};
  font.line_height = 12;
  font.base = base;
}

void DrawRecording::SetUp() {
  gfx_recording_configure(GFX_REC_KEEP_OPS, 1280, 720);
  gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
  r_ = render2d_init();
  draw_init(r_);
}

void DrawRecording::TearDown() {
  // The lists are reached through the renderer, so they go before it does.
  for (u32 i = 0; i < r_->list_count; ++i) render_list_destroy(r_->lists[i]);
  gfx_shutdown();
  render2d_destroy(r_);
  memset(&s_draw, 0, sizeof s_draw);
}
